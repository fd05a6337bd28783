// Drawing helpers of the pictures.
#include "Paint.h"

#include <algorithm>

namespace ui::paint {

// A new Font is built on each call: 12 units, bold or regular.
gfx::Font font(bool bold) {
  return gfx::Font(L"WenQuanYi Zen Hei", 12.0, bold ? gfx::FontStyleBold : gfx::FontStyleRegular);
}

void fill(gfx::Surface& s, const gfx::RectF& r, std::uint32_t argb) {
  s.FillRectangle(gfx::Brush(color(argb)), r);
}

// Rects under 1 pixel in either direction draw nothing. The outline is inset by half a pixel and
// shrunk by one, so it lands on the outermost pixel row and column inside r; e.g. {0, 0, 10, 10}
// strokes {0.5, 0.5, 9, 9}.
void frame(gfx::Surface& s, const gfx::RectF& r, std::uint32_t argb) {
  if (r.width < 1 || r.height < 1) return;
  s.DrawRectangle(gfx::Pen(color(argb), 0.0), gfx::RectF{r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1});
}

void line(gfx::Surface& s, double x1, double y1, double x2, double y2, std::uint32_t argb) {
  s.DrawLine(gfx::Pen(color(argb), 0.0), gfx::PointF{x1, y1}, gfx::PointF{x2, y2});
}

namespace {

// Left maps to Near, Center to Center, and any other value to Far. Overlong text is cut with an
// ellipsis.
gfx::StringFormat format(Align align, gfx::StringAlignment vertical) {
  gfx::StringFormat f;
  f.alignment = align == Align::Left     ? gfx::StringAlignment::Near
                : align == Align::Center ? gfx::StringAlignment::Center
                                         : gfx::StringAlignment::Far;
  f.lineAlignment = vertical;
  f.ellipsis = true;
  return f;
}

}  // namespace

// Empty text or a box of non-positive width draws nothing.
void drawText(gfx::Surface& s, const std::wstring& t, const gfx::RectF& box, std::uint32_t argb,
          Align align, bool bold) {
  if (t.empty() || box.width <= 0) return;
  s.DrawString(t, font(bold), gfx::Brush(color(argb)), box, format(align, gfx::StringAlignment::Center));
}

void textTop(gfx::Surface& s, const std::wstring& t, const gfx::RectF& box, std::uint32_t argb,
             Align align, bool bold) {
  if (t.empty() || box.width <= 0) return;
  gfx::RectF b = box;
  // The box height is forced to kLineHeight before centring vertically, so the text sits in the
  // box's top 16 pixels whatever height the box has.
  b.height = kLineHeight;
  s.DrawString(t, font(bold), gfx::Brush(color(argb)), b, format(align, gfx::StringAlignment::Center));
}

double textWidth(gfx::Surface& s, const std::wstring& t, bool bold) {
  // Empty text returns 0 without creating a font.
  if (t.empty()) return 0;
  return s.MeasureString(t, font(bold)).width;
}

// Text is split at '\n' ('\r' is dropped), and each paragraph is wrapped on its own. An empty
// paragraph still gives one empty line, so "a\n\nb" gives "a", "", "b", and empty t gives one
// empty line. The line is re-measured after every character.
std::vector<std::wstring> wrap(gfx::Surface& s, const std::wstring& t, double width, bool bold) {
  std::vector<std::wstring> lines;
  std::wstring para;
  auto flushPara = [&](const std::wstring& p) {
    std::wstring cur;
    std::size_t lastBlank = std::wstring::npos;
    for (wchar_t ch : p) {
      cur += ch;
      if (ch == L' ') lastBlank = cur.size() - 1;
      // A line holding a single character is never broken, even when that character alone is wider
      // than width.
      if (cur.size() > 1 && textWidth(s, cur, bold) > width) {
        std::wstring rest;
        // A line is broken at its last blank only when the overflowing character is not a blank,
        // is below 0x2E80, and a blank was seen. Example: "ab cd" overflowing at 'd' keeps "ab"
        // and carries "cd" over. In every other case the overflowing character alone starts the
        // next line.
        if (ch != L' ' && ch < 0x2E80 && lastBlank != std::wstring::npos) {
          rest = cur.substr(lastBlank + 1);
          cur.erase(lastBlank);
        } else {
          rest = std::wstring(1, ch);
          cur.pop_back();
        }
        lines.push_back(cur);
        // An overflowing blank is dropped rather than starting the next line.
        cur = rest == L" " ? std::wstring() : rest;
        lastBlank = std::wstring::npos;
      }
    }
    lines.push_back(cur);
  };
  for (wchar_t ch : t) {
    if (ch == L'\r') continue;
    if (ch == L'\n') {
      flushPara(para);
      para.clear();
    } else {
      para += ch;
    }
  }
  flushPara(para);
  return lines;
}

// State 1 draws a check stroke, state 2 a filled 7-pixel square; any other value leaves the box
// empty.
void checkBox(gfx::Surface& s, double x, double y, int state, bool enabled) {
  const gfx::RectF box{x, y, 13, 13};
  fill(s, box, enabled ? kWindow : kFace);
  frame(s, box, enabled ? 0xFF333333 : kGrayText);
  const std::uint32_t ink = enabled ? 0xFF202020 : kGrayText;
  if (state == 1) {
    gfx::Pen pen(color(ink), 1.6);
    gfx::PointF pts[] = {{x + 3, y + 6.5}, {x + 5.5, y + 9.5}, {x + 10, y + 3.5}};
    s.DrawLines(pen, pts);
  } else if (state == 2) {
    fill(s, gfx::RectF{x + 3, y + 3, 7, 7}, ink);
  }
}

void radio(gfx::Surface& s, double x, double y, bool on, bool enabled) {
  const gfx::RectF box{x + 0.5, y + 0.5, 12, 12};
  s.FillEllipse(gfx::Brush(color(enabled ? kWindow : kFace)), box);
  s.DrawEllipse(gfx::Pen(color(enabled ? 0xFF333333 : kGrayText), 0.0), box);
  if (on) s.FillEllipse(gfx::Brush(color(enabled ? 0xFF202020 : kGrayText)), gfx::RectF{x + 3.5, y + 3.5, 6, 6});
}

// The triangle is 8 pixels wide and 4.5 pixels tall around the box centre.
void arrow(gfx::Surface& s, const gfx::RectF& box, bool down, std::uint32_t argb) {
  const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  gfx::PointF pts[3];
  if (down) {
    pts[0] = {cx - 4, cy - 2};
    pts[1] = {cx + 4, cy - 2};
    pts[2] = {cx, cy + 2.5};
  } else {
    pts[0] = {cx - 4, cy + 2};
    pts[1] = {cx + 4, cy + 2};
    pts[2] = {cx, cy - 2.5};
  }
  s.FillPolygon(gfx::Brush(color(argb)), pts);
}

void field(gfx::Surface& s, const gfx::RectF& r, bool enabled, bool readOnly) {
  fill(s, r, enabled && !readOnly ? kWindow : kFace);
  frame(s, r, enabled ? kBorder : 0xFFBFBFBF);
}

// The arrow buttons are as tall as the bar is wide, or a third of its height if that is less. The
// thumb length is track * shown / total, but at least 12 pixels (or the whole track if the track
// is shorter). Its offset is first / (total - shown) of the free track. Example: height 120 and
// width 17 give buttons of 17 and a track of 86. With total 100, shown 20 and first 40, the thumb
// is 17.2 long and starts 0.5 * 68.8 = 34.4 into the track.
void scrollBar(gfx::Surface& s, const gfx::RectF& box, int first, int shown, int total, bool enabled) {
  if (box.width < 4 || box.height < 4) return;
  fill(s, box, 0xFFF0F0F0);
  line(s, box.x + 0.5, box.y, box.x + 0.5, box.y + box.height, kGroupLine);
  const double bw = box.width;
  const double button = std::min(bw, box.height / 3);
  const std::uint32_t glyph = enabled ? 0xFF606060 : kGrayText;
  arrow(s, gfx::RectF{box.x, box.y, bw, button}, false, glyph);
  arrow(s, gfx::RectF{box.x, box.y + box.height - button, bw, button}, true, glyph);
  const double track = box.height - 2 * button;
  if (total <= 0 || track < 6) return;
  const double part = std::clamp(static_cast<double>(shown) / total, 0.0, 1.0);
  const double len = std::max(track * part, std::min(12.0, track));
  // max(1, ...) avoids dividing by zero when every row is shown.
  const int scrollable = std::max(1, total - shown);
  const double at = box.y + button + (track - len) * std::clamp(static_cast<double>(first) / scrollable, 0.0, 1.0);
  const gfx::RectF thumb{box.x + 3, at + 1, bw - 5, len - 2};
  fill(s, thumb, enabled ? 0xFFC2C2C2 : 0xFFDADADA);
}

}  // namespace ui::paint
