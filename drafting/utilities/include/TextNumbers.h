#pragma once
// Numbers in texts: the leading integer of a text, the digit runs of a text,
// a number fitted to a fixed width, and the one-decimal coordinate form.
#include <string>
#include <utility>
#include <vector>

namespace tessary {

// The leading decimal integer after leading blanks (an optional sign, then
// digits); 0 when the text does not begin with one. Values beyond an int are
// held at the int's limit.
int leadingInteger(const std::wstring& text);

// The maximal runs of the digits 0 to 9, each as (begin, end), end excluded.
std::vector<std::pair<int, int>> digitRuns(const std::wstring& text);

// Zeros added in front up to n characters, or characters dropped from the
// front down to n.
std::wstring fitToWidth(std::size_t n, const std::wstring& text);

// "%.1lf" of the value.
std::wstring formatOneDecimal(double value);

// The height the host gives a new text of height 0 (0 when none could be made).
double defaultTextHeight();

}  // namespace tessary
