// Pictures of model space: every visible entity on a visible layer, fitted to
// the picture with a margin, on a white background, through gfx's cairo
// surface. The draw context that paints onto a gfx surface (SurfaceContext,
// cad/surfacecontext.h) is public, so that other users of the host paint
// entities the same way.
#include <algorithm>
#include <cmath>

#include "cad/blocks.h"
#include "cad/database.h"
#include "cad/entity.h"
#include "cad/symbols.h"
#include "cad/textengine.h"
#include "geom_internal.h"
#include "internal.h"
#include "os/codepage.h"
#include "os/file.h"

#ifdef QBCAD_WITH_GFX
#include "cad/surfacecontext.h"
#include "gfx/CairoSurface.h"
#endif

namespace cad {

#ifdef QBCAD_WITH_GFX

namespace {

// A run's characters, with \U+XXXX escapes (characters the host's code page
// lacks) shown as the characters they stand for; an escape of a lone UTF-16
// surrogate, no character, as U+FFFD.
std::wstring shownChars(const std::string& gbk) {
  std::wstring w = os::from_host_text(gbk);
  for (wchar_t& c : w)
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
  return w;
}

}  // namespace

SurfaceContext::SurfaceContext(gfx::Surface& surface, const Matrix3d& worldToDevice)
    : surface_(surface), toDevice_(worldToDevice) {}

void SurfaceContext::setTextFont(const std::string& face, bool bold, bool italic) {
  // A font file (romans.shx) is no face of the system: its texts keep the sans family.
  const std::wstring name = os::from_host_text(face);
  const bool file = name.size() > 4 && name.find(L'.') != std::wstring::npos;
  family_ = name.empty() || file ? L"sans" : name;
  fontStyle_ = (bold ? gfx::FontStyleBold : 0u) | (italic ? gfx::FontStyleItalic : 0u);
}

void SurfaceContext::setColor(const Color& c) {
  std::uint8_t r, g, b;
  if (c.method() == Color::Method::Index && c.index() == 7) {
    // The foreground colour: white on the screen, black on paper.
    r = g = b = dark_ ? 255 : 0;
  } else {
    c.rgb(r, g, b);
    // On paper a light colour (yellow titles, cyan) is drawn darker, its
    // hue kept, so that it stays readable.
    const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
    constexpr double kLightest = 120;
    if (!dark_ && luminance > kLightest) {
      const double f = kLightest / luminance;
      r = static_cast<std::uint8_t>(r * f);
      g = static_cast<std::uint8_t>(g * f);
      b = static_cast<std::uint8_t>(b * f);
    }
  }
  color_ = gfx::Color::FromRgb(r, g, b);
}

void SurfaceContext::polyline(const std::vector<Point3>& pts, bool closed) {
  std::vector<gfx::PointF> d;
  d.reserve(pts.size() + 1);
  for (const Point3& p : pts) d.push_back(map(p));
  if (closed && d.size() > 2) d.push_back(d.front());
  if (d.size() < 2) return;
  if (dashes_.empty()) surface_.DrawLines(gfx::Pen(color_, 1.0), d);
  else dashed(d);
}

void SurfaceContext::dashed(const std::vector<gfx::PointF>& d) {
  // The pattern in pixels; one shorter than four pixels shows as a line.
  const double unit = toDevice_.applyVector(Vec3(1, 0, 0)).length();
  std::vector<double> px;
  double period = 0;
  for (double v : dashes_) {
    px.push_back(v * unit);
    period += std::fabs(v * unit);
  }
  const gfx::Pen pen(color_, 1.0);
  if (!(period >= 4) || !std::isfinite(period) || px.size() > 64) {
    surface_.DrawLines(pen, d);
    return;
  }
  // Walks the polyline, the pattern running on across its vertices.
  std::size_t k = 0;
  double left = std::max(std::fabs(px[0]), 0.0);
  std::vector<gfx::PointF> run;
  auto flush = [&] {
    if (run.size() >= 2) surface_.DrawLines(pen, run);
    run.clear();
  };
  for (std::size_t i = 0; i + 1 < d.size(); ++i) {
    const double dx = d[i + 1].x - d[i].x, dy = d[i + 1].y - d[i].y;
    const double len = std::hypot(dx, dy);
    double at = 0;
    while (at < len) {
      const bool on = px[k] >= 0;
      const gfx::PointF from{d[i].x + dx * at / len, d[i].y + dy * at / len};
      if (px[k] == 0) {
        // A dot: one pixel.
        surface_.DrawLine(pen, from, gfx::PointF{from.x + 0.5, from.y});
        left = 0;
      }
      const double step = std::min(left, len - at);
      const gfx::PointF to{d[i].x + dx * (at + step) / len, d[i].y + dy * (at + step) / len};
      if (on && px[k] != 0) {
        if (run.empty()) run.push_back(from);
        run.push_back(to);
      }
      at += step;
      left -= step;
      if (left <= 1e-9) {
        if (on) flush();
        k = (k + 1) % px.size();
        left = std::fabs(px[k]);
      }
      if (step <= 0 && left <= 1e-9) break;  // a pattern of dots only
    }
  }
  flush();
}

void SurfaceContext::polygon(const std::vector<Point3>& pts) {
  std::vector<gfx::PointF> d;
  d.reserve(pts.size());
  for (const Point3& p : pts) d.push_back(map(p));
  surface_.FillPolygon(gfx::Brush(color_), d);
}

// The text's base line runs along the mapped direction; its height is scaled
// by the matrix's length along that direction. The surface draws text below
// its origin, so the origin sits one height above the base line. Control
// codes show as their characters; underlined and overlined runs get their
// lines. The picture's font has advances of its own: the text is stretched
// along its base line to the width the text engine measures, so that it
// covers in the picture what it covers in the drawing (dimension texts,
// table cells and leaders are laid out by that measure).
void SurfaceContext::text(const Point3& position, const Vec3& direction, double height,
                          double widthFactor, const std::string& gbk) {
  const Vec3 unit = direction.isZero() ? Vec3(1, 0, 0) : direction.normal();
  const Vec3 d = toDevice_.applyVector(unit);
  const double px = height * d.length();
  if (!(px >= 1) || !std::isfinite(px)) return;
  const gfx::PointF at = map(position);
  const gfx::SavedState st = surface_.Save();
  surface_.TranslateTransform(at.x, at.y);
  surface_.RotateTransform(std::atan2(d.y, d.x) * 180.0 / kPi);
  const gfx::Font font(family_, px, fontStyle_);
  const std::vector<TextRun> runs = TextEngine::shownRuns(gbk);
  double drawnWidth = 0;
  for (const TextRun& run : runs) drawnWidth += surface_.MeasureString(shownChars(run.gbk), font).width;
  TextStyleSpec spec;
  spec.textSize = px;
  double measured = 0, measuredHeight = 0;
  TextEngine().extents(spec, gbk, -1, false, measured, measuredHeight);
  const double stretch = drawnWidth > 0 && measured > 0 ? measured / drawnWidth : 1.0;
  surface_.ScaleTransform((widthFactor > 0 ? widthFactor : 1.0) * stretch, 1.0);
  const gfx::Pen pen(color_, std::max(1.0, px / 14));
  double x = 0;
  for (const TextRun& run : runs) {
    const std::wstring w = shownChars(run.gbk);
    surface_.DrawString(w, font, gfx::Brush(color_), gfx::PointF{x, -px});
    const double width = surface_.MeasureString(w, font).width;
    if (run.underline) surface_.DrawLine(pen, gfx::PointF{x, px * 0.15}, gfx::PointF{x + width, px * 0.15});
    if (run.overline) surface_.DrawLine(pen, gfx::PointF{x, -px * 1.05}, gfx::PointF{x + width, -px * 1.05});
    x += width;
  }
  surface_.Restore(st);
}

gfx::PointF SurfaceContext::map(const Point3& p) const {
  const Point3 q = toDevice_.apply(p);
  return {q.x, q.y};
}

namespace {

constexpr double kMargin = 10;

using detail::ReadScope;

bool shown(Database& db, const Entity& e) {
  if (!HostPeek::visible(e)) return false;
  auto* layer = dynamic_cast<LayerTableRecord*>(db.peek(HostPeek::layer(e)));
  return !layer || (!HostPeek::isOff(*layer) && !HostPeek::isFrozen(*layer));
}

}  // namespace

bool Database::renderPng(const std::string& path, int width, int height) {
  return renderPng(path, width, height, Extents3d());
}

bool Database::renderPng(const std::string& path, int width, int height, const Extents3d& window) {
  return renderPng(path, width, height, window, PngBackground::Black);
}


bool Database::renderPng(const std::string& path, int width, int height, const Extents3d& window,
                         PngBackground background) {
  try {
    gfx::CairoSurface surface(width, height);
    if (!surface.IsValid()) return false;
    const bool dark = background == PngBackground::Black;
    surface.Clear(dark ? gfx::Color::FromRgb(0, 0, 0) : gfx::Color::FromRgb(255, 255, 255));

    std::vector<ObjectId> ids;
    if (auto* ms = dynamic_cast<BlockTableRecord*>(peek(modelSpaceId()))) {
      ReadScope scope(*this, ms->id());
      ids = ms->entityIds(true);
    }
    std::vector<Entity*> drawn;
    Extents3d all;
    for (const ObjectId& id : ids) {
      auto* e = dynamic_cast<Entity*>(peek(id));
      if (!e || !shown(*this, *e)) continue;
      ReadScope scope(*this, id);
      Extents3d ex;
      if (e->geomExtents(ex) == Status::Ok) all.add(ex);
      drawn.push_back(e);
    }
    if (!window.isEmpty() && window.max.x > window.min.x && window.max.y > window.min.y) all = window;
    if (all.isEmpty()) all.add(Point3());
    double dx = std::max(all.max.x - all.min.x, 1e-6), dy = std::max(all.max.y - all.min.y, 1e-6);
    double scale = std::min((width - 2 * kMargin) / dx, (height - 2 * kMargin) / dy);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    double ox = (width - dx * scale) / 2, oy = (height - dy * scale) / 2;
    // World (x right, y up) to pixels: the extents' minimum at (ox, oy) from
    // the bottom left, y turned downwards.
    Matrix3d toDevice;
    toDevice.m[0][0] = scale;
    toDevice.m[0][3] = ox - all.min.x * scale;
    toDevice.m[1][1] = -scale;
    toDevice.m[1][3] = surface.Height() - oy + all.min.y * scale;
    SurfaceContext ctx(surface, toDevice);
    ctx.setDarkBackground(dark);
    for (Entity* e : drawn) {
      ReadScope scope(*this, e->id());
      // A block reference's own pattern is what its entities by block take.
      ctx.setDashes(geom::linetypeDashes(*e).value_or(std::vector<double>()));
      e->draw(ctx);
    }
    // The whole picture replaces the file at once (a failed write leaves
    // the old picture).
    std::string png;
    return surface.EncodePng(png) && os::write_file(path, png);
  } catch (...) {
    return false;
  }
}

#else

bool Database::renderPng(const std::string&, int, int) { return false; }
bool Database::renderPng(const std::string&, int, int, const Extents3d&) { return false; }
bool Database::renderPng(const std::string&, int, int, const Extents3d&, PngBackground) { return false; }

#endif

}  // namespace cad
