#pragma once
// A shape of several figures (outlines), each a list of points, open or
// closed. Curved boundaries are flattened by whoever builds the path.
#include <span>
#include <vector>

#include "QbgfxApi.h"
#include "gfx/Drawing.h"

namespace gfx {

struct PathFigure {
  std::vector<PointF> points;
  bool closed = false;
};

class QBGFX_API Path {
 public:
  explicit Path(FillMode mode = FillMode::Alternate) : fillMode_(mode) {}

  // Starts a new figure: the next points do not join the previous ones.
  void StartFigure();
  // Appends points to the current figure.
  void AddLines(std::span<const PointF> points);
  void AddLine(PointF from, PointF to);
  // Adds a closed figure of its own.
  void AddPolygon(std::span<const PointF> points);
  // Closes the current figure; the next points start a new one.
  void CloseFigure();

  FillMode GetFillMode() const { return fillMode_; }
  void SetFillMode(FillMode mode) { fillMode_ = mode; }
  const std::vector<PathFigure>& Figures() const { return figures_; }
  bool IsEmpty() const;

 private:
  PathFigure& Current();

  std::vector<PathFigure> figures_;
  FillMode fillMode_;
  bool startNew_ = true;
};

}  // namespace gfx
