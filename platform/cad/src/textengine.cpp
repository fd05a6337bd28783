// Text measuring by the host's metric, and the shown form of control codes.
#include "cad/textengine.h"

#include <charconv>
#include <cmath>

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

// The format a multiline text's codes have set.
struct MTextFormat {
  double height = 0, widthFactor = 1;
  Color color;
  std::string font;
  bool bold = false, italic = false, underline = false, overline = false;
};

// The value of the code whose letter is at `i` - 1: up to the next ';' (or
// the end), `i` moved past it. A ';' is never the trail byte of a
// double-byte character.
std::string codeValue(const std::string& s, std::size_t& i) {
  const std::size_t end = s.find(';', i);
  std::string v = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
  i = end == std::string::npos ? s.size() : end + 1;
  return v;
}

// A finite number of a code's value, with a trailing "x" (times the value
// before) told apart; false when the value is no number.
bool codeNumber(std::string v, double& out, bool& relative) {
  relative = !v.empty() && (v.back() == 'x' || v.back() == 'X');
  if (relative) v.pop_back();
  const char* end = v.data() + v.size();
  const auto r = std::from_chars(v.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// A positive size set by a code: absolute, or relative to `now`; kept when
// the value is no positive finite number.
double codeSize(const std::string& v, double now) {
  double x = 0;
  bool relative = false;
  if (!codeNumber(v, x, relative)) return now;
  const double r = relative ? now * x : x;
  return r > 0 && std::isfinite(r) ? r : now;
}

// The first of `separators` outside double-byte characters, or npos.
std::size_t findSingleByte(const std::string& s, const char* separators) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80) {
      ++i;
      continue;
    }
    for (const char* c = separators; *c; ++c)
      if (s[i] == *c) return i;
  }
  return std::string::npos;
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Nesting of braces beyond this is taken as plain grouping without saving
// the format (a file of a million "{" stays small).
constexpr std::size_t kMaxGroups = 256;

}  // namespace

std::vector<MTextLine> TextEngine::mtextLines(const std::string& gbk, double height, double widthFactor) {
  std::vector<MTextLine> lines(1);
  MTextFormat f;
  f.height = height;
  f.widthFactor = widthFactor > 0 && std::isfinite(widthFactor) ? widthFactor : 1.0;
  std::vector<MTextFormat> groups;
  std::size_t deeper = 0;  // groups beyond kMaxGroups
  std::string text;
  auto run = [&](std::string chars) {
    MTextRun r;
    r.gbk = std::move(chars);
    r.height = f.height;
    r.widthFactor = f.widthFactor;
    r.color = f.color;
    r.font = f.font;
    r.bold = f.bold;
    r.italic = f.italic;
    r.underline = f.underline;
    r.overline = f.overline;
    return r;
  };
  auto flush = [&] {
    if (!text.empty()) lines.back().runs.push_back(run(std::move(text)));
    text.clear();
  };
  auto newLine = [&] {
    flush();
    lines.back().height = f.height;
    lines.emplace_back();
  };
  const std::size_t n = gbk.size();
  for (std::size_t i = 0; i < n;) {
    const char c = gbk[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A double-byte character whole: its trail byte may be '\\', '{' or '}'.
      text.append(gbk, i, 2);
      i += 2;
      continue;
    }
    if (c == '{' || c == '}') {
      flush();
      if (c == '{') {
        if (groups.size() < kMaxGroups) groups.push_back(f);
        else ++deeper;
      } else if (deeper > 0) {
        --deeper;
      } else if (!groups.empty()) {
        f = groups.back();
        groups.pop_back();
      }
      ++i;
      continue;
    }
    if (c == '\n') {
      newLine();
      ++i;
      continue;
    }
    if (c == '^' && i + 1 < n && (gbk[i + 1] == 'I' || gbk[i + 1] == 'J')) {
      if (gbk[i + 1] == 'I') text += ' ';
      else newLine();
      i += 2;
      continue;
    }
    if (c != '\\' || i + 1 >= n) {
      text += c;
      ++i;
      continue;
    }
    const char k = gbk[i + 1];
    std::size_t at = i + 2;
    switch (k) {
      case 'P': case 'N': case 'X':
        newLine();
        break;
      case '~':
        text += ' ';
        break;
      case '\\': case '{': case '}':
        text += k;
        break;
      case 'L': case 'l': case 'O': case 'o':
        flush();
        if (k == 'L' || k == 'l') f.underline = k == 'L';
        else f.overline = k == 'O';
        break;
      case 'K': case 'k':
        break;  // strike-through: not drawn
      case 'H':
        flush();
        f.height = codeSize(codeValue(gbk, at), f.height);
        break;
      case 'W':
        flush();
        f.widthFactor = codeSize(codeValue(gbk, at), f.widthFactor);
        break;
      case 'C': case 'c': {
        flush();
        double v = 0;
        bool relative = false;
        if (codeNumber(codeValue(gbk, at), v, relative) && !relative && v == std::floor(v)) {
          if (k == 'C' && v >= 0 && v <= 256) f.color = Color::fromIndex(static_cast<int>(v));
          if (k == 'c' && v >= 0 && v <= 0xFFFFFF) {
            // Red in the low byte.
            const auto rgb = static_cast<std::uint32_t>(v);
            f.color = Color::fromRgb(static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
          }
        }
        break;
      }
      case 'f': case 'F': {
        flush();
        const std::string v = codeValue(gbk, at);
        const std::size_t bar = findSingleByte(v, "|");
        f.font = v.substr(0, bar);
        f.bold = f.italic = false;
        // The face's flags after it: |b1 bold, |i1 italic (|c, |p: code page, pitch).
        for (std::size_t p = bar; p != std::string::npos;) {
          const std::size_t next = v.find('|', p + 1);
          const std::string part = v.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1);
          if (part.size() >= 2 && part[0] == 'b') f.bold = part[1] == '1';
          if (part.size() >= 2 && part[0] == 'i') f.italic = part[1] == '1';
          p = next;
        }
        break;
      }
      case 'A': case 'Q': case 'T': case 'p':
        codeValue(gbk, at);
        break;
      case 'S': {
        flush();
        const std::string v = codeValue(gbk, at);
        const std::size_t sep = findSingleByte(v, "/#^");
        if (sep == std::string::npos) {
          text = v;
          flush();
          break;
        }
        MTextRun r = run(trimmed(v.substr(0, sep)));
        r.stacked = true;
        r.stack = v[sep];
        r.lower = trimmed(v.substr(sep + 1));
        if (!r.gbk.empty() || !r.lower.empty()) lines.back().runs.push_back(std::move(r));
        break;
      }
      default:
        // No format code (a \U+XXXX escape among them): shown as it stands.
        text += c;
        at = i + 1;
        break;
    }
    i = at;
  }
  flush();
  lines.back().height = f.height;
  return lines;
}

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
