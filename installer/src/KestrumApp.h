#pragma once
// The installer's start: host discovery, then the uninstaller when an
// install is registered (and the wizard after it when asked), else the wizard.
#include <string>

namespace kestrum {

// What a run of the installer came to.
enum class RunResult {
  installed,    // the wizard finished its install
  uninstalled,  // the uninstaller removed the install (no reinstall)
  stopped,      // cancelled, failed, or nothing to do
};

// CKestrumApp::InitInstance: `exeFolder` is the folder of the program (with
// a trailing '/'), where data.bin, license.txt and the fonts lie.
RunResult initInstance(const std::wstring& exeFolder);

}  // namespace kestrum
