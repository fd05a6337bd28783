#pragma once
// Affine 2-D transform of the drawing surface.
#include "QbgfxApi.h"

namespace gfx {

struct PointF {
  double x = 0.0;
  double y = 0.0;
};

// Where a new transform goes relative to the current one.
//   Prepend: the new step applies to a point first, then the current transform
//            (the step works in the caller's world coordinates).
//   Append:  the current transform applies first, then the new step
//            (the step works in device pixels).
enum class MatrixOrder { Prepend, Append };

// x' = a*x + c*y + e
// y' = b*x + d*y + f
struct QBGFX_API Matrix {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  static Matrix Identity() { return {}; }
  static Matrix Translation(double dx, double dy);
  static Matrix Scaling(double sx, double sy);
  // Positive degrees turn +x towards +y: clockwise on a y-down device,
  // counter-clockwise in a y-up world.
  static Matrix Rotation(double degrees);

  // The transform that applies `first`, then `second`.
  static Matrix Then(const Matrix& first, const Matrix& second);

  PointF Apply(PointF p) const;
  PointF ApplyVector(PointF v) const;  // no translation
  double Determinant() const { return a * d - b * c; }
  bool IsFinite() const;
  // Finite with a non-zero determinant: the only kind a surface accepts.
  bool IsUsable() const;
  bool IsIdentity() const;
  // Inverse of a usable matrix; identity otherwise.
  Matrix Inverted() const;

  bool operator==(const Matrix&) const = default;
};

}  // namespace gfx
