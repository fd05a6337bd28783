/*
 * Holds an RGBA colour plus a separate integer colour index, and converts it to and from
 * comma-separated decimal text and packed 32-bit values. Packing puts red in the lowest byte, then
 * green, blue and, on request, alpha, and reading a packed value is the exact inverse. The index
 * is stored apart from the channels and no conversion touches it.
 */
#include "qbColor.h"

#include <vector>

#include <boost/format.hpp>

#include "morvask/TextFunctions.h"

qbColor::qbColor() = default;

qbColor::qbColor(const std::wstring& text) { Set(text); }

qbColor::qbColor(const qbColor& other) = default;

qbColor& qbColor::operator=(const qbColor& other) = default;

void qbColor::Set(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    split_vector(pieces, text, L',', false);
    // The pointer table lets one loop fill r, g, b, a in order. Pieces past the fourth are ignored
    // and absent pieces leave their channels as they were. Each value keeps only its low byte:
    // "300,5" gives r = 300 & 0xff = 44 and g = 5, and leaves b and a unchanged.
    std::uint8_t* bytes[4] = {&r, &g, &b, &a};
    for (std::size_t i = 0; i < pieces.size() && i < 4; ++i) {
        // A piece that is not an integer leaves its byte: the colour comes
        // from files and scripts and must never abort the reader.
        const int value = lexical_cast<int>(pieces[i], static_cast<int>(*bytes[i]));
        *bytes[i] = static_cast<std::uint8_t>(value & 0xff);
    }
}

void qbColor::Set(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    r = red;
    g = green;
    b = blue;
    a = alpha;
}

// Red comes from the lowest byte: 0x00FF8040 gives r = 64, g = 128, b = 255. Alpha is written only
// with withAlpha and otherwise keeps its value.
void qbColor::Set(std::uint32_t value, bool withAlpha) {
    r = static_cast<std::uint8_t>(value & 0xff);
    g = static_cast<std::uint8_t>((value >> 8) & 0xff);
    b = static_cast<std::uint8_t>((value >> 16) & 0xff);
    if (withAlpha) a = static_cast<std::uint8_t>((value >> 24) & 0xff);
}

void qbColor::SetIndex(int colorIndex) { index = colorIndex; }

int qbColor::GetIndex() const { return index; }

std::wstring qbColor::ToString(bool withAlpha) const {
    // The channels are widened first because std::uint8_t streams as a character, and the text
    // must show the decimal number.
    const unsigned red = r, green = g, blue = b, alpha = a;
    if (withAlpha)
        return (boost::wformat(L"%1%,%2%,%3%,%4%") % red % green % blue % alpha).str();
    return (boost::wformat(L"%1%,%2%,%3%") % red % green % blue).str();
}

// This is the inverse of Set(std::uint32_t, bool). Without withAlpha the top byte is zero.
std::uint32_t qbColor::ToULong(bool withAlpha) const {
    std::uint32_t value = std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
    if (withAlpha) value |= std::uint32_t(a) << 24;
    return value;
}

// Pure black (0,0,0) returns 0xffffffff instead of a packed value. Other colours are packed with
// blue in the lowest byte, then green, then red.
std::uint32_t qbColor::ToCADULong() const {
    if (r == 0 && g == 0 && b == 0) return 0xffffffffu;
    return std::uint32_t(b) | (std::uint32_t(g) << 8) | (std::uint32_t(r) << 16) |
           (std::uint32_t(r) << 24);
}
