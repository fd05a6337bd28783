#pragma once
// Controls that hold items: combo boxes, list boxes (with check boxes),
// list views, trees, tabs and spin buttons. Indexes count from 0; -1 means
// none. Methods named user... are a person's actions and notify the parent;
// all others notify nothing.
#include <string>
#include <utility>
#include <vector>

#include "QbuiApi.h"
#include "ui/Window.h"

namespace ui {

// One entry of a combo box or list box.
struct ListItem {
  std::wstring text;
  Param data = 0;
  bool checked = false;
};

// Items shared by combo boxes and list boxes.
class QBUI_API ItemList : public Window {
 public:
  using Window::Window;
  // Adds at the end, or at the sorted place with style_sorted; the index.
  int addString(const std::wstring& text);
  // Inserts before `index` (-1: at the end); the index, -1 when out of range.
  int insertString(int index, const std::wstring& text);
  bool deleteString(int index);
  void resetContent();
  int count() const { return static_cast<int>(items_.size()); }
  std::wstring itemText(int index) const;
  Param itemData(int index) const;
  bool setItemData(int index, Param data);
  // Index of the first item whose text equals `text` at or after `start`.
  int findStringExact(const std::wstring& text, int start = 0) const;
  int curSel() const { return sel_; }
  // Selects the item (-1: none); false when out of range.
  bool setCurSel(int index);
  // Selects the first item with this text; its index or -1.
  int selectString(const std::wstring& text);
  const std::vector<ListItem>& items() const { return items_; }

 protected:
  std::vector<ListItem> items_;
  int sel_ = -1;
};

// A drop-down list, or with style_editable an editable combo box whose text
// is its edit field.
//
// Its rectangle is the template's: the closed face takes the top (at most
// kFaceHeight pixels) and the rest is the height of the dropped list, as a
// desktop template gives it. The list opens in a drop-down window (DropDown)
// below the face and shows its items up to the larger of the rows that fit
// the dropped height and the minimum visible count (30, the desktop's
// default), scrolling beyond.
class QBUI_API ComboBox : public ItemList {
 public:
  static constexpr int kFaceHeight = 22;
  ComboBox() : ItemList(Kind::ComboBox) {}
  ~ComboBox() override;
  bool isEditable() const { return hasStyle(style_editable); }
  // The text shown: the edit field, or the selected item's text.
  std::wstring currentText() const;
  // The dropped list's height in pixels: set, or the rectangle below the face.
  int droppedHeight() const;
  void setDroppedHeight(int pixels) { droppedHeight_ = pixels; }
  // Rows the open list shows at least (when there are as many items).
  int minVisible() const { return minVisible_; }
  void setMinVisible(int rows) { minVisible_ = rows > 0 ? rows : 1; }
  bool isDroppedDown() const;
  // Opens or closes the list by code (nothing is notified).
  void showDropDown(bool on);
  // A click on the face: the list opens (DropDown to the parent); a second
  // click closes it (CloseUp).
  bool userDropDown();
  // Choosing an item: DropDown (when the list was closed), SelChange (when
  // the selection changed), CloseUp go to the parent.
  bool userChoose(int index);
  // Typing into an editable combo box: TextChange; false for a drop-down list.
  bool userType(const std::wstring& text);
  void paint(gfx::Surface& surface) override;
  void onMouse(const MouseEvent& event) override;

 private:
  void openList(bool notify);
  int droppedHeight_ = -1;
  int minVisible_ = 30;
};

// A list box; with style_checks each item has a check box.
class QBUI_API ListBox : public ItemList {
 public:
  ListBox() : ItemList(Kind::ListBox) {}
  bool isChecked(int index) const;
  bool setCheck(int index, bool on);
  // The first shown item; a scroll bar shows when the items do not fit.
  // Selecting an item (setCurSel, userChoose) scrolls it into view.
  int topIndex() const { return top_; }
  void setTopIndex(int index) { top_ = index < 0 ? 0 : index; invalidate(); }
  // Scrolls just far enough that the item shows.
  void ensureVisible(int index);
  // Items that show at once in the list's height.
  int visibleCount() const;
  // Selecting an item: SelChange.
  bool userChoose(int index);
  // Double-clicking an item: it is selected (SelChange), then DoubleClicked.
  bool userDoubleClick(int index);
  // Checking an item (check list only): CheckChange with the item.
  bool userCheck(int index, bool on);
  void paint(gfx::Surface& surface) override;

 private:
  int top_ = 0;
};

// A report-style list view: columns, rows of texts, check boxes
// (style_checks), single selection.
class QBUI_API ListView : public Window {
 public:
  ListView() : Window(Kind::ListView) {}
  int insertColumn(int index, const std::wstring& title, int width);
  int columnCount() const { return static_cast<int>(columns_.size()); }
  std::wstring columnTitle(int index) const;
  // Inserts a row with its first text; the row index.
  int insertItem(int index, const std::wstring& text);
  bool setItemText(int row, int column, const std::wstring& text);
  std::wstring itemText(int row, int column) const;
  bool deleteItem(int row);
  void deleteAllItems();
  int itemCount() const { return static_cast<int>(rows_.size()); }
  Param itemData(int row) const;
  bool setItemData(int row, Param data);
  bool isChecked(int row) const;
  bool setCheck(int row, bool on);
  int selectedItem() const { return sel_; }
  // Selects the row (-1: none) and scrolls it into view.
  bool setSelectedItem(int row);
  // The first shown row; a scroll bar shows when the rows do not fit.
  // Selecting a row scrolls it into view.
  int topIndex() const { return top_; }
  void setTopIndex(int row);
  // Scrolls just far enough that the row shows.
  void ensureVisible(int row);
  // Rows that show at once under the header.
  int visibleCount() const;
  // Index of the first row whose first text is `text`, -1 when none.
  int findItem(const std::wstring& text) const;
  // Selecting a row: ItemChange with the row.
  bool userSelect(int row);
  // Checking a row's box: ItemChange with the row.
  bool userCheck(int row, bool on);
  // Double-clicking a row: selected, then DoubleClicked.
  bool userActivate(int row);
  void paint(gfx::Surface& surface) override;

 private:
  struct Column {
    std::wstring title;
    int width = 0;
  };
  struct Row {
    std::vector<std::wstring> texts;
    Param data = 0;
    bool checked = false;
  };
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int sel_ = -1;
  int top_ = 0;
};

// A tree of items; an item is a handle (> 0); 0 is the invisible root.
class QBUI_API Tree : public Window {
 public:
  static constexpr int kRoot = 0;
  Tree() : Window(Kind::Tree) {}
  // Appends a child of `parent`; its handle, 0 when the parent is unknown.
  int insertItem(const std::wstring& text, int parent = kRoot, Param data = 0);
  bool deleteItem(int handle);
  void deleteAllItems();
  bool exists(int handle) const;
  std::wstring itemText(int handle) const;
  bool setItemText(int handle, const std::wstring& text);
  Param itemData(int handle) const;
  bool setItemData(int handle, Param data);
  int parentItem(int handle) const;
  std::vector<int> childItems(int handle = kRoot) const;
  bool isExpanded(int handle) const;
  void expand(int handle, bool on = true);
  bool isChecked(int handle) const;
  bool setCheck(int handle, bool on);
  int selectedItem() const { return sel_; }
  // Selects the item (0: none) and scrolls it into view.
  bool selectItem(int handle);
  // The first shown row (of the expanded items, depth first); a scroll bar
  // shows when the rows do not fit. Selecting an item scrolls it into view.
  int topRow() const { return top_; }
  void setTopRow(int row);
  // Scrolls just far enough that the item's row shows (nothing for an item
  // under a collapsed one).
  void ensureVisible(int handle);
  // Rows that show at once in the tree's height.
  int visibleCount() const;
  // The item reached by texts from the root, e.g. {"钢", "H型钢"}; 0 when none.
  int findPath(const std::vector<std::wstring>& texts) const;
  // Selecting an item (its ancestors are expanded): SelChange with its handle.
  bool userSelect(int handle);
  bool userCheck(int handle, bool on);
  void paint(gfx::Surface& surface) override;

 private:
  struct Node {
    int handle = 0;
    int parent = 0;
    std::wstring text;
    Param data = 0;
    bool expanded = false;
    bool checked = false;
  };
  const Node* node(int handle) const;
  Node* node(int handle);
  // The shown rows, depth first: each item's handle and depth.
  std::vector<std::pair<int, int>> shownRows() const;
  std::vector<Node> nodes_;  // in insertion order
  int next_ = 1;
  int sel_ = 0;
  int top_ = 0;
};

class QBUI_API Tab : public Window {
 public:
  Tab() : Window(Kind::Tab) {}
  int insertItem(int index, const std::wstring& text);
  int count() const { return static_cast<int>(items_.size()); }
  std::wstring itemText(int index) const;
  bool deleteItem(int index);
  void deleteAllItems();
  int curSel() const { return sel_; }
  bool setCurSel(int index);
  // The area under the tabs, in the tab control's own pixels.
  Rect pageArea() const;
  // Selecting a tab: SelChange with its index.
  bool userSelect(int index);
  void paint(gfx::Surface& surface) override;

 private:
  std::vector<std::wstring> items_;
  int sel_ = -1;
};

// A spin button with a position in a range and an optional buddy edit that
// shows the position.
class QBUI_API Spin : public Window {
 public:
  Spin() : Window(Kind::Spin) {}
  void setRange(int low, int high);
  int low() const { return low_; }
  int high() const { return high_; }
  int pos() const { return pos_; }
  void setPos(int pos);
  // The edit (a sibling) that shows the position; 0 for none.
  void setBuddy(int editId) { buddy_ = editId; }
  // Clicking up (+1) or down (-1) `steps` times: the position moves within the
  // range, the buddy shows it (its TextChange follows), SpinDelta goes to the
  // parent with the step.
  bool userSpin(int steps);
  void paint(gfx::Surface& surface) override;

 private:
  int low_ = 0, high_ = 100, pos_ = 0, buddy_ = 0;
};

}  // namespace ui
