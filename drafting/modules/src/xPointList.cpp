// The point-list script value and the grammar of its text form.
#include "xPointList.h"

#include <cmath>
#include <cstring>
#include <cwctype>

namespace {

// Reads the point-list grammar: list := point {"," point}; point := "("
// number {"," number} ")"; blanks may stand before every token.
class PointListReader {
public:
    // Only a reference to the text is kept, so the reader must not outlive the string; setFromText
    // uses it as a temporary within one statement.
    explicit PointListReader(const std::wstring& text) : text_(text) {}

    // Nothing is added unless the first point parses; a later ", point" that fails puts pos_ back
    // before its comma and stops, keeping earlier points: "(1,2),(3,x)" yields the single point
    // (1,2,0).
    void read(std::vector<xPoint>& out) {
        std::vector<double> numbers;
        if (!point(numbers)) return;
        append(out, numbers);
        for (;;) {
            const std::size_t mark = pos_;
            if (!symbol(L',') || !point(numbers)) {
                pos_ = mark;
                return;
            }
            append(out, numbers);
        }
    }

private:
    // Missing coordinates become 0 and numbers past the third are dropped: "(4)" gives (4,0,0) and
    // "(1,2,3,4)" gives (1,2,3); the point's name is empty.
    static void append(std::vector<xPoint>& out, const std::vector<double>& numbers) {
        out.emplace_back(std::wstring(), numbers.size() > 0 ? numbers[0] : 0.0,
                         numbers.size() > 1 ? numbers[1] : 0.0, numbers.size() > 2 ? numbers[2] : 0.0);
    }

    void blanks() {
        while (pos_ < text_.size() && std::iswspace(static_cast<wint_t>(text_[pos_]))) ++pos_;
    }

    bool symbol(wchar_t c) {
        blanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // At least one number is required, so "()" fails; a point that fails partway leaves pos_
    // mid-point, which read undoes.
    bool point(std::vector<double>& numbers) {
        numbers.clear();
        if (!symbol(L'(')) return false;
        double value = 0;
        if (!number(value)) return false;
        numbers.push_back(value);
        while (symbol(L',')) {
            if (!number(value)) return false;
            numbers.push_back(value);
        }
        return symbol(L')');
    }

    // Only ASCII digits count; p moves past them and the result says whether there was at least
    // one.
    bool digits(std::size_t& p) const {
        const std::size_t start = p;
        while (p < text_.size() && text_[p] >= L'0' && text_[p] <= L'9') ++p;
        return p > start;
    }

    // Accepts an optional sign, then digits with an optional fraction: "5." and ".5" match but "."
    // alone does not. An exponent is taken only with digits after it, so "2e" reads 2 and leaves
    // the e. pos_ moves only on success.
    bool number(double& out) {
        blanks();
        std::size_t p = pos_;
        if (p < text_.size() && (text_[p] == L'+' || text_[p] == L'-')) ++p;
        const std::size_t integerStart = p;
        const bool whole = digits(p);
        const std::size_t integerEnd = p;
        if (p < text_.size() && text_[p] == L'.') {
            std::size_t q = p + 1;
            if (digits(q)) p = q;
            else if (!whole) return false;
        } else if (!whole) {
            return false;
        }
        if (p < text_.size() && (text_[p] == L'e' || text_[p] == L'E')) {
            std::size_t q = p + 1;
            if (q < text_.size() && (text_[q] == L'+' || text_[q] == L'-')) ++q;
            if (digits(q)) p = q;
        }
        // An integer part beyond the range of a double does not match.
        if (integerEnd - integerStart > 308) return false;
        // Every character in the matched range is a sign, digit, point or e, so narrowing each one
        // keeps the text strtod reads.
        const std::string narrow(text_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                 text_.begin() + static_cast<std::ptrdiff_t>(p));
        out = std::strtod(narrow.c_str(), nullptr);
        // An exponent too large, as in "1e999", gives infinity and the number does not match.
        if (!std::isfinite(out)) return false;
        pos_ = p;
        return true;
    }

    const std::wstring& text_;
    std::size_t pos_ = 0;
};

}  // namespace

xPointList::xPointList(const std::wstring& name) : xVariant(name) {}
xPointList::xPointList(const xPointList& other) = default;
xPointList& xPointList::operator=(const xPointList& other) = default;
xPointList::~xPointList() = default;

const char* xPointList::_ClassName() const { return "xPointList"; }

// Matches only this class's own name, not that of a base class.
bool xPointList::IsKindOf(const char* className) const {
    return className && std::strcmp(className, _ClassName()) == 0;
}

xVariant* xPointList::Clone() const { return new xPointList(*this); }

xVariant* xPointList::MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) {
    const std::wstring_view member(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
    if (member == L"length" || member == L"size")
        return new xInt(std::wstring(), static_cast<int>(points.size()));
    return new xVariant();
}

void xPointList::MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack& stack,
                            int argCount) {
    const std::wstring_view member(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
    // The argument is popped even when the top is null, which gives index -1; an index outside the
    // list, such as get(3) on three points, gives the empty value.
    if (member == L"get" && argCount == 1) {
        int index = -1;
        if (xVariant* argument = stack.top()) index = argument->toInt();
        stack.pop();
        if (index >= 0 && index < static_cast<int>(points.size()))
            stack.push(points[static_cast<std::size_t>(index)].Clone());
        else
            stack.push(new xVariant());
        return;
    }
    // Unlike get, clear pushes no result after popping its arguments.
    if (member == L"clear") {
        for (int i = 0; i < argCount && !stack.empty(); ++i) stack.pop();
        points.clear();
        return;
    }
    // Unknown calls without arguments are left to the base class.
    if (argCount == 0) {
        xVariant::MemberFunc(nameBegin, nameEnd, stack, argCount);
        return;
    }
    // An unknown call with arguments: its arguments are used up and it gives
    // the empty value, so the stack holds exactly one result.
    for (int i = 0; i < argCount && !stack.empty(); ++i) stack.pop();
    stack.push(new xVariant());
}

// Each point is written with all three coordinates and no spaces, the form setFromText reads;
// "(空)" fails at its first number, so reading it back gives an empty list.
std::wstring xPointList::toText() const {
    if (points.empty()) return L"(空)";
    std::wstring text;
    for (const xPoint& p : points) {
        if (!text.empty()) text += L",";
        text += L"(" + lexical_cast<std::wstring>(p.x) + L"," + lexical_cast<std::wstring>(p.y) + L"," +
                lexical_cast<std::wstring>(p.z) + L")";
    }
    return text;
}

// The list is cleared first, so text that fails at its first point leaves it empty.
void xPointList::setFromText(const std::wstring& text) {
    points.clear();
    PointListReader(text).read(points);
}
