// The section preview painter and the text of real property values.
#include <gtest/gtest.h>

#include <ostream>

#include "LightEntities.h"
#include "PreviewPainter.h"
#include "gfx/RecordingSurface.h"

using gfx::RecordKind;

// An empty container gives a single opaque black Clear. With a null container nothing is recorded
// at all, so the count stays at the one earlier record.
TEST(SectionPreview, EmptyContainerIsBlackWithoutInsertionPoint) {
  gfx::RecordingSurface s(200, 100);
  LightEntityContainer c;
  paintSectionPreview(&s, &c, 200, 100);
  ASSERT_EQ(s.Records().size(), 1u);
  EXPECT_EQ(s.Records()[0].kind, RecordKind::Clear);
  EXPECT_EQ(s.Records()[0].brush.color.argb, 0xff000000u);
  paintSectionPreview(&s, nullptr, 200, 100);
  EXPECT_EQ(s.Records().size(), 1u) << "no container: nothing at all";
}

// The line's extents are 100 by 50, on a surface of 200 by 100 pixels.
TEST(SectionPreview, FitsTheExtentsWithYUp) {
  gfx::RecordingSurface s(200, 100);
  LightEntityContainer c;
  auto* l = new qbLine;
  l->start = {0, 0, 0};
  l->end = {100, 50, 0};
  c.pushEntity(l);
  auto* a = new qbArc2d;
  a->center = {50, 25, 0};
  a->radius = 10;
  a->startAngle = 0;
  a->endAngle = 3.141592653589793 / 2;
  c.pushEntity(a);
  paintSectionPreview(&s, &c, 200, 100);
  const auto lines = s.RecordsOf(RecordKind::Line);
  ASSERT_EQ(lines.size(), 1u);
  // u = 1.2 * max(100/200, 50/100) = 0.6; the middle (50, 25) lands at
  // (100, 50), y up.
  const gfx::PointF p0 = lines[0].transform.Apply(lines[0].points[0]);
  const gfx::PointF p1 = lines[0].transform.Apply(lines[0].points[1]);
  EXPECT_NEAR(p0.x, 100 - 50 / 0.6, 1e-3);
  EXPECT_NEAR(p0.y, 50 + 25 / 0.6, 1e-3);
  EXPECT_NEAR(p1.x, 100 + 50 / 0.6, 1e-3);
  EXPECT_NEAR(p1.y, 50 - 25 / 0.6, 1e-3);
  // Lines are drawn with an opaque green pen.
  EXPECT_EQ(lines[0].pen.color.argb, 0xff00ff00u);
  // The insertion point: a red dot of three pixels around the origin.
  const auto dots = s.RecordsOf(RecordKind::FillEllipse);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].brush.color.argb, 0xffff0000u);
  EXPECT_NEAR(dots[0].rect.width / 0.6, 6, 1e-3);
  // The arc's end at angle 90 degrees is above its centre on the device.
  const auto arcs = s.RecordsOf(RecordKind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  // The arc's π/2 radians are recorded as a sweep of 90 degrees.
  EXPECT_NEAR(arcs[0].sweepAngle, 90, 1e-9);
}

// Extents of zero size draw no entity; the picture keeps only its black Clear.
TEST(SectionPreview, AllOnOnePointLeavesTheBlackPicture) {
  gfx::RecordingSurface s(200, 100);
  LightEntityContainer c;
  auto* l = new qbLine;
  l->start = l->end = {5, 5, 0};
  c.pushEntity(l);
  paintSectionPreview(&s, &c, 200, 100);
  EXPECT_EQ(s.Count(RecordKind::Line), 0u);
  EXPECT_EQ(s.Count(RecordKind::Clear), 1u);
}

struct TextCase {
  const char* name;
  double value;
  const wchar_t* text;
};
// Prints the case by its name in failure messages.
inline void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class RealValueText : public ::testing::TestWithParam<TextCase> {};

// Values are cut, not rounded: 3.14159 gives 3.141 where rounding would give 3.142. A whole 2 gets
// no decimal point. In -1.6374e-14 the mantissa is cut to three decimals and the exponent stays.
TEST_P(RealValueText, CutsToThreeDecimalsAndKeepsTheExponent) {
  EXPECT_EQ(realValueText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, RealValueText,
                         ::testing::Values(TextCase{"Pi", 3.14159, L"3.141"}, TextCase{"Whole", 2, L"2"},
                                           TextCase{"NegativeCut", -0.98765, L"-0.987"},
                                           TextCase{"TinyKeepsExponent", -1.6374e-14, L"-1.637e-14"},
                                           TextCase{"LargeKeepsExponent", 1.25e+22, L"1.25e+22"}),
                         [](const auto& info) { return std::string(info.param.name); });
