// Arguments that must draw nothing and transforms that must be refused, on
// both backends: never a crash, never a stray pixel.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gfx/CairoSurface.h"
#include "gfx/RecordingSurface.h"

namespace {

using gfx::Brush;
using gfx::Color;
using gfx::Font;
using gfx::Pen;
using gfx::PointF;
using gfx::RectF;
using gfx::Surface;

// Quiet NaN and positive infinity stand in for the non-finite coordinates, sizes and angles that
// every call must reject; negating kInf gives the minus infinity used in "line with infinite
// start".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// White has nonzero colour bits, so any pixel it paints leaves a nonzero argb word that
// AllTransparent will catch.
const Color kWhite = Color::FromRgb(255, 255, 255);

// A labelled drawing call written against the common Surface interface, so one list can be run on
// both the recording and the Cairo backend; the name is streamed into failure messages.
struct Case {
  std::string name;
  std::function<void(Surface&)> call;
};

// The pen, brush and font are valid, so in each case only the one named argument is bad; the
// lambdas capture by value, so the returned list stays usable after these locals are gone.
std::vector<Case> NothingToDraw() {
  const Pen pen(kWhite, 1);
  const Brush brush(kWhite);
  const Font font(L"Arial", 12);
  // Polylines get fewer than two points, polygons fewer than three, and rectangles, ellipses, arcs
  // and text each get one non-finite or negative value.
  return {
      {"line with NaN end", [=](Surface& s) { s.DrawLine(pen, {0, 0}, {kNaN, 5}); }},
      {"line with infinite start", [=](Surface& s) { s.DrawLine(pen, {-kInf, 0}, {5, 5}); }},
      {"pen width NaN", [=](Surface& s) { s.DrawLine(Pen(kWhite, kNaN), {0, 0}, {9, 9}); }},
      {"pen width negative", [=](Surface& s) { s.DrawLine(Pen(kWhite, -1), {0, 0}, {9, 9}); }},
      {"pen width infinite", [=](Surface& s) { s.DrawLine(Pen(kWhite, kInf), {0, 0}, {9, 9}); }},
      {"polyline of one point",
       [=](Surface& s) { s.DrawLines(pen, std::vector<PointF>{{1, 1}}); }},
      {"polyline with NaN",
       [=](Surface& s) { s.DrawLines(pen, std::vector<PointF>{{1, 1}, {kNaN, 2}, {3, 3}}); }},
      {"polygon of two points",
       [=](Surface& s) { s.FillPolygon(brush, std::vector<PointF>{{1, 1}, {5, 5}}); }},
      {"polygon with infinity",
       [=](Surface& s) { s.FillPolygon(brush, std::vector<PointF>{{1, 1}, {kInf, 5}, {1, 9}}); }},
      {"outline with NaN",
       [=](Surface& s) { s.DrawPolygon(pen, std::vector<PointF>{{1, 1}, {5, kNaN}, {1, 9}}); }},
      {"rectangle of negative width", [=](Surface& s) { s.FillRectangle(brush, {10, 10, -5, 5}); }},
      {"rectangle of NaN height", [=](Surface& s) { s.DrawRectangle(pen, {10, 10, 5, kNaN}); }},
      {"ellipse of negative height", [=](Surface& s) { s.FillEllipse(brush, {10, 10, 5, -5}); }},
      {"ellipse at infinity", [=](Surface& s) { s.DrawEllipse(pen, {kInf, 10, 5, 5}); }},
      {"arc of zero sweep", [=](Surface& s) { s.DrawArc(pen, {5, 5, 20, 20}, 30, 0); }},
      {"arc of NaN start", [=](Surface& s) { s.DrawArc(pen, {5, 5, 20, 20}, kNaN, 90); }},
      {"arc of infinite sweep", [=](Surface& s) { s.DrawArc(pen, {5, 5, 20, 20}, 0, kInf); }},
      {"empty path", [=](Surface& s) { s.FillPath(brush, gfx::Path()); }},
      {"path with NaN",
       [=](Surface& s) {
         // The path is built inside the call, so each run gets a fresh one; it is both filled and
         // outlined, so both path calls see the same NaN vertex.
         gfx::Path p;
         p.AddPolygon(std::vector<PointF>{{1, 1}, {20, 1}, {kNaN, 20}});
         s.FillPath(brush, p);
         s.DrawPath(pen, p);
       }},
      {"font size zero", [=](Surface& s) { s.DrawString(L"A", Font(L"Arial", 0), brush, PointF{5, 5}); }},
      {"font size negative",
       [=](Surface& s) { s.DrawString(L"A", Font(L"Arial", -12), brush, PointF{5, 5}); }},
      {"font size NaN", [=](Surface& s) { s.DrawString(L"A", Font(L"Arial", kNaN), brush, PointF{5, 5}); }},
      {"font size infinite",
       [=](Surface& s) { s.DrawString(L"A", Font(L"Arial", kInf), brush, PointF{5, 5}); }},
      {"empty text", [=](Surface& s) { s.DrawString(L"", font, brush, PointF{5, 5}); }},
      {"text at NaN", [=](Surface& s) { s.DrawString(L"A", font, brush, PointF{kNaN, 5}); }},
      {"text in negative layout",
       [=](Surface& s) { s.DrawString(L"A", font, brush, RectF{5, 5, -10, 10}); }},
  };
}

// call returns whether the surface accepted the transform; every case here must return false.
struct Refusal {
  std::string name;
  std::function<bool(Surface&)> call;
};

// Worked cases: 1e-200 times 1e-200 underflows to 0 in a double, so that scale is singular; {1, 2,
// 2, 4} has determinant 1*4 - 2*2 = 0; 1e150 alone is accepted, but 1e150 times 1e160 would be
// 1e310, past the largest double, so the second call must be refused.
std::vector<Refusal> RefusedTransforms() {
  return {
      {"scale by zero", [](Surface& s) { return s.ScaleTransform(0, 1); }},
      {"scale by zero both", [](Surface& s) { return s.ScaleTransform(0, 0); }},
      {"scale by NaN", [](Surface& s) { return s.ScaleTransform(kNaN, 1); }},
      {"scale by infinity", [](Surface& s) { return s.ScaleTransform(1 / 0.0, -1 / 0.0); }},
      {"scale underflowing", [](Surface& s) { return s.ScaleTransform(1e-200, 1e-200); }},
      {"translate by NaN", [](Surface& s) { return s.TranslateTransform(kNaN, 0); }},
      {"translate by infinity",
       [](Surface& s) { return s.TranslateTransform(0, kInf, gfx::MatrixOrder::Append); }},
      {"rotate by infinity", [](Surface& s) { return s.RotateTransform(kInf); }},
      {"set singular", [](Surface& s) { return s.SetTransform({1, 2, 2, 4, 0, 0}); }},
      {"multiply by NaN", [](Surface& s) { return s.MultiplyTransform({kNaN, 0, 0, 1, 0, 0}); }},
      {"scale overflowing",
       [](Surface& s) { return s.ScaleTransform(1e200, 1e200); }},
      {"scale overflowing the current one",
       [](Surface& s) { return s.ScaleTransform(1e150, 1) && s.ScaleTransform(1e160, 1); }},
  };
}

// Returns false at the first pixel whose whole argb word is nonzero; a pixel counts as untouched
// only when alpha and colour are all zero.
bool AllTransparent(gfx::CairoSurface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y).argb != 0) return false;
  return true;
}

TEST(GfxRobustness, BadArgumentsRecordNothing) {
  for (const Case& c : NothingToDraw()) {
    // A fresh surface for each case, so records left by one case cannot be blamed on another.
    gfx::RecordingSurface s(64, 64);
    c.call(s);
    EXPECT_TRUE(s.Records().empty()) << c.name;
  }
}

// The same cases on the Cairo backend, where the proof of "nothing drawn" is that every pixel is
// still zero.
TEST(GfxRobustness, BadArgumentsPaintNothing) {
  for (const Case& c : NothingToDraw()) {
    gfx::CairoSurface s(64, 64);
    c.call(s);
    EXPECT_TRUE(AllTransparent(s)) << c.name;
  }
}

TEST(GfxRobustness, BadTransformsAreRefusedAndDrawingGoesOn) {
  for (const Refusal& r : RefusedTransforms()) {
    gfx::RecordingSurface s(64, 64);
    // Starting from translate(3, 4) rather than identity means a refusal that reset the transform
    // would fail the equality check below.
    s.TranslateTransform(3, 4);
    const gfx::Matrix before = s.GetTransform();
    const bool accepted = r.call(s);
    EXPECT_FALSE(accepted) << r.name;
    // In this case the first scale is accepted and changes the transform, so only the refusal and
    // the usability of the result are checked.
    if (r.name != "scale overflowing the current one") {
      EXPECT_EQ(s.GetTransform(), before) << r.name;
    }
    EXPECT_TRUE(s.GetTransform().IsUsable()) << r.name;
    // After a refusal, drawing must go on: one ordinary line must give exactly one record carrying
    // a usable transform.
    s.DrawLine(Pen(), {0, 0}, {1, 1});
    // ASSERT ends this test before Records()[0] is read when the count is not one.
    ASSERT_EQ(s.Records().size(), 1u) << r.name;
    EXPECT_TRUE(s.Records()[0].transform.IsUsable()) << r.name;
  }
}

// Both backends through the base pointer; each of the four sizes must give zero width, height and
// line spacing, and the size is printed on failure.
TEST(GfxRobustness, MeasuringBadFontsGivesZero) {
  gfx::RecordingSurface rec(10, 10);
  gfx::CairoSurface cairo(10, 10);
  for (Surface* s : std::vector<Surface*>{&rec, &cairo}) {
    for (double size : {0.0, -3.0, kNaN, kInf}) {
      const Font font(L"Arial", size);
      const gfx::SizeF m = s->MeasureString(L"abc", font);
      EXPECT_EQ(m.width, 0.0) << size;
      EXPECT_EQ(m.height, 0.0) << size;
      EXPECT_EQ(s->LineSpacing(font), 0.0) << size;
    }
  }
}

// These values are finite and non-negative, so they get past the argument checks, yet are extreme;
// the test asks only that nothing crashes and the surface still paints afterwards.
TEST(GfxRobustness, CairoSurvivesExtremesThatPassTheChecks) {
  gfx::CairoSurface s(64, 64);
  const Pen pen(kWhite, 0);
  s.DrawLine(pen, {-1e300, -1e300}, {1e300, 1e300});
  s.DrawArc(pen, {-1e300, -1e300, 2e300, 2e300}, 0, 90);
  s.DrawEllipse(pen, {10, 10, 0, 0});
  s.DrawEllipse(pen, {10, 10, 0, 20});
  s.FillEllipse(Brush(kWhite), {10, 10, 20, 0});
  Pen fine(kWhite, 1);
  fine.SetDashPattern({1e-300, 1e-300});
  s.DrawLine(fine, {0, 0}, {60, 60});
  s.DrawString(L"A\u4e2d", Font(L"Arial", 1e6), Brush(kWhite), PointF{0, 0});
  s.DrawString(L"A", Font(L"Arial", 1e-300), Brush(kWhite), PointF{0, 0});
  // A 1e-150 scale is accepted; the line to 1e152 then maps to about 100 pixels, and the 1e140
  // font to about 1e-10 pixels.
  ASSERT_TRUE(s.ScaleTransform(1e-150, 1e-150));
  s.DrawLine(Pen(kWhite, 5), {0, 0}, {1e152, 1e152});
  s.DrawString(L"big", Font(L"Arial", 1e140), Brush(kWhite), PointF{0, 0});
  // Back to identity so the check rectangle covers exactly the 64 x 64 pixels.
  s.ResetTransform();
  // Still drawing after all that.
  s.FillRectangle(Brush(Color::FromRgb(1, 2, 3)), {0, 0, 64, 64});
  // A colour unlike white shows that this fill, not an earlier call, painted the centre pixel.
  EXPECT_EQ(s.Pixel(32, 32), Color::FromRgb(1, 2, 3));
}

TEST(GfxRobustness, UnusableCairoSizeDrawsAndWritesNothing) {
  // A zero width, a negative height and a 40000 width must each leave the surface invalid, with
  // every later call doing nothing.
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{40000, 10}}) {
    gfx::CairoSurface s(w, h);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.Width(), 0);
    s.Clear(kWhite);
    s.DrawLine(Pen(), {0, 0}, {5, 5});
    s.DrawString(L"A", Font(L"Arial", 10), Brush(), PointF{0, 0});
    EXPECT_EQ(s.MeasureString(L"A", Font(L"Arial", 10)).width, 0.0);
    // Even writing a picture must fail, so an unusable surface leaves no file behind.
    EXPECT_FALSE(s.WritePng("unusable.png"));
  }
}

}  // namespace
