// Text conversion between wide texts, GBK, UTF-8 and UTF-16 through iconv.
#include "os/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace os {
namespace {

static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32 here");

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kWide = "UTF-32LE";
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kWide = "UTF-32BE";
constexpr const char* kUtf16 = "UTF-16BE";
#endif

// The directions converted, with their iconv names (to, from).
enum Direction {
  ToGbk,
  FromGbk,
  ToUtf8,
  FromUtf8,
  ToUtf16,
  FromUtf16,
  Utf8FromUtf16Le,
  Utf8FromUtf16Be,
  kDirections
};

const char* const kNames[kDirections][2] = {
    {"GBK", kWide},   {kWide, "GBK"},  {"UTF-8", kWide},      {kWide, "UTF-8"},
    {kUtf16, kWide},  {kWide, kUtf16}, {"UTF-8", "UTF-16LE"}, {"UTF-8", "UTF-16BE"},
};

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor per direction and thread, opened on first use; opening
// one is cheap after the first time, but conversions are frequent enough to
// keep them. The cache is trivially destructible, so that it stays readable
// while the thread (or the process) ends: libraries convert texts in their
// static and thread-local destructors. A closer object, made before the
// first descriptor, closes them at thread end and marks the cache finished;
// conversions after that open a descriptor for the call.
struct Cache {
  iconv_t cd[kDirections];
  bool opened[kDirections];
  bool finished;
};
thread_local Cache cache{};

struct CacheCloser {
  CacheCloser() = default;
  CacheCloser(const CacheCloser&) = delete;
  CacheCloser& operator=(const CacheCloser&) = delete;
  ~CacheCloser() {
    for (int d = 0; d < kDirections; ++d) {
      if (cache.opened[d] && cache.cd[d] != kNone) iconv_close(cache.cd[d]);
      cache.opened[d] = false;
    }
    cache.finished = true;
  }
};

// A descriptor for one conversion: the thread's cached one, or after the
// thread's end one of its own that it closes.
struct Converter {
  iconv_t cd = kNone;
  bool own = false;
  explicit Converter(Direction d) {
    Cache& k = cache;
    if (k.finished) {
      cd = iconv_open(kNames[d][0], kNames[d][1]);
      own = true;
      return;
    }
    if (!k.opened[d]) {
      thread_local CacheCloser closer;
      (void)closer;
      k.cd[d] = iconv_open(kNames[d][0], kNames[d][1]);
      k.opened[d] = true;
    }
    cd = k.cd[d];
  }
  ~Converter() {
    if (own && ok()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd != kNone; }
};

// Converts `size` bytes at `in`, handing the output to `put(bytes, count)`
// in pieces of at most `kPiece` bytes. On an invalid or truncated input
// sequence, puts `replacement` (already in the output encoding) and skips
// `skip` input bytes. False when the converter is unusable.
constexpr std::size_t kPiece = std::size_t(1) << 14;

template <typename Put>
bool convert(Converter& c, const char* in, size_t size, std::string_view replacement, size_t skip,
             Put&& put) {
  if (!c.ok()) return false;
  if (size == 0) return true;
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
  char piece[kPiece];
  char* src = const_cast<char*>(in);
  size_t srcLeft = size;
  while (srcLeft > 0) {
    char* dst = piece;
    size_t dstLeft = sizeof piece;
    size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
    put(piece, sizeof piece - dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EILSEQ || errno == EINVAL) {
      put(replacement.data(), replacement.size());
      size_t n = skip < srcLeft ? skip : srcLeft;
      src += n;
      srcLeft -= n;
      continue;
    }
    break;  // unexpected error: what was converted stays
  }
  // Flush any pending shift sequence (none for these encodings, but cheap).
  for (;;) {
    char* dst = piece;
    size_t dstLeft = sizeof piece;
    size_t r = iconv(c.cd, nullptr, nullptr, &dst, &dstLeft);
    put(piece, sizeof piece - dstLeft);
    if (r == static_cast<size_t>(-1) && errno == E2BIG) continue;
    break;
  }
  return true;
}

// The output of `convert` as one string; empty if the converter is unusable.
std::string run(Converter& c, const char* in, size_t size, std::string_view replacement,
                size_t skip) {
  std::string out;
  convert(c, in, size, replacement, skip, [&](const char* bytes, size_t n) { out.append(bytes, n); });
  return out;
}

std::string wideReplacement() {
  wchar_t w = 0xFFFD;
  return std::string(reinterpret_cast<const char*>(&w), sizeof w);
}

std::wstring toWide(const std::string& bytes) {
  std::wstring w(bytes.size() / sizeof(wchar_t), L'\0');
  if (!w.empty()) std::memcpy(w.data(), bytes.data(), w.size() * sizeof(wchar_t));
  return w;
}

template <typename F>
auto guarded(F f) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    return {};
  }
}

}  // namespace

std::string to_gbk(std::wstring_view text) {
  return guarded([&] {
    Converter c(ToGbk);
    return run(c, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), "?",
               sizeof(wchar_t));
  });
}

std::wstring from_gbk(std::string_view bytes) {
  return guarded([&] {
    Converter c(FromGbk);
    return toWide(run(c, bytes.data(), bytes.size(), wideReplacement(), 1));
  });
}

namespace {

bool isHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Whether text[i] starts an escape \U+XXXX.
bool escapeAt(std::wstring_view text, std::size_t i) {
  return i + 6 < text.size() && text[i] == L'\\' && (text[i + 1] == L'U' || text[i + 1] == L'u') &&
         text[i + 2] == L'+' && isHexDigit(text[i + 3]) && isHexDigit(text[i + 4]) && isHexDigit(text[i + 5]) &&
         isHexDigit(text[i + 6]);
}

unsigned escapeValue(std::wstring_view text, std::size_t i) {
  unsigned v = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    const wchar_t c = text[k];
    v = v * 16 + static_cast<unsigned>(c <= L'9' ? c - L'0' : (c | 0x20) - L'a' + 10);
  }
  return v;
}

void appendEscape(unsigned unit, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The GBK bytes of one character above U+007F, appended; false when GBK has
// no double-byte character for it (the one single byte some converters give,
// 0x80 for the euro sign, and the nothing they give for tag characters are
// no GBK characters for other readers).
bool appendGbkChar(Converter& c, wchar_t ch, std::string& out) {
  if (!c.ok()) return false;
  char* src = reinterpret_cast<char*>(&ch);
  std::size_t srcLeft = sizeof ch;
  char buf[8];
  char* dst = buf;
  std::size_t dstLeft = sizeof buf;
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(c.cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0 ||
      dst - buf != 2)
    return false;
  out.append(buf, 2);
  return true;
}

}  // namespace

std::string to_host_text(std::wstring_view text) {
  return guarded([&] {
    std::string out;
    out.reserve(text.size() + 8);
    Converter c(ToGbk);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto ch = static_cast<std::uint32_t>(text[i]);
      if ((ch == '\\' && escapeAt(text, i)) || (ch < 0x20 && ch != '\t')) {
        // A line break would end the text's line in a DXF file.
        appendEscape(ch, out);
      } else if (ch < 0x80) {
        out += static_cast<char>(ch);
      } else if (ch > 0x10FFFF) {
        appendEscape(0xFFFD, out);
      } else if (!appendGbkChar(c, text[i], out)) {
        if (ch > 0xFFFF) {
          const std::uint32_t v = ch - 0x10000;
          appendEscape(0xD800 + (v >> 10), out);
          appendEscape(0xDC00 + (v & 0x3FF), out);
        } else {
          appendEscape(ch, out);
        }
      }
    }
    return out;
  });
}

std::wstring decode_text_escapes(std::wstring_view text) {
  return guarded([&] {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!escapeAt(text, i)) {
        out += text[i];
        continue;
      }
      unsigned v = escapeValue(text, i);
      i += 6;
      // A pair of surrogate escapes is one character.
      if (v >= 0xD800 && v < 0xDC00 && escapeAt(text, i + 1)) {
        const unsigned low = escapeValue(text, i + 1);
        if (low >= 0xDC00 && low < 0xE000) {
          v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
          i += 7;
        }
      }
      out += static_cast<wchar_t>(v);
    }
    return out;
  });
}

std::wstring from_host_text(std::string_view bytes) {
  if (bytes.find('\\') == std::string_view::npos) return from_gbk(bytes);
  return decode_text_escapes(from_gbk(bytes));
}

std::string to_utf8(std::wstring_view text) {
  return guarded([&] {
    Converter c(ToUtf8);
    return run(c, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
               "\xEF\xBF\xBD", sizeof(wchar_t));
  });
}

std::wstring from_utf8(std::string_view bytes) {
  return guarded([&] {
    Converter c(FromUtf8);
    return toWide(run(c, bytes.data(), bytes.size(), wideReplacement(), 1));
  });
}

std::u16string to_utf16(std::wstring_view text) {
  return guarded([&] {
    Converter c(ToUtf16);
    char16_t rep = 0xFFFD;
    std::string bytes =
        run(c, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
            std::string_view(reinterpret_cast<const char*>(&rep), sizeof rep), sizeof(wchar_t));
    std::u16string u(bytes.size() / sizeof(char16_t), u'\0');
    if (!u.empty()) std::memcpy(u.data(), bytes.data(), u.size() * sizeof(char16_t));
    return u;
  });
}

std::wstring from_utf16(std::u16string_view units) {
  return guarded([&] {
    Converter c(FromUtf16);
    return toWide(run(c, reinterpret_cast<const char*>(units.data()),
                      units.size() * sizeof(char16_t), wideReplacement(), sizeof(char16_t)));
  });
}

std::string utf8_from_utf16_bytes(std::string_view bytes, ByteOrder order) {
  return guarded([&] {
    Converter c(order == ByteOrder::little_endian ? Utf8FromUtf16Le : Utf8FromUtf16Be);
    const std::size_t size = bytes.size() / 2 * 2;
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    // Measured first, so that the text is made once at its size.
    std::size_t length = 0;
    if (!convert(c, bytes.data(), size, kReplacement, 2, [&](const char*, size_t n) { length += n; }))
      return std::string();
    std::string out;
    out.reserve(length);
    convert(c, bytes.data(), size, kReplacement, 2, [&](const char* piece, size_t n) { out.append(piece, n); });
    return out;
  });
}

}  // namespace os
