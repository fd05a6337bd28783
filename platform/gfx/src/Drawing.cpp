/*
 * Builds packed colors from channel values, turns a pen's dash style into a list of dash lengths,
 * and converts a font's size into an em size in world units.
 */
#include "gfx/Drawing.h"

#include <cmath>

namespace gfx {

// Packs the channels as 0xAARRGGBB; for example a=255, r=1, g=2, b=3 gives 0xFF010203.
Color Color::FromArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
          static_cast<std::uint32_t>(g) << 8 | b};
}

// Red is the low byte, green the next and blue the third; the top byte is ignored. For example
// 0x00332211 gives r=0x11, g=0x22, b=0x33.
Color Color::FromColorRef(std::uint32_t colorref) {
  return FromRgb(static_cast<std::uint8_t>(colorref), static_cast<std::uint8_t>(colorref >> 8),
                 static_cast<std::uint8_t>(colorref >> 16));
}

void Pen::SetDashPattern(std::vector<double> lengths) {
  dash = DashStyle::Custom;
  pattern = std::move(lengths);
}

// Lengths are in pen widths. A custom pattern with any non-finite or non-positive length, or with
// no lengths at all, comes back empty, which draws solid.
std::vector<double> Pen::EffectivePattern() const {
  switch (dash) {
    case DashStyle::Solid: return {};
    case DashStyle::Dash: return {3, 1};
    case DashStyle::Dot: return {1, 1};
    case DashStyle::DashDot: return {3, 1, 1, 1};
    case DashStyle::DashDotDot: return {3, 1, 1, 1, 1, 1};
    case DashStyle::Custom: break;
  }
  for (double v : pattern) {
    if (!std::isfinite(v) || v <= 0.0) return {};
  }
  return pattern;
}

// Points become units at 96/72, so 12 pt gives 16. A size that is invalid, or that overflows in
// conversion, gives 0.
double Font::EmSize() const {
  if (!std::isfinite(size) || size <= 0.0) return 0.0;
  const double em = unit == FontUnit::Point ? size * 96.0 / 72.0 : size;
  return std::isfinite(em) ? em : 0.0;
}

}  // namespace gfx
