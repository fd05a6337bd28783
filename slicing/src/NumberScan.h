#pragma once
// Integer and real numbers of the export read as Qi's int_ and double_ read
// them: the plain decimal forms converted here, every other form by Qi
// (NumberText.cpp, the one source of the plug-in that includes Spirit).
#include <cstdint>

namespace skarnet::numberscan {

using Iter = const char*;

// Qi's int_ at p: true and p past the number, or false.
bool qiInteger(Iter& p, Iter e, int& v);
// Qi's int_ after blanks (ASCII white space, skipped before and after it).
bool qiIntegerAfterBlanks(Iter& p, Iter e, int& v);
// Qi's double_ at p. Out of line: it is the rare path, and inlined into the
// line reader at -O3 it makes GCC warn of a value used unset that Qi sets on
// every path that uses it.
bool qiReal(Iter& p, Iter e, double& v);

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// An integer at p ("[+-]digits"): true and p past it, or false and p kept.
// Up to nine digits cannot overflow and are converted here; longer ones are
// left to Qi, which fails on overflow.
inline bool integer(Iter& p, Iter e, int& v) {
  Iter q = p;
  bool negative = false;
  if (q != e && (*q == '-' || *q == '+')) negative = *q++ == '-';
  const Iter digits = q;
  unsigned u = 0;
  while (q != e && isDigit(*q)) {
    if (q - digits == 9) return qiInteger(p, e, v);
    u = u * 10 + static_cast<unsigned>(*q - '0');
    ++q;
  }
  if (q == digits) return false;
  v = negative ? -static_cast<int>(u) : static_cast<int>(u);
  p = q;
  return true;
}

// Powers of ten a double holds exactly.
inline constexpr double kExactPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                              1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// A plain decimal real at p ("[+-]digits[.digits]" with at most 17 digits,
// not followed by a dot or an exponent): true and p past it, or false and
// p kept (any other form, for Qi to read). The value is the one Qi gives:
// Qi gathers all digits into one 64-bit integer (exact for 17 digits) and
// divides it by the power of ten of the fraction digits (exact too), so
// both round once, the same way.
inline bool plainReal(Iter& p, Iter e, double& v) {
  Iter q = p;
  bool negative = false;
  if (q != e && (*q == '-' || *q == '+')) negative = *q++ == '-';
  const Iter digits = q;
  std::uint64_t m = 0;
  while (q != e && isDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - '0');
  std::ptrdiff_t count = q - digits;
  if (count == 0) return false;
  std::ptrdiff_t fraction = 0;
  if (q != e && *q == '.') {
    const Iter f = ++q;
    while (q != e && isDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - '0');
    fraction = q - f;
    if (fraction == 0) return false;
    count += fraction;
  }
  if (count > 17 || (q != e && (*q == '.' || *q == 'e' || *q == 'E'))) return false;
  double d = static_cast<double>(m);
  if (fraction != 0) d /= kExactPowersOf10[fraction];
  v = negative ? -d : d;
  p = q;
  return true;
}

// A real at p as Qi's double_ reads it.
inline bool real(Iter& p, Iter e, double& v) { return plainReal(p, e, v) || qiReal(p, e, v); }

}  // namespace skarnet::numberscan
