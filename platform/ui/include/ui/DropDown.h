#pragma once
// The drop-down window: a list that opens below a control (a combo box, a
// grid item's value, a menu-bar button) and closes when a row is chosen or
// the user acts elsewhere. It is a child of the control's top-level window,
// placed in that window's client pixels and painted over the other
// controls, so a picture taken while it is open shows it. One drop-down is
// open at a time (every dialog is modal), with the sub-menus cascaded from
// it: a chain of drop-downs, each beside the row of the one before.
#include <functional>
#include <string>
#include <vector>

#include "QbuiApi.h"
#include "ui/Window.h"

namespace ui {

// One row of a drop-down.
struct QBUI_API DropRow {
  std::wstring text;
  bool enabled = true;
  bool separator = false;
  bool checkBox = false;  // a check box at the row's left (check lists)
  bool checked = false;
  // An arrow at the right (menus): choosing the row, or resting the mouse
  // on it, keeps the drop-down open and tells the owner, which cascades the
  // sub-menu beside the row (openCascade).
  bool subMenu = false;
};

class QBUI_API DropDown : public Window {
 public:
  // Row height in pixels.
  static constexpr int kRowHeight = 18;

  // What the owner hears: a row was chosen (a click on it; for a row with a
  // check box, a click on its text), a row's check box was clicked, the
  // drop-down was closed without a choice (Escape, a click elsewhere, the
  // owner's dialog ended).
  struct Events {
    std::function<void(int row)> chosen;
    std::function<void(int row)> toggled;
    std::function<void()> dismissed;
  };

  // Opens a drop-down for `owner` below `anchor` (a rectangle in the owner's
  // own pixels): at least as wide as the anchor, at most `maxRows` rows high
  // (the rest scroll), inside the top-level window (above the anchor when
  // there is more room there). An open drop-down of another owner is
  // dismissed first. The drop-down belongs to the layer; it lives until it
  // closes.
  static DropDown* open(Window& owner, const Rect& anchor, std::vector<DropRow> rows, int maxRows,
                        Events events);
  // Opens a drop-down beside row `row` of `from` (an open drop-down), at
  // least `minWidth` wide, its first row level with that row: to the right of `from`, or to its left
  // when the top-level window has no room on the right. Drop-downs cascaded
  // from `from` before are closed first (their owners hear nothing); `from`
  // stays open. Null when `from` is not open or the row does not exist.
  static DropDown* openCascade(DropDown& from, int row, std::vector<DropRow> rows, int maxRows, Events events,
                               int minWidth = 0);
  // The innermost open drop-down (the last cascaded one), or null.
  static DropDown* active();
  // The outermost open drop-down (the one the others cascade from), or null.
  static DropDown* outermost();
  // Closes the open drop-downs (if any) without a choice: the outermost
  // one's owner hears `dismissed`. With `within`, only when its owner lies
  // inside that window.
  static void dismissActive(Window* within = nullptr);

  Window* owner() const { return owner_; }
  const std::vector<DropRow>& rows() const { return rows_; }
  // Replaces a row's look (a toggled check box) and repaints.
  void setRow(int index, const DropRow& row);
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The highlighted row (-1: none); the mouse moves it.
  int hotRow() const { return hot_; }
  void setHotRow(int row);
  // The first shown row and the rows that show at once.
  int topRow() const { return top_; }
  int visibleRows() const;
  // The row at a point of the drop-down's pixels; -1 when none.
  int rowAt(Point p) const;

  // The drop-down this one was cascaded from (null for the outermost), the
  // row it hangs from there (-1), and the one cascaded from it (null).
  DropDown* cascadedFrom() const { return from_; }
  int cascadeRow() const { return fromRow_; }
  DropDown* cascade() const;

  // A person's acts on the open drop-down. Choosing closes it and the
  // drop-downs it was cascaded from (the owner hears `chosen` after they
  // closed), except a sub-menu row, which closes only what was cascaded
  // from this one before; a check box click keeps it open. False for a row
  // that is missing, a separator or disabled.
  bool userChoose(int row);
  bool userToggle(int row);
  // Closes it (and what was cascaded from it) without a choice: its owner
  // hears `dismissed`. The drop-down it was cascaded from stays open.
  void dismiss();
  // Closes the whole chain it belongs to without telling the owner (an
  // owner that goes away).
  void closeSilently();

  void paint(gfx::Surface& surface) override;
  void onMouse(const MouseEvent& event) override;
  bool onKey(Key key) override;
  ~DropDown() override;

  DropDown();

 private:
  // Takes the drop-down, and those cascaded from it, out of the window tree.
  void close();
  Window* owner_ = nullptr;
  DropDown* from_ = nullptr;
  int fromRow_ = -1;
  std::vector<DropRow> rows_;
  Events events_;
  int hot_ = -1;
  int top_ = 0;
};

}  // namespace ui
