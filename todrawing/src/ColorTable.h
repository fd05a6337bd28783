#pragma once
// The host's 256 reference colours, one for each colour index, as red, green
// and blue fractions between 0 and 1.
#include <array>
#include <cstdint>

namespace pliskow {

struct Rgb {
  double r, g, b;
};

// The reference colour of a host colour index (0 to 255).
const std::array<Rgb, 256>& ColorIndexTable();

// The index whose reference colour is nearest (Euclidean) to the colour of
// the three bytes; among equally near entries the lowest index.
int NearestColorIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace pliskow
