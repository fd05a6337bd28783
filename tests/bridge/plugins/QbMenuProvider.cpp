// A menu provider for the end-to-end tests: builds its menu from the file
// QbMenuProvider.xml beside the library and answers each item's command
// text. A missing or malformed file gives no menu.
//
//   <menu>
//     <popup text="截面"> <item text="基本截面" command="qbTestSectionDlg"/> <separator/> </popup>
//     <item text="设置" command="qbTestOptions"/>
//   </menu>
#include <dlfcn.h>

#include <cwchar>
#include <map>
#include <string>

#include "DunvalePlugin.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"
#include "ui/Menu.h"

namespace {

ui::Menu g_menu;
std::map<int, std::wstring> g_commands;

std::wstring menuFile() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&menuFile), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  path = path.substr(0, path.rfind('/') + 1) + "QbMenuProvider.xml";
  return os::from_utf8(path);
}

// Reads the items of one level; false for an element that is not an item,
// popup or separator, or an item or popup without text.
bool readLevel(const XmlNode& node, ui::Menu& menu, int& nextId) {
  for (const XmlNode& child : node.children) {
    if (child.name == L"separator") {
      menu.appendSeparator();
      continue;
    }
    const std::wstring& text = child.GetProperty(L"text");
    if (text.empty()) return false;
    if (child.name == L"popup") {
      ui::Menu sub;
      if (!readLevel(child, sub, nextId)) return false;
      menu.appendPopup(text, sub);
    } else if (child.name == L"item") {
      const int id = nextId++;
      menu.append(id, text);
      g_commands[id] = child.GetProperty(L"command");
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

DUNVALE_PLUGIN_ENTRY void* CreateXmlMenu(void) {
  g_menu = ui::Menu();
  g_commands.clear();
  XmlNode root;
  if (!root.ReadFile(menuFile()) || root.name != L"menu") return nullptr;
  int nextId = 1;
  if (!readLevel(root, g_menu, nextId)) {
    g_menu = ui::Menu();
    g_commands.clear();
    return nullptr;
  }
  return &g_menu;
}

DUNVALE_PLUGIN_ENTRY bool GetCommandById(wchar_t* buffer, int maxChars, unsigned id) {
  auto it = g_commands.find(static_cast<int>(id));
  if (!buffer || maxChars <= 0 || it == g_commands.end() || it->second.empty()) return false;
  const std::size_t n = std::min<std::size_t>(it->second.size(), static_cast<std::size_t>(maxChars));
  std::wmemcpy(buffer, it->second.c_str(), n);
  buffer[n] = L'\0';
  return true;
}
