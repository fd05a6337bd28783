// Drawing the section through the bridge: outlines dragged into place, solids
// along curves and between two points, regions with holes, the up vector.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <cmath>

#include "Bridge.h"
#include "DrawSection.h"
#include "Dunvale.h"
#include "HostTranscript.h"
#include "StdSectionsTestSupport.h"
#include "cad/cad.h"
#include "os/codepage.h"

using namespace rostemi_test;

namespace {

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cad::host().reset();
    dunvale::initGlobals();
    cellsAtStart_ = cad::host().liveIdCells();
  }
  void TearDown() override {
    EXPECT_TRUE(db()->openObjects().empty()) << "an object was left open";
    EXPECT_EQ(cad::host().liveIdCells(), cellsAtStart_) << "an id cell was not freed";
    EXPECT_TRUE(cad::host().errors().empty()) << "discipline error: " << cad::host().errors().front();
  }
  static cad::Database* db() { return cad::host().workingDatabase(); }
  static void answer(const std::vector<std::string>& answers) {
    for (const std::string& a : answers) ASSERT_TRUE(cad::host().editor().addAnswerText(a)) << a;
  }
  // Draws a line from a to b and answers the next selection prompt with it.
  static void drawLineAndPickIt(const double a[3], const double b[3]) {
    ObjectIdHandle id = AppendEntityToCurDbs2(LineCreate(a, b));
    ASSERT_TRUE(idCounts(id));
    const cad::Handle handle = static_cast<cad::ObjectId*>(id)->handle;
    FreeObjectId(id);
    char line[64];
    std::snprintf(line, sizeof line, "select %llx", static_cast<unsigned long long>(handle));
    answer({line});
  }
  static std::vector<std::wstring> prints() { return qb_test::transcriptTexts(cad::Transcript::Kind::Print); }
  static quorbel::CurveList rectangle(double b, double h) {
    quorbel::SectionProperties p;
    EXPECT_TRUE(calculateTemplate(shippedTemplate(L"Rectangle.xml"), {{L"b", b}, {L"h", h}}, p));
    return std::move(p.curves);
  }
  std::size_t cellsAtStart_ = 0;
};

// Extents within a fraction of the box's size (a solid's extents may come
// from a body whose bounding box the host widens a little).
void expectBox(const cad::Extents3d& e, double x0, double y0, double z0, double x1, double y1, double z1,
               double fraction = 1e-9) {
  const double eps = fraction * std::max({1.0, std::abs(x1 - x0), std::abs(y1 - y0), std::abs(z1 - z0)});
  EXPECT_NEAR(e.min.x, x0, eps);
  EXPECT_NEAR(e.min.y, y0, eps);
  EXPECT_NEAR(e.min.z, z0, eps);
  EXPECT_NEAR(e.max.x, x1, eps);
  EXPECT_NEAR(e.max.y, y1, eps);
  EXPECT_NEAR(e.max.z, z1, eps);
}

}  // namespace

TEST_F(DrawingTest, EveryAcceptedDragLeavesOneOutline) {
  const quorbel::CurveList curves = rectangle(100, 200);
  answer({"point 1000,500", "point -300,0", "cancel"});
  drawOutline(curves);
  const auto lines = entitiesOf<cad::Line>();
  ASSERT_EQ(lines.size(), 8u);  // two outlines of four lines; the pending copy is gone
  cad::Extents3d all;
  for (std::size_t i = 0; i < 4; ++i) all.add(lines[i]);
  expectBox(all, 950, 400, 0, 1050, 600, 0);
  cad::Extents3d second;
  for (std::size_t i = 4; i < 8; ++i) second.add(lines[i]);
  expectBox(second, -350, -100, 0, -250, 100, 0);
}

TEST_F(DrawingTest, OutlineOfArcsAndCirclesTurnsIntoHostArcsAndCircles) {
  quorbel::SectionProperties p;
  ASSERT_TRUE(calculateTemplate(shippedTemplate(L"Pipe.xml"), {}, p));
  answer({"point 0,0"});
  drawOutline(p.curves);
  EXPECT_EQ(entitiesOf<cad::Circle>().size(), 2u);
  quorbel::SectionProperties angle;
  ASSERT_TRUE(calculateTemplate(shippedTemplate(L"Angle.xml"), {}, angle));
  answer({"point 0,0"});
  drawOutline(angle.curves);
  EXPECT_EQ(entitiesOf<cad::Arc>().size(), 3u);
}

struct PathCase {
  const char* name;
  std::string from, to;
  double up[3];
  // The solid's expected extents.
  double box[6];
};
// Prints the case by its name in failure messages.
inline void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class SolidBetweenPoints : public DrawingTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SolidBetweenPoints, SweepsTheSectionUpright) {
  const PathCase& c = GetParam();
  const quorbel::CurveList curves = rectangle(100, 200);
  answer({"point " + c.from, "point " + c.to, "cancel"});
  drawSolidBetweenPoints(curves, c.up);
  const auto solids = entitiesOf<cad::Solid3d>();
  ASSERT_EQ(solids.size(), 1u);
  expectBox(solids[0], c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], 1e-3);
  EXPECT_TRUE(entitiesOf<cad::Line>().empty()) << "the path line is erased";
  EXPECT_TRUE(entitiesOf<cad::Region>().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SolidBetweenPoints,
    ::testing::Values(
        // Along world x with the default up: the section's y axis is world z.
        PathCase{"AlongXWithZUp", "0,0,0", "1000,0,0", {0, 0, 1}, {0, -50, -100, 1000, 50, 100}},
        // A vertical path: the up direction falls back to world y, not along
        // the path, so the section keeps its size.
        PathCase{"VerticalPath", "5,5,0", "5,5,800", {0, 0, 1}, {-45, -95, 0, 55, 105, 800}},
        PathCase{"UpAlongThePathOfX", "0,0,0", "500,0,0", {1, 0, 0}, {0, -50, -100, 500, 50, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlacementUp, IsAUnitVectorAtRightAnglesToThePath) {
  const double paths[][3] = {{0, 0, 1}, {0, 0, -3}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
  const double ups[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
  for (const auto& T : paths)
    for (const auto& D : ups) {
      double U[3];
      placementUp(T, D, U);
      EXPECT_NEAR(std::sqrt(U[0] * U[0] + U[1] * U[1] + U[2] * U[2]), 1, 1e-12);
      EXPECT_NEAR(U[0] * T[0] + U[1] * T[1] + U[2] * T[2], 0, 1e-12);
    }
}

TEST_F(DrawingTest, TwoEqualPointsEndTheRoad) {
  const quorbel::CurveList curves = rectangle(10, 10);
  answer({"point 3,3", "point 3,3", "point 0,0", "point 9,9"});
  drawSolidBetweenPoints(curves, std::array<double, 3>{0, 0, 1}.data());
  EXPECT_TRUE(entitiesOf<cad::Solid3d>().empty());
  ASSERT_FALSE(prints().empty());
  EXPECT_EQ(prints().back(), L"\n距离太小.");
  cad::host().editor().clearScript();
}

TEST_F(DrawingTest, AHoleIsCutAndItsRegionStaysInTheDrawing) {
  quorbel::SectionProperties tube;
  ASSERT_TRUE(calculateTemplate(shippedTemplate(L"RectTube.xml"), {}, tube));
  answer({"point 0,0,0", "point 0,1000,0", "cancel"});
  drawSolidBetweenPoints(tube.curves, std::array<double, 3>{0, 0, 1}.data());
  EXPECT_EQ(entitiesOf<cad::Solid3d>().size(), 1u);
  const auto regions = entitiesOf<cad::Region>();
  ASSERT_EQ(regions.size(), 1u);
  expectBox(regions[0], -50, -100, 0, 50, 100, 0);
}

TEST_F(DrawingTest, TwoSeparateLoopsAreTwoSolids) {
  quorbel::CurveList curves = rectangle(10, 10);
  for (auto& c : rectangle(10, 10)) {
    c->move(100, 0);
    curves.push_back(std::move(c));
  }
  answer({"point 0,0,0", "point 0,0,50", "cancel"});
  drawSolidBetweenPoints(curves, std::array<double, 3>{0, 0, 1}.data());
  const auto solids = entitiesOf<cad::Solid3d>();
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_TRUE(entitiesOf<cad::Region>().empty());
  cad::Extents3d all;
  for (const auto& s : solids) all.add(s);
  EXPECT_NEAR(all.max.x - all.min.x, 110, 0.2);
}

TEST_F(DrawingTest, SolidAlongSelectedCurves) {
  const quorbel::CurveList curves = rectangle(20, 40);
  const double a[3] = {0, 0, 0}, b[3] = {0, 300, 0};
  ASSERT_NO_FATAL_FAILURE(drawLineAndPickIt(a, b));
  drawSolidAlongCurves(curves, std::array<double, 3>{0, 0, 1}.data());
  const auto solids = entitiesOf<cad::Solid3d>();
  ASSERT_EQ(solids.size(), 1u);
  expectBox(solids[0], -10, 0, -20, 10, 300, 20, 1e-3);
  EXPECT_EQ(entitiesOf<cad::Line>().size(), 1u) << "the path stays";
}

struct BadPathCase {
  const char* name;
  std::array<double, 3> start, end;
};

class SolidAlongABadPath : public DrawingTest, public ::testing::WithParamInterface<BadPathCase> {};

// A path of no length, or one out of the drawing's range, gives no solid and
// says so as a failed sweep does; the path stays as it was.
TEST_P(SolidAlongABadPath, SaysTheSweepFailed) {
  const quorbel::CurveList curves = rectangle(20, 40);
  ASSERT_NO_FATAL_FAILURE(drawLineAndPickIt(GetParam().start.data(), GetParam().end.data()));
  drawSolidAlongCurves(curves, std::array<double, 3>{0, 0, 1}.data());
  EXPECT_TRUE(entitiesOf<cad::Solid3d>().empty());
  ASSERT_FALSE(prints().empty());
  EXPECT_EQ(prints().back(), L"\n形成实体失败，可能是CAD版本太低引起的。");
  EXPECT_EQ(entitiesOf<cad::Line>().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SolidAlongABadPath,
    ::testing::Values(BadPathCase{"ZeroLength", {5, 5, 0}, {5, 5, 0}},
                      BadPathCase{"HugeLength", {0, 0, 0}, {1e300, 0, 0}}),
    [](const ::testing::TestParamInfo<BadPathCase>& info) { return std::string(info.param.name); });

// The sweep itself never hands a direction that is no direction to the
// solid kernel: it says the sweep failed and draws no solid. A huge but
// finite direction is a direction.
struct SweepUpCase {
  const char* name;
  std::array<double, 3> up;
  bool draws;
};

class SweepUpDirection : public DrawingTest, public ::testing::WithParamInterface<SweepUpCase> {};

TEST_P(SweepUpDirection, ThatIsNoDirectionDrawsNoSolid) {
  const quorbel::CurveList curves = rectangle(100, 200);
  answer({"point 0,0,0", "point 0,1000,0", "cancel"});
  drawSolidBetweenPoints(curves, GetParam().up.data());
  EXPECT_EQ(entitiesOf<cad::Solid3d>().size(), GetParam().draws ? 1u : 0u);
  const auto texts = prints();
  const bool failed =
      std::find(texts.begin(), texts.end(), L"\n形成实体失败，可能是CAD版本太低引起的。") != texts.end();
  EXPECT_EQ(failed, !GetParam().draws);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, SweepUpDirection,
    ::testing::Values(SweepUpCase{"Nan", {std::nan(""), 0, 1}, false},
                      SweepUpCase{"Infinite", {0, 0, HUGE_VAL}, false},
                      SweepUpCase{"Huge", {0, 0, 1e300}, true},
                      SweepUpCase{"Tiny", {0, 0, 1e-300}, true}),
    [](const ::testing::TestParamInfo<SweepUpCase>& info) { return std::string(info.param.name); });
