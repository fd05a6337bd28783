/*
 * Tests the two H-shaped regions. GeRollingHShape takes height, one flange width and thickness,
 * web thickness and a root radius, and its second flange follows the first. It builds two flanges,
 * a web, four root triangles and four negative arc segments, with the origin at the bottom centre.
 * GeWeldHShape takes two different flanges and builds three rectangles, with the second flange at
 * the bottom. The tests cover areas, pieces, key points, outline length, building into another
 * region, rebuilding, rotation, closed forms, parameters and drawn dimensions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeRollingHShape.h"
#include "GeWeldHShape.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

constexpr double kPi = std::numbers::pi;

TEST(RollingHShape, AreaWithAndWithoutRootFillets)
{
    struct Case {
        double r;
        double area;
    };
    // Each root fillet adds r^2 (1 - pi/4); with r = 8 that is 64 · 0.2146 for each of four roots.
    for (const Case& c : {Case{0, 2612}, Case{8, 2612 + 4 * 64 * (1 - kPi / 4)}}) {
        SCOPED_TRACE(c.r);
        GeRollingHShape h(200, 100, 5.5, 8, c.r);
        calcSectionProperties(h);
        EXPECT_NEAR(h.area, c.area, 1e-8);
        // The section stands on y = 0, so its centroid is at half the height.
        EXPECT_NEAR(h.centroidY, 100, 1e-6);
        EXPECT_NEAR(h.centroidX, 0, 1e-6);
        EXPECT_TRUE(std::isfinite(h.Ix));
        EXPECT_TRUE(std::isfinite(h.perimeter));
    }
    // 4 * 64 * (1 - pi/4) is about 54.94.
    EXPECT_NEAR(4 * 64 * (1 - kPi / 4), 54.94, 5e-3);
}

TEST(RollingHShape, PiecesKeyPointsAndOutline)
{
    GeRollingHShape h(200, 100, 5.5, 8, 8);
    calcSectionProperties(h);
    ASSERT_EQ(h.children.size(), 11u);
    const std::vector<double> areas = pieceAreas(h);
    // Flanges 100 · 8, web 5.5 · (200 - 2 · 8), root triangles r^2 / 2 = 32, and segments of r^2
    // (pi/4 - 1/2) = 16 pi - 32 subtracted; each triangle with its segment leaves the fillet's 64
    // - 16 pi.
    EXPECT_NEAR(areas[0], 800, 1e-9);
    EXPECT_NEAR(areas[1], 5.5 * 184, 1e-9);
    EXPECT_NEAR(areas[2], 800, 1e-9);
    for (int i = 3; i < 7; ++i) EXPECT_NEAR(areas[i], 32, 1e-9) << i;
    for (int i = 7; i < 11; ++i) EXPECT_NEAR(areas[i], -(16 * kPi - 32), 1e-9) << i;
    // Segment centres: bottom left, bottom right, top left, top right.
    expectPoint(arcPiece(h, 7).basePoint, -10.75, 16);
    expectPoint(arcPiece(h, 8).basePoint, 10.75, 16);
    expectPoint(arcPiece(h, 9).basePoint, -10.75, 184);
    expectPoint(arcPiece(h, 10).basePoint, 10.75, 184);
    expectPoints(h.keyPoints, {{-50, 0}, {50, 0}, {50, 8}, {2.75, 8}, {2.75, 192}, {50, 192},
                               {50, 200}, {-50, 200}, {-50, 192}, {-2.75, 192}, {-2.75, 8},
                               {-50, 8}});
    // Only the fillet arcs remain of the triangles' and segments' edges.
    EXPECT_EQ(h.arcs.size(), 4u);
    // Outer and inner flange faces, flange edges, web sides; each fillet
    // replaces 2r of straight edge by a quarter circle.
    const double expectedPerimeter =
        2 * 100 + 2 * 100 - 2 * 5.5 + 4 * 8 + 2 * 184 - 4 * 2 * 8 + 4 * 8 * kPi / 2;
    EXPECT_NEAR(h.perimeter, expectedPerimeter, 1e-6);
}

TEST(RollingHShape, BuildingIntoAnotherTarget)
{
    GeRollingHShape h(200, 100, 5.5, 8, 8);
    GeRegion target(true, GeVecPt3D(), 0);
    // Building into another region leaves the shape's own lists empty but still marks it built.
    h.BuildOutline(&target);
    EXPECT_TRUE(h.built);
    EXPECT_TRUE(h.children.empty());
    EXPECT_TRUE(h.keyPoints.empty());
    EXPECT_TRUE(h.outlineLines.empty());
    EXPECT_EQ(target.keyPoints.size(), 12u);
    EXPECT_EQ(target.children.size(), 11u);
    const std::size_t lines = target.outlineLines.size();
    const std::size_t arcs = target.arcs.size();
    // Only the four fillet arcs survive in the target, as in the shape's own build.
    EXPECT_EQ(arcs, 4u);

    // A second build appends its pieces and key points again, but its edges
    // and arcs are merged with the first build's: equal edges cancel, so the
    // outline does not double.
    h.BuildOutline(&target);
    // The second build's edges and arcs cancel against the equal ones of the first, so the arc
    // list empties and fewer lines remain, while pieces and key points double.
    EXPECT_EQ(target.keyPoints.size(), 24u);
    EXPECT_EQ(target.children.size(), 22u);
    EXPECT_LT(target.outlineLines.size(), lines);
    EXPECT_TRUE(target.arcs.empty());
    calcSectionProperties(target);
    // The pieces are counted twice, so the area is twice the single section's.
    EXPECT_NEAR(target.area, 2 * (2612 + 4 * 64 * (1 - kPi / 4)), 1e-8);
}

TEST(RollingHShape, RebuildingWithNullTargetStartsAfresh)
{
    GeRollingHShape h(200, 100, 5.5, 8, 8);
    calcSectionProperties(h);
    const double area = h.area;
    const std::size_t lines = h.outlineLines.size();
    // Each build with a null target starts over, so two rebuilds end with the same counts and area
    // as one.
    h.BuildOutline(nullptr);
    h.BuildOutline(nullptr);
    calcSectionProperties(h);
    EXPECT_EQ(h.children.size(), 11u);
    EXPECT_EQ(h.keyPoints.size(), 12u);
    EXPECT_EQ(h.outlineLines.size(), lines);
    EXPECT_DOUBLE_EQ(h.area, area);
}

TEST(RollingHShape, SecondFlangeFollowsTheFirst)
{
    GeRollingHShape h(200, 100, 6, 8, 10);
    // B2 and tf2 take the values of B1 and tf1.
    EXPECT_EQ(h.B2, 100);
    EXPECT_EQ(h.tf2, 8);
    // The spec reads H, B1, tf1, tw, B2, tf2.
    EXPECT_EQ(h.GetSpec(), "H200x100x8x6x100x8");

    std::vector<ShapeParam> params;
    h.GetParameters(params);
    ASSERT_EQ(params.size(), 5u);
    // Each parameter points into the shape, so doubling through the pointers changes H, B1, tw,
    // tf1 and r. B2 and tf2 are not among the five but follow after ResetProperties and a rebuild.
    for (ShapeParam& p : params) *p.value *= 2;
    h.ResetProperties();
    calcSectionProperties(h);
    EXPECT_EQ(h.B2, 200);
    EXPECT_EQ(h.tf2, 16);
    EXPECT_EQ(h.GetSpec(), "H400x200x16x12x200x16");
    // Doubled: flanges 200 · 16, web 12 · (400 - 32), and four fillets of r = 20 at 400 (1 - pi/4)
    // each.
    EXPECT_NEAR(h.area, 2 * 200 * 16 + 12 * 368 + 4 * 400 * (1 - kPi / 4), 1e-8);
}

TEST(RollingHShape, ParametersAndClosedForms)
{
    GeRollingHShape h(200, 100, 6, 8, 10);
    expectParameters(h, {{"H", &h.H, "型钢高度,单位:mm"},
                         {"B1", &h.B1, "型钢宽度1,单位:mm"},
                         {"tw", &h.tw, "型钢腹板厚度,单位:mm"},
                         {"tf1", &h.tf1, "型钢翼缘厚度1,单位:mm"},
                         {"r", &h.r, "翼缘与腹板相交处圆弧半径,单位:mm"}});
    double v = -1;
    EXPECT_FALSE(h.GetWarpingConstant(v));
    EXPECT_FALSE(h.GetShearAreaX(v));
    EXPECT_FALSE(h.GetShearAreaY(v));
    EXPECT_EQ(v, -1);
    ASSERT_TRUE(h.GetTorsionConstant(v));
    // (H tw^3 + 2 B1 tf1^3) / 3, with tw^3 = 216 and tf1^3 = 512.
    EXPECT_DOUBLE_EQ(v, (200 * 216 + 2 * 100 * 512) / 3.0);
    EXPECT_EQ(h.GetClassName(), "GeRollingHShape");
}

TEST(RollingHShape, RotationTurnsKeyPointsArcsAndAnnotations)
{
    GeRollingHShape h(200, 100, 6, 8, 10);
    h.angle = kPi / 2;
    h.SetBasePoint(GeVecPt3D(10, 20, 0));
    calcSectionProperties(h);
    // Local (x, y) is placed at (10 - y, 20 + x).
    expectPoint(h.keyPoints[0], 10, -30, 1e-9);
    expectPoint(h.keyPoints[6], -190, 70, 1e-9);
    // Bottom left segment: local -pi/2..0, turned by pi/2.
    const GeArcLineRegion& seg = arcPiece(h, 7);
    EXPECT_NEAR(std::remainder(seg.startAngle - 0, 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(std::remainder(seg.endAngle - kPi / 2, 2 * kPi), 0, 1e-12);
    // With r = 10 each fillet adds 100 (1 - pi/4).
    EXPECT_NEAR(h.area, 2 * 800 + 6 * 184 + 4 * 100 * (1 - kPi / 4), 1e-8);

    RecordingVisitor v;
    h.Draw(v);
    const double W = h.maxX - h.minX;
    const double Hh = h.maxY - h.minY;
    // Offsets take tenths of the extents W and Hh measured after turning.
    expectAnnotations(h, v,
                      {{{10, -30}, {10, 70}, -0.1 * Hh},
                       {{-190, -30}, {-190, 70}, 0.1 * Hh},
                       {{10, -30}, {-190, -30}, 0.1 * W},
                       {{2, 70}, {10, 70}, 0.1 * W},
                       {{-190, 70}, {-182, 70}, 0.1 * W}});
}

TEST(WeldHShape, UnequalFlanges)
{
    GeWeldHShape h(400, 200, 150, 8, 10, 12);
    calcSectionProperties(h);
    // Bottom flange 150 · 12, web 8 · (400 - 12 - 10) = 8 · 378, top flange 200 · 10.
    EXPECT_NEAR(h.area, 6824, 1e-9);
    const double centroid = (150 * 12 * 6 + 8 * 378 * (12 + 189) + 200 * 10 * 395) / 6824.0;
    EXPECT_NEAR(h.centroidY, centroid, 1e-6);
    EXPECT_NEAR(h.centroidY, 206.42, 5e-3);
    EXPECT_EQ(h.children.size(), 3u);
    // The wider top flange uses B1 and tf1, the bottom flange B2 and tf2.
    expectPoints(h.keyPoints, {{-75, 0}, {75, 0}, {75, 12}, {4, 12}, {4, 390}, {100, 390},
                               {100, 400}, {-100, 400}, {-100, 390}, {-4, 390}, {-4, 12},
                               {-75, 12}});
    // Spec order as for the rolled shape: H, B1, tf1, tw, B2, tf2.
    EXPECT_EQ(h.GetSpec(), "H400x200x10x8x150x12");

    RecordingVisitor v;
    h.Draw(v);
    const double W = h.maxX - h.minX;  // 200
    const double H = h.maxY - h.minY;  // 400
    // The height annotation is slanted between the two left corners.
    expectAnnotations(h, v,
                      {{{-75, 0}, {75, 0}, -0.1 * H},
                       {{-100, 400}, {100, 400}, 0.1 * H},
                       {{-75, 0}, {-100, 400}, 0.1 * W},
                       {{75, 12}, {75, 0}, 0.1 * W},
                       {{100, 400}, {100, 390}, 0.1 * W}});
}

TEST(WeldHShape, ClosedForms)
{
    GeWeldHShape h(400, 200, 150, 8, 10, 12);
    double v = 0;
    ASSERT_TRUE(h.GetShearAreaX(v));
    // Five sixths of both flange areas, (1800 + 2000) · 5/6.
    EXPECT_NEAR(v, (150 * 12 + 200 * 10) * 5.0 / 6, 1e-9);
    ASSERT_TRUE(h.GetShearAreaY(v));
    // H · tw = 400 · 8.
    EXPECT_DOUBLE_EQ(v, 3200);
    ASSERT_TRUE(h.GetTorsionConstant(v));
    // (H tw^3 + B2 tf2^3 + B1 tf1^3) / 3, with 512, 1728 and 1000.
    EXPECT_DOUBLE_EQ(v, (400 * 512 + 150 * 1728 + 200 * 1000) / 3.0);

    // The warping constant computes the section properties on the way.
    EXPECT_FALSE(h.built);
    ASSERT_TRUE(h.GetWarpingConstant(v));
    EXPECT_TRUE(h.built);
    EXPECT_NEAR(h.area, 6824, 1e-9);
    const double I1 = 200.0 * 200 * 200 * 10 / 12;
    const double I2 = 150.0 * 150 * 150 * 12 / 12;
    const double Iy = I1 + I2 + 378 * 8.0 * 8 * 8 / 12;
    EXPECT_NEAR(h.Iy, Iy, 1e-6);
    // H^2 · I1 · I2 / Iy, where I1 and I2 are the flanges' own second moments about the web axis
    // and Iy adds the web's.
    EXPECT_NEAR(v, 400.0 * 400 * I1 * I2 / Iy, 1e-6 * v);
}

TEST(WeldHShape, ParametersInOrder)
{
    GeWeldHShape h(400, 200, 150, 8, 10, 12);
    expectParameters(h, {{"H", &h.H, "型钢高度,单位:mm"},
                         {"B1", &h.B1, "型钢宽度1,单位:mm"},
                         {"B2", &h.B2, "型钢宽度2,单位:mm"},
                         {"tw", &h.tw, "型钢腹板厚度,单位:mm"},
                         {"tf1", &h.tf1, "型钢翼缘厚度1,单位:mm"},
                         {"tf2", &h.tf2, "型钢翼缘厚度2,单位:mm"}});
    EXPECT_EQ(h.GetClassName(), "GeWeldHShape");
}

}  // namespace
