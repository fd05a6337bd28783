/*
 * Implements a compact colour value that is by layer, by block, a palette index or an RGB triple,
 * with an optional palette number and colour-book name. A 32-bit encoding puts the method in the
 * top byte and the payload in the low 24 bits; fromValue and value convert between this encoding
 * and a colour. Palette indices map to RGB through paletteRgb, and RGB colours without a number
 * find their nearest palette entry by squared distance. Colour-book names are interned once per
 * process in a shared locked table, so each colour stores only a 16-bit place.
 */
#include "cad/color.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cad {

// 256 and 0 are the by-layer and by-block codes. Any other number outside 1..255 falls back to
// index 7, so fromIndex(300) gives index 7.
Color Color::fromIndex(int index) {
  if (index == 256) return byLayer();
  if (index == 0) return byBlock();
  Color c;
  c.method_ = Method::Index;
  c.index_ = static_cast<std::int16_t>((index >= 1 && index <= 255) ? index : 7);
  return c;
}

Color Color::fromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Color c;
  c.method_ = Method::Rgb;
  c.r_ = r;
  c.g_ = g;
  c.b_ = b;
  // −1 means no palette number is attached; index() then searches the palette.
  c.index_ = -1;
  return c;
}

Color Color::fromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, int number) {
  Color c = fromRgb(r, g, b);
  // Numbers outside 0..256 are ignored, and the colour keeps −1.
  if (number >= 0 && number <= 256) c.index_ = static_cast<std::int16_t>(number);
  return c;
}

int Color::number() const {
  // For an RGB colour with an attached number, that number is returned as stored, even 0 or 256.
  // Otherwise index() decides.
  return method_ == Method::Rgb && index_ >= 0 ? index_ : index();
}

namespace {

// Colour-book names, each kept once for the process; a colour holds its
// name's place. Entries are never removed, so references stay valid.
struct ColourBookNames {
  std::mutex lock;
  std::deque<std::string> names{std::string()};  // place 0: no name
  std::unordered_map<std::string, std::uint16_t> places;
};

ColourBookNames& colourBookNames() {
  static ColourBookNames* table = new ColourBookNames;  // outlives every static colour
  return *table;
}

}  // namespace

Color Color::withName(const std::string& name) const {
  Color c = *this;
  // The name place is reset first, so a non-RGB colour or an empty name yields a colour with no
  // name.
  c.name_ = 0;
  if (method_ != Method::Rgb || name.empty()) return c;
  ColourBookNames& t = colourBookNames();
  std::lock_guard<std::mutex> hold(t.lock);
  if (auto found = t.places.find(name); found != t.places.end()) {
    c.name_ = found->second;
  } else if (t.names.size() <= std::numeric_limits<std::uint16_t>::max()) {
    c.name_ = static_cast<std::uint16_t>(t.names.size());
    t.names.push_back(name);
    t.places.emplace(name, c.name_);
  }
  // Past 65535 distinct names a colour keeps its RGB and number only.
  return c;
}

const std::string& Color::name() const {
  ColourBookNames& t = colourBookNames();
  std::lock_guard<std::mutex> hold(t.lock);
  // Returns a reference into the deque. It stays valid after the lock is released because entries
  // are never removed.
  return t.names[name_];
}

static_assert(sizeof(Color) == 8, "a colour is held by every entity");

bool Color::operator==(const Color& o) const {
  // Name places are compared too, so the same RGB under two different names is unequal.
  return method_ == o.method_ && index_ == o.index_ && r_ == o.r_ && g_ == o.g_ && b_ == o.b_ && name_ == o.name_;
}

Color Color::fromValue(std::uint32_t v) {
  // Unknown methods decode as by-layer. For RGB, the low 24 bits hold red, green and blue bytes;
  // for an index, the low byte holds it.
  switch (static_cast<Method>(v >> 24)) {
    case Method::ByBlock: return byBlock();
    case Method::Index: return fromIndex(static_cast<int>(v & 0xFF));
    case Method::Rgb: return fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    default: return byLayer();
  }
}

bool Color::isValidValue(std::uint32_t v) {
  switch (static_cast<Method>(v >> 24)) {
    case Method::ByLayer:
    // Stricter than fromValue: by-layer and by-block need an empty payload. An index needs bits
    // 8–23 clear and a low byte in 1..255.
    case Method::ByBlock: return (v & 0xFFFFFF) == 0;
    case Method::Index: return (v & 0xFFFF00) == 0 && (v & 0xFF) >= 1 && (v & 0xFF) <= 255;
    case Method::Rgb: return true;
    default: return false;
  }
}

int Color::index() const {
  switch (method_) {
    case Method::ByLayer: return 256;
    case Method::ByBlock: return 0;
    case Method::Index: return index_;
    case Method::Rgb:
      if (index_ >= 1 && index_ <= 255) return index_;
      break;
  }
  // Nearest palette entry.
  int best = 7;
  // Uses squared RGB distance; the strict < keeps the lowest index on ties. The largest distance,
  // 3·255², fits in a long.
  long bestD = std::numeric_limits<long>::max();
  for (int i = 1; i < 256; ++i) {
    std::uint8_t r, g, b;
    paletteRgb(i, r, g, b);
    long d = (long(r) - r_) * (long(r) - r_) + (long(g) - g_) * (long(g) - g_) +
             (long(b) - b_) * (long(b) - b_);
    if (d < bestD) { bestD = d; best = i; }
  }
  return best;
}

std::uint32_t Color::value() const {
  std::uint32_t top = static_cast<std::uint32_t>(method_) << 24;
  switch (method_) {
    case Method::Rgb: return top | (std::uint32_t(r_) << 16) | (std::uint32_t(g_) << 8) | b_;
    case Method::Index: return top | static_cast<std::uint32_t>(index_);
    default: return top;
  }
}

void Color::rgb(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const {
  if (method_ == Method::Rgb) { r = r_; g = g_; b = b_; return; }
  // By-layer and by-block colours report white.
  if (method_ == Method::Index) { paletteRgb(index_, r, g, b); return; }
  r = g = b = 255;
}

void paletteRgb(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
  static const std::uint8_t base[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},
                                           {0, 255, 0},   {0, 255, 255}, {0, 0, 255},
                                           {255, 0, 255}, {255, 255, 255}, {128, 128, 128},
                                           {192, 192, 192}};
  if (index < 0 || index > 255) index = 7;
  if (index < 10) { r = base[index][0]; g = base[index][1]; b = base[index][2]; return; }
  if (index >= 250) {
    // Indices 250..255 are greys starting at 51 in steps of 40: 250 gives 51 and 255 gives 251.
    std::uint8_t v = static_cast<std::uint8_t>(51 + (index - 250) * 40);
    r = g = b = v;
    return;
  }
  // 10..249: 24 hues of 15 degrees, 10 shades each (five values, full and
  // half saturation).
  double hue = ((index - 10) / 10) * 15.0;
  // shade/2 picks the value, and odd shades take half saturation; the rest is the usual HSV-to-RGB
  // step with chroma c, sector h and offset m. Example: index 21 gives hue 15°, shade 1, v = 1, s
  // = 0.5, c = 0.5, x = 0.125 and m = 0.5, which yields (255, 159, 128).
  int shade = (index - 10) % 10;
  static const double values[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  double v = values[shade / 2];
  double s = (shade % 2) ? 0.5 : 1.0;
  double c = v * s, h = hue / 60.0, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
  double rr = 0, gg = 0, bb = 0;
  switch (static_cast<int>(h) % 6) {
    case 0: rr = c; gg = x; break;
    case 1: rr = x; gg = c; break;
    case 2: gg = c; bb = x; break;
    case 3: gg = x; bb = c; break;
    case 4: rr = x; bb = c; break;
    default: rr = c; bb = x; break;
  }
  r = static_cast<std::uint8_t>(std::lround((rr + m) * 255));
  g = static_cast<std::uint8_t>(std::lround((gg + m) * 255));
  b = static_cast<std::uint8_t>(std::lround((bb + m) * 255));
}

}  // namespace cad
