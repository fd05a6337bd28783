/*
 * Checks the T section, built from height, flange width, web thickness, flange thickness and root
 * radius, against hand-worked values. The geometry checks run calcSectionProperties first, then
 * compare area, centroid, fillet arcs, piece areas and key points. The closed-form checks compare
 * the warping constant, shear areas and torsion constant, the last against a GeAngleIronRegion
 * half. The final test checks the spec string, the parameter table and the dimension lines that
 * Draw records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeAngleIronRegion.h"
#include "GeTShapeRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

constexpr double kPi = std::numbers::pi;

TEST(TShape, AreaCentroidAndFillets)
{
    // Flange 200 x 12 on top (y 0 to -12) and web 8 x 88 below: area 2400 + 704 = 3104, centroid
    // (2400 * -6 + 704 * -56) / 3104 = -17.34.
    GeTShapeRegion plain(100, 200, 8, 12, 0);
    calcSectionProperties(plain);
    EXPECT_NEAR(plain.area, 3104, 1e-9);
    EXPECT_NEAR(plain.centroidY, -17.34, 5e-3);
    EXPECT_NEAR(plain.centroidX, 0, 1e-6);

    // Radius 10 adds two fillets of 10 * 10 * (1 - pi/4) each, hence the 200 * (1 - pi/4) growth.
    GeTShapeRegion filleted(100, 200, 8, 12, 10);
    calcSectionProperties(filleted);
    EXPECT_NEAR(filleted.area - plain.area, 200 * (1 - kPi / 4), 1e-9);
    ASSERT_EQ(filleted.arcs.size(), 2u);
    std::vector<double> centresX;
    // Each fillet centre sits one radius below the flange underside (-12 - 10 = -22) and one
    // radius out from the web face (4 + 10 = 14), mirrored about x = 0.
    for (const GeOutlineArc& a : filleted.arcs) {
        EXPECT_NEAR(a.center.y, -22, 1e-12);
        EXPECT_NEAR(a.radius, 10, 1e-12);
        centresX.push_back(a.center.x);
    }
    EXPECT_NEAR(std::abs(centresX[0]), 14, 1e-12);
    EXPECT_NEAR(centresX[0] + centresX[1], 0, 1e-12);

    // Flange and web listed clockwise with the opposite flag, triangles and
    // segments as the H shape builds them.
    const std::vector<double> areas = pieceAreas(filleted);
    // Each fillet is a 10 x 10 triangle (50) minus the quarter-circle segment 25 * pi - 50 that it
    // removes.
    const std::vector<double> expected = {2400, 704, 50, 50, -(25 * kPi - 50), -(25 * kPi - 50)};
    ASSERT_EQ(areas.size(), expected.size());
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], expected[i], 1e-9) << i;
    expectPoints(filleted.keyPoints, {{-100, 0}, {100, 0}, {100, -12}, {4, -12}, {4, -100},
                                      {-4, -100}, {-4, -12}, {-100, -12}});
}

TEST(TShape, ClosedForms)
{
    GeTShapeRegion t(100, 200, 8, 12, 10);
    double v = 0;
    ASSERT_TRUE(t.GetWarpingConstant(v));
    // With b = 200, t = 12, h = 100 and tw = 8 this is (b^3 t^3 / 4 + h^3 tw^3) / 36; doubling h
    // changes only the h^3 tw^3 term, from 1e6 to 8e6.
    EXPECT_DOUBLE_EQ(v, (8e6 * 1728 / 4 + 1e6 * 512) / 36);
    GeTShapeRegion tall(200, 200, 8, 12, 10);
    double w = 0;
    ASSERT_TRUE(tall.GetWarpingConstant(w));
    EXPECT_DOUBLE_EQ(w - v, 7 * 1e6 * 512 / 36);

    ASSERT_TRUE(t.GetShearAreaX(v));
    // Shear area X is 5/6 of the flange's b * t, and Y is the full depth times the web thickness,
    // 100 * 8.
    EXPECT_DOUBLE_EQ(v, 0.8333333333333334 * 200 * 12);
    ASSERT_TRUE(t.GetShearAreaY(v));
    EXPECT_DOUBLE_EQ(v, 800);

    // Twice the torsion constant of an angle with legs h/2 and b, the smaller
    // thickness and radii 0.001.
    struct Case {
        double tw;
        double t;
        double angleT;
    };
    // Thicknesses pair as (tw, t, smaller): 8 and 12 give 8, 14 and 12 give 12.
    for (const Case& c : {Case{8, 12, 8}, Case{14, 12, 12}, Case{12, 12, 12}}) {
        GeTShapeRegion shape(100, 200, c.tw, c.t, 10);
        GeAngleIronRegion half;
        half.B = 50;
        half.b = 200;
        half.t = c.angleT;
        half.r = 0.001;
        half.r1 = 0.001;
        double expected = 0;
        ASSERT_TRUE(half.GetTorsionConstant(expected));
        ASSERT_TRUE(shape.GetTorsionConstant(v));
        EXPECT_DOUBLE_EQ(v, 2 * expected);
    }
}

TEST(TShape, SpecificationParametersAndAnnotations)
{
    GeTShapeRegion t(100, 200, 8, 12, 10);
    // Height and width print as integers, web and flange thickness with one decimal.
    EXPECT_EQ(t.GetSpec(), "T100x200x8.0x12.0");
    EXPECT_EQ(t.GetClassName(), "GeTShapeRegion");

    // Each entry pairs a parameter name with the address of the field it must bind to and its
    // description text.
    expectParameters(t, {{"h", &t.h, "T型钢高度,单位:mm"},
                         {"b", &t.b, "T型钢宽度,单位:mm"},
                         {"tw", &t.tw, "T型钢腹板厚度,单位:mm"},
                         {"t", &t.t, "T型钢翼缘厚度,单位:mm"},
                         {"r", &t.r, "腹板翼缘相交处圆弧半径,单位:mm"}});

    calcSectionProperties(t);
    RecordingVisitor v;
    t.Draw(v);
    // Each expected annotation is a start point, an end point and an offset: flange width along
    // the top, overall height on the left, flange thickness on the right and web thickness at the
    // foot.
    expectAnnotations(t, v,
                      {{{-100, 0}, {100, 0}, 10},
                       {{-100, 0}, {-100, -100}, -20},
                       {{100, -12}, {100, 0}, -20},
                       {{-4, -100}, {4, -100}, -10}});
}

}  // namespace
