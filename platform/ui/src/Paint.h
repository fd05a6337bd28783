#pragma once
// Drawing helpers of the pictures: the desktop colours, the dialog font, text
// in boxes (clipped by ellipsis, wrapped), frames, check boxes and arrows.
#include <string>
#include <vector>

#include "gfx/Drawing.h"
#include "gfx/Surface.h"

namespace ui::paint {

// Colours of a plain desktop.
constexpr std::uint32_t kFace = 0xFFF0F0F0;        // dialog and button face
constexpr std::uint32_t kWindow = 0xFFFFFFFF;      // edit and list background
constexpr std::uint32_t kText = 0xFF000000;
constexpr std::uint32_t kGrayText = 0xFF8C8C8C;
constexpr std::uint32_t kBorder = 0xFF7A7A7A;      // edit and list frames
constexpr std::uint32_t kButtonBorder = 0xFFADADAD;
constexpr std::uint32_t kButtonFace = 0xFFE1E1E1;
constexpr std::uint32_t kHighlight = 0xFF0078D7;   // selection
constexpr std::uint32_t kHighlightText = 0xFFFFFFFF;
constexpr std::uint32_t kGroupLine = 0xFFDCDCDC;
constexpr std::uint32_t kTitleBar = 0xFFDCE6F4;
constexpr std::uint32_t kFrame = 0xFF646464;
constexpr std::uint32_t kLink = 0xFF0000FF;
constexpr std::uint32_t kGridLine = 0xFFD8D8D8;
constexpr std::uint32_t kHeader = 0xFFF5F5F5;

// The font of every text: a CJK font at 12 pixels.
gfx::Font font(bool bold = false);
constexpr double kLineHeight = 16.0;

inline gfx::Color color(std::uint32_t argb) { return gfx::Color{argb}; }
void fill(gfx::Surface& s, const gfx::RectF& r, std::uint32_t argb);
// A one-pixel frame just inside the rectangle.
void frame(gfx::Surface& s, const gfx::RectF& r, std::uint32_t argb);
void line(gfx::Surface& s, double x1, double y1, double x2, double y2, std::uint32_t argb);

enum class Align { Left, Center, Right };
// One line of text in the box, vertically centred, cut with an ellipsis.
void drawText(gfx::Surface& s, const std::wstring& t, const gfx::RectF& box, std::uint32_t argb,
          Align align = Align::Left, bool bold = false);
// One line with its top at the box's top.
void textTop(gfx::Surface& s, const std::wstring& t, const gfx::RectF& box, std::uint32_t argb,
             Align align = Align::Left, bool bold = false);
// Text broken into lines that fit the width (at blanks, or anywhere in CJK
// text); explicit line breaks kept.
std::vector<std::wstring> wrap(gfx::Surface& s, const std::wstring& t, double width, bool bold = false);
double textWidth(gfx::Surface& s, const std::wstring& t, bool bold = false);

// A 13-pixel check box with its top left at (x, y): state 0, 1 or 2.
void checkBox(gfx::Surface& s, double x, double y, int state, bool enabled);
void radio(gfx::Surface& s, double x, double y, bool on, bool enabled);
// A small filled triangle pointing down (or up) centred in the box.
void arrow(gfx::Surface& s, const gfx::RectF& box, bool down, std::uint32_t argb);
// A vertical scroll bar filling the box: arrow buttons at both ends and a
// thumb whose place and length show rows first .. first + shown of total.
void scrollBar(gfx::Surface& s, const gfx::RectF& box, int first, int shown, int total, bool enabled);
// A sunken field: white (or face when read-only) with a frame.
void field(gfx::Surface& s, const gfx::RectF& r, bool enabled, bool readOnly);

}  // namespace ui::paint
