#pragma once
// A surface that renders with cairo into a 32-bit ARGB image and writes it as
// PNG. Lines and fills are anti-aliased. Text is drawn in runs of characters,
// each in the first font of the family's fallback list (fontconfig's, for the
// family, slant and weight) that has its characters: a text that mixes
// Chinese with symbols or emoji shows every character some installed font
// has.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QbgfxApi.h"
#include "gfx/Surface.h"

namespace gfx {

class QBGFX_API CairoSurface : public Surface {
 public:
  // A width or height outside 1..32767 gives an unusable surface of size
  // 0 x 0 that draws nothing and writes no file. The image starts transparent.
  CairoSurface(int width, int height);
  ~CairoSurface() override;

  bool IsValid() const;
  int Width() const override;
  int Height() const override;

  // Writes the image as PNG; false when the surface is unusable or the file
  // cannot be written (the file is then left as it was).
  bool WritePng(const std::string& path);
  // The image as the bytes of a PNG file; false when the surface is unusable.
  bool EncodePng(std::string& bytes);
  // The colour of a pixel, not premultiplied; transparent black outside the
  // image.
  Color Pixel(int x, int y);

  // The runs a text is drawn in: consecutive characters in the same font,
  // named by its family. A character no installed font has goes with the
  // family's own font (which shows it as its missing-glyph box).
  struct FontRun {
    std::wstring text;
    std::string family;
  };
  static std::vector<FontRun> FontRuns(const std::wstring& text, const Font& font);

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
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
