// The menu bar: loading the provider's menu, the command hook and the frame
// that shows the bar.
#include "MenuBar.h"

#include <algorithm>

#include "MenuCommand.h"
#include "ui/Dialog.h"

namespace dunvale {

namespace {

// The host's frame as far as the bar needs it: a window titled like the bar
// whose client area the bar fills.
class MenuFrame : public ui::Dialog {
 public:
  explicit MenuFrame(CMenuBar& bar) : ui::Dialog(frameTemplate(bar)), bar_(bar) {
    adoptChild(&bar_);
    bar_.setRect({0, 0, clientWidth(), clientHeight()});
    bar_.show(true);
  }

 private:
  // Wide enough for the bar's buttons at about 6 dialog units a character.
  static ui::DialogTemplate frameTemplate(const CMenuBar& bar) {
    int chars = 0;
    for (const ui::MenuItem& item : bar.menu().items()) chars += static_cast<int>(item.text.size()) + 3;
    ui::DialogTemplate t;
    t.id = kMenuBarId;
    t.caption = kMenuBarTitle;
    t.width = std::clamp(chars * 8, 120, 600);
    t.height = 16;
    return t;
  }
  CMenuBar& bar_;
};

}  // namespace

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

int showMenuBar(CMenuBar& bar) {
  try {
    MenuFrame frame(bar);
    return frame.runModal();
  } catch (...) {
    return -1;
  }
}

}  // namespace dunvale
