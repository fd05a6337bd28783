#pragma once
// Conversions between the toolbox's wide texts and the byte encodings used at
// its edges (GBK at the host, UTF-8 in files, UTF-16 where 16-bit wide
// characters are stored). None of them throws.
#include <string>
#include <string_view>

#include "QbosApi.h"

namespace os {

// Wide text to GBK; characters GBK cannot hold become '?'.
QBOS_API std::string to_gbk(std::wstring_view text);
// GBK to wide text; invalid or truncated byte sequences become U+FFFD.
QBOS_API std::wstring from_gbk(std::string_view bytes);

// Wide text to UTF-8; invalid code points (surrogates, > U+10FFFF) become U+FFFD.
QBOS_API std::string to_utf8(std::wstring_view text);
// UTF-8 to wide text; invalid bytes become U+FFFD.
QBOS_API std::wstring from_utf8(std::string_view bytes);

// Wide text to UTF-16 code units (surrogate pairs above U+FFFF); invalid code
// points become U+FFFD.
QBOS_API std::u16string to_utf16(std::wstring_view text);
// UTF-16 code units to wide text; unpaired surrogates become U+FFFD.
QBOS_API std::wstring from_utf16(std::u16string_view units);

}  // namespace os
