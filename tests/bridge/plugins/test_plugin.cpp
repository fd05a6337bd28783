// A plug-in for the loader tests, built several times under different names.
// Its entry reports each message on the command line as
//     "\n<name>:<message> cwd=<self|other> loaded=<names of the test plug-ins loaded>"
// registers a command group at message 1 and removes it at message 2. The
// bridge functions it calls are resolved from the process at load time.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cwchar>
#include <string>

#include "DunvaleEditor.h"
#include "DunvalePlugin.h"

#ifndef PLUGIN_NAME
#error PLUGIN_NAME must be defined
#endif

namespace {

const char* const kAll[] = {"a_first", "b_second", "c_noentry", "e_last", "f_links_g", "g_linked"};

std::string ownFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  return path.substr(0, path.rfind('/'));
}

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

[[maybe_unused]] std::wstring report(int message) {
  const std::string folder = ownFolder();
  char cwd[PATH_MAX] = {};
  const bool inFolder = getcwd(cwd, sizeof cwd) && folder == cwd;
  std::string loaded;
  for (const char* name : kAll) {
    std::string path = folder + "/" + name + ".so";
    if (void* h = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(h);
      if (!loaded.empty()) loaded += ',';
      loaded += name;
    }
  }
  return widen(std::string("\n") + PLUGIN_NAME + ":" + std::to_string(message) +
               " cwd=" + (inFolder ? "self" : "other") + " loaded=" + loaded);
}

[[maybe_unused]] void command() { qbPrintf(L"\n%s ran", PLUGIN_NAME); }

}  // namespace

#ifdef WITH_ENTRY
DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int reserved) {
  (void)reserved;
  qbPrintf(L"%ls", report(message).c_str());
  const std::wstring group = widen(std::string("TestGroup_") + PLUGIN_NAME);
  const std::wstring name = widen(std::string(PLUGIN_NAME) + "cmd");
  if (message == DUNVALE_MSG_LOAD) qbAddCommand(group.c_str(), name.c_str(), name.c_str(), 0, command);
  if (message == DUNVALE_MSG_UNLOAD) qbRemoveGroup(group.c_str());
  return 1;
}
#endif

#ifdef WITH_MENU
DUNVALE_PLUGIN_ENTRY void* CreateXmlMenu(void) {
  qbPrintf(L"\n%s:CreateXmlMenu", PLUGIN_NAME);
  return nullptr;
}
#endif

#ifdef WITH_COMMAND_BY_ID
DUNVALE_PLUGIN_ENTRY bool GetCommandById(wchar_t* buffer, int maxChars, unsigned id) {
  (void)id;
  std::swprintf(buffer, static_cast<std::size_t>(maxChars), L"%s", PLUGIN_NAME);
  return true;
}
#endif

#ifdef WITH_LINKED_PLUGIN
// A library without exports of its own that links a plug-in (g_linked) and
// refers to its entry, so the dynamic linker loads the plug-in with it and a
// look-up of DunvaleEntry on this library's handle finds the plug-in's.
extern "C" int DunvaleEntry(int message, int reserved);
DUNVALE_PLUGIN_ENTRY void* linkedPluginEntry(void) { return reinterpret_cast<void*>(&DunvaleEntry); }
#endif
