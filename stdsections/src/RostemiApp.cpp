// The library's application object and plug-in entry: libraries read at
// load, the command registered with the bridge, the custom library written
// at unload.
#include "DunvalePlugin.h"
#include "Dunvale.h"
#include "SectionCommand.h"
#include "SectionLibraries.h"

namespace {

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
  void ExitInstance() {
    try {
      saveCustomSections();
    } catch (...) {
    }
  }
};

CRostemiApp theApp;

}  // namespace

DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int /*reserved*/) {
  if (message == DUNVALE_MSG_LOAD)
    qbAddCommand(L"MyGroup2", L"qbShowSectionDlg", L"qbShowSectionDlg", 0, cmdShowSectionDlg);
  else if (message == DUNVALE_MSG_UNLOAD)
    qbRemoveGroup(L"MyGroup2");
  return true;
}
