#pragma once
// A wizard: a sheet that shows one page (a child dialog) at a time above a
// row of buttons Back, Next, Finish and Cancel. Pages override onSetActive,
// onNext, onBack and onFinish; the sheet moves between pages and ends with
// IDOK on Finish (when the page agrees) or IDCANCEL on Cancel.
#include <string>
#include <vector>

#include "QbuiApi.h"
#include "ui/Dialog.h"

namespace ui {

class WizardSheet;

constexpr int kWizardBack = 12323;
constexpr int kWizardNext = 12324;
constexpr int kWizardFinish = 12325;

class QBUI_API WizardPage : public Dialog {
 public:
  explicit WizardPage(const DialogTemplate& tpl);
  WizardSheet* sheet() const;
  // The page becomes the current one.
  virtual void onSetActive() {}
  // Next / Back / Finish pressed on this page: true lets the sheet go on.
  virtual bool onNext() { return true; }
  virtual bool onBack() { return true; }
  virtual bool onFinish() { return true; }
};

class QBUI_API WizardSheet : public Dialog {
 public:
  // A sheet of the given client size in dialog units; the pages fill the
  // area above the button row.
  WizardSheet(int templateId, const std::wstring& caption, int width, int height);
  // Adds a page (not owned; it must outlive the sheet's run).
  void addPage(WizardPage* page);
  int pageCount() const { return static_cast<int>(pages_.size()); }
  int currentPage() const { return current_; }
  WizardPage* page(int index) const;
  // Shows page `index` (its onSetActive runs) and sets the buttons: Back on
  // all but the first page, Next on all but the last, Finish on the last.
  bool setActivePage(int index);
  // Overrides the buttons' state.
  void setButtons(bool back, bool next, bool finish);

  // The user presses a button (as the script's next, back, finish).
  bool userNext();
  bool userBack();
  bool userFinish();

 protected:
  bool onInit() override;

 private:
  Rect pageArea() const;
  std::vector<WizardPage*> pages_;
  int current_ = -1;
};

}  // namespace ui
