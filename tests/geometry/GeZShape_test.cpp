/*
 * Checks two Z sections that take the same h, b, a and t: GeZShapeRegion with lips at right angles
 * and GeZ2ShapeRegion with lips at 45 degrees. After calcSectionProperties the tests compare
 * areas, centroid, piece areas and key points. A shared test shows both give the same warping
 * constant, return false for shear areas and torsion constant, and share spec format and parameter
 * table. The last test checks the dimension lines each one draws.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GeZ2ShapeRegion.h"
#include "GeZShapeRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

TEST(ZShapes, RightAngledLips)
{
    // With h 200, b 70, a 20 and t 2: web 200 * 2 = 400, each flange 68 * 2 = 136, each lip 18 * 2
    // = 36, total 744; the two halves are point-symmetric, so the centroid is at the origin.
    GeZShapeRegion z(200, 70, 20, 2);
    calcSectionProperties(z);
    EXPECT_NEAR(z.area, 744, 1e-9);
    EXPECT_NEAR(z.centroidX, 0, 1e-6);
    EXPECT_NEAR(z.centroidY, 0, 1e-6);
    const std::vector<double> areas = pieceAreas(z);
    const std::vector<double> expected = {400, 136, 136, 36, 36};
    ASSERT_EQ(areas.size(), expected.size());
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], expected[i], 1e-9) << i;
    // Key points walk the outline from the lower flange tip round to the lower lip, twelve corners
    // in all.
    expectPoints(z.keyPoints, {{69, -100}, {-1, -100}, {-1, 98}, {-67, 98}, {-67, 80}, {-69, 80},
                               {-69, 100}, {1, 100}, {1, -98}, {67, -98}, {67, -80}, {69, -80}});
    // Point symmetry about the base point gives a non-zero product moment.
    EXPECT_LT(z.Ixy, 0);
}

TEST(ZShapes, SlopedLips)
{
    GeZ2ShapeRegion z(200, 70, 20, 2);
    calcSectionProperties(z);
    const std::vector<double> areas = pieceAreas(z);
    ASSERT_EQ(areas.size(), 5u);
    EXPECT_NEAR(areas[0], 400, 1e-9);
    EXPECT_NEAR(areas[1], 134.59, 5e-3);
    EXPECT_NEAR(areas[2], 134.59, 5e-3);
    EXPECT_NEAR(areas[3], 43.73, 5e-3);
    EXPECT_NEAR(areas[4], 43.73, 5e-3);
    EXPECT_NEAR(z.area, 756.63, 5e-3);
    EXPECT_NEAR(z.centroidX, 0, 1e-6);
    EXPECT_NEAR(z.centroidY, 0, 1e-6);
    // s and u are the lip length and thickness projected on each axis at 45 degrees; the sloped
    // lip points shift from the square-lip corners by these amounts.
    const double s = 20 / std::sqrt(2.0);
    const double u = 2 / std::sqrt(2.0);
    ASSERT_EQ(z.keyPoints.size(), 12u);
    expectPoint(z.keyPoints[3], -69 + u, 98);
    expectPoint(z.keyPoints[4], -69 - s + u, 100 - s - u);
    expectPoint(z.keyPoints[11], 69 + s, -100 + s);
}

TEST(ZShapes, SharedClosedFormsSpecificationAndParameters)
{
    GeZShapeRegion z(200, 70, 20, 2);
    GeZ2ShapeRegion z2(200, 70, 20, 2);
    double v = -1;
    for (GeRegion* r : {static_cast<GeRegion*>(&z), static_cast<GeRegion*>(&z2)}) {
        // Both shapes return false for the shear areas and torsion constant without writing v,
        // which stays -1.
        EXPECT_FALSE(r->GetShearAreaX(v));
        EXPECT_FALSE(r->GetShearAreaY(v));
        EXPECT_FALSE(r->GetTorsionConstant(v));
    }
    EXPECT_EQ(v, -1);
    double w1 = 0, w2 = 0;
    ASSERT_TRUE(z.GetWarpingConstant(w1));
    ASSERT_TRUE(z2.GetWarpingConstant(w2));
    EXPECT_EQ(w1, w2);
    const double h = 200, b = 70, a = 20, t = 2;
    // Closed form in h, b, a and t only; no lip angle enters, so both shapes give the same value.
    const double expected =
        b * b * t / (12 * (h + 2 * b + 2 * a)) *
        ((4 * b * a + 3 * b * h + 3 * h * h + 2 * a * h + a * a) * 4 * a * a +
         (4 * b * a + b * b + 2 * b * h + 6 * a * h) * h * h);
    EXPECT_NEAR(w1, expected, 1e-9 * expected);

    // Both Z shapes print the same spec string, lengths as integers and thickness with one
    // decimal.
    EXPECT_EQ(z.GetSpec(), "C200x70x20x2.0");
    EXPECT_EQ(z2.GetSpec(), "C200x70x20x2.0");
    EXPECT_EQ(z.GetClassName(), "GeZShapeRegion");
    EXPECT_EQ(z2.GetClassName(), "GeZ2ShapeRegion");

    // Both Z shapes list the same parameters with the same descriptions.
    expectParameters(z2, {{"h", &z2.h, "Z形钢宽度,单位:mm"},
                          {"b", &z2.b, "Z形钢高度,单位:mm"},
                          {"a", &z2.a, "Z形钢卷边长度,单位:mm"},
                          {"t", &z2.t, "Z形钢厚度,单位:mm"}});
    expectParameters(z, {{"h", &z.h, "Z形钢宽度,单位:mm"},
                         {"b", &z.b, "Z形钢高度,单位:mm"},
                         {"a", &z.a, "Z形钢卷边长度,单位:mm"},
                         {"t", &z.t, "Z形钢厚度,单位:mm"}});
}

TEST(ZShapes, Annotations)
{
    GeZShapeRegion z(200, 70, 20, 2);
    calcSectionProperties(z);
    RecordingVisitor v;
    z.Draw(v);
    const double W = z.maxX - z.minX;  // 138
    const double H = z.maxY - z.minY;  // 200
    // Each dimension line is offset by a tenth of the extent across it, horizontal ones by 0.1 * H
    // and vertical ones by 0.1 * W, with the sign choosing the side.
    expectAnnotations(z, v,
                      {{{-1, -100}, {69, -100}, -0.1 * H},
                       {{-69, 100}, {1, 100}, 0.1 * H},
                       {{-1, 100}, {-1, -100}, 0.1 * W},
                       {{69, -80}, {69, -100}, 0.1 * W},
                       {{-69, 80}, {-69, 100}, 0.1 * W},
                       {{-69, 80}, {-67, 80}, -0.1 * H}});

    GeZ2ShapeRegion z2(200, 70, 20, 2);
    calcSectionProperties(z2);
    RecordingVisitor v2;
    z2.Draw(v2);
    const double s = 20 / std::sqrt(2.0);
    const double u = 2 / std::sqrt(2.0);
    const double W2 = z2.maxX - z2.minX;
    const double H2 = z2.maxY - z2.minY;
    // The sloped lips are dimensioned along the lip itself, from its tip to the flange corner, and
    // the lip thickness is measured across the tip.
    expectAnnotations(z2, v2,
                      {{{-1, -100}, {69, -100}, -0.1 * H2},
                       {{-69, 100}, {1, 100}, 0.1 * H2},
                       {{-1, 100}, {-1, -100}, 0.1 * W2},
                       {{69 + s, -100 + s}, {69, -100}, 0.1 * W2},
                       {{-69 - s, 100 - s}, {-69, 100}, 0.1 * W2},
                       {{69 + s, -100 + s}, {69 + s - u, -100 + s + u}, -0.1 * H2}});
}

}  // namespace
