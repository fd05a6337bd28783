// The property grid: items, groups, the user's edits and button clicks, the
// change report to the parent, and the picture.
#include "ui/PropertyGrid.h"

#include <algorithm>
#include <functional>

#include "Paint.h"
#include "Scroll.h"
#include "gfx/CairoSurface.h"
#include "ui/CommonDialogs.h"

namespace ui {

namespace {

constexpr double kRow = 18.0;  // a desktop grid's row at the 8-point dialog font
constexpr double kMargin = 14.0;
constexpr std::uint32_t kGroupFace = 0xFFE4E8EE;

// The item and every ancestor must be shown and enabled. A null item gives true, so callers test
// for null first.
bool usable(const PropertyItem* item) {
  for (const PropertyItem* p = item; p; p = p->parentItem())
    if (!p->isShown() || !p->isEnabled()) return false;
  return true;
}

}  // namespace

// --- PropertyItem -----------------------------------------------------------------

PropertyItem::PropertyItem(const std::wstring& groupCaption) : group_(true), caption_(groupCaption) {}

// Base classes are initialised before members, so Cell receives its copy of value before original_
// moves from it.
PropertyItem::PropertyItem(const std::wstring& caption, Value value, const std::wstring& description,
                           Param data)
    : Cell(value), caption_(caption), description_(description), data_(data), original_(std::move(value)) {}

PropertyItem::~PropertyItem() = default;

// A null item is refused. When this item already belongs to a grid, the new subtree is adopted at
// once, so it gets the grid pointer and the grid's boolean texts.
PropertyItem* PropertyItem::addSubItem(std::unique_ptr<PropertyItem> item) {
  if (!item) return nullptr;
  PropertyItem* p = item.get();
  p->parent_ = this;
  subItems_.push_back(std::move(item));
  if (grid_) grid_->adopt(p);
  changed();
  return p;
}

PropertyItem* PropertyItem::subItem(int index) const {
  return index >= 0 && index < subItemCount() ? subItems_[static_cast<std::size_t>(index)].get() : nullptr;
}

PropertyGrid* PropertyItem::grid() const { return grid_; }

// This is for values that change through a user action outside the grid's edit path, e.g.
// PathItem's dialog. The item is marked first, then the grid reports the change.
void PropertyItem::notifyChanged() {
  userChanged();
  if (grid_) grid_->onPropertyChanged(this);
}

void PropertyItem::changed() {
  // An open in-place edit follows a value set by code, keeping the
  // selection where the text allows.
  if (grid_ && grid_->inPlace_ == this) {
    // Example: the edit shows "12345" with the caret at 5. Code sets the value to "12", so the
    // selection is clamped to 2..2.
    grid_->inPlaceText_ = valueText();
    const int size = static_cast<int>(grid_->inPlaceText_.size());
    grid_->selectionStart_ = std::min(grid_->selectionStart_, size);
    grid_->selectionEnd_ = std::min(grid_->selectionEnd_, size);
  }
  if (grid_) grid_->invalidate();
}

// Bold needs both the grid's marksModified() and this item's own modified_ flag.
bool PropertyItem::valueBold() const { return grid_ && grid_->marksModified() && modified_; }

std::vector<DropRow> PropertyItem::dropDownRows() const {
  std::vector<DropRow> rows;
  for (const std::wstring& o : options()) rows.push_back(DropRow{o});
  // With no options, a value whose variant index is 1 offers the true and false texts as two rows.
  if (rows.empty() && value().index() == 1) {
    rows.push_back(DropRow{trueText()});
    rows.push_back(DropRow{falseText()});
  }
  return rows;
}

void PropertyItem::onDropDownChosen(int row) {
  // The rows are rebuilt, and the chosen row's text goes through userEdit, so a drop-down choice
  // passes the same checks as typed text.
  const std::vector<DropRow> rows = dropDownRows();
  if (grid_ && row >= 0 && row < static_cast<int>(rows.size()))
    grid_->userEdit(this, rows[static_cast<std::size_t>(row)].text);
}

// --- ColorItem ----------------------------------------------------------------------

ColorItem::ColorItem(const std::wstring& caption, std::uint32_t colorref, const std::wstring& description,
                     Param data)
    : PropertyItem(caption, static_cast<int>(colorref & 0xFFFFFF), description, data) {}

// A value that is not an int reads as 0. The result is masked to 24 bits.
std::uint32_t ColorItem::color() const {
  const auto* v = std::get_if<int>(&value());
  return v ? static_cast<std::uint32_t>(*v) & 0xFFFFFF : 0;
}

// The low byte comes first, e.g. 0x302010 gives "16,32,48".
std::wstring ColorItem::valueText() const {
  const std::uint32_t c = color();
  return std::to_wstring(c & 0xFF) + L"," + std::to_wstring((c >> 8) & 0xFF) + L"," +
         std::to_wstring((c >> 16) & 0xFF);
}

bool ColorItem::setValueFromText(const std::wstring& text) {
  unsigned r = 0, g = 0, b = 0;
  wchar_t extra = 0;
  // The "#" form takes exactly six hex digits, high byte first. "#102030" gives r 16, g 32, b 48,
  // which is stored as 0x302010, the same order valueText prints.
  if (!text.empty() && text[0] == L'#') {
    if (text.size() != 7) return false;
    unsigned v = 0;
    for (std::size_t i = 1; i < 7; ++i) {
      const wchar_t c = text[i];
      const int d = (c >= L'0' && c <= L'9') ? c - L'0'
                    : (c >= L'a' && c <= L'f') ? c - L'a' + 10
                    : (c >= L'A' && c <= L'F') ? c - L'A' + 10
                                               : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    r = v >> 16, g = (v >> 8) & 0xFF, b = v & 0xFF;
  } else if (std::swscanf(text.c_str(), L"%u ,%u ,%u %lc", &r, &g, &b, &extra) != 3 || r > 255 || g > 255 ||
             b > 255) {
    return false;
  }
  setValue(static_cast<int>(r | (g << 8) | (b << 16)));
  return true;
}

// The swatch is 20 pixels wide, inset 3 pixels top and bottom, and the text starts 25 pixels in.
void ColorItem::paintValue(gfx::Surface& s, const gfx::RectF& area, std::uint32_t textColor) const {
  const std::uint32_t c = color();
  const gfx::RectF swatch{area.x, area.y + 3, 20, area.height - 6};
  paint::fill(s, swatch, gfx::Color::FromColorRef(c).argb);
  paint::frame(s, swatch, 0xFF404040);
  paint::drawText(s, valueText(), gfx::RectF{area.x + 25, area.y, area.width - 25, area.height}, textColor,
                  paint::Align::Left, valueBold());
}

// --- PathItem ------------------------------------------------------------------------

PathItem::PathItem(const std::wstring& caption, const std::wstring& path, bool folder,
                   const std::wstring& description, Param data)
    : PropertyItem(caption, path, description, data), folder_(folder) {}

void PathItem::onButton() {
  auto chosen = choosePath(grid(), folder_ ? PathKind::Folder : PathKind::OpenFile, caption(), valueText());
  // A cancelled dialog leaves the value and the modified state untouched.
  if (!chosen) return;
  setValue(*chosen);
  notifyChanged();
}

// --- PropertyGrid -----------------------------------------------------------------------

PropertyGrid::~PropertyGrid() = default;

void PropertyGrid::adopt(PropertyItem* item) {
  item->grid_ = this;
  // Only items still holding "True" and "False" take the grid's texts; an item given its own texts
  // keeps them. Adoption recurses, so a whole subtree attaches at once.
  if (item->trueText() == L"True" && item->falseText() == L"False")
    item->Cell::setBooleanTexts(trueText_, falseText_);
  for (auto& s : item->subItems_) adopt(s.get());
}

PropertyItem* PropertyGrid::addProperty(std::unique_ptr<PropertyItem> item) {
  if (!item) return nullptr;
  PropertyItem* p = item.get();
  items_.push_back(std::move(item));
  adopt(p);
  invalidate();
  return p;
}

void PropertyGrid::removeAll() {
  // inPlace_ and toolTipItem_ would point into the destroyed items, so they are cleared before
  // items_ is.
  dropTransient();
  items_.clear();
  selected_ = nullptr;
  top_ = 0;
  invalidate();
}

bool PropertyGrid::removeProperty(PropertyItem* item) {
  if (!item || item->grid() != this) return false;
  // A sub-item is searched for among its parent's children, a top-level item in items_.
  auto& list = item->parent_ ? item->parent_->subItems_ : items_;
  auto it = std::find_if(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
  if (it == list.end()) return false;
  // The selection may sit in the removed branch.
  for (PropertyItem* p = selected_; p; p = p->parent_)
    if (p == item) {
      selected_ = nullptr;
      break;
    }
  // Only the in-place edit or tooltip inside the removed branch is dropped; list.erase then
  // destroys the whole subtree.
  dropTransient(item);
  list.erase(it);
  invalidate();
  return true;
}

PropertyItem* PropertyGrid::property(int index) const {
  return index >= 0 && index < propertyCount() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

// The order is pre-order, hidden and collapsed items included.
std::vector<PropertyItem*> PropertyGrid::allItems() const {
  std::vector<PropertyItem*> out;
  std::function<void(PropertyItem*)> walk = [&](PropertyItem* p) {
    out.push_back(p);
    for (auto& s : p->subItems_) walk(s.get());
  };
  for (auto& i : items_) walk(i.get());
  return out;
}

// Names are tried before captions across the whole tree, so a name beats an earlier caption with
// the same text.
PropertyItem* PropertyGrid::find(const std::wstring& key) const {
  const auto all = allItems();
  for (PropertyItem* p : all)
    if (!p->name().empty() && p->name() == key) return p;
  for (PropertyItem* p : all)
    if (p->caption() == key) return p;
  // A path of names or captions.
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = key.find(L'/', start)) != std::wstring::npos; start = slash + 1)
    parts.push_back(key.substr(start, slash - start));
  parts.push_back(key.substr(start));
  // A key with no slash that matched neither a name nor a caption ends the search here.
  if (parts.size() < 2) return nullptr;
  auto matches = [](const PropertyItem* p, const std::wstring& part) {
    return (!p->name().empty() && p->name() == part) || p->caption() == part;
  };
  // After the first part, every part must match a direct child of the previous match. Example:
  // "Font/Size" finds a "Size" child of any item called "Font". Branches are tried in order until
  // one matches all the way.
  std::function<PropertyItem*(const std::vector<PropertyItem*>&, std::size_t)> walk =
      [&](const std::vector<PropertyItem*>& level, std::size_t i) -> PropertyItem* {
    for (PropertyItem* p : level) {
      if (!matches(p, parts[i])) continue;
      if (i + 1 == parts.size()) return p;
      std::vector<PropertyItem*> kids;
      for (auto& s : p->subItems_) kids.push_back(s.get());
      if (PropertyItem* found = walk(kids, i + 1)) return found;
    }
    return nullptr;
  };
  // The first part may sit at any depth.
  for (PropertyItem* p : all) {
    if (!matches(p, parts[0])) continue;
    std::vector<PropertyItem*> kids;
    for (auto& s : p->subItems_) kids.push_back(s.get());
    if (PropertyItem* found = walk(kids, 1)) return found;
  }
  return nullptr;
}

void PropertyGrid::showHeader(bool on, const std::wstring& nameTitle, const std::wstring& valueTitle) {
  header_ = on;
  nameTitle_ = nameTitle;
  valueTitle_ = valueTitle;
  invalidate();
}

void PropertyGrid::showDescription(bool on, int rows) {
  description_ = on;
  // A count of zero or less falls back to 3 description rows.
  descriptionRows_ = rows > 0 ? rows : 3;
  invalidate();
}

// A name width of zero or less means half the grid's width.
int PropertyGrid::nameColumnWidth() const { return nameWidth_ > 0 ? nameWidth_ : width() / 2; }

void PropertyGrid::setBooleanTexts(const std::wstring& trueText, const std::wstring& falseText) {
  const std::wstring oldTrue = trueText_, oldFalse = falseText_;
  trueText_ = trueText;
  falseText_ = falseText;
  // Items still showing the grid's old pair follow the new pair; items with texts of their own
  // keep them.
  for (PropertyItem* p : allItems())
    if (p->trueText() == oldTrue && p->falseText() == oldFalse) p->Cell::setBooleanTexts(trueText, falseText);
  invalidate();
}

// Pre-order over shown items, descending only into expanded ones, so a hidden or collapsed item
// hides its whole branch. The depth of each row drives the indent in paint.
std::vector<std::pair<PropertyItem*, int>> PropertyGrid::rows() const {
  std::vector<std::pair<PropertyItem*, int>> out;
  std::function<void(PropertyItem*, int)> walk = [&](PropertyItem* p, int depth) {
    if (!p->isShown()) return;
    out.push_back({p, depth});
    if (p->isExpanded())
      for (auto& sub : p->subItems_) walk(sub.get(), depth + 1);
  };
  for (auto& i : items_) walk(i.get(), 0);
  return out;
}

int PropertyGrid::visibleRowCount() const {
  // The available height is what remains after the description area (rows * 16 + 10), the header
  // (kRow + 2, or 1 without one) and the bottom pixel.
  const double descH = description_ ? descriptionRows_ * paint::kLineHeight + 10 : 0;
  const double top = header_ ? kRow + 2 : 1;
  return scroll::fitting(height() - descH - 1 - top, kRow);
}

void PropertyGrid::setTopRow(int row) {
  top_ = scroll::clampTop(row, visibleRowCount(), static_cast<int>(rows().size()));
  invalidate();
}

// An item that is hidden, or under a collapsed parent, has no row, and nothing scrolls.
void PropertyGrid::ensureVisible(PropertyItem* item) {
  if (!item) return;
  const auto all = rows();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].first == item) {
      top_ = scroll::follow(top_, static_cast<int>(i), visibleRowCount(), static_cast<int>(all.size()));
      invalidate();
      return;
    }
}

bool PropertyGrid::userSelect(PropertyItem* item) {
  if (!item || item->grid() != this || !item->isShown()) return false;
  setFocus();
  ensureVisible(item);  // a person scrolls to the row first
  // Reselecting the current item still scrolls to it, but sends no SelChange.
  if (selected_ == item) return true;
  dropTransient();
  selected_ = item;
  invalidate();
  notifyParent(Notify::SelChange);
  return true;
}

// A null under drops both the in-place edit and the tooltip. Otherwise only those on under or
// inside its subtree are dropped.
void PropertyGrid::dropTransient(const PropertyItem* under) {
  auto below = [under](const PropertyItem* p) {
    if (!under) return true;
    for (; p; p = p->parent_)
      if (p == under) return true;
    return false;
  };
  if (inPlace_ && below(inPlace_)) {
    inPlace_ = nullptr;
    inPlaceText_.clear();
    selectionStart_ = selectionEnd_ = 0;
    invalidate();
  }
  if (toolTipItem_ && below(toolTipItem_)) {
    toolTipItem_ = nullptr;
    toolTip_.clear();
    invalidate();
  }
}

bool PropertyGrid::userClickValue(PropertyItem* item) {
  if (!item || item->grid() != this || item->isGroup() || !usable(item) || !isUsable()) return false;
  userSelect(item);
  dropTransient();
  // Editable items open an in-place edit with the caret at the end of the text. onValueClicked
  // runs either way.
  if (item->allowsEdit()) {
    inPlace_ = item;
    inPlaceText_ = item->valueText();
    selectionStart_ = selectionEnd_ = static_cast<int>(inPlaceText_.size());
  }
  invalidate();
  item->onValueClicked();
  return true;
}

std::wstring PropertyGrid::inPlaceSelection() const {
  if (!inPlace_ || selectionEnd_ <= selectionStart_) return {};
  return inPlaceText_.substr(static_cast<std::size_t>(selectionStart_),
                             static_cast<std::size_t>(selectionEnd_ - selectionStart_));
}

void PropertyGrid::selectInPlaceText(int start, int end) {
  if (!inPlace_) return;
  const int size = static_cast<int>(inPlaceText_.size());
  // An end out of range means the end of the text, and start is clamped to 0..end. For "hello":
  // (3, -1) selects 3..5, and (7, 2) gives 2..2.
  if (end < 0 || end > size) end = size;
  start = std::clamp(start, 0, end);
  selectionStart_ = start;
  selectionEnd_ = end;
  ensureVisible(inPlace_);
  invalidate();
}

bool PropertyGrid::userHover(PropertyItem* item) {
  toolTipItem_ = nullptr;
  toolTip_.clear();
  invalidate();
  // A zero-width valueRect means the row is scrolled out of view, so there is no tooltip.
  if (!item || item->grid() != this || item->isGroup() || !item->isShown() || valueRect(item).width <= 0)
    return false;
  // The grid as a person sees it: painted once, so that every value has
  // noted whether its text fits.
  gfx::CairoSurface seen(std::max(1, width()), std::max(1, height()));
  paint(seen);
  // The flag was just set by paint through noteValueTruncated.
  if (!item->valueTruncated()) return false;
  toolTipItem_ = item;
  toolTip_ = item->valueText();
  return true;
}

bool PropertyGrid::userEdit(PropertyItem* item, const std::wstring& text) {
  if (!item || item->grid() != this || item->isGroup() || !usable(item) || !isUsable()) return false;
  const auto& opts = item->options();
  // An item that cannot be edited accepts only a text equal to one of its options, so one with no
  // options refuses everything.
  if (!item->allowsEdit()) {
    if (opts.empty() || std::find(opts.begin(), opts.end(), text) == opts.end()) return false;
  }
  userSelect(item);
  dropTransient();
  // A text that does not parse still leaves the item selected and the transient state dropped.
  if (!item->setValueFromText(text)) return false;
  item->userChanged();
  onPropertyChanged(item);
  return true;
}

// This repeats paint's geometry: the same scroll bar test, header offset and row height. Example:
// width 200 with no bar and a name column of 100 gives x 101 and width 98. An empty Rect means the
// item is not among the rows shown.
Rect PropertyGrid::valueRect(PropertyItem* item) const {
  const auto all = rows();
  const int fit = visibleRowCount();
  const bool bar = static_cast<int>(all.size()) > fit;
  const int w = bar ? width() - static_cast<int>(scroll::kBarWidth) : width();
  const int top = header_ ? static_cast<int>(kRow) + 2 : 1;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int shown = static_cast<int>(i) - top_;
    if (all[i].first != item || shown < 0 || shown >= fit) continue;
    const int x = nameColumnWidth() + 1;
    return Rect{x, top + shown * static_cast<int>(kRow), std::max(0, w - 1 - x), static_cast<int>(kRow)};
  }
  return Rect{};
}

bool PropertyGrid::userDropDown(PropertyItem* item) {
  if (!item || item->grid() != this || item->isGroup() || !usable(item) || !isUsable()) return false;
  std::vector<DropRow> rows = item->dropDownRows();
  if (rows.empty()) return false;
  userSelect(item);  // scrolls the row into view
  const Rect cell = valueRect(item);
  DropDown::Events events;
  events.chosen = [item](int row) { item->onDropDownChosen(row); };
  events.toggled = [item](int row) { item->onDropDownToggled(row); };
  events.dismissed = [item] { item->onDropDownClosed(); };
  DropDown* d = DropDown::open(*this, cell, std::move(rows), item->dropDownMaxRows(), std::move(events));
  const std::wstring current = item->valueText();
  // The loop does not break, so if several rows equal the current text, the last one is hot.
  for (int i = 0; i < d->rowCount(); ++i)
    if (d->rows()[static_cast<std::size_t>(i)].text == current) d->setHotRow(i);
  return true;
}

bool PropertyGrid::userButton(PropertyItem* item) {
  if (!item || item->grid() != this || !item->hasButton() || !usable(item) || !isUsable()) return false;
  userSelect(item);
  item->onButton();
  return true;
}

void PropertyGrid::onPropertyChanged(PropertyItem* item) {
  invalidate();
  // The change message is sent, not posted, with the item and the grid as parameters, before the
  // notification.
  if (changeMessage_ && parent())
    parent()->send(changeMessage_, reinterpret_cast<Param>(item), reinterpret_cast<Param>(this));
  notifyParent(Notify::PropertyChanged);
}

void PropertyGrid::paint(gfx::Surface& s) {
  using namespace paint;
  const double fullW = width(), h = height();
  fill(s, gfx::RectF{0, 0, fullW, h}, kWindow);
  const double descH = description_ ? descriptionRows_ * kLineHeight + 10 : 0;
  const double nameW = nameColumnWidth();
  double y = 1;
  if (header_) {
    fill(s, gfx::RectF{1, 1, fullW - 2, kRow}, kHeader);
    drawText(s, nameTitle_, gfx::RectF{6, 1, nameW - 8, kRow}, kText);
    drawText(s, valueTitle_, gfx::RectF{nameW + 5, 1, fullW - nameW - 8, kRow}, kText);
    line(s, nameW + 0.5, 2, nameW + 0.5, kRow, kGridLine);
    line(s, 1, kRow + 1.5, fullW - 1, kRow + 1.5, kGridLine);
    y += kRow + 1;
  }
  const double bottom = h - descH - 1;
  // The rows that fit from the first shown one; a scroll bar at the right
  // when some do not fit.
  const auto all = rows();
  const int total = static_cast<int>(all.size());
  const int fit = visibleRowCount();
  // paint clamps top_ itself, so a stale top after rows collapse or get removed is corrected on
  // the next paint.
  top_ = scroll::clampTop(top_, fit, total);
  const bool bar = total > fit;
  const double w = bar ? fullW - scroll::kBarWidth : fullW;
  if (bar)
    scrollBar(s, gfx::RectF{w - 1, y, scroll::kBarWidth, bottom - y}, top_, fit, total, isUsable());
  // A row is drawn only when it fits above the description area. The 1e-9 lets a row that ends
  // exactly on the bottom still count despite floating-point error.
  for (int i = top_; i < total && y + kRow <= bottom + 1e-9; ++i) {
    PropertyItem* p = all[static_cast<std::size_t>(i)].first;
    const int depth = all[static_cast<std::size_t>(i)].second;
    const bool on = p->isEnabled() && isUsable();
    if (p->isGroup()) {
      fill(s, gfx::RectF{1, y, w - 2, kRow}, kGroupFace);
      const gfx::RectF box{4 + depth * 10.0, y + 5.5, 9, 9};
      fill(s, box, kWindow);
      frame(s, box, kGrayText);
      line(s, box.x + 2, box.y + 4.5, box.x + 7, box.y + 4.5, 0xFF404040);
      if (!p->isExpanded()) line(s, box.x + 4.5, box.y + 2, box.x + 4.5, box.y + 7, 0xFF404040);
      drawText(s, p->caption(), gfx::RectF{kMargin + 4 + depth * 10.0, y, w - kMargin - 8, kRow}, on ? kText : kGrayText,
           Align::Left, true);
      y += kRow;
      continue;
    }
    const bool sel = p == selected_;
    const double indent = kMargin + depth * 10.0;
    fill(s, gfx::RectF{1, y, kMargin - 1, kRow}, kGroupFace);
    if (sel) fill(s, gfx::RectF{kMargin, y, nameW - kMargin, kRow}, kHighlight);
    if (p->subItemCount() > 0) {
      const gfx::RectF box{indent - 11, y + 5.5, 9, 9};
      fill(s, box, kWindow);
      frame(s, box, kGrayText);
      line(s, box.x + 2, box.y + 4.5, box.x + 7, box.y + 4.5, 0xFF404040);
      if (!p->isExpanded()) line(s, box.x + 4.5, box.y + 2, box.x + 4.5, box.y + 7, 0xFF404040);
    }
    drawText(s, p->caption(), gfx::RectF{indent + 3, y, nameW - indent - 5, kRow},
         sel ? kHighlightText : on ? kText : kGrayText);
    double valueRight = w - 3;
    if (p->hasButton()) {
      const gfx::RectF b{w - 21, y + 1, 19, kRow - 2};
      fill(s, b, kButtonFace);
      frame(s, b, kButtonBorder);
      drawText(s, L"...", b, on ? kText : kGrayText, Align::Center);
      valueRight = b.x - 2;
    } else if (!p->options().empty() || p->value().index() == 1) {
      arrow(s, gfx::RectF{w - 19, y, 16, kRow}, true, on ? 0xFF404040 : kGrayText);
      valueRight = w - 21;
    }
    const gfx::RectF area{nameW + 5, y, valueRight - nameW - 5, kRow};
    // Modified values come out bold through the item's own painting
    // (valueBold), so derived items are marked too. Whether the text fits
    // is noted first; an item that draws it otherwise notes it itself.
    p->noteValueTruncated(textWidth(s, p->valueText(), p->valueBold()) > area.width);
    // The in-place edit covers from just right of the column line, wider than the plain value
    // area.
    if (p == inPlace_) paintInPlace(s, gfx::RectF{nameW + 1, y, valueRight - nameW - 1, kRow});
    else p->paintValue(s, area, on ? kText : kGrayText);
    line(s, kMargin, y + kRow - 0.5, w - 1, y + kRow - 0.5, kGridLine);
    line(s, nameW + 0.5, y, nameW + 0.5, y + kRow, kGridLine);
    y += kRow;
  }
  if (description_) {
    const double w = fullW;
    const gfx::RectF d{1, h - descH, w - 2, descH - 1};
    fill(s, d, kFace);
    line(s, 1, d.y + 0.5, w - 1, d.y + 0.5, kBorder);
    if (selected_) {
      textTop(s, selected_->caption(), gfx::RectF{6, d.y + 4, w - 12, kLineHeight}, kText, Align::Left, true);
      double ly = d.y + 4 + kLineHeight;
      // The caption is drawn bold, then the wrapped description lines, until a line would pass the
      // grid's bottom.
      for (const auto& l : wrap(s, selected_->description(), w - 12)) {
        if (ly + kLineHeight > h) break;
        textTop(s, l, gfx::RectF{6, ly, w - 12, kLineHeight}, kText);
        ly += kLineHeight;
      }
    }
  }
  paintToolTip(s);
  frame(s, gfx::RectF{0, 0, fullW, h}, kBorder);
}

void PropertyGrid::paintInPlace(gfx::Surface& s, const gfx::RectF& cell) {
  using namespace paint;
  // A plain edit over the value cell: white, the selected characters on the
  // selection colour, a caret at the end when nothing is selected. Text
  // beyond the cell is cut (the stand-in's edit does not scroll sideways).
  fill(s, gfx::RectF{cell.x, cell.y + 1, cell.width, cell.height - 2}, kWindow);
  const double left = cell.x + 4, right = cell.x + std::max(0.0, cell.width - 2);
  const std::wstring chosen = inPlaceSelection();
  // The text is split into before, selected and after. x advances by each part's full width, so a
  // part that starts past the right edge gets no room and is skipped.
  const std::wstring parts[3] = {inPlaceText_.substr(0, static_cast<std::size_t>(selectionStart_)), chosen,
                                 inPlaceText_.substr(static_cast<std::size_t>(std::max(selectionEnd_, selectionStart_)))};
  double x = left;
  for (int k = 0; k < 3; ++k) {
    const double w = textWidth(s, parts[k]);
    const double room = std::min(w, right - x);
    if (!parts[k].empty() && room > 0) {
      if (k == 1) fill(s, gfx::RectF{x, cell.y + 2, room, cell.height - 4}, kHighlight);
      drawText(s, parts[k], gfx::RectF{x, cell.y, room + 1, cell.height}, k == 1 ? kHighlightText : kText);
    }
    x += w;
  }
  // The caret goes at selectionEnd_, drawn only when nothing is selected and it lies inside the
  // cell.
  const double caret = left + textWidth(s, inPlaceText_.substr(0, static_cast<std::size_t>(selectionEnd_)));
  if (chosen.empty() && caret <= right) line(s, caret + 0.5, cell.y + 3, caret + 0.5, cell.y + cell.height - 3, kText);
}

void PropertyGrid::paintToolTip(gfx::Surface& s) {
  using namespace paint;
  if (!toolTipItem_ || toolTip_.empty()) return;
  const Rect cell = valueRect(toolTipItem_);
  if (cell.width <= 0) return;
  // Below the value (above it when there is no room), kept inside the grid.
  const double w = std::min(textWidth(s, toolTip_) + 10, width() - 2.0);
  const double h = kLineHeight + 4;
  // Example: height 200 and a cell at y 180 with height 18 put the tooltip at 200. With its height
  // of 20 that passes 199, so it moves above the cell to 180 - 20 - 2 = 158.
  double x = std::clamp(static_cast<double>(cell.x), 1.0, std::max(1.0, width() - 1 - w));
  double y = cell.y + cell.height + 2;
  if (y + h > height() - 1) y = cell.y - h - 2;
  const gfx::RectF box{x, y, w, h};
  fill(s, box, 0xFFFFFFE1);
  frame(s, box, kFrame);
  drawText(s, toolTip_, gfx::RectF{x + 5, y, w - 8, h}, kText);
}

}  // namespace ui
