#pragma once
// The bridge as a host application: start-up (globals, plug-in scan, menu
// provider, the QBMenu command), message forwarding and unload. One source
// for both host releases; the release is a run-time value so that both
// behaviours can be exercised from one build.
#include <filesystem>
#include <memory>

#include "MenuBar.h"
#include "PluginLoader.h"

namespace dunvale {

// The release this build of the bridge was made for.
#ifdef DUNVALE_R15
inline constexpr int kBuildRelease = 15;
#else
inline constexpr int kBuildRelease = 16;
#endif

class App {
 public:
  explicit App(int release) : release_(release) {}
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The host entry: 1 start-up, 2 unload, 3 drawing loaded, 4 drawing
  // unloaded. Gives the host's success result (0) for every message.
  int onMessage(int message, const std::filesystem::path& bridgeFile);

  // Start-up: fills the globals, scans the plug-in folder of the bridge file,
  // builds the menu bar when a provider exists and docks it in the host's
  // main window, registers QBMenu.
  void start(const std::filesystem::path& bridgeFile);
  // Unload: tells every plug-in 2; release 16 frees the libraries, release 15
  // keeps them loaded. The bridge's own command group goes too, so that
  // nothing calls into an unloaded bridge.
  void unload();

  int release() const { return release_; }
  PluginLoader& loader() { return loader_; }
  bool hasMenuBar() const { return menuBar_ != nullptr; }
  CMenuBar* menuBar() const { return menuBar_.get(); }
  // QBMenu: shows the menu bar docked in the host's main window when there
  // is one; false without a bar.
  bool showMenu();

 private:
  // Asks the provider for its menu and loads it into a menu bar; false when
  // there is no bar afterwards.
  bool buildMenuBar();

  int release_;
  PluginLoader loader_;
  std::unique_ptr<CMyMenuBar> menuBar_;
};

// The bridge's application object (release of this build).
App& theApp();

}  // namespace dunvale
