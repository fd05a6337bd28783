/*
 * Text helpers for wide strings: trimming, ASCII-only case changes, splitting, a last-match
 * search, a word test for false, Base64 over the UTF-16 form of a text, and the number parsing and
 * formatting in morvask_detail. One white-space rule, isBlank, serves every trimming step: ASCII
 * blanks plus the ideographic space U+3000. The parsers accept a whole trimmed ASCII number or
 * nothing; on failure they leave their output untouched.
 */
#include "morvask/TextFunctions.h"

#include <charconv>
#include <cmath>

#include "os/codepage.h"
#include "os/number_text.h"

namespace {

bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' ||
         c == L'\u3000';
}

// Returns a view into text, so the result lives only as long as the text it was cut from.
std::wstring_view trimmed(std::wstring_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

template <class Container>
void splitInto(Container& out, const std::wstring& text, wchar_t separator, bool trimPieces) {
  if (text.empty()) return;
  size_t start = 0;
  for (;;) {
    size_t stop = text.find(separator, start);
    std::wstring_view piece(text.data() + start,
                            (stop == std::wstring::npos ? text.size() : stop) - start);
    if (trimPieces) {
      piece = trimmed(piece);
      if (!piece.empty()) out.emplace_back(piece);
    } else {
      out.emplace_back(piece);
    }
    if (stop == std::wstring::npos) break;
    start = stop + 1;
  }
}

// Copies an ASCII-only text into buf (without the white space around it);
// false for other characters or when it does not fit.
bool toAscii(std::wstring_view text, char* buf, size_t capacity, size_t& length) {
  text = trimmed(text);
  if (text.empty() || text.size() >= capacity) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] <= 0 || text[i] > 0x7e) return false;
    buf[i] = static_cast<char>(text[i]);
  }
  length = text.size();
  return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}

}  // namespace

// The string is rewritten only when something was actually trimmed.
std::wstring& trim(std::wstring& text) {
  std::wstring_view t = trimmed(text);
  if (t.size() != text.size()) text = std::wstring(t);
  return text;
}

std::wstring& trim_left(std::wstring& text) {
  size_t begin = 0;
  while (begin < text.size() && isBlank(text[begin])) ++begin;
  text.erase(0, begin);
  return text;
}

// Only a to z change; every other character, including non-ASCII letters, stays as it is.
std::wstring& to_upper(std::wstring& text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

std::wstring& to_lower(std::wstring& text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

void split_vector(std::vector<std::wstring>& out, const std::wstring& text, wchar_t separator,
                  bool trimPieces) {
  splitInto(out, text, separator, trimPieces);
}

void split_list(std::list<std::wstring>& out, const std::wstring& text, wchar_t separator,
                bool trimPieces) {
  splitInto(out, text, separator, trimPieces);
}

// Both overloads return std::wstring::npos when there is no match.
std::wstring::size_type find_last(const std::wstring& text, const std::wstring& pattern) {
  return text.rfind(pattern);
}

std::wstring::size_type find_last(const std::wstring& text, wchar_t character) {
  return text.rfind(character);
}

// Compared after trimming and lowering ASCII letters, so " OFF " counts. An empty or unknown word
// is not false.
bool is_false(const std::wstring& text) {
  std::wstring word(trimmed(text));
  to_lower(word);
  return word == L"false" || word == L"no" || word == L"off" || word == L"0" ||
         word == L"\u5426" || word == L"\u5047";
}

// Each UTF-16 unit becomes two bytes, low byte first, and the bytes are then coded with '='
// padding. For example, L"A" gives the bytes 41 00, which two-byte tail handling turns into
// "QQA=".
std::wstring to_base64(const std::wstring& text) {
  std::u16string units = os::to_utf16(text);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xff));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  std::wstring out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(kBase64[(v >> 6) & 63]);
    out.push_back(kBase64[v & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kBase64[(v >> 6) & 63] : L'=');
    out.push_back(L'=');
  }
  return out;
}

// Blanks are skipped. A character outside the alphabet, data after '=', or more than two '=' gives
// an empty text, as an empty input does too. The padding count is not matched against the length.
std::wstring from_base64(const std::wstring& base64) {
  std::string bytes;
  bytes.reserve(base64.size() * 3 / 4);
  unsigned acc = 0;
  int bits = 0;
  size_t padding = 0;
  for (wchar_t c : base64) {
    if (isBlank(c)) continue;
    if (c == L'=') {
      ++padding;
      continue;
    }
    int v = base64Value(c);
    if (v < 0 || padding > 0) return std::wstring();  // not Base64, or data after padding
    // acc is unsigned, so high bits shifted out wrap harmlessly; only the low bits read below
    // matter.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  if (padding > 2) return std::wstring();
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // An odd trailing byte cannot form a UTF-16 unit and is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return os::from_utf16(units);
}

std::string to_multibyte(const std::wstring& text) { return os::to_gbk(text); }

const char* xBadLexicalCast::what() const noexcept {
  return "lexical_cast: the text is not a number of the asked type";
}

namespace morvask_detail {

namespace {

// Reads the whole trimmed ASCII text (shorter than Capacity) as one number
// with std::from_chars, after at most one leading '+' that no other sign may
// follow.
template <size_t Capacity, class T, class... Format>
bool parseWhole(std::wstring_view text, T& out, Format... format) {
  char buf[Capacity];
  size_t length = 0;
  if (!toAscii(text, buf, sizeof buf, length)) return false;
  const char* begin = buf;
  const char* end = buf + length;
  // std::from_chars itself takes no leading '+', so it is stripped here.
  if (*begin == '+') {
    ++begin;
    if (begin == end || *begin == '-' || *begin == '+') return false;
  }
  T value{};
  auto [ptr, ec] = std::from_chars(begin, end, value, format...);
  if (ec != std::errc() || ptr != end) return false;
  out = value;
  return true;
}

}  // namespace

bool parse_real(std::wstring_view text, double& out) {
  // The general format takes fixed and scientific notation, and from_chars also reads inf and nan.
  return parseWhole<512>(text, out, std::chars_format::general);
}

bool parse_integer(std::wstring_view text, long long& out) { return parseWhole<64>(text, out, 10); }

// from_chars takes no '-' for an unsigned type.
bool parse_unsigned(std::wstring_view text, unsigned long long& out) {
  return parseWhole<64>(text, out, 10);
}

// Only 1, 0, true and false are accepted, in any ASCII case and after trimming; out is left as it
// was otherwise.
bool parse_bool(std::wstring_view text, bool& out) {
  std::wstring word(trimmed(text));
  to_lower(word);
  if (word == L"1" || word == L"true") {
    out = true;
    return true;
  }
  if (word == L"0" || word == L"false") {
    out = false;
    return true;
  }
  return false;
}

std::wstring format_real(double value) {
  const std::string text = os::exact_text(value);
  // The characters are widened one by one, which keeps ASCII text as it is.
  return std::wstring(text.begin(), text.end());
}

std::wstring format_integer(long long value) {
  // 32 characters hold any long long with its sign, so to_chars cannot run out of room here.
  char buf[32];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::wstring(buf, result.ptr);
}

std::wstring format_unsigned(unsigned long long value) {
  char buf[32];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::wstring(buf, result.ptr);
}

void throw_bad_lexical_cast() { throw xBadLexicalCast(); }

}  // namespace morvask_detail
