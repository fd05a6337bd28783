// Section curves: boundary integrals, end points, transformations and the
// three-point arc.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "SectionCurves.h"

using namespace quorbel;

namespace {

// With forward false, the line is traversed from its stored end to its start.
std::unique_ptr<section_line> line(double x1, double y1, double x2, double y2, bool forward = true) {
  auto l = std::make_unique<section_line>();
  l->start = {x1, y1, 0};
  l->end = {x2, y2, 0};
  l->forward = forward;
  return l;
}

struct Sums {
  double area = 0, ix = 0, iy = 0, ixy = 0;
};

// Adds up each curve's boundary integrals; for a closed loop they give area and second moments
// about the origin, with the sign set by the direction of travel.
Sums sum(const CurveList& curves) {
  Sums s;
  for (const auto& c : curves) {
    s.area += c->area_integral();
    s.ix += c->ix_integral();
    s.iy += c->iy_integral();
    s.ixy += c->ixy_integral();
  }
  return s;
}

CurveList rectangle(double w, double h) {
  CurveList c;
  c.push_back(line(0, 0, w, 0));
  c.push_back(line(w, 0, w, h));
  c.push_back(line(w, h, 0, h));
  // Counterclockwise from the origin, so all the sums come out positive.
  c.push_back(line(0, h, 0, 0));
  return c;
}

}  // namespace

TEST(SectionCurves, RectangleIntegralsGiveAreaAndMomentsAboutTheOrigin) {
  const double w = 30, h = 50;
  const Sums s = sum(rectangle(w, h));
  // With w 30 and h 50: area 1500, ix 1250000, iy 450000 and ixy 562500, all about the corner at
  // the origin.
  EXPECT_NEAR(s.area, w * h, 1e-9);
  EXPECT_NEAR(s.ix, w * h * h * h / 3, 1e-6);
  EXPECT_NEAR(s.iy, h * w * w * w / 3, 1e-6);
  EXPECT_NEAR(s.ixy, w * w * h * h / 4, 1e-6);
}

TEST(SectionCurves, CircleIntegralsAndEndPoints) {
  section_circle c;
  c.center = {3, 4, 0};
  c.radius = 2;
  EXPECT_NEAR(c.area_integral(), kPi * 4, 1e-12);
  // Parallel axes: the area 4π times y² of 16, plus πr⁴/4 about the centre; iy uses x² of 9.
  EXPECT_NEAR(c.ix_integral(), kPi * 4 * 16 + kPi * 16 / 4, 1e-9);
  EXPECT_NEAR(c.iy_integral(), kPi * 4 * 9 + kPi * 16 / 4, 1e-9);
  c.forward = false;
  EXPECT_NEAR(c.area_integral(), -kPi * 4, 1e-12);
  // Both the start and the end are at angle 0, the point (5,4).
  EXPECT_DOUBLE_EQ(c.start_point().x, 5);
  EXPECT_DOUBLE_EQ(c.end_point().x, 5);
}

TEST(SectionCurves, HalfDiscByArcAndDiameterMatchesTheExactArea) {
  CurveList c;
  auto arc = std::make_unique<section_arc>();
  arc->radius = 10;
  arc->start_angle = 0;
  arc->end_angle = kPi;
  c.push_back(std::move(arc));
  // The diameter runs from -10 to 10, closing the arc that goes counterclockwise from (10,0) to
  // (-10,0).
  c.push_back(line(-10, 0, 10, 0));
  const Sums s = sum(c);
  // 100 chords: the polygon's area, within a few parts in 10^4 of the disc.
  EXPECT_NEAR(s.area, kPi * 100 / 2, kPi * 50 * 1e-3);
  // πr⁴/8 is the half disc's moment about its diameter, with r 10.
  EXPECT_NEAR(s.ix, kPi * 1e4 / 8, kPi * 1e4 / 8 * 2e-3);
}

TEST(SectionCurves, ReversedCurvesSwapTheirEndsAndNegateTheirIntegrals) {
  // A line traversed backwards starts at its stored end, like an arc.
  auto l = line(1, 2, 5, 7);
  const double a = l->area_integral();
  l->forward = false;
  EXPECT_DOUBLE_EQ(l->start_point().x, 5);
  EXPECT_DOUBLE_EQ(l->end_point().y, 2);
  EXPECT_DOUBLE_EQ(l->area_integral(), -a);

  section_arc arc;
  arc.radius = 1;
  arc.start_angle = 0;
  arc.end_angle = kPi / 2;
  arc.forward = false;
  EXPECT_NEAR(arc.start_point().y, 1, 1e-12);
  EXPECT_NEAR(arc.end_point().x, 1, 1e-12);
}

TEST(SectionCurves, ALoopOfReversedLinesChainsInTraversalOrder) {
  // The lines of a counterclockwise rectangle, each flagged as traversed
  // backwards and listed in the clockwise order of traversal.
  CurveList c;
  c.push_back(line(0, 4, 0, 0, false));
  c.push_back(line(3, 4, 0, 4, false));
  c.push_back(line(3, 0, 3, 4, false));
  c.push_back(line(0, 0, 3, 0, false));
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Point3 e = c[i]->end_point();
    const Point3 s = c[(i + 1) % c.size()]->start_point();
    EXPECT_NEAR(e.x, s.x, 1e-12) << i;
    EXPECT_NEAR(e.y, s.y, 1e-12) << i;
  }
  // Clockwise travel gives -12, the negative of the 3 by 4 area.
  EXPECT_NEAR(sum(c).area, -12, 1e-12);
}

struct ThreePointCase {
  const char* name;
  Point3 a, b, c;
};
// Prints the case by its name in failure messages.
inline void PrintTo(const ThreePointCase& c, std::ostream* os) { *os << c.name; }

class ArcFromThreePoints : public ::testing::TestWithParam<ThreePointCase> {};

TEST_P(ArcFromThreePoints, PassesThroughAllThreePoints) {
  const ThreePointCase& k = GetParam();
  const ArcFit f = arc_from_three_points(k.a, k.b, k.c);
  ASSERT_TRUE(std::isfinite(f.start_angle) && std::isfinite(f.end_angle));
  // The sweep is taken counterclockwise from start_angle, so end_angle never lies below it.
  EXPECT_GE(f.end_angle, f.start_angle);
  for (const Point3& p : {k.a, k.b, k.c})
    EXPECT_NEAR(std::hypot(p.x - f.center.x, p.y - f.center.y), f.radius, 1e-9);
  section_arc arc;
  arc.center = f.center;
  arc.radius = f.radius;
  arc.start_angle = f.start_angle;
  arc.end_angle = f.end_angle;
  // The ends are the first and third points (in turning order), and the
  // middle point lies inside the sweep.
  const Point3 s = arc.start_point(), e = arc.end_point();
  // If the arc starts at a, the points were given counterclockwise and the arc ends at c;
  // otherwise it starts at c and must end at a.
  const bool ccw = std::hypot(s.x - k.a.x, s.y - k.a.y) < 1e-9;
  EXPECT_NEAR(std::hypot((ccw ? e : s).x - k.c.x, (ccw ? e : s).y - k.c.y), 0, 1e-9);
  double am = std::atan2(k.b.y - f.center.y, k.b.x - f.center.x);
  while (am < f.start_angle) am += kTwoPi;
  EXPECT_LE(am, f.end_angle + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcFromThreePoints,
    ::testing::Values(ThreePointCase{"QuarterCounterclockwise", {1, 0, 0}, {0.7071067811865476, 0.7071067811865476, 0}, {0, 1, 0}},
                      ThreePointCase{"QuarterClockwise", {0, 1, 0}, {0.7071067811865476, 0.7071067811865476, 0}, {1, 0, 0}},
                      // Ends exactly at angle 0 and pi: no acos outside its domain.
                      ThreePointCase{"UpperHalfFromZeroToPi", {5, 0, 0}, {0, 5, 0}, {-5, 0, 0}},
                      ThreePointCase{"LowerHalfFromPiToZero", {-5, 0, 0}, {0, -5, 0}, {5, 0, 0}},
                      ThreePointCase{"MajorArcOffCentre", {12, 2, 0}, {8, -2, 0}, {10, 4, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SectionCurves, NormalizeAnglesKeepsTheSweep) {
  double s = -kPi / 2, e = kPi / 2;
  normalize_angles(s, e);
  // -π/2 is lifted a whole turn to 3π/2, and the end moves with it to keep the sweep of π.
  EXPECT_NEAR(s, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(e - s, kPi, 1e-12);
  s = 7 * kPi, e = 6 * kPi;  // negative sweep stays negative
  normalize_angles(s, e);
  // 7π reduces to π, and the sweep of -π is kept as it was.
  EXPECT_NEAR(s, kPi, 1e-9);
  EXPECT_NEAR(e - s, -kPi, 1e-9);
}

TEST(SectionCurves, MirrorAndRotateKeepTheArcOnItsPoints) {
  section_arc arc;
  arc.center = {2, 1, 0};
  arc.radius = 3;
  arc.start_angle = 0.3;
  arc.end_angle = 1.9;
  section_arc m = arc;
  // Mirroring about the y axis sends the centre (2,1) to (-2,1) and keeps the sweep 1.9 - 0.3 =
  // 1.6.
  m.mirror({0, 0, 0}, {0, 1, 0});  // about the y axis
  EXPECT_NEAR(m.center.x, -2, 1e-9);
  EXPECT_NEAR(m.radius, 3, 1e-9);
  EXPECT_NEAR(m.end_angle - m.start_angle, 1.6, 1e-9);
  section_arc r = arc;
  r.rotate({0, 0, 0}, kPi / 2);
  // A quarter turn about the origin takes (2,1) to (-1,2) and adds π/2 to each angle.
  EXPECT_NEAR(r.center.x, -1, 1e-12);
  EXPECT_NEAR(r.center.y, 2, 1e-12);
  EXPECT_NEAR(r.start_angle, 0.3 + kPi / 2, 1e-12);
  const Point3 q = mirror_point({1, 1, 0}, {0, 0, 0}, {0, 0.00001, 0});
  // With an axis only 0.00001 long the point keeps x exactly 1, where mirroring about the y axis
  // itself would give -1.
  EXPECT_EQ(q.x, 1);
}
