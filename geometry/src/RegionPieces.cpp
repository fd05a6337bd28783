/*
 * Keeps a region's bounding extents and integrates single straight edges over part of the plane.
 * clippedEdge works out which part of an edge lies on the requested side of an axis line,
 * splitting the edge at the crossing. It passes that part to lineIntegralY or lineIntegralX with
 * shift -axis, so the moments are taken about the axis line itself.
 */
#include "RegionPieces.h"

#include <algorithm>
#include <cmath>

#include "SectionProperties.h"

namespace pieces {

void widenExtentsX(GeRegion& r, double x)
{
    // The extents only ever widen, so the min and max values must be reset before a fresh build.
    if (x < r.minX) r.minX = x;
    if (x > r.maxX) r.maxX = x;
}

void widenExtentsY(GeRegion& r, double y)
{
    if (y < r.minY) r.minY = y;
    if (y > r.maxY) r.maxY = y;
}

void widenExtents(GeRegion& r, const GeVecPt3D& p)
{
    widenExtentsX(r, p.x);
    widenExtentsY(r, p.y);
}

namespace {
// a is the coordinate cut by the line (y for the Y family), b the other one.
// Returns the point of s->t at a = axis given by (b, a) accessors.
template <typename GetA, typename GetB, typename Make, typename Line>
double clippedEdge(int order, double axis, int side, const GeVecPt3D& s, const GeVecPt3D& t,
                   GetA a, GetB b, Make make, Line line)
{
    // An edge parallel to the cut line adds nothing, and returning here also keeps the slope at
    // the crossing from dividing by zero.
    if (std::abs(a(s) - a(t)) < kEdgeTolerance) return 0;
    const double shift = -axis;
    // The line integrals run from their fourth argument to their third, so passing (t, s)
    // integrates s->t.
    if (side == 0) return line(order, shift, t, s, kEdgeTolerance);
    const double hi = std::max(a(s), a(t));
    const double lo = std::min(a(s), a(t));
    if (side < 0) {
        // An edge that lies wholly on the requested side counts in full. One that touches the axis
        // only at an endpoint is judged by its other end.
        if (hi <= axis) return line(order, shift, t, s, kEdgeTolerance);
        if (lo >= axis) return 0;
    } else {
        if (lo >= axis) return line(order, shift, t, s, kEdgeTolerance);
        if (hi <= axis) return 0;
    }
    // The crossing is found by linear interpolation. For s = (0,0), t = (4,2) and y = 1 this gives
    // x = 4 + (-4/-2)*(1-2) = 2, so the point is (2,1).
    const GeVecPt3D x = make(b(t) + (b(s) - b(t)) / (a(s) - a(t)) * (axis - a(t)), axis);
    // Only the half of the edge that lies on the requested side is kept, either s to the crossing
    // or the crossing to t.
    const bool startOnSide = side < 0 ? a(s) < axis : a(s) > axis;
    return startOnSide ? line(order, shift, x, s, kEdgeTolerance)
                       : line(order, shift, t, x, kEdgeTolerance);
}
}  // namespace

double clippedEdgeY(int order, double axis, int side, const GeVecPt3D& s, const GeVecPt3D& t)
{
    return clippedEdge(
        order, axis, side, s, t, [](const GeVecPt3D& p) { return p.y; },
        [](const GeVecPt3D& p) { return p.x; },
        [](double other, double cut) { return GeVecPt3D(other, cut, 0); }, lineIntegralY);
}

double clippedEdgeX(int order, double axis, int side, const GeVecPt3D& s, const GeVecPt3D& t)
{
    return clippedEdge(
        order, axis, side, s, t, [](const GeVecPt3D& p) { return p.x; },
        [](const GeVecPt3D& p) { return p.y; },
        [](double other, double cut) { return GeVecPt3D(cut, other, 0); }, lineIntegralX);
}

}  // namespace pieces
