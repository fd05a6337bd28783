/*
 * Figures of points are gathered, with startNew_ deciding whether the next lines extend the last
 * figure or open another. Polygons always form their own closed figure, and closing or adding one
 * forces a new figure next.
 */
#include "gfx/Path.h"

namespace gfx {

// Creates the figure lazily, so StartFigure alone adds no empty figure.
PathFigure& Path::Current() {
  if (startNew_ || figures_.empty()) {
    figures_.emplace_back();
    startNew_ = false;
  }
  return figures_.back();
}

void Path::StartFigure() { startNew_ = true; }

void Path::AddLines(std::span<const PointF> points) {
  if (points.empty()) return;
  PathFigure& fig = Current();
  fig.points.insert(fig.points.end(), points.begin(), points.end());
}

void Path::AddLine(PointF from, PointF to) {
  const PointF pts[] = {from, to};
  AddLines(pts);
}

void Path::AddPolygon(std::span<const PointF> points) {
  if (points.empty()) return;
  figures_.push_back({{points.begin(), points.end()}, true});
  startNew_ = true;
}

// When a new figure is already pending, nothing is closed. This keeps a repeated CloseFigure from
// affecting an earlier figure.
void Path::CloseFigure() {
  if (!startNew_ && !figures_.empty()) figures_.back().closed = true;
  startNew_ = true;
}

// Only points count, so figures without points leave the path empty.
bool Path::IsEmpty() const {
  for (const PathFigure& f : figures_) {
    if (!f.points.empty()) return false;
  }
  return true;
}

}  // namespace gfx
