// Text functions and lexical_cast.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <random>
#include <vector>

#include "Morvask.h"

namespace {

// trim returns the trimmed text and also changes its argument in place, while trim_left changes
// only its argument; both treat the ideographic space U+3000 as a blank.
TEST(TextFunctions, TrimAndCaseChangeTheirArgument) {
  struct Case {
    const wchar_t* in;
    const wchar_t* trimmed;
    const wchar_t* leftTrimmed;
  } cases[] = {
      {L"  a b  ", L"a b", L"a b  "},
      {L"\t\r\nx\n", L"x", L"x\n"},
      {L"\u3000全角\u3000", L"全角", L"全角\u3000"},
      {L"", L"", L""},
      {L"   ", L"", L""},
      {L"none", L"none", L"none"},
  };
  // Two copies of each input are needed because both trim and trim_left change the string they are
  // given.
  for (const Case& c : cases) {
    std::wstring a = c.in;
    std::wstring b = c.in;
    EXPECT_EQ(trim(a), c.trimmed) << c.in;
    EXPECT_EQ(a, c.trimmed);
    trim_left(b);
    EXPECT_EQ(b, c.leftTrimmed) << c.in;
  }
  // Case changes reach only Latin letters: the Chinese characters and hyphens come through
  // unchanged.
  std::wstring s = L"Abc-中文-xYz";
  to_upper(s);
  EXPECT_EQ(s, L"ABC-中文-XYZ");
  to_lower(s);
  EXPECT_EQ(s, L"abc-中文-xyz");
}

// With trimPieces false every piece is kept as it is, empty ones included, so a trailing separator
// adds a final empty piece: "a, b ,,c," gives five. With it true each piece is trimmed and empty
// ones are dropped. Empty text gives no pieces either way.
TEST(TextFunctions, SplitKeepsOrEmptiesPiecesByFlag) {
  struct Case {
    const wchar_t* text;
    wchar_t sep;
    bool trimPieces;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {L"a,b,c", L',', false, {L"a", L"b", L"c"}},
      {L"false,,true", L',', false, {L"false", L"", L"true"}},
      {L"a, b ,,c,", L',', false, {L"a", L" b ", L"", L"c", L""}},
      {L"a, b ,,c,", L',', true, {L"a", L"b", L"c"}},
      {L"", L',', false, {}},
      {L"", L',', true, {}},
      {L" , ", L',', true, {}},
      {L"角钢:50x50x5", L':', false, {L"角钢", L"50x50x5"}},
      {L"50x50x5", L'x', false, {L"50", L"50", L"5"}},
      {L"1+1,3", L',', false, {L"1+1", L"3"}},
  };
  for (const Case& c : cases) {
    // The vector starts with "kept", so the check shows that split_vector appends after what is
    // already there rather than replacing it.
    std::vector<std::wstring> v{L"kept"};
    split_vector(v, c.text, c.sep, c.trimPieces);
    std::vector<std::wstring> expected{L"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(v, expected) << c.text;

    // The list starts empty, so it must hold exactly the pieces.
    std::list<std::wstring> l;
    split_list(l, c.text, c.sep, c.trimPieces);
    EXPECT_EQ(std::vector<std::wstring>(l.begin(), l.end()), c.pieces) << c.text;
  }
}

TEST(TextFunctions, FindLastAndIsFalse) {
  // find_last gives the index where the last match starts: the backslashes sit at 2, 4 and 6, so
  // the answer is 6; in "abcabc" the last "bc" starts at 4.
  EXPECT_EQ(find_last(L"C:\\a\\b\\Section.dll", L"\\"), 6u);
  EXPECT_EQ(find_last(L"C:\\a\\b\\Section.dll", L'\\'), 6u);
  EXPECT_EQ(find_last(L"abcabc", L"bc"), 4u);
  EXPECT_EQ(find_last(L"abc", L"x"), std::wstring::npos);

  // Surrounding blanks and letter case are ignored, but the whole text must be one of the words.
  // Prefixes such as "falsey", empty or blank text, and numbers other than "0" (like "0.0") are
  // not false.
  for (const wchar_t* t : {L"false", L"FALSE", L" False ", L"no", L"NO", L"off", L"0", L"否", L"假"})
    EXPECT_TRUE(is_false(t)) << t;
  for (const wchar_t* t : {L"", L" ", L"true", L"yes", L"1", L"else", L"falsey", L"0.0", L"是"})
    EXPECT_FALSE(is_false(t)) << t;
}

// Each expected value is the Base64 of the text's UTF-16 little-endian bytes, two per unit, so one
// character gives two bytes and one '='. A character outside the basic plane gives four bytes from
// its surrogate pair.
TEST(TextFunctions, Base64EncodesTheUtf16LeBytesAndDecodesBack) {
  struct Case {
    const wchar_t* text;
    const wchar_t* base64;
  } cases[] = {
      {L"", L""},
      {L"A", L"QQA="},                 // 41 00
      {L"AB", L"QQBCAA=="},            // 41 00 42 00
      {L"ABC", L"QQBCAEMA"},           // 41 00 42 00 43 00
      {L"中", L"LU4="},                // 2D 4E
      {L"层1", L"QlwxAA=="},           // 42 5C 31 00
      {L"\U0001F600", L"PdgA3g=="},    // surrogate pair 3D D8 00 DE
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_base64(c.text), c.base64) << c.text;
    EXPECT_EQ(from_base64(c.base64), c.text) << c.base64;
  }
  std::wstring mixed = L"Layer \"A\" & <B>\n图层\t€";
  // A round trip keeps quotes, markup characters, control characters and non-ASCII text intact.
  EXPECT_EQ(from_base64(to_base64(mixed)), mixed);
  EXPECT_EQ(from_base64(L"QQBC\r\nAA=="), L"AB");  // line breaks are skipped
  EXPECT_EQ(from_base64(L"Q!A="), L"");            // not Base64
  EXPECT_EQ(from_base64(L"QQA=QQA="), L"");         // data after the padding
}

// Only the wide-to-GBK direction is checked here. ASCII passes through byte for byte.
TEST(TextFunctions, ToMultibyteGivesGbk) {
  EXPECT_EQ(to_multibyte(L"中文"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(to_multibyte(L"abc"), "abc");
  EXPECT_EQ(to_multibyte(L""), "");
}

// Doubles print as the shortest text that reads back to the same value: plain notation up to 1e20,
// an exponent of at least two digits for 1e21 and 1.5e-7, and negative zero as "0".
TEST(LexicalCast, DoublesToShortestRoundTripText) {
  struct Case {
    double value;
    const wchar_t* text;
  } cases[] = {
      {2.3, L"2.3"},
      {0.1 + 0.2, L"0.30000000000000004"},
      {100000, L"100000"},
      {-2.5, L"-2.5"},
      {0, L"0"},
      {-0.0, L"0"},
      {1e20, L"100000000000000000000"},
      {1e21, L"1e+21"},
      {1.5e-7, L"1.5e-07"},
      {0.000001, L"0.000001"},
      {3.141592653589793, L"3.141592653589793"},
      {1234.5678, L"1234.5678"},
      {std::numeric_limits<double>::infinity(), L"inf"},
      {-std::numeric_limits<double>::infinity(), L"-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(lexical_cast<std::wstring>(c.value), c.text);
  EXPECT_EQ(lexical_cast<std::wstring>(std::nan("")), L"nan");
  EXPECT_EQ(lexical_cast<std::wstring>(42), L"42");
  EXPECT_EQ(lexical_cast<std::wstring>(-7), L"-7");
  EXPECT_EQ(lexical_cast<std::wstring>(static_cast<size_t>(12)), L"12");
  EXPECT_EQ(lexical_cast<std::wstring>(2.5f), L"2.5");

  // Every double reads back to itself.
  std::mt19937_64 random(12345);
  // Random 64-bit patterns reinterpreted as doubles reach subnormals and extreme exponents;
  // infinities and NaNs are skipped.
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    std::wstring text = lexical_cast<std::wstring>(value);
    // Zero of either sign prints "0", so 0.0 is the value expected back.
    ASSERT_EQ(lexical_cast<double>(text), value == 0 ? 0.0 : value) << text;
  }
}

TEST(LexicalCast, TextToNumbers) {
  struct RealCase {
    const wchar_t* text;
    bool ok;
    double value;
  } reals[] = {
      {L"2.3", true, 2.3},     {L" 42 ", true, 42},     {L"+1.5", true, 1.5},
      {L"-1e3", true, -1000},  {L"1.", true, 1},        {L".5", true, 0.5},
      {L"\t7\n", true, 7},     {L"1E-2", true, 0.01},   {L"abc", false, 0},
      {L"", false, 0},         {L"  ", false, 0},       {L"12mm", false, 0},
      {L"1,5", false, 0},      {L"--1", false, 0},      {L"+-1", false, 0},
      {L"0x10", false, 0},     {L"1e999", false, 0},    {L"1 2", false, 0},
      {L"１２", false, 0},
  };
  // On failure, the two-argument form returns its fallback (-99 here) and the one-argument form
  // throws. Outer whitespace is allowed, but trailing units, a decimal comma, hex, overflow such
  // as "1e999", and full-width digits all fail.
  for (const RealCase& c : reals) {
    EXPECT_EQ(lexical_cast<double>(c.text, -99.0), c.ok ? c.value : -99.0) << c.text;
    if (c.ok) {
      EXPECT_EQ(lexical_cast<double>(std::wstring(c.text)), c.value) << c.text;
    } else {
      EXPECT_THROW(lexical_cast<double>(std::wstring(c.text)), xBadLexicalCast) << c.text;
    }
  }
  // "inf" and "nan" are accepted as text, even though an overflowing exponent is not.
  EXPECT_TRUE(std::isinf(lexical_cast<double>(L"inf", 0.0)));
  EXPECT_TRUE(std::isnan(lexical_cast<double>(L"nan", 0.0)));

  struct IntCase {
    const wchar_t* text;
    bool ok;
    int value;
  } ints[] = {
      {L"42", true, 42},          {L"-7", true, -7},          {L"+3", true, 3},
      {L" 12 ", true, 12},        {L"2147483647", true, 2147483647},
      {L"2.5", false, 0},         {L"2147483648", false, 0},  {L"1e3", false, 0},
      {L"", false, 0},            {L"x1", false, 0},
  };
  // A fractional value, an exponent, or one past the largest int all fail, and the failure is
  // caught as std::bad_cast.
  for (const IntCase& c : ints) {
    EXPECT_EQ(lexical_cast<int>(c.text, -1), c.ok ? c.value : -1) << c.text;
    if (!c.ok) {
      EXPECT_THROW(lexical_cast<int>(std::wstring(c.text)), std::bad_cast) << c.text;
    }
  }
  // Negative text does not wrap into an unsigned value; the fallback is returned instead.
  EXPECT_EQ(lexical_cast<unsigned>(L"-1", 5u), 5u);
  EXPECT_EQ(lexical_cast<bool>(L"true"), true);
  EXPECT_EQ(lexical_cast<bool>(L"0"), false);
  // Text that is neither word falls back to the given default.
  EXPECT_EQ(lexical_cast<bool>(L"maybe", true), true);
}

}  // namespace
