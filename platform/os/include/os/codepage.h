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

// Texts of a drawing (entity texts, attribute values, names of layers,
// styles and blocks) at the host, which keeps them in GBK: a character GBK
// cannot hold is written as the escape \U+XXXX (four upper-case hex digits)
// that CAD programs show as that character. A character above U+FFFF is the
// escapes of its two UTF-16 units ("\U+D83D\U+DE00"), as the Windows host
// writes it; a value that is no code point (above U+10FFFF) is "\U+FFFD". A
// backslash that would otherwise start an escape ("\U+0041" typed as
// such) is written as "\U+005C", so that it stays a backslash; control
// characters but the tab (line breaks, which would end a text's line in a
// DXF file) are escapes too. File names,
// registry values and messages use to_gbk.
QBOS_API std::string to_host_text(std::wstring_view text);
// A drawing text of the host back to wide text: GBK, with every escape
// \U+XXXX (either case, four hex digits) as its character and a pair of
// escapes of UTF-16 surrogates as one character. Text that is no escape
// ("C:\U+1", "\U+12G4") stays as it is.
QBOS_API std::wstring from_host_text(std::string_view bytes);
// The escapes \U+XXXX of a wide text as their characters (as from_host_text
// does after GBK); an escape of a lone surrogate stays that one unit.
QBOS_API std::wstring decode_text_escapes(std::wstring_view text);

// Wide text to UTF-8; invalid code points (surrogates, > U+10FFFF) become U+FFFD.
QBOS_API std::string to_utf8(std::wstring_view text);
// UTF-8 to wide text; invalid bytes become U+FFFD.
QBOS_API std::wstring from_utf8(std::string_view bytes);

// Wide text to UTF-16 code units (surrogate pairs above U+FFFF); invalid code
// points become U+FFFD.
QBOS_API std::u16string to_utf16(std::wstring_view text);
// UTF-16 code units to wide text; unpaired surrogates become U+FFFD.
QBOS_API std::wstring from_utf16(std::u16string_view units);

// The byte order of UTF-16 held in bytes.
enum class ByteOrder { little_endian, big_endian };
// UTF-16 code units held in bytes in the given order to UTF-8, made straight
// (no wide copy) at its exact size: unpaired surrogates become U+FFFD, a last
// odd byte is dropped, a byte-order mark is a character like any other.
// Empty when it cannot be converted.
QBOS_API std::string utf8_from_utf16_bytes(std::string_view bytes, ByteOrder order);

}  // namespace os
