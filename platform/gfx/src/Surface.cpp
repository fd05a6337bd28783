/*
 * Checks each drawing, transform and text request for finite, non-negative geometry and quietly
 * drops any that fails, then hands the rest to the Do* backend calls inside Guarded, so a backend
 * exception never reaches the caller. The current transform lives in transform_; Save pushes a
 * copy of it under a new token onto saved_, and Restore brings it back. Text calls go through
 * FittedText, which shortens a string with an ellipsis using DoTextWidth, so DrawString and
 * MeasureString agree on the text shown.
 */
#include "gfx/Surface.h"

#include <algorithm>
#include <cmath>

namespace gfx {
namespace {

bool Finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool AllFinite(std::span<const PointF> points) {
  return std::all_of(points.begin(), points.end(), [](PointF p) { return Finite(p); });
}

// A rectangle that may be drawn: finite, with no negative side.
bool Usable(const RectF& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height) && r.width >= 0.0 && r.height >= 0.0;
}

bool Usable(const Pen& pen) { return std::isfinite(pen.width) && pen.width >= 0.0; }

// A path with no figures, or with any non-finite point in any figure, is not drawn.
bool Usable(const Path& path) {
  if (path.IsEmpty()) return false;
  for (const PathFigure& f : path.Figures()) {
    if (!AllFinite(f.points)) return false;
  }
  return true;
}

// Runs a backend call; nothing it throws leaves the surface.
template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

Surface::Surface() = default;
Surface::~Surface() = default;

bool Surface::SetTransform(const Matrix& m) {
  if (!m.IsUsable()) return false;
  transform_ = m;
  return true;
}

void Surface::ResetTransform() { transform_ = Matrix{}; }

// The step is checked before combining, and the product is checked again by SetTransform, so an
// unusable result leaves transform_ unchanged and returns false.
bool Surface::Combine(const Matrix& step, MatrixOrder order) {
  if (!step.IsUsable()) return false;
  // order only decides which operand comes first in Matrix::Then.
  const Matrix m = order == MatrixOrder::Prepend ? Matrix::Then(step, transform_)
                                                 : Matrix::Then(transform_, step);
  return SetTransform(m);
}

bool Surface::TranslateTransform(double dx, double dy, MatrixOrder order) {
  return Combine(Matrix::Translation(dx, dy), order);
}

bool Surface::ScaleTransform(double sx, double sy, MatrixOrder order) {
  return Combine(Matrix::Scaling(sx, sy), order);
}

// Non-finite degrees are refused here, before any rotation matrix is built from them.
bool Surface::RotateTransform(double degrees, MatrixOrder order) {
  if (!std::isfinite(degrees)) return false;
  return Combine(Matrix::Rotation(degrees), order);
}

bool Surface::MultiplyTransform(const Matrix& m, MatrixOrder order) { return Combine(m, order); }

SavedState Surface::Save() {
  try {
    // Token 0 is what a failed push returns; when the counter wraps it restarts at 1, so
    // wrap-around skips 0.
    const SavedState token = nextToken_++;
    if (nextToken_ == 0) nextToken_ = 1;
    saved_.push_back({token, transform_});
    return token;
  } catch (...) {
    return 0;
  }
}

bool Surface::Restore(SavedState token) {
  auto it = std::find_if(saved_.begin(), saved_.end(),
                         [token](const Saved& s) { return s.token == token; });
  if (it == saved_.end()) return false;
  transform_ = it->transform;
  // Drops the restored entry and every state saved after it, so restoring an older token also
  // discards the newer ones; a second Restore of the same token then fails.
  saved_.erase(it, saved_.end());
  return true;
}

void Surface::Clear(Color color) {
  Guarded([&] { DoClear(color); });
}

void Surface::DrawLine(const Pen& pen, PointF from, PointF to) {
  if (!Usable(pen) || !Finite(from) || !Finite(to)) return;
  Guarded([&] { DoLine(pen, from, to); });
}

void Surface::DrawLines(const Pen& pen, std::span<const PointF> points) {
  if (!Usable(pen) || points.size() < 2 || !AllFinite(points)) return;
  Guarded([&] { DoLines(pen, points); });
}

void Surface::DrawPolygon(const Pen& pen, std::span<const PointF> points) {
  if (!Usable(pen) || points.size() < 3 || !AllFinite(points)) return;
  Guarded([&] { DoPolygon(pen, points); });
}

void Surface::FillPolygon(const Brush& brush, std::span<const PointF> points, FillMode mode) {
  // Brushes carry no width, so only the points are checked; fewer than three points make no area.
  if (points.size() < 3 || !AllFinite(points)) return;
  Guarded([&] { DoFillPolygon(brush, points, mode); });
}

void Surface::DrawRectangle(const Pen& pen, const RectF& rect) {
  if (!Usable(pen) || !Usable(rect)) return;
  Guarded([&] { DoRectangle(pen, rect); });
}

void Surface::FillRectangle(const Brush& brush, const RectF& rect) {
  if (!Usable(rect)) return;
  Guarded([&] { DoFillRectangle(brush, rect); });
}

void Surface::DrawEllipse(const Pen& pen, const RectF& rect) {
  if (!Usable(pen) || !Usable(rect)) return;
  Guarded([&] { DoEllipse(pen, rect); });
}

void Surface::FillEllipse(const Brush& brush, const RectF& rect) {
  if (!Usable(rect)) return;
  Guarded([&] { DoFillEllipse(brush, rect); });
}

void Surface::DrawArc(const Pen& pen, const RectF& rect, double startDegrees, double sweepDegrees) {
  if (!Usable(pen) || !Usable(rect) || !std::isfinite(startDegrees) ||
      !std::isfinite(sweepDegrees) || sweepDegrees == 0.0)
    return;
  // A sweep beyond one full turn is cut to ±360, e.g. 720 becomes 360; a zero sweep was already
  // dropped.
  const double sweep = std::clamp(sweepDegrees, -360.0, 360.0);
  Guarded([&] { DoArc(pen, rect, startDegrees, sweep); });
}

void Surface::DrawPath(const Pen& pen, const Path& path) {
  if (!Usable(pen) || !Usable(path)) return;
  Guarded([&] { DoPath(pen, path); });
}

void Surface::FillPath(const Brush& brush, const Path& path) {
  if (!Usable(path)) return;
  Guarded([&] { DoFillPath(brush, path); });
}

std::wstring Surface::FittedText(const std::wstring& text, const Font& font, const RectF& layout,
                                 const StringFormat& format) {
  // The negated comparison also returns the text unchanged for a NaN width, and a zero width means
  // no box to fit into.
  if (!format.ellipsis || !(layout.width > 0.0) || DoTextWidth(text, font) <= layout.width)
    return text;
  std::wstring kept = text;
  // Takes characters off the end until text plus ellipsis fits. With each character and the
  // ellipsis 10 wide and a width of 30, "abcdef" ends as "ab…"; if nothing fits, the result is the
  // ellipsis alone.
  while (!kept.empty()) {
    kept.pop_back();
    if (DoTextWidth(kept + L"\u2026", font) <= layout.width) break;
  }
  return kept + L"\u2026";
}

void Surface::DrawString(const std::wstring& text, const Font& font, const Brush& brush,
                         const RectF& layout, const StringFormat& format) {
  if (text.empty() || font.EmSize() <= 0.0 || !Usable(layout)) return;
  Guarded([&] { DoString(FittedText(text, font, layout, format), font, brush, layout, format); });
}

void Surface::DrawString(const std::wstring& text, const Font& font, const Brush& brush,
                         PointF origin) {
  // A zero-size layout passes Usable, and its zero width stops FittedText from shortening the
  // text.
  DrawString(text, font, brush, RectF{origin.x, origin.y, 0.0, 0.0}, StringFormat{});
}

SizeF Surface::MeasureString(const std::wstring& text, const Font& font, const RectF& layout,
                             const StringFormat& format) {
  // Stays zero-sized when the font is unusable, a backend call throws, or either measure is not
  // finite.
  SizeF size;
  if (font.EmSize() <= 0.0) return size;
  Guarded([&] {
    const double spacing = DoLineSpacing(font);
    const std::wstring shown =
        !text.empty() && Usable(layout) ? FittedText(text, font, layout, format) : text;
    const double width = shown.empty() ? 0.0 : DoTextWidth(shown, font);
    if (std::isfinite(width) && std::isfinite(spacing)) size = {width, spacing};
  });
  return size;
}

double Surface::LineSpacing(const Font& font) {
  double spacing = 0.0;
  if (font.EmSize() <= 0.0) return spacing;
  Guarded([&] { spacing = DoLineSpacing(font); });
  // 0 stands for any failure, including a backend exception.
  return std::isfinite(spacing) ? spacing : 0.0;
}

}  // namespace gfx
