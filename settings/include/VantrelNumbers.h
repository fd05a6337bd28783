#pragma once
// What the numbers of a drawing category must be for a drawing to use them.
// The settings dialog refuses any other as it is typed; the module
// interpreter draws as if the category gave none when one reaches it from
// the file (or a module's property statement). Header only: the interpreter
// library reads the same rules without linking the settings library.
#include <cmath>
#include <string>

#include <morvask/TextFunctions.h>

namespace vantrel {

// The largest magnitude of a number a drawing holds.
inline constexpr double kLargestDrawnNumber = 1e30;

enum class NumberNeed {
    finite,  // a finite number within the drawn range (a point size)
    width,   // such a number, 0 or above (a line width)
    size,    // such a number, above 0 (a text height, a width factor)
};

// A number attribute of a category, with the settings dialog's column title.
struct CategoryNumber {
    const wchar_t* key;
    const wchar_t* column;
    NumberNeed need;
};

inline constexpr CategoryNumber kCategoryNumbers[] = {
    {L"lineWidthBase", L"基础线宽", NumberNeed::width},
    {L"textHeight", L"文字高度", NumberNeed::size},
    {L"textWidthFactor", L"文字宽高比", NumberNeed::size},
    {L"pointSize", L"pointSize", NumberNeed::finite},
};

// The number attribute named `key`, null for any other attribute.
inline const CategoryNumber* categoryNumber(const std::wstring& key) {
    for (const CategoryNumber& number : kCategoryNumbers)
        if (key == number.key) return &number;
    return nullptr;
}

// The fault of a text that is no number (nor an expression giving one).
inline constexpr const wchar_t* kNotANumber = L"不是数字";

// Why a drawing cannot use `value` as a number of that need; empty when it can.
inline std::wstring numberFault(double value, NumberNeed need) {
    if (!std::isfinite(value)) return L"不是有限数";
    if (std::fabs(value) > kLargestDrawnNumber) return L"超出图形能容纳的范围（绝对值大于 1e30）";
    if (need == NumberNeed::size && !(value > 0)) return L"必须大于 0";
    if (need == NumberNeed::width && value < 0) return L"不能小于 0";
    return std::wstring();
}

// The same for a number written as text (the base library's reading of a
// number, blanks around it aside); text that is no number cannot be used.
inline std::wstring numberTextFault(const std::wstring& text, NumberNeed need) {
    double value = 0;
    try {
        value = lexical_cast<double>(text);
    } catch (const xBadLexicalCast&) {
        return kNotANumber;
    }
    return numberFault(value, need);
}

// A refused value as a message quotes it: the start of a long one.
inline std::wstring quotedNumberText(const std::wstring& text) {
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? text : text.substr(0, kShown) + L"…";
}

}  // namespace vantrel
