#include "gfx/CairoSurface.h"

#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "Utf8.h"

namespace gfx {
namespace {

constexpr int kMaxSide = 32767;
// Tolerance of flattened ellipses, in device pixels.
constexpr double kFlatness = 0.1;
// Text at a larger device size is filled as outlines instead of glyph images.
constexpr double kMaxGlyphPixels = 256.0;
// Measurements are taken at this size and scaled (hint metrics are off, so
// advances are proportional to the size).
constexpr double kMeasureSize = 100.0;

cairo_matrix_t ToCairo(const Matrix& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.e, m.f);
  return c;
}

void SetColor(cairo_t* cr, Color color) {
  cairo_set_source_rgba(cr, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0,
                        color.A() / 255.0);
}

// Mean device length of one world unit.
double DeviceScale(const Matrix& m) { return std::sqrt(std::fabs(m.Determinant())); }

void AddPolyline(cairo_t* cr, std::span<const PointF> points, bool closed) {
  if (points.empty()) return;
  cairo_move_to(cr, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  if (closed) cairo_close_path(cr);
}

void AddRectangle(cairo_t* cr, const RectF& r) {
  const PointF pts[] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height},
                        {r.x, r.y + r.height}};
  AddPolyline(cr, pts, true);
}

// Part of the ellipse inscribed in `r`, flattened finely enough for `world`.
void AddEllipseArc(cairo_t* cr, const Matrix& world, const RectF& r, double startDeg,
                   double sweepDeg, bool closed) {
  const double rx = r.width / 2.0, ry = r.height / 2.0;
  const double cx = r.x + rx, cy = r.y + ry;
  const PointF ex = world.ApplyVector({rx, 0.0});
  const PointF ey = world.ApplyVector({0.0, ry});
  const double radius = std::max(std::hypot(ex.x, ex.y), std::hypot(ey.x, ey.y));
  const double sweep = sweepDeg * std::numbers::pi / 180.0;
  double steps = 4.0;
  if (radius > kFlatness) {
    const double perStep = 2.0 * std::acos(1.0 - kFlatness / radius);
    if (perStep > 0.0) steps = std::ceil(std::fabs(sweep) / perStep);
  }
  const int n = static_cast<int>(std::clamp(steps, 4.0, 20000.0));
  const double start = startDeg * std::numbers::pi / 180.0;
  for (int i = 0; i <= n; ++i) {
    const double t = start + sweep * i / n;
    const double x = cx + rx * std::cos(t), y = cy + ry * std::sin(t);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  if (closed) cairo_close_path(cr);
}

// The fonts fontconfig offers for a family in a slant and weight: the
// family's own font first, then its fallbacks, each with the characters it
// has. Kept for the life of the process (or until the font caches are
// released, see below), one list for each family and style asked for.
class FontLists {
 public:
  struct Entry {
    std::string family;              // the font's family name, for cairo's selection
    const FcCharSet* chars = nullptr;  // owned by the font set
  };

  FontLists() = default;
  FontLists(const FontLists&) = delete;
  FontLists& operator=(const FontLists&) = delete;
  ~FontLists() {
    for (auto& [key, list] : lists_)
      if (list.set) FcFontSetDestroy(list.set);
  }

  // The font of each character: the first of the list that has it (the
  // family's own font when none has it); consecutive characters of one font
  // make one run.
  std::vector<CairoSurface::FontRun> Runs(const std::wstring& text, const std::string& family,
                                          bool italic, bool bold) {
    std::vector<CairoSurface::FontRun> runs;
    std::lock_guard<std::mutex> lock(mutex_);
    const List& list = Get(family, italic, bold);
    for (wchar_t ch : text) {
      const std::string* chosen = list.entries.empty() ? &family : &list.entries.front().family;
      for (const Entry& e : list.entries)
        if (e.chars && FcCharSetHasChar(e.chars, static_cast<FcChar32>(ch))) {
          chosen = &e.family;
          break;
        }
      if (runs.empty() || runs.back().family != *chosen) runs.push_back({std::wstring(), *chosen});
      runs.back().text += ch;
    }
    return runs;
  }

  // The family the text's font selection starts with (for the metrics of
  // a line without text).
  std::string Primary(const std::string& family, bool italic, bool bold) {
    std::lock_guard<std::mutex> lock(mutex_);
    const List& list = Get(family, italic, bold);
    return list.entries.empty() ? family : list.entries.front().family;
  }

 private:
  struct List {
    FcFontSet* set = nullptr;
    std::vector<Entry> entries;
  };

  const List& Get(const std::string& family, bool italic, bool bold) {
    const auto key = std::make_tuple(family, italic, bold);
    if (auto it = lists_.find(key); it != lists_.end()) return it->second;
    List& list = lists_[key];
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return list;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    // Trimmed: a font that adds no character to those before it is left out.
    list.set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!list.set) return list;
    for (int i = 0; i < list.set->nfont; ++i) {
      FcChar8* name = nullptr;
      FcCharSet* chars = nullptr;
      if (FcPatternGetString(list.set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name) continue;
      if (FcPatternGetCharSet(list.set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) chars = nullptr;
      list.entries.push_back({reinterpret_cast<const char*>(name), chars});
    }
    return list;
  }

  std::mutex mutex_;
  std::map<std::tuple<std::string, bool, bool>, List> lists_;
};

#if defined(QB_RELEASE_FONT_CACHES_AT_EXIT)
// Sanitizer builds: cairo and fontconfig keep fonts, font faces and the font
// configuration in process-wide caches for the life of the process, and part
// of them the leak checker cannot see as reachable. They are released at exit
// (or when this library is unloaded), so that the leak check at exit reports
// every other block allocated through cairo (a surface of ours never
// destroyed, for one). The releasing object is a static made with the first
// surface: the leak checker registers its exit handler at the start of the
// program and handlers run in reverse order, so the release runs before the
// check; static objects constructed after the first surface are destroyed
// before it. (A static, not an atexit function: the sanitizer's atexit drops
// the library's handle, and the handler would outlive an unloaded library.)
// Releasing the caches while a surface still lives would break that surface
// (cairo aborts when its font map still holds a font in use), so with a
// surface left the caches are kept: the surface is a leak the check reports
// anyway.
std::atomic<long> liveSurfaces{0};

struct FontCacheRelease {
  FontCacheRelease() = default;
  FontCacheRelease(const FontCacheRelease&) = delete;
  FontCacheRelease& operator=(const FontCacheRelease&) = delete;
  ~FontCacheRelease() {
    if (liveSurfaces.load() != 0) return;
    cairo_debug_reset_static_data();
    FcFini();
  }
};

void ReleaseFontCachesAtExit() { static const FontCacheRelease release; }

void SurfaceMade() {
  ReleaseFontCachesAtExit();
  ++liveSurfaces;
}

void SurfaceGone() { --liveSurfaces; }
#else
void ReleaseFontCachesAtExit() {}
void SurfaceMade() {}
void SurfaceGone() {}
#endif

// The process's font lists, made with the first text, after the object that
// releases the font caches at exit in sanitizer builds (so they are
// destroyed before it).
FontLists& Fonts() {
  ReleaseFontCachesAtExit();
  static FontLists lists;
  return lists;
}

}  // namespace

struct CairoSurface::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int width = 0;
  int height = 0;

  Impl() { SurfaceMade(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  ~Impl() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    SurfaceGone();
  }

  // The drawing context, fresh when an earlier call left it in an error
  // state (cairo's errors are sticky); null when the surface is unusable.
  cairo_t* Context() {
    if (!surface) return nullptr;
    if (cr && cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr);
      cr = nullptr;
    }
    if (!cr) {
      cr = cairo_create(surface);
      if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cr = nullptr;
      }
    }
    return cr;
  }

  static void SelectFamily(cairo_t* c, const Font& font, const std::string& family) {
    const cairo_font_slant_t slant =
        (font.style & FontStyleItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL;
    const cairo_font_weight_t weight =
        (font.style & FontStyleBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
    cairo_select_font_face(c, family.c_str(), slant, weight);
  }

  static void UnhintedMetrics(cairo_t* c) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(c, options);
    cairo_font_options_destroy(options);
  }

  struct Metrics {
    double width = 0.0;    // advance of the text
    double ascent = 0.0;
    double spacing = 0.0;  // line spacing
    struct Run {
      std::string utf8, family;
      double offset = 0.0;  // from the text's start, in units of the measuring size
    };
    std::vector<Run> runs;
  };

  // Metrics in world units of a font with the em size `em`: the runs of
  // the text in their fonts, one after the other; the ascent and line
  // spacing the largest of those fonts' (of the family's own font for a
  // text without characters).
  Metrics Measure(const Font& font, double em, const std::wstring& text) {
    Metrics m;
    cairo_t* c = Context();
    if (!c) return m;
    const std::string family = detail::ToUtf8(font.family);
    const bool italic = (font.style & FontStyleItalic) != 0, bold = (font.style & FontStyleBold) != 0;
    std::vector<CairoSurface::FontRun> runs = CairoSurface::FontRuns(text, font);
    if (runs.empty()) runs.push_back({std::wstring(), Fonts().Primary(family, italic, bold)});
    cairo_save(c);
    cairo_identity_matrix(c);
    UnhintedMetrics(c);
    cairo_set_font_size(c, kMeasureSize);
    double advance = 0.0, ascent = 0.0, height = 0.0;
    for (const CairoSurface::FontRun& run : runs) {
      SelectFamily(c, font, run.family);
      cairo_font_extents_t fe;
      cairo_font_extents(c, &fe);
      ascent = std::max(ascent, fe.ascent);
      height = std::max(height, fe.height);
      Metrics::Run r{detail::ToUtf8(run.text), run.family, advance};
      cairo_text_extents_t te{};
      if (!r.utf8.empty()) cairo_text_extents(c, r.utf8.c_str(), &te);
      advance += te.x_advance;
      if (!r.utf8.empty()) m.runs.push_back(std::move(r));
    }
    cairo_restore(c);
    if (cairo_status(c) != CAIRO_STATUS_SUCCESS) return Metrics{};
    const double k = em / kMeasureSize;
    m.width = advance * k;
    m.ascent = ascent * k;
    m.spacing = height * k;
    return m;
  }

  // Strokes the path built by `build` (in world coordinates) with the pen.
  template <typename Build>
  void Stroke(const Matrix& world, const Pen& pen, Build&& build) {
    cairo_t* c = Context();
    if (!c) return;
    cairo_save(c);
    std::vector<double> dashes = pen.EffectivePattern();
    const double scale = DeviceScale(world);
    const double deviceWidth = pen.width * scale;
    double dashUnit = 1.0;  // one pen width in the units of the stroke below
    bool hairline = false;
    if (pen.width == 0.0 || deviceWidth < 1.0) {
      // The thinnest line: one pixel, centred on pixel centres so that a
      // line along whole coordinates covers one row or column of pixels.
      const Matrix shifted = Matrix::Then(world, Matrix::Translation(0.5, 0.5));
      cairo_matrix_t m = ToCairo(shifted);
      cairo_set_matrix(c, &m);
      build(c);
      cairo_identity_matrix(c);
      cairo_set_line_width(c, 1.0);
      dashUnit = pen.width == 0.0 ? 1.0 : deviceWidth;
      hairline = true;
    } else {
      cairo_matrix_t m = ToCairo(world);
      cairo_set_matrix(c, &m);
      build(c);
      cairo_set_line_width(c, pen.width);
      dashUnit = pen.width;
    }
    double period = 0.0;
    for (double& d : dashes) {
      d *= dashUnit;
      period += d;
    }
    // A pattern finer than a pixel (in device terms) looks solid anyway.
    const double devicePeriod = pen.width == 0.0 || deviceWidth < 1.0 ? period : period * scale;
    if (!dashes.empty() && std::isfinite(devicePeriod) && devicePeriod >= 1.0)
      cairo_set_dash(c, dashes.data(), static_cast<int>(dashes.size()), 0.0);
    // A thinnest line covers the pixels of both its end points.
    cairo_set_line_cap(c, hairline ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
    SetColor(c, pen.color);
    cairo_stroke(c);
    cairo_restore(c);
  }

  template <typename Build>
  void Fill(const Matrix& world, Color color, FillMode mode, Build&& build) {
    cairo_t* c = Context();
    if (!c) return;
    cairo_save(c);
    cairo_matrix_t m = ToCairo(world);
    cairo_set_matrix(c, &m);
    build(c);
    cairo_set_fill_rule(c, mode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                     : CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(c, color);
    cairo_fill(c);
    cairo_restore(c);
  }
};

CairoSurface::CairoSurface(int width, int height) : impl_(std::make_unique<Impl>()) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  impl_->surface = s;
  impl_->width = width;
  impl_->height = height;
}

CairoSurface::~CairoSurface() = default;

bool CairoSurface::IsValid() const { return impl_->surface != nullptr; }
int CairoSurface::Width() const { return impl_->width; }
int CairoSurface::Height() const { return impl_->height; }

bool CairoSurface::WritePng(const std::string& path) {
  // The picture replaces the file whole or not at all: written to a new
  // file beside it, renamed over it once written, synced and closed.
  std::string bytes;
  if (!EncodePng(bytes)) return false;
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) at += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool CairoSurface::EncodePng(std::string& bytes) {
  bytes.clear();
  if (!impl_->surface) return false;
  cairo_surface_flush(impl_->surface);
  auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  return cairo_surface_write_to_png_stream(impl_->surface, append, &bytes) == CAIRO_STATUS_SUCCESS;
}

Color CairoSurface::Pixel(int x, int y) {
  if (!impl_->surface || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height)
    return Color{0};
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  const auto* row =
      reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
  const std::uint32_t v = row[x];  // premultiplied, native byte order
  const unsigned a = v >> 24;
  if (a == 0) return Color{0};
  auto un = [a](unsigned c) {
    return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
  };
  return Color::FromArgb(static_cast<std::uint8_t>(a), un((v >> 16) & 0xFF), un((v >> 8) & 0xFF),
                         un(v & 0xFF));
}

void CairoSurface::DoClear(Color color) {
  cairo_t* c = impl_->Context();
  if (!c) return;
  cairo_save(c);
  cairo_identity_matrix(c);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  SetColor(c, color);
  cairo_paint(c);
  cairo_restore(c);
}

void CairoSurface::DoLine(const Pen& pen, PointF from, PointF to) {
  const PointF pts[] = {from, to};
  impl_->Stroke(GetTransform(), pen, [&](cairo_t* c) { AddPolyline(c, pts, false); });
}

void CairoSurface::DoLines(const Pen& pen, std::span<const PointF> points) {
  impl_->Stroke(GetTransform(), pen, [&](cairo_t* c) { AddPolyline(c, points, false); });
}

void CairoSurface::DoPolygon(const Pen& pen, std::span<const PointF> points) {
  impl_->Stroke(GetTransform(), pen, [&](cairo_t* c) { AddPolyline(c, points, true); });
}

void CairoSurface::DoFillPolygon(const Brush& brush, std::span<const PointF> points,
                                 FillMode mode) {
  impl_->Fill(GetTransform(), brush.color, mode,
              [&](cairo_t* c) { AddPolyline(c, points, true); });
}

void CairoSurface::DoRectangle(const Pen& pen, const RectF& rect) {
  impl_->Stroke(GetTransform(), pen, [&](cairo_t* c) { AddRectangle(c, rect); });
}

void CairoSurface::DoFillRectangle(const Brush& brush, const RectF& rect) {
  impl_->Fill(GetTransform(), brush.color, FillMode::Alternate,
              [&](cairo_t* c) { AddRectangle(c, rect); });
}

void CairoSurface::DoEllipse(const Pen& pen, const RectF& rect) {
  const Matrix world = GetTransform();
  impl_->Stroke(world, pen, [&](cairo_t* c) { AddEllipseArc(c, world, rect, 0.0, 360.0, true); });
}

void CairoSurface::DoFillEllipse(const Brush& brush, const RectF& rect) {
  const Matrix world = GetTransform();
  impl_->Fill(world, brush.color, FillMode::Alternate,
              [&](cairo_t* c) { AddEllipseArc(c, world, rect, 0.0, 360.0, true); });
}

void CairoSurface::DoArc(const Pen& pen, const RectF& rect, double start, double sweep) {
  const Matrix world = GetTransform();
  impl_->Stroke(world, pen,
                [&](cairo_t* c) { AddEllipseArc(c, world, rect, start, sweep, false); });
}

void CairoSurface::DoPath(const Pen& pen, const Path& path) {
  impl_->Stroke(GetTransform(), pen, [&](cairo_t* c) {
    for (const PathFigure& f : path.Figures()) AddPolyline(c, f.points, f.closed);
  });
}

void CairoSurface::DoFillPath(const Brush& brush, const Path& path) {
  impl_->Fill(GetTransform(), brush.color, path.GetFillMode(), [&](cairo_t* c) {
    for (const PathFigure& f : path.Figures()) AddPolyline(c, f.points, true);
  });
}

void CairoSurface::DoString(const std::wstring& text, const Font& font, const Brush& brush,
                            const RectF& layout, const StringFormat& format) {
  const Matrix world = GetTransform();
  const double em = font.EmSize();
  const double deviceEm = em * DeviceScale(world);
  if (!(deviceEm >= 0.01) || !std::isfinite(deviceEm)) return;  // nothing to see
  const Impl::Metrics metrics = impl_->Measure(font, em, text);

  double x = layout.x;
  if (format.alignment == StringAlignment::Center)
    x += (layout.width - metrics.width) / 2.0;
  else if (format.alignment == StringAlignment::Far)
    x += layout.width - metrics.width;
  double top = layout.y;
  if (format.lineAlignment == StringAlignment::Center)
    top += (layout.height - metrics.spacing) / 2.0;
  else if (format.lineAlignment == StringAlignment::Far)
    top += layout.height - metrics.spacing;
  const double baseline = top + metrics.ascent;
  if (!std::isfinite(x) || !std::isfinite(baseline)) return;

  cairo_t* c = impl_->Context();
  if (!c) return;
  // The em's longest side on the device: a transform that stretches one
  // axis makes big glyphs even when the mean scale is small.
  const PointF emX = world.ApplyVector({em, 0.0});
  const PointF emY = world.ApplyVector({0.0, em});
  const double longestEm = std::max(std::hypot(emX.x, emX.y), std::hypot(emY.x, emY.y));
  cairo_save(c);
  Impl::UnhintedMetrics(c);
  SetColor(c, brush.color);
  // Each run in its font, at the place the measure gave it.
  if (longestEm <= kMaxGlyphPixels) {
    cairo_matrix_t m = ToCairo(world);
    cairo_set_matrix(c, &m);
    cairo_set_font_size(c, em);
    for (const Impl::Metrics::Run& run : metrics.runs) {
      Impl::SelectFamily(c, font, run.family);
      cairo_move_to(c, x + run.offset * em / kMeasureSize, baseline);
      cairo_show_text(c, run.utf8.c_str());
    }
  } else {
    // The outlines are taken at the measuring size without a transform and
    // scaled into place: a font at the device size would ask the font
    // library for glyphs beyond the sizes it takes (cairo then fails, and
    // loses memory on the way).
    cairo_identity_matrix(c);
    cairo_set_font_size(c, kMeasureSize);
    cairo_new_path(c);
    for (const Impl::Metrics::Run& run : metrics.runs) {
      Impl::SelectFamily(c, font, run.family);
      cairo_move_to(c, run.offset, 0.0);
      cairo_text_path(c, run.utf8.c_str());
    }
    cairo_path_t* outline = cairo_copy_path(c);
    cairo_new_path(c);
    cairo_matrix_t m = ToCairo(world);
    cairo_set_matrix(c, &m);
    cairo_translate(c, x, baseline);
    cairo_scale(c, em / kMeasureSize, em / kMeasureSize);
    if (outline->status == CAIRO_STATUS_SUCCESS) {
      cairo_append_path(c, outline);
      cairo_fill(c);
    }
    cairo_path_destroy(outline);
  }
  cairo_restore(c);
}

double CairoSurface::DoTextWidth(const std::wstring& text, const Font& font) {
  return impl_->Measure(font, font.EmSize(), text).width;
}

double CairoSurface::DoLineSpacing(const Font& font) {
  return impl_->Measure(font, font.EmSize(), std::wstring()).spacing;
}

std::vector<CairoSurface::FontRun> CairoSurface::FontRuns(const std::wstring& text, const Font& font) {
  return Fonts().Runs(text, detail::ToUtf8(font.family), (font.style & FontStyleItalic) != 0,
                      (font.style & FontStyleBold) != 0);
}

}  // namespace gfx
