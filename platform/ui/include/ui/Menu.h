#pragma once
// Menus and the menu bar / tool bar: a row of top-level items, each a button
// (an item with an id) or a drop-down of items. Choosing an item with an id
// calls the bar's command hook; without a hook, or when it answers false,
// the parent gets Clicked with the item's id as the notification's id.
#include <functional>
#include <string>
#include <vector>

#include "QbuiApi.h"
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

class QBUI_API MenuBar : public Window {
 public:
  MenuBar() : Window(Kind::MenuBar) {}
  void setMenu(const Menu& menu) { menu_ = menu; invalidate(); }
  const Menu& menu() const { return menu_; }
  // Called with the chosen item's id; true when it handled the command.
  void setCommandHook(std::function<bool(int id)> hook) { hook_ = std::move(hook); }
  // The user chooses an item: false for an unknown, disabled or drop-down item.
  bool userChoose(int id);
  bool userChoosePath(const std::vector<std::wstring>& texts);
  void paint(gfx::Surface& surface) override;

 protected:
  // The default calls the hook.
  virtual bool onMenuCommand(int id);

 private:
  Menu menu_;
  std::function<bool(int)> hook_;
};

}  // namespace ui
