// The library's application object and plug-in entry: libraries read at
// load, the command registered with the bridge, the custom library written
// when the host unloads the bridge.
#include "Dunvale.h"
#include "DunvalePlugin.h"
#include "SectionCommand.h"
#include "SectionLibraries.h"

namespace {

// Set once the custom library was written at the unload message.
bool savedAtUnload = false;

void saveQuietly() {
  try {
    saveCustomSections();
  } catch (...) {
  }
}

class CRostemiApp {
 public:
  CRostemiApp() { InitInstance(); }
  ~CRostemiApp() { ExitInstance(); }

  bool InitInstance() {
    try {
      loadSectionLibraries();
    } catch (...) {
    }
    return true;
  }
  // The release-15 bridge frees the library only at the end of the process,
  // when the platform's per-thread text converters are gone: the library
  // was written at the unload message then, and is not written again here.
  void ExitInstance() {
    if (!savedAtUnload) saveQuietly();
  }
};

CRostemiApp theApp;

}  // namespace

DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int /*reserved*/) {
  if (message == DUNVALE_MSG_LOAD) {
    qbAddCommand(L"MyGroup2", L"qbShowSectionDlg", L"qbShowSectionDlg", 0, cmdShowSectionDlg);
    // Start-up is where the user learns that the custom library will be left
    // as it is (the libraries were read when the library was loaded).
    const std::wstring notice = customLibraryNotice();
    if (!notice.empty()) qbPrintf(L"\n%ls", notice.c_str());
  } else if (message == DUNVALE_MSG_UNLOAD) {
    qbRemoveGroup(L"MyGroup2");
    // No dialog can change the custom library after this message.
    saveQuietly();
    savedAtUnload = true;
  }
  return true;
}
