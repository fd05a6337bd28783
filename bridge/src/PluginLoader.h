#pragma once
// The plug-in loader: loads every library of the plug-in folder in name
// order, tells each plug-in entry the load message at once, keeps the list,
// forwards the host's messages and frees the libraries at unload.
#include <filesystem>
#include <vector>

#include "DunvalePlugin.h"
#include "os/dynamic_library.h"

namespace dunvale {

struct Plugin {
  os::LibraryHandle module = nullptr;
  DunvaleEntryFunction entry = nullptr;  // null: a library without an entry
  std::filesystem::path path;
};

// The plug-in folder of a bridge file: the folder above the bridge's own
// release folder. Taken on whole path components, so no byte of a
// multi-byte character is ever read as a separator.
std::filesystem::path pluginFolderOf(const std::filesystem::path& bridgeFile);

class PluginLoader {
 public:
  // Makes the folder the current directory, loads each "*.so" of it in name
  // order (a library that does not load is skipped), takes the menu-provider
  // exports from the first library exporting each, calls DunvaleEntry(1, 0)
  // before the next library loads, and restores the current directory.
  // Exports are taken only from the library that defines them, never from a
  // library it links: a plug-in linked by another library is told each
  // message once, as itself.
  void scan(const std::filesystem::path& folder);
  // Sends the message to every entry in load order.
  void broadcast(int message);
  // Sends 2 to every entry in load order; with freeLibraries each library is
  // freed right after its message (also one without an entry). The list is
  // emptied either way; kept libraries stay loaded until the process ends.
  void unload(bool freeLibraries);

  const std::vector<Plugin>& plugins() const { return plugins_; }
  CreateXmlMenuFunction createXmlMenu() const { return createXmlMenu_; }
  GetCommandByIdFunction getCommandById() const { return getCommandById_; }

 private:
  std::vector<Plugin> plugins_;
  CreateXmlMenuFunction createXmlMenu_ = nullptr;
  GetCommandByIdFunction getCommandById_ = nullptr;
};

}  // namespace dunvale
