// Texts: the toolbox's text style, height, rotation, width factor and
// alignment.
#include "ConverterTestSupport.h"
#include "qbText.h"

using todrawing_test::ConverterTest;
using todrawing_test::kConverterHalfPi;

namespace {

class TextTest : public ConverterTest {
 protected:
  // The text sits at (12, 34) with height 3.5 at drawing scale 10, so the converted height is 35.
  static qbText makeText() {
    qbText text(12, 34, 0, L"钢梁 GL-1");
    text.textHeight = 3.5;
    text.drawingScale = 10;
    text.textWidthFactor = 0.7;
    return text;
  }
};

TEST_F(TextTest, TextTakesStyleHeightRotationColourAndLayer) {
  qbText text = makeText();
  // The angle is given in degrees.
  text.angle = 90;
  text.color.SetIndex(3);
  text.layer = L"文字";
  ASSERT_FALSE(add(text).isNull());
  inspectOnly<cad::Text>([&](const cad::Text& t) {
    EXPECT_EQ(t.textString(), gbk(L"钢梁 GL-1"));
    EXPECT_EQ(t.textStyle(), db()->textStyleId(gbk(L"qb_文字样式")));
    EXPECT_EQ(t.height(), 35);
    // 90 degrees with the converter's pi, not 1.5707963267948966.
    EXPECT_EQ(t.rotation(), kConverterHalfPi);
    EXPECT_EQ(t.widthFactor(), 0.7);
    // With default alignment both modes are 0, and position is the given point.
    EXPECT_EQ(t.horizontalMode(), 0);
    EXPECT_EQ(t.verticalMode(), 0);
    EXPECT_EQ(t.position(), cad::Point3(12, 34, 0));
    EXPECT_EQ(t.colorIndex(), 3);
    EXPECT_EQ(t.layerName(), gbk(L"文字"));
    EXPECT_EQ(t.linetypeId(), db()->byLayerLinetypeId());
  });
}

TEST_F(TextTest, EmptyTextOrMissingStyleYieldsNothing) {
  qbText empty = makeText();
  // An empty string yields nothing.
  empty.text.clear();
  EXPECT_TRUE(add(empty).isNull());
  // A database built without qb_文字样式 refuses text altogether, so model space stays empty after
  // both adds.
  makeDatabase(false);
  qbText text = makeText();
  EXPECT_TRUE(add(text).isNull());
  EXPECT_TRUE(modelSpace().empty());
}

struct WidthFactorCase {
  double maxWidth, textHeight, drawingScale, factor, expected;
};

class WidthFactorTest : public TextTest, public ::testing::WithParamInterface<WidthFactorCase> {};

TEST_P(WidthFactorTest, MaxWidthLimitsTheWidthFactor) {
  const WidthFactorCase& c = GetParam();
  qbText text = makeText();
  text.maxWidth = c.maxWidth;
  text.textHeight = c.textHeight;
  text.drawingScale = c.drawingScale;
  text.textWidthFactor = c.factor;
  ASSERT_FALSE(add(text).isNull());
  // The expected factor comes from a division, so the comparison allows for rounding.
  inspectOnly<cad::Text>([&](const cad::Text& t) { EXPECT_DOUBLE_EQ(t.widthFactor(), c.expected); });
}

INSTANTIATE_TEST_SUITE_P(Factors, WidthFactorTest,
                         ::testing::Values(WidthFactorCase{10, 3.5, 10, 0.7, 10.0 / 35},
                                           WidthFactorCase{100, 3.5, 10, 0.7, 0.7},   // fits
                                           WidthFactorCase{0, 3.5, 10, 0.7, 0.7},     // no limit
                                           WidthFactorCase{-1, 3.5, 10, 0.7, 0.7}));  // no limit

struct AlignmentCase {
  int hAlignment, vAlignment;
  int horizontalMode, verticalMode;
};

class AlignmentTest : public TextTest, public ::testing::WithParamInterface<AlignmentCase> {};

// Any mode other than 0, 0 moves the given point into alignmentPoint, and position is then
// recomputed from it.
TEST_P(AlignmentTest, AlignmentModesAndPoint) {
  const AlignmentCase& c = GetParam();
  qbText text = makeText();
  text.hAlignment = c.hAlignment;
  text.vAlignment = c.vAlignment;
  ASSERT_FALSE(add(text).isNull());
  inspectOnly<cad::Text>([&](const cad::Text& t) {
    EXPECT_EQ(t.horizontalMode(), c.horizontalMode);
    EXPECT_EQ(t.verticalMode(), c.verticalMode);
    if (c.horizontalMode == 0 && c.verticalMode == 0) {
      EXPECT_EQ(t.position(), cad::Point3(12, 34, 0));
    } else {
      EXPECT_EQ(t.alignmentPoint(), cad::Point3(12, 34, 0));
      EXPECT_NE(t.position(), cad::Point3(12, 34, 0));  // recomputed from the alignment point
    }
  });
}

// hAlignment 0, 1 and 2 map to the same horizontal mode. vAlignment 1 maps to vertical mode 2 and
// 2 maps to 3. Out-of-range values such as 7 and 5 fall back to modes 0, 0.
INSTANTIATE_TEST_SUITE_P(Modes, AlignmentTest,
                         ::testing::Values(AlignmentCase{0, 0, 0, 0}, AlignmentCase{1, 0, 1, 0},
                                           AlignmentCase{2, 0, 2, 0}, AlignmentCase{0, 1, 0, 2},
                                           AlignmentCase{0, 2, 0, 3}, AlignmentCase{1, 1, 1, 2},
                                           AlignmentCase{2, 2, 2, 3}, AlignmentCase{7, 5, 0, 0}));

}  // namespace
