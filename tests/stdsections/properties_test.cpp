// Section property calculation: known shapes, holes, extents of arcs, the
// sign of the principal angle and the agreement of the two roads.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "SectionProperties.h"
#include "StdSectionsTestSupport.h"

using namespace quorbel;
using namespace rostemi_test;

namespace {

void addLine(CurveList& c, double x1, double y1, double x2, double y2) {
  auto l = std::make_unique<section_line>();
  l->start = {x1, y1, 0};
  l->end = {x2, y2, 0};
  c.push_back(std::move(l));
}

// A rectangle of four lines from (x, y), counterclockwise unless asked.
void addRect(CurveList& c, double x, double y, double w, double h, bool clockwise = false) {
  if (!clockwise) {
    addLine(c, x, y, x + w, y);
    addLine(c, x + w, y, x + w, y + h);
    addLine(c, x + w, y + h, x, y + h);
    addLine(c, x, y + h, x, y);
  } else {
    addLine(c, x, y, x, y + h);
    addLine(c, x, y + h, x + w, y + h);
    addLine(c, x + w, y + h, x + w, y);
    addLine(c, x + w, y, x, y);
  }
}

void addArc(CurveList& c, double cx, double cy, double r, double a0, double a1, bool forward = true) {
  auto a = std::make_unique<section_arc>();
  a->center = {cx, cy, 0};
  a->radius = r;
  a->start_angle = a0;
  a->end_angle = a1;
  a->forward = forward;
  c.push_back(std::move(a));
}

}  // namespace

TEST(SectionProperties, RectangleInBothDirections) {
  for (bool clockwise : {false, true}) {
    SectionProperties p;
    addRect(p.curves, 0, 0, 100, 200, clockwise);
    ASSERT_TRUE(p.calculate());
    EXPECT_NEAR(p.Area, 20000, 1e-6) << clockwise;
    EXPECT_NEAR(p.cx, 50, 1e-9);
    EXPECT_NEAR(p.cy, 100, 1e-9);
    EXPECT_NEAR(p.Ix, 100 * std::pow(200, 3) / 12, 1e-3);
    EXPECT_NEAR(p.Iy, 200 * std::pow(100, 3) / 12, 1e-3);
    EXPECT_NEAR(p.Wx1, 100 * 200 * 200 / 6.0, 1e-3);
    EXPECT_NEAR(p.CntY, 100, 1e-6);
    EXPECT_NEAR(p.CntX, 50, 1e-6);
    EXPECT_NEAR(p.Wpx, 100 * 200 * 200 / 4.0, 1);
    EXPECT_NEAR(p.Wpy, 200 * 100 * 100 / 4.0, 1);
    EXPECT_NEAR(p.Alpha, 0, 1e-12);
    // The extents are absolute and the curves are back where they were.
    EXPECT_NEAR(p.xmin, 0, 1e-9);
    EXPECT_NEAR(p.ymax, 200, 1e-9);
    EXPECT_NEAR(p.curves[0]->start_point().x, 0, 1e-9);
    EXPECT_NEAR(p.area_moment_above(0), 100 * 200 * 200 / 8.0, 1);
    EXPECT_NEAR(p.area_moment_above(150), 0, 1e-9);
  }
}

TEST(SectionProperties, CircleAlone) {
  SectionProperties p;
  auto c = std::make_unique<section_circle>();
  c->center = {5, -3, 0};
  c->radius = 10;
  p.curves.push_back(std::move(c));
  ASSERT_TRUE(p.calculate());
  EXPECT_NEAR(p.Area, kPi * 100, 1e-9);
  EXPECT_NEAR(p.Ix, kPi * 1e4 / 4, 1e-6);
  EXPECT_DOUBLE_EQ(p.Alpha, 0.7853981633974483);
  EXPECT_NEAR(p.Wx1, kPi * 1000 / 4, 1e-6);
  EXPECT_NEAR(p.xmax, 15, 1e-9);
  EXPECT_NEAR(p.ymin, -13, 1e-9);
}

TEST(SectionProperties, HoleRunningTheOtherWayCountsNegative) {
  SectionProperties p;
  addRect(p.curves, 0, 0, 100, 200);
  addRect(p.curves, 20, 20, 60, 100, true);
  ASSERT_TRUE(p.calculate());
  EXPECT_NEAR(p.Area, 20000 - 6000, 1e-6);
  const double cy = (20000 * 100 - 6000 * 70) / 14000.0;
  EXPECT_NEAR(p.cy, cy, 1e-6);
  const double ix = 100 * std::pow(200, 3) / 12 + 20000 * std::pow(100 - cy, 2) -
                    (60 * std::pow(100, 3) / 12 + 6000 * std::pow(70 - cy, 2));
  EXPECT_NEAR(p.Ix, ix, 1e-2);
  // Half the net area lies above the plastic axis.
  const double above = 100 * (200 - p.CntY) - 60 * std::max(0.0, 120 - std::max(20.0, p.CntY));
  EXPECT_NEAR(above, 7000, 1e-3);
}

TEST(SectionProperties, AnOpenChainFormsNoLoop) {
  SectionProperties p;
  addLine(p.curves, 0, 0, 1, 0);
  addLine(p.curves, 1, 0, 1, 1);
  addLine(p.curves, 1, 1, 0, 1);
  EXPECT_FALSE(p.calculate());
  EXPECT_EQ(p.Area, 0);
  EXPECT_EQ(p.area_moment_above(0), 0);
}

TEST(SectionProperties, ArcsAddOnlyTheirOwnExtremesToTheExtents) {
  // A rectangle 100 x 20 with a quarter-round cap on its right end: the cap's
  // circle reaches below and above the section, its arc does not.
  SectionProperties p;
  addLine(p.curves, 0, 0, 100, 0);
  addArc(p.curves, 100, 20, 20, -kPi / 2, 0);
  addLine(p.curves, 120, 20, 0, 20);
  addLine(p.curves, 0, 20, 0, 0);
  ASSERT_TRUE(p.calculate());
  EXPECT_NEAR(p.ymin, 0, 1e-9);
  EXPECT_NEAR(p.ymax, 20, 1e-9);
  EXPECT_NEAR(p.xmax, 120, 1e-9);
  EXPECT_NEAR(p.Wx1, p.Ix / (20 - p.cy), 1e-9);
  EXPECT_NEAR(p.Wx2, p.Ix / p.cy, 1e-9);
}

TEST(SectionProperties, PrincipalAngleKeepsItsSignInEitherDirection) {
  // An unequal angle with the long leg up: tan(alpha) is positive, also when
  // the same outline is given clockwise.
  for (bool clockwise : {false, true}) {
    SectionProperties p;
    const double pts[][2] = {{0, 0}, {60, 0}, {60, 10}, {10, 10}, {10, 100}, {0, 100}};
    for (int i = 0; i < 6; ++i) {
      const int a = clockwise ? (6 - i) % 6 : i, b = clockwise ? (5 - i) % 6 : (i + 1) % 6;
      addLine(p.curves, pts[a][0], pts[a][1], pts[b][0], pts[b][1]);
    }
    ASSERT_TRUE(p.calculate());
    EXPECT_GT(p.Alpha, 0) << clockwise;
    EXPECT_LT(p.Ixy, 0) << clockwise;
    EXPECT_GT(p.Area, 0);
    // The principal moments belong to the angle: rotating the inertia
    // tensor by alpha takes the product of inertia to zero.
    const double c = std::cos(2 * p.Alpha), s = std::sin(2 * p.Alpha);
    EXPECT_NEAR((p.Ix - p.Iy) / 2 * s + p.Ixy * c, 0, 1e-6 * p.Ix);
  }
}

// Sums over a closed ring by the polygon formulas: area, Ix and Iy about the
// origin (positive for a counterclockwise ring).
struct RingSums {
  double a = 0, ix = 0, iy = 0;
};
RingSums ringSums(const Ring& r) {
  RingSums s;
  for (std::size_t i = 0; i + 1 < r.size(); ++i) {
    const double x0 = r[i].first, y0 = r[i].second, x1 = r[i + 1].first, y1 = r[i + 1].second;
    const double k = x0 * y1 - x1 * y0;
    s.a += k / 2;
    s.ix += k * (y0 * y0 + y0 * y1 + y1 * y1) / 12;
    s.iy += k * (x0 * x0 + x0 * x1 + x1 * x1) / 12;
  }
  return s;
}

struct RoadCase {
  const char* name;
  const wchar_t* file;
};
// Prints the case by its name in failure messages.
inline void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class TwoRoads : public ::testing::TestWithParam<RoadCase> {};

TEST_P(TwoRoads, IntegralsAndPolygonsAgree) {
  SectionProperties p;
  ASSERT_TRUE(calculateTemplate(shippedTemplate(GetParam().file), {}, p, 30, 7, -4));
  // The centroid of the polygons moves the integrals' moments by the
  // parallel-axis terms: integrals about the origin = centroidal + A d^2.
  double area = 0, ix = 0, iy = 0, ixy = 0;
  for (const auto& c : p.curves) {
    area += c->area_integral(), ix += c->ix_integral(), iy += c->iy_integral(), ixy += c->ixy_integral();
  }
  EXPECT_NEAR(std::abs(ix), p.Ix + p.Area * p.cy * p.cy, 1e-4 * (p.Ix + p.Area * p.cy * p.cy));
  EXPECT_NEAR(std::abs(iy), p.Iy + p.Area * p.cx * p.cx, 1e-4 * (p.Iy + p.Area * p.cx * p.cx));
  EXPECT_NEAR(std::abs(area), p.Area, 1e-9 * p.Area);
  // The polygons of the centroidal curves.
  p.translate_curves(-p.cx, -p.cy);
  std::vector<std::vector<const section_curve*>> loops;
  std::vector<Ring> rings;
  ASSERT_TRUE(curves_to_polygons(p.curves, loops, rings));
  RingSums total;
  for (const Ring& r : rings) {
    const RingSums s = ringSums(r);
    total.a += s.a, total.ix += s.ix, total.iy += s.iy;
  }
  p.translate_curves(p.cx, p.cy);
  const double sign = total.a < 0 ? -1 : 1;
  // The rings sample arcs by 50 chords, the integrals by 100.
  EXPECT_NEAR(sign * total.a, p.Area, 2e-3 * p.Area);
  EXPECT_NEAR(sign * total.ix, p.Ix, 3e-3 * p.Ix);
  EXPECT_NEAR(sign * total.iy, p.Iy, 3e-3 * p.Iy);
}

INSTANTIATE_TEST_SUITE_P(Templates, TwoRoads,
                         ::testing::Values(RoadCase{"IBeam", L"IBeam.xml"}, RoadCase{"Channel", L"Channel.xml"},
                                           RoadCase{"Angle", L"Angle.xml"}, RoadCase{"RolledH", L"RolledH.xml"},
                                           RoadCase{"RolledT", L"RolledT.xml"}, RoadCase{"Pipe", L"Pipe.xml"},
                                           RoadCase{"Rectangle", L"Rectangle.xml"},
                                           RoadCase{"RoundBar", L"RoundBar.xml"},
                                           RoadCase{"RectTube", L"RectTube.xml"},
                                           RoadCase{"WeldedH", L"WeldedH.xml"}),
                         [](const auto& info) { return std::string(info.param.name); });
