#pragma once
// Basic values of the dialog layer: rectangles, message parameters, control
// kinds and styles, notification codes, keys and end codes.
#include <cstdint>
#include <string>
#include <variant>

#include "QbuiApi.h"

namespace ui {

class Window;

// A message parameter: wide enough for a pointer.
using Param = std::intptr_t;

// End codes of a dialog run.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// First id of the custom messages a dialog may define (smaller numbers are
// free too; the layer sends no messages of its own).
constexpr unsigned kUserMessage = 0x0400;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// Left, top, width, height (pixels unless said otherwise).
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
  bool operator==(const Rect&) const = default;
};

// What a window is. Template entries name the control to create by it.
enum class Kind {
  Window,         // a plain window (base of own windows)
  Dialog,
  Button,         // push button
  DefaultButton,  // default push button (Enter presses it)
  CheckBox,
  RadioButton,
  GroupBox,
  Static,         // text label
  Picture,        // picture frame (banner); paints like a custom control
  Link,           // text shown as a web link
  Edit,
  ComboBox,       // drop-down list; with style_editable an editable combo box
  ListBox,        // with style_checks a check list box
  ListView,
  Tree,
  Tab,
  Spin,
  Progress,
  Custom,         // owner-drawn control painting into a gfx surface
  PropertyGrid,
  DataGrid,
  MenuBar,        // menu bar or tool bar
};

// Style bits of template entries and windows.
enum Style : unsigned {
  style_none = 0,
  style_multiline = 1u << 0,   // edit: several lines
  style_readonly = 1u << 1,    // edit: the user cannot type
  style_editable = 1u << 2,    // combo box: with an edit field
  style_sorted = 1u << 3,      // combo / list box: items kept sorted
  style_number = 1u << 4,      // edit: digits only
  style_hidden = 1u << 5,      // created hidden
  style_disabled = 1u << 6,    // created disabled
  style_border = 1u << 7,      // a frame around the control
  style_sunken = 1u << 8,      // a sunken frame
  style_group = 1u << 9,       // radio button: starts a new group
  style_checks = 1u << 10,     // list box / list view / tree: check boxes
  style_notify = 1u << 11,     // static: reports clicks
  style_vscroll = 1u << 12,    // vertical scroll bar (drawn only)
  style_password = 1u << 13,   // edit: shows bullets
  style_center = 1u << 14,     // static: centred text
  style_right = 1u << 15,      // static: right-aligned text
  style_child = 1u << 16,      // dialog: a child page without title bar
};

// Notifications a control sends its parent when the user acts on it. None is
// sent for a change made by code (setText, setCurSel, setCheck ...).
enum class Notify {
  Clicked,          // button, check box, radio button, link, notifying static
  DoubleClicked,    // list box / list view item, static, custom control
  SelChange,        // combo box, list box, tree, tab, property grid selection
  TextChange,       // edit, editable combo box: the user changed the text
  CheckChange,      // check list box, list view, tree: an item's check box
  ItemChange,       // list view: an item's selection or check state changed
  DropDown,         // combo box: the list opened
  CloseUp,          // combo box: the list closed
  SpinDelta,        // spin button: item holds the step (+1 / -1)
  PropertyChanged,  // property grid: the user changed an item's value
  CellChanged,      // data grid: the user changed a cell
  ButtonClicked,    // property grid / data grid: an item's button was clicked
  KillFocus,        // the control lost the focus
};

QBUI_API const char* notifyName(Notify code);

// What a notification carries.
struct Notification {
  Window* from = nullptr;  // the control
  int id = 0;              // its id
  Notify code = Notify::Clicked;
  int item = -1;           // list item, tree handle, row, spin step ... (-1 none)
  int subItem = -1;        // column of a data grid / list view (-1 none)
};

enum class Key { Enter, Escape, Space, Tab, Delete, Up, Down, Left, Right };

enum class MouseAction { Down, Up, Move, DoubleClick, Wheel };
enum class MouseButton { Left, Middle, Right };

// A mouse event in the window's own pixels.
struct MouseEvent {
  MouseAction action = MouseAction::Down;
  MouseButton button = MouseButton::Left;
  Point point;
  int wheelDelta = 0;  // wheel: positive forward, in steps of 120
};

// A typed value of a property-grid item or grid cell.
using Value = std::variant<std::monostate, bool, int, double, std::wstring>;

// Removes the mnemonic markers of a caption ("&A" shows "A", "&&" shows "&").
QBUI_API std::wstring stripMnemonic(const std::wstring& text);
// Whether a caption is named by `ref`: as written, as shown (stripMnemonic),
// or as shown without a trailing bracketed mnemonic ("梁(&B)" is "梁").
QBUI_API bool captionMatches(const std::wstring& caption, const std::wstring& ref);

}  // namespace ui
