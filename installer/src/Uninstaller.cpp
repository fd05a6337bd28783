// The uninstall dialog CKestrumUnInstallDlg and its worker.
#include "Uninstaller.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "Kestrum.h"
#include "Registration.h"
#include "SetupWizard.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/message_box.h"
#include "os/registry.h"

namespace kestrum {

namespace {

using ui::Kind;

const ui::DialogTemplate kUninstallTemplate{
    134,
    L"砺衡绘匠宝卸载",
    347,
    183,
    {
        {kIdUninstallBanner, Kind::Picture, {0, 0, 343, 57}, L""},
        {-1, Kind::Static, {7, 62, 333, 10}, L"注意：卸载前需关闭正在运行的AutoCAD程序，否则可能会卸载失败！"},
        {kIdVersion, Kind::Edit, {7, 76, 333, 13}, L"", ui::style_readonly},
        {-1, Kind::Static, {7, 96, 40, 10}, L"已安装到："},
        {kIdInstalledPath, Kind::Edit, {48, 94, 292, 13}, L"", ui::style_readonly | ui::style_border},
        {kIdUninstallStatus, Kind::Edit, {7, 114, 333, 13}, L"", ui::style_readonly | ui::style_border},
        {kIdReinstall, Kind::CheckBox, {7, 134, 120, 10}, L"卸载完成后重新安装"},
        {kIdUpdateLink, Kind::Link, {10, 166, 40, 8}, L"查看更新"},
        {kIdUninstall, Kind::Button, {229, 162, 50, 14}, L"卸载(&U)"},
        {kIdClose, Kind::Button, {288, 162, 50, 14}, L"取消(&C)"},
    }};

void pause(std::chrono::milliseconds ms) {
  if (ms.count() > 0) std::this_thread::sleep_for(ms);
}

// The named parts of a path ("/" and empty parts left out).
std::vector<std::filesystem::path> partsOf(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : path)
    if (!part.empty() && part != "/") parts.push_back(part);
  return parts;
}

// True when `path` lies below `folder` (both absolute and normalised).
bool isInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const auto f = partsOf(folder), p = partsOf(path);
  return p.size() > f.size() && std::equal(f.begin(), f.end(), p.begin());
}

}  // namespace

std::filesystem::path recordedPath(const std::wstring& folder, const std::wstring& line) {
  const std::filesystem::path base = toPath(withSlash(folder)).lexically_normal();
  const std::filesystem::path path = toPath(line).lexically_normal();
  if (!base.is_absolute() || !path.is_absolute()) return {};
  return isInside(base, path) ? path : std::filesystem::path();
}

bool removeFolderTree(const std::wstring& folder, const std::vector<std::filesystem::path>& recorded) {
  const std::filesystem::path base = toPath(withSlash(trimText(folder))).lexically_normal();
  if (!base.is_absolute()) return true;
  std::set<std::filesystem::path> folders;
  for (const auto& file : recorded) {
    if (!isInside(base, file)) continue;
    for (auto up = file.parent_path(); isInside(base, up); up = up.parent_path()) folders.insert(up);
  }
  std::vector<std::filesystem::path> order(folders.begin(), folders.end());
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  order.push_back(base);
  std::error_code ec;
  for (const auto& f : order) {
    if (std::filesystem::is_directory(f, ec) && !std::filesystem::is_symlink(f, ec) &&
        std::filesystem::is_empty(f, ec))
      std::filesystem::remove(f, ec);
  }
  return true;
}

void uninstallWorker(CKestrumUnInstallDlg& dialog, const std::wstring& installedPath, bool reinstall) {
  auto status = [&dialog](const std::wstring& text) {
    dialog.post([d = &dialog, text] { d->setStatus(text); });
  };
  const std::wstring folder = withSlash(trimText(installedPath));
  const std::filesystem::path listFile = toPath(folder) / kInstalledList;
  std::vector<std::filesystem::path> removed;
  auto list = os::read_file(listFile);
  if (!list) {
    dialog.post([d = &dialog] { os::message_box(d, L"可能部分文件未成功删除。", L"提示", os::box_ok); });
  } else {
    // The list is in code page 936, as the install worker wrote it.
    std::size_t pos = 0;
    while (pos < list->size()) {
      std::size_t end = list->find('\n', pos);
      if (end == std::string::npos) end = list->size();
      const std::wstring line = trimText(os::from_gbk(list->substr(pos, end - pos)));
      pos = end + 1;
      pause(state().entryPause);
      if (line.empty()) continue;
      // Only files inside the install folder are deleted: a damaged list
      // never reaches anything outside it.
      const std::filesystem::path path = recordedPath(folder, line);
      std::error_code ec;
      const bool gone = !path.empty() && !std::filesystem::is_directory(path, ec) &&
                        std::filesystem::remove(path, ec) && !ec;
      if (gone) {
        removed.push_back(path);
        status(L"删除: " + line);
      } else {
        if (!path.empty()) removed.push_back(path);
        status(L"删除失败: " + line);
        pause(state().finishPause);
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove(listFile, ec);
  removeFolderTree(folder, removed);
  status(L"删除注册表信息...");
  unregisterBridge();
  os::RegistryKey::remove(os::RegistryRoot::machine, kProductKey);
  dialog.post([d = &dialog, reinstall] {
    d->showItem(kIdUninstall, false);
    d->setItemText(kIdClose, reinstall ? L"重新安装(&R)" : L"关闭(&C)");
    d->enableItem(kIdClose, true);
    d->setStatus(L"完成卸载!");
    state().uninstallBusy = false;
  });
  dialog.endWork();
}

CKestrumUnInstallDlg::CKestrumUnInstallDlg() : Dialog(kUninstallTemplate) {
  paintBanner(*this, kIdUninstallBanner);
  handleCommand(kIdUninstall, ui::Notify::Clicked, [this] { uninstall(); });
  handleCommand(kIdClose, ui::Notify::Clicked, [this] { closeButton(); });
}

CKestrumUnInstallDlg::~CKestrumUnInstallDlg() {
  if (worker_.joinable()) worker_.join();
}

bool CKestrumUnInstallDlg::onInit() {
  readInstallInfo();
  const KestrumState& s = state();
  const std::wstring version = s.installedVersion.empty() ? L"V2011.09.01或更早" : s.installedVersion;
  setItemText(kIdVersion, L"已安装版本：" + version + L"     当前版本：" + kInstallerVersion);
  setItemText(kIdInstalledPath, s.installedPath);
  setStatus(L"安装新版本前，必须卸载旧版本");
  setItemChecked(kIdReinstall, false);
  if (auto* link = control<ui::Static>(kIdUpdateLink)) link->setAddress(kUpdateAddress);
  return true;
}

void CKestrumUnInstallDlg::setStatus(const std::wstring& text) { setItemText(kIdUninstallStatus, text); }

void CKestrumUnInstallDlg::uninstall() {
  KestrumState& s = state();
  if (s.uninstallBusy) return;
  s.uninstallBusy = true;
  enableItem(kIdUninstall, false);
  enableItem(kIdClose, false);
  enableItem(kIdReinstall, false);
  const bool reinstall = isItemChecked(kIdReinstall);
  const std::wstring folder = itemText(kIdInstalledPath);
  if (worker_.joinable()) worker_.join();
  beginWork();
  worker_ = std::thread([this, folder, reinstall] { uninstallWorker(*this, folder, reinstall); });
}

void CKestrumUnInstallDlg::closeButton() {
  if (state().uninstallBusy) return;
  reinstall_ = itemText(kIdClose) == L"重新安装(&R)";
  if (!reinstall_) setItemChecked(kIdReinstall, false);
  endDialog(ui::kIdOk);
}

bool CKestrumUnInstallDlg::onKey(ui::Key key) {
  if (key == ui::Key::Enter || key == ui::Key::Escape) return true;
  return Dialog::onKey(key);
}

void CKestrumUnInstallDlg::onClose() {
  if (state().uninstallBusy) return;
  endDialog(ui::kIdCancel);
}

void CKestrumUnInstallDlg::onDestroy() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace kestrum
