// The section preview: light entities drawn fitted into the picture control.
#include "PreviewPainter.h"

#include <cmath>

#include "LightEntities.h"
#include "gfx/Surface.h"
#include "morvask/TextFunctions.h"

namespace {

// Radians-to-degrees factor for the arc angles passed to DrawArc.
constexpr double kDegrees = 180 / 3.141592653589793;

gfx::PointF pt(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace

// An empty container leaves only the black clear, with no red dot and no fitting.
void paintSectionPreview(gfx::Surface* surface, const LightEntityContainer* container, int width, int height) {
  if (!surface || !container) return;
  surface->ResetTransform();
  surface->Clear(gfx::Color::FromArgb(0xff, 0, 0, 0));
  if (container->count() == 0) return;
  const double mx = (container->maxX + container->minX) / 2;
  const double my = (container->maxY + container->minY) / 2;
  // u is drawing units per pixel: the larger of the two axis ratios so both extents fit, times 1.2
  // for a margin. For example, extents of 100 x 50 in a 200 x 200 control give max(0.5, 0.25) *
  // 1.2 = 0.6, so the 100 units span about 167 pixels.
  const double u = 1.2 * std::max(std::abs(container->maxX - container->minX) / width,
                                  std::abs(container->maxY - container->minY) / height);
  // Scale last, translation first: the middle of the extents lands in the
  // middle of the control, y up. A refused transform leaves the picture
  // black.
  if (!surface->ScaleTransform(1 / u, -1 / u)) return;
  // A drawing point lands at x' = width/2 + (x - mx)/u and y' = height/2 - (y - my)/u, so (mx, my)
  // maps to the control's centre.
  if (!surface->TranslateTransform(width * u / 2 - mx, -height * u / 2 - my)) return;

  const gfx::Brush red(gfx::Color::FromArgb(0xff, 0xff, 0, 0));
  // The radius of 3u is always 3 pixels whatever the zoom, centred on the drawing origin.
  surface->FillEllipse(red, {static_cast<float>(-3 * u), static_cast<float>(-3 * u), static_cast<float>(6 * u),
                             static_cast<float>(6 * u)});
  const gfx::Pen green(gfx::Color::FromArgb(0xff, 0, 0xff, 0), 0);
  for (const auto& e : *container) {
    if (e->IsKindOf(1)) {
      const auto& l = static_cast<const qbLine&>(*e);
      surface->DrawLine(green, pt(l.start.x, l.start.y), pt(l.end.x, l.end.y));
    } else if (e->IsKindOf(3)) {
      const auto& a = static_cast<const qbArc2d&>(*e);
      const gfx::SavedState saved = surface->Save();
      surface->TranslateTransform(a.center.x, a.center.y);
      // Flipping y back about the arc's centre puts DrawArc in a y-down frame, so the angles are
      // mirrored as 360 minus degrees and start and end swap. An arc from 0 to 90 degrees gives
      // start 270 and sweep 90.
      surface->ScaleTransform(1, -1);
      const double start = 360 - a.endAngle * kDegrees;
      const double sweep = (360 - a.startAngle * kDegrees) - start;
      const float r = static_cast<float>(a.radius);
      surface->DrawArc(green, {-r, -r, 2 * r, 2 * r}, start, sweep);
      // Restoring returns the fitted transform for the next entity.
      surface->Restore(saved);
    } else if (e->IsKindOf(2)) {
      const auto& c = static_cast<const qbCircle2d&>(*e);
      surface->DrawEllipse(green, {static_cast<float>(c.center.x - c.radius), static_cast<float>(c.center.y - c.radius),
                                   static_cast<float>(2 * c.radius), static_cast<float>(2 * c.radius)});
    }
  }
  // The reset keeps the fitting transform out of any later painting on the same surface.
  surface->ResetTransform();
}

// A text without a dot is returned untouched, such as "42". Otherwise the part before the exponent
// keeps three digits after the dot. "-0.123456" becomes "-0.123", and "1.23456789e+20" becomes
// "1.234e+20".
std::wstring realValueText(double value) {
  std::wstring text = lexical_cast<std::wstring>(value);
  const std::size_t dot = text.find(L'.');
  if (dot == std::wstring::npos) return text;
  std::size_t exp = text.find_first_of(L"eE", dot);
  const std::wstring exponent = exp == std::wstring::npos ? std::wstring() : text.substr(exp);
  std::wstring mantissa = exp == std::wstring::npos ? text : text.substr(0, exp);
  if (mantissa.size() > dot + 4) mantissa.resize(dot + 4);
  return mantissa + exponent;
}
