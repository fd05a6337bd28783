#pragma once
// The drop-down window: a list that opens below a control (a combo box, a
// grid item's value, a menu-bar button) and closes when a row is chosen or
// the user acts elsewhere. It is a child of the control's top-level window,
// placed in that window's client pixels and painted over the other
// controls, so a picture taken while it is open shows it. One drop-down is
// open at a time (every dialog is modal).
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
  bool subMenu = false;   // an arrow at the right (menus)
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
  // The open drop-down, or null.
  static DropDown* active();
  // Closes the open drop-down (if any) without a choice: its owner hears
  // `dismissed`. With `within`, only when its owner lies inside that window.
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

  // A person's acts on the open drop-down. Choosing closes it (the owner
  // hears `chosen` after it closed); a check box click keeps it open.
  // False for a row that is missing, a separator or disabled.
  bool userChoose(int row);
  bool userToggle(int row);
  // Closes it without a choice.
  void dismiss();
  // Closes it without telling the owner (an owner that goes away).
  void closeSilently() { close(); }

  void paint(gfx::Surface& surface) override;
  void onMouse(const MouseEvent& event) override;
  bool onKey(Key key) override;
  ~DropDown() override;

  DropDown();

 private:
  // Takes the drop-down out of the window tree.
  void close();
  Window* owner_ = nullptr;
  std::vector<DropRow> rows_;
  Events events_;
  int hot_ = -1;
  int top_ = 0;
};

}  // namespace ui
