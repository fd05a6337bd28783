#pragma once
// Text functions of the base library. Texts are std::wstring; the functions
// that "change their argument" work in place and return it.
#include <limits>
#include <list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "MorvaskApi.h"

// Removes white space (ASCII blanks, tabs, line breaks and the ideographic
// space U+3000) at both ends / at the start.
MORVASK_API std::wstring& trim(std::wstring& text);
MORVASK_API std::wstring& trim_left(std::wstring& text);
// ASCII letters only, independent of the locale.
MORVASK_API std::wstring& to_upper(std::wstring& text);
MORVASK_API std::wstring& to_lower(std::wstring& text);

// Append the pieces of text between separators to out. An empty text gives no
// piece. With trimPieces false every piece is kept as written, empty pieces
// included ("a,,b" gives "a", "", "b"); with trimPieces true each piece is
// trimmed and empty pieces are dropped.
MORVASK_API void split_vector(std::vector<std::wstring>& out, const std::wstring& text,
                              wchar_t separator, bool trimPieces = false);
MORVASK_API void split_list(std::list<std::wstring>& out, const std::wstring& text,
                            wchar_t separator, bool trimPieces = false);

// Position of the last occurrence, or std::wstring::npos.
MORVASK_API std::wstring::size_type find_last(const std::wstring& text,
                                              const std::wstring& pattern);
MORVASK_API std::wstring::size_type find_last(const std::wstring& text, wchar_t character);

// True for a word meaning false: "false", "no", "off", "0", "否", "假"
// (trimmed, ASCII letters in any case). False for every other text, the
// empty text included.
MORVASK_API bool is_false(const std::wstring& text);

// Base64 of the text's UTF-16LE bytes (no byte-order mark), as the Windows
// build encodes a wide text; from_base64 decodes such text back. White space
// in the input is skipped; text that is not Base64 gives the empty text.
MORVASK_API std::wstring to_base64(const std::wstring& text);
MORVASK_API std::wstring from_base64(const std::wstring& base64);

// The text in the host's narrow code page (GBK); characters GBK cannot hold
// become '?'.
MORVASK_API std::string to_multibyte(const std::wstring& text);

// ---- lexical_cast --------------------------------------------------------
//
//   lexical_cast<double>(L"2.3")          2.3; throws xBadLexicalCast on bad text
//   lexical_cast<int>(text, -1)           never throws: -1 on bad text
//   lexical_cast<std::wstring>(2.3)       L"2.3" (shortest round-trip form)
//
// Text to number: surrounding white space is ignored; the rest must be one
// whole number (sign, digits, '.', exponent; "inf" and "nan" for reals).
// Integers take no decimal point and must fit the target type. bool reads
// "1"/"0"/"true"/"false". Numbers to text: integers in decimal; doubles in
// their shortest form that reads back to the same double, without exponent
// from 1e-6 up to 1e21, with one ("1e+21") outside; -0 is written "0".

class MORVASK_API xBadLexicalCast : public std::bad_cast {
 public:
  const char* what() const noexcept override;
};

namespace morvask_detail {
MORVASK_API bool parse_real(std::wstring_view text, double& out);
MORVASK_API bool parse_integer(std::wstring_view text, long long& out);
MORVASK_API bool parse_unsigned(std::wstring_view text, unsigned long long& out);
MORVASK_API bool parse_bool(std::wstring_view text, bool& out);
MORVASK_API std::wstring format_real(double value);
MORVASK_API std::wstring format_integer(long long value);
MORVASK_API std::wstring format_unsigned(unsigned long long value);
[[noreturn]] MORVASK_API void throw_bad_lexical_cast();

template <class To>
bool parse_text(std::wstring_view text, To& out) {
  if constexpr (std::is_same_v<To, bool>) {
    return parse_bool(text, out);
  } else if constexpr (std::is_floating_point_v<To>) {
    double value;
    if (!parse_real(text, value)) return false;
    out = static_cast<To>(value);
    return true;
  } else if constexpr (std::is_integral_v<To> && std::is_signed_v<To>) {
    long long value;
    if (!parse_integer(text, value)) return false;
    if (value < static_cast<long long>(std::numeric_limits<To>::min()) ||
        value > static_cast<long long>(std::numeric_limits<To>::max()))
      return false;
    out = static_cast<To>(value);
    return true;
  } else if constexpr (std::is_integral_v<To>) {
    unsigned long long value;
    if (!parse_unsigned(text, value)) return false;
    if (value > static_cast<unsigned long long>(std::numeric_limits<To>::max())) return false;
    out = static_cast<To>(value);
    return true;
  } else if constexpr (std::is_same_v<To, std::wstring>) {
    out.assign(text.begin(), text.end());
    return true;
  } else {
    static_assert(sizeof(To) == 0, "lexical_cast: unsupported target type");
  }
}

template <class From>
std::wstring format_value(const From& value) {
  if constexpr (std::is_same_v<From, bool>) {
    return value ? L"1" : L"0";
  } else if constexpr (std::is_floating_point_v<From>) {
    return format_real(static_cast<double>(value));
  } else if constexpr (std::is_integral_v<From> && std::is_signed_v<From>) {
    return format_integer(static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<From>) {
    return format_unsigned(static_cast<unsigned long long>(value));
  } else {
    static_assert(sizeof(From) == 0, "lexical_cast: unsupported source type");
  }
}

template <class To, class From>
bool convert(const From& from, To& out) {
  if constexpr (std::is_convertible_v<const From&, std::wstring_view>) {
    return parse_text(std::wstring_view(from), out);
  } else if constexpr (std::is_same_v<To, std::wstring>) {
    out = format_value(from);
    return true;
  } else if constexpr (std::is_arithmetic_v<To> && std::is_arithmetic_v<From>) {
    out = static_cast<To>(from);
    return true;
  } else {
    static_assert(sizeof(To) == 0, "lexical_cast: unsupported conversion");
  }
}
}  // namespace morvask_detail

template <class To, class From>
To lexical_cast(const From& from) {
  To out{};
  if (!morvask_detail::convert(from, out)) morvask_detail::throw_bad_lexical_cast();
  return out;
}

template <class To, class From>
To lexical_cast(const From& from, const To& fallback) {
  To out{};
  if (!morvask_detail::convert(from, out)) return fallback;
  return out;
}
