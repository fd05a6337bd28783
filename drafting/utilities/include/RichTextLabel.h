#pragma once
// A one-line label whose text switches bold, italic, underline, subscript,
// superscript and colour with a few HTML-like tags, and its renderer.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace tessary {

// Tokens of nextRichToken; a closing tag adds kRichClosing.
enum RichToken : int {
    kRichEnd = -1,
    kRichWord = 0,
    kRichBold = 1,
    kRichBreak = 2,
    kRichColour = 3,
    kRichItalic = 4,
    kRichParagraph = 5,
    kRichSubscript = 6,
    kRichSuperscript = 7,
    kRichUnderline = 8,
    kRichClosing = 0x100,
};

// Style flags of a run of text.
enum RichStyle : unsigned { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleSuper = 8, kStyleSub = 16 };

// The next token from `position` (`left` characters remain): white space is
// skipped, `position` and `left` come back at the token's start and
// `tokenLength` is its length. The pending-space flag (optional) is set when
// white space came before the token and cleared by the tags that eat it.
int nextRichToken(const wchar_t*& position, int& left, int& tokenLength, bool* pendingSpace);

// The colour after "color=": an optional quote, an optional #, then six
// hexadecimal digits (others count as 0); 0x00BBGGRR.
std::uint32_t parseHtmlColour(const wchar_t* text);

// One word as drawn: where, in which style and colour.
struct RichRun {
    std::wstring text;
    double x = 0, y = 0, width = 0;
    unsigned flags = 0;
    std::uint32_t colour = 0;  // 0x00BBGGRR
};

// Draws the text in one line from the rectangle's left and top, the base
// font and colour as given; words with a space between them where the text
// had white space. The runs drawn come back in `runs` when given. Result 0.
int drawRichText(gfx::Surface& surface, const gfx::RectF& rectangle, const std::wstring& text,
                 const gfx::Font& baseFont, std::uint32_t baseColour, std::vector<RichRun>* runs = nullptr);
// The same without a rectangle: from the current position (the surface keeps
// none, so the caller gives it) with the device's width less the position's x
// as the width (none when the position lies at or beyond the device's right
// edge). Runs come back relative to the position.
int drawRichText(gfx::Surface& surface, gfx::PointF currentPosition, const std::wstring& text,
                 const gfx::Font& baseFont, std::uint32_t baseColour, std::vector<RichRun>* runs = nullptr);

// The label control: its owner sets `text` and invalidates it.
class CHtmlTextBoxWnd : public ui::CustomControl {
public:
    CHtmlTextBoxWnd();
    void paint(gfx::Surface& surface) override;
    std::wstring text;
    // The runs of the last paint.
    const std::vector<RichRun>& lastRuns() const { return runs_; }

private:
    std::vector<RichRun> runs_;
};

}  // namespace tessary
