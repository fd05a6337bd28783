// The plug-in's numbers read from and written to texts. Everything that uses
// Boost.Spirit sits in this one source so that no other source pays for its
// headers: the export reader's rare number forms (NumberScan.h), table cells
// (BarStatistics.h), the column commands' numbers (TableColumns.h) and the
// cell and report texts without out-of-range conversions (NumberText.h).
#include "NumberText.h"

#include <cmath>
#include <cwctype>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <boost/spirit/include/karma_generate.hpp>
#include <boost/spirit/include/karma_numeric.hpp>
#include <boost/spirit/include/qi_char_class.hpp>
#include <boost/spirit/include/qi_numeric.hpp>
#include <boost/spirit/include/qi_parse.hpp>

#include "BarStatistics.h"
#include "NumberScan.h"
#include "TableColumns.h"
#include "os/number_text.h"

namespace skarnet {

namespace {

// 2^63: every whole double in [-2^63, 2^63) converts to a long long.
constexpr double kLimit = 9223372036854775808.0;

std::optional<long long> fitting(double whole) {
  if (!(whole >= -kLimit && whole < kLimit)) return std::nullopt;  // nan fails too
  return static_cast<long long>(whole);
}

}  // namespace

namespace numberscan {

bool qiInteger(Iter& p, Iter e, int& v) { return boost::spirit::qi::parse(p, e, boost::spirit::qi::int_, v); }

bool qiIntegerAfterBlanks(Iter& p, Iter e, int& v) {
  namespace qi = boost::spirit::qi;
  return qi::phrase_parse(p, e, qi::int_, qi::ascii::space, v);
}

bool qiReal(Iter& p, Iter e, double& v) { return boost::spirit::qi::parse(p, e, boost::spirit::qi::double_, v); }

}  // namespace numberscan

// Both after the value's twelve significant digits, as drawings take
// numbers: 2.4999999999999996 (2.5 worked out) rounds to 3, a total of
// 2.9999999999999996 is 3.
std::optional<long long> roundedInteger(double v) { return fitting(std::round(os::significant(v))); }

std::optional<long long> truncatedInteger(double v) { return fitting(std::trunc(os::significant(v))); }

std::wstring realText(double v) {
  if (!std::isfinite(v)) {
    namespace karma = boost::spirit::karma;
    std::string out;
    karma::generate(std::back_inserter(out), karma::double_, v);
    return std::wstring(out.begin(), out.end());
  }
  // Karma's default layout (at most three decimals without trailing zeros
  // but one, fixed from 0.001 up to 100000, else with a power of at least two
  // digits), with the digits written as drawings write numbers.
  os::Decimals three{3};
  three.drop_trailing_zeros = true;
  const double magnitude = std::fabs(os::significant(v));
  std::string text;
  if (magnitude == 0 || (magnitude >= 0.001 && magnitude < 100000)) {
    text = *os::decimal_text(v, three);
    if (text.find('.') == std::string::npos) text += ".0";
  } else {
    const os::Scientific s = *os::scientific_text(v, three);
    text = s.mantissa;
    if (text.find('.') == std::string::npos) text += ".0";
    const int power = s.exponent < 0 ? -s.exponent : s.exponent;
    text += std::string(s.exponent < 0 ? "e-" : "e") + (power < 10 ? "0" : "") + std::to_string(power);
  }
  return std::wstring(text.begin(), text.end());
}

std::wstring roundedText(double v) {
  if (auto n = roundedInteger(v)) return std::to_wstring(*n);
  return realText(v);
}

double cellNumber(std::wstring_view cell) {
  namespace qi = boost::spirit::qi;
  auto b = cell.begin();
  while (b != cell.end() && std::iswspace(static_cast<wint_t>(*b))) ++b;
  double v = 0;
  // Plain decimals only: no nan or inf words in a table cell.
  qi::real_parser<double, qi::real_policies<double>> number;
  if (b == cell.end() || *b == L'n' || *b == L'N' || *b == L'i' || *b == L'I') return 0;
  if (!qi::parse(b, cell.end(), number, v) || !std::isfinite(v)) return 0;
  return v;
}

std::optional<double> numericValue(const std::wstring& text) {
  namespace qi = boost::spirit::qi;
  auto b = text.begin();
  double v = 0;
  if (!qi::phrase_parse(b, text.end(), qi::double_, qi::standard_wide::space, v) || b != text.end())
    return std::nullopt;
  return v;
}

std::optional<std::wstring> totalText(double total) {
  if (!std::isfinite(total)) return std::nullopt;  // no number to write
  const double shown = os::significant(total);
  if (std::fabs(shown - std::trunc(shown)) > 1e-6) return realText(total);
  // Totals beyond the integer range keep the real form.
  if (auto whole = truncatedInteger(total)) return std::to_wstring(*whole) + L" ";
  return realText(total);
}

}  // namespace skarnet
