#pragma once
// Rounding of a coordinate to the nearest multiple of a grid modulus.

namespace tessary {

// The multiple of the modulus (below 1 counts as 1) nearest to the value,
// searched among the integers from the truncated value less the modulus to
// it plus the modulus; on a tie the lower multiple.
double roundToModulus(double value, int modulus);

}  // namespace tessary
