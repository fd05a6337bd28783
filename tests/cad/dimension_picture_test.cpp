// Linear dimensions as drawn: the text stands clear of every line (above the
// dimension line, or centred in a break of it), runs along the line or
// horizontally as the style asks, lies inside the extents, and the ends carry
// ticks or arrows.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

using namespace cad;

namespace {

// A draw context that keeps what an entity draws.
struct Picture : DrawContext {
  struct Line {
    Point3 a, b;
  };
  struct Text {
    Point3 at;
    Vec3 dir;
    double height = 0;
    std::string gbk;
  };
  std::vector<Line> lines;
  std::vector<std::vector<Point3>> filled;
  std::vector<Text> texts;
  void polyline(const std::vector<Point3>& pts, bool closed) override {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) lines.push_back({pts[i], pts[i + 1]});
    if (closed && pts.size() > 2) lines.push_back({pts.back(), pts.front()});
  }
  void polygon(const std::vector<Point3>& pts) override { filled.push_back(pts); }
  void text(const Point3& p, const Vec3& d, double h, double, const std::string& gbk) override {
    texts.push_back({p, d, h, gbk});
  }
};

// Whether the segment runs through the inside of the text's box (its
// measured width and height from the base point), shrunk by a hair.
bool crossesText(const Picture::Line& l, const Picture::Text& t) {
  TextStyleSpec spec;
  spec.textSize = t.height;
  double w, h;
  TextEngine().extents(spec, t.gbk, -1, false, w, h);
  const Vec3 x = t.dir.normal(), up = Vec3(0, 0, 1).cross(x).normal();
  auto local = [&](const Point3& p) { return std::make_pair((p - t.at).dot(x), (p - t.at).dot(up)); };
  auto [ax, ay] = local(l.a);
  auto [bx, by] = local(l.b);
  const double eps = 1e-6;
  double t0 = 0, t1 = 1;
  auto clip = [&](double p, double q) {  // p * t <= q
    if (std::fabs(p) < 1e-15) return q >= 0;
    const double r = q / p;
    if (p < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  return clip(-(bx - ax), ax - eps) && clip(bx - ax, w - eps - ax) && clip(-(by - ay), ay - eps) &&
         clip(by - ay, h - eps - ay) && t1 - t0 > 1e-9;
}

struct DimCase {
  std::string name;
  Point3 x1, x2, dimLine;
  double rotation;  // of the dimension line, radians
  int tad, tih;     // DIMTAD, DIMTIH
  std::string block;  // DIMBLK
  Vec3 textDir;       // expected direction of the text
  bool textAbove;     // the text stands beside the line (else in a break of it)
  bool ticks;         // oblique ticks (else filled arrows)
  std::string text = "330.0000";
};

std::ostream& operator<<(std::ostream& os, const DimCase& c) { return os << c.name; }

class DimensionPictureTest : public ::testing::TestWithParam<DimCase> {};

TEST_P(DimensionPictureTest, TextClearOfLinesAndEndsMarked) {
  const DimCase& c = GetParam();
  RotatedDimension dim(c.rotation, c.x1, c.x2, c.dimLine);
  ASSERT_EQ(dim.setOverride(DimVar::DIMTAD, c.tad), Status::Ok);
  ASSERT_EQ(dim.setOverride(DimVar::DIMTIH, c.tih), Status::Ok);
  ASSERT_EQ(dim.setOverride(DimVar::DIMTXT, 3.0), Status::Ok);
  ASSERT_EQ(dim.setOverride(DimVar::DIMASZ, 1.5), Status::Ok);
  if (!c.block.empty()) {
    ASSERT_EQ(dim.setOverrideText(DimVar::DIMBLK, c.block), Status::Ok);
  }
  Picture pic;
  dim.draw(pic);
  ASSERT_EQ(pic.texts.size(), 1u);
  const Picture::Text& t = pic.texts[0];
  EXPECT_EQ(t.gbk, c.text);
  EXPECT_NEAR(t.dir.normal().dot(c.textDir), 1, 1e-9);
  for (const Picture::Line& l : pic.lines)
    EXPECT_FALSE(crossesText(l, t)) << "line (" << l.a.x << ", " << l.a.y << ")-(" << l.b.x << ", " << l.b.y
                                    << ") runs through the text";
  // Beside the line: the text's middle lies off the dimension line by more
  // than half its height; in a break: on it.
  const Vec3 d(std::cos(c.rotation), std::sin(c.rotation), 0), perp(-d.y, d.x, 0);
  TextStyleSpec spec;
  spec.textSize = 3;
  double w, h;
  TextEngine().extents(spec, t.gbk, -1, false, w, h);
  const Vec3 x = t.dir.normal(), up(-x.y, x.x, 0);
  const Point3 middle = t.at + x * (w / 2) + up * (h / 2);
  const double off = std::fabs((middle - c.dimLine).dot(perp));
  if (c.textAbove) {
    EXPECT_GT(off, h / 2);
  } else {
    EXPECT_NEAR(off, 0, 1e-9);
  }
  // The extents hold the whole text (a picture fitted to them shows it).
  Extents3d ext;
  ASSERT_EQ(dim.geomExtents(ext), Status::Ok);
  for (const Point3& p : {t.at, t.at + x * w, t.at + up * h, t.at + x * w + up * h})
    EXPECT_TRUE(p.x >= ext.min.x - 1e-9 && p.x <= ext.max.x + 1e-9 && p.y >= ext.min.y - 1e-9 &&
                p.y <= ext.max.y + 1e-9)
        << "text corner (" << p.x << ", " << p.y << ") outside the extents";
  // The ends: ticks are lines at 45 degrees through them, arrows filled.
  const Point3 end1 = c.x1 + perp * (c.dimLine - c.x1).dot(perp);
  bool tickAtEnd = false;
  for (const Picture::Line& l : pic.lines) {
    const Vec3 u = l.b - l.a;
    if (u.isZero()) continue;
    const bool slanted = std::fabs(std::fabs(u.normal().dot(d)) - std::sqrt(0.5)) < 1e-9;
    if (slanted && ((l.a + l.b) * 0.5).isEqualTo(end1, 1e-9)) tickAtEnd = true;
  }
  EXPECT_EQ(tickAtEnd, c.ticks);
  bool arrowAtEnd = false;
  for (const auto& poly : pic.filled)
    for (const Point3& p : poly) arrowAtEnd = arrowAtEnd || p.isEqualTo(end1, 1e-9);
  EXPECT_EQ(arrowAtEnd, !c.ticks);
}

const double kQuarter = M_PI / 2;

INSTANTIATE_TEST_SUITE_P(
    Dimensions, DimensionPictureTest,
    ::testing::Values(
        // Under the part: the text above the line still, not across it.
        DimCase{"BelowAlignedAbove", {0, 0, 0}, {330, 0, 0}, {0, -40, 0}, 0, 1, 0, "_ARCHTICK", {1, 0, 0}, true, true},
        DimCase{"OverAlignedAbove", {0, 0, 0}, {330, 0, 0}, {0, 40, 0}, 0, 1, 0, "_ARCHTICK", {1, 0, 0}, true, true},
        // Vertical, text along the line reading from the right: upwards, left of it.
        DimCase{"RightVerticalAbove", {0, 0, 0}, {0, 330, 0}, {60, 0, 0}, kQuarter, 1, 0, "_ARCHTICK", {0, 1, 0},
                true, true},
        DimCase{"LeftVerticalAbove", {0, 330, 0}, {0, 0, 0}, {-60, 0, 0}, kQuarter, 1, 0, "", {0, 1, 0}, true,
                false},
        // Horizontal text on a vertical line: centred in a break of the line.
        DimCase{"VerticalHorizontalText", {0, 0, 0}, {0, 330, 0}, {60, 0, 0}, kQuarter, 1, 1, "_OBLIQUE",
                {1, 0, 0}, false, true},
        // Centred text on a horizontal line: in a break of it.
        DimCase{"CentredInBreak", {0, 0, 0}, {330, 0, 0}, {0, -40, 0}, 0, 0, 1, "", {1, 0, 0}, false, false},
        // Too short for its text: the text goes beyond the second end.
        DimCase{"ShortAboveGoesOutside", {0, 0, 0}, {5, 0, 0}, {0, -40, 0}, 0, 1, 0, "_ARCHTICK", {1, 0, 0}, true,
                true, "5.0000"},
        DimCase{"ShortCentredGoesOutside", {0, 0, 0}, {0, 5, 0}, {60, 0, 0}, kQuarter, 0, 1, "_ARCHTICK",
                {1, 0, 0}, false, true, "5.0000"}),
    [](const ::testing::TestParamInfo<DimCase>& info) { return info.param.name; });

// Angular dimensions: the text stands just outside its arc, at the arc's
// middle, whichever way the arc opens; no line of the dimension runs through
// it, and the extents hold it.
struct AngularCase {
  std::string name;
  double from, to;  // directions of the two legs (degrees)
  double radius;
};

std::ostream& operator<<(std::ostream& os, const AngularCase& c) { return os << c.name; }

class AngularTextTest : public ::testing::TestWithParam<AngularCase> {};

TEST_P(AngularTextTest, TextStandsOutsideTheArc) {
  const AngularCase& c = GetParam();
  const double a = c.from * M_PI / 180, b = c.to * M_PI / 180, m = (a + b) / 2;
  const Point3 centre(10, 20, 0);
  const Point3 x1 = centre + Vec3(std::cos(a), std::sin(a), 0) * 100;
  const Point3 x2 = centre + Vec3(std::cos(b), std::sin(b), 0) * 100;
  const Point3 arc = centre + Vec3(std::cos(m), std::sin(m), 0) * c.radius;
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "three points" : "two lines");
    std::unique_ptr<Dimension> dim;
    if (kind == 0)
      dim = std::make_unique<Angular3PointDimension>(centre, x1, x2, arc);
    else
      dim = std::make_unique<Angular2LineDimension>(centre, x1, centre, x2, arc);
    ASSERT_EQ(dim->setOverride(DimVar::DIMTXT, 3.0), Status::Ok);
    Picture pic;
    dim->draw(pic);
    ASSERT_EQ(pic.texts.size(), 1u);
    const Picture::Text& t = pic.texts[0];
    for (const Picture::Line& l : pic.lines)
      EXPECT_FALSE(crossesText(l, t)) << "line (" << l.a.x << ", " << l.a.y << ")-(" << l.b.x << ", " << l.b.y
                                      << ") runs through the text " << t.gbk;
    // Every corner of the text lies beyond the arc's radius, the box's middle
    // on the bisector.
    TextStyleSpec spec;
    spec.textSize = 3;
    double w, h;
    TextEngine().extents(spec, t.gbk, -1, false, w, h);
    const Vec3 x = t.dir.normal(), up(-x.y, x.x, 0);
    for (const Point3& p : {t.at, t.at + x * w, t.at + up * h, t.at + x * w + up * h})
      EXPECT_GT(p.distanceTo(centre), c.radius);
    const Point3 middle = t.at + x * (w / 2) + up * (h / 2);
    const Vec3 toMiddle = middle - centre;
    EXPECT_NEAR(toMiddle.normal().dot(Vec3(std::cos(m), std::sin(m), 0)), 1, 1e-9);
    Extents3d ext;
    ASSERT_EQ(dim->geomExtents(ext), Status::Ok);
    for (const Point3& p : {t.at, t.at + x * w, t.at + up * h, t.at + x * w + up * h})
      EXPECT_TRUE(p.x >= ext.min.x - 1e-9 && p.x <= ext.max.x + 1e-9 && p.y >= ext.min.y - 1e-9 &&
                  p.y <= ext.max.y + 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, AngularTextTest,
                         ::testing::Values(AngularCase{"OpeningUp", 30, 150, 40},
                                           AngularCase{"OpeningRight", -30, 45, 40},
                                           AngularCase{"OpeningDown", 200, 340, 25},
                                           AngularCase{"Narrow", 0, 15, 60}),
                         [](const ::testing::TestParamInfo<AngularCase>& info) { return info.param.name; });

}  // namespace
