#pragma once

// Helpers shared by the region pieces (internal to the geometry).

#include "GeRegion.h"
#include "GeVecPt3D.h"

namespace pieces {

constexpr double kEdgeTolerance = 1e-8;

// Lowers minX/minY and raises maxX/maxY of the region by the point.
void widenExtents(GeRegion& region, const GeVecPt3D& p);
void widenExtentsX(GeRegion& region, double x);
void widenExtentsY(GeRegion& region, double y);

// Y-family integral of the edge s->t, shift -axis, restricted to the part below
// (side -1) or above (side +1) y = axis, or whole (side 0).
double clippedEdgeY(int order, double axis, int side, const GeVecPt3D& s, const GeVecPt3D& t);
// X-family counterpart, sides left (-1) and right (+1) of x = axis.
double clippedEdgeX(int order, double axis, int side, const GeVecPt3D& s, const GeVecPt3D& t);

}  // namespace pieces
