#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeCommonRollingIShapeRegion.h"
#include "GeSlotWareRegion.h"
#include "SectionProperties.h"
#include "ShapeTestSupport.h"

using namespace shape_test;

namespace {

constexpr double kPi = std::numbers::pi;

// An I20 profile: h = 200, b = 100, tw = 7, t = 11.4, r = 9, r1 = 4.5.
GeCommonRollingIShapeRegion i20() { return GeCommonRollingIShapeRegion(200, 100, 7, 11.4, 9, 4.5); }

// A channel with half the flange width, 50, and half the web, 3.5, with the same height, flange
// thickness and radii, turned by angle.
GeSlotWareRegion halfChannel(double angle)
{
    GeSlotWareRegion c(true, 200, 50, 3.5, 11.4, 9, 4.5);
    c.slope = 6;
    c.angle = angle;
    return c;
}

TEST(CommonRollingIShape, TwoChannelsBackToBack)
{
    GeCommonRollingIShapeRegion beam = i20();
    calcSectionProperties(beam);
    GeSlotWareRegion half = halfChannel(0);
    calcSectionProperties(half);

    EXPECT_NEAR(beam.area, 2 * half.area, 1e-8);
    EXPECT_NEAR(beam.centroidX, 0, 1e-6);
    EXPECT_NEAR(beam.centroidY, 0, 1e-6);
    EXPECT_NEAR(beam.Ix, 2 * half.Ix, 1e-4);
    // The 26 pieces are gathered from both channels.
    EXPECT_EQ(beam.children.size(), 26u);
    // The channels' web backs on the centre line cancel.
    for (const GeOutlineLine& l : beam.outlineLines)
        EXPECT_FALSE(std::abs(l.start.x) < 1e-9 && std::abs(l.end.x) < 1e-9);
    EXPECT_EQ(beam.arcs.size(), 8u);
    // Each channel loses its 200-long web back, hence 2 · 200 less than twice one channel's
    // perimeter.
    EXPECT_NEAR(beam.perimeter, 2 * half.perimeter - 2 * 200, 1e-6);
}

TEST(CommonRollingIShape, KeyPointsOfTheIThenOfBothChannels)
{
    GeCommonRollingIShapeRegion beam = i20();
    beam.BuildOutline(nullptr);
    // 12 key points of the nominal I, then 8 from each channel.
    ASSERT_EQ(beam.keyPoints.size(), 28u);
    // The I's own points go anticlockwise from the bottom left; flange inner faces sit at ±(100 -
    // 11.4) = ±88.6 and web faces at ±3.5.
    const std::vector<GeVecPt3D> own(beam.keyPoints.begin(), beam.keyPoints.begin() + 12);
    expectPoints(own, {{-50, -100}, {50, -100}, {50, -88.6}, {3.5, -88.6}, {3.5, 88.6},
                       {50, 88.6}, {50, 100}, {-50, 100}, {-50, 88.6}, {-3.5, 88.6},
                       {-3.5, -88.6}, {-50, -88.6}});
    const std::vector<GeVecPt3D> first(beam.keyPoints.begin() + 12, beam.keyPoints.begin() + 20);
    expectPoints(first, {{0, -100}, {50, -100}, {50, -88.6}, {3.5, -88.6}, {3.5, 88.6},
                         {50, 88.6}, {50, 100}, {0, 100}});
    // The second channel is the first turned by pi, so each of its points is the first's negated;
    // the turn leaves rounding, hence the tolerance.
    const std::vector<GeVecPt3D> second(beam.keyPoints.begin() + 20, beam.keyPoints.end());
    expectPoints(second,
                 {{0, 100}, {-50, 100}, {-50, 88.6}, {-3.5, 88.6}, {-3.5, -88.6}, {-50, -88.6},
                  {-50, -100}, {0, -100}},
                 1e-9);
}

TEST(CommonRollingIShape, RotatedIBuildsChannelsAtAAndAPlusPi)
{
    const double A = 0.3;
    GeCommonRollingIShapeRegion beam = i20();
    beam.angle = A;
    beam.SetBasePoint(GeVecPt3D(5, -7, 0));
    beam.BuildOutline(nullptr);

    for (double angle : {A, A + kPi}) {
        SCOPED_TRACE(angle);
        GeSlotWareRegion c = halfChannel(angle);
        c.basePoint = GeVecPt3D(5, -7, 0);
        c.BuildOutline(nullptr);
        // The channel at A fills key points 12 to 19, the one at A + pi 20 to 27.
        const std::size_t at = angle == A ? 12 : 20;
        const std::vector<GeVecPt3D> got(beam.keyPoints.begin() + at,
                                         beam.keyPoints.begin() + at + 8);
        expectPoints(got, c.keyPoints, 1e-9);
    }
    // The symmetric pair's centroid lands on the base point (5, -7).
    calcSectionProperties(beam);
    EXPECT_NEAR(beam.centroidX, 5, 1e-6);
    EXPECT_NEAR(beam.centroidY, -7, 1e-6);
}

TEST(CommonRollingIShape, SpecificationParametersAndDrawing)
{
    struct Case {
        double h;
        const char* spec;
    };
    for (const Case& c : {Case{200, "I20.0"}, Case{250, "I25.0"}, Case{126, "I12.6"}}) {
        GeCommonRollingIShapeRegion beam(c.h, 100, 7, 11.4, 9, 4.5);
        EXPECT_EQ(beam.GetSpec(), c.spec);
    }

    GeCommonRollingIShapeRegion beam = i20();
    expectParameters(beam, {{"h", &beam.h, "工字钢高度,单位:mm"},
                            {"b", &beam.b, "工字钢宽度,单位:mm"},
                            {"tw", &beam.tw, "工字钢腹板厚度,单位:mm"},
                            {"t", &beam.t, "工字钢翼缘厚度,单位:mm"},
                            {"r", &beam.r, "腹板处圆弧半径,单位:mm"},
                            {"r1", &beam.r1, "翼缘处圆弧半径,单位:mm"}});
    // Neither warping nor torsion constant is given.
    double v = -1;
    EXPECT_FALSE(beam.GetWarpingConstant(v));
    EXPECT_FALSE(beam.GetTorsionConstant(v));
    EXPECT_EQ(beam.GetClassName(), "GeCommonRollingIShapeRegion");

    calcSectionProperties(beam);
    RecordingVisitor rec;
    beam.Draw(rec);
    // Offsets are tenths of the extents: ±20 from the height 200, 10 from the width 100.
    expectAnnotations(beam, rec,
                      {{{-50, -100}, {50, -100}, -20},
                       {{-50, 100}, {50, 100}, 20},
                       {{-50, -100}, {-50, 100}, 10},
                       {{50, -88.6}, {50, -100}, 10},
                       {{50, 100}, {50, 88.6}, 10}});
}

}  // namespace
