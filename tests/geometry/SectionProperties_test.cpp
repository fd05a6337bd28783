#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "GeometryTestUtil.h"
#include "SectionProperties.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Simpson's rule over [a, b].
double simpson(const std::function<double(double)>& f, double a, double b, int n = 4000)
{
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

enum class Family { Y, X, XY };

// The boundary integrand of each family along a circle, per unit angle.
double arcIntegrand(Family f, int n, double s, GeVecPt3D c, double r, double t)
{
    const double x = c.x + r * std::cos(t), y = c.y + r * std::sin(t);
    const double dx = -r * std::sin(t), dy = r * std::cos(t);
    switch (f) {
    case Family::Y: return x * std::pow(y + s, n) * dy;
    case Family::X: return y * std::pow(x + s, n) * dx;
    default: return x * x / 2 * std::pow(y + s, n) * dy;
    }
}

double arcIntegral(Family f, int n, double s, GeVecPt3D c, double r, double a, double b, bool ccw)
{
    const double tol = 1e-8;
    switch (f) {
    case Family::Y: return arcIntegralY(n, s, c, r, a, b, ccw, tol);
    case Family::X: return arcIntegralX(n, s, c, r, a, b, ccw, tol);
    default: return arcIntegralXY(n, s, c, r, a, b, ccw, tol);
    }
}

struct ArcCase {
    Family family;
    int order;
    double tolerance;  // closed forms are exact; chord sums approximate
};

// The rectangle 0 <= x <= 10, 0 <= y <= 20 as a region with one piece.
GeRegion rectRegion(double x0, double y0, double x1, double y1, bool ccw = true)
{
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion rect = makeRect(x0, y0, x1, y1, ccw);
    rect.BuildOutline(&region);
    return region;
}

// The rolled angle B 25, b 16, t 3, r 3.5, r1 1 assembled from its pieces.
GeRegion angleFromPieces()
{
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion legH = makePoly({{0, 0, 0}, {16, 0, 0}, {16, 2, 0}, {15, 3, 0}, {0, 3, 0}});
    GePolyRegion legV = makePoly({{0, 3, 0}, {3, 3, 0}, {3, 24, 0}, {2, 25, 0}, {0, 25, 0}});
    GePolyRegion root = makePoly({{3, 3, 0}, {6.5, 3, 0}, {3, 6.5, 0}});
    GeArcLineRegion fillet({6.5, 6.5, 0}, false, 3.5, kPi, 3 * kPi / 2);
    GeArcLineRegion toeH({15, 2, 0}, true, 1, 0, kPi / 2);
    GeArcLineRegion toeV({2, 24, 0}, true, 1, 0, kPi / 2);
    for (GeRegion* p : std::initializer_list<GeRegion*>{&legH, &legV, &root, &fillet, &toeH, &toeV})
        p->BuildOutline(&region);
    region.built = true;
    return region;
}
}  // namespace

TEST(EdgeIntegrals, ArcClosedFormsMatchQuadrature)
{
    const ArcCase cases[] = {
        {Family::Y, 0, 1e-9},  {Family::Y, 1, 1e-9},  {Family::Y, 2, 1e-9},
        {Family::X, 0, 1e-9},  {Family::X, 1, 1e-9},  {Family::X, 2, 1e-9},
        {Family::XY, 0, 1e-9}, {Family::XY, 1, 1e-9},
        // Chord sums (100 steps, 10 for XY) only approximate the arc.
        {Family::Y, 3, 5e-3},  {Family::X, 4, 3e-2},  {Family::XY, 2, 6e-2},
    };
    const GeVecPt3D c(1.5, -2, 0);
    const double r = 3, s = 0.7;
    for (const auto& [a, b] : {std::pair{0.3, 2.5}, std::pair{-1.0, 4.0}, std::pair{5.5, 7.0}}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << int(k.family) << " order " << k.order << " from " << a);
            const double expected =
                simpson([&](double t) { return arcIntegrand(k.family, k.order, s, c, r, t); }, a, b);
            const double got = arcIntegral(k.family, k.order, s, c, r, a, b, true);
            EXPECT_NEAR(got, expected, k.tolerance * std::max(1.0, std::abs(expected)));
            EXPECT_DOUBLE_EQ(arcIntegral(k.family, k.order, s, c, r, a, b, false), -got);
        }
    }
}

TEST(EdgeIntegrals, StraightEdgesRunFromSecondPointToFirst)
{
    const double tol = 1e-8;
    // x = 2 from y = 0 to y = 3: integral of x dy is 6; reversed -6.
    EXPECT_DOUBLE_EQ(lineIntegralY(0, 0, {2, 3, 0}, {2, 0, 0}, tol), 6);
    EXPECT_DOUBLE_EQ(lineIntegralY(0, 0, {2, 0, 0}, {2, 3, 0}, tol), -6);
    // integral of y dx along y = 4 from x = 1 to 3 is 8.
    EXPECT_DOUBLE_EQ(lineIntegralX(0, 0, {3, 4, 0}, {1, 4, 0}, tol), 8);
    // An edge whose integration variable changes by no more than the tolerance contributes 0.
    EXPECT_EQ(lineIntegralY(0, 0, {5, 1e-8, 0}, {0, 0, 0}, tol), 0);
    EXPECT_EQ(lineIntegralXY(1, 0, {5, 1e-8, 0}, {0, 0, 0}, tol), 0);
    EXPECT_EQ(lineIntegralX(0, 0, {1e-8, 5, 0}, {0, 0, 0}, tol), 0);
}

TEST(EdgeIntegrals, PolygonMomentsOfEveryOrder)
{
    // Over the rectangle [0, 2] x [0, 3]: integral of y^n is 2*3^(n+1)/(n+1),
    // of x^n (negated by the X family) 3*2^(n+1)/(n+1), of x*y^n 2*3^(n+1)/(n+1).
    GePolyRegion rect = makeRect(0, 0, 2, 3);
    for (int n = 0; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(rect.IntegrateY(n, 0, 0), 2 * std::pow(3.0, n + 1) / (n + 1), 1e-9);
        EXPECT_NEAR(rect.IntegrateX(n, 0, 0), -3 * std::pow(2.0, n + 1) / (n + 1), 1e-9);
        EXPECT_NEAR(rect.IntegrateXY(n, 0, 0), 2 * std::pow(3.0, n + 1) / (n + 1), 1e-9);
    }
}

TEST(SectionProperties, Rectangle)
{
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        GeRegion g = rectRegion(0, 0, 10, 20, ccw);
        calcSectionProperties(g);
        EXPECT_NEAR(g.area, 200, 1e-9);
        EXPECT_NEAR(g.centroidX, 5, 1e-9);
        EXPECT_NEAR(g.centroidY, 10, 1e-9);
        EXPECT_NEAR(g.Ix, 10 * 8000 / 12.0, 1e-7);
        EXPECT_NEAR(g.Iy, 20 * 1000 / 12.0, 1e-7);
        EXPECT_NEAR(g.Ixy, 0, 1e-7);
        EXPECT_NEAR(g.WxTop, g.Ix / 10, 1e-7);
        EXPECT_NEAR(g.WxBottom, g.Ix / 10, 1e-7);
        EXPECT_NEAR(g.WyLeft, g.Iy / 5, 1e-7);
        EXPECT_NEAR(g.WyRight, g.Iy / 5, 1e-7);
        EXPECT_NEAR(g.plasticAxisY, 10, 1e-7);
        EXPECT_NEAR(g.plasticAxisX, 5, 1e-7);
        EXPECT_NEAR(g.Zpx, 10 * 400 / 4.0, 1e-6);
        EXPECT_NEAR(g.Zpy, 20 * 100 / 4.0, 1e-6);
        EXPECT_NEAR(g.perimeter, 60, 1e-9);
        EXPECT_NEAR(g.principalAngle, 0, 1e-7);
        EXPECT_NEAR(g.Imax, g.Ix, 1e-6);
        EXPECT_NEAR(g.Imin, g.Iy, 1e-6);
    }
}

TEST(SectionProperties, SquareHasPrincipalAngle45)
{
    GeRegion g = rectRegion(0, 0, 10, 10);
    calcSectionProperties(g);
    EXPECT_NEAR(g.area, 100, 1e-9);
    EXPECT_NEAR(g.Ix, 833.3333333, 1e-6);
    EXPECT_NEAR(g.Iy, 833.3333333, 1e-6);
    EXPECT_EQ(g.principalAngle, 45);
    EXPECT_NEAR(g.Imax, 833.3333333, 1e-6);
    EXPECT_NEAR(g.Imin, 833.3333333, 1e-6);
    EXPECT_NEAR(g.Zpx, 250, 1e-6);
    EXPECT_NEAR(g.Zpy, 250, 1e-6);
    EXPECT_NEAR(g.perimeter, 40, 1e-9);
}

TEST(SectionProperties, ProductMomentCarriesTraversalSign)
{
    // An L of two rectangles has a non-zero product moment.
    auto lShape = [](bool ccw) {
        GeRegion g(true, GeVecPt3D(), 0);
        GePolyRegion a = makeRect(0, 0, 12, 2, ccw);
        GePolyRegion b = makeRect(0, 2, 2, 10, ccw);
        a.BuildOutline(&g);
        b.BuildOutline(&g);
        calcSectionProperties(g);
        return g;
    };
    const GeRegion ccw = lShape(true), cw = lShape(false);
    EXPECT_NEAR(ccw.area, 40, 1e-9);
    EXPECT_NEAR(cw.area, 40, 1e-9);
    EXPECT_NEAR(cw.Ix, ccw.Ix, 1e-7);
    EXPECT_LT(ccw.Ixy, -1);
    EXPECT_NEAR(cw.Ixy, -ccw.Ixy, 1e-7);
    EXPECT_NEAR(cw.principalAngle, -ccw.principalAngle, 1e-7);
}

TEST(SectionProperties, ConcaveFilletRemovesSegmentArea)
{
    GeRegion g = rectRegion(0, 0, 10, 10);
    GeArcLineRegion fillet({10, 10, 0}, false, 4, kPi, 3 * kPi / 2);
    fillet.BuildOutline(&g);
    calcSectionProperties(g);
    const double segment = 16 * (kPi / 4 - 0.5);
    EXPECT_NEAR(g.area, 100 - segment, 1e-9);
}

TEST(SectionProperties, AngleAssembledFromPieces)
{
    GeRegion g = angleFromPieces();
    calcSectionProperties(g);
    EXPECT_NEAR(g.area, 116.1997, 1e-4);
    EXPECT_NEAR(g.centroidX, 4.2079, 1e-4);
    EXPECT_NEAR(g.centroidY, 8.6061, 1e-4);
    EXPECT_NEAR(g.perimeter, 79.6394, 1e-4);
    EXPECT_NEAR(g.Ix, 7040.947, 1e-3);
    EXPECT_NEAR(g.Iy, 2220.134, 1e-3);
    EXPECT_NEAR(g.Ixy, -2233.277, 1e-3);
    EXPECT_NEAR(g.principalAngle, 21.4078, 1e-4);
    EXPECT_NEAR(g.Imax, 7916.509, 1e-3);
    EXPECT_NEAR(g.Imin, 1344.573, 1e-3);
    EXPECT_NEAR(g.WxTop, 429.486, 1e-3);
    EXPECT_NEAR(g.WxBottom, 818.132, 1e-3);
    EXPECT_NEAR(g.WyRight, 188.274, 1e-3);
    EXPECT_NEAR(g.WyLeft, 527.607, 1e-3);
    EXPECT_NEAR(g.plasticAxisY, 5.5746, 1e-4);
    EXPECT_NEAR(g.plasticAxisX, 2.3242, 1e-4);
    EXPECT_NEAR(g.Zpx, 771.552, 1e-3);
    EXPECT_NEAR(g.Zpy, 353.936, 1e-3);
}

TEST(SectionProperties, BuildsOutlineOnlyWhenNotBuilt)
{
    // A polygon computed on its own builds into itself.
    GePolyRegion rect = makeRect(0, 0, 4, 2);
    calcSectionProperties(rect);
    EXPECT_NEAR(rect.area, 8, 1e-12);
    EXPECT_EQ(rect.children.size(), 1u);
    EXPECT_EQ(rect.outlineLines.size(), 4u);
}

TEST(SectionProperties, EmptyRegionHasZeroAreaAndMoments)
{
    GeRegion g(true, GeVecPt3D(), 0);
    calcSectionProperties(g);
    EXPECT_EQ(g.area, 0);
    EXPECT_EQ(g.Ix, 0);
    EXPECT_EQ(g.Iy, 0);
    EXPECT_EQ(g.perimeter, 0);
}

TEST(CentroidSearch, FailedSearchKeepsPreviousValue)
{
    GeRegion g = rectRegion(0, 0, 10, 20);
    double result = 123;
    EXPECT_FALSE(centroidSearchY(g, 30, 40, 1e-8, 0, result));
    EXPECT_EQ(result, 123);
    EXPECT_TRUE(centroidSearchY(g, -1, 21, 1e-8, 0, result));
    EXPECT_NEAR(result, 10, 1e-9);
    // Past the depth limit the midpoint of the interval is taken at once.
    EXPECT_TRUE(centroidSearchX(g, 2, 3, 1e-8, 200, result));
    EXPECT_EQ(result, 2.5);
}

TEST(CentroidSearch, UnshrinkableIntervalStopsAtDepthLimit)
{
    // At 2^40 the interval cannot get narrower than the tolerance.
    const double far = std::ldexp(1.0, 40);
    GeRegion g = rectRegion(0, far, 10, far + 10);
    double result = 0;
    EXPECT_TRUE(centroidSearchY(g, far - 3, far + 17, 1e-12, 0, result));
    EXPECT_NEAR(result, far + 5, 1e-3);
}

TEST(FirstMoments, AboveBelowRightLeft)
{
    GeRegion g = rectRegion(0, 0, 10, 20);
    EXPECT_NEAR(firstMomentAbove(g, 10), 10 * 100 / 2.0, 1e-9);
    EXPECT_NEAR(firstMomentBelow(g, 10), 500, 1e-9);
    EXPECT_NEAR(firstMomentAbove(g, 15), 10 * 25 / 2.0, 1e-9);
    EXPECT_NEAR(firstMomentRight(g, 5), 20 * 25 / 2.0, 1e-9);
    EXPECT_NEAR(firstMomentLeft(g, 2), 20 * 4 / 2.0, 1e-9);
}

// Faults mended: bisections that never ended and degenerate input.
TEST(SectionPropertiesRobustness, PlasticAxisSearchEndsFarFromOrigin)
{
    // From 2^26 on the interval cannot shrink below 1e-8 and the areas on the
    // two sides never agree to 1e-8: the bisection used to loop forever. It
    // now stops with the midpoint of its last interval, one step from the axis.
    for (int e : {26, 30, 40}) {
        SCOPED_TRACE(e);
        const double far = std::ldexp(1.0, e);
        const double step = std::ldexp(1.0, e - 52);
        GeRegion g = rectRegion(0, far, 10, far + 20);
        calcSectionProperties(g);
        EXPECT_NEAR(g.area, 200, 1e-6 * step * 1e8);
        EXPECT_NEAR(g.plasticAxisY, far + 10, 4 * step);
        EXPECT_NEAR(g.plasticAxisX, 5, 1e-8);
    }
}

TEST(SectionPropertiesRobustness, InfiniteDimensionEnds)
{
    GeRegion g = rectRegion(0, 0, 10, INFINITY);
    calcSectionProperties(g);  // values undefined; it must return
    GeRegion h = rectRegion(0, 0, NAN, 5);
    calcSectionProperties(h);
    SUCCEED();
}

TEST(SectionPropertiesRobustness, DegenerateGeometry)
{
    // Zero-radius fillet: the rectangle's properties, all finite.
    GeRegion g = rectRegion(0, 0, 10, 20);
    GeArcLineRegion fillet({5, 5, 0}, false, 0, kPi, 3 * kPi / 2);
    fillet.BuildOutline(&g);
    calcSectionProperties(g);
    EXPECT_NEAR(g.area, 200, 1e-9);
    EXPECT_NEAR(g.Ix, 10 * 8000 / 12.0, 1e-7);
    EXPECT_NEAR(g.perimeter, 60, 1e-9);

    // Coincident vertices, zero thickness: zero area, no crash.
    GeRegion flat(true, GeVecPt3D(), 0);
    GePolyRegion dot = makePoly({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}});
    GePolyRegion sliver = makeRect(0, 0, 10, 0);
    dot.BuildOutline(&flat);
    sliver.BuildOutline(&flat);
    calcSectionProperties(flat);
    EXPECT_EQ(flat.area, 0);

    // Negative dimensions: a clockwise rectangle, same magnitudes.
    GeRegion neg = rectRegion(0, 0, -10, 20);
    calcSectionProperties(neg);
    EXPECT_NEAR(neg.area, 200, 1e-9);
    EXPECT_NEAR(neg.centroidX, -5, 1e-9);
}
