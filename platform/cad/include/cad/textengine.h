#pragma once
// The text engine: measures texts by a simple documented metric.
//
// Metric (the same for every font file): each character of the GBK text
// advances by an em fraction of the text size: a single-byte character
// (code below 0x80) by 0.5, a double-byte character (Chinese and other
// full-width characters) by 1.0. Width = text size x width factor x the sum of
// the advances; height = text size when the text has at least one character,
// else 0 (an empty text measures 0 x 0). With raw = false the control codes
// %%c, %%d, %%p (one character each) and %%% (a percent sign) are taken as
// single characters; raw texts are measured as they stand.
#include <string>

#include "QbcadApi.h"

namespace cad {

class TextStyleTableRecord;

struct QBCAD_API TextStyleSpec {
  std::string fontFile;     // GBK file names, e.g. "romans.shx"
  std::string bigFontFile;  // e.g. "hztxt.shx"
  double textSize = 0;      // the height measured with
  double xScale = 1;        // width factor
  double obliquingAngle = 0;
  // From a text-style record (fonts, size, x scale, obliquing); the record
  // must be readable.
  static TextStyleSpec fromRecord(const TextStyleTableRecord& record);
};

class QBCAD_API TextEngine {
 public:
  // Extents (width, height) of the text in the style. length -1 measures the
  // whole text, else the first length bytes.
  void extents(const TextStyleSpec& style, const std::string& gbk, int length, bool raw,
               double& width, double& height) const;
  // Advance of one character in ems (0.5 or 1.0).
  static double advance(bool doubleByte) { return doubleByte ? 1.0 : 0.5; }
};

}  // namespace cad
