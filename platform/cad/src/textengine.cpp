// Text measuring by the host's metric, and the shown form of control codes.
#include "cad/textengine.h"

#include "cad/symbols.h"

namespace cad {

namespace {

// The character a control code letter stands for (GBK), or null when the
// letter is no character code.
const char* codeCharacter(char k) {
  switch (k) {
    case 'd': case 'D': return "\xA1\xE3";  // degree sign
    case 'c': case 'C': return "\xA6\xB5";  // diameter sign (capital phi)
    case 'p': case 'P': return "\xA1\xC0";  // plus-minus sign
    case '%': return "%";
    default: return nullptr;
  }
}

bool isToggle(char k) { return k == 'u' || k == 'U' || k == 'o' || k == 'O'; }

// The code point of a \U+XXXX escape (a character the code page lacks) at
// `i`, or -1.
long escapeAt(const std::string& s, std::size_t i, std::size_t n) {
  if (i + 6 >= n || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+') return -1;
  long v = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    const char c = s[k];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

std::vector<TextRun> TextEngine::shownRuns(const std::string& gbk) {
  std::vector<TextRun> runs;
  TextRun cur;
  auto flush = [&] {
    if (!cur.gbk.empty()) runs.push_back(cur);
    cur.gbk.clear();
  };
  const std::size_t n = gbk.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x80) {
      // A double-byte character is copied whole (its trail byte may be '%').
      cur.gbk.append(gbk, i, i + 1 < n ? 2 : 1);
      i += 2;
      continue;
    }
    if (c == '%' && i + 2 < n && gbk[i + 1] == '%') {
      char k = gbk[i + 2];
      if (const char* shown = codeCharacter(k)) {
        cur.gbk += shown;
        i += 3;
        continue;
      }
      if (isToggle(k)) {
        flush();
        if (k == 'u' || k == 'U') cur.underline = !cur.underline;
        else cur.overline = !cur.overline;
        i += 3;
        continue;
      }
    }
    cur.gbk += static_cast<char>(c);
    ++i;
  }
  flush();
  return runs;
}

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
    } else if (long cp = raw ? -1 : escapeAt(gbk, i, n); cp >= 0) {
      // One character: wide from the CJK blocks on, else narrow. The
      // escapes of a surrogate pair are one character.
      ems += advance(cp >= 0x2E80);
      i += 7;
      if (cp >= 0xD800 && cp < 0xDC00)
        if (const long low = escapeAt(gbk, i, n); low >= 0xDC00 && low < 0xE000) i += 7;
    } else if (!raw && c == '%' && i + 2 < n && gbk[i + 1] == '%') {
      char k = gbk[i + 2];
      if (k == 'c' || k == 'C' || k == 'd' || k == 'D' || k == 'p' || k == 'P' || k == '%') {
        ems += advance(false);
        i += 3;
      } else if (isToggle(k)) {
        i += 3;  // a switch, no character
        continue;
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
