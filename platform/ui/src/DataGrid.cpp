// The data grid: columns, rows of cells, the user's edits and buttons, the
// picture.
#include "ui/DataGrid.h"

#include <algorithm>

#include "Paint.h"
#include "Scroll.h"

namespace ui {

// notifyChanged goes through onCellChanged, which repaints and notifies the parent; changed() only
// repaints. A cell with no grid does neither.
void GridCell::notifyChanged() {
  if (grid_) grid_->onCellChanged(this);
}

void GridCell::changed() {
  if (grid_) grid_->invalidate();
}

DataGrid::~DataGrid() = default;

// An out-of-range index appends. Every existing row gets an empty cell at the same index, so each
// row keeps one cell per column, and renumber(0) runs because the column numbers after index have
// moved.
int DataGrid::insertColumn(int index, const std::wstring& title, int width) {
  if (index < 0 || index > columnCount()) index = columnCount();
  columns_.insert(columns_.begin() + index, Column{title, width});
  for (auto& r : rows_) r.insert(r.begin() + index, std::make_unique<GridCell>(std::wstring()));
  renumber(0);
  invalidate();
  return index;
}

std::wstring DataGrid::columnTitle(int index) const {
  return index >= 0 && index < columnCount() ? columns_[static_cast<std::size_t>(index)].title : std::wstring();
}

int DataGrid::columnWidth(int index) const {
  return index >= 0 && index < columnCount() ? columns_[static_cast<std::size_t>(index)].width : 0;
}

int DataGrid::addRow() {
  std::vector<std::unique_ptr<GridCell>> row;
  for (int c = 0; c < columnCount(); ++c) row.push_back(std::make_unique<GridCell>(std::wstring()));
  rows_.push_back(std::move(row));
  // Only the new row needs its back-links set.
  renumber(rowCount() - 1);
  invalidate();
  return rowCount() - 1;
}

bool DataGrid::removeRow(int row) {
  if (row < 0 || row >= rowCount()) return false;
  rows_.erase(rows_.begin() + row);
  // Rows below the removed one move up by one, so they are renumbered from row on.
  renumber(row);
  invalidate();
  return true;
}

void DataGrid::removeAllRows() {
  rows_.clear();
  // top_ is reset so no scroll position outlives the rows.
  top_ = 0;
  invalidate();
}

GridCell* DataGrid::cell(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].get();
}

// The grid takes ownership and destroys the cell being replaced; a null cell or bad position
// returns nullptr, and the given cell goes away with its unique_ptr.
GridCell* DataGrid::setCell(int row, int column, std::unique_ptr<GridCell> cell) {
  if (!cell || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  GridCell* c = cell.get();
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(cell);
  number(row, column);
  invalidate();
  return c;
}

// Sets the cell's back-links; the caller must pass a position inside the grid.
void DataGrid::number(int row, int column) {
  GridCell* cell = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].get();
  cell->grid_ = this;
  cell->row_ = row;
  cell->column_ = column;
}

void DataGrid::renumber(int fromRow) {
  for (int r = fromRow; r < rowCount(); ++r)
    for (int c = 0; c < static_cast<int>(rows_[static_cast<std::size_t>(r)].size()); ++c) number(r, c);
}

// Rows that fit below the header row and the 2-pixel border.
int DataGrid::visibleRowCount() const { return scroll::fitting(height() - rowHeight_ - 2, rowHeight_); }

void DataGrid::setTopRow(int row) {
  top_ = scroll::clampTop(row, visibleRowCount(), rowCount());
  invalidate();
}

void DataGrid::ensureVisible(int row) {
  top_ = scroll::follow(top_, row, visibleRowCount(), rowCount());
  invalidate();
}

// Refused when there is no cell, the cell is read-only or disabled, or the grid is unusable. A
// cell that allows no free edit accepts only an exact match among its options.
bool DataGrid::userEdit(int row, int column, const std::wstring& text) {
  GridCell* c = cell(row, column);
  if (!c || c->isReadOnly() || !c->isEnabled() || !isUsable()) return false;
  const auto& opts = c->options();
  if (!c->allowsEdit() && (opts.empty() || std::find(opts.begin(), opts.end(), text) == opts.end())) return false;
  setFocus();
  // Focus and scrolling happen before parsing, so they stay even when the text is refused.
  ensureVisible(row);  // a person scrolls to the row first
  if (!c->setValueFromText(text)) return false;
  onCellChanged(c);
  return true;
}

bool DataGrid::userButton(int row, int column) {
  GridCell* c = cell(row, column);
  if (!c || !c->hasButton() || !c->isEnabled() || !isUsable()) return false;
  setFocus();
  ensureVisible(row);
  c->onButton();
  return true;
}

void DataGrid::onCellChanged(GridCell* cell) {
  invalidate();
  notifyParent(Notify::CellChanged, cell->row(), cell->column());
}

void DataGrid::paint(gfx::Surface& s) {
  using namespace paint;
  const double fullW = width(), h = height();
  fill(s, gfx::RectF{0, 0, fullW, h}, kWindow);
  const double rh = rowHeight_;
  const int fit = visibleRowCount();
  // top_ is clamped here because rows may have been removed since it was set.
  top_ = scroll::clampTop(top_, fit, rowCount());
  const bool bar = rowCount() > fit;
  // With more rows than fit, the scroll bar narrows the drawing width.
  const double w = bar ? fullW - scroll::kBarWidth : fullW;
  fill(s, gfx::RectF{1, 1, w - 2, rh}, kHeader);
  double x = 1;
  for (const auto& c : columns_) {
    drawText(s, c.title, gfx::RectF{x + 4, 1, c.width - 8.0, rh}, kText, Align::Center);
    x += c.width;
    line(s, x - 0.5, 1, x - 0.5, h - 1, kGridLine);
  }
  line(s, 1, rh + 1.5, w - 1, rh + 1.5, kBorder);
  if (bar) scrollBar(s, gfx::RectF{w - 1, rh + 2, scroll::kBarWidth, h - rh - 3}, top_, fit, rowCount(), isUsable());
  double y = rh + 2;
  // A row is drawn only while it fits completely above the bottom.
  for (int r = top_; r < rowCount() && y + rh <= h; ++r, y += rh) {
    double cx = 1;
    for (int c = 0; c < columnCount(); ++c) {
      const double cw = columns_[static_cast<std::size_t>(c)].width;
      GridCell* cell = this->cell(r, c);
      if (cell->background()) fill(s, gfx::RectF{cx, y, cw - 1, rh - 1}, cell->background());
      double right = cx + cw - 3;
      const bool on = cell->isEnabled() && isUsable();
      if (cell->hasButton()) {
        // The cell button is 17 pixels wide at the right edge, and the value text ends 2 pixels
        // left of it.
        const gfx::RectF b{cx + cw - 19, y + 1, 17, rh - 3};
        fill(s, b, kButtonFace);
        frame(s, b, kButtonBorder);
        drawText(s, L"...", b, kText, Align::Center);
        right = b.x - 2;
      }
      cell->paintValue(s, gfx::RectF{cx + 4, y, right - cx - 4, rh - 1}, on ? kText : kGrayText);
      cx += cw;
    }
    line(s, 1, y + rh - 0.5, std::min(cx, w - 1), y + rh - 0.5, kGridLine);
  }
  frame(s, gfx::RectF{0, 0, fullW, h}, kBorder);
}

}  // namespace ui
