// Numbers as a drawing shows them: one table of values, each with the text a
// drafter writes for it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "os/number_text.h"

namespace {

// The script constant of the drawing road, kept as the modules give it.
constexpr double kScriptPi = 3.141592653589193;
// Infinities and NaN are refused by every text function here, while exact_text prints infinity and
// significant passes both through.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");

// An angle drawn with the script's pi, measured in degrees with the exact pi.
double measuredDegrees(double fractionOfPi) { return fractionOfPi * kScriptPi * 180 / std::numbers::pi; }

// The default Decimals rounds half away from zero and fills with zeros up to count, as the rows
// using rounded show: 1234.5678 at eight decimals gives 1234.56780000, and 9.995 at two carries
// into 10.00.
os::Decimals rounded(int count) { return os::Decimals{count}; }
// Cutting drops the digits past count without rounding, and with fill off it adds no zeros. So
// 2.56789 gives 2.56, while 2.5 stays 2.5 at two decimals.
os::Decimals cut(int count) {
  os::Decimals d{count};
  d.cut = true;
  d.fill = false;
  return d;
}
// Leading suppression drops the 0 before the point, so 0.5 gives .5. Trailing suppression drops
// zeros after the point, and the point too when nothing follows it, so 1000 at two decimals stays
// 1000.
os::Decimals suppressed(int count, bool leading, bool trailing) {
  os::Decimals d{count};
  d.drop_leading_zero = leading;
  d.drop_trailing_zeros = trailing;
  return d;
}

// One row of the table. The value is turned into text by how and compared with shown.
struct DecimalCase {
  const char* name;
  double value;
  os::Decimals how;
  std::optional<std::string> shown;  // nullopt: refused
};

// Printing only the name keeps gtest's failure messages readable instead of dumping the struct's
// bytes.
void PrintTo(const DecimalCase& c, std::ostream* out) { *out << c.name; }

class DecimalText : public ::testing::TestWithParam<DecimalCase> {};

// Each row is checked through both the narrow and the wide function. The wide text must be the
// narrow one widened character by character, which works because every expected text is ASCII.
TEST_P(DecimalText, ShowsTheDraftersFigure) {
  const DecimalCase& c = GetParam();
  EXPECT_EQ(os::decimal_text(c.value, c.how), c.shown);
  const std::optional<std::wstring> wide = os::decimal_wtext(c.value, c.how);
  ASSERT_EQ(wide.has_value(), c.shown.has_value());
  if (wide) {
    EXPECT_EQ(*wide, std::wstring(c.shown->begin(), c.shown->end()));
  }
}

// Rows get their name field as the test name, so each one passes or fails on its own. Several rows
// sit a hair below a half in binary, such as 2.675 and 1.015, yet they round up. Negative results
// that show only zeros lose their sign, so -0.004 at two decimals gives 0.00.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalText,
    ::testing::Values(
        // A half, exact in binary or a little below it after arithmetic.
        DecimalCase{"half_at_origin", 407.0 / 2, rounded(0), "204"},
        DecimalCase{"half_placed_elsewhere", (1000.1 + 407.0 / 2) - 1000.1, rounded(0), "204"},
        DecimalCase{"half_even_below", 202.5, rounded(0), "203"},
        DecimalCase{"two_decimals_2_675", 2.675, rounded(2), "2.68"},
        DecimalCase{"two_decimals_1_015", 1.015, rounded(2), "1.02"},
        DecimalCase{"angle_67_5_script_pi", measuredDegrees(3.0 / 8), rounded(0), "68"},
        DecimalCase{"angle_37_5_script_pi", measuredDegrees(5.0 / 24), rounded(0), "38"},
        DecimalCase{"angle_157_5_script_pi", measuredDegrees(7.0 / 8), rounded(0), "158"},
        DecimalCase{"sum_1_1_and_2_2", 1.1 + 2.2, rounded(1), "3.3"},
        DecimalCase{"filled_with_zeros", 1234.5678, rounded(8), "1234.56780000"},
        DecimalCase{"carry_into_a_new_digit", 9.995, rounded(2), "10.00"},
        DecimalCase{"carry_whole", 999.5, rounded(0), "1000"},
        // Negatives round away from zero; a text of zeros has no sign.
        DecimalCase{"negative_half", -2.675, rounded(2), "-2.68"},
        DecimalCase{"negative_whole_half", -0.5, rounded(0), "-1"},
        DecimalCase{"negative_to_zero", -0.004, rounded(2), "0.00"},
        DecimalCase{"negative_zero", -0.0, rounded(2), "0.00"},
        DecimalCase{"negative_zero_whole", -0.0, rounded(0), "0"},
        // Large values keep three decimals before their rounding.
        DecimalCase{"e15_half", 1e15 + 0.5, rounded(0), "1000000000000001"},
        DecimalCase{"e15_hundredths", 123456789012345.67, rounded(2), "123456789012345.67"},
        DecimalCase{"e20_whole", 1e20, rounded(1), "100000000000000000000.0"},
        DecimalCase{"largest_double", std::numeric_limits<double>::max(), rounded(0),
                    "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878"
                    "171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075"
                    "868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026"
                    "184124858368"},
        // Tiny values.
        DecimalCase{"tiny_to_zero", 1e-20, rounded(2), "0.00"},
        DecimalCase{"tiny_negative_to_zero", -1e-20, rounded(0), "0"},
        DecimalCase{"tiny_shown", 1.5e-20, rounded(20), "0.00000000000000000002"},
        DecimalCase{"smallest_subnormal", std::numeric_limits<double>::denorm_min(), rounded(3), "0.000"},
        // Zero suppression as dimensions ask for it.
        DecimalCase{"drop_leading", 0.5, suppressed(1, true, false), ".5"},
        DecimalCase{"drop_both", 0.25, suppressed(4, true, true), ".25"},
        DecimalCase{"drop_trailing_whole", 1000, suppressed(2, false, true), "1000"},
        DecimalCase{"drop_trailing_half", 12.5, suppressed(2, false, true), "12.5"},
        DecimalCase{"zero_stays_zero", 0, suppressed(2, true, true), "0"},
        DecimalCase{"negative_drop_leading", -0.5, suppressed(2, true, false), "-.50"},
        // Cutting, as the material table cuts: no rounding, no zeros added,
        // after the twelve digits (2.68 worked out below itself stays 2.68).
        DecimalCase{"cut_no_rounding", 2.56789, cut(2), "2.56"},
        DecimalCase{"cut_keeps_inner_zero", 2.109, cut(2), "2.10"},
        DecimalCase{"cut_short_stays", 2.5, cut(2), "2.5"},
        DecimalCase{"cut_noise_below", 4.68 - 2, cut(2), "2.68"},
        DecimalCase{"cut_noise_above", 0.1 * 3, cut(2), "0.3"},
        DecimalCase{"cut_negative", -2.56789, cut(2), "-2.56"},
        // Decimals held to 0..40.
        DecimalCase{"negative_count_is_none", 12.6, rounded(-3), "13"},
        // Not numbers: refused.
        DecimalCase{"infinity", kInf, rounded(2), std::nullopt},
        DecimalCase{"negative_infinity", -kInf, rounded(0), std::nullopt},
        DecimalCase{"nan", kNan, rounded(0), std::nullopt},
        DecimalCase{"negative_nan", -kNan, cut(2), std::nullopt}),
    [](const ::testing::TestParamInfo<DecimalCase>& info) { return std::string(info.param.name); });

// One row for the short form, with nullopt for values that must be refused.
struct ShortestCase {
  const char* name;
  double value;
  std::optional<std::string> shown;
};

void PrintTo(const ShortestCase& c, std::ostream* out) { *out << c.name; }

class ShortestText : public ::testing::TestWithParam<ShortestCase> {};

// Narrow and wide results are checked as in DecimalText.
TEST_P(ShortestText, ShowsTheTwelveDigitValue) {
  const ShortestCase& c = GetParam();
  EXPECT_EQ(os::shortest_text(c.value), c.shown);
  const std::optional<std::wstring> wide = os::shortest_wtext(c.value);
  ASSERT_EQ(wide.has_value(), c.shown.has_value());
  if (wide) {
    EXPECT_EQ(*wide, std::wstring(c.shown->begin(), c.shown->end()));
  }
}

// Fractions keep twelve significant digits, so a third gives 0.333333333333 and
// 123456789.123456789 gives 123456789.123. A whole number as long as 1234567890123456 is still
// shown whole. 1e21 and 1e-7 switch to an exponent, while 1.5e-6 stays in fixed notation.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortestText,
    ::testing::Values(ShortestCase{"sum_1_1_and_2_2", 1.1 + 2.2, "3.3"},
                      ShortestCase{"sum_0_1_and_0_2", 0.1 + 0.2, "0.3"},
                      ShortestCase{"below_a_whole", 0.57 * 100, "57"},
                      ShortestCase{"a_third", 1.0 / 3, "0.333333333333"},
                      ShortestCase{"two_thirds", 2.0 / 3, "0.666666666667"},
                      ShortestCase{"twelve_digits", 123456789.123456789, "123456789.123"},
                      ShortestCase{"plain", 2.5, "2.5"},
                      ShortestCase{"negative", -6.5, "-6.5"},
                      ShortestCase{"negative_zero", -0.0, "0"},
                      ShortestCase{"e15_whole", 1234567890123456.0, "1234567890123456"},
                      ShortestCase{"e21_exponent", 1e21, "1e+21"},
                      ShortestCase{"e300", 1e300, "1e+300"},
                      ShortestCase{"tiny_exponent", 1e-7, "1e-07"},
                      ShortestCase{"tiny_fixed", 1.5e-6, "0.0000015"},
                      ShortestCase{"tiny_twelve_digits", 1.0 / 3 * 1e-10, "3.33333333333e-11"},
                      ShortestCase{"infinity", kInf, std::nullopt},
                      ShortestCase{"nan", kNan, std::nullopt}),
    [](const ::testing::TestParamInfo<ShortestCase>& info) { return std::string(info.param.name); });

// The exact form keeps every digit, for texts that are read back.
TEST(NumberText, ExactTextReadsBackToTheSameDouble) {
  // The exact form shows the binary noise that the short forms hide: 0.1 + 0.2 gives ...04 here
  // but 0.3 from shortest_text.
  EXPECT_EQ(os::exact_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(os::exact_text(1.1 + 2.2), "3.3000000000000003");
  // Negative zero prints as plain 0. Infinities print as inf and -inf instead of being refused as
  // in the other forms.
  EXPECT_EQ(os::exact_text(-0.0), "0");
  EXPECT_EQ(os::exact_text(1e21), "1e+21");
  EXPECT_EQ(os::exact_text(1e-7), "1e-07");
  EXPECT_EQ(os::exact_text(kInf), "inf");
  EXPECT_EQ(os::exact_text(-kInf), "-inf");
}

TEST(NumberText, SignificantKeepsWhatItCannotRound) {
  // significant returns the twelve-digit value as a double, so 1.1 + 2.2 compares equal to 3.3.
  // 1e15 + 0.5 needs seventeen digits and comes back unchanged.
  EXPECT_EQ(os::significant(1.1 + 2.2), 3.3);
  EXPECT_EQ(os::significant(1e15 + 0.5), 1e15 + 0.5);
  // Unlike the texts, significant keeps the sign of negative zero.
  EXPECT_TRUE(std::signbit(os::significant(-0.0)));
  EXPECT_EQ(os::significant(kInf), kInf);
  EXPECT_TRUE(std::isnan(os::significant(kNan)));
}

TEST(NumberText, ScientificMantissaAndPower) {
  struct Case {
    double value;
    const char* mantissa;
    int exponent;
  };
  // The exponent is chosen after the mantissa is rounded to three decimals. 99999.99995 rounds to
  // 10.000e4, which becomes 1.000 with exponent 5. -0.0009 gives -9.000 with exponent -4, and zero
  // gives 0.000 with exponent 0.
  const Case cases[] = {{123456.789, "1.235", 5},  {99999.99995, "1.000", 5}, {-0.00089999999999999998, "-9.000", -4},
                        {1e300, "1.000", 300},     {0, "0.000", 0},           {1234.5, "1.235", 3}};
  for (const Case& c : cases) {
    const auto s = os::scientific_text(c.value, os::Decimals{3});
    ASSERT_TRUE(s) << c.value;
    EXPECT_EQ(s->mantissa, c.mantissa) << c.value;
    EXPECT_EQ(s->exponent, c.exponent) << c.value;
  }
  // NaN gives no result at all.
  EXPECT_FALSE(os::scientific_text(kNan, os::Decimals{3}));
}

}  // namespace
