#include "ColorTable.h"

#include <cmath>

namespace pliskow {

namespace {

// Indexes 10 to 249: hue (g - 1) x 15 degrees for g = index / 10, and for
// k = index % 10 the value 1, 1, 0.65, 0.65, 0.5, 0.5, 0.3, 0.3, 0.15, 0.15
// with saturation 1 (even k) or 0.5 (odd k). Every component is a whole
// number of 1/800 (value in hundredths, saturation in halves, hue steps in
// quarters of 60 degrees), so it is computed exactly and then rounded to four
// decimal places, halves upward.
Rgb hsvEntry(int index) {
  static const int kValue[10] = {100, 100, 65, 65, 50, 50, 30, 30, 15, 15};
  const int g = index / 10;
  const int k = index % 10;
  const int v = kValue[k];
  const int s = (k % 2 == 0) ? 2 : 1;   // saturation in halves
  const int hue = (g - 1) * 15;         // degrees
  const int sector = hue / 60;
  const int a = (hue % 60) / 15;        // quarters of the sector
  // In 1/800: the full value, the floor, falling and rising components.
  const int full = 8 * v;
  const int p = v * (2 - s) * 4;
  const int q = v * (8 - s * a);
  const int t = v * (8 - s * (4 - a));
  auto round4 = [](int n) {  // n / 800 to four decimals: n x 12.5, halves up
    return static_cast<double>((n * 25 + 1) / 2) / 10000.0;
  };
  int r = 0, gr = 0, b = 0;
  switch (sector) {
    case 0: r = full; gr = t; b = p; break;
    case 1: r = q; gr = full; b = p; break;
    case 2: r = p; gr = full; b = t; break;
    case 3: r = p; gr = q; b = full; break;
    case 4: r = t; gr = p; b = full; break;
    default: r = full; gr = p; b = q; break;
  }
  return {round4(r), round4(gr), round4(b)};
}

std::array<Rgb, 256> buildTable() {
  std::array<Rgb, 256> table{};
  const Rgb first[10] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},       {0, 1, 0},    {0, 1, 1},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1},       {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
  for (int i = 0; i < 10; ++i) table[i] = first[i];
  for (int i = 10; i < 250; ++i) table[i] = hsvEntry(i);
  const double greys[6] = {0.33, 0.464, 0.598, 0.732, 0.866, 1.0};
  for (int i = 0; i < 6; ++i) table[250 + i] = {greys[i], greys[i], greys[i]};
  return table;
}

}  // namespace

const std::array<Rgb, 256>& ColorIndexTable() {
  static const std::array<Rgb, 256> table = buildTable();
  return table;
}

int NearestColorIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const std::array<Rgb, 256>& table = ColorIndexTable();
  double best = 3.0;
  int bestIndex = 0;
  for (int i = 0; i < 256; ++i) {
    const Rgb& c = table[i];
    const double d = std::sqrt((c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b));
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return bestIndex;
}

}  // namespace pliskow
