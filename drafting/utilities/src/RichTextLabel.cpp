// The rich-text label: tokens, colours, fonts per style and the one-line
// renderer behind CHtmlTextBoxWnd.
#include "RichTextLabel.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>

namespace tessary {

namespace {

// One recognised tag: its name, the token returned, whether text may follow the name up to ">",
// and whether it drops a pending space and the white space after it.
struct TagRow {
    const wchar_t* name;
    int token;
    bool attributes;
    bool eatsWhiteSpace;
};

// Searched from the last row back, so "br" is tried before "b".
const TagRow kTags[] = {
    {L"b", kRichBold, false, false},          {L"br", kRichBreak, false, true},
    {L"em", kRichItalic, false, false},       {L"font", kRichColour, true, false},
    {L"i", kRichItalic, false, false},        {L"p", kRichParagraph, false, true},
    {L"strong", kRichBold, false, false},     {L"sub", kRichSubscript, false, false},
    {L"sup", kRichSuperscript, false, false}, {L"u", kRichUnderline, false, false},
};

bool space(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// True when text begins with name, ignoring case; running out of the left characters before the
// name ends gives false.
bool startsNoCase(const wchar_t* text, int left, const wchar_t* name) {
    int i = 0;
    for (; name[i]; ++i)
        if (i >= left || std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(name[i])))
            return false;
    return true;
}

// Any non-hex character reads as 0.
int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return 0;
}

// The label font of the process: the dialog font at the label's height.
const wchar_t kLabelFamily[] = L"WenQuanYi Zen Hei";

}  // namespace

// Skips leading white space by moving p and left, then measures one token without moving past it;
// the caller advances by tokenLength. pendingSpace collects whether white space came before the
// token and stays set across tags, so the next word gets one space.
int nextRichToken(const wchar_t*& p, int& left, int& tokenLength, bool* pendingSpace) {
    tokenLength = 0;
    // Recorded before the skip, so white space after a tag still reaches the next word.
    if (pendingSpace) *pendingSpace = *pendingSpace || (left > 0 && space(*p));
    if (left <= 0) return kRichEnd;
    while (left > 0 && space(*p)) {
        ++p;
        --left;
    }
    if (left <= 0) return kRichEnd;
    const bool pendingAtEntry = pendingSpace && *pendingSpace;
    auto wordLength = [&](int from) {
        int i = from;
        while (i < left && !space(p[i]) && p[i] != L'<') ++i;
        return i;
    };
    if (*p != L'<') {
        tokenLength = wordLength(0);
        return kRichWord;
    }
    // For example, "</b>" is closing with the name at 2; "b" matches, i=3 is ">", and the result
    // is kRichBold + kRichClosing with length 4.
    const bool closing = left > 1 && p[1] == L'/';
    const int nameStart = closing ? 2 : 1;
    // A name that matches but is not followed by ">" stops the whole search, so "<bx>" ends as an
    // unknown tag.
    for (int row = static_cast<int>(sizeof kTags / sizeof kTags[0]) - 1; row >= 0; --row) {
        const TagRow& tag = kTags[row];
        if (!startsNoCase(p + nameStart, left - nameStart, tag.name)) continue;
        int i = nameStart + static_cast<int>(std::wcslen(tag.name));
        // Only an opening font tag takes attributes; they run to ">" or to a "<" that starts
        // another tag.
        if (!closing && tag.attributes) {
            while (i < left && p[i] != L'<' && p[i] != L'>') ++i;
        } else if (i >= left || p[i] != L'>') {
            break;  // b followed by more letters, or no ">": not this tag
        }
        if (tag.eatsWhiteSpace && pendingSpace) *pendingSpace = false;
        if (i < left && p[i] == L'>') ++i;
        // br and p clear the pending space and swallow the white space after them, so the next
        // call cannot set it again; a tag met with a space already pending also swallows its
        // trailing white space.
        if (tag.eatsWhiteSpace || pendingAtEntry)
            while (i < left && space(p[i])) ++i;
        tokenLength = i;
        return tag.token + (closing ? kRichClosing : 0);
    }
    // An unknown tag, up to its ">": an opening one is drawn as a word, a
    // closing one skipped.
    int i = 1;
    while (i < left && !space(p[i]) && p[i] != L'<' && p[i] != L'>') ++i;
    // The ">" belongs to the token only when the scan stopped on it; white space or "<" ends the
    // token before it.
    if (i < left && p[i] == L'>') ++i;
    tokenLength = i;
    return closing ? kRichWord + kRichClosing : kRichWord;
}

// One quote and one "#" are skipped, then up to six hex digits are read in pairs as red, green and
// blue, with missing digits read as 0. Red goes in the low byte, so "#FF8000" gives 0x0080FF.
std::uint32_t parseHtmlColour(const wchar_t* text) {
    if (*text == L'\'' || *text == L'"') ++text;
    if (*text == L'#') ++text;
    std::uint32_t rgb[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        int hi = 0, lo = 0;
        if (*text) hi = hexDigit(*text++);
        if (*text) lo = hexDigit(*text++);
        rgb[k] = static_cast<std::uint32_t>(hi * 16 + lo);
    }
    return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

// Lays out a single line left to right from the rectangle's corner; the return value is always 0.
int drawRichText(gfx::Surface& surface, const gfx::RectF& rect, const std::wstring& text, const gfx::Font& baseFont,
                 std::uint32_t baseColour, std::vector<RichRun>* runs) {
    auto fontFor = [&](unsigned flags) {
        gfx::Font f = baseFont;
        f.style = ((flags & kStyleBold) ? gfx::FontStyleBold : 0u) | ((flags & kStyleItalic) ? gfx::FontStyleItalic : 0u);
        // Sub- and superscript fonts take 70% of the base size truncated to whole units; for
        // example, 10.5 gives 10*7/10 = 7.
        if (flags & (kStyleSuper | kStyleSub)) f.size = static_cast<double>(static_cast<int>(baseFont.size) * 7 / 10);
        return f;
    };
    // Measured with the base font, so a smaller subscript can be aligned to the line's bottom.
    const double lineHeight = surface.MeasureString(L"Ag", baseFont).height;
    // Keyed by flag set, so each combination used is built once per paint.
    std::map<unsigned, gfx::Font> cache;  // the fonts of this paint
    double x = 0;
    bool pending = false;
    unsigned flags = 0;
    std::uint32_t colour = baseColour;
    // An opening font tag pushes the current colour, and a closing one pops it or returns to
    // baseColour when nothing is saved; past 8 saved colours the colour changes without being
    // saved.
    std::uint32_t stack[8] = {baseColour};
    int saved = 0;
    double available = rect.width;
    const wchar_t* p = text.c_str();
    int left = static_cast<int>(text.size());
    int length = 0;
    for (int token; (token = nextRichToken(p, left, length, &pending)) != kRichEnd; p += length, left -= length) {
        const bool closing = (token & kRichClosing) != 0;
        const int kind = token & 0xFF;
        auto flag = [&](unsigned bit) { flags = closing ? (flags & ~bit) : (flags | bit); };
        switch (kind) {
            case kRichBold: flag(kStyleBold); continue;
            case kRichItalic: flag(kStyleItalic); continue;
            case kRichUnderline: flag(kStyleUnderline); continue;
            case kRichSubscript: flag(kStyleSub); continue;
            case kRichSuperscript: flag(kStyleSuper); continue;
            case kRichColour:
                if (closing) {
                    colour = saved > 0 ? stack[--saved] : stack[0];
                } else if (length > 6 && startsNoCase(p + 1, length - 1, L"font ") &&
                           startsNoCase(p + 6, length - 6, L"color=")) {
                    if (saved < 8) stack[saved++] = colour;
                    colour = parseHtmlColour(p + 12);
                }
                continue;
            case kRichBreak:
            // Breaks and paragraphs are consumed, but the text stays on one line.
            case kRichParagraph: continue;
            default: break;
        }
        // Unknown opening tags fall through and are drawn as words.
        if (closing) continue;  // an unknown closing tag
        if (length <= 0) continue;
        auto it = cache.find(flags);
        if (it == cache.end()) it = cache.emplace(flags, fontFor(flags)).first;
        const gfx::Font& font = it->second;
        const double spaceWidth = surface.MeasureString(L" ", font).width;
        const std::wstring word(p, static_cast<std::size_t>(length));
        const double wordWidth = surface.MeasureString(word, font).width;
        const bool spaced = pending;
        // A pending space is the width of a space in the word's own font, added before the word.
        if (spaced) x += spaceWidth;
        available = std::max(available, spaced ? x + wordWidth : wordWidth);
        const double wordHeight = surface.MeasureString(word, font).height;
        // Subscripts are moved down so their bottom meets the line's bottom; superscripts keep the
        // top.
        const double top = (flags & kStyleSub) ? rect.y + lineHeight - wordHeight : rect.y;
        const gfx::Color c = gfx::Color::FromColorRef(colour);
        // Words starting at or past the right edge are not drawn but still go into runs and
        // advance x.
        if (rect.x + x < rect.x + rect.width) {
            surface.DrawString(word, font, gfx::Brush(c), gfx::RectF{rect.x + x, top, rect.width - x, lineHeight});
            if (flags & kStyleUnderline) {
                const double y = top + wordHeight - 1;
                // The underline starts under the preceding space, so underlined words join up, and
                // it is cut at the rectangle's width.
                const double from = spaced ? x - spaceWidth : x;
                surface.DrawLine(gfx::Pen(c, 1), {rect.x + from, y},
                                 {rect.x + std::min(x + wordWidth, rect.width), y});
            }
        }
        // Each run keeps the word's x and top relative to rect, its width, and the flags and
        // colour it was drawn with.
        if (runs) runs->push_back({word, x, top - rect.y, wordWidth, flags, colour});
        x += wordWidth;
        pending = false;
    }
    return 0;
}

int drawRichText(gfx::Surface& surface, gfx::PointF position, const std::wstring& text, const gfx::Font& baseFont,
                 std::uint32_t baseColour, std::vector<RichRun>* runs) {
    // A non-finite position draws nothing. The width runs from the position to the surface's right
    // edge, never below 0, and the zero height is never read because each word uses the measured
    // line height.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return 0;
    const double width = std::max(0.0, surface.Width() - position.x);
    return drawRichText(surface, gfx::RectF{position.x, position.y, width, 0}, text, baseFont, baseColour, runs);
}

CHtmlTextBoxWnd::CHtmlTextBoxWnd() = default;

// The static font is built on the first paint from the height at that time (height 22 gives size
// 15), and later resizes keep it.
void CHtmlTextBoxWnd::paint(gfx::Surface& surface) {
    CustomControl::paint(surface);
    // The label font of the process, the label's height less 2.
    static const gfx::Font labelFont(kLabelFamily, std::max(1, height() - 2) * 0.75);
    // Cleared so runs_ holds only the words of this paint.
    runs_.clear();
    surface.FillRectangle(gfx::Brush(gfx::Color::FromRgb(240, 240, 240)),
                          gfx::RectF{0, 0, static_cast<double>(width()), static_cast<double>(height())});
    drawRichText(surface, gfx::RectF{0, 0, static_cast<double>(width()), static_cast<double>(height())}, text,
                 labelFont, 0x000000, &runs_);
}

}  // namespace tessary
