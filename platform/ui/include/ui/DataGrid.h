#pragma once
// The data grid: columns with titles and widths, rows of cells. A cell is a
// GridCell (text, number or option list by its value and options) or a
// derived class with its own look, parsing and button. Cells may be
// read-only and carry a background colour.
#include <memory>
#include <string>
#include <vector>

#include "QbuiApi.h"
#include "ui/Cell.h"
#include "ui/Window.h"

namespace ui {

class DataGrid;

class QBUI_API GridCell : public Cell {
 public:
  GridCell() = default;
  explicit GridCell(Value value) : Cell(std::move(value)) {}
  // Background colour (ARGB); 0 leaves the grid's.
  std::uint32_t background() const { return background_; }
  void setBackground(std::uint32_t argb) { background_ = argb; changed(); }
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; changed(); }
  DataGrid* grid() const { return grid_; }
  int row() const { return row_; }
  int column() const { return column_; }
  // Reports a change of the value to the grid as a user's edit would.
  void notifyChanged();
  void redraw() { changed(); }

 protected:
  void changed() override;

 private:
  friend class DataGrid;
  std::uint32_t background_ = 0;
  bool readOnly_ = false;
  DataGrid* grid_ = nullptr;
  int row_ = -1, column_ = -1;
};

class QBUI_API DataGrid : public Window {
 public:
  DataGrid() : Window(Kind::DataGrid) {}
  ~DataGrid() override;
  int insertColumn(int index, const std::wstring& title, int width);
  int columnCount() const { return static_cast<int>(columns_.size()); }
  std::wstring columnTitle(int index) const;
  int columnWidth(int index) const;
  // Appends a row of empty text cells; its index.
  int addRow();
  bool removeRow(int row);
  void removeAllRows();
  int rowCount() const { return static_cast<int>(rows_.size()); }
  GridCell* cell(int row, int column) const;
  // Replaces a cell; the grid owns it. Null when out of range.
  GridCell* setCell(int row, int column, std::unique_ptr<GridCell> cell);
  template <class T, class... A>
  T* setCellAs(int row, int column, A&&... args) {
    return static_cast<T*>(setCell(row, column, std::make_unique<T>(std::forward<A>(args)...)));
  }
  // Row height in pixels (default 20).
  void setRowHeight(int pixels) { rowHeight_ = pixels; invalidate(); }
  int rowHeight() const { return rowHeight_; }

  // The first shown row; a scroll bar shows when the rows do not fit. The
  // user's edits and button clicks scroll their row into view.
  int topRow() const { return top_; }
  void setTopRow(int row);
  // Scrolls just far enough that the row shows.
  void ensureVisible(int row);
  // Rows that show at once under the header.
  int visibleRowCount() const;

  // The user types into a cell: false for a read-only or disabled cell, one
  // that takes no typed text, or a refused text; else onCellChanged runs.
  bool userEdit(int row, int column, const std::wstring& text);
  // The user clicks a cell's button: false when it has none.
  bool userButton(int row, int column);
  void paint(gfx::Surface& surface) override;

 protected:
  // The default sends CellChanged (item: row, subItem: column) to the parent.
  virtual void onCellChanged(GridCell* cell);

 private:
  friend class GridCell;
  struct Column {
    std::wstring title;
    int width = 0;
  };
  // Tells a cell its grid, row and column.
  void number(int row, int column);
  // Numbers the cells of the rows from `fromRow` on: only the rows whose
  // place changed, so that filling a grid row by row takes time in step
  // with its cells.
  void renumber(int fromRow);
  std::vector<Column> columns_;
  std::vector<std::vector<std::unique_ptr<GridCell>>> rows_;
  int rowHeight_ = 20;
  int top_ = 0;
};

}  // namespace ui
