#pragma once
// Numbers as a drawing shows them. Every number the toolbox writes into a
// drawing (dimension texts, table cells and totals, texts made by script
// expressions, summed texts) is written here: the value is first taken to
// about twelve significant digits, which takes away the noise of its binary
// form (407/2 worked out as 203.49999999999997, 2.675 stored as
// 2.67499999999999982), and then rounded half away from zero, or cut, to the
// decimals its caller shows. So a drafter's figure comes out wherever the
// arithmetic that led to it was done.
//
// A value that is not finite has no text: the functions give nullopt and the
// caller refuses (an expression raises its error, a command says so).
#include <optional>
#include <string>

#include "QbosApi.h"

namespace os {

// The value rounded to twelve significant digits, but never to fewer than
// three decimals, so that a value of 1e9 or more keeps its thousandths as far
// as its binary form holds them. Zero, -0, infinities and NaN come back as
// they are.
QBOS_API double significant(double value);

// How decimal_text writes the digits behind the point.
struct Decimals {
  int count = 0;                     // digits behind the point, held to 0..40
  bool cut = false;                  // further digits dropped instead of rounded half away from zero
  bool fill = true;                  // zeros written up to `count` (2.5 at two decimals: 2.50)
  bool drop_trailing_zeros = false;  // 12.50 -> 12.5, 1000.00 -> 1000
  bool drop_leading_zero = false;    // 0.5 -> .5 (a lone 0 stays)
};

// significant(value) in fixed-point form with the decimals asked for, never
// with an exponent; "-" only before a text that is not all zeros (-0.001 at
// two decimals is 0.00). nullopt when the value is not finite.
QBOS_API std::optional<std::string> decimal_text(double value, const Decimals& decimals);

// significant(value) in its shortest form (1.1 + 2.2 gives 3.3), laid out as
// exact_text lays out numbers. nullopt when the value is not finite.
QBOS_API std::optional<std::string> shortest_text(double value);

// significant(value) as mantissa and power of ten: 1 <= |mantissa| < 10, the
// mantissa written by `decimals` (a mantissa rounded up to 10 is 1 of the
// next power); zero is "0" (by `decimals`) and power 0. nullopt when the
// value is not finite.
struct Scientific {
  std::string mantissa;
  int exponent = 0;
};
QBOS_API std::optional<Scientific> scientific_text(double value, const Decimals& decimals);

// The value itself in its shortest form that reads back to the same double:
// fixed-point from 1e-6 up to 1e21, else with an exponent ("1e+21",
// "1e-07"); "0" for -0; "inf", "-inf", "nan". For texts that are read back
// (stored settings, files), never for a drawing.
QBOS_API std::string exact_text(double value);

// Wide forms, for the toolbox's texts.
QBOS_API std::optional<std::wstring> decimal_wtext(double value, const Decimals& decimals);
QBOS_API std::optional<std::wstring> shortest_wtext(double value);

}  // namespace os
