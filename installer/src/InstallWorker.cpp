// The install worker: payload, Installed list, product key, fonts and host
// registration.
#include "InstallWorker.h"

#include <fstream>
#include <system_error>
#include <thread>

#include "Kestrum.h"
#include "Payload.h"
#include "Registration.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/message_box.h"

namespace kestrum {

namespace {

constexpr const wchar_t* kCaption = L"砺衡安装";
constexpr const wchar_t* kWriteFailed =
    L"写文件失败，请关闭其他程序,并确认是对目录是否有写入权限，然后再重新安装!";

// The worker's view of the wizard: every change is posted to the wizard's
// thread.
class WizardPoster {
 public:
  explicit WizardPoster(CKestrumDlg& wizard) : wizard_(wizard) {}
  void status(const std::wstring& text) {
    wizard_.post([w = &wizard_, text] { w->folderPage().setItemText(kIdStatus, text); });
  }
  void currentFile(const std::wstring& text) {
    wizard_.post([w = &wizard_, text] { w->folderPage().setItemText(kIdCurrentFile, text); });
  }
  void range(int high) {
    wizard_.post([w = &wizard_, high] {
      if (auto* bar = w->folderPage().control<ui::Progress>(kIdProgress)) bar->setRange(0, high);
    });
  }
  void position(int pos) {
    wizard_.post([w = &wizard_, pos] {
      if (auto* bar = w->folderPage().control<ui::Progress>(kIdProgress)) bar->setPos(pos);
    });
  }
  void error(const std::wstring& text) {
    wizard_.post([w = &wizard_, text] {
      os::message_box(w, text, kCaption, os::box_ok | os::box_icon_error);
    });
  }
  // An early end: the folder page comes back for another try.
  void stop() {
    wizard_.post([w = &wizard_] { w->restoreInstallPage(); });
    wizard_.endWork();
  }
  void finish() {
    wizard_.post([w = &wizard_] {
      state().installBusy = false;
      w->showPage(w->currentPage() + 1);
    });
    wizard_.endWork();
  }

 private:
  CKestrumDlg& wizard_;
};

void pause(std::chrono::milliseconds ms) {
  if (ms.count() > 0) std::this_thread::sleep_for(ms);
}

// Copies the exe folder's *.shx fonts into the host's Fonts folder, keeping
// fonts the host already has.
void copyFonts(const std::wstring& exeFolder, const AcadProductEntry& product) {
  const std::filesystem::path fonts = toPath(withSlash(product.hostFolder) + L"Fonts/");
  for (const auto& font : os::list_folder(toPath(exeFolder), L"*.shx")) {
    if (os::is_folder(font)) continue;
    std::error_code ec;
    std::filesystem::create_directories(fonts, ec);
    const std::filesystem::path target = fonts / font.filename();
    if (!os::file_exists(target)) std::filesystem::copy_file(font, target, ec);
  }
}

void makeWritable(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add, ec);
}

}  // namespace

void installWorker(CKestrumDlg& wizard, const InstallJob& job) {
  WizardPoster ui(wizard);
  const KestrumState& s = state();
  const std::wstring folder = job.installFolder;

  auto bytes = os::read_file(toPath(job.exeFolder + L"data.bin"));
  if (!bytes || bytes->size() <= 1) {
    // A missing payload installs nothing: say so, never "安装完成!".
    ui.error(L"找不到数据文件，或数据文件为空，安装未完成!");
    ui.stop();
    return;
  }
  Payload payload;
  if (!payload.open(std::move(*bytes))) {
    ui.error(L"打开数据文件失败!");
    ui.stop();
    return;
  }
  int entries = 0;
  if (!payload.count(entries)) {
    ui.error(L"获取数据文件信息失败!");
    ui.stop();
    return;
  }
  ui.status(L"复制文件");
  ui.range(entries);
  const std::filesystem::path listFile = toPath(folder) / kInstalledList;
  std::ofstream list(listFile, std::ios::binary | std::ios::trunc);
  if (!list) {
    ui.error(kWriteFailed);
    ui.stop();
    return;
  }
  std::vector<std::wstring> refused;
  for (int i = 0; i < entries; ++i) {
    pause(s.entryPause);
    ui.position(i);
    std::wstring name;
    if (!payload.entryName(i, name)) {
      ui.error(L"获取数据文件信息失败!");
      ui.stop();
      return;
    }
    ui.currentFile(name);
    // An entry that would land outside the install folder is refused.
    const auto safe = safeEntryName(name);
    if (!safe) {
      refused.push_back(name);
      continue;
    }
    if (safe->back() == L'/') continue;
    const std::wstring full = folder + *safe;
    list << os::to_gbk(full) << '\n';
    list.flush();
    const std::filesystem::path target = toPath(full);
    std::error_code ec;
    if (os::file_exists(target) || std::filesystem::is_symlink(target, ec)) {
      makeWritable(target);
      if (!std::filesystem::remove(target, ec) || ec) {
        ui.error(kWriteFailed);
        ui.stop();
        return;
      }
    }
    if (!payload.extract(i, target)) {
      ui.error(kWriteFailed);
      ui.stop();
      return;
    }
    makeWritable(target);
  }
  list.close();
  payload.close();
  if (!refused.empty()) {
    std::wstring text = L"数据文件中以下路径不在安装文件夹内，未安装:";
    for (const std::wstring& r : refused) text += L"\n" + r;
    ui.error(text);
  }
  if (!writeInstallInfo(folder)) {
    ui.error(L"写入注册表失败，安装未完成!");
    ui.stop();
    return;
  }
  std::wstring failed;
  for (int j : job.chosen) {
    if (j < 0 || j >= static_cast<int>(s.products.size())) continue;
    const AcadProductEntry& product = s.products[static_cast<std::size_t>(j)];
    copyFonts(job.exeFolder, product);
    if (!registerBridge(folder, product)) failed += L"\n" + product.productName;
  }
  if (!failed.empty()) {
    ui.error(L"以下AutoCAD版本未能加载绘匠宝:" + failed);
    ui.stop();
    return;
  }
  ui.position(entries);
  ui.status(L"完成");
  ui.currentFile(L"");
  pause(s.finishPause);
  ui.finish();
}

}  // namespace kestrum
