/*
 * Locates the plug-in folder from the bridge's own path and runs the plug-in libraries through
 * their life: scan loads them and picks up the menu-provider exports, broadcast forwards host
 * messages, and unload sends the unload message. The two provider function pointers are kept
 * across scans until unload frees the libraries.
 */
#include "PluginLoader.h"

#include "os/folder.h"

namespace dunvale {

// Two parent steps, e.g. /opt/plugins/release/bridge.so gives /opt/plugins/release, then
// /opt/plugins.
std::filesystem::path pluginFolderOf(const std::filesystem::path& bridgeFile) {
  return bridgeFile.parent_path().parent_path();
}

void PluginLoader::scan(const std::filesystem::path& folder) {
  // An empty previous directory is not restored afterwards.
  const std::filesystem::path previous = os::current_directory();
  os::set_current_directory(folder);
  for (const std::filesystem::path& file : os::list_folder(folder, L"*.so")) {
    os::LibraryHandle module = os::load_library(file);
    if (!module) continue;
    // The first library that exports a provider function wins; the same export in later libraries
    // is ignored.
    if (!createXmlMenu_)
      createXmlMenu_ = reinterpret_cast<CreateXmlMenuFunction>(
          os::find_own_symbol(module, DUNVALE_CREATE_XML_MENU_NAME));
    if (!getCommandById_)
      getCommandById_ = reinterpret_cast<GetCommandByIdFunction>(
          os::find_own_symbol(module, DUNVALE_GET_COMMAND_BY_ID_NAME));
    auto entry = reinterpret_cast<DunvaleEntryFunction>(os::find_own_symbol(module, DUNVALE_ENTRY_NAME));
    if (entry) entry(DUNVALE_MSG_LOAD, 0);
    // Libraries without an entry are kept as well, so that unload can free them.
    plugins_.push_back({module, entry, file});
  }
  if (!previous.empty()) os::set_current_directory(previous);
}

void PluginLoader::broadcast(int message) {
  for (const Plugin& p : plugins_)
    if (p.entry) p.entry(message, 0);
}

void PluginLoader::unload(bool freeLibraries) {
  for (const Plugin& p : plugins_) {
    if (p.entry) p.entry(DUNVALE_MSG_UNLOAD, 0);
    if (freeLibraries) os::free_library(p.module);
  }
  plugins_.clear();
  // Kept libraries leave both provider pointers valid, so they are cleared only when the libraries
  // are actually freed.
  if (freeLibraries) {
    createXmlMenu_ = nullptr;
    getCommandById_ = nullptr;
  }
}

}  // namespace dunvale
