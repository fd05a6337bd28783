/*
 * Tests the angle-iron region on one section, L25x16x3, through a fixture that sets its dimensions
 * at the origin. Each test fills the region with calcSectionProperties or BuildOutline, which
 * populate its pieces, key points and computed members. It then checks them against reference
 * values: the section properties, closed-form constants and spec string, the six outline pieces,
 * the parameter list, the four drawn dimensions, placement after turning and moving, and a zero
 * toe radius.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeAngleIronRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

constexpr double kPi = std::numbers::pi;

// The angle L25x16x3 with root radius 3.5 and toe radius 1, at the origin.
class AngleL25x16x3 : public ::testing::Test {
protected:
    // B and b are the legs along y and x and t their thickness; the key points below put B on the
    // y axis and b on the x axis.
    AngleL25x16x3()
    {
        angle.B = 25;
        angle.b = 16;
        angle.t = 3;
        angle.r = 3.5;
        angle.r1 = 1;
    }
    GeAngleIronRegion angle;
};

TEST_F(AngleL25x16x3, SectionPropertiesMatchTheReferenceRow)
{
    calcSectionProperties(angle);
    // Lengths and areas are checked to 1e-4, second moments and section moduli to 1e-3.
    expectProperties(angle, {
                                {"area", &GeRegion::area, 116.1997, 1e-4},
                                {"centroidX", &GeRegion::centroidX, 4.2079, 1e-4},
                                {"centroidY", &GeRegion::centroidY, 8.6061, 1e-4},
                                {"perimeter", &GeRegion::perimeter, 79.6394, 1e-4},
                                {"Ix", &GeRegion::Ix, 7040.947, 1e-3},
                                {"Iy", &GeRegion::Iy, 2220.134, 1e-3},
                                {"Ixy", &GeRegion::Ixy, -2233.277, 1e-3},
                                {"principalAngle", &GeRegion::principalAngle, 21.4078, 1e-4},
                                {"Imax", &GeRegion::Imax, 7916.509, 1e-3},
                                {"Imin", &GeRegion::Imin, 1344.573, 1e-3},
                                {"WxTop", &GeRegion::WxTop, 429.486, 1e-3},
                                {"WxBottom", &GeRegion::WxBottom, 818.132, 1e-3},
                                {"WyRight", &GeRegion::WyRight, 188.274, 1e-3},
                                {"WyLeft", &GeRegion::WyLeft, 527.607, 1e-3},
                                {"plasticAxisY", &GeRegion::plasticAxisY, 5.5746, 1e-4},
                                {"plasticAxisX", &GeRegion::plasticAxisX, 2.3242, 1e-4},
                                {"Zpx", &GeRegion::Zpx, 771.552, 1e-3},
                                {"Zpy", &GeRegion::Zpy, 353.936, 1e-3},
                            });
}

TEST_F(AngleL25x16x3, ClosedFormsAndSpecification)
{
    double v = 0;
    ASSERT_TRUE(angle.GetTorsionConstant(v));
    EXPECT_NEAR(v, 394.9527, 1e-4);
    // 40 is five sixths of the horizontal leg's nominal area, 5/6 · 16 · 3.
    ASSERT_TRUE(angle.GetShearAreaX(v));
    EXPECT_DOUBLE_EQ(v, 40);
    // 62.5 is five sixths of the vertical leg's nominal area, 5/6 · 25 · 3.
    ASSERT_TRUE(angle.GetShearAreaY(v));
    EXPECT_DOUBLE_EQ(v, 62.5);
    // The formula in use takes the root radius: r^3 t^3 / 18.
    ASSERT_TRUE(angle.GetWarpingConstant(v));
    // With t^3 = 27 the expected value is 42.875 · 27 / 18 = 64.3125.
    EXPECT_DOUBLE_EQ(v, 3.5 * 3.5 * 3.5 * 27 / 18);
    // The spec joins B, b and t after an L.
    EXPECT_EQ(angle.GetSpec(), "L25x16x3");
    EXPECT_EQ(angle.GetClassName(), "GeAngleIronRegion");
}

TEST_F(AngleL25x16x3, PiecesAreLegsRootTriangleAndThreeSegments)
{
    // A null target builds the pieces into the angle itself and marks it built.
    angle.BuildOutline(nullptr);
    EXPECT_TRUE(angle.built);
    EXPECT_EQ(pieceClasses(angle),
              (std::vector<std::string>{"GePolyRegion", "GePolyRegion", "GePolyRegion",
                                        "GeArcLineRegion", "GeArcLineRegion", "GeArcLineRegion"}));
    // The legs 16 · 3 and 22 · 3 each lose a toe corner triangle r1^2 / 2 = 0.5. The root triangle
    // adds 3.5^2 / 2 = 6.125, the root segment removes 3.5^2 (pi/4 - 1/2) = 3.4961, and each toe
    // segment adds 1^2 (pi/4 - 1/2) = 0.2854.
    const std::vector<double> expected = {47.5, 65.5, 6.125, -3.4961, 0.2854, 0.2854};
    const std::vector<double> areas = pieceAreas(angle);
    ASSERT_EQ(areas.size(), expected.size());
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], expected[i], 1e-4) << i;

    // Key points are the nominal corners, the rounded toes' corners included.
    expectPoints(angle.keyPoints, {{0, 0}, {16, 0}, {16, 3}, {3, 3}, {3, 25}, {0, 25}});

    // The root arc's centre is t + r = 6.5 from both outer faces, and it runs clockwise, matching
    // its segment's negative area.
    const GeArcLineRegion& root = arcPiece(angle, 3);
    expectPoint(root.basePoint, 6.5, 6.5);
    EXPECT_FALSE(root.isCCW);
    // Toe centres lie r1 inside each leg's outer corner: (16 - 1, 3 - 1) and (3 - 1, 25 - 1).
    expectPoint(arcPiece(angle, 4).basePoint, 15, 2);
    expectPoint(arcPiece(angle, 5).basePoint, 2, 24);
    EXPECT_TRUE(arcPiece(angle, 4).isCCW);
}

TEST_F(AngleL25x16x3, ParametersInOrderWithGbkDescriptions)
{
    expectParameters(angle, {{"B", &angle.B, "角钢高度,单位:mm"},
                             {"b", &angle.b, "角钢宽度,单位:mm"},
                             {"t", &angle.t, "角钢厚度,单位:mm"},
                             {"r", &angle.r, "角钢中部圆弧半径,单位:mm"},
                             {"r1", &angle.r1, "角钢端部圆弧半径,一般是厚度的1/3,单位:mm"}});
}

TEST_F(AngleL25x16x3, DrawsRegionThenFourDimensions)
{
    calcSectionProperties(angle);
    RecordingVisitor v;
    // Each dimension is offset by a tenth of the height (±2.5) or of the width (1.6).
    angle.Draw(v);
    // Extents 16 wide and 25 high.
    expectAnnotations(angle, v,
                      {{{0, 0}, {16, 0}, -2.5}, {{0, 0}, {0, 25}, 1.6}, {{0, 25}, {3, 25}, 2.5},
                       {{16, 3}, {16, 0}, 1.6}});
}

TEST_F(AngleL25x16x3, RotatedAndMovedAngleRunsItsHorizontalLegAlongY)
{
    // A quarter turn about the base point (100, 0) maps local (x, y) to (100 - y, x), so (16, 3)
    // becomes (97, 16) and (3, 25) becomes (75, 3).
    angle.angle = kPi / 2;
    angle.SetBasePoint(GeVecPt3D(100, 0, 0));
    calcSectionProperties(angle);
    expectPoints(angle.keyPoints,
                 {{100, 0}, {100, 16}, {97, 16}, {97, 3}, {75, 3}, {75, 0}}, 1e-9);
    EXPECT_NEAR(angle.area, 116.1997, 1e-4);
    // Arc angles are turned with the shape.
    EXPECT_NEAR(arcPiece(angle, 4).endAngle - arcPiece(angle, 4).startAngle, kPi / 2, 1e-12);
    // The toe arc spans 0 to pi/2 locally, so after a quarter turn it starts at pi/2; remainder
    // compares the angles modulo a whole turn.
    EXPECT_NEAR(std::remainder(arcPiece(angle, 4).startAngle - kPi / 2, 2 * kPi), 0, 1e-12);

    RecordingVisitor v;
    angle.Draw(v);
    // The extents are read after placement, so each offset now takes a tenth of 16 where the
    // unturned shape took a tenth of 25, and the reverse.
    const double W = angle.maxX - angle.minX;  // 25
    const double H = angle.maxY - angle.minY;  // 16
    expectAnnotations(angle, v,
                      {{{100, 0}, {100, 16}, -0.1 * H}, {{100, 0}, {75, 0}, 0.1 * W},
                       {{75, 0}, {75, 3}, 0.1 * H}, {{97, 16}, {100, 16}, 0.1 * W}});
}

TEST_F(AngleL25x16x3, ZeroToeRadiusLeavesSegmentsWithoutArea)
{
    // With r1 = 0 the toe corners stay square: the legs keep their full 48 and 66, and the toe
    // segments are still built but with exactly zero area.
    angle.r1 = 0;
    calcSectionProperties(angle);
    const std::vector<double> areas = pieceAreas(angle);
    EXPECT_NEAR(areas[0], 48, 1e-12);
    EXPECT_NEAR(areas[1], 66, 1e-12);
    EXPECT_EQ(areas[4], 0);
    EXPECT_EQ(areas[5], 0);
    // Only the root fillet, 6.125 - 3.4961, is added to the two full legs.
    EXPECT_NEAR(angle.area, 48 + 66 + 6.125 - 3.4961, 1e-4);
}

TEST(AngleSpec, WholeNumbersAreRounded)
{
    GeAngleIronRegion angle;
    angle.B = 25.6;
    angle.b = 16.4;
    angle.t = 3.2;
    // Each dimension is rounded to the nearest whole number: 25.6 to 26, 16.4 to 16, 3.2 to 3.
    EXPECT_EQ(angle.GetSpec(), "L26x16x3");
}

}  // namespace
