#pragma once

#include "BrivaneApi.h"
#include "GeRegion.h"
#include "GeVecPt3D.h"

// Edge integrals along a straight edge traversed from Q to P (P is the end of
// the traversal). An edge whose integration variable changes by no more than
// the tolerance contributes 0.
//   Y family:  integral of x*(y + s)^n dy
//   X family:  integral of y*(x + s)^n dx
//   XY family: integral of (x^2/2)*(y + s)^n dy
BRIVANE_API double lineIntegralY(int n, const double& s, const GeVecPt3D& P, const GeVecPt3D& Q,
                                 const double& tolerance);
BRIVANE_API double lineIntegralX(int n, const double& s, const GeVecPt3D& P, const GeVecPt3D& Q,
                                 const double& tolerance);
BRIVANE_API double lineIntegralXY(int n, const double& s, const GeVecPt3D& P, const GeVecPt3D& Q,
                                  const double& tolerance);

// The same integrals along the arc from startAngle counter-clockwise to
// endAngle; negated when isCCW is false.
BRIVANE_API double arcIntegralY(int n, const double& s, const GeVecPt3D& center,
                                const double& radius, double startAngle, double endAngle,
                                bool isCCW, const double& tolerance);
BRIVANE_API double arcIntegralX(int n, const double& s, const GeVecPt3D& center,
                                const double& radius, double startAngle, double endAngle,
                                bool isCCW, const double& tolerance);
BRIVANE_API double arcIntegralXY(int n, const double& s, const GeVecPt3D& center,
                                 const double& radius, double startAngle, double endAngle,
                                 bool isCCW, const double& tolerance);

// Builds the outline when needed and computes the region's section properties.
BRIVANE_API void calcSectionProperties(GeRegion& region);

// Bisection for the line y = v (x = v) about which the region's first moment
// vanishes. Returns false when the search fails; result is then untouched.
BRIVANE_API bool centroidSearchY(GeRegion& region, double lo, double hi, const double& tolerance,
                                 int depth, double& result);
BRIVANE_API bool centroidSearchX(GeRegion& region, double lo, double hi, const double& tolerance,
                                 int depth, double& result);

// First moments of the part above/below y = v and right/left of x = v, taken
// over the region's child pieces, in absolute value.
#if defined(GEOMETRY_SECTION_BUILD)
double firstMomentAbove(GeRegion& region, double v, int order);
double firstMomentRight(GeRegion& region, double v, int order);
#else
BRIVANE_API double firstMomentAbove(GeRegion& region, double v);
BRIVANE_API double firstMomentRight(GeRegion& region, double v);
#endif
BRIVANE_API double firstMomentBelow(GeRegion& region, double v);
BRIVANE_API double firstMomentLeft(GeRegion& region, double v);
