// The uninstall dialog CKestrumUnInstallDlg and its worker.
#include "Uninstaller.h"

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>

#include "InstallPaths.h"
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

}  // namespace

std::filesystem::path recordedPath(const std::wstring& folder, const std::wstring& line) {
  const std::filesystem::path base = toPath(withSlash(folder)).lexically_normal();
  const std::filesystem::path path = toPath(line).lexically_normal();
  if (!base.is_absolute() || !path.is_absolute()) return {};
  return liesInside(base, path) ? path : std::filesystem::path();
}

DeleteResult deleteRecorded(const std::wstring& folder, const std::wstring& line, const std::optional<FileSum>& sum) {
  const std::filesystem::path path = recordedPath(folder, line);
  if (path.empty()) return DeleteResult::refused;
  const auto reached = reachInside(resolvedFolder(toPath(withSlash(folder))), path);
  if (!reached) return DeleteResult::refused;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(*reached, ec);
  if (status.type() == std::filesystem::file_type::not_found) return DeleteResult::missing;
  if (ec || !std::filesystem::is_regular_file(status)) return DeleteResult::refused;
  if (sum && compareFile(*reached, *sum) == FileMatch::differs) return DeleteResult::changed;
  // remove() unlinks the name: the last part is never followed.
  return std::filesystem::remove(*reached, ec) && !ec ? DeleteResult::deleted : DeleteResult::failed;
}

bool removeFolderTree(const std::wstring& folder, const std::vector<std::filesystem::path>& recorded) {
  const std::filesystem::path base = toPath(withSlash(trimText(folder))).lexically_normal();
  if (!base.is_absolute()) return true;
  const std::filesystem::path resolved = resolvedFolder(base);
  std::set<std::filesystem::path> folders;
  for (const auto& file : recorded) {
    if (!liesInside(base, file)) continue;
    for (auto up = file.parent_path(); liesInside(base, up); up = up.parent_path()) folders.insert(up);
  }
  std::vector<std::filesystem::path> order(folders.begin(), folders.end());
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  std::error_code ec;
  auto removeIfEmptyFolder = [&ec](const std::filesystem::path& f) {
    if (std::filesystem::is_directory(std::filesystem::symlink_status(f, ec)) && std::filesystem::is_empty(f, ec))
      std::filesystem::remove(f, ec);
  };
  for (const auto& f : order)
    if (const auto reached = reachInside(resolved, f)) removeIfEmptyFolder(*reached);
  // The install folder itself, when it is a real folder (a link the user
  // made to it stays).
  removeIfEmptyFolder(base.has_filename() ? base : base.parent_path());
  return true;
}

void uninstallWorker(CKestrumUnInstallDlg& dialog, const std::wstring& installedPath, bool reinstall) {
  auto status = [&dialog](const std::wstring& text) {
    dialog.post([d = &dialog, text] { d->setStatus(text); });
  };
  const std::wstring folder = withSlash(trimText(installedPath));
  // Never while an installer works in the folder: the uninstall does not
  // start, and the dialog stays for another try. A folder that cannot be
  // opened (gone) has nothing to guard: the registrations still go.
  FolderLock lock;
  if (lock.lock(toPath(folder)) == FolderLock::Result::busy) {
    const std::wstring text = L"另一个安装或卸载程序正在使用安装文件夹:\n" + folder + L"\n请等它结束后再卸载!";
    dialog.post([d = &dialog, text] {
      os::message_box(d, text, L"提示", os::box_ok | os::box_icon_error);
      d->notStarted();
    });
    dialog.endWork();
    return;
  }
  const std::filesystem::path listFile = toPath(folder) / kInstalledList;
  std::vector<std::filesystem::path> removed;
  std::vector<std::wstring> left;     // listed files not found or not deleted
  std::vector<std::wstring> changed;  // listed files the user changed: they stay
  std::string keptLines;              // their lines, for a later install
  bool complete = true;
  // The list itself, reached as every listed file is (never through a link
  // leading out of the folder).
  const auto listPlace = reachInside(resolvedFolder(toPath(folder)), listFile);
  std::optional<std::string> list;
  std::error_code ec;
  if (listPlace && std::filesystem::is_regular_file(std::filesystem::symlink_status(*listPlace, ec))) {
    std::string bytes;
    if (os::read_regular_file(*listPlace, bytes, std::size_t(64) << 20) == os::RegularRead::ok) list = std::move(bytes);
  }
  if (!list) {
    complete = false;
    dialog.post([d = &dialog] { os::message_box(d, L"可能部分文件未成功删除。", L"提示", os::box_ok); });
  } else {
    // The list is in code page 936, as the install worker wrote it.
    for (const ListedFile& f : parseInstalled(*list)) {
      pause(state().entryPause);
      // Only files inside the install folder are deleted: a damaged list or
      // a link never reaches anything outside it.
      const DeleteResult result = deleteRecorded(folder, f.path, f.sum);
      const std::filesystem::path path = recordedPath(folder, f.path);
      if (!path.empty()) removed.push_back(path);
      if (result == DeleteResult::deleted) {
        status(L"删除: " + f.path);
        // The plug-ins' stores leave a lock file beside the file they write
        // (Vantrel.xml.lock): it goes with the file, so the folder can go.
        deleteRecorded(folder, f.path + L".lock", std::nullopt);
        continue;
      }
      if (result == DeleteResult::changed) {
        status(L"保留: " + f.path);
        changed.push_back(f.path);
        keptLines += f.line + '\n';
        continue;
      }
      complete = false;
      left.push_back(f.path);
      status((result == DeleteResult::missing ? L"未找到: " : L"删除失败: ") + f.path);
      // A file that is there but would not go may be held by a program
      // for a moment; a missing one is noted at once.
      if (result != DeleteResult::missing) pause(state().finishPause);
    }
  }
  // The list goes; while files the user changed stay, it names just them,
  // with what the install wrote, so a later install leaves them as they are.
  if (listPlace && !std::filesystem::is_directory(std::filesystem::symlink_status(*listPlace, ec))) {
    if (changed.empty() || !os::write_file(*listPlace, keptLines, os::Existing::replace))
      std::filesystem::remove(*listPlace, ec);
  }
  removeFolderTree(folder, removed);
  status(L"删除注册表信息...");
  const std::vector<std::wstring> madeKeys = rememberedMadeKeys();
  const std::vector<std::wstring> stayed = unregisterBridge();
  if (!stayed.empty()) {
    complete = false;
    std::wstring text = L"以下AutoCAD版本中的绘匠宝加载项未能删除:";
    for (const std::wstring& name : stayed) text += L"\n" + name;
    // The product key stays with them: the next run offers the uninstall
    // again and takes them out then.
    text += std::wstring(L"\n注册表项 HKEY_LOCAL_MACHINE\\") + kProductKey + L" 已保留，可再次运行卸载。";
    dialog.post([d = &dialog, text] { os::message_box(d, text, L"提示", os::box_ok | os::box_icon_error); });
  } else if (!os::RegistryKey::remove(os::RegistryRoot::machine, kProductKey) &&
             os::RegistryKey::open(os::RegistryRoot::machine, kProductKey)) {
    // The key still names the install: the next run offers the uninstall again.
    complete = false;
    const std::wstring text = std::wstring(L"以下注册表项未能删除:\nHKEY_LOCAL_MACHINE\\") + kProductKey;
    dialog.post([d = &dialog, text] { os::message_box(d, text, L"提示", os::box_ok | os::box_icon_error); });
  }
  // The keys the install made on the way to its own go too, when nothing
  // else is in them (a key still holding the product key or a registration
  // stays, and the product key remembers it for the next uninstall).
  removeEmptyKeys(madeKeys);
  if (!left.empty()) {
    std::wstring text = L"以下文件未找到或未能删除，请手工处理:";
    const std::size_t shown = std::min<std::size_t>(left.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) text += L"\n" + left[i];
    if (left.size() > shown) text += L"\n……共 " + std::to_wstring(left.size()) + L" 个文件";
    dialog.post([d = &dialog, text] { os::message_box(d, text, L"提示", os::box_ok | os::box_icon_error); });
  }
  if (!changed.empty()) {
    std::wstring text = L"以下文件安装后被修改过，已保留（重新安装时也不会被替换）:";
    const std::size_t shown = std::min<std::size_t>(changed.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) text += L"\n" + changed[i];
    if (changed.size() > shown) text += L"\n……共 " + std::to_wstring(changed.size()) + L" 个文件";
    dialog.post([d = &dialog, text] { os::message_box(d, text, L"提示", os::box_ok | os::box_icon_information); });
  }
  dialog.post([d = &dialog, complete, reinstall] { d->finished(complete, reinstall); });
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

void CKestrumUnInstallDlg::finished(bool complete, bool reinstall) {
  uninstalled_ = true;
  complete_ = complete;
  showItem(kIdUninstall, false);
  setItemText(kIdClose, reinstall ? L"重新安装(&R)" : L"关闭(&C)");
  enableItem(kIdClose, true);
  // Success only when every file of the install was found and deleted.
  setStatus(complete ? L"完成卸载!" : L"卸载未完成，部分文件未能删除!");
  state().uninstallBusy = false;
}

void CKestrumUnInstallDlg::notStarted() {
  enableItem(kIdUninstall, true);
  enableItem(kIdClose, true);
  enableItem(kIdReinstall, true);
  state().uninstallBusy = false;
}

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
