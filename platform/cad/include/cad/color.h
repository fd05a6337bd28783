#pragma once
// Entity and layer colours: by layer, by block, a colour index (1..255) or a
// true colour.
#include <cstdint>
#include <string>

#include "QbcadApi.h"

namespace cad {

class QBCAD_API Color {
 public:
  enum class Method : std::uint8_t { ByLayer = 1, ByBlock = 2, Index = 3, Rgb = 4 };

  Color() = default;  // by layer
  static Color byLayer() { return {}; }
  static Color byBlock() { Color c; c.method_ = Method::ByBlock; c.index_ = 0; return c; }
  // 0 gives by block, 256 by layer, 1..255 the index; others clamp to 7.
  static Color fromIndex(int index);
  static Color fromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // A true colour with the colour number a file gives beside it (group 62,
  // 0..256; 256 when it gives none), which programs that plot by number
  // use: number() gives it back, and index() too when it is 1..255. Other
  // numbers are not kept.
  static Color fromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, int number);
  // The packed colour value (see value()).
  static Color fromValue(std::uint32_t value);
  // Whether a packed value is a colour: by layer or by block with nothing
  // else, an index 1..255, or RGB.
  static bool isValidValue(std::uint32_t value);

  Method method() const { return method_; }
  // Colour index: 256 by layer, 0 by block, 1..255, or the nearest index of
  // a true colour.
  int index() const;
  // The colour number a file holds for the colour: index() but for a true
  // colour read with a number beside it, which gives that number.
  int number() const;
  // The same colour with the name a colour book gives it (DXF group 430,
  // "BOOK$COLOUR"; "" none). Only a true colour keeps one.
  Color withName(const std::string& name) const;
  const std::string& name() const;
  // Packed 32-bit value: method in the top byte, then red, green, blue for a
  // true colour, or the index in the low byte.
  std::uint32_t value() const;
  // Red, green, blue of the colour (index colours through the standard
  // palette; by layer/by block give white).
  void rgb(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
  bool operator==(const Color& o) const;

 private:
  // Side by side in 8 bytes (every entity holds a colour).
  std::int16_t index_ = 256;  // a true colour's: the number read beside it, -1 none
  Method method_ = Method::ByLayer;
  std::uint8_t r_ = 0, g_ = 0, b_ = 0;
  // A true colour's colour-book name, as its place in the process's table
  // of names (0 none): few drawings use more than a handful.
  std::uint16_t name_ = 0;
};

// Standard palette of colour indexes 0..255 (0 and 7 white/black foreground).
QBCAD_API void paletteRgb(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

}  // namespace cad
