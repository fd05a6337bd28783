// The installer's start-up decision.
#include "KestrumApp.h"

#include "Kestrum.h"
#include "SetupWizard.h"
#include "Uninstaller.h"
#include "os/message_box.h"
#include "os/registry.h"

namespace kestrum {

namespace {

RunResult runWizard() {
  CKestrumDlg wizard;
  const int code = wizard.runModal();
  return code == ui::kIdOk && wizard.currentPage() == 3 ? RunResult::installed : RunResult::stopped;
}

}  // namespace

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
    const bool removed = !os::RegistryKey::open(os::RegistryRoot::machine, kProductKey);
    if (code != ui::kIdOk || !uninstall.reinstall())
      return removed ? RunResult::uninstalled : RunResult::stopped;
    if (!hostsFound) {
      os::message_box(nullptr, L"获取AutoCAD信息失败，安装退出!", L"Kestrum", os::box_ok);
      return RunResult::uninstalled;
    }
    // The wizard proposes the folder of the install just removed.
    return runWizard();
  }
  if (state().products.empty()) {
    os::message_box(nullptr, L"出现错误，可能是未安装AutoCAD!", L"Kestrum", os::box_ok);
    return RunResult::stopped;
  }
  return runWizard();
}

}  // namespace kestrum
