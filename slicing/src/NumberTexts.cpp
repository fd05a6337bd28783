// The plug-in's numbers read from and written to texts by Spirit, in one
// source so that no other source pays for its headers: the export reader's
// rare number forms (NumberScan.h), table cells (BarStatistics.h) and the
// column commands' numbers (TableColumns.h).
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

namespace skarnet {

namespace numberscan {

bool qiInteger(Iter& p, Iter e, int& v) { return boost::spirit::qi::parse(p, e, boost::spirit::qi::int_, v); }

bool qiIntegerAfterBlanks(Iter& p, Iter e, int& v) {
  namespace qi = boost::spirit::qi;
  return qi::phrase_parse(p, e, qi::int_, qi::ascii::space, v);
}

bool qiReal(Iter& p, Iter e, double& v) { return boost::spirit::qi::parse(p, e, boost::spirit::qi::double_, v); }

}  // namespace numberscan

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

std::wstring totalText(double total) {
  if (std::fabs(total - std::trunc(total)) > 1e-6) {
    namespace karma = boost::spirit::karma;
    std::string out;
    karma::generate(std::back_inserter(out), karma::double_, total);
    return std::wstring(out.begin(), out.end());
  }
  return std::to_wstring(static_cast<long long>(std::trunc(total))) + L" ";
}

}  // namespace skarnet
