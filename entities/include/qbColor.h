#pragma once
// Colour of an entity: RGB bytes with alpha, and beside them a host colour
// index. The bytes and the index are independent of each other.
#include <cstdint>
#include <string>

#include "BrivaneApi.h"

class BRIVANE_API qbColor {
public:
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    std::int32_t index = -1;  // host colour index; -1 means none

    qbColor();
    // Starts from the defaults and applies the text as Set(text) does.
    explicit qbColor(const std::wstring& text);
    qbColor(const qbColor& other);
    qbColor& operator=(const qbColor& other);

    // "r,g,b" or "r,g,b,a": sets only the bytes the text gives (each piece
    // reduced to its low 8 bits); pieces after the fourth are ignored and a
    // piece that is not an integer leaves its byte. The index never changes.
    void Set(const std::wstring& text);
    void Set(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    // r from bits 0-7, g 8-15, b 16-23, and a from 24-31 when withAlpha.
    void Set(std::uint32_t value, bool withAlpha);

    void SetIndex(int colorIndex);
    int GetIndex() const;

    // "r,g,b" or "r,g,b,a" in decimal; the index is never part of it.
    std::wstring ToString(bool withAlpha) const;
    // r in bits 0-7, g 8-15, b 16-23, a in 24-31 when withAlpha (else 0).
    std::uint32_t ToULong(bool withAlpha) const;
    // 0xffffffff for black; otherwise b in bits 0-7, g 8-15, r 16-23 and r
    // repeated in 24-31.
    std::uint32_t ToCADULong() const;
};
