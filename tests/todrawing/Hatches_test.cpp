// Hatches: the boundary loop with its arc segments, and the pattern.
#include <cmath>

#include "ConverterTestSupport.h"
#include "qbHatch.h"

using todrawing_test::ConverterTest;

namespace {

class HatchTest : public ConverterTest {
 protected:
  // Corners are given at z = 7, and the expected loops are flat at z = 0. repeatFirst appends the
  // first corner again, to show that an explicit closing point is not doubled.
  static qbHatch square(bool repeatFirst) {
    qbHatch hatch;
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
      hatch.boundary.emplace_back(GeVecPt3D(x, y, 7));
    if (repeatFirst) hatch.boundary.emplace_back(GeVecPt3D(0, 0, 7));
    return hatch;
  }
  // A hatch must have exactly one loop; the loop is copied out for checking.
  cad::HatchLoop onlyLoop() const {
    cad::HatchLoop loop;
    inspectOnly<cad::Hatch>([&](const cad::Hatch& h) {
      ASSERT_EQ(h.numLoops(), 1);
      ASSERT_EQ(h.loopAt(0, loop), cad::Status::Ok);
    });
    return loop;
  }
};

TEST_F(HatchTest, StraightBoundaryEndsOnItsFirstPoint) {
  for (bool repeatFirst : {false, true}) {
    // The database is rebuilt on each pass so inspectOnly sees a single hatch.
    makeDatabase(true);
    qbHatch hatch = square(repeatFirst);
    ASSERT_FALSE(add(hatch).isNull());
    const cad::HatchLoop loop = onlyLoop();
    // The first point is emitted once more, at the end, and only there.
    const std::vector<cad::Point3> expected = {
        {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    EXPECT_EQ(loop.vertices, expected) << repeatFirst;
    EXPECT_EQ(loop.bulges, std::vector<double>(5, 0.0));
  }
}

TEST_F(HatchTest, ArcRecordGivesTheBulgeOfItsSegment) {
  // (1, 0) through (0, 1) to (-1, 0), then straight back: a half disc.
  qbHatch hatch;
  hatch.boundary.emplace_back(GeVecPt3D(1, 0));
  // A two-point record is an arc given by a point on it and its end. Only the end becomes a
  // vertex; the point on the arc goes into the bulge.
  hatch.boundary.emplace_back(GeVecPt3D(0, 1), GeVecPt3D(-1, 0));
  ASSERT_FALSE(add(hatch).isNull());
  const cad::HatchLoop loop = onlyLoop();
  const std::vector<cad::Point3> expected = {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(loop.vertices, expected);
  ASSERT_EQ(loop.bulges.size(), 3u);
  // A half circle has bulge tan(180° / 4) = 1 on its first segment. The straight closing segments
  // carry 0.
  EXPECT_NEAR(loop.bulges[0], 1, 1e-12);
  EXPECT_EQ(loop.bulges[1], 0);
  inspectOnly<cad::Hatch>([](const cad::Hatch& h) {
    double area = 0;
    ASSERT_EQ(h.area(area), cad::Status::Ok);
    // The loose tolerance allows for the polygon approximation.
    EXPECT_NEAR(area, std::acos(-1.0) / 2, 1e-3);  // the host measures a polygon
  });
}

TEST_F(HatchTest, ClockwiseArcRecordGivesANegativeBulge) {
  qbHatch hatch;
  // From (-1, 0) over (0, 1) to (1, 0) runs clockwise, so the bulge is -1 rather than 1.
  hatch.boundary.emplace_back(GeVecPt3D(-1, 0));
  hatch.boundary.emplace_back(GeVecPt3D(0, 1), GeVecPt3D(1, 0));
  ASSERT_FALSE(add(hatch).isNull());
  const cad::HatchLoop loop = onlyLoop();
  ASSERT_EQ(loop.bulges.size(), 3u);
  EXPECT_NEAR(loop.bulges[0], -1, 1e-12);
}

TEST_F(HatchTest, ArcRecordThroughCollinearPointsIsStraight) {
  // Three collinear points give no centre: the segment stays straight
  // rather than carrying a bulge that is not a number.
  qbHatch hatch = square(false);
  // The arc passes through (5, 0) and ends at (10, 0), on the line from (0, 0). Only the end point
  // (10, 0) stays, as vertex 1.
  hatch.boundary[1] = qbHatchData(GeVecPt3D(5, 0), GeVecPt3D(10, 0));
  ASSERT_FALSE(add(hatch).isNull());
  const cad::HatchLoop loop = onlyLoop();
  ASSERT_EQ(loop.bulges.size(), 5u);
  EXPECT_EQ(loop.bulges[0], 0);
  EXPECT_EQ(loop.vertices[1], cad::Point3(10, 0, 0));
}

// A boundary with no record, one record or two straight records yields nothing. Two records with
// an arc are accepted, as the half-disc test shows.
TEST_F(HatchTest, TooFewOrTwoStraightRecordsYieldNothing) {
  qbHatch none;
  qbHatch one;
  one.boundary.emplace_back(GeVecPt3D(1, 0));
  qbHatch twoStraight;
  twoStraight.boundary.emplace_back(GeVecPt3D(0, 0));
  twoStraight.boundary.emplace_back(GeVecPt3D(10, 0));
  for (qbHatch* hatch : {&none, &one, &twoStraight}) EXPECT_TRUE(add(*hatch).isNull());
  EXPECT_TRUE(modelSpace().empty());
}

struct PatternCase {
  int type;
  const char* pattern;
  double scale;
};

class HatchPatternTest : public HatchTest, public ::testing::WithParamInterface<PatternCase> {};

// Every case expects pattern type 1 and hatch style 0. The colour, layer and ByLayer linetype are
// also checked, and hatchTye is the field that picks the pattern.
TEST_P(HatchPatternTest, HatchTypeChoosesPatternAndScale) {
  const PatternCase& c = GetParam();
  qbHatch hatch = square(false);
  hatch.hatchTye = c.type;
  hatch.drawingScale = 30;
  hatch.color.SetIndex(2);
  hatch.layer = L"填充";
  ASSERT_FALSE(add(hatch).isNull());
  inspectOnly<cad::Hatch>([&](const cad::Hatch& h) {
    EXPECT_EQ(h.patternType(), 1);
    EXPECT_EQ(h.patternName(), c.pattern);
    EXPECT_EQ(h.patternScale(), c.scale);
    EXPECT_EQ(h.hatchStyle(), 0);
    EXPECT_EQ(h.colorIndex(), 2);
    EXPECT_EQ(h.layerName(), gbk(L"填充"));
    EXPECT_EQ(h.linetypeId(), db()->byLayerLinetypeId());
  });
}

// STEEL and AR-CONC use scale 60, which is twice drawingScale 30. Code 0 and the unlisted code 5
// both give SOLID at scale 1.
INSTANTIATE_TEST_SUITE_P(Patterns, HatchPatternTest,
                         ::testing::Values(PatternCase{1, "STEEL", 60}, PatternCase{2, "AR-CONC", 60},
                                           PatternCase{0, "SOLID", 1}, PatternCase{5, "SOLID", 1}));

}  // namespace
