#pragma once
// Dialog templates as tables: the dialog's id, caption, size and font, and
// one entry per control (id, kind, rectangle in dialog units, text, style).
//
// Dialog units: with the template's font of size S points, one horizontal
// dialog unit is 6 * S / 8 / 4 pixels and one vertical unit 13 * S / 8 / 8
// pixels (the base units of an 8-point dialog font are 6 x 13 pixels), each
// position and size rounded to whole pixels. A control's rectangle is in the
// dialog's client area; the template's width and height are the client area.
#include <string>
#include <vector>

#include "QbuiApi.h"
#include "ui/Types.h"

namespace ui {

struct ControlTemplate {
  int id = -1;           // -1 for a label that no code reads
  Kind kind = Kind::Static;
  Rect rect;             // dialog units
  std::wstring text;
  unsigned style = style_none;
};

struct DialogTemplate {
  int id = 0;
  std::wstring caption;
  int width = 0;         // client area, dialog units
  int height = 0;
  std::vector<ControlTemplate> controls;
  std::wstring fontName = L"MS Shell Dlg";
  int fontSize = 8;
  unsigned style = style_none;  // style_child: a page inside another dialog
};

// Base units of a font size in pixels (horizontal, vertical).
QBUI_API double dialogBaseX(int fontSize);
QBUI_API double dialogBaseY(int fontSize);

// A rectangle in dialog units to pixels for the font size.
QBUI_API Rect dialogUnitsToPixels(const Rect& du, int fontSize = 8);

}  // namespace ui
