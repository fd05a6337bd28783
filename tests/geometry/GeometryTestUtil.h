/*
 * Builds polygon pieces from a point list or rectangle corners, and builds one piece's outline
 * into a target region.
 */
#pragma once

// Small builders shared by the geometry tests.

#include <initializer_list>
#include <memory>

#include "GeArcLineRegion.h"
#include "GePolyRegion.h"
#include "GeRegion.h"

// The ccw flag goes to the constructor as given; vertex order is kept as listed and is not checked
// against it.
inline GePolyRegion makePoly(std::initializer_list<GeVecPt3D> pts, bool ccw = true)
{
    GePolyRegion p(ccw);
    p.vertices.assign(pts.begin(), pts.end());
    return p;
}

// Axis-parallel rectangle, vertices listed counter-clockwise.
inline GePolyRegion makeRect(double x0, double y0, double x1, double y1, bool ccw = true)
{
    // Corners go (x0,y0), (x1,y0), (x1,y1), (x0,y1); with x1 < x0 or y1 < y0 that order turns
    // clockwise.
    return makePoly({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, ccw);
}

inline void buildInto(GeRegion& piece, GeRegion& target) { piece.BuildOutline(&target); }
