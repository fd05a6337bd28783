// The installer's start-up decision.
#include "KestrumApp.h"

#include "Kestrum.h"
#include "SetupWizard.h"
#include "Uninstaller.h"
#include "os/message_box.h"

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
  const std::wstring installed = readInstallInfo();
  const bool hostsFound = discoverAcadProducts();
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
