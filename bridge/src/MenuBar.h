#pragma once
// The menu bar of the bridge: a bar of the provider's top-level menu items,
// each opening its drop-down; a chosen item runs the provider's command.
#include "DunvalePlugin.h"
#include "ui/Menu.h"

namespace dunvale {

// The window title of the bar.
inline constexpr const wchar_t* kMenuBarTitle = L"QBMenu";
// The control id of the bar (the frame's first tool bar id plus 100).
inline constexpr int kMenuBarId = 59492;

class CMenuBar : public ui::MenuBar {
 public:
  // Takes a copy of the provider's menu (a ui::Menu); false for a null
  // handle or a menu without items, which gives no bar.
  bool loadMenu(const void* menuHandle);
  int itemCount() const { return static_cast<int>(menu().items().size()); }

 protected:
  // The chosen item's id goes to the command hook.
  bool onMenuCommand(int id) override;
  // 1 when the command was handled.
  virtual int commandHook(unsigned menuItemId) = 0;
};

// The bridge's bar: the command hook asks the provider's GetCommandById.
class CMyMenuBar : public CMenuBar {
 public:
  explicit CMyMenuBar(GetCommandByIdFunction getCommandById) : getCommandById_(getCommandById) {}

 protected:
  int commandHook(unsigned menuItemId) override;

 private:
  GetCommandByIdFunction getCommandById_;
};

// Shows the bar docked at the top of the host's main window (docking it
// again when it was taken out, showing it when the user had closed it).
void showMenuBar(CMenuBar& bar);

}  // namespace dunvale
