/*
 * Lists the unstorable characters as test parameters and puts one into a wide or UTF-8 text. Each
 * switch covers every enumerator, so its trailing return serves only values outside them. Both
 * insertion functions place the character after the first character, so taking it out again gives
 * back the input.
 */
#include "UnstorableText.h"

namespace qb_test {

std::vector<Unstorable> allUnstorables() {
  return {Unstorable::vertical_tab, Unstorable::start_of_heading, Unstorable::escape,
          Unstorable::not_a_character, Unstorable::lone_surrogate};
}

// Leaves out lone_surrogate, for which withUnstorableUtf8 returns nothing.
std::vector<Unstorable> typedUnstorables() {
  return {Unstorable::vertical_tab, Unstorable::start_of_heading, Unstorable::escape,
          Unstorable::not_a_character};
}

std::string unstorableName(Unstorable c) {
  switch (c) {
    case Unstorable::vertical_tab: return "VerticalTab";
    case Unstorable::start_of_heading: return "U0001";
    case Unstorable::escape: return "Escape";
    case Unstorable::not_a_character: return "UFFFE";
    case Unstorable::lone_surrogate: return "LoneSurrogate";
  }
  return "?";
}

wchar_t unstorableChar(Unstorable c) {
  switch (c) {
    case Unstorable::vertical_tab: return L'\x0B';
    case Unstorable::start_of_heading: return L'\x01';
    case Unstorable::escape: return L'\x1B';
    case Unstorable::not_a_character: return static_cast<wchar_t>(0xFFFE);
    case Unstorable::lone_surrogate: return static_cast<wchar_t>(0xD800);
  }
  return L'\x0B';
}

std::wstring withUnstorable(const std::wstring& text, Unstorable c) {
  std::wstring out = text;
  // An empty text takes the character at position 0, so the result is the character alone.
  out.insert(out.empty() ? 0 : 1, 1, unstorableChar(c));
  return out;
}

std::optional<std::string> withUnstorableUtf8(const std::string& text, Unstorable c) {
  std::string bytes;
  switch (c) {
    case Unstorable::vertical_tab: bytes = "\x0B"; break;
    case Unstorable::start_of_heading: bytes = "\x01"; break;
    case Unstorable::escape: bytes = "\x1B"; break;
    // U+FFFE as three UTF-8 bytes.
    case Unstorable::not_a_character: bytes = "\xEF\xBF\xBE"; break;
    case Unstorable::lone_surrogate: return std::nullopt;
  }
  // After the first character (a UTF-8 sequence may be longer than a byte).
  std::size_t at = 0;
  if (!text.empty()) {
    at = 1;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  std::string out = text;
  out.insert(at, bytes);
  return out;
}

}  // namespace qb_test
