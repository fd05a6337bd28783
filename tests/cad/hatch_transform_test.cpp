// Hatches moved, turned, scaled and mirrored keep their pattern lines.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fixture.h"

using namespace cad;

namespace {

struct TransformCase {
  std::string name;
  Matrix3d m;
};

using Segment = std::pair<Point3, Point3>;

// Lines in a fixed order: by their ends, rounded to a micrometre.
// Lines that only touch a corner (shorter than a micrometre) are left out:
// whether a corner on a line gives one depends on rounding.
void sortLines(std::vector<Segment>& lines) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const Segment& s) { return s.first.isEqualTo(s.second, 1e-3); }),
              lines.end());
  auto key = [](const Segment& s) {
    auto r = [](double v) { return std::llround(v * 1e6); };
    return std::make_tuple(r(s.first.x), r(s.first.y), r(s.second.x), r(s.second.y));
  };
  std::sort(lines.begin(), lines.end(), [&](const Segment& p, const Segment& q) { return key(p) < key(q); });
}

// The computed lines in world coordinates, each from its lower end.
std::vector<Segment> worldLines(const Hatch& h) {
  Matrix3d toWorld = Matrix3d::planeToWorld(h.normal());
  std::vector<Segment> out;
  for (int i = 0; i < h.numHatchLines(); ++i) {
    Point3 s, e;
    h.hatchLineAt(i, s, e);
    Point3 a = toWorld.apply({s.x, s.y, h.elevation()}), b = toWorld.apply({e.x, e.y, h.elevation()});
    if (b.x < a.x - 1e-9 || (std::fabs(b.x - a.x) <= 1e-9 && b.y < a.y)) std::swap(a, b);
    out.push_back({a, b});
  }
  sortLines(out);
  return out;
}

void expectSameLines(const std::vector<Segment>& got, const std::vector<Segment>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i].first.isEqualTo(want[i].first, tol) && got[i].second.isEqualTo(want[i].second, tol))
        << "line " << i << ": (" << got[i].first.x << ", " << got[i].first.y << ")-(" << got[i].second.x << ", "
        << got[i].second.y << ") where (" << want[i].first.x << ", " << want[i].first.y << ")-("
        << want[i].second.x << ", " << want[i].second.y << ") was expected";
  }
}

// A square plate with a hole, hatched at a scale that gives a few dozen lines.
void makePlate(Hatch& h, const std::string& pattern) {
  ASSERT_EQ(h.setPattern(Hatch::PreDefined, pattern), Status::Ok);
  ASSERT_EQ(h.setPatternScale(0.5), Status::Ok);
  // (Off the pattern's grid: no pattern line runs along an edge.)
  ASSERT_EQ(h.appendLoop(1, {{0.35, 0.7, 0}, {20.35, 0.7, 0}, {20.35, 13.2, 0}, {0.35, 13.2, 0}}, {}), Status::Ok);
  // A round hole: two half circles as bulges.
  ASSERT_EQ(h.appendLoop(0, {{8, 6, 0}, {12, 6, 0}}, {1.0, 1.0}), Status::Ok);
  ASSERT_EQ(h.evaluate(), Status::Ok);
  ASSERT_GT(h.numHatchLines(), 10);
}

class HatchTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(HatchTransformTest, PatternLinesFollowTheHatch) {
  for (const char* pattern : {"ANSI31", "NET", "AR-CONC"}) {
    SCOPED_TRACE(pattern);
    Hatch h;
    makePlate(h, pattern);
    std::vector<Segment> want;
    for (auto [a, b] : worldLines(h)) {
      Point3 p = GetParam().m.apply(a), q = GetParam().m.apply(b);
      if (q.x < p.x - 1e-9 || (std::fabs(q.x - p.x) <= 1e-9 && q.y < p.y)) std::swap(p, q);
      want.push_back({p, q});
    }
    sortLines(want);
    double before;
    h.area(before);
    ASSERT_EQ(h.transformBy(GetParam().m), Status::Ok);
    // The lines come along at once, without evaluating again.
    SCOPED_TRACE("moved");
    expectSameLines(worldLines(h), want, 1e-6);
    double after;
    h.area(after);
    double det = std::fabs(GetParam().m.applyVector({1, 0, 0}).cross(GetParam().m.applyVector({0, 1, 0})).z);
    EXPECT_NEAR(after, before * det, 1e-3 * before);
    // Evaluating again gives the same lines: origin, angle and scale moved too.
    ASSERT_EQ(h.evaluate(), Status::Ok);
    // (Arcs are cut into chords afresh: ends on the hole move by a little.)
    SCOPED_TRACE("evaluated again");
    expectSameLines(worldLines(h), want, 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, HatchTransformTest,
    ::testing::Values(TransformCase{"Move", Matrix3d::translation({137.25, -41.5, 0})},
                      TransformCase{"Rotate30", Matrix3d::rotation(M_PI / 6, {0, 0, 1}, {3, 4, 0})},
                      TransformCase{"ScaleTwoAndAHalf", Matrix3d::scaling(2.5, {-7, 2, 0})},
                      TransformCase{"MirrorVertical", Matrix3d::mirroringInLine({10, 0, 0}, {10, 1, 0})},
                      TransformCase{"MirrorSlanted", Matrix3d::mirroringInLine({0, 0, 0}, {2, 1, 0})},
                      TransformCase{"MirrorInPlane", Matrix3d::mirroringInPlane({4, 0, 0}, {1, 1, 0})},
                      TransformCase{"MoveThenRotate",
                                    Matrix3d::rotation(1.1, {0, 0, 1}) * Matrix3d::translation({50, 20, 0})}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

}  // namespace
