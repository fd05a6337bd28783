/*
 * Exercises the 3-D vector type: construction from coordinates or an xPoint, arithmetic and cross
 * product, per-coordinate nearness and direction matching. It also covers the angles it measures
 * in coordinate planes and between vectors, rotations about an axis or a coordinate axis, and
 * scaling about a point. Results are compared per coordinate within a tolerance, so small rounding
 * in the trigonometric methods passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeVecPt3D.h"
#include "morvask/xVariant.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Compares each coordinate separately with the same tolerance, 1e-12 unless one is given.
void expectVec(const GeVecPt3D& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}
}  // namespace

TEST(GeVecPt3D, ConstructionAndArithmetic)
{
    expectVec(GeVecPt3D(), 0, 0, 0);
    // Two coordinates leave z at 0.
    expectVec(GeVecPt3D(1, 2), 1, 2, 0);
    xPoint p(L"p", 1.5, -2, 3);
    expectVec(GeVecPt3D(p), 1.5, -2, 3);

    const GeVecPt3D a(1, 2, 3), b(4, -5, 6);
    expectVec(a + b, 5, -3, 9);
    expectVec(a - b, -3, 7, -3);
    expectVec(a * 2, 2, 4, 6);
    expectVec(a / 2, 0.5, 1, 1.5);
    // (2*6 - (-5)*3, 4*3 - 1*6, (-5)*1 - 2*4)
    expectVec(a._X(b), 27, 6, -13);
    EXPECT_DOUBLE_EQ(a.Modul2(), 14);
    EXPECT_DOUBLE_EQ(a.Modul(), std::sqrt(14.0));
    GeVecPt3D n(3, 0, 4);
    n.Normalize();
    expectVec(n, 0.6, 0, 0.8);
}

TEST(GeVecPt3D, IsNearIsPerCoordinateAndStrict)
{
    const GeVecPt3D p(1, 1, 1);
    // Every coordinate must differ by strictly less than the tolerance: a difference of exactly
    // 0.5 fails, while (1.49, 1.49, 1.49) passes though its distance is about 0.85.
    EXPECT_FALSE(p.IsNear(GeVecPt3D(1.5, 1, 1), 0.5));
    EXPECT_TRUE(p.IsNear(GeVecPt3D(1.49, 1.49, 1.49), 0.5));  // distance > 0.5
    EXPECT_FALSE(p.IsNear(GeVecPt3D(1, 1, 0.4), 0.5));
}

TEST(GeVecPt3D, SameDirection)
{
    EXPECT_TRUE(GeVecPt3D(2, 0, 0).HasTheSameDirection(GeVecPt3D(5, 0, 0)));
    EXPECT_FALSE(GeVecPt3D(1, 0, 0).HasTheSameDirection(GeVecPt3D(-1, 0, 0)));
    EXPECT_TRUE(GeVecPt3D(1, 1, 0).HasTheSameDirection(GeVecPt3D(3, 3, 0)));
    // A zero vector has no direction: no crash, no match.
    EXPECT_FALSE(GeVecPt3D().HasTheSameDirection(GeVecPt3D(1, 0, 0)));
}

// Pairs a vector with a pointer to one of its angle-returning const methods and the angle
// expected.
struct ProjectionCase {
    GeVecPt3D v;
    double (GeVecPt3D::*fn)() const;
    double expected;
};

TEST(GeVecPt3D, ProjectionAngles)
{
    // Angles fall in [0, 2*pi): AngleX_XY turns from +x toward +y and ignores z, AngleY_XY from +y
    // toward -x, AngleY_YZ from +y toward +z, AngleZ_YZ from +z toward -y, AngleZ_ZX from +z
    // toward +x and AngleX_ZX from +x toward -z.
    const ProjectionCase cases[] = {
        {{1, 0, 5}, &GeVecPt3D::AngleX_XY, 0},
        {{0, -1, 0}, &GeVecPt3D::AngleX_XY, 3 * kPi / 2},
        {{-1, 0, 0}, &GeVecPt3D::AngleX_XY, kPi},
        {{0, 1, 0}, &GeVecPt3D::AngleX_XY, kPi / 2},
        {{-1, 0, 0}, &GeVecPt3D::AngleY_XY, kPi / 2},
        {{1, 0, 0}, &GeVecPt3D::AngleY_XY, 2 * kPi - kPi / 2},
        {{0, 1, 0}, &GeVecPt3D::AngleY_XY, 0},
        {{0, 0, 1}, &GeVecPt3D::AngleY_YZ, kPi / 2},
        {{0, 0, -1}, &GeVecPt3D::AngleY_YZ, 3 * kPi / 2},
        {{0, 1, 0}, &GeVecPt3D::AngleZ_YZ, 3 * kPi / 2},
        {{0, -1, 0}, &GeVecPt3D::AngleZ_YZ, kPi / 2},
        {{1, 0, 0}, &GeVecPt3D::AngleZ_ZX, kPi / 2},
        {{-1, 0, 0}, &GeVecPt3D::AngleZ_ZX, 3 * kPi / 2},
        {{0, 0, -1}, &GeVecPt3D::AngleX_ZX, kPi / 2},
        {{0, 0, 1}, &GeVecPt3D::AngleX_ZX, 3 * kPi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        EXPECT_NEAR((c.v.*c.fn)(), c.expected, 1e-12);
    }
}

TEST(GeVecPt3D, PlaneAnglesAndAngleBetween)
{
    // |v| = 2, so the angle between v and each plane is asin(1/2) = pi/6 for YZ and ZX and
    // asin(sqrt(2)/2) = pi/4 for XY.
    const GeVecPt3D v(1, 1, std::sqrt(2.0));
    EXPECT_NEAR(v.AngleYZ(), kPi / 6, 1e-12);
    EXPECT_NEAR(v.AngleZX(), kPi / 6, 1e-12);
    EXPECT_NEAR(v.AngleXY(), kPi / 4, 1e-12);
    EXPECT_NEAR(GeVecPt3D(1, 0, 0).Angle(GeVecPt3D(0, 2, 0)), kPi / 2, 1e-12);
    EXPECT_NEAR(GeVecPt3D(1, 0, 0).Angle(GeVecPt3D(-3, 0, 0)), kPi, 1e-12);
    // Parallel vectors whose quotient rounds past 1 still give 0, not NaN.
    const GeVecPt3D w(0.1, 0.2, 0.3);
    EXPECT_FALSE(std::isnan(w.Angle(w * 3)));
    EXPECT_NEAR(w.Angle(w * 3), 0, 1e-7);
}

TEST(GeVecPt3D, Rotations)
{
    const double a = 0.7;
    GeVecPt3D k(0, 0, 1);
    expectVec(GeVecPt3D(0, 0, 3).Rotate(a, k), 0, 0, 3);
    // Rotate turns clockwise about k seen from its tip, so it matches RotateZ with the angle
    // negated.
    expectVec(GeVecPt3D(1, 0, 0).Rotate(a, k), std::cos(a), -std::sin(a), 0);
    const GeVecPt3D p(1.5, -2, 0.5);
    const GeVecPt3D r = p.Rotate(a, k), rz = p.RotateZ(-a);
    expectVec(r, rz.x, rz.y, rz.z);
    // Rotation keeps the length for any angle, negative or past pi included.
    for (double angle : {0.1, 1.0, 2.5, 4.0, -3.0})
        EXPECT_NEAR(GeVecPt3D(1, 0, 0).Rotate(angle, k).Modul(), 1, 1e-12);

    // The single-angle coordinate rotations turn counter-clockwise: x toward y, y toward z, z
    // toward x.
    expectVec(GeVecPt3D(1, 0, 0).RotateZ(kPi / 2), 0, 1, 0);
    expectVec(GeVecPt3D(0, 1, 0).RotateX(kPi / 2), 0, 0, 1);
    expectVec(GeVecPt3D(0, 0, 1).RotateY(kPi / 2), 1, 0, 0);
    // The cosine/sine forms take the numbers as given.
    expectVec(GeVecPt3D(1, 0, 0).RotateZ(2.0, 0.0), 2, 0, 0);
    expectVec(GeVecPt3D(0, 1, 0).RotateX(0.0, 3.0), 0, 0, 3);
    // RotateY maps x to x*cos + z*sin and z to z*cos - x*sin, so (1, 0, 0) with sine 1 lands on
    // (0, 0, -1).
    expectVec(GeVecPt3D(1, 0, 0).RotateY(0.0, 1.0), 0, 0, -1);
}

TEST(GeVecPt3D, ScaleAboutPoint)
{
    const GeVecPt3D c(1, 2, 3);
    expectVec(c.Scale(2, 2, 2, c), 1, 2, 3);
    // Each offset from c is multiplied by its own factor: (1, 0, -1) becomes (2, 0, -4), and
    // adding c back gives (3, 2, -1).
    expectVec(GeVecPt3D(2, 2, 2).Scale(2, 3, 4, c), 3, 2, -1);
}
