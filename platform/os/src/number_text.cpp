// Numbers as a drawing shows them: twelve significant digits first, then the
// decimals the caller shows, worked out on decimal digits (never on the
// binary value, whose rounding would bring the noise back).
#include "os/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace os {

namespace {

// Room for any double in fixed-point form: DBL_MAX has 309 digits before the
// point, the smallest subnormal 327 digits after it.
constexpr std::size_t kBuffer = 400;
constexpr int kMaxDecimals = 40;

// A finite value as decimal digits: value = ±0.d1d2d3... x 10^point, that is
// `point` digits stand before the decimal point (none when point <= 0, with
// -point zeros after it before d1). No leading or trailing zero in `digits`;
// zero has no digits.
struct Digits {
  bool negative = false;
  std::string digits;
  int point = 0;
};

// The digits of a finite value's shortest round-trip form in fixed-point
// notation (the form shortest_text shows below 1e21; beyond 2^53 it is the
// exact whole number, as printf writes it).
Digits digitsOf(double value) {
  Digits d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  char text[kBuffer];
  const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
  const std::string_view all(text, static_cast<std::size_t>(written.ptr - text));
  const std::size_t dot = all.find('.');
  const std::string_view before = all.substr(0, dot);
  d.digits = before;
  if (dot != std::string_view::npos) d.digits += all.substr(dot + 1);
  const std::size_t lead = d.digits.find_first_not_of('0');
  d.point = static_cast<int>(before.size()) - static_cast<int>(lead);
  d.digits.erase(0, lead);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// The digits before and after the point, `before` at least "0".
void split(const Digits& d, std::string& before, std::string& after) {
  const int size = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    before = "0";
    after = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
  } else if (d.point >= size) {
    before = d.digits + std::string(static_cast<std::size_t>(d.point - size), '0');
    after.clear();
  } else {
    before = d.digits.substr(0, static_cast<std::size_t>(d.point));
    after = d.digits.substr(static_cast<std::size_t>(d.point));
  }
}

// Adds one unit in the last place of before.after; a carry out of the first
// digit lengthens `before`.
void increment(std::string& before, std::string& after) {
  for (std::size_t i = after.size(); i-- > 0;) {
    if (after[i] != '9') {
      ++after[i];
      return;
    }
    after[i] = '0';
  }
  for (std::size_t i = before.size(); i-- > 0;) {
    if (before[i] != '9') {
      ++before[i];
      return;
    }
    before[i] = '0';
  }
  before.insert(before.begin(), '1');
}

// before.after written with the decimals asked for.
std::string withDecimals(bool negative, std::string before, std::string after, const Decimals& how) {
  const std::size_t count = static_cast<std::size_t>(std::clamp(how.count, 0, kMaxDecimals));
  if (after.size() > count) {
    const bool up = !how.cut && after[count] >= '5';  // half or more of the last kept place
    after.resize(count);
    if (up) increment(before, after);
  } else if (how.fill) {
    after.resize(count, '0');
  }
  if (how.drop_trailing_zeros) after.erase(after.find_last_not_of('0') + 1);
  const bool zero = before.find_first_not_of('0') == std::string::npos &&
                    after.find_first_not_of('0') == std::string::npos;
  if (how.drop_leading_zero && before == "0" && !after.empty()) before.clear();
  std::string text = negative && !zero ? "-" : "";
  text += before;
  if (!after.empty()) text += "." + after;
  return text;
}

// Shortest form, fixed-point from 1e-6 up to 1e21, else with an exponent.
std::string layout(double value) {
  if (value == 0) return "0";  // also -0
  char text[kBuffer];
  const double magnitude = std::fabs(value);
  const std::chars_format format = std::isfinite(value) && magnitude >= 1e-6 && magnitude < 1e21
                                       ? std::chars_format::fixed
                                       : std::chars_format::scientific;
  const auto result = std::to_chars(text, text + sizeof text, value, format);
  return std::string(text, result.ptr);
}

std::wstring widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

double significant(double value) {
  if (!std::isfinite(value) || value == 0) return value;
  char text[kBuffer];
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 11);
  const char* e = std::find(text, written.ptr, 'e');
  int power = 0;
  if (written.ec != std::errc() || e == written.ptr ||
      std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, power).ec != std::errc())
    return value;
  // Twelve digits reach below the thousandths only up to 1e9; beyond, three
  // decimals are kept (as many as the binary form holds).
  if (11 - power < 3) written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  double rounded = value;
  if (written.ec != std::errc() || std::from_chars(text, written.ptr, rounded).ec != std::errc()) return value;
  return rounded;
}

std::optional<std::string> decimal_text(double value, const Decimals& decimals) {
  if (!std::isfinite(value)) return std::nullopt;
  const Digits d = digitsOf(significant(value));
  std::string before, after;
  split(d, before, after);
  return withDecimals(d.negative, std::move(before), std::move(after), decimals);
}

std::optional<std::string> shortest_text(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return layout(significant(value));
}

std::optional<Scientific> scientific_text(double value, const Decimals& decimals) {
  if (!std::isfinite(value)) return std::nullopt;
  Digits d = digitsOf(significant(value));
  Scientific s;
  if (d.digits.empty()) {
    s.mantissa = withDecimals(false, "0", "", decimals);
    return s;
  }
  s.exponent = d.point - 1;
  std::string before = d.digits.substr(0, 1);
  std::string after = d.digits.substr(1);
  s.mantissa = withDecimals(d.negative, before, after, decimals);
  // 9.9996 at three decimals is 10.000: one of the next power.
  const std::size_t first = d.negative ? 1 : 0;
  if (s.mantissa.compare(first, 2, "10") == 0) {
    ++s.exponent;
    s.mantissa = withDecimals(d.negative, "1", "", decimals);
  }
  return s;
}

std::string exact_text(double value) { return layout(value); }

std::optional<std::wstring> decimal_wtext(double value, const Decimals& decimals) {
  if (auto text = decimal_text(value, decimals)) return widened(*text);
  return std::nullopt;
}

std::optional<std::wstring> shortest_wtext(double value) {
  if (auto text = shortest_text(value)) return widened(*text);
  return std::nullopt;
}

}  // namespace os
