/*
 * Tests GeCShapeRegion and GeC2ShapeRegion side by side, each given h = 160, b = 60, a = 20 and t
 * = 2.5. Both build web, two flanges and two lips as five rectangles with the same areas and
 * centroid. They differ in lip order and orientation flags, in whether key points are recorded, in
 * which closed forms they provide, in their parameter descriptions and in the dimensions they
 * draw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GeC2ShapeRegion.h"
#include "GeCShapeRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

TEST(CShapes, BothBuildTheSameFiveRectangles)
{
    GeCShapeRegion c(160, 60, 20, 2.5);
    GeC2ShapeRegion c2(160, 60, 20, 2.5);
    calcSectionProperties(c);
    calcSectionProperties(c2);
    // 775 is the web 160 · 2.5 = 400, two flanges 57.5 · 2.5 = 143.75 and two lips (20 - 2.5) ·
    // 2.5 = 43.75; the flanges stop at the web and the lips at the flanges.
    EXPECT_NEAR(c.area, 775, 1e-9);
    EXPECT_NEAR(c2.area, 775, 1e-9);
    // 18.87 is a rounded reference value, hence the looser tolerance.
    EXPECT_NEAR(c.centroidX, 18.87, 5e-3);
    EXPECT_NEAR(c2.centroidX, c.centroidX, 1e-9);
    // The shape runs from y = -80 to 80, symmetric about the x axis.
    EXPECT_NEAR(c.centroidY, 0, 1e-6);
    EXPECT_NEAR(c.Ix, c2.Ix, 1e-6);

    // Every piece adds: web, bottom flange, top flange, then the lips (top
    // lip first for the C, bottom lip first for the lipped C).
    const std::vector<double> expected = {400, 143.75, 143.75, 43.75, 43.75};
    const std::vector<double> a = pieceAreas(c);
    const std::vector<double> a2 = pieceAreas(c2);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(a2.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(a[i], expected[i], 1e-9) << i;
        EXPECT_NEAR(a2[i], expected[i], 1e-9) << i;
    }
    // In both classes the top lip is flagged false and the bottom lip true; only their places in
    // the list differ.
    const std::vector<bool> cFlags = {true, true, false, false, true};
    const std::vector<bool> c2Flags = {true, true, false, true, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c.children[i]->isCCW, cFlags[i]) << i;
        EXPECT_EQ(c2.children[i]->isCCW, c2Flags[i]) << i;
    }
    // The top lip of the C is the fourth piece, of the lipped C the fifth.
    expectPoint(polyPiece(c, 3).vertices[1], 60, 60);
    // vertices[1] at (60, 60) is the top lip's outer corner, a = 20 below the top face.
    expectPoint(polyPiece(c2, 4).vertices[1], 60, 60);
}

TEST(CShapes, KeyPointsOnlyForTheC)
{
    GeCShapeRegion c(160, 60, 20, 2.5);
    GeC2ShapeRegion c2(160, 60, 20, 2.5);
    c.BuildOutline(nullptr);
    c2.BuildOutline(nullptr);
    // The C's key points go anticlockwise from the bottom left: lip inner face at x = 57.5, flange
    // inner faces at y = ±77.5, web inner face at x = 2.5.
    expectPoints(c.keyPoints, {{0, -80}, {60, -80}, {60, -60}, {57.5, -60}, {57.5, -77.5},
                               {2.5, -77.5}, {2.5, 77.5}, {57.5, 77.5}, {57.5, 60}, {60, 60},
                               {60, 80}, {0, 80}});
    // The lipped C builds its pieces without recording key points.
    EXPECT_TRUE(c2.keyPoints.empty());
}

TEST(CShapes, ClosedForms)
{
    GeCShapeRegion c(160, 60, 20, 2.5);
    double v = 0;
    ASSERT_TRUE(c.GetWarpingConstant(v));
    // t · b^3 · h^2 · (3b + 2h) / (12 (6b + h)) with b^3 = 216000 and h^2 = 25600; a does not
    // enter.
    const double warping = 2.5 * 216000 * 25600 * (180 + 320) / (12 * (360 + 160));
    EXPECT_NEAR(v, warping, 1e-6 * warping);
    c.a = 35;
    double w = 0;
    ASSERT_TRUE(c.GetWarpingConstant(w));
    // Exact equality: changing a to 35 leaves the warping constant unchanged to the bit.
    EXPECT_EQ(w, v);
    ASSERT_TRUE(c.GetShearAreaX(v));
    // Five sixths of both flanges, 2 · 5/6 · 60 · 2.5 = 250.
    EXPECT_DOUBLE_EQ(v, 1.6666666666666667 * 60 * 2.5);
    ASSERT_TRUE(c.GetShearAreaY(v));
    // The web's full area h · t = 160 · 2.5.
    EXPECT_DOUBLE_EQ(v, 400);
    v = -1;
    // No torsion constant is given, and the output keeps its value on false.
    EXPECT_FALSE(c.GetTorsionConstant(v));
    EXPECT_EQ(v, -1);

    GeC2ShapeRegion c2(160, 60, 20, 2.5);
    // The lipped C gives neither shear area nor torsion constant, so v keeps the -1 set above.
    EXPECT_FALSE(c2.GetShearAreaX(v));
    EXPECT_FALSE(c2.GetShearAreaY(v));
    EXPECT_FALSE(c2.GetTorsionConstant(v));
    EXPECT_EQ(v, -1);
    ASSERT_TRUE(c2.GetWarpingConstant(v));
    const double h = 160, b = 60, a = 20, t = 2.5;
    const double N = 2 * h * h * h * b + 3 * h * h * b * b + 48 * std::pow(a, 4) +
                     112 * b * a * a * a + 8 * h * a * a * a + 48 * h * b * a * a +
                     12 * h * h * a * a + 12 * h * h * b * a + 6 * h * h * h * a;
    const double Q = 6 * h * h * b + std::pow(h + 2 * a, 3) - 24 * h * a * a;
    // Its warping constant is the closed form in h, b, a and t, with numerator N and denominator Q
    // written out.
    const double expected = h * h * b * b * t / 12 * N / Q;
    EXPECT_NEAR(v, expected, 1e-9 * expected);
}

TEST(CShapes, ParametersSpecificationAndNames)
{
    GeCShapeRegion c(160, 60, 20, 2.5);
    GeC2ShapeRegion c2(160, 60, 20, 2.5);
    // The spec lists h, b, a and t after a C, keeping the decimal 2.5.
    EXPECT_EQ(c.GetSpec(), "C160x60x20x2.5");
    EXPECT_EQ(c.GetClassName(), "GeCShapeRegion");
    EXPECT_EQ(c2.GetClassName(), "GeC2ShapeRegion");

    expectParameters(c, {{"h", &c.h, "C形钢宽度,单位:mm"},
                         {"b", &c.b, "C形钢高度,单位:mm"},
                         {"a", &c.a, "C形钢腹板厚度,单位:mm"},
                         {"t", &c.t, "C形钢翼缘厚度,单位:mm"}});
    // Both classes expose the same four fields in the same order; only some descriptions differ.
    expectParameters(c2, {{"h", &c2.h, "C形钢宽度,单位:mm"},
                          {"b", &c2.b, "C形钢高度,单位:mm"},
                          {"a", &c2.a, "C形钢卷边长度,单位:mm"},
                          {"t", &c2.t, "C形钢厚度,单位:mm"}});
}

TEST(CShapes, Annotations)
{
    GeCShapeRegion c(160, 60, 20, 2.5);
    calcSectionProperties(c);
    RecordingVisitor v;
    // Offsets are tenths of the extents: ±16 from the height 160, 6 from the width 60.
    c.Draw(v);
    // The channel's annotations: widths, height, flange thicknesses.
    expectAnnotations(c, v,
                      {{{0, -80}, {60, -80}, -16},
                       {{0, 80}, {60, 80}, 16},
                       {{0, -80}, {0, 80}, 6},
                       {{60, -77.5}, {60, -80}, 6},
                       {{60, 80}, {60, 77.5}, 6}});

    GeC2ShapeRegion c2(160, 60, 20, 2.5);
    calcSectionProperties(c2);
    RecordingVisitor v2;
    c2.Draw(v2);
    // The lipped C measures to the lip ends at y = ±60 rather than the flange inner faces, and
    // adds a sixth dimension for the lip thickness from 57.5 to 60.
    expectAnnotations(c2, v2,
                      {{{0, -80}, {60, -80}, -16},
                       {{0, 80}, {60, 80}, 16},
                       {{0, -80}, {0, 80}, 6},
                       {{60, -60}, {60, -80}, 6},
                       {{60, 80}, {60, 60}, 6},
                       {{57.5, -60}, {60, -60}, 16}});
}

TEST(CShapes, ShallowLipsAreBuiltUnchanged)
{
    // A lip depth below the thickness gives lips of negative height.
    GeC2ShapeRegion c2(160, 60, 1, 2.5);
    calcSectionProperties(c2);
    // a = 1 with t = 2.5 gives each lip a height a - t = -1.5, so each lip subtracts 2.5 · 1.5 =
    // 3.75 from the web and flanges.
    EXPECT_NEAR(c2.area, 400 + 2 * 143.75 - 2 * 2.5 * 1.5, 1e-9);
}

}  // namespace
