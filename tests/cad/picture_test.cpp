// Pictures of drawings: polylines with widths are filled to their width,
// scaled like the rest of the geometry; texts cover the width the text engine
// measures; a picture of one window of model space shows that window fitted
// to the picture.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "cad/blocks.h"
#include "cad/kept.h"
#include "cad/polylines.h"
#include "cad/text.h"
#include "cad/surfacecontext.h"
#include "fixture.h"
#include "gfx/CairoSurface.h"
#include "os/notice.h"

using namespace cad;
using cadtest::CadTest;

namespace fs = std::filesystem;

namespace {

bool dark(const gfx::Color& c) { return c.A() > 128 && c.R() < 128 && c.G() < 128 && c.B() < 128; }

// Dark pixels of a picture column between two rows.
int darkInColumn(gfx::CairoSurface& s, int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) n += dark(s.Pixel(x, y));
  return n;
}

// A picture of 200 x 200 pixels, 10 pixels a drawing unit, y upwards from
// the bottom left.
struct Picture {
  gfx::CairoSurface surface{200, 200};
  Matrix3d toDevice;
  Picture() {
    surface.Clear(gfx::Color::FromRgb(255, 255, 255));
    toDevice.m[0][0] = 10;
    toDevice.m[1][1] = -10;
    toDevice.m[1][3] = 200;
  }
  void draw(const Entity& e) {
    SurfaceContext ctx(surface, toDevice);
    e.draw(ctx);
  }
  // The row of a drawing y.
  static int row(double y) { return static_cast<int>(std::lround(200 - 10 * y)); }
};

// SOLID and TRACE are filled through their corners in DXF order (first,
// second, fourth, third): a square given as a "Z" is the whole square, not
// a bow tie; a fourth corner equal to the third is a triangle.
TEST(PlainFills, AreFilledThroughTheirCornersInDxfOrder) {
  Picture square, triangle;
  Solid2d solid({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0});
  square.draw(solid);
  for (auto [x, y] : {std::pair{2.0, 5.0}, {8.0, 5.0}, {5.0, 1.0}, {5.0, 9.0}})
    EXPECT_TRUE(dark(square.surface.Pixel(static_cast<int>(x * 10), Picture::row(y)))) << x << "," << y;
  EXPECT_FALSE(dark(square.surface.Pixel(150, Picture::row(5))));
  Trace trace({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 10, 0});
  triangle.draw(trace);
  EXPECT_TRUE(dark(triangle.surface.Pixel(20, Picture::row(2))));
  EXPECT_FALSE(dark(triangle.surface.Pixel(80, Picture::row(8))));
}

struct WidthCase {
  std::string name;
  double startWidth, endWidth;  // of the segment from (2, 10) to (18, 10)
  // Expected thickness in pixels at x = 4 and x = 16 (drawing units).
  double atStart, atEnd;
};

std::ostream& operator<<(std::ostream& os, const WidthCase& c) { return os << c.name; }

class WidePolylineTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidePolylineTest, LightweightPolylineIsDrawnAsWideAsItsWidths) {
  const WidthCase& c = GetParam();
  Polyline pl;
  ASSERT_EQ(pl.addVertexAt(0, 2, 10, 0, c.startWidth, c.endWidth), Status::Ok);
  ASSERT_EQ(pl.addVertexAt(1, 18, 10), Status::Ok);
  Picture pic;
  pic.draw(pl);
  EXPECT_NEAR(darkInColumn(pic.surface, 40, 0, 199), c.atStart, 1.5);
  EXPECT_NEAR(darkInColumn(pic.surface, 160, 0, 199), c.atEnd, 1.5);
}

TEST_P(WidePolylineTest, TwoDimensionalPolylineIsDrawnAsWideAsItsWidths) {
  const WidthCase& c = GetParam();
  Polyline2d pl(Polyline2d::Simple, {Point3(2, 10, 0), Point3(18, 10, 0)}, 0, false);
  ASSERT_EQ(pl.setWidthsAt(0, c.startWidth, c.endWidth), Status::Ok);
  Picture pic;
  pic.draw(pl);
  EXPECT_NEAR(darkInColumn(pic.surface, 40, 0, 199), c.atStart, 1.5);
  EXPECT_NEAR(darkInColumn(pic.surface, 160, 0, 199), c.atEnd, 1.5);
}

// Tapers interpolate along the segment: at 1/8 and 7/8 of its length.
const WidthCase kWidths[] = {
    {"NoWidthIsAHairline", 0, 0, 1, 1},
    {"ConstantWidth", 2, 2, 20, 20},
    {"Taper", 0, 4, 0.125 * 40, 0.875 * 40},
    {"NarrowingTaper", 3, 1, 30 - 0.125 * 20, 30 - 0.875 * 20},
};

INSTANTIATE_TEST_SUITE_P(Widths, WidePolylineTest, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

// An arc segment with a width: a band between the radii r - w/2 and r + w/2,
// and the joint with the next wide segment is filled.
TEST(WidePolyline, ArcSegmentIsABandAndJointsAreFilled) {
  Polyline pl;
  // Half circle of radius 5 about (10, 10) from (5, 10) over the top to
  // (15, 10) (clockwise: bulge -1), then straight down to (15, 2).
  ASSERT_EQ(pl.addVertexAt(0, 5, 10, -1, 1, 1), Status::Ok);
  ASSERT_EQ(pl.addVertexAt(1, 15, 10, 0, 1, 1), Status::Ok);
  ASSERT_EQ(pl.addVertexAt(2, 15, 2), Status::Ok);
  Picture pic;
  pic.draw(pl);
  // Top of the arc at x = 10: dark from y = 14.5 to 15.5.
  EXPECT_NEAR(darkInColumn(pic.surface, 100, 0, 199), 10, 1.5);
  EXPECT_TRUE(dark(pic.surface.Pixel(100, Picture::row(15))));
  EXPECT_FALSE(dark(pic.surface.Pixel(100, Picture::row(14.2))));
  EXPECT_FALSE(dark(pic.surface.Pixel(100, Picture::row(10))));
  // The straight leg is 10 pixels wide, and so is the joint at (15, 10).
  int across = 0;
  for (int x = 130; x < 170; ++x) across += dark(pic.surface.Pixel(x, Picture::row(6)));
  EXPECT_NEAR(across, 10, 1.5);
  int joint = 0;
  for (int x = 130; x < 170; ++x) joint += dark(pic.surface.Pixel(x, Picture::row(10)));
  EXPECT_NEAR(joint, 10, 1.5);
}

// ---- texts ---------------------------------------------------------------------

struct TextWidthCase {
  std::string name;
  std::string gbk;
  double widthFactor;
  double pixels;  // the text engine's width at 20 pixels a height
};

std::ostream& operator<<(std::ostream& os, const TextWidthCase& c) { return os << c.name; }

class TextWidthTest : public ::testing::TestWithParam<TextWidthCase> {};

// A text covers in the picture the width the text engine measures (what
// dimensions, tables and leaders lay out by): its ink ends within the
// measured box and fills most of it.
TEST_P(TextWidthTest, TextCoversItsMeasuredWidth) {
  const TextWidthCase& c = GetParam();
  Picture pic;
  Text text(Point3(2, 10, 0), c.gbk, ObjectId(), 2, 0);
  text.setWidthFactor(c.widthFactor);
  pic.draw(text);
  int first = 200, last = -1;
  for (int x = 0; x < 200; ++x)
    for (int y = 70; y <= 130; ++y)
      if (dark(pic.surface.Pixel(x, y))) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  ASSERT_GE(last, 0) << "no text drawn";
  EXPECT_GE(first, 20 - 1);
  EXPECT_LE(last, 20 + c.pixels + 1);
  EXPECT_GE(last - first, 0.75 * c.pixels);
}

const TextWidthCase kTextWidths[] = {
    {"Digits", "1300", 1.0, 40},
    {"DigitsNarrow", "1300", 0.7, 28},
    {"Chinese", "\xD6\xD0\xCE\xC4", 1.0, 40},  // 中文
    {"Mixed", "A=12720mm2", 0.7, 70},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextWidthTest, ::testing::ValuesIn(kTextWidths),
                         [](const ::testing::TestParamInfo<TextWidthCase>& info) { return info.param.name; });

// ---- pictures of a window ------------------------------------------------------

class WindowPictureTest : public CadTest {
 protected:
  void SetUp() override {
    CadTest::SetUp();
    file_ = fs::temp_directory_path() / ("qbcad_window_" + std::to_string(::getpid()) + ".png");
  }
  void TearDown() override {
    fs::remove(file_);
    CadTest::TearDown();
  }
  // Whether the pixel of the written picture is dark.
  bool darkAt(int x, int y) {
    cairo_surface_t* img = cairo_image_surface_create_from_png(file_.c_str());
    bool result = false;
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(img);
      const unsigned char* data = cairo_image_surface_get_data(img);
      const int stride = cairo_image_surface_get_stride(img);
      const auto px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      const unsigned g = (px >> 8) & 0xFF, a = px >> 24;
      result = a > 128 && g < 128;
    }
    cairo_surface_destroy(img);
    return result;
  }
  // A linetype "DASHED" of 10 drawn and 10 blank; an invalid id when it
  // cannot be added.
  ObjectId addDashedLinetype() {
    LinetypeTable* table = nullptr;
    if (db()->openAs(db()->linetypeTableId(), OpenMode::Write, table) != Status::Ok) return kNullId;
    auto* rec = new LinetypeTableRecord;
    rec->setName("DASHED");
    rec->setNumDashes(2);
    rec->setDashLengthAt(0, 10);
    rec->setDashLengthAt(1, -10);
    rec->setPatternLength(20);
    ObjectId dashed;
    const bool added = table->add(rec, &dashed) == Status::Ok;
    if (added) rec->close();
    else delete rec;
    table->close();
    return added ? dashed : kNullId;
  }
  // The colour of a pixel of the written picture (red, green, blue).
  std::array<unsigned, 3> rgbAt(int x, int y) {
    cairo_surface_t* img = cairo_image_surface_create_from_png(file_.c_str());
    std::array<unsigned, 3> rgb{999, 999, 999};
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(img);
      const unsigned char* data = cairo_image_surface_get_data(img);
      const auto px = *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(img) + x * 4);
      rgb = {(px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF};
    }
    cairo_surface_destroy(img);
    return rgb;
  }
  fs::path file_;
};

TEST_F(WindowPictureTest, WindowIsFittedAndTheRestCutOff) {
  // A long horizontal line and a short vertical one at x = 50, y 0..5.
  append(new Line(Point3(0, 0, 0), Point3(100, 0, 0)));
  append(new Line(Point3(50, 0, 0), Point3(50, 5, 0)));
  append(new Line(Point3(10, -40, 0), Point3(10, 40, 0)));
  Extents3d window;
  window.add(Point3(40, -10, 0));
  window.add(Point3(60, 10, 0));
  ASSERT_TRUE(db()->renderPng(file_.string(), 200, 200, window, Database::PngBackground::White));
  // 20 x 20 units on 180 x 180 pixels (a margin of 10): the window's centre
  // is the picture's centre, the horizontal line runs over its whole width.
  EXPECT_TRUE(darkAt(100, 70));    // the vertical line at (50, 3)
  EXPECT_FALSE(darkAt(100, 130));  // nothing below the horizontal line
  EXPECT_TRUE(darkAt(5, 100));
  EXPECT_TRUE(darkAt(195, 100));
  // The line at x = 10 lies outside the window.
  for (int x = 0; x < 200; ++x) EXPECT_FALSE(darkAt(x, 20)) << x;
}

TEST_F(WindowPictureTest, FlatWindowShowsTheExtents) {
  append(new Line(Point3(0, 0, 0), Point3(100, 0, 0)));
  append(new Line(Point3(0, -50, 0), Point3(0, 50, 0)));
  Extents3d flat;
  flat.add(Point3(40, 0, 0));
  flat.add(Point3(60, 0, 0));
  ASSERT_TRUE(db()->renderPng(file_.string(), 200, 200, flat, Database::PngBackground::White));
  // The extents (100 x 100) fill the picture: the vertical line at the left.
  EXPECT_TRUE(darkAt(10, 100));
  EXPECT_TRUE(darkAt(10, 30));
}

// Model space on its black background (the default): colour 7 white, other
// colours as they are; on white paper colour 7 black and yellow darker (still
// yellow, readable).
TEST_F(WindowPictureTest, ColoursFollowTheBackground) {
  // Bands 5 units wide (6 pixels), so that their middle rows are all colour.
  for (auto [y, colour] : {std::pair{0.0, 7}, std::pair{50.0, 2}}) {
    auto* band = new Polyline;
    band->addVertexAt(0, 0, y, 0, 5, 5);
    band->addVertexAt(1, 100, y);
    band->setColorIndex(colour);
    append(band);
  }
  Extents3d window;
  window.add(Point3(0, -50, 0));
  window.add(Point3(100, 100, 0));
  // 100 x 150 units on 180 x 180 pixels: 1.2 pixels a unit, y 0 at row 130.
  const int rowWhite = 130, rowYellow = 70;
  ASSERT_TRUE(db()->renderPng(file_.string(), 200, 200, window));
  EXPECT_EQ(rgbAt(100, 20), (std::array<unsigned, 3>{0, 0, 0}));
  EXPECT_EQ(rgbAt(100, rowWhite), (std::array<unsigned, 3>{255, 255, 255}));
  EXPECT_EQ(rgbAt(100, rowYellow), (std::array<unsigned, 3>{255, 255, 0}));
  ASSERT_TRUE(db()->renderPng(file_.string(), 200, 200, window, Database::PngBackground::White));
  EXPECT_EQ(rgbAt(100, 20), (std::array<unsigned, 3>{255, 255, 255}));
  EXPECT_EQ(rgbAt(100, rowWhite), (std::array<unsigned, 3>{0, 0, 0}));
  const auto y = rgbAt(100, rowYellow);
  EXPECT_LE(0.299 * y[0] + 0.587 * y[1] + 0.114 * y[2], 121);
  EXPECT_EQ(y[0], y[1]);
  EXPECT_EQ(y[2], 0u);
}

// A dashed linetype is drawn dashed, its pattern scaled by the entity's
// linetype scale and LTSCALE.
struct DashCase {
  const char* name;
  double ltscale, entityScale;
  int dashes;  // along the line
};

class DashedPictureTest : public WindowPictureTest, public ::testing::WithParamInterface<DashCase> {};

TEST_P(DashedPictureTest, LinetypesAreDrawnWithTheirScaledDashes) {
  const DashCase& c = GetParam();
  const ObjectId dashed = addDashedLinetype();
  ASSERT_FALSE(dashed.isNull());
  ASSERT_EQ(db()->setLtscale(c.ltscale), Status::Ok);
  auto* line = new Line(Point3(0, 0, 0), Point3(100, 0, 0));
  line->setLinetype(dashed);
  line->setLinetypeScale(c.entityScale);
  append(line);
  Extents3d window;
  window.add(Point3(0, -50, 0));
  window.add(Point3(100, 50, 0));
  ASSERT_TRUE(db()->renderPng(file_.string(), 200, 200, window, Database::PngBackground::White));
  int runs = 0;
  bool was = false;
  for (int x = 5; x < 195; ++x) {
    const bool on = darkAt(x, 100);
    if (on && !was) ++runs;
    was = on;
  }
  EXPECT_EQ(runs, c.dashes);
}

INSTANTIATE_TEST_SUITE_P(Scales, DashedPictureTest,
                         ::testing::Values(DashCase{"Unscaled", 1, 1, 5}, DashCase{"Ltscale", 2, 1, 3},
                                           DashCase{"BothScales", 2, 0.5, 5}, DashCase{"TooFineIsALine", 0.01, 1, 1}),
                         [](const ::testing::TestParamInfo<DashCase>& info) { return std::string(info.param.name); });

// Lines in blocks are drawn with their linetypes as in model space: their
// own, or the reference's when by block, also through a nested reference
// (whose block's picture is cached) and after LTSCALE changed.
struct BlockDashCase {
  const char* name;
  bool lineDashed, lineByBlock;  // the line in block "B": DASHED, by block, else by layer (continuous)
  bool nested;                   // model space holds "N", which holds a reference of "B"
  bool innerByBlock;             // the reference of "B" in "N" by block (else by layer)
  bool outerDashed;              // the reference in model space DASHED (else by layer)
  double ltscaleLater;           // drawn again after LTSCALE became this (0: once)
  int dashes;                    // along the line
};
void PrintTo(const BlockDashCase& c, std::ostream* out) { *out << c.name; }

class BlockDashTest : public WindowPictureTest, public ::testing::WithParamInterface<BlockDashCase> {
 protected:
  ObjectId addBlock(const std::string& name, Entity* content) {
    BlockTable* table = nullptr;
    EXPECT_EQ(db()->openAs(db()->blockTableId(), OpenMode::Write, table), Status::Ok);
    auto* block = new BlockTableRecord;
    block->setName(name);
    ObjectId id;
    EXPECT_EQ(table->add(block, &id), Status::Ok);
    EXPECT_EQ(block->append(content), Status::Ok);
    content->close();
    block->close();
    table->close();
    return id;
  }
  int runs() {
    int n = 0;
    bool was = false;
    for (int x = 5; x < 195; ++x) {
      const bool on = darkAt(x, 100);
      if (on && !was) ++n;
      was = on;
    }
    return n;
  }
};

TEST_P(BlockDashTest, LinesInBlocksAreDrawnWithTheirLinetypes) {
  const BlockDashCase& c = GetParam();
  const ObjectId dashed = addDashedLinetype();
  ASSERT_FALSE(dashed.isNull());

  auto* line = new Line(Point3(0, 0, 0), Point3(100, 0, 0));
  if (c.lineDashed) line->setLinetype(dashed);
  if (c.lineByBlock) line->setLinetype(db()->byBlockLinetypeId());
  ObjectId placed = addBlock("B", line);
  if (c.nested) {
    auto* inner = new BlockReference(Point3(0, 0, 0), placed);
    if (c.innerByBlock) inner->setLinetype(db()->byBlockLinetypeId());
    placed = addBlock("N", inner);
  }
  auto* outer = new BlockReference(Point3(0, 0, 0), placed);
  if (c.outerDashed) outer->setLinetype(dashed);
  append(outer);

  Extents3d window;
  window.add(Point3(0, -50, 0));
  window.add(Point3(100, 50, 0));
  ASSERT_TRUE(db()->renderPng(file_.string(), 200, 200, window, Database::PngBackground::White));
  if (c.ltscaleLater > 0) {
    ASSERT_EQ(db()->setLtscale(c.ltscaleLater), Status::Ok);
    ASSERT_TRUE(db()->renderPng(file_.string(), 200, 200, window, Database::PngBackground::White));
  }
  EXPECT_EQ(runs(), c.dashes);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockDashTest,
    ::testing::Values(BlockDashCase{"OwnLinetype", true, false, false, false, false, 0, 5},
                      BlockDashCase{"ByBlockTakesTheReferences", false, true, false, false, true, 0, 5},
                      BlockDashCase{"ByBlockOfAContinuousReference", false, true, false, false, false, 0, 1},
                      BlockDashCase{"ByLayerStaysContinuous", false, false, false, false, true, 0, 1},
                      BlockDashCase{"Nested", true, false, true, false, false, 0, 5},
                      BlockDashCase{"NestedByBlockTwice", false, true, true, true, true, 0, 5},
                      BlockDashCase{"NestedByBlockOfAContinuousReference", false, true, true, true, false, 0, 1},
                      BlockDashCase{"NestedAfterLtscaleChanged", true, false, true, false, false, 2, 3}),
    [](const ::testing::TestParamInfo<BlockDashCase>& info) { return std::string(info.param.name); });

// Entities of a block that take their colour from around them are drawn in
// the reference's colours, as in model space: by block the reference's own
// colour, by layer on layer 0 the reference's layer's; through a nested
// reference (whose block's picture is cached and shared) each level in turn.
// Layers: RED (1), BLUE (5). The reference in model space is on RED.
struct BlockColourCase {
  const char* name;
  const char* line;   // the line in block "B": "0" (by layer on 0), "byblock", "6", "BLUE" (by layer)
  const char* inner;  // "" not nested; else the reference of "B" in "N", as for the line
  const char* outer;  // the reference in model space on RED: "bylayer", "byblock", "3"
  int shown;          // the colour index the line is drawn in
  const char* middle = "";  // "" two levels; else "M" holds a reference of "N", as for the line
};
void PrintTo(const BlockColourCase& c, std::ostream* out) { *out << c.name; }

class BlockColourTest : public CadTest, public ::testing::WithParamInterface<BlockColourCase> {
 protected:
  ObjectId layer(const std::string& name, int colour) {
    auto* layers = open<LayerTable>(db()->layerTableId(), OpenMode::Write);
    auto* rec = new LayerTableRecord;
    rec->setName(name);
    rec->setColor(Color::fromIndex(colour));
    ObjectId id;
    EXPECT_EQ(layers->add(rec, &id), Status::Ok);
    rec->close();
    layers->close();
    return id;
  }
  void colourAs(Entity& e, const std::string& how) {
    if (how == "0" || how == "bylayer") return;
    if (how == "byblock") e.setColor(Color::byBlock());
    else if (how == "BLUE") e.setLayer(blue_);
    else e.setColorIndex(std::stoi(how));
  }
  ObjectId block(const std::string& name, Entity* content) {
    auto* table = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
    auto* rec = new BlockTableRecord;
    rec->setName(name);
    ObjectId id;
    EXPECT_EQ(table->add(rec, &id), Status::Ok);
    EXPECT_EQ(rec->append(content), Status::Ok);
    content->close();
    rec->close();
    table->close();
    return id;
  }
  ObjectId red_, blue_;
};

TEST_P(BlockColourTest, EntitiesTakeTheReferencesColours) {
  const BlockColourCase& c = GetParam();
  red_ = layer("RED", 1);
  blue_ = layer("BLUE", 5);
  auto* line = new Line(Point3(0, 0, 0), Point3(100, 0, 0));
  colourAs(*line, c.line);
  ObjectId placed = block("B", line);
  if (*c.inner) {
    auto* inner = new BlockReference(Point3(0, 0, 0), placed);
    colourAs(*inner, c.inner);
    placed = block("N", inner);
  }
  if (*c.middle) {
    auto* middle = new BlockReference(Point3(0, 0, 0), placed);
    colourAs(*middle, c.middle);
    placed = block("M", middle);
  }
  auto* outer = new BlockReference(Point3(0, 0, 0), placed);
  outer->setLayer(red_);
  colourAs(*outer, c.outer);
  const ObjectId id = append(outer);

  struct Colours : DrawContext {
    Color now;
    std::vector<int> drawn;
    void setColor(const Color& colour) override { now = colour; }
    void polyline(const std::vector<Point3>&, bool) override { drawn.push_back(now.index()); }
  };
  // Twice: the first draw records the nested block's picture, the second replays it.
  for (int pass = 0; pass < 2; ++pass) {
    Colours colours;
    auto* ref = open<BlockReference>(id);
    ref->draw(colours);
    ref->close();
    EXPECT_EQ(colours.drawn, std::vector<int>{c.shown}) << "pass " << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockColourTest,
    ::testing::Values(BlockColourCase{"LayerZeroTakesTheReferencesLayer", "0", "", "bylayer", 1},
                      BlockColourCase{"LayerZeroTakesTheLayerNotTheColour", "0", "", "3", 1},
                      BlockColourCase{"ByBlockTakesTheReferencesColour", "byblock", "", "3", 3},
                      BlockColourCase{"ByBlockOfAReferenceByLayer", "byblock", "", "bylayer", 1},
                      BlockColourCase{"ByBlockOfAReferenceByBlock", "byblock", "", "byblock", 7},
                      BlockColourCase{"OwnColourStays", "6", "", "3", 6},
                      BlockColourCase{"OtherLayerStays", "BLUE", "", "3", 5},
                      BlockColourCase{"NestedLayerZeroTwice", "0", "0", "3", 1},
                      BlockColourCase{"NestedByBlockTwice", "byblock", "byblock", "3", 3},
                      BlockColourCase{"NestedByBlockOfAnInnerOnLayerZero", "byblock", "0", "3", 1},
                      BlockColourCase{"NestedByBlockOfAnInnerOfItsOwn", "byblock", "2", "3", 2},
                      BlockColourCase{"NestedLayerZeroOfAnInnerOnBlue", "0", "BLUE", "3", 5},
                      BlockColourCase{"NestedOwnColourStays", "6", "byblock", "3", 6},
                      // Three levels: the middle block's picture holds the inner one's.
                      BlockColourCase{"ThreeLevelsByBlock", "byblock", "byblock", "3", 3, "byblock"},
                      BlockColourCase{"ThreeLevelsLayerZero", "0", "0", "3", 1, "0"},
                      BlockColourCase{"ThreeLevelsByBlockOfAMiddleOnBlue", "byblock", "0", "3", 5, "BLUE"},
                      BlockColourCase{"ThreeLevelsByBlockOfAMiddleOfItsOwn", "byblock", "byblock", "3", 2, "2"}),
    [](const ::testing::TestParamInfo<BlockColourCase>& info) { return std::string(info.param.name); });

// Twenty-four nested blocks, each inserting the one below twice, as ezdxf
// wrote them: 2^24 references when expanded. Every operation of a block's
// picture counts against its bound (colour and pattern changes as well as
// points), so a reference is drawn with bounded work; the block whose
// picture was cut first says so. Empty blocks picture nothing and are not cut.
struct NestCase {
  std::string file;
  std::vector<std::string> said;
};

class NestedPictureTest : public CadTest, public ::testing::WithParamInterface<NestCase> {};

TEST_P(NestedPictureTest, WorkIsBoundedAndACutIsSaid) {
  const std::string python = cadtest::pythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "python3 with ezdxf is not available";
  const fs::path dir = fs::temp_directory_path() / ("qbcad_nested_picture_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string failure =
      cadtest::runEzdxfScript(python, "make_picture_drawings.py", {dir.string(), "24"}, dir, "not made");
  ASSERT_TRUE(failure.empty()) << failure;
  Database d(false, true);
  ASSERT_TRUE(d.readDxf((dir / GetParam().file).string())) << d.readError();
  BlockTableRecord* ms = nullptr;
  ASSERT_EQ(d.openAs(d.modelSpaceId(), OpenMode::Read, ms), Status::Ok);
  const std::vector<ObjectId> ids = ms->entityIds();
  ms->close();
  ASSERT_EQ(ids.size(), 1u);

  // Every call a draw context receives.
  struct Counting : DrawContext {
    std::size_t calls = 0;
    void setColor(const Color&) override { ++calls; }
    void setDashes(std::vector<double>) override { ++calls; }
    void setTextFont(const std::string&, bool, bool) override { ++calls; }
    void polyline(const std::vector<Point3>&, bool) override { ++calls; }
    void polygon(const std::vector<Point3>&) override { ++calls; }
    void text(const Point3&, const Vec3&, double, double, const std::string&) override { ++calls; }
  } counting;
  os::clear_notice_record();
  BlockReference* top = nullptr;
  ASSERT_EQ(d.openAs(ids[0], OpenMode::Read, top), Status::Ok);
  top->draw(counting);
  top->close();
  // Two replays of a picture of at most 50000 operations (2^25 unbounded).
  EXPECT_LE(counting.calls, 100100u);
  EXPECT_EQ(os::notice_record(), GetParam().said);
  EXPECT_TRUE(d.renderPng((dir / "nested.png").string(), 200, 200));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    FromEzdxf, NestedPictureTest,
    ::testing::Values(NestCase{"nested_empty.dxf", {}},
                      NestCase{"nested_lines.dxf",
                               {"block \"N14\": its picture was cut at 50000 drawing operations; the nested "
                                "blocks beyond are drawn as their boxes"}}),
    [](const ::testing::TestParamInfo<NestCase>& info) {
      return info.param.file.substr(0, info.param.file.find('.'));
    });

}  // namespace
