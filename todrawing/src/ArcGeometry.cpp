/*
 * Derives arc bulges from three points: ArcBulge finds the circle centre with ThreePointCenter,
 * measures start and end about it with PolarAngle, and picks the sweep direction from the sign of
 * Turn.
 */
#include "ArcGeometry.h"

#include <cmath>

namespace pliskow {

double Dot(const GeVecPt3D& a, const GeVecPt3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool IsFinite(const GeVecPt3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double PolarAngle(GeVecPt3D v) {
  v.Normalize();
  const double angle = std::acos(v.x);
  // A y that is not a number counts as below 0.
  if (!(v.y >= 0)) return kTwoPi - angle;
  return angle;
}

GeVecPt3D ThreePointCenter(const GeVecPt3D& s, const GeVecPt3D& m, const GeVecPt3D& e) {
  const GeVecPt3D z(0, 0, 1);
  GeVecPt3D d1 = (s - m)._X(z);
  d1.Normalize();
  GeVecPt3D d2 = (e - m)._X(z);
  d2.Normalize();
  const GeVecPt3D m1 = (s + m) / 2;
  const GeVecPt3D m2 = (e + m) / 2;
  const GeVecPt3D w = d2._X(z);
  // Meets the bisector through m1 along d1 with the one through m2; w is normal to d2, so parallel
  // bisectors make the divisor 0.
  const double t = Dot(m2 - m1, w) / Dot(w, d1);
  return m1 + d1 * t;
}

double Turn(const GeVecPt3D& s, const GeVecPt3D& m, const GeVecPt3D& e) {
  return (m.x - e.x) * (s.y - e.y) - (m.y - e.y) * (s.x - e.x);
}

double ArcBulge(const GeVecPt3D& p, const GeVecPt3D& m, const GeVecPt3D& e) {
  const GeVecPt3D c = ThreePointCenter(p, m, e);
  if (!IsFinite(c)) return 0;
  const double aP = PolarAngle(p - c);
  const double aE = PolarAngle(e - c);
  if (Turn(p, m, e) >= 0) {  // clockwise
    double sweep = aP - aE;
    if (aP < aE) sweep += kTwoPi;
    // Bulge is the tangent of a quarter of the sweep: a half circle, sweep pi, gives 1, negated
    // when clockwise.
    return -std::tan(sweep / 4);
  }
  double sweep = aE - aP;
  if (aE < aP) sweep += kTwoPi;
  return std::tan(sweep / 4);
}

}  // namespace pliskow
