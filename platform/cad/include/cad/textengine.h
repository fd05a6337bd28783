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
// single characters and the toggles %%u and %%o (underline, overline) take
// no room; raw texts are measured as they stand.
//
// The control codes stay in the text as stored (files keep them); shownRuns
// gives the text as it is shown: %%d a degree sign, %%c the diameter sign Φ,
// %%p a plus-minus sign, %%% a percent sign, %%u and %%o switching
// underline and overline on and off. Codes are not case-sensitive; any other
// "%%" stays as it is.
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/color.h"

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

// A stretch of shown text with one underline and overline state (GBK).
struct QBCAD_API TextRun {
  std::string gbk;
  bool underline = false;
  bool overline = false;
};

// A stretch of a multiline text's contents in one format, as its inline
// codes set it (GBK). `gbk` keeps the %% control codes and \U+XXXX escapes,
// which shownRuns shows.
struct QBCAD_API MTextRun {
  std::string gbk;
  double height = 0;       // \H: absolute, or "x" times the height before
  double widthFactor = 1;  // \W
  Color color;             // \C index, \c true colour; by layer: the text's own
  std::string font;        // \f face or \F font file ("" the style's)
  bool bold = false, italic = false;  // \f...|b1|i1
  bool underline = false, overline = false;  // \L..\l, \O..\o
  // A stacked fraction (\S): `gbk` above, `lower` below, with a bar for
  // '/' and '#', none for '^'.
  bool stacked = false;
  char stack = '/';
  std::string lower;
};

// One line of a multiline text: its runs, and the text height where it ends
// (the height of a line without characters).
struct QBCAD_API MTextLine {
  std::vector<MTextRun> runs;
  double height = 0;
};

class QBCAD_API TextEngine {
 public:
  // A multiline text's contents as lines of formatted runs: "\P" and line
  // breaks end a paragraph; "\N" (a column break: columns are not laid out)
  // and "\X" end a line too. Format codes are applied and never shown:
  // \H, \W, \C, \c, \f, \F, \L \l, \O \o, \S...; and groups in braces;
  // \A, \Q, \T, \p and \K \k are taken out; \~ is a space, \\ \{ \}
  // their characters, ^I a space, ^J a line break. `height` and
  // `widthFactor` are the text's own.
  static std::vector<MTextLine> mtextLines(const std::string& gbk, double height, double widthFactor);

  // The text as shown, in runs of equal underline and overline state (an
  // empty text gives no runs).
  static std::vector<TextRun> shownRuns(const std::string& gbk);
  // Extents (width, height) of the text in the style. length -1 measures the
  // whole text, else the first length bytes.
  void extents(const TextStyleSpec& style, const std::string& gbk, int length, bool raw,
               double& width, double& height) const;
  // Advance of one character in ems (0.5 or 1.0).
  static double advance(bool doubleByte) { return doubleByte ? 1.0 : 0.5; }
};

}  // namespace cad
