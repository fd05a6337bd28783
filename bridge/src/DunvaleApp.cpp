// The bridge as a host application: start-up, message forwarding, the menu
// bar and QBMenu, unload.
#include "DunvaleApp.h"

#include "Bridge.h"
#include "DunvaleEditor.h"
#include "DunvalePlugin.h"
#include "os/dynamic_library.h"

namespace dunvale {

namespace {

// The application whose QBMenu command is registered (one per process).
App* g_menuApp = nullptr;

// QBMenu shows the menu bar when there is one.
void qbMenuCommand() {
  if (g_menuApp) g_menuApp->showMenu();
}

}  // namespace

App::~App() {
  if (g_menuApp == this) g_menuApp = nullptr;
}

bool App::showMenu() {
  if (!menuBar_) return false;
  showMenuBar(*menuBar_);
  return true;
}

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
  g_menuApp = this;
  qbAddCommand(L"Quorbel", L"QBMenu", L"QBMenu", 0, qbMenuCommand);
}

bool App::buildMenuBar() {
  menuBar_ = std::make_unique<CMyMenuBar>(loader_.getCommandById());
  void* menu = nullptr;
  try {
    menu = loader_.createXmlMenu()();
  } catch (...) {
    menu = nullptr;
  }
  if (!menuBar_->loadMenu(menu)) {
    menuBar_.reset();
    return false;
  }
  // Docked at the top of the host's main window, where it stays.
  showMenuBar(*menuBar_);
  return true;
}

void App::unload() {
  loader_.unload(release_ != 15);
  qbRemoveGroup(L"Quorbel");
  // The bar's hook calls into the provider, which may be freed now.
  menuBar_.reset();
  if (g_menuApp == this) g_menuApp = nullptr;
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
