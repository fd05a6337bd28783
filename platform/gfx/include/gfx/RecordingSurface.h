#pragma once
// A surface that draws nothing and keeps every drawing call as a record, for
// tests to assert on.
//
// Text metric (so that tests can predict measurements): a character advances
// 1 em when it is a wide East Asian character (U+1100..U+115F, U+2E80..U+A4CF,
// U+AC00..U+D7A3, U+F900..U+FAFF, U+FE30..U+FE4F, U+FF00..U+FF60,
// U+FFE0..U+FFE6, U+20000 and above) and 0.5 em otherwise; the line spacing is
// 1 em. The em is the font's size in world units (Font::EmSize).
#include <cstddef>
#include <string>
#include <vector>

#include "QbgfxApi.h"
#include "gfx/Surface.h"

namespace gfx {

enum class RecordKind {
  Clear,
  Line,
  Lines,
  Polygon,
  FillPolygon,
  Rectangle,
  FillRectangle,
  Ellipse,
  FillEllipse,
  Arc,
  Path,
  FillPath,
  String,
};

// One drawing call. Fields that the kind does not use keep their defaults.
struct Record {
  RecordKind kind = RecordKind::Clear;
  Matrix transform;            // the world transform at the time of the call
  Pen pen;                     // stroking calls
  Brush brush;                 // filling calls, strings; Clear: its colour
  std::vector<PointF> points;  // Line (from, to), Lines, Polygon, FillPolygon
  RectF rect;                  // rectangles, ellipses, arcs; String: layout
  double startAngle = 0.0;     // Arc, degrees
  double sweepAngle = 0.0;     // Arc, degrees
  FillMode fillMode = FillMode::Alternate;  // FillPolygon, FillPath
  std::vector<PathFigure> figures;          // Path, FillPath
  std::wstring text;           // String: the text as drawn
  Font font;                   // String
  StringFormat format;         // String
};

class QBGFX_API RecordingSurface : public Surface {
 public:
  RecordingSurface(int width, int height);
  ~RecordingSurface() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  const std::vector<Record>& Records() const { return records_; }
  // The records of one kind, in call order.
  std::vector<Record> RecordsOf(RecordKind kind) const;
  std::size_t Count(RecordKind kind) const;
  void ClearRecords() { records_.clear(); }

 protected:
  void DoClear(Color color) override;
  void DoLine(const Pen& pen, PointF from, PointF to) override;
  void DoLines(const Pen& pen, std::span<const PointF> points) override;
  void DoPolygon(const Pen& pen, std::span<const PointF> points) override;
  void DoFillPolygon(const Brush& brush, std::span<const PointF> points, FillMode mode) override;
  void DoRectangle(const Pen& pen, const RectF& rect) override;
  void DoFillRectangle(const Brush& brush, const RectF& rect) override;
  void DoEllipse(const Pen& pen, const RectF& rect) override;
  void DoFillEllipse(const Brush& brush, const RectF& rect) override;
  void DoArc(const Pen& pen, const RectF& rect, double start, double sweep) override;
  void DoPath(const Pen& pen, const Path& path) override;
  void DoFillPath(const Brush& brush, const Path& path) override;
  void DoString(const std::wstring& text, const Font& font, const Brush& brush,
                const RectF& layout, const StringFormat& format) override;
  double DoTextWidth(const std::wstring& text, const Font& font) override;
  double DoLineSpacing(const Font& font) override;

 private:
  Record& Add(RecordKind kind);

  int width_;
  int height_;
  std::vector<Record> records_;
};

}  // namespace gfx
