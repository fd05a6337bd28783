#pragma once
// Angles, three-point arcs and bulges of the converter.
#include "GeVecPt3D.h"

namespace pliskow {

// The converter's value of pi (the script constant M_PI carries the same),
// and the full turn and right angle that follow from it.
inline constexpr double kPi = 3.141592653589193;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kHalfPi = kPi / 2;
static_assert(kTwoPi == 6.283185307178386);

// Nearness tolerance on squared lengths and on widths.
inline constexpr double kNear = 1e-8;

double Dot(const GeVecPt3D& a, const GeVecPt3D& b);
bool IsFinite(const GeVecPt3D& v);

// The angle of the vector's direction in the XY plane, in [0, 2 pi).
double PolarAngle(GeVecPt3D v);

// Centre of the circle through s, m and e, where the perpendicular bisectors
// of s-m and m-e meet in the XY plane. Not finite for collinear points.
GeVecPt3D ThreePointCenter(const GeVecPt3D& s, const GeVecPt3D& m, const GeVecPt3D& e);

// Orientation of s, m, e: below 0 when they run counter-clockwise.
double Turn(const GeVecPt3D& s, const GeVecPt3D& m, const GeVecPt3D& e);

// The bulge of the arc segment from p through m to e (positive when the
// segment runs counter-clockwise). 0 when the points give no finite centre,
// so that the segment is drawn straight.
double ArcBulge(const GeVecPt3D& p, const GeVecPt3D& m, const GeVecPt3D& e);

}  // namespace pliskow
