#pragma once
// Rounding of a coordinate to the nearest multiple of a grid modulus.

namespace tessary {

// The multiple of the modulus (below 1 counts as 1) nearest to the value;
// on a tie the lower multiple. Exact for every finite value (the result is
// the true nearest multiple, rounded once where it is not a double); a value
// that is not finite comes back as it is.
double roundToModulus(double value, int modulus);

}  // namespace tessary
