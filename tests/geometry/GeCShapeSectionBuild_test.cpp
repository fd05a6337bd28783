// The section library compiles the C shape with GEOMETRY_SECTION_BUILD, which
// gives it three parameters (h, b, t) and lips of depth t. That build is
// compiled here into its own namespace so that it can be tested beside
// Brivane's four-parameter C.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"
#include "../../geometry/src/ShapeBuild.h"

#define GEOMETRY_SECTION_BUILD 1
namespace section_build {
#include "../../geometry/src/GeCShapeRegion.cpp"
}  // namespace section_build
#undef GEOMETRY_SECTION_BUILD

using namespace shape_test;

namespace {

using SectionCShape = section_build::GeCShapeRegion;

TEST(CShapeSectionBuild, ThreeParametersAndZeroHeightLips)
{
    SectionCShape c(150, 50, 2);
    calcSectionProperties(c);
    EXPECT_NEAR(c.area, 492, 1e-9);
    ASSERT_EQ(c.children.size(), 5u);
    const std::vector<double> areas = pieceAreas(c);
    EXPECT_NEAR(areas[0], 300, 1e-9);
    EXPECT_NEAR(areas[1], 96, 1e-9);
    EXPECT_NEAR(areas[2], 96, 1e-9);
    EXPECT_EQ(areas[3], 0);
    EXPECT_EQ(areas[4], 0);
    // Upper lip before lower lip, each collapsed onto the flange's inner face.
    expectPoints(polyPiece(c, 3).vertices, {{50, 73}, {50, 73}, {48, 73}, {48, 73}});
    EXPECT_FALSE(c.children[3]->isCCW);
    expectPoints(polyPiece(c, 4).vertices, {{50, -73}, {50, -73}, {48, -73}, {48, -73}});
    EXPECT_TRUE(c.children[4]->isCCW);
    expectPoints(c.keyPoints, {{0, -75}, {50, -75}, {50, -73}, {48, -73}, {48, -73}, {2, -73},
                               {2, 73}, {48, 73}, {48, 73}, {50, 73}, {50, 75}, {0, 75}});
}

TEST(CShapeSectionBuild, ClosedFormsAndAnnotations)
{
    SectionCShape c(150, 50, 2);
    double v = 0;
    ASSERT_TRUE(c.GetShearAreaY(v));
    EXPECT_DOUBLE_EQ(v, 300);
    ASSERT_TRUE(c.GetShearAreaX(v));
    EXPECT_DOUBLE_EQ(v, 1.6666666666666667 * 50 * 2);
    ASSERT_TRUE(c.GetWarpingConstant(v));
    EXPECT_DOUBLE_EQ(v, 2.0 * 125000 * 22500 * (150 + 300) / (12 * (300 + 150)));
    v = -1;
    EXPECT_FALSE(c.GetTorsionConstant(v));
    EXPECT_EQ(v, -1);

    std::vector<ShapeParam> params;
    c.GetParameters(params);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].value, &c.h);
    EXPECT_EQ(params[1].value, &c.b);
    EXPECT_EQ(params[2].value, &c.t);

    calcSectionProperties(c);
    RecordingVisitor rec;
    c.Draw(rec);
    expectAnnotations(c, rec,
                      {{{0, -75}, {50, -75}, -15},
                       {{0, 75}, {50, 75}, 15},
                       {{0, -75}, {0, 75}, 5},
                       {{50, -73}, {50, -75}, 5},
                       {{50, 75}, {50, 73}, 5}});
}

}  // namespace
