// The recording backend: what each call records, pens' dash patterns and the
// documented text metric.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gfx/RecordingSurface.h"

namespace {

using gfx::Color;
using gfx::DashStyle;
using gfx::Pen;
using gfx::PointF;
using gfx::RecordKind;

const Color kRed = Color::FromRgb(255, 0, 0);
const Color kGreen = Color::FromRgb(0, 255, 0);

// Transform calls add no record of their own: the ten drawing calls below give ten records, and
// each record keeps the transform in force when its call was made.
TEST(GfxRecording, KeepsEveryCallWithItsStateInOrder) {
  gfx::RecordingSurface s(200, 100);
  EXPECT_EQ(s.Width(), 200);
  EXPECT_EQ(s.Height(), 100);
  // Cleared before the translation, so this record's transform is still the identity while the
  // line after the translation carries e = 5.
  s.Clear(Color{0xFF000000});
  s.TranslateTransform(5, 6);

  Pen pen(kGreen, 0.5);
  // Setting a pattern turns the pen's dash style to Custom, and the record keeps the four entries
  // unchanged, including the short 0.4 dash.
  pen.SetDashPattern({10, 5, 0.4, 5});
  s.DrawLine(pen, {1, 2}, {3, 4});
  const std::vector<PointF> quad{{0, -2}, {0, 2}, {100, 4}, {100, -4}};
  s.FillPolygon(gfx::Brush(kRed), quad);
  // The flip comes after the polygon: the polygon's record keeps d = 1 and the arc's gets d = -1,
  // so a later transform call never changes a record already made.
  s.ScaleTransform(1, -1);
  s.DrawArc(Pen(kRed), {-5, -5, 10, 10}, 30, 90);
  s.FillEllipse(gfx::Brush(kRed), {-3, -3, 6, 6});
  s.DrawEllipse(Pen(kGreen), {1, 1, 2, 2});
  s.DrawRectangle(Pen(kGreen), {1, 2, 3, 4});
  s.FillRectangle(gfx::Brush(kGreen), {1, 2, 3, 4});
  const std::vector<PointF> tri{{0, 0}, {1, 0}, {0, 1}};
  s.DrawLines(Pen(kRed), tri);
  s.DrawPolygon(Pen(kRed), tri);

  const auto& r = s.Records();
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0].kind, RecordKind::Clear);
  EXPECT_EQ(r[0].brush.color.argb, 0xFF000000u);
  EXPECT_TRUE(r[0].transform.IsIdentity());

  EXPECT_EQ(r[1].kind, RecordKind::Line);
  EXPECT_EQ(r[1].pen.color, kGreen);
  EXPECT_DOUBLE_EQ(r[1].pen.width, 0.5);
  EXPECT_EQ(r[1].pen.dash, DashStyle::Custom);
  EXPECT_EQ(r[1].pen.pattern, (std::vector<double>{10, 5, 0.4, 5}));
  ASSERT_EQ(r[1].points.size(), 2u);
  EXPECT_DOUBLE_EQ(r[1].points[1].y, 4);
  EXPECT_DOUBLE_EQ(r[1].transform.e, 5);

  EXPECT_EQ(r[2].kind, RecordKind::FillPolygon);
  EXPECT_EQ(r[2].brush.color, kRed);
  EXPECT_EQ(r[2].fillMode, gfx::FillMode::Alternate);
  ASSERT_EQ(r[2].points.size(), 4u);
  EXPECT_DOUBLE_EQ(r[2].points[2].x, 100);
  EXPECT_DOUBLE_EQ(r[2].points[2].y, 4);

  EXPECT_EQ(r[3].kind, RecordKind::Arc);
  EXPECT_DOUBLE_EQ(r[3].startAngle, 30);
  EXPECT_DOUBLE_EQ(r[3].sweepAngle, 90);
  EXPECT_DOUBLE_EQ(r[3].rect.width, 10);
  EXPECT_DOUBLE_EQ(r[3].transform.d, -1);
  EXPECT_DOUBLE_EQ(r[2].transform.d, 1);

  const RecordKind rest[] = {RecordKind::FillEllipse, RecordKind::Ellipse, RecordKind::Rectangle,
                             RecordKind::FillRectangle, RecordKind::Lines, RecordKind::Polygon};
  // The last six calls appear in call order after the first four records.
  for (std::size_t i = 0; i < std::size(rest); ++i) EXPECT_EQ(r[4 + i].kind, rest[i]) << i;
  EXPECT_EQ(s.Count(RecordKind::Line), 1u);
  EXPECT_EQ(s.RecordsOf(RecordKind::Lines).at(0).points.size(), 3u);

  s.ClearRecords();
  EXPECT_TRUE(s.Records().empty());
}

// A sweep beyond one full turn is cut to 360 degrees and keeps its sign: 720 is kept as 360, and
// -400 as -360.
TEST(GfxRecording, ArcSweepBeyondFullTurnIsCut) {
  gfx::RecordingSurface s(10, 10);
  s.DrawArc(Pen(), {0, 0, 4, 4}, 10, 720);
  s.DrawArc(Pen(), {0, 0, 4, 4}, 10, -400);
  ASSERT_EQ(s.Records().size(), 2u);
  EXPECT_DOUBLE_EQ(s.Records()[0].sweepAngle, 360);
  EXPECT_DOUBLE_EQ(s.Records()[1].sweepAngle, -360);
}

TEST(GfxRecording, PathKeepsFiguresAndFillMode) {
  gfx::Path path(gfx::FillMode::Winding);
  const std::vector<PointF> outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<PointF> inner{{2, 2}, {8, 2}, {8, 8}};
  path.AddPolygon(outer);
  path.AddLine({2, 2}, {8, 2});
  // The test expects this open figure, closed on the next line, to hold 4 points.
  path.AddLine({8, 2}, {8, 8});  // joins the open figure
  path.CloseFigure();
  // Lines added after CloseFigure start a third figure, which stays open because no close follows
  // it.
  path.AddLines(inner);          // a new figure after the close

  gfx::RecordingSurface s(10, 10);
  s.FillPath(gfx::Brush(kRed), path);
  s.DrawPath(Pen(kGreen), path);
  ASSERT_EQ(s.Records().size(), 2u);
  // Both records keep the figures; the fill record also keeps the path's Winding mode, and the
  // draw record has the kind Path.
  const auto& figs = s.Records()[0].figures;
  ASSERT_EQ(figs.size(), 3u);
  EXPECT_TRUE(figs[0].closed);
  EXPECT_EQ(figs[0].points.size(), 4u);
  EXPECT_TRUE(figs[1].closed);
  EXPECT_EQ(figs[1].points.size(), 4u);
  EXPECT_FALSE(figs[2].closed);
  EXPECT_EQ(s.Records()[0].fillMode, gfx::FillMode::Winding);
  EXPECT_EQ(s.Records()[1].kind, RecordKind::Path);
}

TEST(GfxColor, ChannelsAndWindowsColourValues) {
  // The four bytes are packed high to low as alpha, red, green and blue, so 0x12, 0x34, 0x56 and
  // 0x78 give 0x12345678.
  const Color c = Color::FromArgb(0x12, 0x34, 0x56, 0x78);
  EXPECT_EQ(c.argb, 0x12345678u);
  EXPECT_EQ(c.A(), 0x12);
  EXPECT_EQ(c.R(), 0x34);
  EXPECT_EQ(c.G(), 0x56);
  EXPECT_EQ(c.B(), 0x78);
  EXPECT_EQ(Color::FromColorRef(0x0000FF).argb, 0xFFFF0000u);  // 0x00BBGGRR
  EXPECT_EQ(Color::FromColorRef(0xFF0000).argb, 0xFF0000FFu);
  EXPECT_EQ(Color::FromColorRef(0x7F030201).argb, 0xFF010203u);  // top byte ignored
  // A default colour is opaque black.
  EXPECT_EQ(Color{}.argb, 0xFF000000u);
}

TEST(GfxPen, EffectiveDashPatterns) {
  struct Case {
    DashStyle style;
    std::vector<double> custom;
    std::vector<double> expected;
  };
  // Named styles give fixed patterns. A custom pattern is used only when every entry is positive
  // and finite; an empty list or any zero, negative, NaN or infinite entry gives an empty pattern,
  // the same as Solid.
  const Case cases[] = {
      {DashStyle::Solid, {}, {}},
      {DashStyle::Dash, {}, {3, 1}},
      {DashStyle::Dot, {}, {1, 1}},
      {DashStyle::DashDot, {}, {3, 1, 1, 1}},
      {DashStyle::DashDotDot, {}, {3, 1, 1, 1, 1, 1}},
      {DashStyle::Custom, {5, 2.5, 0.2, 2.5}, {5, 2.5, 0.2, 2.5}},
      {DashStyle::Custom, {}, {}},
      {DashStyle::Custom, {5, 0}, {}},
      {DashStyle::Custom, {5, -1}, {}},
      {DashStyle::Custom, {5, std::numeric_limits<double>::quiet_NaN()}, {}},
      {DashStyle::Custom, {5, std::numeric_limits<double>::infinity()}, {}},
  };
  for (const Case& c : cases) {
    Pen pen;
    // The fields are set directly rather than through SetDashPattern, so the style and the pattern
    // can disagree, as in the Custom cases with bad entries.
    pen.dash = c.style;
    pen.pattern = c.custom;
    EXPECT_EQ(pen.EffectivePattern(), c.expected) << static_cast<int>(c.style);
  }
}

TEST(GfxText, StringRecordAndDocumentedMetric) {
  gfx::RecordingSurface s(100, 100);
  const gfx::Font font(L"\u5b8b\u4f53", 7.5, gfx::FontStyleRegular, gfx::FontUnit::Point);
  // A point is 4/3 of a world unit here: 7.5 × 4/3 = 10.
  EXPECT_DOUBLE_EQ(font.EmSize(), 10);  // 7.5 pt = 10 world units
  EXPECT_DOUBLE_EQ(s.LineSpacing(font), 10);
  // Line spacing is one em, and the width counts half an em for each narrow character and a full
  // em for the CJK one: 5 + 5 + 10 = 20. The height is one line, 10.
  const gfx::SizeF size = s.MeasureString(L"ab\u4e2d", font);  // 0.5 + 0.5 + 1 em
  EXPECT_DOUBLE_EQ(size.width, 20);
  EXPECT_DOUBLE_EQ(size.height, 10);
  EXPECT_DOUBLE_EQ(s.MeasureString(L"", font).width, 0);

  gfx::StringFormat format;
  format.alignment = gfx::StringAlignment::Center;
  format.lineAlignment = gfx::StringAlignment::Far;
  s.DrawString(L"100", font, gfx::Brush(Color{0xFFFFFF00}), {0, 0, 0, 0}, format);
  // Drawing at a point records a layout rectangle at that point with zero width and the default
  // Near alignment.
  s.DrawString(L"x", gfx::Font(L"Arial", 3), gfx::Brush(kRed), PointF{4, 5});
  ASSERT_EQ(s.Records().size(), 2u);
  const gfx::Record& r = s.Records()[0];
  EXPECT_EQ(r.kind, RecordKind::String);
  EXPECT_EQ(r.text, L"100");
  EXPECT_EQ(r.font.family, L"\u5b8b\u4f53");
  EXPECT_DOUBLE_EQ(r.font.size, 7.5);
  EXPECT_EQ(r.font.unit, gfx::FontUnit::Point);
  EXPECT_EQ(r.brush.color.argb, 0xFFFFFF00u);
  EXPECT_EQ(r.format.alignment, gfx::StringAlignment::Center);
  EXPECT_EQ(r.format.lineAlignment, gfx::StringAlignment::Far);
  const gfx::Record& p = s.Records()[1];
  EXPECT_DOUBLE_EQ(p.rect.x, 4);
  EXPECT_DOUBLE_EQ(p.rect.y, 5);
  EXPECT_DOUBLE_EQ(p.rect.width, 0);
  EXPECT_EQ(p.format.alignment, gfx::StringAlignment::Near);
}

TEST(GfxText, EllipsisShortensTextToTheLayoutWidth) {
  gfx::RecordingSurface s(100, 100);
  const gfx::Font font(L"Arial", 10);  // 5 per narrow character
  gfx::StringFormat format;
  format.ellipsis = true;
  // At 5 per character, "abcdef" is 30 wide; characters are dropped from the end until the kept
  // text plus the ellipsis fits the 20 width, which leaves "abc…".
  s.DrawString(L"abcdef", font, gfx::Brush(), {0, 0, 20, 12}, format);  // 30 wide
  s.DrawString(L"abcd", font, gfx::Brush(), {0, 0, 20, 12}, format);    // fits
  s.DrawString(L"abcdef", font, gfx::Brush(), {0, 0, 0, 12}, format);   // no width: no limit
  // A width of 1 fits not even one character, so only the ellipsis is recorded.
  s.DrawString(L"abcdef", font, gfx::Brush(), {0, 0, 1, 12}, format);   // nothing fits
  ASSERT_EQ(s.Records().size(), 4u);
  EXPECT_EQ(s.Records()[0].text, L"abc\u2026");
  EXPECT_EQ(s.Records()[1].text, L"abcd");
  EXPECT_EQ(s.Records()[2].text, L"abcdef");
  EXPECT_EQ(s.Records()[3].text, L"\u2026");
  // Measuring with the same rectangle and format measures the shortened text, so the width equals
  // the 20 of the layout.
  EXPECT_DOUBLE_EQ(s.MeasureString(L"abcdef", font, {0, 0, 20, 12}, format).width, 20);
}

}  // namespace
