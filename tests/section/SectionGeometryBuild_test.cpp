// The section library's own build of the region code: the centroid search on
// the extents with tolerance 1e-10, first moments of any order, the outline-only
// drawing of the base region and the three-parameter C shape.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GeCShapeRegion.h"
#include "GeCircleRegion.h"
#include "GePolyRegion.h"
#include "GeRectRegion.h"
#include "GeRegion.h"
#include "GeXmlRegion.h"
#include "SectionProperties.h"

namespace {

struct CountingDrawable : IDrawable {
    int lines = 0, arcs = 0, circles = 0, texts = 0, points = 0, others = 0;
    void drawLine(const BeLine&) override { ++lines; }
    void drawArc(const BeArc&) override { ++arcs; }
    void drawCircle(const BeArc&) override { ++circles; }
    void drawText(const BeText&) override { ++texts; }
    void drawPrimitive(const BeBase&) override { ++others; }
    void drawPoint(const BePoint&) override { ++points; }
};

TEST(SectionGeometryBuild, SquareAndCircleHavePrincipalAngle45)
{
    GeRectRegion square(30, 30);
    calcSectionProperties(square);
    EXPECT_EQ(square.principalAngle, 45);
    EXPECT_NEAR(square.Imax, square.Imin, 1e-6);

    GeCircleRegion circle(GeVecPt3D(), 20);
    calcSectionProperties(circle);
    EXPECT_EQ(circle.principalAngle, 45);
    EXPECT_TRUE(std::isfinite(circle.Imax));
}

TEST(SectionGeometryBuild, RectangleCentroidIsTheMiddleOfItsExtents)
{
    GeRectRegion rect(20, 40);
    rect.basePoint = GeVecPt3D(7, -3, 0);
    calcSectionProperties(rect);
    EXPECT_NEAR(rect.centroidX, 7, 1e-12);
    EXPECT_NEAR(rect.centroidY, -3, 1e-12);
    EXPECT_GE(rect.centroidY, rect.minY);
    EXPECT_LE(rect.centroidY, rect.maxY);
    EXPECT_NEAR(rect.Ix, 40.0 * 20 * 20 * 20 / 12, 1e-6);
    EXPECT_NEAR(rect.Zpx, 40.0 * 20 * 20 / 4, 1e-6);
}

TEST(SectionGeometryBuild, TriangleCentroidIsFoundToTheFinerTolerance)
{
    GePolyRegion tri(true);
    tri.vertices = {GeVecPt3D(0, 0, 0), GeVecPt3D(30, 0, 0), GeVecPt3D(0, 90, 0)};
    calcSectionProperties(tri);
    EXPECT_NEAR(tri.centroidY, 30, 1e-9);
    EXPECT_NEAR(tri.centroidX, 10, 1e-9);
}

TEST(SectionGeometryBuild, FailedSearchLeavesTheAxis)
{
    GeRectRegion rect(10, 10);
    calcSectionProperties(rect);
    // Both ends above the centroid: the moments have the same sign.
    double axis = 123;
    EXPECT_FALSE(centroidSearchY(rect, 1, 4, 1e-10, 0, axis));
    EXPECT_EQ(axis, 123);
    EXPECT_FALSE(centroidSearchX(rect, -4, -1, 1e-10, 0, axis));
    EXPECT_EQ(axis, 123);
}

TEST(SectionGeometryBuild, SearchFarFromTheOriginEndsAtTheDepthBound)
{
    // At 3e6 neighbouring doubles lie more than 1e-10 apart, so the interval
    // around the triangle's centroid (a third of its height, not a binary
    // fraction) cannot shrink below the tolerance: the depth bound ends it.
    const double o = 3e6;
    GePolyRegion tri(true);
    tri.vertices = {GeVecPt3D(o, o, 0), GeVecPt3D(o + 30, o, 0), GeVecPt3D(o, o + 90, 0)};
    calcSectionProperties(tri);
    EXPECT_NEAR(tri.centroidY, o + 30, 1e-6);
    EXPECT_NEAR(tri.centroidX, o + 10, 1e-6);
}

TEST(SectionGeometryBuild, FirstMomentsTakeTheOrder)
{
    GeRectRegion rect(20, 40);  // x -20..20, y -10..10
    calcSectionProperties(rect);
    EXPECT_NEAR(firstMomentAbove(rect, 5, 0), 200, 1e-9);
    EXPECT_NEAR(firstMomentAbove(rect, 5, 1), 500, 1e-9);
    EXPECT_NEAR(firstMomentRight(rect, 10, 0), 200, 1e-9);
    EXPECT_NEAR(firstMomentRight(rect, 10, 1), 1000, 1e-9);
    EXPECT_NEAR(firstMomentAbove(rect, 10, 1), 0, 1e-9);
    // Below the section: the whole area, and a first moment about the
    // centroidal axis of zero.
    EXPECT_NEAR(firstMomentAbove(rect, -10, 0), 800, 1e-9);
    EXPECT_NEAR(firstMomentAbove(rect, -10, 1) - 800 * 10, 0, 1e-6);
}

TEST(SectionGeometryBuild, BaseRegionDrawsOnlyItsLinesAndArcs)
{
    GeRegion plain(true, GeVecPt3D(), 0);
    CountingDrawable none;
    plain.Draw(none);
    EXPECT_EQ(none.lines + none.arcs + none.circles + none.texts + none.points + none.others, 0);

    GeXmlRegion composed;
    composed.subRegions.emplace_back(new GeRectRegion(20, 40));
    calcSectionProperties(composed);
    CountingDrawable outline;
    composed.Draw(outline);
    EXPECT_EQ(outline.lines, 4);  // no centroidal axes
    EXPECT_EQ(outline.points, 0);  // no origin mark
    EXPECT_EQ(outline.arcs, 0);

    GeXmlRegion round;
    round.subRegions.emplace_back(new GeCircleRegion(GeVecPt3D(), 10));
    calcSectionProperties(round);
    CountingDrawable arcs;
    round.Draw(arcs);
    EXPECT_EQ(arcs.lines, 0);
    EXPECT_EQ(arcs.points, 0);
    EXPECT_GT(arcs.arcs, 0);
}

TEST(SectionGeometryBuild, ThreeParameterCShape)
{
    GeCShapeRegion c(150, 50, 2);
    EXPECT_EQ(c.h, 150);
    EXPECT_EQ(c.b, 50);
    EXPECT_EQ(c.t, 2);
    calcSectionProperties(c);
    EXPECT_NEAR(c.area, 150 * 2 + 2 * (50 - 2) * 2, 1e-9);
    double value = 0;
    ASSERT_TRUE(c.GetShearAreaY(value));
    EXPECT_NEAR(value, 300, 1e-9);
    ASSERT_TRUE(c.GetShearAreaX(value));
    EXPECT_NEAR(value, 5.0 / 3 * 50 * 2, 1e-9);
    ASSERT_TRUE(c.GetWarpingConstant(value));
    EXPECT_NEAR(value, 2.0 * 50 * 50 * 50 * 150 * 150 * (3 * 50 + 2 * 150) / (12 * (6 * 50 + 150)),
                1e-3);
    EXPECT_FALSE(c.GetTorsionConstant(value));
    EXPECT_NEAR(c.minX, 0, 1e-12);
    EXPECT_NEAR(c.maxX, 50, 1e-12);
    EXPECT_NEAR(c.maxY, 75, 1e-12);
}

TEST(SectionGeometryBuild, RegionClassTestIsExact)
{
    GeRectRegion rect(1, 1);
    EXPECT_TRUE(isRegionClass(rect, "GeRectRegion"));
    EXPECT_FALSE(isRegionClass(rect, "GeRectRegio"));
    EXPECT_FALSE(isRegionClass(rect, "GeRectRegion "));
    GeXmlRegion composed;
    EXPECT_TRUE(isRegionClass(composed, "GeXmlRegion"));
    EXPECT_FALSE(isRegionClass(composed, "GeRegion"));
}

}  // namespace
