// The command hook of the menu bar and the last menu command it keeps.
#include "MenuCommand.h"

#include <algorithm>
#include <cwchar>

#include "Bridge.h"
#include "DunvaleMenuBar.h"
#include "cad/host.h"

namespace dunvale {

namespace {

// The whole text of the last item chosen; all zero until then.
wchar_t g_lastMenuCommand[kMenuCommandSize] = {};

void sendToCommandLine(const std::wstring& text) {
  cad::DocumentManager& documents = cad::host().documents();
  documents.sendStringToExecute(documents.current(), toHostPlain(text.c_str()), true, false, true);
}

}  // namespace

int runMenuCommand(GetCommandByIdFunction getCommandById, unsigned menuItemId) {
  if (!getCommandById) return 0;
  wchar_t buffer[kMenuCommandSize] = {};
  try {
    if (!getCommandById(buffer, kMenuCommandSize - 1, menuItemId)) return 0;
  } catch (...) {
    return 0;
  }
  // A provider that filled the buffer to its end still leaves a terminated text.
  buffer[kMenuCommandSize - 1] = L'\0';
  std::copy(buffer, buffer + kMenuCommandSize, g_lastMenuCommand);

  std::wstring name(buffer);
  name = name.substr(0, name.find(L' '));
  sendToCommandLine(name);
  sendToCommandLine(L" ");
  return 1;
}

void clearLastMenuCommand() { std::fill(g_lastMenuCommand, g_lastMenuCommand + kMenuCommandSize, L'\0'); }

}  // namespace dunvale

extern "C" DUNVALE_API const wchar_t* GetLastMenuBarCommand(void) {
  return dunvale::g_lastMenuCommand;
}
