// The wizard: pages in a sheet with Back, Next, Finish and Cancel.
#include "ui/Wizard.h"

#include "WindowInternal.h"

namespace ui {

namespace {

// Height kept free at the bottom of the sheet for the button row; pages get the rest.
constexpr int kButtonRow = 40;

// The buttons are placed from the right and bottom edges, each 50 by 14 with its bottom 6 units
// above the sheet's bottom edge, so they follow any sheet size.
DialogTemplate sheetTemplate(int id, const std::wstring& caption, int width, int height) {
  return DialogTemplate{id,
                        caption,
                        width,
                        height,
                        {
                            {kWizardBack, Kind::Button, {width - 226, height - 20, 50, 14}, L"< 上一步(&B)"},
                            {kWizardNext, Kind::DefaultButton, {width - 174, height - 20, 50, 14}, L"下一步(&N) >"},
                            {kWizardFinish, Kind::Button, {width - 118, height - 20, 50, 14}, L"完成"},
                            {kIdCancel, Kind::Button, {width - 57, height - 20, 50, 14}, L"取消"},
                        }};
}

}  // namespace

// Child style lets the page sit inside the sheet rather than as a window of its own.
WizardPage::WizardPage(const DialogTemplate& tpl) : Dialog(tpl) { setStyle(style() | style_child); }

// Null when the parent is not a WizardSheet.
WizardSheet* WizardPage::sheet() const { return dynamic_cast<WizardSheet*>(parent()); }

WizardSheet::WizardSheet(int templateId, const std::wstring& caption, int width, int height)
    : Dialog(sheetTemplate(templateId, caption, width, height)) {
  handleCommand(kWizardBack, Notify::Clicked, [this] { userBack(); });
  handleCommand(kWizardNext, Notify::Clicked, [this] { userNext(); });
  handleCommand(kWizardFinish, Notify::Clicked, [this] { userFinish(); });
}

// Pages are not owned here, and only pages added before onInit get created and placed.
void WizardSheet::addPage(WizardPage* page) {
  if (page) pages_.push_back(page);
}

WizardPage* WizardSheet::page(int index) const {
  return index >= 0 && index < pageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

Rect WizardSheet::pageArea() const { return Rect{0, 0, width(), std::max(0, height() - kButtonRow)}; }

// All pages are created hidden, then the first is shown; with no pages this returns false.
bool WizardSheet::onInit() {
  for (WizardPage* p : pages_) {
    p->create(this);
    p->setRect(pageArea());
    p->show(false);
  }
  return setActivePage(0);
}

// An index out of range leaves the current page as it is. Back is enabled off the first page, Next
// before the last, Finish only on the last: with three pages, index 2 gives Back and Finish.
bool WizardSheet::setActivePage(int index) {
  WizardPage* p = page(index);
  if (!p) return false;
  for (WizardPage* other : pages_) other->show(other == p);
  current_ = index;
  setButtons(index > 0, index + 1 < pageCount(), index + 1 == pageCount());
  guarded("page activation", [&] { p->onSetActive(); });
  return true;
}

void WizardSheet::setButtons(bool back, bool next, bool finish) {
  if (auto* b = control<Button>(kWizardBack)) b->enable(back);
  if (auto* b = control<Button>(kWizardNext)) b->enable(next);
  if (auto* b = control<Button>(kWizardFinish)) b->enable(finish);
}

// False only when the button is missing or not usable (its own or an ancestor's state). A page
// that refuses, or whose handler throws, leaves the page in place but still returns true.
bool WizardSheet::userNext() {
  auto* b = control<Button>(kWizardNext);
  if (!b || !b->isUsable()) return false;
  WizardPage* p = page(current_);
  bool go = false;
  guarded("next handler", [&] { go = p && p->onNext(); });
  if (go) setActivePage(current_ + 1);
  return true;
}

bool WizardSheet::userBack() {
  auto* b = control<Button>(kWizardBack);
  if (!b || !b->isUsable()) return false;
  WizardPage* p = page(current_);
  bool go = false;
  guarded("back handler", [&] { go = p && p->onBack(); });
  if (go) setActivePage(current_ - 1);
  return true;
}

// An accepted finish closes the sheet with kIdOk.
bool WizardSheet::userFinish() {
  auto* b = control<Button>(kWizardFinish);
  if (!b || !b->isUsable()) return false;
  WizardPage* p = page(current_);
  bool go = false;
  guarded("finish handler", [&] { go = p && p->onFinish(); });
  if (go) endDialog(kIdOk);
  return true;
}

}  // namespace ui
