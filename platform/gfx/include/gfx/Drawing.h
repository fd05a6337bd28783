#pragma once
// Value types handed to a drawing surface: colours, rectangles, pens, brushes,
// fonts and text formats.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QbgfxApi.h"
#include "gfx/Matrix.h"

namespace gfx {

// 32-bit ARGB colour, alpha in the top byte (0xFF000000 is opaque black).
struct QBGFX_API Color {
  std::uint32_t argb = 0xFF000000u;

  static Color FromArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  static Color FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return FromArgb(255, r, g, b); }
  // A Windows-style colour value 0x00BBGGRR, made opaque.
  static Color FromColorRef(std::uint32_t colorref);

  std::uint8_t A() const { return static_cast<std::uint8_t>(argb >> 24); }
  std::uint8_t R() const { return static_cast<std::uint8_t>(argb >> 16); }
  std::uint8_t G() const { return static_cast<std::uint8_t>(argb >> 8); }
  std::uint8_t B() const { return static_cast<std::uint8_t>(argb); }

  bool operator==(const Color&) const = default;
};

struct SizeF {
  double width = 0.0;
  double height = 0.0;
};

// Left, top, width, height in world units.
struct RectF {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

enum class DashStyle { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

// A pen strokes lines and outlines.
//   width: in world units, so it follows the world transform; 0 is the
//          thinnest line, one device pixel whatever the transform.
//   dash:  the preset patterns are, in pen widths: Dash 3,1; Dot 1,1;
//          DashDot 3,1,1,1; DashDotDot 3,1,1,1,1,1. A Custom pattern is the
//          list of dash and gap lengths in pen widths (dash, gap, dash, ...).
//          For a pen of width 0 a pen width is one device pixel. A pattern
//          that is empty or holds a length that is not finite and positive
//          strokes solid.
struct QBGFX_API Pen {
  Color color;
  double width = 0.0;
  DashStyle dash = DashStyle::Solid;
  std::vector<double> pattern;  // used when dash is Custom

  Pen() = default;
  explicit Pen(Color c, double w = 0.0) : color(c), width(w) {}

  // Makes the pen Custom with the given lengths.
  void SetDashPattern(std::vector<double> lengths);
  // The dash and gap lengths in pen widths; empty for a solid line.
  std::vector<double> EffectivePattern() const;
};

// A solid brush.
struct Brush {
  Color color;

  Brush() = default;
  explicit Brush(Color c) : color(c) {}
};

// Which areas of overlapping or self-crossing outlines are filled.
enum class FillMode { Alternate, Winding };

enum FontStyle : unsigned { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2 };

// The unit of a font's em size.
//   World: world units, like coordinates.
//   Point: 1/72 inch on a 96 dpi page of pixels, so a point is 4/3 world
//          units before the world transform applies (the world transform
//          scales text like everything else).
enum class FontUnit { World, Point };

struct QBGFX_API Font {
  std::wstring family;
  double size = 0.0;
  unsigned style = FontStyleRegular;
  FontUnit unit = FontUnit::World;

  Font() = default;
  Font(std::wstring fam, double sz, unsigned st = FontStyleRegular, FontUnit u = FontUnit::World)
      : family(std::move(fam)), size(sz), style(st), unit(u) {}

  // The em size in world units; 0 for a size that is not finite and positive.
  double EmSize() const;
};

enum class StringAlignment { Near, Center, Far };

// How a text sits in its layout rectangle. The text is one line; it is never
// wrapped.
//   alignment:     horizontal. Near: starts at the left edge; Center: centred
//                  on the middle; Far: ends at the right edge.
//   lineAlignment: vertical, y growing downwards. Near: the top of the line is
//                  the top edge; Center: centred; Far: the bottom of the line
//                  is the bottom edge.
//   ellipsis:      when the layout rectangle has a width and the text is wider,
//                  trailing characters are replaced by "…" until it fits.
// A layout rectangle of width or height 0 aligns about its x or y alone.
struct StringFormat {
  StringAlignment alignment = StringAlignment::Near;
  StringAlignment lineAlignment = StringAlignment::Near;
  bool ellipsis = false;
};

}  // namespace gfx
