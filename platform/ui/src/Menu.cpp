// Menus and the menu bar: finding items, the user's choice, the picture.
#include "ui/Menu.h"

#include <functional>

#include "Paint.h"

namespace ui {

namespace {

const MenuItem* findIn(const std::vector<MenuItem>& items, int id) {
  for (const auto& i : items) {
    if (!i.separator && i.id == id && i.items.empty()) return &i;
    if (const MenuItem* f = findIn(i.items, id)) return f;
  }
  return nullptr;
}

}  // namespace

MenuItem& Menu::append(int id, const std::wstring& text) {
  items_.push_back(MenuItem{id, text, {}, false, true, false});
  return items_.back();
}

MenuItem& Menu::appendPopup(const std::wstring& text, const Menu& sub) {
  items_.push_back(MenuItem{0, text, sub.items(), false, true, false});
  return items_.back();
}

void Menu::appendSeparator() {
  MenuItem m;
  m.separator = true;
  items_.push_back(m);
}

const MenuItem* Menu::find(int id) const { return findIn(items_, id); }

const MenuItem* Menu::findPath(const std::vector<std::wstring>& texts) const {
  const std::vector<MenuItem>* level = &items_;
  const MenuItem* at = nullptr;
  for (const auto& t : texts) {
    at = nullptr;
    for (const auto& i : *level)
      if (!i.separator && captionMatches(i.text, t)) {
        at = &i;
        break;
      }
    if (!at) return nullptr;
    level = &at->items;
  }
  return at;
}

bool MenuBar::userChoose(int id) {
  const MenuItem* item = menu_.find(id);
  if (!item || !item->enabled || id == 0) return false;
  setFocus();
  if (!onMenuCommand(id) && parent()) {
    // Reported as the command of the item's id.
    parent()->dispatchNotification(Notification{this, id, Notify::Clicked, -1, -1});
  }
  return true;
}

bool MenuBar::userChoosePath(const std::vector<std::wstring>& texts) {
  const MenuItem* item = menu_.findPath(texts);
  if (!item || !item->items.empty()) return false;
  return userChoose(item->id);
}

bool MenuBar::onMenuCommand(int id) { return hook_ ? hook_(id) : false; }

void MenuBar::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  fill(s, gfx::RectF{0, 0, w, h}, 0xFFF5F6F7);
  line(s, 0, h - 0.5, w, h - 0.5, kGroupLine);
  double x = 4;
  for (const auto& i : menu_.items()) {
    if (i.separator) {
      line(s, x + 3.5, 4, x + 3.5, h - 4, kGroupLine);
      x += 8;
      continue;
    }
    const std::wstring t = stripMnemonic(i.text);
    const double tw = textWidth(s, t) + 16;
    drawText(s, t, gfx::RectF{x, 0, tw, h}, i.enabled ? kText : kGrayText, Align::Center);
    x += tw;
  }
}

}  // namespace ui
