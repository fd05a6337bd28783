// The installer's start-up decision.
#include "KestrumApp.h"

#include "InstallPaths.h"
#include "Journal.h"
#include "Kestrum.h"
#include "SetupWizard.h"
#include "Uninstaller.h"
#include "os/message_box.h"
#include "os/registry.h"

namespace kestrum {

namespace {

RunResult runWizard() {
  CKestrumDlg wizard;
  wizard.runModal();
  // The closing page comes only after an install that is in place, however
  // the wizard is closed then.
  if (wizard.currentPage() == 3) return wizard.hostsFailed() ? RunResult::installedHostsFailed : RunResult::installed;
  return wizard.installFailed() ? RunResult::installFailed : RunResult::stopped;
}

}  // namespace

int exitStatus(RunResult result) {
  switch (result) {
    case RunResult::installed:
    case RunResult::uninstalled:
      return 0;
    case RunResult::uninstalledOnly:
      return 3;
    case RunResult::stopped:
      return 4;
    case RunResult::installFailed:
      return 5;
    case RunResult::uninstallIncomplete:
      return 6;
    case RunResult::installedHostsFailed:
      return 7;
  }
  return 4;
}

RunResult initInstance(const std::wstring& exeFolder) {
  resetState();
  state().exeFolder = withSlash(exeFolder);
  // One installer per machine at a time: the lock on the registry store's
  // folder is held for the whole run, so the product key, the hosts'
  // start-up lists and the journal of an install change under it, from
  // what is on disk. (A store whose folder is not there yet holds no host.)
  FolderLock machine;
  if (machine.lock(os::registry_file().parent_path()) == FolderLock::Result::busy) {
    os::message_box(nullptr, L"另一个安装或卸载程序正在运行，请等它结束后再运行本程序!", L"Kestrum",
                    os::box_ok | os::box_icon_error);
    return RunResult::stopped;
  }
  const bool hostsFound = discoverAcadProducts();
  // An install stopped by force (killed) is taken back first, whatever the
  // user chooses next.
  const Recovery recovery = recoverInterruptedInstall();
  if (recovery.found && !recovery.finished) {
    std::wstring text = L"上次安装未能完成（安装程序被中止）: " + recovery.folder;
    if (recovery.stayed.empty()) {
      text += L"\n已撤销其写入的文件和注册信息，被替换的文件已恢复。";
    } else {
      text += L"\n以下内容未能撤销，请手工处理:";
      for (std::size_t i = 0; i < recovery.stayed.size() && i < 20; ++i) text += L"\n" + recovery.stayed[i];
      if (recovery.stayed.size() > 20) text += L"\n……共 " + std::to_wstring(recovery.stayed.size()) + L" 项";
    }
    os::message_box(nullptr, text, L"砺衡安装", os::box_ok | os::box_icon_information);
  }
  const std::wstring installed = readInstallInfo();
  // A registered install is removed even when the hosts are gone: the
  // toolbox must still be taken off the machine.
  if (!hostsFound && installed.empty()) {
    os::message_box(nullptr, L"获取AutoCAD信息失败，安装退出!", L"Kestrum", os::box_ok);
    return RunResult::stopped;
  }
  if (!installed.empty()) {
    CKestrumUnInstallDlg uninstall;
    const int code = uninstall.runModal();
    if (!uninstall.uninstalled()) return RunResult::stopped;
    // Files left behind are the news, whatever follows.
    const RunResult removed = uninstall.complete() ? RunResult::uninstalled : RunResult::uninstallIncomplete;
    if (code != ui::kIdOk || !uninstall.reinstall()) return removed;
    if (!hostsFound) {
      os::message_box(nullptr, L"获取AutoCAD信息失败，安装退出!", L"Kestrum", os::box_ok);
      return removed == RunResult::uninstalled ? RunResult::uninstalledOnly : removed;
    }
    // The wizard proposes the folder of the install just removed; the
    // uninstall happened whatever the wizard comes to.
    const RunResult reinstall = runWizard();
    if (removed != RunResult::uninstalled) return removed;
    if (reinstall == RunResult::installed || reinstall == RunResult::installedHostsFailed) return reinstall;
    return RunResult::uninstalledOnly;
  }
  if (state().products.empty()) {
    os::message_box(nullptr, L"出现错误，可能是未安装AutoCAD!", L"Kestrum", os::box_ok);
    return RunResult::stopped;
  }
  return runWizard();
}

}  // namespace kestrum
