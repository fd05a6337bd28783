#pragma once
// The setup wizard: licence, host products, target folder with the install
// progress, and the closing page, above the wizard's own three buttons.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ui/ui.h"

namespace kestrum {

// Control ids of the wizard and its pages.
enum WizardId : int {
  kIdBack = 1000,       // wizard: back; folder page: browse
  kIdNext = 1001,
  kIdCancelButton = 1002,
  kIdPageArea = 1003,
  kIdText = 1004,       // licence text; folder edit
  kIdProducts = 1005,
  kIdLink = 1006,
  kIdBanner = 1009,
  kIdStatus = 1011,
  kIdProgress = 1012,
  kIdCurrentFile = 1013,
};

// Addresses of the links (the maker's pages).
inline constexpr const wchar_t* kUpdateAddress = L"https://www.quorbel.example/kestrum/update";
inline constexpr const wchar_t* kHomeAddress = L"https://www.quorbel.example/";

// The banner of the wizard and the uninstall dialog.
void paintBanner(ui::Dialog& dialog, int id);

// A page: a child dialog that swallows Enter and Escape.
class KestrumPage : public ui::Dialog {
 public:
  explicit KestrumPage(const ui::DialogTemplate& tpl) : Dialog(tpl) {}
  bool onKey(ui::Key key) override;
};

class CPage1 : public KestrumPage {  // licence
 public:
  CPage1();
 protected:
  bool onInit() override;
};

class CPage2 : public KestrumPage {  // host products
 public:
  CPage2();
 protected:
  bool onInit() override;
};

class CKestrumDlg;

class CPage3 : public KestrumPage {  // folder and progress
 public:
  explicit CPage3(CKestrumDlg& wizard);
 protected:
  bool onInit() override;
 private:
  void browse();
  CKestrumDlg& wizard_;
};

class CPage4 : public KestrumPage {  // closing
 public:
  CPage4();
 protected:
  bool onInit() override;
};

// What the install worker needs, taken on the main thread when it starts.
struct InstallJob {
  std::wstring installFolder;   // ending in '/'
  std::wstring exeFolder;       // ending in '/'
  std::vector<int> chosen;      // checked product indexes, in list order
  // Folders the wizard made for the install folder, outermost first (a
  // failed install takes them back when they are empty).
  std::vector<std::filesystem::path> madeFolders;
};

class CKestrumDlg : public ui::Dialog {
 public:
  CKestrumDlg();
  ~CKestrumDlg() override;

  void showPage(int n);
  void updateButtons();
  int currentPage() const { return current_; }
  // After an install that stopped early: the folder page ready for another try.
  void restoreInstallPage();
  // Whether the last install started stopped early (and was taken back).
  bool installFailed() const { return installFailed_; }
  // The worker's end of an install that is in place (from the dialog's
  // thread): the closing page; `hostsFailed` when a chosen host could not be
  // registered.
  void installFinished(bool hostsFailed);
  bool hostsFailed() const { return hostsFailed_; }

  CPage1& licencePage() { return page1_; }
  CPage2& productPage() { return page2_; }
  CPage3& folderPage() { return page3_; }
  CPage4& closingPage() { return page4_; }

  bool onKey(ui::Key key) override;

 protected:
  bool onInit() override;
  void onClose() override;
  void onDestroy() override;

 private:
  void back();
  void next();
  void startInstall();
  void joinWorker();

  CPage1 page1_;
  CPage2 page2_;
  CPage3 page3_;
  CPage4 page4_;
  std::vector<ui::Dialog*> pages_;
  int current_ = 0;
  bool installFailed_ = false;
  bool hostsFailed_ = false;
  std::thread worker_;
};

// Whether the install folder can be written into the hosts' start-up lists
// and the Installed list, which are in code page 936: every character must
// have a GBK form.
bool fitsCodePage936(const std::wstring& folder);

// The licence text of license.txt: UTF-16LE bytes; an odd last byte is
// dropped and a leading byte-order mark skipped; empty for at most one byte.
std::wstring licenceText(const std::string& bytes);

}  // namespace kestrum
