// The cairo backend: pixels where the calls put them, PNG files that read back.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/CairoSurface.h"

namespace {

using gfx::Brush;
using gfx::Color;
using gfx::Pen;
using gfx::PointF;

const Color kBlack = Color::FromRgb(0, 0, 0);
const Color kRed = Color::FromRgb(255, 0, 0);
const Color kGreen = Color::FromRgb(0, 255, 0);
const Color kWhite = Color::FromRgb(255, 255, 255);

// An image read back from a PNG file with cairo.
class Png {
 public:
  explicit Png(const std::string& path) : s_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(s_); }
  bool Ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(s_); }
  int Height() const { return cairo_image_surface_get_height(s_); }
  // Opaque pixels only: premultiplication does not matter.
  std::uint32_t At(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(s_);
    const int stride = cairo_image_surface_get_stride(s_);
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
  }

 private:
  cairo_surface_t* s_;
};

TEST(GfxCairo, WritesPngWhosePixelsShowTheLine) {
  gfx::CairoSurface s(120, 80);
  ASSERT_TRUE(s.IsValid());
  s.Clear(kBlack);
  s.DrawLine(Pen(kRed), {10, 40}, {110, 40});  // thinnest line, one pixel row
  const std::string path = "gfx_line.png";
  ASSERT_TRUE(s.WritePng(path));

  Png png(path);
  ASSERT_TRUE(png.Ok());
  EXPECT_EQ(png.Width(), 120);
  EXPECT_EQ(png.Height(), 80);
  EXPECT_EQ(png.At(60, 40), 0xFFFF0000u);
  EXPECT_EQ(png.At(10, 40), 0xFFFF0000u);
  EXPECT_EQ(png.At(60, 39), 0xFF000000u);
  EXPECT_EQ(png.At(60, 41), 0xFF000000u);
  EXPECT_EQ(png.At(110, 40), 0xFFFF0000u);
  EXPECT_EQ(png.At(9, 40), 0xFF000000u);
  EXPECT_EQ(png.At(111, 40), 0xFF000000u);

  EXPECT_FALSE(s.WritePng("no-such-folder/gfx_line.png"));
}

TEST(GfxCairo, FittingTransformPutsAYUpDrawingUpright) {
  // x 0..100, y -10..10 into 400 x 300: units per pixel 0.3.
  gfx::CairoSurface s(400, 300);
  s.Clear(kBlack);
  const double o = 0.3;
  s.ScaleTransform(1 / o, -1 / o);
  s.TranslateTransform(400 * o / 2 - 50, -300 * o / 2);
  s.DrawLine(Pen(kRed), {0, 0}, {100, 0});      // y 150
  s.DrawLine(Pen(kGreen), {50, 9}, {100, 9});   // y 120, above it
  EXPECT_EQ(s.Pixel(200, 150), kRed);
  EXPECT_EQ(s.Pixel(300, 120), kGreen);
  EXPECT_EQ(s.Pixel(300, 180), kBlack);
}

TEST(GfxCairo, WidePenFollowsTheTransformAndDashesFollowThePen) {
  gfx::CairoSurface s(200, 100);
  s.Clear(kBlack);
  s.ScaleTransform(5, 5);
  s.DrawLine(Pen(kWhite, 2), {2, 10}, {38, 10});  // 10 pixels thick about y 50
  EXPECT_EQ(s.Pixel(100, 46), kWhite);
  EXPECT_EQ(s.Pixel(100, 53), kWhite);
  EXPECT_EQ(s.Pixel(100, 43), kBlack);
  EXPECT_EQ(s.Pixel(100, 57), kBlack);

  // Dash and gap of 2 pen widths = 4 world units = 20 pixels.
  s.ResetTransform();
  s.Clear(kBlack);
  s.ScaleTransform(5, 5);
  Pen dashed(kWhite, 2);
  dashed.SetDashPattern({2, 2});
  s.DrawLine(dashed, {0, 10}, {40, 10});
  EXPECT_EQ(s.Pixel(10, 50), kWhite);
  EXPECT_EQ(s.Pixel(30, 50), kBlack);
  EXPECT_EQ(s.Pixel(50, 50), kWhite);

  // A hairline's pattern counts in pixels.
  s.ResetTransform();
  s.Clear(kBlack);
  Pen hair(kWhite);
  hair.SetDashPattern({10, 10});
  s.DrawLine(hair, {0, 5}, {100, 5});
  EXPECT_EQ(s.Pixel(5, 5), kWhite);
  EXPECT_EQ(s.Pixel(15, 5), kBlack);
  EXPECT_EQ(s.Pixel(25, 5), kWhite);
}

TEST(GfxCairo, ArcRunsFromStartTowardsPositiveYAndFlipsUnderYUp) {
  gfx::CairoSurface s(100, 100);
  s.Clear(kBlack);
  // Device frame: from +x over 90 degrees to +y, the lower right quarter.
  s.DrawArc(Pen(kWhite, 3), {10, 10, 80, 80}, 0, 90);
  const double d = 40 * std::cos(M_PI / 4);
  EXPECT_EQ(s.Pixel(static_cast<int>(50 + d), static_cast<int>(50 + d)), kWhite);
  EXPECT_EQ(s.Pixel(static_cast<int>(50 + d), static_cast<int>(50 - d)), kBlack);
  EXPECT_EQ(s.Pixel(static_cast<int>(50 - d), static_cast<int>(50 + d)), kBlack);

  // y-up world, arc drawn about (10, 20) with radius 5 from 30 to 120 degrees
  // under a flip: it runs clockwise in the drawing, below its centre.
  s.Clear(kBlack);
  s.ScaleTransform(4, -4);
  s.TranslateTransform(2.5, -37.5);  // (10, 20) lands on pixel (50, 70)
  const gfx::SavedState state = s.Save();
  s.TranslateTransform(10, 20);
  s.ScaleTransform(1, -1);
  s.DrawArc(Pen(kWhite, 0.75), {-5, -5, 10, 10}, 30, 90);
  s.Restore(state);
  EXPECT_EQ(s.Pixel(50, 90), kWhite);  // the drawing point (10, 15)
  EXPECT_EQ(s.Pixel(50, 50), kBlack);  // the drawing point (10, 25)
}

TEST(GfxCairo, FillsFollowTheFillMode) {
  const std::vector<PointF> outer{{10, 10}, {90, 10}, {90, 90}, {10, 90}};
  const std::vector<PointF> inner{{30, 30}, {70, 30}, {70, 70}, {30, 70}};  // same turn
  for (gfx::FillMode mode : {gfx::FillMode::Alternate, gfx::FillMode::Winding}) {
    gfx::CairoSurface s(100, 100);
    s.Clear(kBlack);
    gfx::Path path(mode);
    path.AddPolygon(outer);
    path.AddPolygon(inner);
    s.FillPath(Brush(kGreen), path);
    EXPECT_EQ(s.Pixel(20, 20), kGreen);
    EXPECT_EQ(s.Pixel(50, 50), mode == gfx::FillMode::Winding ? kGreen : kBlack);
    EXPECT_EQ(s.Pixel(5, 5), kBlack);
  }
}

TEST(GfxCairo, RectanglesCoverWholePixels) {
  gfx::CairoSurface s(40, 40);
  s.Clear(kWhite);
  s.FillRectangle(Brush(kRed), {5, 5, 10, 10});       // pixels 5..14
  s.DrawRectangle(Pen(kBlack), {20, 20, 10, 10});     // rows and columns 20 and 30
  EXPECT_EQ(s.Pixel(5, 5), kRed);
  EXPECT_EQ(s.Pixel(14, 14), kRed);
  EXPECT_EQ(s.Pixel(15, 15), kWhite);
  EXPECT_EQ(s.Pixel(4, 4), kWhite);
  EXPECT_EQ(s.Pixel(20, 25), kBlack);
  EXPECT_EQ(s.Pixel(30, 25), kBlack);
  EXPECT_EQ(s.Pixel(25, 30), kBlack);
  EXPECT_EQ(s.Pixel(25, 25), kWhite);
  EXPECT_EQ(s.Pixel(31, 25), kWhite);

  s.FillEllipse(Brush(kGreen), {0, 20, 16, 16});
  EXPECT_EQ(s.Pixel(8, 28), kGreen);
  EXPECT_EQ(s.Pixel(0, 20), kWhite);
}

int CountNot(gfx::CairoSurface& s, Color background, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (s.Pixel(x, y) != background) ++n;
  return n;
}

// Bounding box of the pixels that are not transparent.
gfx::RectF InkBox(gfx::CairoSurface& s) {
  int left = s.Width(), top = s.Height(), right = -1, bottom = -1;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.Pixel(x, y).A() < 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left + 1),
          static_cast<double>(bottom - top + 1)};
}

// Text too big on the device for glyph images is filled as outlines: the
// ink lands where glyphs of that size would put it, also when the transform
// stretches one axis only (the mean scale small, one side of the em big).
TEST(GfxCairo, BigTextIsFilledWhereItsGlyphsWouldBe) {
  const gfx::Font font(L"sans", 100.0);
  gfx::CairoSurface glyphs(1000, 400);  // 100 pixels an em: glyph images
  glyphs.DrawString(L"HH", font, Brush(kBlack), PointF{10, 10});
  const gfx::RectF small = InkBox(glyphs);
  ASSERT_GT(small.width, 50.0);

  struct Case {
    double sx, sy;
  };
  for (const Case c : {Case{3.0, 3.0}, Case{6.0, 0.5}, Case{0.5, 4.0}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.sx << " x " << c.sy);
    gfx::CairoSurface big(1400, 1400);
    ASSERT_TRUE(big.ScaleTransform(c.sx, c.sy));
    big.DrawString(L"HH", font, Brush(kBlack), PointF{10, 10});
    const gfx::RectF box = InkBox(big);
    EXPECT_NEAR(box.x, small.x * c.sx, 2.0 * c.sx);
    EXPECT_NEAR(box.y, small.y * c.sy, 2.0 * c.sy);
    EXPECT_NEAR(box.width, small.width * c.sx, 2.0 * c.sx);
    EXPECT_NEAR(box.height, small.height * c.sy, 2.0 * c.sy);
  }
}

TEST(GfxCairo, TextIsDrawnWhereItsFormatPutsIt) {
  gfx::CairoSurface s(200, 100);
  s.Clear(kBlack);
  const gfx::Font font(L"DejaVu Sans", 20);
  const gfx::SizeF size = s.MeasureString(L"Hello", font);
  EXPECT_GT(size.width, 20.0);
  EXPECT_LT(size.width, 100.0);
  EXPECT_GT(size.height, 15.0);
  EXPECT_DOUBLE_EQ(size.height, s.LineSpacing(font));

  // Centred on x 100 and hanging below y 10.
  gfx::StringFormat centred;
  centred.alignment = gfx::StringAlignment::Center;
  s.DrawString(L"Hello", font, Brush(kWhite), {100, 10, 0, 0}, centred);
  const int half = static_cast<int>(size.width / 2);
  EXPECT_GT(CountNot(s, kBlack, 100 - half, 10, 100, 10 + static_cast<int>(size.height)), 20);
  EXPECT_GT(CountNot(s, kBlack, 100, 10, 100 + half, 10 + static_cast<int>(size.height)), 20);
  EXPECT_EQ(CountNot(s, kBlack, 0, 0, 200, 8), 0);
  EXPECT_EQ(CountNot(s, kBlack, 0, 0, 100 - half - 3, 100), 0);

  // Far line alignment: the text ends above y 90; the flip stands it upright
  // in a y-up frame. Chinese text draws without failing, with or without a
  // Chinese font installed.
  s.Clear(kBlack);
  gfx::StringFormat far;
  far.lineAlignment = gfx::StringAlignment::Far;
  s.DrawString(L"\u5b8b\u4f53 H200", gfx::Font(L"\u5b8b\u4f53", 15, gfx::FontStyleRegular,
                                              gfx::FontUnit::Point),
               Brush(kWhite), {10, 90, 0, 0}, far);
  EXPECT_GT(CountNot(s, kBlack, 0, 60, 200, 90), 0);
  EXPECT_EQ(CountNot(s, kBlack, 0, 92, 200, 100), 0);
  EXPECT_TRUE(s.WritePng("gfx_text.png"));
}

// UTF-8 of a text (for asking cairo about it directly).
std::string Utf8(const std::wstring& w) {
  std::string out;
  for (wchar_t wc : w) {
    const auto c = static_cast<std::uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Glyphs of the text that the family's font (as cairo selects it by name)
// shows as its missing-glyph box (glyph 0).
int MissingGlyphs(const std::string& family, const std::wstring& text) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 20);
  const std::string utf8 = Utf8(text);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0, missing = -1;
  if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, utf8.data(),
                                       static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
                                       nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
    missing = static_cast<int>(std::count_if(glyphs, glyphs + count,
                                             [](const cairo_glyph_t& g) { return g.index == 0; }));
    cairo_glyph_free(glyphs);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return missing;
}

// A text that mixes Chinese with symbols and an emoji is drawn in runs of
// characters, each in the first font of the family's fallbacks that has
// them: no character shows as a missing-glyph box, whichever family is
// asked for, and the text is as wide as its runs. Needs the fonts that
// scripts/deps.sh installs (WenQuanYi Zen Hei for Chinese, DejaVu for the
// symbols and the emoji).
TEST(GfxCairo, MixedScriptsDrawEachCharacterInAFontThatHasIt) {
  const std::wstring text = L"\u94a2\u6881 \u2713 \u2205""20 \u2300""30 \U0001F600 \u67f1\u811a";
  gfx::CairoSurface s(420, 60 * 3);
  ASSERT_TRUE(s.IsValid());
  s.Clear(kWhite);
  double y = 10;
  for (const wchar_t* family : {L"sans", L"serif", L"\u5b8b\u4f53"}) {
    SCOPED_TRACE(Utf8(family));
    const gfx::Font font(family, 28);
    const std::vector<gfx::CairoSurface::FontRun> runs = gfx::CairoSurface::FontRuns(text, font);
    std::wstring joined;
    double runsWidth = 0;
    for (const auto& run : runs) {
      joined += run.text;
      EXPECT_EQ(MissingGlyphs(run.family, run.text), 0) << run.family << ": " << Utf8(run.text);
      runsWidth += s.MeasureString(run.text, font).width;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GE(runs.size(), 2u);  // Chinese and the symbols are in no one font here
    EXPECT_NEAR(s.MeasureString(text, font).width, runsWidth, 1e-6 * runsWidth);
    s.DrawString(text, font, Brush(kBlack), {10, y, 0, 0}, gfx::StringFormat());
    EXPECT_GT(CountNot(s, kWhite, 10, static_cast<int>(y), 10 + static_cast<int>(runsWidth),
                       static_cast<int>(y) + 40),
              100);
    y += 60;
  }
  EXPECT_TRUE(s.WritePng("gfx_mixed_text.png"));
}

}  // namespace
