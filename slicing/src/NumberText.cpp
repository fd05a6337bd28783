// Numbers for table cells and reports, without out-of-range conversions.
#include "NumberText.h"

#include <cmath>
#include <iterator>

#include <boost/spirit/include/karma.hpp>

namespace skarnet {

namespace {

// 2^63: every whole double in [-2^63, 2^63) converts to a long long.
constexpr double kLimit = 9223372036854775808.0;

std::optional<long long> fitting(double whole) {
  if (!(whole >= -kLimit && whole < kLimit)) return std::nullopt;  // nan fails too
  return static_cast<long long>(whole);
}

}  // namespace

std::optional<long long> roundedInteger(double v) { return fitting(std::round(v)); }

std::optional<long long> truncatedInteger(double v) { return fitting(std::trunc(v)); }

std::wstring realText(double v) {
  namespace karma = boost::spirit::karma;
  std::string out;
  karma::generate(std::back_inserter(out), karma::double_, v);
  return std::wstring(out.begin(), out.end());
}

std::wstring roundedText(double v) {
  if (auto n = roundedInteger(v)) return std::to_wstring(*n);
  return realText(v);
}

}  // namespace skarnet
