/*
 * Lowers wide characters and compares names by their lowered characters, for equality and for
 * sorting. ASCII letters are lowered directly; characters above 0x7F go through std::towlower, so
 * their folding follows the current C locale.
 */
#pragma once
// Case folding for names that compare without case (file names, registry names).
#include <cwctype>
#include <string_view>

namespace os::detail {

inline wchar_t fold(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
  if (c < 0x80) return c;
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

inline bool equal_nocase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

inline bool less_nocase(std::wstring_view a, std::wstring_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    wchar_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y;
  }
  // When one name is a prefix of the other, the shorter sorts first: "ab" comes before "ABC".
  return a.size() < b.size();
}

}  // namespace os::detail
