#pragma once
// Menus and the menu bar / tool bar: a row of top-level items, each a button
// (an item with an id) or a drop-down of items. Choosing an item with an id
// calls the bar's command hook; without a hook, or when it answers false,
// the parent gets Clicked with the item's id as the notification's id.
#include <functional>
#include <string>
#include <vector>

#include "QbuiApi.h"
#include "ui/DropDown.h"
#include "ui/Window.h"

namespace ui {

struct QBUI_API MenuItem {
  int id = 0;  // 0 for a drop-down or a separator
  std::wstring text;
  std::vector<MenuItem> items;  // sub-menu
  bool separator = false;
  bool enabled = true;
  bool checked = false;
};

class QBUI_API Menu {
 public:
  MenuItem& append(int id, const std::wstring& text);
  MenuItem& appendPopup(const std::wstring& text, const Menu& sub);
  void appendSeparator();
  std::vector<MenuItem>& items() { return items_; }
  const std::vector<MenuItem>& items() const { return items_; }
  // The item with the id anywhere in the menu; null when none.
  const MenuItem* find(int id) const;
  // The item reached by texts (mnemonic markers ignored): {"绘图", "梁"}.
  const MenuItem* findPath(const std::vector<std::wstring>& texts) const;

 private:
  std::vector<MenuItem> items_;
};

// A row of text buttons, one per top-level item. A click on a button with
// sub-items opens its drop-down (a DropDown below the button); a button
// without sub-items runs its id at once. While a drop-down is open, moving
// the mouse onto another button closes the drop-down, tracks that button
// and posts the bar kOpenTrackedMessage, which opens the button once the
// closed drop-down is gone: its drop-down, or, for a button without one,
// its command. A row with sub-items cascades them beside it; choosing a row
// with an id closes the drop-downs and runs it.
class QBUI_API MenuBar : public Window {
 public:
  // Height of a docked bar in pixels.
  static constexpr int kBarHeight = 24;
  // Posted to the bar: opens top-level item wparam when it is still the
  // tracked one.
  static constexpr unsigned kOpenTrackedMessage = 9215;
  MenuBar() : Window(Kind::MenuBar) {}
  ~MenuBar() override;
  void setMenu(const Menu& menu);
  const Menu& menu() const { return menu_; }
  // Called with the chosen item's id; true when it handled the command.
  void setCommandHook(std::function<bool(int id)> hook) { hook_ = std::move(hook); }

  // The buttons in the bar's pixels (separators take no button: -1).
  Rect buttonRect(int index) const;
  // The top-level item under a point of the bar; -1 when none.
  int buttonAt(Point p) const;
  // The top-level item whose drop-down is open or was tracked last (-1: none).
  int trackedItem() const { return tracked_; }
  // Whether one of the bar's drop-downs is open.
  bool isDroppedDown() const;

  // A person's click on top-level item `index`: opens its drop-down (closing
  // another), or runs a button without sub-items. False for a missing,
  // disabled or separator item.
  bool userOpen(int index);
  // The user chooses an item by id or by texts, as clicks on the bar and
  // down its drop-downs would: false for an unknown, disabled or drop-down
  // item (nothing stays open).
  bool userChoose(int id);
  bool userChoosePath(const std::vector<std::wstring>& texts);
  // Opens the drop-downs along the texts and leaves the last one open (a
  // picture then shows it): false when the path does not lead to a
  // drop-down.
  bool userOpenPath(const std::vector<std::wstring>& texts);

  void paint(gfx::Surface& surface) override;
  void onMouse(const MouseEvent& event) override;

 protected:
  // The default calls the hook.
  virtual bool onMenuCommand(int id);
  Param onMessage(unsigned message, Param wparam, Param lparam) override;

 private:
  // Runs the item: the command hook, else Clicked to the parent.
  void run(int id);
  // Opens the drop-down of `items` below `anchor` (bar pixels).
  void openRows(const std::vector<MenuItem>& items, const Rect& anchor);
  // The drop-down rows of `items` and what choosing them does; `cascaded`
  // for a sub-menu, whose dismissal leaves the menu open.
  DropDown::Events eventsFor(const std::vector<MenuItem>& items, bool cascaded);
  std::vector<Rect> layout() const;
  Menu menu_;
  std::function<bool(int)> hook_;
  int tracked_ = -1;
  bool menuMode_ = false;  // a drop-down was opened and nothing ended it yet
  Point lastMove_{-1, -1};
};

// Docks a bar at the top of the host's main window, across its width and
// below the bars docked there already; the bar stays the caller's.
QBUI_API void dockInMainWindow(Window& bar, int height = MenuBar::kBarHeight);

}  // namespace ui
