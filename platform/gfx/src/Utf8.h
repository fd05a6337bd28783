#pragma once
// Text conversions of the graphics layer.
#include <string>

namespace gfx::detail {

// The code points of a wide text; UTF-16 surrogate pairs are joined, stray
// surrogates and values beyond U+10FFFF become U+FFFD.
std::u32string CodePoints(const std::wstring& text);
std::string ToUtf8(const std::wstring& text);

}  // namespace gfx::detail
