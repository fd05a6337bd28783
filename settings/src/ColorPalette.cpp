// The host's colour index palette and the layout of the palette window.
#include "ColorPalette.h"

namespace vantrel {

namespace {

// Indexes 1 to 9 and the greys 250 to 254, as the host publishes them
// (7, white on a dark screen, is drawn black on the white palette).
const Rgb kFixed[] = {{255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255}, {0, 0, 255},
                      {255, 0, 255}, {0, 0, 0},       {128, 128, 128}, {192, 192, 192}};
const std::uint8_t kGreys[] = {51, 91, 132, 173, 214};
// The brightness of the five shades of each hue.
const int kShadeValues[] = {255, 204, 153, 127, 76};

// A colour of hue `hue` (degrees, a multiple of 15) with brightness `value`:
// full saturation, or half saturation (the weakest channel at half the value).
Rgb hueColor(int hue, int value, bool half) {
  const int low = half ? value / 2 : 0;
  const int span = value - low;
  const int sector = hue / 60;
  const double f = (hue % 60) / 60.0;
  const int rising = low + static_cast<int>(span * f);
  const int falling = low + static_cast<int>(span * (1.0 - f));
  int r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = value; g = rising; b = low; break;
    case 1: r = falling; g = value; b = low; break;
    case 2: r = low; g = value; b = rising; break;
    case 3: r = low; g = falling; b = value; break;
    case 4: r = rising; g = low; b = value; break;
    default: r = value; g = low; b = falling; break;
  }
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

}  // namespace

Rgb paletteColor(int index) {
  if (index >= 1 && index <= 9) return kFixed[index - 1];
  if (index >= 10 && index <= 249) {
    const int step = index - 10;
    const int hue = (step / 10) * 15;
    const int shade = (step % 10) / 2;
    return hueColor(hue, kShadeValues[shade], step % 2 == 1);
  }
  if (index >= 250 && index <= 254) {
    const std::uint8_t v = kGreys[index - 250];
    return {v, v, v};
  }
  return {255, 255, 255};
}

std::vector<SwatchRect> paletteSwatches(int width, int height) {
  std::vector<SwatchRect> swatches;
  const float w = static_cast<float>(width - 6) / 16.0f;
  const float h = static_cast<float>(height - 6) / 16.0f;
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16 && static_cast<int>(swatches.size()) < kPaletteSize; ++col)
      swatches.push_back({3 + col * w, 3 + row * h, 0.75f * w, 0.75f * h});
  return swatches;
}

int swatchAt(const std::vector<SwatchRect>& swatches, float x, float y) {
  for (std::size_t k = 0; k < swatches.size(); ++k)
    if (swatches[k].contains(x, y)) return static_cast<int>(k);
  return -1;
}

}  // namespace vantrel
