// The reader's number conversion against Qi's int_ and double_: the same
// success, the same end and the same bits, on generated number texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include <boost/spirit/include/qi.hpp>

#include "NumberScan.h"

namespace {

namespace qi = boost::spirit::qi;
namespace ns = skarnet::numberscan;

// Number texts of every form: signs, digit runs of any length (leading
// zeros, more digits than a double holds), dots in any place, exponents
// whole or cut, and what may follow a number on a line.
class NumberTexts {
 public:
  // The seed fixes the whole sequence, so a failing text comes back on every run.
  explicit NumberTexts(unsigned seed) : rng_(seed) {}

  // Builds sign, integer digits, optional fraction, optional exponent and one trailer in that
  // order, each drawn independently, so malformed mixes such as a sign, no digits and a lone dot
  // also come out.
  std::string next() {
    std::string s;
    // Empty entries are three of the seven, so most texts are unsigned; the doubled signs give
    // malformed starts.
    static const char* const kSigns[] = {"", "", "", "-", "+", "--", "+-"};
    s += kSigns[pick(7)];
    // One text in four gets up to 29 integer digits, the rest up to 7; no digits at all is
    // possible.
    s += digits(pick(4) == 0 ? pick(30) : pick(8));
    if (pick(2) == 0) s += "." + digits(pick(3) == 0 ? pick(25) : pick(5));
    if (pick(5) == 0) {
      s += pick(2) ? "e" : "E";
      static const char* const kExpSigns[] = {"", "-", "+", "--"};
      s += kExpSigns[pick(4)];
      // Zero to three exponent digits, so zero leaves a cut exponent such as "1e".
      s += digits(pick(4));
    }
    static const char* const kAfter[] = {"", " ", "\n", "\r\n", ".", ".5", "e", "x", "\t1", "-"};
    s += kAfter[pick(10)];
    return s;
  }

 private:
  // A fresh distribution over 0 to n-1 on each call; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string digits(int n) {
    std::string d;
    // A digit is zero with chance 1/3 + 2/3 * 1/10 = 2/5, so runs of zeros and leading zeros are
    // frequent.
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + (pick(3) == 0 ? 0 : pick(10)));
    return d;
  }
  std::mt19937 rng_;
};

// Each text is read alone and with more text after it.
std::string withTail(const std::string& s, int k) {
  // A tail that begins with a digit joins the number before it, while a space, line break or
  // letter ends it, so both cases test where each reader stops.
  static const char* const kTails[] = {"", " 12345678", "\n0123456789", "abcdefgh", "99999999"};
  // Cycles through the five tails by k mod 5.
  return s + kTails[k % 5];
}

TEST(NumberScan, RealsAgreeWithQi) {
  NumberTexts texts(11);
  int plain = 0;
  for (int k = 0; k < 200000; ++k) {
    const std::string s = withTail(texts.next(), k);
    const char* e = s.data() + s.size();
    const char* p = s.data();
    const char* q = s.data();
    double got = 0, want = 0;
    // p and q start together and each is advanced past what its reader consumed.
    const bool gotOk = ns::real(p, e, got);
    const bool wantOk = qi::parse(q, e, qi::double_, want);
    ASSERT_EQ(gotOk, wantOk) << s;
    // Compares where each reader stopped, not just whether it succeeded.
    ASSERT_EQ(p - s.data(), q - s.data()) << s;
    if (wantOk) {
      // Bitwise comparison tells -0 from 0 and catches last-bit rounding differences that == would
      // hide.
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << s << ": " << got << " against " << want;
    }
    const char* r = s.data();
    double v = 0;
    // Only counted; plainReal's result is not compared with Qi here.
    if (ns::plainReal(r, e, v)) ++plain;
  }
  // The texts reach the plain form often enough to test it.
  EXPECT_GT(plain, 20000);
}

struct RealCase {
  const char* name;
  const char* text;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }

const RealCase kReals[] = {
    {"SeventeenDigits", "12345678901234567"},
    {"SeventeenDigitsWithFraction", "1234567890.1234567"},
    {"EighteenDigits", "123456789012345678"},
    {"BeyondTheExactIntegers", "9007199254740993"},
    {"HalfwayBetweenDoubles", "9007199254740993.5"},
    {"FractionOfManyDigits", "0.12345678901234567890"},
    {"LeadingZeros", "000000000000000000000.5"},
    {"NegativeZero", "-0"},
    {"NegativeZeroFraction", "-0.000"},
    {"PlusSign", "+3.25"},
    {"LeadingDot", ".5"},
    {"TrailingDot", "5."},
    {"Exponent", "2.5E-2"},
    {"CutExponent", "1e"},
    {"Huge", "1e400"},
    {"Tiny", "4.9e-324"},
    {"BelowTheSmallest", "1e-400"},
    {"Nan", "nan"},
    {"NanWithText", "nan(abc)"},
    {"Infinity", "-infinity"},
    {"Inf", "inf"},
};

class RealCaseTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealCaseTest, AgreesWithQi) {
  const std::string s = GetParam().text;
  const char* e = s.data() + s.size();
  const char* p = s.data();
  const char* q = s.data();
  double got = 0, want = 0;
  ASSERT_EQ(ns::real(p, e, got), qi::parse(q, e, qi::double_, want));
  EXPECT_EQ(p, q);
  // Any NaN is accepted for a NaN; other values must match bit for bit.
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got));
  } else {
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, RealCaseTest, ::testing::ValuesIn(kReals),
                         [](const ::testing::TestParamInfo<RealCase>& i) { return std::string(i.param.name); });

TEST(NumberScan, IntegersAgreeWithQi) {
  NumberTexts texts(12);
  const std::string fixed[] = {"2147483647", "2147483648", "-2147483648", "-2147483649", "999999999",
                               "1000000000", "0000000000007", "+",        "-",           "+-1",
                               "1234567",    "-12345678",  "0000000",       "9999999"};
  // Each fixed text is read with all five tails: round k pairs fixed[k / 5] with tail k % 5.
  constexpr int kFixed = static_cast<int>(std::size(fixed)) * 5;
  for (int k = 0; k < 100000 + kFixed; ++k) {
    // The first kFixed rounds read the fixed texts, then 100000 generated ones follow.
    const std::string s = k < kFixed ? withTail(fixed[k / 5], k) : withTail(texts.next(), k);
    const char* e = s.data() + s.size();
    const char* p = s.data();
    const char* q = s.data();
    int got = 0, want = 0;
    const bool gotOk = ns::integer(p, e, got);
    const bool wantOk = qi::parse(q, e, qi::int_, want);
    ASSERT_EQ(gotOk, wantOk) << s;
    ASSERT_EQ(p - s.data(), q - s.data()) << s;
    if (wantOk) {
      // Values are compared only when Qi succeeds; on failure the output is left unchecked.
      ASSERT_EQ(got, want) << s;
    }
  }
}

}  // namespace
