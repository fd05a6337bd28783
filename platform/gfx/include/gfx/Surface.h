#pragma once
// The drawing surface: what a device context is in this system. Drawing code
// receives a `gfx::Surface*` and draws in world coordinates; the world
// transform maps them to device pixels (origin top left, y downwards).
//
// Every call is safe with any argument: a coordinate, size or angle that is not
// finite, a negative size, a font without a positive size, an empty text or too
// few points draw nothing, and a transform that would not be finite or would
// have no inverse is refused (the call returns false and the transform stays).
// Nothing throws.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "QbgfxApi.h"
#include "gfx/Drawing.h"
#include "gfx/Matrix.h"
#include "gfx/Path.h"

namespace gfx {

// Token of a saved state; see Surface::Save.
using SavedState = std::uint32_t;

class QBGFX_API Surface {
 public:
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Size of the device in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // --- World transform --------------------------------------------------
  Matrix GetTransform() const { return transform_; }
  bool SetTransform(const Matrix& m);
  void ResetTransform();
  bool TranslateTransform(double dx, double dy, MatrixOrder order = MatrixOrder::Prepend);
  bool ScaleTransform(double sx, double sy, MatrixOrder order = MatrixOrder::Prepend);
  // Positive degrees turn +x towards +y (clockwise on the device).
  bool RotateTransform(double degrees, MatrixOrder order = MatrixOrder::Prepend);
  bool MultiplyTransform(const Matrix& m, MatrixOrder order = MatrixOrder::Prepend);

  // Save pushes the whole state (the world transform) and returns a token;
  // Restore(token) brings that state back and drops it together with every
  // state saved after it. An unknown token changes nothing and returns false.
  SavedState Save();
  bool Restore(SavedState token);

  // --- Drawing ----------------------------------------------------------
  // Fills the whole device with the colour (replacing what is there, the
  // world transform does not apply).
  void Clear(Color color);

  void DrawLine(const Pen& pen, PointF from, PointF to);
  // A polyline through the points (at least two).
  void DrawLines(const Pen& pen, std::span<const PointF> points);
  // A closed outline through the points (at least three).
  void DrawPolygon(const Pen& pen, std::span<const PointF> points);
  void FillPolygon(const Brush& brush, std::span<const PointF> points,
                   FillMode mode = FillMode::Alternate);
  void DrawRectangle(const Pen& pen, const RectF& rect);
  void FillRectangle(const Brush& brush, const RectF& rect);
  // The ellipse inscribed in the rectangle.
  void DrawEllipse(const Pen& pen, const RectF& rect);
  void FillEllipse(const Brush& brush, const RectF& rect);
  // Part of the ellipse inscribed in the rectangle, from startDegrees over
  // sweepDegrees. An angle t is the point (cx + rx cos t, cy + ry sin t) of the
  // ellipse, so positive angles run from +x towards +y (clockwise on a y-down
  // device). A sweep beyond ±360 is cut to a full turn; a zero sweep draws
  // nothing.
  void DrawArc(const Pen& pen, const RectF& rect, double startDegrees, double sweepDegrees);
  void DrawPath(const Pen& pen, const Path& path);
  void FillPath(const Brush& brush, const Path& path);

  // One line of text in the layout rectangle, placed by the format (see
  // StringFormat), in world coordinates with y downwards: under a y-up world
  // transform the caller flips the text back with ScaleTransform(1, -1).
  void DrawString(const std::wstring& text, const Font& font, const Brush& brush,
                  const RectF& layout, const StringFormat& format = {});
  // The same with a layout rectangle of size 0 at the point.
  void DrawString(const std::wstring& text, const Font& font, const Brush& brush, PointF origin);

  // Size of the text's line in world units (the world transform does not
  // change it): its advance width and the font's line spacing. A format with
  // ellipsis and a layout width measures the shortened text.
  SizeF MeasureString(const std::wstring& text, const Font& font, const RectF& layout = {},
                      const StringFormat& format = {});
  // The distance between two lines of the font in world units.
  double LineSpacing(const Font& font);

 protected:
  Surface();

  // Backend hooks, one per drawing call, called only with checked arguments:
  // finite coordinates, non-negative sizes, a pen of finite non-negative
  // width, enough points, an arc sweep within ±360 and not 0, a non-empty text
  // (already shortened by ellipsis trimming) and a font with a positive size.
  virtual void DoClear(Color color) = 0;
  virtual void DoLine(const Pen& pen, PointF from, PointF to) = 0;
  virtual void DoLines(const Pen& pen, std::span<const PointF> points) = 0;
  virtual void DoPolygon(const Pen& pen, std::span<const PointF> points) = 0;
  virtual void DoFillPolygon(const Brush& brush, std::span<const PointF> points, FillMode mode) = 0;
  virtual void DoRectangle(const Pen& pen, const RectF& rect) = 0;
  virtual void DoFillRectangle(const Brush& brush, const RectF& rect) = 0;
  virtual void DoEllipse(const Pen& pen, const RectF& rect) = 0;
  virtual void DoFillEllipse(const Brush& brush, const RectF& rect) = 0;
  virtual void DoArc(const Pen& pen, const RectF& rect, double start, double sweep) = 0;
  virtual void DoPath(const Pen& pen, const Path& path) = 0;
  virtual void DoFillPath(const Brush& brush, const Path& path) = 0;
  virtual void DoString(const std::wstring& text, const Font& font, const Brush& brush,
                        const RectF& layout, const StringFormat& format) = 0;
  // Advance width of a non-empty text and line spacing of a font with a
  // positive size, in world units.
  virtual double DoTextWidth(const std::wstring& text, const Font& font) = 0;
  virtual double DoLineSpacing(const Font& font) = 0;

 private:
  bool Combine(const Matrix& step, MatrixOrder order);
  std::wstring FittedText(const std::wstring& text, const Font& font, const RectF& layout,
                          const StringFormat& format);

  Matrix transform_;
  struct Saved {
    SavedState token;
    Matrix transform;
  };
  std::vector<Saved> saved_;
  SavedState nextToken_ = 1;
};

}  // namespace gfx
