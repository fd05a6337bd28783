// Numbers in texts shared by the text commands, the coordinate table and
// the text-number sequence dialog.
#include "TextNumbers.h"

#include <climits>
#include <cwctype>

namespace tessary {

// Skips leading white space, then reads an optional sign and then digits. The value is clamped to
// the int range, so "  -12ab" gives -12 and "99999999999" gives INT_MAX. With no digits the result
// is 0.
int leadingInteger(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        any = true;
        // Growth stops once the value passes INT_MAX+1, which keeps the long long from overflowing
        // while later digits are still consumed.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - L'0');
    }
    if (!any) return 0;
    if (negative) return value > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Gives each maximal run of ASCII digits as a half-open [start, end) pair: "A12-3" gives (1,3) and
// (4,5).
std::vector<std::pair<int, int>> digitRuns(const std::wstring& text) {
    std::vector<std::pair<int, int>> runs;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n;) {
        if (text[static_cast<std::size_t>(i)] < L'0' || text[static_cast<std::size_t>(i)] > L'9') {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && text[static_cast<std::size_t>(j)] >= L'0' && text[static_cast<std::size_t>(j)] <= L'9') ++j;
        runs.emplace_back(i, j);
        i = j;
    }
    return runs;
}

// Pads with zeros in front, or keeps only the last n characters: (3,"7") gives "007" and (2,"123")
// gives "23".
std::wstring fitToWidth(std::size_t n, const std::wstring& text) {
    if (text.size() < n) return std::wstring(n - text.size(), L'0') + text;
    return text.substr(text.size() - n);
}

}  // namespace tessary
