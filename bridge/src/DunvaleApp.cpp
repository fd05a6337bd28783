#include "DunvaleApp.h"

#include "Bridge.h"
#include "DunvaleEditor.h"
#include "DunvalePlugin.h"
#include "os/dynamic_library.h"

namespace dunvale {

namespace {

// QBMenu shows the menu bar when there is one.
void qbMenuCommand() {
  // The menu bar control is not part of this host's build: without a bar the
  // command does nothing, as with no provider.
}

}  // namespace

int App::onMessage(int message, const std::filesystem::path& bridgeFile) {
  switch (message) {
    case DUNVALE_MSG_LOAD:
      start(bridgeFile);
      break;
    case DUNVALE_MSG_UNLOAD:
      unload();
      break;
    case DUNVALE_MSG_DRAWING_LOADED:
    case DUNVALE_MSG_DRAWING_UNLOADED:
      loader_.broadcast(message);
      break;
    default:
      break;
  }
  return 0;
}

void App::start(const std::filesystem::path& bridgeFile) {
  // This host needs no unlock or several-drawings registration: every
  // application may be unloaded and sees every drawing.
  initGlobals();
  loader_.scan(pluginFolderOf(bridgeFile));
  if (loader_.createXmlMenu() && !buildMenuBar() && release_ == 15) return;
  qbAddCommand(L"Quorbel", L"QBMenu", L"QBMenu", 0, qbMenuCommand);
}

bool App::buildMenuBar() {
  void* menu = loader_.createXmlMenu()();
  // Loading a menu needs the menu bar control, which this host's build lacks:
  // the menu does not load and there is no bar.
  (void)menu;
  menuBar_ = nullptr;
  return false;
}

void App::unload() {
  loader_.unload(release_ != 15);
  qbRemoveGroup(L"Quorbel");
}

App& theApp() {
  static App app(kBuildRelease);
  return app;
}

}  // namespace dunvale

// The host's application entry point.
extern "C" DUNVALE_API int qbcadAppEntry(int message, void* packet) {
  (void)packet;
  return dunvale::theApp().onMessage(
      message, os::library_path_of(reinterpret_cast<const void*>(&qbcadAppEntry)));
}
