// The menu bar: loading the provider's menu, the command hook, and the bar
// docked in the host's main window.
#include "MenuBar.h"

#include "MenuCommand.h"
#include "ui/Window.h"

namespace dunvale {

bool CMenuBar::loadMenu(const void* menuHandle) {
  if (!menuHandle) return false;
  const auto* menu = static_cast<const ui::Menu*>(menuHandle);
  if (menu->items().empty()) return false;
  setMenu(*menu);
  setId(kMenuBarId);
  setText(kMenuBarTitle);
  return true;
}

bool CMenuBar::onMenuCommand(int id) {
  if (id <= 0) return false;
  return commandHook(static_cast<unsigned>(id)) != 0;
}

int CMyMenuBar::commandHook(unsigned menuItemId) { return runMenuCommand(getCommandById_, menuItemId); }

void showMenuBar(CMenuBar& bar) {
  if (bar.parent() != &ui::mainWindow()) ui::dockInMainWindow(bar);
  bar.show(true);
}

}  // namespace dunvale
