#pragma once
// SurfaceContext: the draw context that paints entities onto a gfx drawing
// surface. A world-to-device matrix carries world geometry into the surface's
// device pixels (origin top left, y downwards); z is dropped. Lines are one
// pixel wide; colour 7 (the foreground) is drawn black, for a white
// background; texts are drawn in the sans family at their mapped height and
// skipped below one pixel. The surface's world transform applies on top.
//
// Defined only when the host is built with the graphics layer (qbgfx); a
// user of this header links qbgfx. Not part of cad/cad.h, so that users of
// the host without graphics need no gfx headers.
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/entity.h"
#include "cad/geometry.h"
#include "gfx/Surface.h"

namespace cad {

class QBCAD_API SurfaceContext : public DrawContext {
 public:
  // The surface must outlive the context.
  SurfaceContext(gfx::Surface& surface, const Matrix3d& worldToDevice);

  void setColor(const Color& color) override;
  void polyline(const std::vector<Point3>& points, bool closed) override;
  void polygon(const std::vector<Point3>& points) override;
  void text(const Point3& position, const Vec3& direction, double height, double widthFactor,
            const std::string& gbk) override;

 private:
  gfx::PointF map(const Point3& p) const;

  gfx::Surface& surface_;
  Matrix3d toDevice_;
  gfx::Color color_ = gfx::Color::FromRgb(0, 0, 0);
};

}  // namespace cad
