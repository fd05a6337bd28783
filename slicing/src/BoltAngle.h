#pragma once
// Angles between the bars of a sphere joint, as the bolt angle command
// writes them.
#include <array>
#include <string>
#include <vector>

namespace skarnet {

using Vec3 = std::array<double, 3>;

// Puts the reference direction first: along +x, else -x, else +y, else -y;
// failing those the directions are sorted about z from +x in the given sense.
void orderBarDirections(std::vector<Vec3>& directions, bool anticlockwise);
// The angle from e to d in degrees, counted in the given sense.
double boltAngleDegrees(const Vec3& e, const Vec3& d, bool anticlockwise);
// The angle as degrees and minutes with the host's degree sign (45%%d30').
std::wstring boltAngleText(double degrees);
// The rotation of the angle text of a bar in direction d (radians).
double boltTextRotation(const Vec3& d);

}  // namespace skarnet
