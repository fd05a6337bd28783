#pragma once
// SurfaceContext: the draw context that paints entities onto a gfx drawing
// surface. A world-to-device matrix carries world geometry into the surface's
// device pixels (origin top left, y downwards); z is dropped. Lines are one
// pixel wide, dashed when a dash pattern is set; on a white background (the
// default) colour 7 (the foreground) is drawn black and light colours darker,
// as plotting shows them; on a black one every colour as it is and colour 7
// white, as a CAD program's model space shows them. Texts are drawn in the
// sans family (or the face a multiline text's codes name) at their mapped height and skipped below one pixel. The
// surface's world transform applies on top.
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

  // The background the colours are chosen for (white by default).
  void setDarkBackground(bool dark) { dark_ = dark; }
  // The dashes of what follows, in drawing units (DXF form: positive a dash,
  // negative a gap, 0 a dot); empty: continuous. A pattern shorter than a few
  // pixels is drawn continuous.
  void setDashes(std::vector<double> dashes) override { dashes_ = std::move(dashes); }
  std::vector<double> dashes() const override { return dashes_; }

  // Faces the system lacks fall back to the sans family.
  void setTextFont(const std::string& face, bool bold, bool italic) override;
  void setColor(const Color& color) override;
  void polyline(const std::vector<Point3>& points, bool closed) override;
  void polygon(const std::vector<Point3>& points) override;
  void text(const Point3& position, const Vec3& direction, double height, double widthFactor,
            const std::string& gbk) override;

 private:
  gfx::PointF map(const Point3& p) const;

  gfx::Surface& surface_;
  Matrix3d toDevice_;
  // Draws the device polyline dashed by the pattern.
  void dashed(const std::vector<gfx::PointF>& points);

  gfx::Color color_ = gfx::Color::FromRgb(0, 0, 0);
  bool dark_ = false;
  std::vector<double> dashes_;
  std::wstring family_ = L"sans";
  unsigned fontStyle_ = 0;
};

}  // namespace cad
