#pragma once
// Points, vectors, 4 x 4 transformation matrices, planes and extents of the
// CAD host. Plain value types; nothing here throws.
#include <cmath>

#include "QbcadApi.h"

namespace cad {

// Global geometric tolerance: points closer than this are equal, vectors
// shorter than this are zero.
inline constexpr double kTol = 1e-10;
// Tolerance for "point lies on a curve" tests.
inline constexpr double kPointTol = 1e-7;
inline constexpr double kPi = 3.141592653589793;

struct QBCAD_API Vec3 {
  double x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(double x_, double y_, double z_ = 0) : x(x_), y(y_), z(z_) {}
  // From three doubles (x, y, z); null gives the origin.
  static Vec3 from(const double* p) { return p ? Vec3(p[0], p[1], p[2]) : Vec3(); }
  void to(double* out) const { out[0] = x; out[1] = y; out[2] = z; }

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  bool operator==(const Vec3&) const = default;

  double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 cross(const Vec3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  double lengthSq() const { return x * x + y * y + z * z; }
  bool isZero(double tol = kTol) const { return length() <= tol; }
  // Unit vector; the zero vector stays zero.
  Vec3 normal() const {
    double l = length();
    return l > kTol ? *this / l : Vec3();
  }
  double distanceTo(const Vec3& o) const { return (*this - o).length(); }
  bool isEqualTo(const Vec3& o, double tol = kPointTol) const { return distanceTo(o) <= tol; }
  // A unit vector perpendicular to this one (the arbitrary-axis rule used for
  // entity coordinate systems: x axis of the plane with this normal).
  Vec3 perpendicular() const;
  // Angle from this vector to another, in [0, pi].
  double angleTo(const Vec3& o) const;
  // Angle from this vector to another measured counter-clockwise about the
  // reference axis, in [0, 2 pi).
  double angleTo(const Vec3& o, const Vec3& reference) const;
  // This vector rotated by the angle about the axis (right-hand rule).
  Vec3 rotateBy(double angle, const Vec3& axis) const;
};

using Point3 = Vec3;

struct QBCAD_API Matrix3d {
  // Row-major; the translation is the last column, rows[3] = (0, 0, 0, 1).
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix3d identity() { return {}; }
  // From 16 doubles, rows one after another; null gives the identity.
  static Matrix3d from(const double* rows16);
  static Matrix3d translation(const Vec3& v);
  static Matrix3d scaling(double factor, const Point3& center = Point3());
  static Matrix3d rotation(double angle, const Vec3& axis, const Point3& center = Point3());
  static Matrix3d mirroringInPlane(const Point3& planePoint, const Vec3& planeNormal);
  static Matrix3d mirroringInPoint(const Point3& point);
  static Matrix3d mirroringInLine(const Point3& linePoint1, const Point3& linePoint2);
  // Parallel projection onto the plane along the direction.
  static Matrix3d projection(const Point3& planePoint, const Vec3& planeNormal, const Vec3& direction);
  // Maps the world coordinate system onto the given one (origin and axes as
  // the columns).
  static Matrix3d coordSystem(const Point3& origin, const Vec3& x, const Vec3& y, const Vec3& z);
  // Carries the first coordinate system onto the second.
  static Matrix3d alignCoordSys(const Point3& fromOrigin, const Vec3& fromX, const Vec3& fromY,
                                const Vec3& fromZ, const Point3& toOrigin, const Vec3& toX,
                                const Vec3& toY, const Vec3& toZ);
  // Plane coordinates of the plane with the normal (origin at planePoint,
  // axes by the arbitrary-axis rule) to world, and back.
  static Matrix3d planeToWorld(const Vec3& normal, const Point3& planePoint = Point3());
  static Matrix3d worldToPlane(const Vec3& normal, const Point3& planePoint = Point3());
  // The rotation that turns direction `from` into direction `to`.
  static Matrix3d rotateVecToVec(const Vec3& from, const Vec3& to);

  double* operator[](int row) { return m[row]; }
  const double* operator[](int row) const { return m[row]; }
  Matrix3d operator*(const Matrix3d& o) const;
  bool operator==(const Matrix3d& o) const;

  Point3 apply(const Point3& p) const;        // as a point
  Vec3 applyVector(const Vec3& v) const;      // as a displacement (no translation)
  Vec3 translationPart() const { return {m[0][3], m[1][3], m[2][3]}; }
  void getCoordSystem(Point3& origin, Vec3& x, Vec3& y, Vec3& z) const;

  double det() const;
  bool isSingular(double tol = kTol) const { return std::fabs(det()) <= tol; }
  // Inverse; false (and this matrix left alone) when singular.
  bool invert(Matrix3d& out, double tol = kTol) const;
  Matrix3d inverse() const;  // identity when singular
  Matrix3d transposed() const;
  // Columns of the upper 3 x 3 part orthogonal and of one length (uniform)
  // or of any length (scaled).
  bool isUniScaledOrtho(double tol = 1e-9) const;
  bool isScaledOrtho(double tol = 1e-9) const;
  // The largest column length of the upper 3 x 3 part.
  double scale() const;
  // The largest absolute element.
  double norm() const;
};

struct QBCAD_API Plane {
  Point3 origin;
  Vec3 normal{0, 0, 1};
  double distanceTo(const Point3& p) const { return (p - origin).dot(normal.normal()); }
  Point3 project(const Point3& p) const { return p - normal.normal() * distanceTo(p); }
};

// Axis-aligned box; starts empty.
struct QBCAD_API Extents3d {
  Point3 min{1e300, 1e300, 1e300};
  Point3 max{-1e300, -1e300, -1e300};
  bool isEmpty() const { return min.x > max.x; }
  void add(const Point3& p);
  void add(const Extents3d& e);
};

// Normalises an angle into [0, 2 pi).
QBCAD_API double normalizeAngle(double a);

}  // namespace cad
