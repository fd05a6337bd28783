// Combo boxes, list boxes, list views, trees, tabs and spin buttons: their
// items, user actions and pictures.
#include "ui/Lists.h"

#include <algorithm>
#include <functional>

#include "Paint.h"
#include "Scroll.h"
#include "ui/DropDown.h"

namespace ui {

namespace {

bool inRange(int i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; }

}  // namespace

// --- ItemList -----------------------------------------------------------------

int ItemList::addString(const std::wstring& text) {
  // With the sorted style, std::upper_bound finds the slot after every item that compares equal.
  // Equal strings therefore keep their insertion order. Example: items "a", "c" and adding "b"
  // gives at = 1. The comparison is plain std::wstring ordering, so it is case sensitive.
  int at = count();
  if (hasStyle(style_sorted)) {
    auto it = std::upper_bound(items_.begin(), items_.end(), text,
                               [](const std::wstring& t, const ListItem& i) { return t < i.text; });
    at = static_cast<int>(it - items_.begin());
  }
  return insertString(at, text);
}

int ItemList::insertString(int index, const std::wstring& text) {
  // A negative index means append. Any index past the end is refused with -1, not appended.
  if (index < 0) index = count();
  if (index > count()) return -1;
  items_.insert(items_.begin() + index, ListItem{text, 0, false});
  // Shifts the selection so the same item stays selected. A selection of -1 is left alone because
  // index is never negative here.
  if (sel_ >= index) ++sel_;
  invalidate();
  return index;
}

bool ItemList::deleteString(int index) {
  if (!inRange(index, items_.size())) return false;
  items_.erase(items_.begin() + index);
  // Removing the selected item clears the selection. Removing an earlier item moves the selection
  // down by one so it still names the same item.
  if (sel_ == index) sel_ = -1;
  else if (sel_ > index) --sel_;
  invalidate();
  return true;
}

void ItemList::resetContent() {
  items_.clear();
  sel_ = -1;
  // A non-editable combo box shows the selected item's text, so that text is blanked along with
  // the items. An editable one keeps whatever was typed.
  if (kind() == Kind::ComboBox && !hasStyle(style_editable)) Window::setText(L"");
  // Only a list box has a scroll position. The dynamic_cast resets it for list boxes and skips
  // other kinds.
  if (auto* list = dynamic_cast<ListBox*>(this)) list->setTopIndex(0);
  invalidate();
}

std::wstring ItemList::itemText(int index) const {
  // An out-of-range index yields an empty string instead of failing, so callers can pass -1
  // straight from curSel().
  return inRange(index, items_.size()) ? items_[static_cast<std::size_t>(index)].text : std::wstring();
}

Param ItemList::itemData(int index) const {
  return inRange(index, items_.size()) ? items_[static_cast<std::size_t>(index)].data : 0;
}

bool ItemList::setItemData(int index, Param data) {
  if (!inRange(index, items_.size())) return false;
  items_[static_cast<std::size_t>(index)].data = data;
  return true;
}

int ItemList::findStringExact(const std::wstring& text, int start) const {
  // A negative start is treated as 0. The match is exact and case sensitive. The first hit at or
  // after start is returned, or -1 if there is none.
  for (int i = std::max(start, 0); i < count(); ++i)
    if (items_[static_cast<std::size_t>(i)].text == text) return i;
  return -1;
}

bool ItemList::setCurSel(int index) {
  // -1 is accepted and clears the selection with a true result. Any other bad index also clears
  // the selection, but returns false.
  if (index != -1 && !inRange(index, items_.size())) {
    sel_ = -1;
    invalidate();
    return false;
  }
  sel_ = index;
  // For a combo box the shown text follows the selection. -1 sets it to the empty string that
  // itemText returns.
  if (kind() == Kind::ComboBox) Window::setText(itemText(index));
  if (auto* list = dynamic_cast<ListBox*>(this)) list->ensureVisible(index);
  invalidate();
  return true;
}

int ItemList::selectString(const std::wstring& text) {
  const int i = findStringExact(text);
  // A miss leaves the current selection untouched and passes -1 back to the caller.
  if (i >= 0) setCurSel(i);
  return i;
}

// --- ComboBox ---------------------------------------------------------------------

std::wstring ComboBox::currentText() const {
  // An editable combo box reports its typed text, which need not match any item. Otherwise the
  // text comes from the selected item.
  if (isEditable()) return text();
  return itemText(curSel());
}

ComboBox::~ComboBox() {
  // The chosen and dismissed handlers installed by openList capture this. An open list owned by
  // this box is therefore closed before the object goes away.
  if (DropDown* d = DropDown::active(); d && d->owner() == this) d->closeSilently();
}

int ComboBox::droppedHeight() const {
  // A negative droppedHeight_ means no explicit height was set. The height below the face is used
  // instead, floored at 0.
  return droppedHeight_ >= 0 ? droppedHeight_ : std::max(0, height() - kFaceHeight);
}

bool ComboBox::isDroppedDown() const {
  // Only one drop-down can be active at a time, so the box is dropped down exactly when it owns
  // that one.
  const DropDown* d = DropDown::active();
  return d && d->owner() == this;
}

void ComboBox::openList(bool notify) {
  // notify is true for user actions. It controls the DropDown notification here and the CloseUp
  // sent on dismissal. A chosen row sends CloseUp either way.
  if (notify) notifyParent(Notify::DropDown);
  std::vector<DropRow> rows;
  for (const ListItem& i : items_) rows.push_back(DropRow{i.text});
  // Row count is at least minVisible_. Example: a dropped height of 100 with 20-pixel rows gives 5
  // rows, raised to minVisible_ if that is larger.
  const int maxRows = std::max(minVisible_, droppedHeight() / DropDown::kRowHeight);
  DropDown::Events events;
  events.chosen = [this](int row) {
    // SelChange is sent only when the chosen row differs from the old selection. Re-choosing the
    // current item just closes the list.
    const bool changed = row != curSel();
    setCurSel(row);
    if (changed) notifyParent(Notify::SelChange);
    notifyParent(Notify::CloseUp);
  };
  events.dismissed = [this, notify] {
    if (notify) notifyParent(Notify::CloseUp);
  };
  // The list is anchored to the face rectangle at the top of the box, not to its full height.
  DropDown* d = DropDown::open(*this, Rect{0, 0, width(), std::min(height(), kFaceHeight)}, std::move(rows),
                               maxRows, std::move(events));
  // Highlights the current selection as the hot row. That is -1 when nothing is selected.
  d->setHotRow(curSel());
}

void ComboBox::showDropDown(bool on) {
  // Asking for the state the box is already in does nothing. This also means the active drop-down
  // reached in the else branch is always this box's own.
  if (on == isDroppedDown()) return;
  if (on) {
    // Programmatic opening passes false, so neither DropDown nor the dismissal CloseUp is sent to
    // the parent.
    openList(false);
  } else if (DropDown* d = DropDown::active()) {
    d->dismiss();
  }
}

bool ComboBox::userDropDown() {
  setFocus();
  // A click on an open box closes it, mirroring a second press on the face.
  if (isDroppedDown()) {
    DropDown::active()->dismiss();  // CloseUp
    return true;
  }
  openList(true);
  return true;
}

bool ComboBox::userChoose(int index) {
  if (!inRange(index, items_.size())) return false;
  // Opens the list the way a user would, with notifications, before choosing from it.
  if (!isDroppedDown()) {
    setFocus();
    openList(true);
  }
  // The DropDown handler may have refilled the list: a row no longer there
  // closes the list without a choice.
  DropDown* list = DropDown::active();
  if (list && list->owner() == this && list->userChoose(index)) return true;
  // The list is closed whenever the choice was not made, so no list is left open after a failed
  // choice.
  if (isDroppedDown()) DropDown::active()->dismiss();
  return false;
}

void ComboBox::onMouse(const MouseEvent& e) {
  // Only a left-button press inside the face toggles the list. Clicks below the face height are
  // ignored.
  if (e.action == MouseAction::Down && e.button == MouseButton::Left && e.point.y < kFaceHeight) userDropDown();
}

bool ComboBox::userType(const std::wstring& text) {
  // Typing is refused on a non-editable combo box, whose text always mirrors the selection.
  if (!isEditable()) return false;
  setFocus();
  const bool changed = text != this->text();
  Window::setText(text);
  // sel_ is set directly instead of through setCurSel, so the typed text is not replaced by item
  // text. It becomes the index of an exactly matching item or -1.
  sel_ = findStringExact(text);
  // TextChange is sent only when the text really differs from what was shown.
  if (changed) notifyParent(Notify::TextChange);
  return true;
}

void ComboBox::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width();
  // Only the face is painted, capped at kFaceHeight even when the window is taller.
  const double h = std::min(height(), kFaceHeight);
  const bool on = isUsable();
  if (isEditable()) {
    field(s, gfx::RectF{0, 0, w, h}, on, false);
  } else {
    fill(s, gfx::RectF{0, 0, w, h}, on ? kButtonFace : kFace);
    frame(s, gfx::RectF{0, 0, w, h}, on ? kButtonBorder : 0xFFBFBFBF);
  }
  // The text rectangle stops 24 pixels short of the right edge, clear of the 16-pixel arrow drawn
  // from w - 18.
  drawText(s, currentText(), gfx::RectF{4, 0, w - 24, h}, on ? kText : kGrayText);
  arrow(s, gfx::RectF{w - 18, 0, 16, h}, true, on ? 0xFF404040 : kGrayText);
}

// --- ListBox ------------------------------------------------------------------------

bool ListBox::isChecked(int index) const {
  // An out-of-range index counts as unchecked.
  return inRange(index, items_.size()) && items_[static_cast<std::size_t>(index)].checked;
}

bool ListBox::setCheck(int index, bool on) {
  if (!inRange(index, items_.size())) return false;
  items_[static_cast<std::size_t>(index)].checked = on;
  invalidate();
  return true;
}

namespace {
constexpr double kListRow = paint::kLineHeight;  // list box and tree rows
constexpr double kViewRow = 18.0;                // list view rows
constexpr double kViewHeader = 20.0;
}  // namespace

// The 3 pixels taken off the height are the frame and top margin around the rows.
int ListBox::visibleCount() const { return scroll::fitting(height() - 3, kListRow); }

void ListBox::ensureVisible(int index) {
  // scroll::follow recomputes top_ from the current top, the wanted index, the rows that fit and
  // the item count.
  top_ = scroll::follow(top_, index, visibleCount(), count());
  invalidate();
}

bool ListBox::userChoose(int index) {
  if (!inRange(index, items_.size())) return false;
  setFocus();
  const bool changed = index != curSel();
  // Even re-choosing the selected item passes through setCurSel, so it is still scrolled into
  // view.
  setCurSel(index);  // scrolls the item into view
  if (changed) notifyParent(Notify::SelChange);
  return true;
}

bool ListBox::userDoubleClick(int index) {
  // Selection happens first and may itself send SelChange. DoubleClicked follows with the index.
  if (!userChoose(index)) return false;
  notifyParent(Notify::DoubleClicked, index);
  return true;
}

bool ListBox::userCheck(int index, bool on) {
  // Checking by the user works only on boxes with the checks style. Setting the current state
  // again succeeds without a notification.
  if (!hasStyle(style_checks) || !inRange(index, items_.size())) return false;
  setFocus();
  if (isChecked(index) == on) return true;
  setCheck(index, on);
  notifyParent(Notify::CheckChange, index);
  return true;
}

void ListBox::paint(gfx::Surface& s) {
  using namespace paint;
  const double fullW = width(), h = height();
  const bool on = isUsable();
  field(s, gfx::RectF{0, 0, fullW, h}, on, false);
  const bool checks = hasStyle(style_checks);
  const int fit = visibleCount();
  // top_ is clamped while painting because items may have been removed since it was last set.
  top_ = scroll::clampTop(top_, fit, count());
  const bool bar = count() > fit;
  // When a scroll bar is needed, the rows are narrowed by its width so text does not run under it.
  const double w = bar ? fullW - scroll::kBarWidth : fullW;
  if (bar) scrollBar(s, gfx::RectF{w - 1, 1, scroll::kBarWidth, h - 2}, top_, fit, count(), on);
  double y = 2;
  // Rows start at y = 2 and stop at the first row that would not fit fully above the bottom frame.
  for (int i = top_; i < count() && y + kLineHeight <= h - 1; ++i, y += kLineHeight) {
    const bool sel = i == curSel();
    double x = 3;
    if (sel) fill(s, gfx::RectF{1, y, w - 2, kLineHeight}, kHighlight);
    if (checks) {
      checkBox(s, x, y + 1.5, isChecked(i) ? 1 : 0, on);
      x += 17;
    }
    drawText(s, itemText(i), gfx::RectF{x, y, w - x - 3, kLineHeight}, sel ? kHighlightText : on ? kText : kGrayText);
  }
}

// --- ListView -------------------------------------------------------------------------

int ListView::insertColumn(int index, const std::wstring& title, int width) {
  // Out-of-range indexes, including -1, append the column.
  if (index < 0 || index > columnCount()) index = columnCount();
  columns_.insert(columns_.begin() + index, Column{title, width});
  // Each row stores one text per column. Rows long enough to hold a cell at this index get an
  // empty cell inserted, so their later cells stay under the right column. Shorter rows already
  // read as empty there.
  for (auto& r : rows_)
    if (static_cast<int>(r.texts.size()) > index) r.texts.insert(r.texts.begin() + index, L"");
  invalidate();
  return index;
}

std::wstring ListView::columnTitle(int index) const {
  return inRange(index, columns_.size()) ? columns_[static_cast<std::size_t>(index)].title : std::wstring();
}

int ListView::insertItem(int index, const std::wstring& text) {
  // Unlike ItemList::insertString, a bad index appends here instead of failing.
  if (index < 0 || index > itemCount()) index = itemCount();
  rows_.insert(rows_.begin() + index, Row{{text}, 0, false});
  if (sel_ >= index) ++sel_;
  invalidate();
  return index;
}

bool ListView::setItemText(int row, int column, const std::wstring& text) {
  if (!inRange(row, rows_.size()) || column < 0) return false;
  auto& t = rows_[static_cast<std::size_t>(row)].texts;
  // The row's text vector grows to reach the column. The column is not checked against
  // columnCount, and paint only shows columnCount columns.
  if (t.size() <= static_cast<std::size_t>(column)) t.resize(static_cast<std::size_t>(column) + 1);
  t[static_cast<std::size_t>(column)] = text;
  invalidate();
  return true;
}

std::wstring ListView::itemText(int row, int column) const {
  if (!inRange(row, rows_.size())) return {};
  const auto& t = rows_[static_cast<std::size_t>(row)].texts;
  return inRange(column, t.size()) ? t[static_cast<std::size_t>(column)] : std::wstring();
}

bool ListView::deleteItem(int row) {
  if (!inRange(row, rows_.size())) return false;
  rows_.erase(rows_.begin() + row);
  if (sel_ == row) sel_ = -1;
  else if (sel_ > row) --sel_;
  invalidate();
  return true;
}

void ListView::deleteAllItems() {
  rows_.clear();
  sel_ = -1;
  // The scroll position is reset along with the rows.
  top_ = 0;
  invalidate();
}

Param ListView::itemData(int row) const {
  return inRange(row, rows_.size()) ? rows_[static_cast<std::size_t>(row)].data : 0;
}

bool ListView::setItemData(int row, Param data) {
  if (!inRange(row, rows_.size())) return false;
  rows_[static_cast<std::size_t>(row)].data = data;
  return true;
}

bool ListView::isChecked(int row) const {
  return inRange(row, rows_.size()) && rows_[static_cast<std::size_t>(row)].checked;
}

bool ListView::setCheck(int row, bool on) {
  if (!inRange(row, rows_.size())) return false;
  rows_[static_cast<std::size_t>(row)].checked = on;
  invalidate();
  return true;
}

bool ListView::setSelectedItem(int row) {
  // This is the programmatic path: it scrolls and repaints but sends no notification. -1 clears
  // the selection.
  if (row != -1 && !inRange(row, rows_.size())) return false;
  sel_ = row;
  ensureVisible(row);
  invalidate();
  return true;
}

// The header height is subtracted before counting rows that fit.
int ListView::visibleCount() const { return scroll::fitting(height() - kViewHeader - 3, kViewRow); }

void ListView::setTopIndex(int row) {
  top_ = scroll::clampTop(row, visibleCount(), itemCount());
  invalidate();
}

void ListView::ensureVisible(int row) {
  top_ = scroll::follow(top_, row, visibleCount(), itemCount());
  invalidate();
}

int ListView::findItem(const std::wstring& text) const {
  // Only column 0 is searched, with exact, case-sensitive matching.
  for (int i = 0; i < itemCount(); ++i)
    if (itemText(i, 0) == text) return i;
  return -1;
}

bool ListView::userSelect(int row) {
  if (!inRange(row, rows_.size())) return false;
  setFocus();
  ensureVisible(row);  // a person scrolls to the row first
  // The row is scrolled into view even when it is already selected. Only a real change sends
  // ItemChange.
  if (row == sel_) return true;
  sel_ = row;
  invalidate();
  notifyParent(Notify::ItemChange, row);
  return true;
}

bool ListView::userCheck(int row, bool on) {
  if (!hasStyle(style_checks) || !inRange(row, rows_.size())) return false;
  setFocus();
  if (isChecked(row) == on) return true;
  setCheck(row, on);
  // A check change sends the same ItemChange code as a selection change.
  notifyParent(Notify::ItemChange, row);
  return true;
}

bool ListView::userActivate(int row) {
  // Activation selects first, possibly sending ItemChange, then reports DoubleClicked.
  if (!userSelect(row)) return false;
  notifyParent(Notify::DoubleClicked, row);
  return true;
}

void ListView::paint(gfx::Surface& s) {
  using namespace paint;
  const double fullW = width(), h = height();
  const bool on = isUsable();
  field(s, gfx::RectF{0, 0, fullW, h}, on, false);
  const double headH = kViewHeader;
  const int fit = visibleCount();
  top_ = scroll::clampTop(top_, fit, itemCount());
  const bool bar = itemCount() > fit;
  const double w = bar ? fullW - scroll::kBarWidth : fullW;
  if (bar)
    scrollBar(s, gfx::RectF{w - 1, headH + 1, scroll::kBarWidth, h - headH - 2}, top_, fit, itemCount(), on);
  fill(s, gfx::RectF{1, 1, w - 2, headH}, kHeader);
  line(s, 1, headH + 0.5, w - 1, headH + 0.5, kGridLine);
  double x = 1;
  for (const auto& c : columns_) {
    drawText(s, c.title, gfx::RectF{x + 5, 1, c.width - 8.0, headH}, kText);
    // After this loop x is the right edge of the last column. The row highlight uses it.
    x += c.width;
    line(s, x - 0.5, 2, x - 0.5, headH - 1, kGridLine);
  }
  const bool checks = hasStyle(style_checks);
  double y = headH + 2;
  for (int r = top_; r < itemCount() && y + kViewRow <= h - 1; ++r, y += kViewRow) {
    const bool sel = r == sel_;
    // The highlight spans only the columns, capped at the inner width, not the whole row. The
    // literal 18 equals kViewRow.
    if (sel) fill(s, gfx::RectF{1, y, std::min(x, w - 2) - 1, 18}, kHighlight);
    double cx = 1;
    for (int c = 0; c < columnCount(); ++c) {
      const double cw = columns_[static_cast<std::size_t>(c)].width;
      double tx = cx + 5;
      // The check box sits only in the first column, which shifts that column's text 17 pixels
      // right.
      if (c == 0 && checks) {
        checkBox(s, tx, y + 2.5, isChecked(r) ? 1 : 0, on);
        tx += 17;
      }
      drawText(s, itemText(r, c), gfx::RectF{tx, y, cx + cw - tx - 3, 18}, sel ? kHighlightText : on ? kText : kGrayText);
      cx += cw;
    }
  }
}

// --- Tree -------------------------------------------------------------------------------

const Tree::Node* Tree::node(int handle) const {
  // Lookup is a linear scan of nodes_ by handle. 0 is used throughout as "no item".
  for (const auto& n : nodes_)
    if (n.handle == handle) return &n;
  return nullptr;
}

Tree::Node* Tree::node(int handle) {
  for (auto& n : nodes_)
    if (n.handle == handle) return &n;
  return nullptr;
}

int Tree::insertItem(const std::wstring& text, int parent, Param data) {
  // The parent must be kRoot or an existing node. Otherwise 0 is returned and nothing is added.
  if (parent != kRoot && !node(parent)) return 0;
  nodes_.push_back(Node{next_, parent, text, data, false, false});
  invalidate();
  // Returns the new handle, then advances next_ for the next insert.
  return next_++;
}

bool Tree::deleteItem(int handle) {
  if (!node(handle)) return false;
  std::vector<int> doomed{handle};
  // doomed grows while it is scanned. Indexing rather than iterators keeps push_back reallocation
  // harmless. Example: deleting A with child B and grandchild C: scanning A adds B, then scanning
  // B adds C.
  for (std::size_t i = 0; i < doomed.size(); ++i)
    for (const auto& n : nodes_)
      if (n.parent == doomed[i]) doomed.push_back(n.handle);
  nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                              [&](const Node& n) {
                                return std::find(doomed.begin(), doomed.end(), n.handle) != doomed.end();
                              }),
               nodes_.end());
  // If the selection was inside the removed subtree, it is cleared to 0.
  if (std::find(doomed.begin(), doomed.end(), sel_) != doomed.end()) sel_ = 0;
  invalidate();
  return true;
}

void Tree::deleteAllItems() {
  nodes_.clear();
  sel_ = 0;
  top_ = 0;
  invalidate();
}

bool Tree::exists(int handle) const { return node(handle) != nullptr; }

std::wstring Tree::itemText(int handle) const {
  const Node* n = node(handle);
  return n ? n->text : std::wstring();
}

bool Tree::setItemText(int handle, const std::wstring& text) {
  Node* n = node(handle);
  if (!n) return false;
  n->text = text;
  invalidate();
  return true;
}

Param Tree::itemData(int handle) const {
  const Node* n = node(handle);
  return n ? n->data : 0;
}

bool Tree::setItemData(int handle, Param data) {
  Node* n = node(handle);
  if (!n) return false;
  n->data = data;
  return true;
}

int Tree::parentItem(int handle) const {
  const Node* n = node(handle);
  // An unknown handle reports parent 0.
  return n ? n->parent : 0;
}

std::vector<int> Tree::childItems(int handle) const {
  std::vector<int> out;
  for (const auto& n : nodes_)
    if (n.parent == handle) out.push_back(n.handle);
  return out;
}

bool Tree::isExpanded(int handle) const {
  const Node* n = node(handle);
  return n && n->expanded;
}

void Tree::expand(int handle, bool on) {
  // Only the flag changes; a node without children can still be marked expanded. Unknown handles
  // are ignored, but the control is repainted anyway.
  if (Node* n = node(handle)) n->expanded = on;
  invalidate();
}

bool Tree::isChecked(int handle) const {
  const Node* n = node(handle);
  return n && n->checked;
}

bool Tree::setCheck(int handle, bool on) {
  Node* n = node(handle);
  if (!n) return false;
  n->checked = on;
  invalidate();
  return true;
}

bool Tree::selectItem(int handle) {
  // 0 clears the selection. No notification is sent, and ancestors are not expanded.
  if (handle != 0 && !node(handle)) return false;
  sel_ = handle;
  ensureVisible(handle);
  invalidate();
  return true;
}

std::vector<std::pair<int, int>> Tree::shownRows() const {
  std::vector<std::pair<int, int>> out;
  // Pre-order walk in nodes_ order that descends only into expanded nodes. Example: root children
  // A (expanded, child B) and C give (A,0), (B,1), (C,0). std::function lets the lambda call
  // itself.
  std::function<void(int, int)> walk = [&](int parent, int depth) {
    for (int c : childItems(parent)) {
      out.push_back({c, depth});
      if (isExpanded(c)) walk(c, depth + 1);
    }
  };
  walk(kRoot, 0);
  return out;
}

int Tree::visibleCount() const { return scroll::fitting(height() - 5, kListRow); }

void Tree::setTopRow(int row) {
  // Works in shown-row units, not handles. It is clamped against the current number of shown rows.
  top_ = scroll::clampTop(row, visibleCount(), static_cast<int>(shownRows().size()));
  invalidate();
}

void Tree::ensureVisible(int handle) {
  const auto rows = shownRows();
  // A handle that is not shown, because it is unknown or under a collapsed ancestor, leaves the
  // scroll position unchanged.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first == handle) {
      top_ = scroll::follow(top_, static_cast<int>(i), visibleCount(), static_cast<int>(rows.size()));
      invalidate();
      return;
    }
}

int Tree::findPath(const std::vector<std::wstring>& texts) const {
  // Each text picks the first child with exactly that name, descending one level per text. An
  // empty path returns kRoot, and any missing step returns 0.
  int at = kRoot;
  for (const auto& t : texts) {
    int found = 0;
    for (int c : childItems(at))
      if (itemText(c) == t) {
        found = c;
        break;
      }
    if (!found) return 0;
    at = found;
  }
  return at;
}

bool Tree::userSelect(int handle) {
  if (!node(handle)) return false;
  setFocus();
  // Expanding every ancestor first puts the item into shownRows. Without this, the ensureVisible
  // call below would find nothing to scroll to.
  for (int p = parentItem(handle); p != kRoot; p = parentItem(p)) expand(p, true);
  ensureVisible(handle);  // a person scrolls to the item first
  if (handle == sel_) return true;
  sel_ = handle;
  invalidate();
  notifyParent(Notify::SelChange, handle);
  return true;
}

bool Tree::userCheck(int handle, bool on) {
  if (!hasStyle(style_checks) || !node(handle)) return false;
  setFocus();
  if (isChecked(handle) == on) return true;
  setCheck(handle, on);
  notifyParent(Notify::CheckChange, handle);
  return true;
}

void Tree::paint(gfx::Surface& s) {
  using namespace paint;
  const double fullW = width(), h = height();
  const bool on = isUsable();
  field(s, gfx::RectF{0, 0, fullW, h}, on, false);
  const bool checks = hasStyle(style_checks);
  const auto rows = shownRows();
  const int total = static_cast<int>(rows.size());
  const int fit = visibleCount();
  top_ = scroll::clampTop(top_, fit, total);
  const bool bar = total > fit;
  const double w = bar ? fullW - scroll::kBarWidth : fullW;
  if (bar) scrollBar(s, gfx::RectF{w - 1, 1, scroll::kBarWidth, h - 2}, top_, fit, total, on);
  double y = 3;
  for (int i = top_; i < total && y + kLineHeight <= h - 2; ++i) {
    const int c = rows[static_cast<std::size_t>(i)].first;
    const int depth = rows[static_cast<std::size_t>(i)].second;
    // Each level of depth indents the row by 18 pixels.
    double x = 4 + depth * 18.0;
    const bool kids = !childItems(c).empty();
    // The expander box appears for any node with children, whatever its expanded flag. The
    // horizontal stroke is always drawn, and the vertical stroke added for collapsed nodes turns
    // the minus into a plus.
    if (kids) {
      const gfx::RectF box{x, y + 3.5, 9, 9};
      fill(s, box, kWindow);
      frame(s, box, kGrayText);
      line(s, x + 2, y + 8, x + 7, y + 8, 0xFF404040);
      if (!isExpanded(c)) line(s, x + 4.5, y + 5.5, x + 4.5, y + 10.5, 0xFF404040);
    }
    x += 13;
    if (checks) {
      checkBox(s, x, y + 1.5, isChecked(c) ? 1 : 0, on);
      x += 16;
    }
    const std::wstring t = itemText(c);
    // The highlight is sized to the text plus 6 pixels, capped at the space left before the right
    // edge.
    const double tw = std::min(textWidth(s, t) + 6, w - x - 2);
    if (c == sel_) fill(s, gfx::RectF{x, y, tw, kLineHeight}, kHighlight);
    drawText(s, t, gfx::RectF{x + 3, y, tw - 3, kLineHeight}, c == sel_ ? kHighlightText : on ? kText : kGrayText);
    y += kLineHeight;
  }
}

// --- Tab ----------------------------------------------------------------------------

int Tab::insertItem(int index, const std::wstring& text) {
  if (index < 0 || index > count()) index = count();
  items_.insert(items_.begin() + index, text);
  // The first tab inserted becomes selected. Later inserts at or before the selection shift it, so
  // the same tab stays selected. Example: tabs A, B with B selected; inserting at 0 makes sel_ 2.
  if (sel_ < 0) sel_ = 0;
  else if (sel_ >= index && count() > 1) ++sel_;
  invalidate();
  return index;
}

std::wstring Tab::itemText(int index) const {
  return inRange(index, items_.size()) ? items_[static_cast<std::size_t>(index)] : std::wstring();
}

bool Tab::deleteItem(int index) {
  if (!inRange(index, items_.size())) return false;
  items_.erase(items_.begin() + index);
  // Only a selection past the end is pulled back. Deleting an earlier tab leaves sel_ on the next
  // tab. Deleting the last remaining tab gives -1.
  if (sel_ >= count()) sel_ = count() - 1;
  invalidate();
  return true;
}

void Tab::deleteAllItems() {
  items_.clear();
  sel_ = -1;
  invalidate();
}

bool Tab::setCurSel(int index) {
  // Unlike ItemList::setCurSel, -1 is refused here. No notification is sent.
  if (!inRange(index, items_.size())) return false;
  sel_ = index;
  invalidate();
  return true;
}

// The page sits 26 pixels down, below the tab strip, with 4-pixel margins. The 30 is the top
// offset plus the bottom margin. Sizes are floored at 0.
Rect Tab::pageArea() const { return Rect{4, 26, std::max(0, width() - 8), std::max(0, height() - 30)}; }

bool Tab::userSelect(int index) {
  if (!inRange(index, items_.size())) return false;
  setFocus();
  if (index == sel_) return true;
  sel_ = index;
  invalidate();
  notifyParent(Notify::SelChange, index);
  return true;
}

void Tab::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  // The page body starts at y = 22, where the tab strip ends.
  fill(s, gfx::RectF{0, 22, w, h - 22}, kWindow);
  frame(s, gfx::RectF{0, 22, w, h - 22}, kBorder);
  double x = 2;
  for (int i = 0; i < count(); ++i) {
    const double tw = textWidth(s, items_[static_cast<std::size_t>(i)]) + 16;
    const bool sel = i == sel_;
    // The selected tab is taller, from 0 to 23, so it overlaps the body's top frame. Other tabs
    // run from 2 to 22.
    const gfx::RectF r{x, sel ? 0.0 : 2.0, tw, sel ? 23.0 : 20.0};
    fill(s, r, sel ? kWindow : kButtonFace);
    frame(s, gfx::RectF{r.x, r.y, r.width, r.height + (sel ? 0 : 1)}, kBorder);
    // Erases the body frame under the selected tab so the tab and page read as one piece.
    if (sel) line(s, r.x + 1, 22.5, r.x + r.width - 1, 22.5, kWindow);
    drawText(s, items_[static_cast<std::size_t>(i)], gfx::RectF{r.x, r.y, r.width, 20}, isUsable() ? kText : kGrayText,
         Align::Center);
    x += tw;
  }
}

// --- Spin -------------------------------------------------------------------------------

void Spin::setRange(int low, int high) {
  // Reversed bounds are swapped. Example: setRange(10, 0) gives 0..10. The position is then
  // clamped into the new range.
  low_ = std::min(low, high);
  high_ = std::max(low, high);
  pos_ = std::clamp(pos_, low_, high_);
  invalidate();
}

void Spin::setPos(int pos) {
  pos_ = std::clamp(pos, low_, high_);
  invalidate();
}

bool Spin::userSpin(int steps) {
  if (steps == 0) return false;
  setFocus();
  const int step = steps > 0 ? 1 : -1;
  // Moves one step at a time in the sign of steps. SpinDelta is sent for every step, even at a
  // limit where the position cannot change. Example: pos 9, range 0..10, steps 3 sends three +1
  // deltas, moves to 10 once and updates the buddy once.
  for (int i = 0; i != steps; i += step) {
    const int next = std::clamp(pos_ + step, low_, high_);
    notifyParent(Notify::SpinDelta, step);
    if (next == pos_) continue;
    pos_ = next;
    invalidate();
    // The buddy is found by id among the parent's items. It gets the position as decimal text and
    // then sends TextChange itself.
    if (buddy_ && parent())
      if (Window* b = parent()->item(buddy_)) {
        b->setText(std::to_wstring(pos_));
        b->notifyParent(Notify::TextChange);
      }
  }
  return true;
}

void Spin::paint(gfx::Surface& s) {
  using namespace paint;
  const double w = width(), h = height();
  // The control is split into equal upper and lower halves: the top half gets the up arrow, the
  // bottom half the down arrow.
  const gfx::RectF up{0, 0, w, h / 2}, down{0, h / 2, w, h / 2};
  for (const auto& r : {up, down}) {
    fill(s, r, kButtonFace);
    frame(s, r, kButtonBorder);
  }
  arrow(s, up, false, 0xFF404040);
  arrow(s, down, true, 0xFF404040);
}

}  // namespace ui
