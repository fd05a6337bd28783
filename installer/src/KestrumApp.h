#pragma once
// The installer's start: host discovery, then the uninstaller when an
// install is registered (and the wizard after it when asked), else the wizard.
#include <string>

namespace kestrum {

// What a run of the installer came to.
enum class RunResult {
  installed,            // the wizard finished its install
  installedHostsFailed, // installed, but a chosen host could not be registered
  uninstalled,          // the uninstaller removed the install (no reinstall asked)
  uninstalledOnly,      // removed, but the reinstall asked for did not install
  uninstallIncomplete,  // the uninstaller could not find or delete some of its files
  installFailed,        // an install stopped early; what it wrote was taken back
  stopped,              // cancelled before anything changed, or nothing to do
};

// The program's exit status for a result (installer/README.md).
int exitStatus(RunResult result);

// CKestrumApp::InitInstance: `exeFolder` is the folder of the program (with
// a trailing '/'), where data.bin, license.txt and the fonts lie.
RunResult initInstance(const std::wstring& exeFolder);

}  // namespace kestrum
