/*
 * Drawing calls are captured as a list of Records instead of being rendered. Each call appends one
 * record of its kind, stamped with the transform current at the call, and the queries filter that
 * list by kind. Text is measured by a fixed estimate that uses no fonts: half an em per code
 * point, a full em for wide ones, and one em of line spacing.
 */
#include "gfx/RecordingSurface.h"

#include <algorithm>
#include <iterator>

#include "Utf8.h"

namespace gfx {
namespace {

// These code point ranges count as a full em wide, as does everything from 0x20000 up; all other
// code points count as half an em.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

}  // namespace

// Negative sizes are stored as 0.
RecordingSurface::RecordingSurface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

RecordingSurface::~RecordingSurface() = default;

// Returns copies in recording order.
std::vector<Record> RecordingSurface::RecordsOf(RecordKind kind) const {
  std::vector<Record> out;
  std::copy_if(records_.begin(), records_.end(), std::back_inserter(out),
               [kind](const Record& r) { return r.kind == kind; });
  return out;
}

std::size_t RecordingSurface::Count(RecordKind kind) const {
  return static_cast<std::size_t>(std::count_if(
      records_.begin(), records_.end(), [kind](const Record& r) { return r.kind == kind; }));
}

// The returned reference points into records_, so it is valid only until the next Add, because
// emplace_back may reallocate.
Record& RecordingSurface::Add(RecordKind kind) {
  Record& r = records_.emplace_back();
  r.kind = kind;
  r.transform = GetTransform();
  return r;
}

// The clear color is kept as the record's brush.
void RecordingSurface::DoClear(Color color) { Add(RecordKind::Clear).brush = Brush(color); }

void RecordingSurface::DoLine(const Pen& pen, PointF from, PointF to) {
  Record& r = Add(RecordKind::Line);
  r.pen = pen;
  r.points = {from, to};
}

void RecordingSurface::DoLines(const Pen& pen, std::span<const PointF> points) {
  Record& r = Add(RecordKind::Lines);
  r.pen = pen;
  r.points.assign(points.begin(), points.end());
}

void RecordingSurface::DoPolygon(const Pen& pen, std::span<const PointF> points) {
  Record& r = Add(RecordKind::Polygon);
  r.pen = pen;
  r.points.assign(points.begin(), points.end());
}

void RecordingSurface::DoFillPolygon(const Brush& brush, std::span<const PointF> points,
                                     FillMode mode) {
  Record& r = Add(RecordKind::FillPolygon);
  r.brush = brush;
  r.points.assign(points.begin(), points.end());
  r.fillMode = mode;
}

void RecordingSurface::DoRectangle(const Pen& pen, const RectF& rect) {
  Record& r = Add(RecordKind::Rectangle);
  r.pen = pen;
  r.rect = rect;
}

void RecordingSurface::DoFillRectangle(const Brush& brush, const RectF& rect) {
  Record& r = Add(RecordKind::FillRectangle);
  r.brush = brush;
  r.rect = rect;
}

void RecordingSurface::DoEllipse(const Pen& pen, const RectF& rect) {
  Record& r = Add(RecordKind::Ellipse);
  r.pen = pen;
  r.rect = rect;
}

void RecordingSurface::DoFillEllipse(const Brush& brush, const RectF& rect) {
  Record& r = Add(RecordKind::FillEllipse);
  r.brush = brush;
  r.rect = rect;
}

void RecordingSurface::DoArc(const Pen& pen, const RectF& rect, double start, double sweep) {
  Record& r = Add(RecordKind::Arc);
  r.pen = pen;
  r.rect = rect;
  r.startAngle = start;
  r.sweepAngle = sweep;
}

// The fill mode is recorded even though the path is only stroked.
void RecordingSurface::DoPath(const Pen& pen, const Path& path) {
  Record& r = Add(RecordKind::Path);
  r.pen = pen;
  r.figures = path.Figures();
  r.fillMode = path.GetFillMode();
}

void RecordingSurface::DoFillPath(const Brush& brush, const Path& path) {
  Record& r = Add(RecordKind::FillPath);
  r.brush = brush;
  r.figures = path.Figures();
  r.fillMode = path.GetFillMode();
}

void RecordingSurface::DoString(const std::wstring& text, const Font& font, const Brush& brush,
                                const RectF& layout, const StringFormat& format) {
  Record& r = Add(RecordKind::String);
  r.text = text;
  r.font = font;
  r.brush = brush;
  r.rect = layout;
  r.format = format;
}

double RecordingSurface::DoTextWidth(const std::wstring& text, const Font& font) {
  double ems = 0.0;
  // For example, two narrow code points and one wide one at 12 pt give 0.5 + 0.5 + 1 = 2 ems,
  // times 16 = 32.
  for (char32_t c : detail::CodePoints(text)) ems += IsWide(c) ? 1.0 : 0.5;
  return ems * font.EmSize();
}

// The spacing is exactly one em, with no leading added.
double RecordingSurface::DoLineSpacing(const Font& font) { return font.EmSize(); }

}  // namespace gfx
