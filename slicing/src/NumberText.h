#pragma once
// Numbers written into table cells and reports: whole numbers in decimal when
// they fit a 64-bit integer, every other value in the real-number form of the
// table totals, never a wrapped integer. Values are taken to twelve
// significant digits first, as drawings show numbers (os/number_text.h).
#include <optional>
#include <string>

namespace skarnet {

// v rounded half away from zero, when the result fits a long long.
std::optional<long long> roundedInteger(double v);
// The integer part of v (truncated towards zero), when it fits a long long.
std::optional<long long> truncatedInteger(double v);
// v in the layout of Boost.Spirit Karma's default double form ("6.5",
// "1.0e300"; "inf", "nan" for values that are not numbers, which callers
// writing into a drawing refuse).
std::wstring realText(double v);
// v rounded half away from zero in decimal, or realText(v) when that does
// not fit a long long.
std::wstring roundedText(double v);

}  // namespace skarnet
