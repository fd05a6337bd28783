#include "cad/textengine.h"

#include "cad/symbols.h"

namespace cad {

TextStyleSpec TextStyleSpec::fromRecord(const TextStyleTableRecord& r) {
  TextStyleSpec s;
  s.fontFile = r.fileName();
  s.bigFontFile = r.bigFontFileName();
  s.textSize = r.textSize();
  s.xScale = r.xScale();
  s.obliquingAngle = r.obliquingAngle();
  return s;
}

void TextEngine::extents(const TextStyleSpec& style, const std::string& gbk, int length, bool raw,
                         double& width, double& height) const {
  std::size_t n = gbk.size();
  if (length >= 0 && static_cast<std::size_t>(length) < n) n = static_cast<std::size_t>(length);
  double ems = 0;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x80) {
      // Lead byte of a double-byte character (a lone lead byte at the end
      // still counts as one character).
      ems += advance(true);
      i += 2;
    } else if (!raw && c == '%' && i + 2 < n && gbk[i + 1] == '%') {
      char k = gbk[i + 2];
      if (k == 'c' || k == 'C' || k == 'd' || k == 'D' || k == 'p' || k == 'P' || k == '%') {
        ems += advance(false);
        i += 3;
      } else {
        ems += advance(false);
        i += 1;
      }
    } else {
      ems += advance(false);
      i += 1;
    }
    ++chars;
  }
  double size = style.textSize;
  double factor = style.xScale > 0 ? style.xScale : 1.0;
  width = size * factor * ems;
  height = chars ? size : 0.0;
}

}  // namespace cad
