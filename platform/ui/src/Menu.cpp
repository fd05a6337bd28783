// Menus and the menu bar: finding items, the user's choice, the picture.
#include "ui/Menu.h"

#include <algorithm>
#include <functional>

#include "Paint.h"
#include "gfx/CairoSurface.h"
#include "ui/DropDown.h"

namespace ui {

namespace {

// Depth-first search in document order, so with duplicate ids the first match wins. Only
// non-separator leaf items can match; a popup never matches, even when its id equals the one
// sought. The pointer points into a vector, so a later push_back that grows that vector can leave
// it dangling.
const MenuItem* findIn(const std::vector<MenuItem>& items, int id) {
  for (const auto& i : items) {
    if (!i.separator && i.id == id && i.items.empty()) return &i;
    if (const MenuItem* f = findIn(i.items, id)) return f;
  }
  return nullptr;
}

}  // namespace

// The returned reference lets the caller adjust the new item, but it stays valid only until the
// next append grows items_.
MenuItem& Menu::append(int id, const std::wstring& text) {
  items_.push_back(MenuItem{id, text, {}, false, true, false});
  return items_.back();
}

// MenuItem's member vector is built from sub.items() when this runs, so later changes to sub do
// not reach this menu. A popup gets id 0, so find, pathOf and run never treat it as a command.
MenuItem& Menu::appendPopup(const std::wstring& text, const Menu& sub) {
  items_.push_back(MenuItem{0, text, sub.items(), false, true, false});
  return items_.back();
}

// A default MenuItem marked as a separator; find, findPath and both path helpers skip it, and
// layout gives it an 8-pixel slot.
void Menu::appendSeparator() {
  MenuItem m;
  m.separator = true;
  items_.push_back(m);
}

const MenuItem* Menu::find(int id) const { return findIn(items_, id); }

// Each text picks the first non-separator item at the current level whose caption matches, then
// descends into that item's sub-items. Unlike find, the result may be a popup. An empty texts list
// returns nullptr, because no step runs.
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

// --- MenuBar ----------------------------------------------------------------------

namespace {

// The indexes leading to the item with the id (empty when none).
bool pathOf(const std::vector<MenuItem>& items, int id, std::vector<int>& path) {
  // Indexes count separators too, so each one addresses the original vector. An index is pushed
  // before the recursion and popped when that branch fails, so on false the path is left as it was
  // on entry. Example: top [File: New=1, separator, Open=2] and id 2 give {0, 2}.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& m = items[i];
    if (m.separator) continue;
    path.push_back(static_cast<int>(i));
    if ((m.items.empty() && m.id == id) || pathOf(m.items, id, path)) return true;
    path.pop_back();
  }
  return false;
}

// The indexes leading to the item reached by texts (empty when none).
std::vector<int> pathOfTexts(const std::vector<MenuItem>& top, const std::vector<std::wstring>& texts) {
  // This mirrors findPath but records the index chosen at each level. An empty texts list also
  // returns an empty path, which callers read as "not found".
  std::vector<int> path;
  const std::vector<MenuItem>* level = &top;
  for (const std::wstring& t : texts) {
    int found = -1;
    for (std::size_t i = 0; i < level->size(); ++i)
      if (!(*level)[i].separator && captionMatches((*level)[i].text, t)) {
        found = static_cast<int>(i);
        break;
      }
    if (found < 0) return {};
    path.push_back(found);
    level = &(*level)[static_cast<std::size_t>(found)].items;
  }
  return path;
}

// A menu's drop-down is at least as wide as a desktop's (the rows' texts
// may widen it).
constexpr int kMenuMinWidth = 140;

// Text is measured on a scratch 4x4 surface. If that surface is invalid, the fallback is 7 pixels
// per character of the unstripped text, e.g. "File" gives 28.
double textWidthOf(const std::wstring& text) {
  gfx::CairoSurface measure(4, 4);
  return measure.IsValid() ? paint::textWidth(measure, stripMnemonic(text)) : 7.0 * text.size();
}

}  // namespace

MenuBar::~MenuBar() {
  // The drop-down's event lambdas capture this bar, so a drop-down the bar still owns is closed
  // before the bar goes away.
  if (DropDown* d = DropDown::active(); d && d->owner() == this) d->closeSilently();
}

void MenuBar::setMenu(const Menu& menu) {
  // The open rows and tracked_ both refer to the old menu's items and indexes, so both are dropped
  // before menu_ is replaced.
  if (DropDown* d = DropDown::active(); d && d->owner() == this) d->closeSilently();
  menu_ = menu;
  tracked_ = -1;
  menuMode_ = false;
  invalidate();
}

// The result has one rect per top-level item, separators included, so the index of a rect equals
// the index of its item; buttonAt and paint rely on this. Buttons start at x = 4. A button's width
// is its text width plus 16, rounded by truncating after adding 0.5; e.g. 30.2 gives 46.
std::vector<Rect> MenuBar::layout() const {
  std::vector<Rect> rects;
  int x = 4;
  for (const MenuItem& i : menu_.items()) {
    if (i.separator) {
      rects.push_back(Rect{x, 0, 8, height()});
      x += 8;
      continue;
    }
    const int w = static_cast<int>(textWidthOf(i.text) + 16.5);
    rects.push_back(Rect{x, 0, w, height()});
    x += w;
  }
  return rects;
}

// Out-of-range indexes and separators give a rect of size -1 x -1.
Rect MenuBar::buttonRect(int index) const {
  const auto rects = layout();
  if (index < 0 || index >= static_cast<int>(rects.size()) || menu_.items()[static_cast<std::size_t>(index)].separator)
    return Rect{0, 0, -1, -1};
  return rects[static_cast<std::size_t>(index)];
}

// Returns -1 off the buttons and over separators. layout is recomputed, and the text re-measured,
// on every call.
int MenuBar::buttonAt(Point p) const {
  const auto rects = layout();
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (!menu_.items()[i].separator && rects[i].contains(p)) return static_cast<int>(i);
  return -1;
}

// Only a drop-down owned by this bar counts, not one opened by another window.
bool MenuBar::isDroppedDown() const {
  const DropDown* d = DropDown::active();
  return d && d->owner() == this;
}

namespace {

// Each item gives exactly one row, separators included, so a chosen row number indexes the same
// items vector.
std::vector<DropRow> rowsOf(const std::vector<MenuItem>& items) {
  std::vector<DropRow> rows;
  for (const MenuItem& m : items) {
    DropRow r;
    r.text = stripMnemonic(m.text);
    r.enabled = m.enabled;
    r.separator = m.separator;
    r.subMenu = !m.items.empty();
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

// The lambda stores its own copy of items, so it does not depend on menu_ staying unchanged. A row
// with sub-items opens a cascade beside it and keeps menu mode. A leaf row ends menu mode and runs
// its command.
DropDown::Events MenuBar::eventsFor(const std::vector<MenuItem>& items, bool cascaded) {
  DropDown::Events events;
  events.chosen = [this, items](int row) {
    const MenuItem& m = items[static_cast<std::size_t>(row)];
    if (!m.items.empty()) {
      // The drop-down stayed open: the sub-menu cascades beside the row.
      if (DropDown* from = DropDown::active(); from && from->owner() == this)
        DropDown::openCascade(*from, row, rowsOf(m.items), 30, eventsFor(m.items, true), kMenuMinWidth);
      return;
    }
    // The drop-downs closed with the choice.
    menuMode_ = false;
    invalidate();
    // Id 0 means no command, e.g. an item appended by appendPopup.
    if (m.id != 0) run(m.id);
  };
  // Only the top-level drop-down ends menu mode when it is dismissed, so closing a cascade alone
  // leaves the bar highlighted.
  if (!cascaded) {
    events.dismissed = [this] {
      menuMode_ = false;
      invalidate();
    };
  }
  return events;
}

// The anchor is widened to at least kMenuMinWidth, e.g. a 46-pixel button drops a 140-pixel list.
void MenuBar::openRows(const std::vector<MenuItem>& items, const Rect& anchor) {
  Rect wide = anchor;
  wide.width = std::max(wide.width, kMenuMinWidth);
  DropDown::open(*this, wide, rowsOf(items), 30, eventsFor(items, false));
  invalidate();
}

// This is the path a click on button index takes. It fails for an out-of-range index, a separator,
// a disabled item, or a leaf with id 0. Any drop-down the bar already owns closes first, so only
// one chain of drop-downs is open at a time.
bool MenuBar::userOpen(int index) {
  if (index < 0 || index >= static_cast<int>(menu_.items().size())) return false;
  const MenuItem& item = menu_.items()[static_cast<std::size_t>(index)];
  if (item.separator || !item.enabled) return false;
  setFocus();
  if (DropDown* d = DropDown::active(); d && d->owner() == this) d->closeSilently();
  tracked_ = index;
  invalidate();
  if (!item.items.empty()) {
    openRows(item.items, buttonRect(index));
    // menuMode_ must be true for onMessage to open another button when the mouse moves along the
    // bar, and for paint to highlight the tracked button.
    menuMode_ = true;
    return true;
  }
  menuMode_ = false;
  if (item.id == 0) return false;
  run(item.id);
  return true;
}

// The hook gets the id first. Only when there is no hook, or the hook returns false, does the
// parent receive a Clicked notification carrying the id.
void MenuBar::run(int id) {
  setFocus();
  if (!onMenuCommand(id) && parent()) {
    // Reported as the command of the item's id.
    parent()->dispatchNotification(Notification{this, id, Notify::Clicked, -1, -1});
  }
}

// Every item on the path must be a popup, so this ends with the last popup's rows open rather than
// running a command. If any step fails, whatever this bar has open is closed and the result is
// false.
bool MenuBar::userOpenPath(const std::vector<std::wstring>& texts) {
  const std::vector<int> path = pathOfTexts(menu_.items(), texts);
  if (path.empty()) return false;
  const MenuItem* m = &menu_.items()[static_cast<std::size_t>(path[0])];
  if (m->items.empty() || !userOpen(path[0])) return false;
  for (std::size_t k = 1; k < path.size(); ++k) {
    m = &m->items[static_cast<std::size_t>(path[k])];
    DropDown* d = DropDown::active();
    if (m->items.empty() || !d || d->owner() != this || !d->userChoose(path[k])) {
      if (DropDown* open = DropDown::active(); open && open->owner() == this) open->closeSilently();
      return false;
    }
  }
  return true;
}

namespace {

// The whole path is checked before anything opens: each item must be enabled and not a separator,
// and the last item must be a leaf with a nonzero id. A rejected path therefore opens nothing.
// Example: {0, 2} opens button 0, then chooses row 2 in the active drop-down; chosen then runs the
// command.
bool choosePath(MenuBar& bar, const std::vector<int>& path) {
  const std::vector<MenuItem>* level = &bar.menu().items();
  const MenuItem* item = nullptr;
  for (int i : path) {
    item = &(*level)[static_cast<std::size_t>(i)];
    if (item->separator || !item->enabled) return false;
    level = &item->items;
  }
  if (!item || !item->items.empty() || item->id == 0) return false;
  // A one-step path is a command button on the bar itself, which userOpen runs directly.
  if (path.size() == 1) return bar.userOpen(path[0]);
  if (!bar.userOpen(path[0])) return false;
  for (std::size_t k = 1; k < path.size(); ++k) {
    DropDown* d = DropDown::active();
    if (!d || d->owner() != &bar || !d->userChoose(path[k])) {
      if (DropDown* open = DropDown::active(); open && open->owner() == &bar) open->closeSilently();
      return false;
    }
  }
  return true;
}

}  // namespace

bool MenuBar::userChoose(int id) {
  std::vector<int> path;
  // Id 0 is rejected up front because popups carry it and pathOf would otherwise look for it among
  // the leaves.
  if (id == 0 || !pathOf(menu_.items(), id, path)) return false;
  return choosePath(*this, path);
}

bool MenuBar::userChoosePath(const std::vector<std::wstring>& texts) {
  const std::vector<int> path = pathOfTexts(menu_.items(), texts);
  return !path.empty() && choosePath(*this, path);
}

// A left press on empty bar space ends menu mode. A press on the button that is already open
// closes it. Any other button press opens that button.
void MenuBar::onMouse(const MouseEvent& e) {
  if (e.action == MouseAction::Down && e.button == MouseButton::Left) {
    const int b = buttonAt(e.point);
    if (b < 0) {
      tracked_ = -1;
      if (isDroppedDown()) DropDown::outermost()->dismiss();
      menuMode_ = false;
      invalidate();
      return;
    }
    if (isDroppedDown() && tracked_ == b) {
      DropDown::outermost()->dismiss();  // a second click closes it
      return;
    }
    userOpen(b);
    return;
  }
  // Only while a drop-down is open does moving along the bar switch.
  if (e.action != MouseAction::Move || !isDroppedDown()) return;
  // Repeated move events at the same point are ignored, so the bar does not re-open a button for
  // the same position.
  if (e.point == lastMove_) return;
  lastMove_ = e.point;
  const int c = buttonAt(e.point);
  if (c < 0 || c == tracked_) return;
  // The open drop-downs close first; the posted message opens the button
  // under the mouse afterwards, whether it has a drop-down or a command.
  DropDown::outermost()->closeSilently();
  // menuMode_ is not touched here; onMessage needs it still set to open the new button.
  tracked_ = c;
  invalidate();
  // Opening is deferred to the message loop, and wparam carries the button index that onMessage
  // compares with tracked_.
  post(kOpenTrackedMessage, static_cast<Param>(c), 0);
}

Param MenuBar::onMessage(unsigned message, Param wparam, Param lparam) {
  if (message != kOpenTrackedMessage) return Window::onMessage(message, wparam, lparam);
  // A later move may have tracked another button (its own message follows),
  // or the menu ended meanwhile.
  if (static_cast<int>(wparam) != tracked_ || !menuMode_ || isDroppedDown()) return 0;
  // userOpen fails for a disabled button or a leaf with id 0, and menu mode then ends. A command
  // button reached by moving the mouse runs its command here.
  if (!userOpen(tracked_)) {
    menuMode_ = false;
    invalidate();
  }
  return 1;
}

// With no hook set, the result is false, so run reports the command to the parent.
bool MenuBar::onMenuCommand(int id) { return hook_ ? hook_(id) : false; }

void MenuBar::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  fill(s, gfx::RectF{0, 0, w, h}, 0xFFF5F6F7);
  line(s, 0, h - 0.5, w, h - 0.5, kGroupLine);
  const auto rects = layout();
  const bool open = isDroppedDown() || menuMode_;
  for (std::size_t k = 0; k < rects.size(); ++k) {
    const MenuItem& i = menu_.items()[k];
    const gfx::RectF r{double(rects[k].x), 0, double(rects[k].width), h};
    if (i.separator) {
      // The separator line sits at x + 3.5 so that a one-pixel stroke covers a whole pixel column.
      line(s, r.x + 3.5, 4, r.x + 3.5, h - 4, kGroupLine);
      continue;
    }
    // The highlight follows tracked_ only while a drop-down is open or menu mode is on, so a stale
    // tracked_ is not drawn.
    if (open && static_cast<int>(k) == tracked_) {
      fill(s, gfx::RectF{r.x, 1, r.width, h - 2}, 0xFFCCE4F7);
      frame(s, gfx::RectF{r.x, 1, r.width, h - 2}, 0xFF99C9EF);
    }
    drawText(s, stripMnemonic(i.text), r, i.enabled ? kText : kGrayText, Align::Center);
  }
}

// The bar is docked below the lowest visible other menu bar in the main window and spans its full
// width. E.g. one existing bar from y 0 with height 22 puts the new bar at y 22.
void dockInMainWindow(Window& bar, int height) {
  Window& main = mainWindow();
  int y = 0;
  for (Window* c : main.children())
    if (c != &bar && c->kind() == Kind::MenuBar && c->isVisible()) y = std::max(y, c->rect().bottom());
  main.adoptChild(&bar);
  bar.setRect(Rect{0, y, main.width(), height});
  bar.show(true);
}

}  // namespace ui
