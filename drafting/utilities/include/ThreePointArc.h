#pragma once
// Member end symbols: the circle through three picked points and the two
// drawing routines of straight and arc members.

namespace tessary {

// The arc through three points in the plane z = 0, counterclockwise from
// startAngle to endAngle (endAngle > startAngle, radians). `clockwise` tells
// that the points were picked clockwise, so the arc runs from the last one.
struct ThreePointArc {
    double first[3], passing[3], last[3];
    double center[3];
    double radius = 0;
    double startAngle = 0, endAngle = 0;
    bool clockwise = false;
};

// False when two points coincide or the three lie on one line.
bool arcThroughThreePoints(const double last[3], const double passing[3], const double first[3], ThreePointArc& arc);

// A thick member from start to end with the end condition's symbols
// (0 hinge-hinge, 1 hinge-fixed, 2 fixed-hinge, 3 fixed-fixed).
void drawLineMemberSymbols(const double end[3], int condition, const double start[3]);
// The same along the arc from start through the passing point to end; three
// points without a circle through them draw nothing.
void drawArcMemberSymbols(const double passing[3], const double end[3], int condition, const double start[3]);

}  // namespace tessary
