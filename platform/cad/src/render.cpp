// Pictures of model space: every visible entity on a visible layer, fitted to
// the picture with a margin, on a white background, through gfx's cairo
// surface.
#include <algorithm>
#include <cmath>

#include "cad/database.h"
#include "cad/entity.h"
#include "cad/symbols.h"
#include "geom_internal.h"
#include "os/codepage.h"

#ifdef QBCAD_WITH_GFX
#include "gfx/CairoSurface.h"
#endif

namespace cad {

#ifdef QBCAD_WITH_GFX

namespace {

constexpr double kMargin = 10;

class ReadScope {
 public:
  ReadScope(Database& db, const ObjectId& id) : o_(nullptr) {
    opened_ = db.open(id, OpenMode::Read, o_) == Status::Ok;
  }
  ~ReadScope() {
    if (opened_) o_->close();
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  Object* o_;
  bool opened_;
};

// Draws world geometry (seen from above: x right, y up) onto the picture.
class SurfaceContext : public DrawContext {
 public:
  SurfaceContext(gfx::Surface& s, const Extents3d& e, double scale, double ox, double oy)
      : s_(s), e_(e), scale_(scale), ox_(ox), oy_(oy) {}

  void setColor(const Color& c) override {
    std::uint8_t r, g, b;
    if (c.method() == Color::Method::Index && c.index() == 7) {
      r = g = b = 0;  // the foreground colour on a white picture
    } else {
      c.rgb(r, g, b);
    }
    color_ = gfx::Color::FromRgb(r, g, b);
  }

  void polyline(const std::vector<Point3>& pts, bool closed) override {
    std::vector<gfx::PointF> d;
    for (const Point3& p : pts) d.push_back(map(p));
    if (closed && d.size() > 2) d.push_back(d.front());
    if (d.size() >= 2) s_.DrawLines(gfx::Pen(color_, 1.0), d);
  }

  void polygon(const std::vector<Point3>& pts) override {
    std::vector<gfx::PointF> d;
    for (const Point3& p : pts) d.push_back(map(p));
    s_.FillPolygon(gfx::Brush(color_), d);
  }

  void text(const Point3& position, const Vec3& direction, double height, double widthFactor,
            const std::string& gbk) override {
    double px = height * scale_;
    if (!(px >= 1)) return;
    gfx::PointF at = map(position);
    gfx::SavedState st = s_.Save();
    s_.TranslateTransform(at.x, at.y);
    s_.RotateTransform(-std::atan2(direction.y, direction.x) * 180.0 / kPi);
    s_.ScaleTransform(widthFactor > 0 ? widthFactor : 1.0, 1.0);
    s_.DrawString(os::from_gbk(gbk), gfx::Font(L"sans", px), gfx::Brush(color_),
                  gfx::PointF{0, -px});
    s_.Restore(st);
  }

 private:
  gfx::PointF map(const Point3& p) const {
    return {ox_ + (p.x - e_.min.x) * scale_, s_.Height() - (oy_ + (p.y - e_.min.y) * scale_)};
  }
  gfx::Surface& s_;
  Extents3d e_;
  double scale_, ox_, oy_;
  gfx::Color color_ = gfx::Color::FromRgb(0, 0, 0);
};

bool shown(Database& db, const Entity& e) {
  if (!HostPeek::visible(e)) return false;
  auto* layer = dynamic_cast<LayerTableRecord*>(db.peek(HostPeek::layer(e)));
  return !layer || (!HostPeek::isOff(*layer) && !HostPeek::isFrozen(*layer));
}

}  // namespace

bool Database::renderPng(const std::string& path, int width, int height) {
  try {
    gfx::CairoSurface surface(width, height);
    if (!surface.IsValid()) return false;
    surface.Clear(gfx::Color::FromRgb(255, 255, 255));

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
    if (all.isEmpty()) all.add(Point3());
    double dx = std::max(all.max.x - all.min.x, 1e-6), dy = std::max(all.max.y - all.min.y, 1e-6);
    double scale = std::min((width - 2 * kMargin) / dx, (height - 2 * kMargin) / dy);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    double ox = (width - dx * scale) / 2, oy = (height - dy * scale) / 2;
    SurfaceContext ctx(surface, all, scale, ox, oy);
    for (Entity* e : drawn) {
      ReadScope scope(*this, e->id());
      e->draw(ctx);
    }
    return surface.WritePng(path);
  } catch (...) {
    return false;
  }
}

#else

bool Database::renderPng(const std::string&, int, int) { return false; }

#endif

}  // namespace cad
