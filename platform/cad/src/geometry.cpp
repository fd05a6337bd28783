/*
 * Implements the vector, 4x4 matrix and extents operations behind the geometry types: angle
 * normalisation, builders for affine maps (translation, scaling and rotation about a point,
 * mirrors, projection onto a plane, coordinate frames), the matrix product, applying a matrix to
 * points and vectors, the determinant, Gauss-Jordan inversion and orthogonality tests. Matrices
 * are row-major with the translation in column 3, so they act on column vectors, and `a * b`
 * applies `b` first. Each builder starts from a default `Matrix3d`, sets only the entries it
 * needs, and returns that default untouched when its input is degenerate (zero axis, zero normal,
 * singular inverse).
 */
#include "cad/geometry.h"

#include <algorithm>
#include <cmath>

namespace cad {

// Maps any finite angle into [0, 2 pi). `fmod` keeps the sign of `a`, so -pi/2 gives -pi/2 and
// then 3 pi/2 after adding 2 pi. Adding 2 pi to a tiny negative remainder can round to exactly 2
// pi, which the last check folds back to 0. NaN and infinities give 0.
double normalizeAngle(double a) {
  if (!std::isfinite(a)) return 0;
  double r = std::fmod(a, 2 * kPi);
  if (r < 0) r += 2 * kPi;
  if (r >= 2 * kPi) r = 0;
  return r;
}

Vec3 Vec3::perpendicular() const {
  // Arbitrary-axis rule: world y when the normal is close to the z axis,
  // world z otherwise, crossed with the normal.
  Vec3 n = normal();
  // A zero vector has no normal, so the x axis is returned as a fixed answer.
  if (n.isZero()) return {1, 0, 0};
  const double limit = 1.0 / 64.0;
  Vec3 ax = (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? Vec3(0, 1, 0).cross(n)
                                                                 : Vec3(0, 0, 1).cross(n);
  return ax.normal();
}

double Vec3::angleTo(const Vec3& o) const {
  double l = length() * o.length();
  // Either vector of (near) zero length gives 0. The clamp keeps rounding just past plus or minus
  // 1 from making `acos` return NaN.
  if (l <= kTol) return 0;
  double c = std::clamp(dot(o) / l, -1.0, 1.0);
  return std::acos(c);
}

double Vec3::angleTo(const Vec3& o, const Vec3& reference) const {
  // The unsigned angle in [0, pi] is turned into a turn about `reference`. For example, x to -y
  // about +z gives pi/2 at first, but x cross -y is -z, against the reference, so the result is 3
  // pi/2.
  double a = angleTo(o);
  if (cross(o).dot(reference) < 0) a = 2 * kPi - a;
  return normalizeAngle(a);
}

Vec3 Vec3::rotateBy(double angle, const Vec3& axis) const {
  return Matrix3d::rotation(angle, axis).applyVector(*this);
}

Matrix3d Matrix3d::from(const double* rows16) {
  Matrix3d r;
  // A null array gives the default matrix; otherwise the 16 values are read row by row.
  if (!rows16) return r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = rows16[i * 4 + j];
  return r;
}

Matrix3d Matrix3d::translation(const Vec3& v) {
  Matrix3d r;
  r.m[0][3] = v.x;
  r.m[1][3] = v.y;
  r.m[2][3] = v.z;
  return r;
}

Matrix3d Matrix3d::scaling(double f, const Point3& c) {
  Matrix3d r;
  for (int i = 0; i < 3; ++i) r.m[i][i] = f;
  // The translation is c(1 - f), so x' = c + f(x - c) and c stays put. For example, f = 2 about
  // (1, 0, 0) sends (2, 0, 0) to (3, 0, 0).
  r.m[0][3] = c.x * (1 - f);
  r.m[1][3] = c.y * (1 - f);
  r.m[2][3] = c.z * (1 - f);
  return r;
}

Matrix3d Matrix3d::rotation(double angle, const Vec3& axis, const Point3& c) {
  Vec3 u = axis.normal();
  Matrix3d r;
  // A zero axis gives the default matrix.
  if (u.isZero()) return r;
  double cs = std::cos(angle), sn = std::sin(angle), t = 1 - cs;
  // The upper 3x3 is the standard axis-angle rotation about the unit axis u.
  r.m[0][0] = t * u.x * u.x + cs;
  r.m[0][1] = t * u.x * u.y - sn * u.z;
  r.m[0][2] = t * u.x * u.z + sn * u.y;
  r.m[1][0] = t * u.x * u.y + sn * u.z;
  r.m[1][1] = t * u.y * u.y + cs;
  r.m[1][2] = t * u.y * u.z - sn * u.x;
  r.m[2][0] = t * u.x * u.z - sn * u.y;
  r.m[2][1] = t * u.y * u.z + sn * u.x;
  r.m[2][2] = t * u.z * u.z + cs;
  // The translation c - R c makes the centre a fixed point, so the turn is about c rather than the
  // world origin.
  Vec3 moved = r.applyVector(c);
  r.m[0][3] = c.x - moved.x;
  r.m[1][3] = c.y - moved.y;
  r.m[2][3] = c.z - moved.z;
  return r;
}

Matrix3d Matrix3d::mirroringInPlane(const Point3& p, const Vec3& normal) {
  Vec3 n = normal.normal();
  Matrix3d r;
  if (n.isZero()) return r;
  double nn[3] = {n.x, n.y, n.z};
  // The upper 3x3 is I - 2 n n^T, which reflects through the plane with unit normal n that passes
  // through the world origin.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0 : 0.0) - 2 * nn[i] * nn[j];
  double d = p.dot(n);
  // Adding 2 d n, with d = p.n, moves the mirror plane through p: x' = x - 2 (x.n - d) n, so every
  // point on the plane stays fixed.
  r.m[0][3] = 2 * d * n.x;
  r.m[1][3] = 2 * d * n.y;
  r.m[2][3] = 2 * d * n.z;
  return r;
}

// A scale of -1 about p sends x to 2p - x.
Matrix3d Matrix3d::mirroringInPoint(const Point3& p) { return scaling(-1, p); }

Matrix3d Matrix3d::mirroringInLine(const Point3& a, const Point3& b) {
  // A half turn about the line.
  return rotation(kPi, b - a, a);
}

Matrix3d Matrix3d::projection(const Point3& p, const Vec3& normal, const Vec3& dir) {
  Vec3 n = normal.normal();
  // A zero direction projects straight along the normal.
  Vec3 d = dir.isZero() ? n : dir;
  double dn = d.dot(n);
  Matrix3d r;
  // When the direction lies in the plane, no point along it meets the plane, so the default matrix
  // is returned.
  if (std::fabs(dn) <= kTol) return r;
  // x' = x - d * ((x - p).n / d.n)
  double dd[3] = {d.x, d.y, d.z}, nn[3] = {n.x, n.y, n.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0 : 0.0) - dd[i] * nn[j] / dn;
  // The constant part of the formula above, d (p.n) / d.n, becomes the translation column.
  double pn = p.dot(n) / dn;
  r.m[0][3] = d.x * pn;
  r.m[1][3] = d.y * pn;
  r.m[2][3] = d.z * pn;
  return r;
}

// Puts the axes into columns 0 to 2 and the origin into column 3, so the matrix maps local
// coordinates in this frame to world. The axes are used exactly as given and are not normalised.
Matrix3d Matrix3d::coordSystem(const Point3& o, const Vec3& x, const Vec3& y, const Vec3& z) {
  Matrix3d r;
  const Vec3* cols[3] = {&x, &y, &z};
  for (int j = 0; j < 3; ++j) {
    r.m[0][j] = cols[j]->x;
    r.m[1][j] = cols[j]->y;
    r.m[2][j] = cols[j]->z;
  }
  r.m[0][3] = o.x;
  r.m[1][3] = o.y;
  r.m[2][3] = o.z;
  return r;
}

Matrix3d Matrix3d::alignCoordSys(const Point3& fo, const Vec3& fx, const Vec3& fy, const Vec3& fz,
                                 const Point3& to, const Vec3& tx, const Vec3& ty, const Vec3& tz) {
  // Reads right to left: world to the `from` frame's local coordinates, then local to world
  // through the `to` frame. A singular `from` frame inverts to the default matrix, which leaves
  // only the `to` frame.
  return coordSystem(to, tx, ty, tz) * coordSystem(fo, fx, fy, fz).inverse();
}

Matrix3d Matrix3d::planeToWorld(const Vec3& normal, const Point3& p) {
  // The normal becomes z (world z when it is zero), x comes from the arbitrary-axis rule, and y =
  // z cross x gives a right-handed orthonormal frame with origin p.
  Vec3 z = normal.normal();
  if (z.isZero()) z = {0, 0, 1};
  Vec3 x = z.perpendicular();
  Vec3 y = z.cross(x).normal();
  return coordSystem(p, x, y, z);
}

Matrix3d Matrix3d::worldToPlane(const Vec3& normal, const Point3& p) {
  return planeToWorld(normal, p).inverse();
}

Matrix3d Matrix3d::rotateVecToVec(const Vec3& from, const Vec3& to) {
  Vec3 a = from.normal(), b = to.normal();
  if (a.isZero() || b.isZero()) return {};
  Vec3 axis = a.cross(b);
  double angle = a.angleTo(b);
  // Parallel unit vectors give a zero cross product. When they point the same way no turn is
  // needed, so the default matrix is returned.
  if (axis.isZero(1e-12)) {
    if (a.dot(b) > 0) return {};
    axis = a.perpendicular();  // opposite: half turn about any perpendicular
  }
  return rotation(angle, axis);
}

Matrix3d Matrix3d::operator*(const Matrix3d& o) const {
  Matrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      // Row i of this times column j of `o`, so the product applies `o` first and this second.
      for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

bool Matrix3d::operator==(const Matrix3d& o) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(m[i][j] - o.m[i][j]) > 1e-12) return false;
  return true;
}

Point3 Matrix3d::apply(const Point3& p) const {
  double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
  double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
  double z = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3];
  double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
  // Divides by w only for projective matrices. A w near zero skips the division, and a w within
  // 1e-15 of 1 skips it as well.
  if (std::fabs(w) > kTol && std::fabs(w - 1) > 1e-15) return {x / w, y / w, z / w};
  return {x, y, z};
}

Vec3 Matrix3d::applyVector(const Vec3& v) const {
  // Only the upper 3x3 is applied, so translation and the bottom row have no effect on directions.
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Reverses `coordSystem`: column 3 gives the origin, and columns 0 to 2 give the axes, with their
// lengths kept.
void Matrix3d::getCoordSystem(Point3& o, Vec3& x, Vec3& y, Vec3& z) const {
  o = translationPart();
  x = {m[0][0], m[1][0], m[2][0]};
  y = {m[0][1], m[1][1], m[2][1]};
  z = {m[0][2], m[1][2], m[2][2]};
}

namespace {
double det3(double a, double b, double c, double d, double e, double f, double g, double h,
            double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}
}  // namespace

// Laplace expansion along row 0, with each 3x3 minor built from the three columns other than j and
// given alternating signs.
double Matrix3d::det() const {
  double d = 0;
  for (int j = 0; j < 4; ++j) {
    int c[3], k = 0;
    for (int t = 0; t < 4; ++t)
      if (t != j) c[k++] = t;
    double minor = det3(m[1][c[0]], m[1][c[1]], m[1][c[2]], m[2][c[0]], m[2][c[1]], m[2][c[2]],
                        m[3][c[0]], m[3][c[1]], m[3][c[2]]);
    d += ((j % 2) ? -1 : 1) * m[0][j] * minor;
  }
  return d;
}

// Row-reduces the augmented block [M | I] until the left half is I, which leaves the inverse in
// the right half. `out` is written only on success.
bool Matrix3d::invert(Matrix3d& out, double tol) const {
  // Gauss-Jordan with partial pivoting.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m[i][j];
      a[i][j + 4] = (i == j) ? 1 : 0;
    }
  for (int col = 0; col < 4; ++col) {
    int piv = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
    // When the largest remaining pivot is within `tol`, the matrix is treated as singular.
    if (std::fabs(a[piv][col]) <= tol) return false;
    if (piv != col)
      for (int j = 0; j < 8; ++j) std::swap(a[piv][j], a[col][j]);
    double p = a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] /= p;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      if (f == 0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = a[i][j + 4];
  return true;
}

Matrix3d Matrix3d::inverse() const {
  Matrix3d r;
  // A singular matrix gives the default matrix instead of an error.
  if (!invert(r)) return {};
  return r;
}

Matrix3d Matrix3d::transposed() const {
  Matrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
  return r;
}

// Checks the three axis columns: none may be zero and each pair's unit directions must be
// perpendicular within `tol`. Their lengths may differ, and the translation is ignored.
bool Matrix3d::isScaledOrtho(double tol) const {
  Point3 o;
  Vec3 c[3];
  getCoordSystem(o, c[0], c[1], c[2]);
  for (int i = 0; i < 3; ++i) {
    if (c[i].isZero()) return false;
    for (int j = i + 1; j < 3; ++j)
      if (std::fabs(c[i].normal().dot(c[j].normal())) > tol) return false;
  }
  return true;
}

bool Matrix3d::isUniScaledOrtho(double tol) const {
  if (!isScaledOrtho(tol)) return false;
  Point3 o;
  Vec3 c[3];
  getCoordSystem(o, c[0], c[1], c[2]);
  double l = c[0].length();
  // The lengths must agree relative to the first column. For example, with `tol` = 1e-6 and a
  // first length of 2, the others may differ from it by at most 2e-6.
  return std::fabs(c[1].length() - l) <= tol * l && std::fabs(c[2].length() - l) <= tol * l;
}

double Matrix3d::scale() const {
  Point3 o;
  Vec3 c[3];
  getCoordSystem(o, c[0], c[1], c[2]);
  // The largest axis stretch. Axis lengths 1, 3 and 1 give 3.
  return std::max({c[0].length(), c[1].length(), c[2].length()});
}

double Matrix3d::norm() const {
  double r = 0;
  for (auto& row : m)
    for (double v : row) r = std::max(r, std::fabs(v));
  return r;
}

// Grows the box one coordinate at a time until it contains p.
void Extents3d::add(const Point3& p) {
  min.x = std::min(min.x, p.x);
  min.y = std::min(min.y, p.y);
  min.z = std::min(min.z, p.z);
  max.x = std::max(max.x, p.x);
  max.y = std::max(max.y, p.y);
  max.z = std::max(max.z, p.z);
}

void Extents3d::add(const Extents3d& e) {
  // An empty box is skipped, so its corners never enter this box.
  if (e.isEmpty()) return;
  add(e.min);
  add(e.max);
}

}  // namespace cad
