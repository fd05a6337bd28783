// The colour index palette and the swatch layout of the palette window.
#include "ColorPalette.h"

#include <gtest/gtest.h>

namespace {

using vantrel::Rgb;

struct ColorCase {
  int index;
  Rgb rgb;
};

class PaletteColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(PaletteColorTest, MatchesThePublishedColour) {
  EXPECT_EQ(vantrel::paletteColor(GetParam().index), GetParam().rgb);
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, PaletteColorTest,
    ::testing::Values(ColorCase{1, {255, 0, 0}}, ColorCase{2, {255, 255, 0}}, ColorCase{5, {0, 0, 255}},
                      ColorCase{7, {0, 0, 0}}, ColorCase{8, {128, 128, 128}}, ColorCase{9, {192, 192, 192}},
                      ColorCase{10, {255, 0, 0}}, ColorCase{11, {255, 127, 127}}, ColorCase{13, {204, 102, 102}},
                      ColorCase{20, {255, 63, 0}}, ColorCase{21, {255, 159, 127}}, ColorCase{23, {204, 127, 102}},
                      ColorCase{25, {153, 95, 76}}, ColorCase{40, {255, 191, 0}}, ColorCase{41, {255, 223, 127}},
                      ColorCase{150, {0, 127, 255}}, ColorCase{248, {76, 0, 19}}, ColorCase{249, {76, 38, 47}},
                      ColorCase{250, {51, 51, 51}}, ColorCase{254, {214, 214, 214}},
                      // Outside the palette: drawn white.
                      ColorCase{0, {255, 255, 255}}, ColorCase{255, {255, 255, 255}},
                      ColorCase{256, {255, 255, 255}}, ColorCase{-1, {255, 255, 255}}),
    [](const ::testing::TestParamInfo<ColorCase>& info) {
      return "Index" + (info.param.index < 0 ? "Minus" + std::to_string(-info.param.index)
                                             : std::to_string(info.param.index));
    });

TEST(ColorRef, IsBlueGreenRed) {
  EXPECT_EQ(vantrel::colorRef({255, 0, 0}), 0x0000FFu);
  EXPECT_EQ(vantrel::colorRef({1, 2, 3}), 0x030201u);
}

// A window of 166 x 134 pixels: cells of 10 x 8, swatches of 7.5 x 6.
TEST(PaletteSwatches, FillSixteenColumnsAndLeaveTwoPlacesInTheLastRow) {
  const auto swatches = vantrel::paletteSwatches(166, 134);
  ASSERT_EQ(swatches.size(), 254u);
  EXPECT_FLOAT_EQ(swatches[0].x, 3);
  EXPECT_FLOAT_EQ(swatches[0].y, 3);
  EXPECT_FLOAT_EQ(swatches[0].width, 7.5f);
  EXPECT_FLOAT_EQ(swatches[0].height, 6);
  EXPECT_FLOAT_EQ(swatches[17].x, 13);  // row 1, column 1
  EXPECT_FLOAT_EQ(swatches[17].y, 11);
  EXPECT_FLOAT_EQ(swatches[253].x, 3 + 13 * 10);  // the last: row 15, column 13
  EXPECT_FLOAT_EQ(swatches[253].y, 3 + 15 * 8);

  struct Hit {
    float x, y;
    int swatch;
  } hits[] = {
      {3, 3, 0},            // the top-left corner belongs to the swatch
      {10.4f, 8.9f, 0},     // just inside its far edges
      {10.5f, 5, -1},       // the right edge does not
      {14, 12, 17},
      {134, 124, 253},      // the last swatch
      {144, 124, -1},       // the two empty places of the last row
      {154, 124, -1},
      {1, 1, -1},           // the margin
  };
  for (const Hit& h : hits) EXPECT_EQ(vantrel::swatchAt(swatches, h.x, h.y), h.swatch) << h.x << "," << h.y;
}

}  // namespace
