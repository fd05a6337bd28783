/*
 * Tests the closed-ring shapes: the pipe, solid round bar, hollow rectangular tube and solid
 * rectangle. Each test builds a shape from its dimensions, runs calcSectionProperties, then checks
 * the computed area, perimeter and inertia, the closed-form constants, the key points, the split
 * into pieces and overlaps, and the dimension annotations that Draw sends to a RecordingVisitor.
 * Overlap pieces such as a pipe's bore or a tube's hole are subtracted from the area but left out
 * of the perimeter. Changing a dimension needs ResetProperties before the properties are computed
 * again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeCircleRegion.h"
#include "GePipeRegion.h"
#include "GeRectRegion.h"
#include "GeTubeRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

constexpr double kPi = std::numbers::pi;

TEST(PipeRegion, AreaPerimeterAndSpecification)
{
    // Diameter 100 and wall 10 give R = 50 and a bore radius of 50 − 10 = 40.
    GePipeRegion pipe(GeVecPt3D(0, 0, 0), 100, 10);
    EXPECT_EQ(pipe.R, 50);
    calcSectionProperties(pipe);
    // The area is π·(50² − 40²) = 900π.
    EXPECT_NEAR(pipe.area, kPi * (2500 - 1600), 1e-8);
    // The inner circle is listed as an overlap: only the outer circle counts.
    EXPECT_NEAR(pipe.perimeter, 2 * kPi * 50, 1e-8);
    EXPECT_NEAR(pipe.centroidX, 0, 1e-6);
    EXPECT_NEAR(pipe.centroidY, 0, 1e-6);
    // Ix is near 2.9e6, so a tolerance of 1e-3 is still tight relative to the value.
    EXPECT_NEAR(pipe.Ix, kPi / 4 * (std::pow(50, 4) - std::pow(40, 4)), 1e-3);
    EXPECT_EQ(pipe.GetSpec(), "100x10");

    // The outer circle is split into four arc pieces and has no straight outline. The bore is held
    // as one full counter-clockwise overlap arc from 0 to 2π.
    EXPECT_EQ(pipe.children.size(), 4u);
    EXPECT_EQ(pieceClasses(pipe), std::vector<std::string>(4, "GeArcLineRegion"));
    EXPECT_EQ(pipe.arcs.size(), 4u);
    EXPECT_TRUE(pipe.outlineLines.empty());
    ASSERT_EQ(pipe.overlapArcs.size(), 1u);
    EXPECT_EQ(pipe.overlapArcs[0].radius, 40);
    EXPECT_EQ(pipe.overlapArcs[0].startAngle, 0);
    EXPECT_EQ(pipe.overlapArcs[0].endAngle, 2 * kPi);
    EXPECT_TRUE(pipe.overlapArcs[0].isCCW);
}

TEST(PipeRegion, ClosedForms)
{
    GePipeRegion pipe(GeVecPt3D(0, 0, 0), 100, 10);
    double v = -1;
    ASSERT_TRUE(pipe.GetWarpingConstant(v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(pipe.GetShearAreaX(v));
    // The expected shear area is π·50·10, the same in both directions because the ring is
    // symmetric.
    EXPECT_DOUBLE_EQ(v, kPi * 500);
    ASSERT_TRUE(pipe.GetShearAreaY(v));
    EXPECT_DOUBLE_EQ(v, kPi * 500);
    ASSERT_TRUE(pipe.GetTorsionConstant(v));
    // The torsion constant is twice Ix, which is the polar moment of the ring.
    EXPECT_DOUBLE_EQ(v, kPi / 2 * (std::pow(50, 4) - std::pow(40, 4)));
}

TEST(PipeRegion, RotationTurnsOnlyTheAnnotations)
{
    GePipeRegion plain(GeVecPt3D(10, 20, 0), 100, 10);
    GePipeRegion turned(GeVecPt3D(10, 20, 0), 100, 10);
    turned.angle = 0.7;
    calcSectionProperties(plain);
    calcSectionProperties(turned);
    // Exact equality (tolerance 0) shows that the angle does not change the key points. The key
    // points are the outer circle's left, bottom, right and top points about the base (10, 20),
    // then the same four points on the bore.
    expectPoints(turned.keyPoints, plain.keyPoints, 0);
    expectPoints(plain.keyPoints, {{-40, 20}, {10, -30}, {60, 20}, {10, 70}, {-30, 20},
                                   {10, -20}, {50, 20}, {10, 60}});
    ASSERT_EQ(turned.arcs.size(), plain.arcs.size());
    for (std::size_t i = 0; i < plain.arcs.size(); ++i) {
        EXPECT_EQ(turned.arcs[i].startAngle, plain.arcs[i].startAngle);
        EXPECT_EQ(turned.arcs[i].endAngle, plain.arcs[i].endAngle);
    }

    RecordingVisitor v;
    turned.Draw(v);
    const double c = std::cos(0.7);
    const double s = std::sin(0.7);
    // Maps a local offset (u, w) from the base point to world coordinates by rotating it 0.7 rad
    // about (10, 20). Only the annotations are expected to be turned.
    auto at = [&](double u, double w) { return GeVecPt3D(10 + u * c - w * s, 20 + u * s + w * c); };
    const double W = turned.maxX - turned.minX;
    const double H = turned.maxY - turned.minY;
    // The annotation offsets are 10 % of the turned shape's bounding box. The width annotation is
    // offset by −0.1·H and the vertical one by 0.1·W.
    expectAnnotations(turned, v,
                      {{at(-50, -50), at(50, -50), -0.1 * H}, {at(50, 40), at(50, -40), 0.1 * W}});
}

TEST(PipeRegion, ScalingThroughParametersMovesTheRadius)
{
    GePipeRegion pipe(GeVecPt3D(0, 0, 0), 100, 10);
    std::vector<ShapeParam> params;
    pipe.GetParameters(params);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].name, "D");
    // value points at the member itself, so writing through it changes the shape directly.
    EXPECT_EQ(params[0].value, &pipe.D);
    EXPECT_EQ(params[0].description, gbk("圆管直径,单位:mm"));
    EXPECT_EQ(params[1].name, "t");
    EXPECT_EQ(params[1].value, &pipe.t);
    EXPECT_EQ(params[1].description, gbk("圆管厚度,单位:mm"));
    for (ShapeParam& p : params) *p.value *= 2;
    // ResetProperties must come before the recompute, otherwise the doubled D and t would not
    // reach R or the area.
    pipe.ResetProperties();
    calcSectionProperties(pipe);
    EXPECT_EQ(pipe.D, 200);
    EXPECT_EQ(pipe.t, 20);
    EXPECT_EQ(pipe.R, 100);
    // Doubling gives R = 100 and a bore of 80, so the area is π·(100² − 80²) = 3600π.
    EXPECT_NEAR(pipe.area, kPi * (10000 - 6400), 1e-7);
    EXPECT_EQ(pipe.GetSpec(), "200x20");
}

TEST(CircleRegion, SolidBar)
{
    GeCircleRegion bar(GeVecPt3D(0, 0, 0), 20);
    calcSectionProperties(bar);
    EXPECT_NEAR(bar.area, 100 * kPi, 1e-9);
    EXPECT_NEAR(bar.perimeter, 20 * kPi, 1e-9);
    // A circle has Ix = Iy and Ixy = 0, so every axis is principal. The code is expected to report
    // 45 degrees.
    EXPECT_NEAR(bar.principalAngle, 45, 1e-12);
    expectPoints(bar.keyPoints, {{-10, 0}, {0, -10}, {10, 0}, {0, 10}});
    double v = -1;
    ASSERT_TRUE(bar.GetTorsionConstant(v));
    // With D = 20 the radius is 10, and π·10⁴/2 ≈ 15707.96.
    EXPECT_NEAR(v, 15707.96, 1e-2);
    ASSERT_TRUE(bar.GetShearAreaX(v));
    // 0.9 · 100π ≈ 282.74.
    EXPECT_NEAR(v, 282.74, 1e-2);
    ASSERT_TRUE(bar.GetShearAreaY(v));
    EXPECT_NEAR(v, 282.74, 1e-2);
    v = -1;
    // A false return must leave the output argument untouched.
    EXPECT_FALSE(bar.GetWarpingConstant(v));
    EXPECT_EQ(v, -1);
    EXPECT_EQ(bar.GetSpec(), "D20");
    EXPECT_EQ(bar.GetClassName(), "GeCircleRegion");

    expectParameters(bar, {{"D", &bar.D, "圆钢直径,单位:mm"}});

    RecordingVisitor rec;
    bar.Draw(rec);
    // The diameter annotation runs along the bottom of the bounding box, offset by −0.1 · 20 = −2.
    expectAnnotations(bar, rec, {{{-10, -10}, {10, -10}, -2}});
}

TEST(TubeRegion, HollowRectangle)
{
    // From the key points, x spans ±50 and y spans ±100, so the section is 100 wide and 200 tall.
    GeTubeRegion tube(GeVecPt3D(0, 0, 0), 200, 100, 5);
    calcSectionProperties(tube);
    // The area is 200·100 − 190·90 = 2900. The perimeter of 600 covers only the outer rectangle.
    EXPECT_NEAR(tube.area, 2900, 1e-9);
    EXPECT_NEAR(tube.perimeter, 600, 1e-9);
    EXPECT_NEAR(tube.Ix, (100 * 8e6 - 90 * std::pow(190, 3)) / 12, 1e-4);
    EXPECT_EQ(tube.GetSpec(), "J200x100x5");
    expectPoints(tube.keyPoints, {{-50, -100}, {50, -100}, {50, 100}, {-50, 100}, {-45, 95},
                                  {45, 95}, {45, -95}, {-45, -95}});
    // The hole's four edges are overlap lines, running from the bottom edge round to the left
    // edge.
    ASSERT_EQ(tube.overlapLines.size(), 4u);
    expectPoint(tube.overlapLines[0].start, -45, -95);
    expectPoint(tube.overlapLines[0].end, 45, -95);
    expectPoint(tube.overlapLines[3].start, -45, 95);
    expectPoint(tube.overlapLines[3].end, -45, -95);
    // The hole's edges are still drawn.
    EXPECT_EQ(tube.drawnLines.size(), 8u);

    double v = -1;
    ASSERT_TRUE(tube.GetWarpingConstant(v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(tube.GetShearAreaX(v));
    // 2·5·100 = 1000 for X and 2·5·200 = 2000 for Y.
    EXPECT_EQ(v, 1000);
    ASSERT_TRUE(tube.GetShearAreaY(v));
    EXPECT_EQ(v, 2000);
    ASSERT_TRUE(tube.GetTorsionConstant(v));
    // 2·t·100²·200²/(100 + 200), with t = 5.
    EXPECT_DOUBLE_EQ(v, 2 * 5 * 1e4 * 4e4 / 300);

    expectParameters(tube, {{"B", &tube.B, "矩形钢管宽度,单位:mm"},
                            {"H", &tube.H, "矩形钢管高度,单位:mm"},
                            {"t", &tube.t, "矩形钢管厚度,单位:mm"}});

    RecordingVisitor rec;
    tube.Draw(rec);
    // Offsets are ±0.1 of the bounding height (200 → 20) or width (100 → 10).
    expectAnnotations(tube, rec,
                      {{{-50, -100}, {50, -100}, -20},
                       {{50, 100}, {50, -100}, 10},
                       {{-45, 100}, {45, 100}, 20},
                       {{-50, -95}, {-50, 95}, 10}});
}

TEST(RectRegion, SolidRectangle)
{
    // The key points span ±40 in x and ±60 in y, so the 120 side lies along y. This is why Ix uses
    // 80·120³/12.
    GeRectRegion rect(120, 80);
    calcSectionProperties(rect);
    EXPECT_NEAR(rect.area, 9600, 1e-9);
    EXPECT_NEAR(rect.perimeter, 400, 1e-9);
    EXPECT_NEAR(rect.Ix, 80 * std::pow(120, 3) / 12, 1e-4);
    EXPECT_EQ(rect.GetSpec(), "J120x80");
    expectPoints(rect.keyPoints, {{-40, -60}, {40, -60}, {40, 60}, {-40, 60}});
    EXPECT_EQ(rect.children.size(), 1u);

    double v = -1;
    ASSERT_TRUE(rect.GetTorsionConstant(v));
    EXPECT_NEAR(v, 1.202e7, 1e4);
    // The torsion constant divided by 120·80³ gives the coefficient 0.1956 for an aspect ratio of
    // 1.5.
    EXPECT_NEAR(v / (120 * std::pow(80, 3)), 0.1956, 1e-4);
    // a is half the longer side whichever of B and H it is.
    GeRectRegion wide(80, 120);
    double w = -1;
    ASSERT_TRUE(wide.GetTorsionConstant(w));
    // Swapping B and H must give exactly the same value.
    EXPECT_DOUBLE_EQ(w, v);
    ASSERT_TRUE(rect.GetShearAreaX(v));
    // The shear area is 5/6 · 9600 = 8000 in both directions.
    EXPECT_DOUBLE_EQ(v, 8000);
    ASSERT_TRUE(rect.GetShearAreaY(v));
    EXPECT_DOUBLE_EQ(v, 8000);
    v = -1;
    EXPECT_FALSE(rect.GetWarpingConstant(v));
    EXPECT_EQ(v, -1);

    expectParameters(rect, {{"B", &rect.B, "矩形钢管宽度,单位:mm"},
                            {"H", &rect.H, "矩形钢管高度,单位:mm"}});

    RecordingVisitor rec;
    rect.Draw(rec);
    // −12 = −0.1·120 and 8 = 0.1·80.
    expectAnnotations(rect, rec, {{{-40, -60}, {40, -60}, -12}, {{40, 60}, {40, -60}, 8}});
}

}  // namespace
