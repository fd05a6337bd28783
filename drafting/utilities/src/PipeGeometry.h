#pragma once
// Geometry of the pipe intersection curve: a line against a cylinder, and
// the sampled points where a branch pipe meets a main pipe.
#include <array>
#include <vector>

namespace tessary {

using PipeVector = std::array<double, 3>;

// -1 when the line runs parallel to the axis, 0 when it misses the
// cylinder, 1 when it touches it (first), 2 when it crosses it (first and
// second).
int lineCylinderIntersection(const PipeVector& axisPoint, const PipeVector& axisDirection, double radius,
                             const PipeVector& linePoint, const PipeVector& lineDirection, PipeVector& first,
                             PipeVector& second);

// True when the unit vectors of a and b differ by less than 1e-6 in each of
// x, y and z (opposite directions are not the same).
bool isSameDirection(const PipeVector& a, const PipeVector& b);

// True when the centre lines' directions (main a, branch b) are too near
// parallel for a cut: the same direction within isSameDirection, or exactly
// opposite (a x b is the zero vector).
bool centreLinesParallel(const PipeVector& a, const PipeVector& b);

// Points of the cut of a branch pipe (centre line b0-b1) into a main pipe
// (centre line m0-m1), sampled around the branch through the reference
// point from angle 0 to 2 pi inclusive; flat projects them onto the plane
// through the reference point parallel to both centre lines. Empty for
// parallel centre lines (centreLinesParallel).
std::vector<PipeVector> perforationPoints(const PipeVector& m0, const PipeVector& m1, const PipeVector& b0,
                                          const PipeVector& b1, double mainRadius, double branchRadius,
                                          const PipeVector& reference, int samples, bool flat);

}  // namespace tessary
