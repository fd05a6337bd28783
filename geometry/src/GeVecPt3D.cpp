/*
 * Provides a 3D point and vector with the usual arithmetic plus length, normalising, cross
 * product, scaling about a centre, rotations about the axes or about any axis, and angle measures.
 * Every method returns a new value except Normalize, which changes the object. Normalize and the
 * angle queries divide by a length, so a zero vector makes them produce NaN.
 */
#include "GeVecPt3D.h"

#include <cmath>
#include <numbers>

#include "morvask/xVariant.h"

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

// Angle of (c, other) measured from the c axis: acos(c/q) when the condition
// holds, else 2pi - acos(c/q), q the length of the projection.
double projectionAngle(double c, double other, bool useAcos)
{
    // q = 0, when both inputs are zero, gives acos(NaN) and so NaN. Otherwise the result lies in
    // [0, 2π].
    const double q = std::sqrt(c * c + other * other);
    const double a = std::acos(c / q);
    return useAcos ? a : kTwoPi - a;
}
}  // namespace

GeVecPt3D::GeVecPt3D(const double& x_, const double& y_, const double& z_) : x(x_), y(y_), z(z_) {}

GeVecPt3D::GeVecPt3D(const xPoint& p) : x(p.x), y(p.y), z(p.z) {}

GeVecPt3D GeVecPt3D::_X(const GeVecPt3D& v) const
{
    // Computes the cross product this × v; for this = (1,0,0) and v = (0,1,0) it returns (0,0,1).
    return GeVecPt3D(y * v.z - v.y * z, v.x * z - x * v.z, v.y * x - y * v.x);
}

double GeVecPt3D::Modul2() const { return x * x + y * y + z * z; }

double GeVecPt3D::Modul() const { return std::sqrt(x * x + y * y + z * z); }

void GeVecPt3D::Normalize()
{
    // A zero vector makes m zero and turns every component into NaN.
    const double m = Modul();
    x /= m;
    y /= m;
    z /= m;
}

bool GeVecPt3D::IsNear(const GeVecPt3D& v, const double& tolerance) const
{
    return std::abs(x - v.x) < tolerance && std::abs(y - v.y) < tolerance &&
           std::abs(z - v.z) < tolerance;
}

bool GeVecPt3D::HasTheSameDirection(const GeVecPt3D& v) const
{
    GeVecPt3D a = *this;
    GeVecPt3D b = v;
    a.Normalize();
    b.Normalize();
    // Opposite vectors return false. After normalising, each component must agree within 1e-8.
    return a.IsNear(b, 1e-8);
}

// asin of one component over the length gives the elevation from the named plane, in [−π/2, π/2].
double GeVecPt3D::AngleYZ() const { return std::asin(x / Modul()); }
double GeVecPt3D::AngleZX() const { return std::asin(y / Modul()); }
double GeVecPt3D::AngleXY() const { return std::asin(z / Modul()); }

// Each of these measures the projection on the named plane from the first axis, turning the
// right-handed way about the third axis. For (0, −1, 0), AngleX_XY gets acos(0) = π/2 with y < 0
// and returns 3π/2.
double GeVecPt3D::AngleX_XY() const { return projectionAngle(x, y, y >= 0); }
double GeVecPt3D::AngleY_XY() const { return projectionAngle(y, x, x <= 0); }
double GeVecPt3D::AngleY_YZ() const { return projectionAngle(y, z, z >= 0); }
double GeVecPt3D::AngleZ_YZ() const { return projectionAngle(z, y, y <= 0); }
double GeVecPt3D::AngleZ_ZX() const { return projectionAngle(z, x, x >= 0); }
double GeVecPt3D::AngleX_ZX() const { return projectionAngle(x, z, z <= 0); }

double GeVecPt3D::Angle(const GeVecPt3D& v) const
{
    double c = (x * v.x + y * v.y + z * v.z) / (v.Modul() * Modul());
    // Rounding may push the quotient of parallel vectors just past +-1.
    if (c > 1)
        c = 1;
    else if (c < -1)
        c = -1;
    return std::acos(c);
}

GeVecPt3D GeVecPt3D::Scale(double sx, double sy, double sz, const GeVecPt3D& c) const
{
    // Each coordinate moves away from the matching coordinate of c by its own factor, so c itself
    // stays fixed.
    return GeVecPt3D((x - c.x) * sx + c.x, (y - c.y) * sy + c.y, (z - c.z) * sz + c.z);
}

// These overloads take the cosine and sine ready-made, so a caller rotating many points can
// compute them once.
GeVecPt3D GeVecPt3D::RotateX(const double& a) const { return RotateX(std::cos(a), std::sin(a)); }

GeVecPt3D GeVecPt3D::RotateX(const double& c, const double& s) const
{
    return GeVecPt3D(x, y * c - z * s, y * s + z * c);
}

GeVecPt3D GeVecPt3D::RotateY(const double& a) const { return RotateY(std::cos(a), std::sin(a)); }

GeVecPt3D GeVecPt3D::RotateY(const double& c, const double& s) const
{
    return GeVecPt3D(x * c + z * s, y, z * c - x * s);
}

GeVecPt3D GeVecPt3D::RotateZ(const double& a) const { return RotateZ(std::cos(a), std::sin(a)); }

GeVecPt3D GeVecPt3D::RotateZ(const double& c, const double& s) const
{
    return GeVecPt3D(x * c - y * s, x * s + y * c, z);
}

GeVecPt3D GeVecPt3D::Rotate(double a, GeVecPt3D& k) const
{
    const double L = x * k.x + y * k.y + z * k.z;
    const GeVecPt3D along = k * L;
    const GeVecPt3D across = *this - along;
    // Splits the vector into its part along k and its part across k, and turns only the latter; k
    // is used without normalising, so it must be a unit vector. The cross term is subtracted, so
    // rotating (1,0,0) by π/2 about (0,0,1) gives (0,−1,0).
    return along + across * std::cos(a) - k._X(*this) * std::sin(a);
}

GeVecPt3D operator+(const GeVecPt3D& a, const GeVecPt3D& b)
{
    return GeVecPt3D(a.x + b.x, a.y + b.y, a.z + b.z);
}

GeVecPt3D operator-(const GeVecPt3D& a, const GeVecPt3D& b)
{
    return GeVecPt3D(a.x - b.x, a.y - b.y, a.z - b.z);
}

GeVecPt3D operator*(const GeVecPt3D& v, double f) { return GeVecPt3D(v.x * f, v.y * f, v.z * f); }

GeVecPt3D operator/(const GeVecPt3D& v, double f) { return GeVecPt3D(v.x / f, v.y / f, v.z / f); }
