#pragma once
// The host's colour index palette (indexes 1 to 254) and the layout of its
// swatches in the palette window.
#include <cstdint>
#include <vector>

namespace vantrel {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr int kByLayerIndex = 255;
inline constexpr int kPaletteSize = 254;

// The colour of a palette index 1 to 254 (7 is drawn black); white for any
// other index (0, by layer 255, out of range).
Rgb paletteColor(int index);

// The Windows colour value 0x00BBGGRR of a colour.
inline std::uint32_t colorRef(Rgb c) {
  return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
         (static_cast<std::uint32_t>(c.b) << 16);
}

// One swatch rectangle of the palette window, in client pixels.
struct SwatchRect {
  float x = 0, y = 0, width = 0, height = 0;
  // left <= px < left + width and top <= py < top + height
  bool contains(float px, float py) const {
    return x <= px && px < x + width && y <= py && py < y + height;
  }
};

// The 254 swatches laid out in 16 columns and 16 rows over a window of
// width x height pixels: swatch k (from 0) shows index k + 1.
std::vector<SwatchRect> paletteSwatches(int width, int height);

// The swatch (from 0) under the point, -1 for none.
int swatchAt(const std::vector<SwatchRect>& swatches, float x, float y);

}  // namespace vantrel
