/*
 * Affine transforms are kept as six coefficients, mapping (x, y) to (a·x + c·y + e, b·x + d·y +
 * f). Then composes two transforms in the order they apply, and ApplyVector drops the translation
 * so it can map lengths and directions. Inverted and the usability checks fall back to the default
 * Matrix{} rather than produce non-finite coefficients.
 */
#include "gfx/Matrix.h"

#include <cmath>
#include <numbers>

namespace gfx {

Matrix Matrix::Translation(double dx, double dy) { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }

Matrix Matrix::Scaling(double sx, double sy) { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }

// std::fmod keeps the sign of its argument, so 450 gives 90 and -90 stays -90. Both signs of each
// quarter turn are therefore matched; any other angle uses the full value in radians.
Matrix Matrix::Rotation(double degrees) {
  double c = 0.0, s = 0.0;
  // Quarter turns exactly, so that rotated coordinates stay whole numbers.
  const double turn = std::fmod(degrees, 360.0);
  if (turn == 0.0) {
    c = 1.0;
  } else if (turn == 90.0 || turn == -270.0) {
    s = 1.0;
  } else if (turn == 180.0 || turn == -180.0) {
    c = -1.0;
  } else if (turn == 270.0 || turn == -90.0) {
    s = -1.0;
  } else {
    const double r = degrees * std::numbers::pi / 180.0;
    c = std::cos(r);
    s = std::sin(r);
  }
  // With 90 degrees, c=0 and s=1, so the point (1, 0) maps to (0, 1).
  return {c, s, -s, c, 0.0, 0.0};
}

// The result applies p first and then q. For example, Then(Translation(1, 0), Scaling(2, 2)) maps
// (0, 0) to (2, 0).
Matrix Matrix::Then(const Matrix& p, const Matrix& q) {
  return {q.a * p.a + q.c * p.b, q.b * p.a + q.d * p.b,
          q.a * p.c + q.c * p.d, q.b * p.c + q.d * p.d,
          q.a * p.e + q.c * p.f + q.e, q.b * p.e + q.d * p.f + q.f};
}

PointF Matrix::Apply(PointF p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }

PointF Matrix::ApplyVector(PointF v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

bool Matrix::IsFinite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(e) && std::isfinite(f);
}

bool Matrix::IsUsable() const {
  const double det = Determinant();
  return IsFinite() && std::isfinite(det) && det != 0.0;
}

bool Matrix::IsIdentity() const { return *this == Matrix{}; }

// Uses the adjugate over the determinant. A singular or non-finite matrix, or an inverse that
// overflows, yields Matrix{}, the value IsIdentity tests for.
Matrix Matrix::Inverted() const {
  if (!IsUsable()) return {};
  const double det = Determinant();
  const Matrix inv{d / det, -b / det, -c / det, a / det,
                   (c * f - d * e) / det, (b * e - a * f) / det};
  return inv.IsFinite() ? inv : Matrix{};
}

}  // namespace gfx
