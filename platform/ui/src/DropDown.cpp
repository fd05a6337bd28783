// The drop-down window: placing it under its anchor in the top-level
// window, the rows, the person's acts and the picture.
#include "ui/DropDown.h"

#include <algorithm>
#include <memory>

#include "Paint.h"
#include "Scroll.h"
#include "WindowInternal.h"
#include "gfx/CairoSurface.h"

namespace ui {

namespace {

// The open drop-downs, outermost first, each cascaded from the one before.
std::vector<std::unique_ptr<DropDown>> gOpen;
// Closed drop-downs wait here until no drop-down handler runs, so that a
// drop-down may close itself (and its chain) from its own handler.
std::vector<std::unique_ptr<DropDown>> gClosed;
// Number of drop-down handlers running now; close() frees gClosed only when it is zero.
int gHandlersRunning = 0;

// Every events callback goes through here, so close() knows a handler is on the stack.
void runHandler(const std::function<void()>& fn) {
  ++gHandlersRunning;
  guarded("drop-down handler", fn);
  --gHandlersRunning;
}

// gOpen.size() is the "not open" answer.
std::size_t indexOf(const DropDown* d) {
  for (std::size_t i = 0; i < gOpen.size(); ++i)
    if (gOpen[i].get() == d) return i;
  return gOpen.size();
}

// The check column is one row height plus 3 pixels wide.
constexpr double kCheckWidth = DropDown::kRowHeight + 3;  // the check box column
constexpr double kTextPad = 8;
constexpr double kArrowWidth = 18;

bool choosable(const DropRow& r) { return r.enabled && !r.separator; }

// Text is measured on a small scratch surface; when that surface is not valid, 7 pixels per
// character is used. Separators do not count.
double widestText(const std::vector<DropRow>& rows) {
  gfx::CairoSurface measure(4, 4);
  double w = 0;
  for (const DropRow& r : rows)
    if (!r.separator) w = std::max(w, measure.IsValid() ? paint::textWidth(measure, r.text) : 7.0 * r.text.size());
  return w;
}

}  // namespace

DropDown::DropDown() : Window(Kind::Window) {}

DropDown::~DropDown() = default;

namespace {

// The width for the rows: their widest text with the check, arrow and
// scroll bar columns, at least `minWidth`, at most the window's width.
int widthFor(const std::vector<DropRow>& rows, int minWidth, int topWidth, bool scrolls) {
  // Check and arrow columns are added when any row needs them.
  const bool checks = std::any_of(rows.begin(), rows.end(), [](const DropRow& r) { return r.checkBox; });
  const bool arrows = std::any_of(rows.begin(), rows.end(), [](const DropRow& r) { return r.subMenu; });
  const int width = static_cast<int>(widestText(rows) + 2 * kTextPad + (checks ? kCheckWidth : 0) +
                                     (arrows ? kArrowWidth : 0) + (scrolls ? scroll::kBarWidth : 0) + 2);
  // At least minWidth, at most the top window's width; the window width wins on conflict: text
  // 150, minimum 80 and window 120 give 120.
  return std::min(std::max(width, minWidth), std::max(topWidth, 1));
}

}  // namespace

DropDown* DropDown::open(Window& owner, const Rect& anchor, std::vector<DropRow> rows, int maxRows,
                         Events events) {
  // A new root drop-down first dismisses any open chain, which runs that chain's dismissed
  // handler.
  dismissActive();
  auto d = std::make_unique<DropDown>();
  d->owner_ = &owner;
  d->rows_ = std::move(rows);
  d->events_ = std::move(events);
  Window& top = *owner.topLevel();
  const Rect ownerRect = owner.rectInTopLevel();
  // The anchor is given relative to the owner and is moved into top-level coordinates.
  const Rect a{ownerRect.x + anchor.x, ownerRect.y + anchor.y, anchor.width, anchor.height};

  // Height: the rows wanted, within the room below the anchor or, when there
  // is more room above it, above.
  const int wanted = std::max(1, std::min(std::max(1, maxRows), d->rowCount()));
  const int below = top.height() - a.bottom();
  const int above = a.y;
  // The list opens upward only when the wanted rows do not fit below and there is more room above:
  // with 50 pixels below, 300 above and too many rows for 50, it goes up and shows min(wanted, 298
  // / kRowHeight) rows.
  const bool up = below < wanted * kRowHeight + 2 && above > below;
  // Room is never less than one row plus the border, so at least one row is shown.
  const int room = std::max(kRowHeight + 2, up ? above : below);
  const int shown = std::max(1, std::min(wanted, (room - 2) / kRowHeight));
  const int height = shown * kRowHeight + 2;

  const int width = widthFor(d->rows_, a.width, top.width(), shown < d->rowCount());
  // x is clamped so the list stays inside the top window; a list wider than the window starts at
  // 0.
  const int x = std::max(0, std::min(a.x, top.width() - width));
  const int y = up ? std::max(0, a.y - height) : a.bottom();
  d->setRect(Rect{x, y, width, height});

  DropDown* raw = d.get();
  // The drop-down is adopted last, after the other children.
  top.adoptChild(raw);  // last child: painted over the others
  gOpen.push_back(std::move(d));
  return raw;
}

DropDown* DropDown::openCascade(DropDown& from, int row, std::vector<DropRow> rows, int maxRows, Events events,
                               int minWidth) {
  // The parent drop-down must be open, the row valid and the parent placed in a window, or nullptr
  // comes back. Any cascade already open from it closes first, so each level has one sub-list.
  if (indexOf(&from) == gOpen.size() || row < 0 || row >= from.rowCount() || !from.parent()) return nullptr;
  if (DropDown* old = from.cascade()) old->close();
  auto d = std::make_unique<DropDown>();
  d->owner_ = from.owner_;
  d->from_ = &from;
  d->fromRow_ = row;
  d->rows_ = std::move(rows);
  d->events_ = std::move(events);
  Window& top = *from.parent();
  const Rect f = from.rect();

  const int wanted = std::max(1, std::min(std::max(1, maxRows), d->rowCount()));
  const int shown = std::max(1, std::min(wanted, (top.height() - 2) / kRowHeight));
  const int height = shown * kRowHeight + 2;
  const int width = widthFor(d->rows_, minWidth, top.width(), shown < d->rowCount());
  // Beside the parent, overlapping its border; on the left when the right
  // has no room. The first row is level with the parent's row, moved up as
  // far as the window's bottom needs.
  int x = f.right() - 2;
  // When there is no room on the right, the list moves to the left side, again overlapping by 2
  // pixels.
  if (x + width > top.width()) x = f.x - width + 2;
  x = std::max(0, std::min(x, top.width() - width));
  // The row's y uses the parent's scroll top_; the result is clamped so the list stays within 0
  // and the window height.
  const int rowY = f.y + (row - from.top_) * kRowHeight;
  const int y = std::max(0, std::min(rowY, top.height() - height));
  d->setRect(Rect{x, y, width, height});

  DropDown* raw = d.get();
  top.adoptChild(raw);
  gOpen.push_back(std::move(d));
  return raw;
}

// The innermost open list is the last entry; the outermost is the first.
DropDown* DropDown::active() { return gOpen.empty() ? nullptr : gOpen.back().get(); }

DropDown* DropDown::outermost() { return gOpen.empty() ? nullptr : gOpen.front().get(); }

// The chain is linear, so the entry after this one in gOpen is its cascade.
DropDown* DropDown::cascade() const {
  const std::size_t i = indexOf(this);
  return i + 1 < gOpen.size() ? gOpen[i + 1].get() : nullptr;
}

// With within set, the chain is dismissed only when its owner lies inside within, or when the
// owner is no longer live.
void DropDown::dismissActive(Window* within) {
  DropDown* d = outermost();
  if (!d) return;
  if (within) {
    bool inside = false;
    for (Window* w = d->owner_; w && Window::isLive(w); w = w->parent())
      if (w == within) inside = true;
    if (!inside && Window::isLive(d->owner_)) return;
  }
  d->dismiss();
}

// Closes this list and every cascade after it, innermost first; each is detached from its window
// and parked in gClosed, not destroyed, because a handler may be running on it.
void DropDown::close() {
  // Those closed before go now (never this one), unless a handler of one
  // may still run.
  if (gHandlersRunning == 0)
    std::erase_if(gClosed, [this](const std::unique_ptr<DropDown>& d) { return d.get() != this; });
  const std::size_t at = indexOf(this);
  if (at == gOpen.size()) {
    // A list that is not open is only detached from its parent.
    if (parent()) parent()->removeChild(this);
    return;
  }
  while (gOpen.size() > at) {
    DropDown* d = gOpen.back().get();
    if (d->parent()) d->parent()->removeChild(d);  // adopted: not destroyed here
    gClosed.push_back(std::move(gOpen.back()));
    gOpen.pop_back();
  }
}

void DropDown::closeSilently() {
  // An open list closes the whole chain from the outermost; no dismissed handler runs.
  if (indexOf(this) < gOpen.size()) gOpen.front()->close();
  else close();
}

void DropDown::dismiss() {
  // events_ and owner_ are copied before close() parks this list, and dismissed runs only when the
  // owner is still live.
  Events events = events_;
  Window* owner = owner_;
  close();
  if (events.dismissed && Window::isLive(owner)) runHandler(events.dismissed);
}

void DropDown::setRow(int index, const DropRow& row) {
  if (index < 0 || index >= rowCount()) return;
  rows_[static_cast<std::size_t>(index)] = row;
  invalidate();
}

// At least one row, even when the list is very short.
int DropDown::visibleRows() const { return std::max(1, (height() - 2) / kRowHeight); }

void DropDown::setHotRow(int row) {
  // An out-of-range row clears the hot row, and the scroll position follows the hot row.
  hot_ = row >= 0 && row < rowCount() ? row : -1;
  top_ = scroll::follow(top_, hot_, visibleRows(), rowCount());
  invalidate();
}

int DropDown::rowAt(Point p) const {
  if (p.x < 0 || p.x >= width() || p.y < 1 || p.y >= height() - 1) return -1;
  // The 1-pixel border is excluded; with top_ 3, a point 1 + 2 * kRowHeight down is row 5.
  const int row = top_ + (p.y - 1) / kRowHeight;
  return row < rowCount() ? row : -1;
}

bool DropDown::userChoose(int row) {
  if (row < 0 || row >= rowCount() || !choosable(rows_[static_cast<std::size_t>(row)])) return false;
  Events events = events_;
  Window* owner = owner_;
  // A sub-menu row keeps the list open, marks its row hot and closes the old cascade; the chosen
  // handler is expected to open the new one. Any other row closes the whole chain before chosen
  // runs.
  if (rows_[static_cast<std::size_t>(row)].subMenu) {
    // The owner cascades the sub-menu from this drop-down, which stays open.
    setHotRow(row);
    if (DropDown* old = cascade()) old->close();
  } else {
    closeSilently();
  }
  if (events.chosen && Window::isLive(owner)) runHandler([&] { events.chosen(row); });
  return true;
}

bool DropDown::userToggle(int row) {
  if (row < 0 || row >= rowCount()) return false;
  DropRow& r = rows_[static_cast<std::size_t>(row)];
  if (!r.checkBox || !choosable(r)) return false;
  setHotRow(row);
  // Toggling keeps the list open and runs toggled when the owner is still live.
  r.checked = !r.checked;
  invalidate();
  if (events_.toggled && Window::isLive(owner_)) {
    auto toggled = events_.toggled;
    runHandler([&] { toggled(row); });
  }
  return true;
}

void DropDown::onMouse(const MouseEvent& e) {
  const int row = rowAt(e.point);
  if (e.action == MouseAction::Move) {
    // Moving over a separator, a disabled row or no row changes nothing.
    if (row < 0 || !choosable(rows_[static_cast<std::size_t>(row)])) return;
    setHotRow(row);
    // Resting on a sub-menu row cascades it; on another row, the sub-menu
    // cascaded before closes.
    DropDown* open = cascade();
    if (rows_[static_cast<std::size_t>(row)].subMenu) {
      // The sub-menu is cascaded again only for a different row, so resting on the same row does
      // not reopen it.
      if (!open || open->cascadeRow() != row) userChoose(row);
    } else if (open) {
      open->dismiss();
    }
    return;
  }
  if (e.action == MouseAction::Wheel) {
    // One row per 120 wheel units; a positive delta scrolls up.
    top_ = scroll::clampTop(top_ - e.wheelDelta / 120, visibleRows(), rowCount());
    invalidate();
    return;
  }
  if (e.action != MouseAction::Up || e.button != MouseButton::Left || row < 0) return;
  const DropRow& r = rows_[static_cast<std::size_t>(row)];
  if (r.checkBox) {
    // Only the box toggles; a click on the text leaves the list as it is.
    if (e.point.x < kCheckWidth) userToggle(row);
    return;
  }
  userChoose(row);
}

bool DropDown::onKey(Key key) {
  // Skips rows that cannot be chosen and stops at either end without wrapping; with no hot row,
  // Down starts at the first row and Up at the last.
  auto step = [&](int by) {
    int row = hot_;
    for (int n = 0; n < rowCount(); ++n) {
      row = row < 0 ? (by > 0 ? 0 : rowCount() - 1) : row + by;
      if (row < 0 || row >= rowCount()) return;
      if (choosable(rows_[static_cast<std::size_t>(row)])) {
        setHotRow(row);
        return;
      }
    }
  };
  switch (key) {
    case Key::Escape: dismiss(); return true;
    case Key::Down: step(1); return true;
    case Key::Up: step(-1); return true;
    case Key::Space:
      if (hot_ >= 0 && rows_[static_cast<std::size_t>(hot_)].checkBox) userToggle(hot_);
      return true;
    case Key::Enter:
      // Enter on a check box row closes the list through dismiss instead of choosing; every other
      // key is swallowed.
      if (hot_ >= 0 && rows_[static_cast<std::size_t>(hot_)].checkBox) dismiss();
      else if (hot_ >= 0) userChoose(hot_);
      else dismiss();
      return true;
    default: return true;
  }
}

void DropDown::paint(gfx::Surface& s) {
  using namespace paint;
  const double fullW = width(), h = height();
  fill(s, gfx::RectF{0, 0, fullW, h}, kWindow);
  const int fit = visibleRows();
  // top_ is clamped here because rows may have changed since the last scroll.
  top_ = scroll::clampTop(top_, fit, rowCount());
  const bool bar = rowCount() > fit;
  const double w = bar ? fullW - scroll::kBarWidth : fullW;
  if (bar) scrollBar(s, gfx::RectF{w - 1, 1, scroll::kBarWidth, h - 2}, top_, fit, rowCount(), true);
  const bool checks = std::any_of(rows_.begin(), rows_.end(), [](const DropRow& r) { return r.checkBox; });
  double y = 1;
  for (int i = top_; i < rowCount() && i < top_ + fit; ++i, y += kRowHeight) {
    const DropRow& r = rows_[static_cast<std::size_t>(i)];
    if (r.separator) {
      line(s, 4, y + kRowHeight / 2.0 + 0.5, w - 4, y + kRowHeight / 2.0 + 0.5, kGroupLine);
      continue;
    }
    const bool hot = i == hot_ && choosable(r);
    double x = 1;
    // When any row has a check box, every row keeps the check column so the texts line up.
    if (checks) {
      if (r.checkBox) checkBox(s, x + 4, y + (kRowHeight - 13) / 2.0, r.checked ? 1 : 0, r.enabled);
      x += kCheckWidth;
    }
    if (hot) fill(s, gfx::RectF{x, y, w - 1 - x, double(kRowHeight)}, kHighlight);
    const std::uint32_t ink = hot ? kHighlightText : r.enabled ? kText : kGrayText;
    drawText(s, r.text, gfx::RectF{x + kTextPad - 4, y, w - x - kTextPad - (r.subMenu ? kArrowWidth : 0), double(kRowHeight)},
             ink);
    if (r.subMenu) {
      // A small right-pointing triangle, 12 pixels in from the right edge, drawn in the row's text
      // colour.
      const double ax = w - 12, ay = y + kRowHeight / 2.0;
      s.FillPolygon(gfx::Brush(color(ink)),
                    std::vector<gfx::PointF>{{ax, ay - 4}, {ax + 4, ay}, {ax, ay + 4}});
    }
  }
  frame(s, gfx::RectF{0, 0, fullW, h}, kBorder);
}

}  // namespace ui
