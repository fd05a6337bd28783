#include <gtest/gtest.h>

#include "os/codepage.h"

namespace {

const std::wstring kChinese = L"\u94a2\u7ed3\u6784 H\u578b\u94a2 200x100";  // 钢结构 H型钢
const std::wstring kAstral = L"a\U0001F600b";

TEST(Codepage, GbkRoundTripsChineseText) {
  std::string gbk = os::to_gbk(kChinese);
  // 钢 is B8 D6 in GBK.
  ASSERT_GE(gbk.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xB8);
  EXPECT_EQ(static_cast<unsigned char>(gbk[1]), 0xD6);
  EXPECT_EQ(os::from_gbk(gbk), kChinese);
}

TEST(Codepage, GbkReplacesWhatItCannotHold) {
  EXPECT_EQ(os::to_gbk(kAstral), "a?b");
  EXPECT_EQ(os::to_gbk(std::wstring(L"x") + wchar_t(0xD800) + L"y"), "x?y");
}

TEST(Codepage, GbkInvalidBytesBecomeReplacementCharacter) {
  // 0xFF is never valid; a lead byte at the end is truncated.
  EXPECT_EQ(os::from_gbk("a\xFF" "b"), L"a\uFFFDb");
  EXPECT_EQ(os::from_gbk("ab\xB8"), L"ab\uFFFD");
}

TEST(Codepage, Utf8RoundTrips) {
  for (const std::wstring& s : {kChinese, kAstral, std::wstring(), std::wstring(L"plain")}) {
    EXPECT_EQ(os::from_utf8(os::to_utf8(s)), s);
  }
  EXPECT_EQ(os::to_utf8(kAstral), "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(os::from_utf8("a\xC3(b"), L"a\uFFFD(b");
  EXPECT_EQ(os::from_utf8("\xE9\x92"), L"\uFFFD\uFFFD");
}

TEST(Codepage, Utf16UsesSurrogatePairsAboveBmp) {
  std::u16string u = os::to_utf16(kAstral);
  ASSERT_EQ(u.size(), 4u);
  EXPECT_EQ(u[1], 0xD83D);
  EXPECT_EQ(u[2], 0xDE00);
  EXPECT_EQ(os::from_utf16(u), kAstral);
  EXPECT_EQ(os::from_utf16(os::to_utf16(kChinese)), kChinese);
  EXPECT_EQ(os::from_utf16(u"a\xD800" u"b"), L"a\uFFFDb");
}

// UTF-16 held in bytes straight to UTF-8, in either byte order: what an XML
// file in UTF-16 is read as.
struct Utf16BytesCase {
  const char* name;
  std::u16string units;
  std::string utf8;
};
void PrintTo(const Utf16BytesCase& c, std::ostream* out) { *out << c.name; }

std::string bytesOf(std::u16string_view units, os::ByteOrder order) {
  std::string bytes;
  for (char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += order == os::ByteOrder::little_endian ? low : high;
    bytes += order == os::ByteOrder::little_endian ? high : low;
  }
  return bytes;
}

class Utf16Bytes : public ::testing::TestWithParam<Utf16BytesCase> {};

TEST_P(Utf16Bytes, BecomeUtf8InEitherByteOrder) {
  const Utf16BytesCase& c = GetParam();
  for (os::ByteOrder order : {os::ByteOrder::little_endian, os::ByteOrder::big_endian}) {
    SCOPED_TRACE(order == os::ByteOrder::little_endian ? "little-endian" : "big-endian");
    const std::string bytes = bytesOf(c.units, order);
    EXPECT_EQ(os::utf8_from_utf16_bytes(bytes, order), c.utf8);
    // A last odd byte is no code unit.
    EXPECT_EQ(os::utf8_from_utf16_bytes(bytes + 'x', order), c.utf8);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codepage, Utf16Bytes,
    ::testing::Values(
        Utf16BytesCase{"Empty", u"", ""},
        Utf16BytesCase{"Ascii", u"<a x=\"1\"/>", "<a x=\"1\"/>"},
        Utf16BytesCase{"Bmp", u"\u94a2\u00e9", "\xE9\x92\xA2\xC3\xA9"},
        Utf16BytesCase{"ByteOrderMarkIsACharacter", u"\uFEFFa", "\xEF\xBB\xBF" "a"},
        Utf16BytesCase{"SurrogatePair", u"a\xD83D\xDE00" u"b", "a\xF0\x9F\x98\x80" "b"},
        Utf16BytesCase{"HighSurrogateBeforeNoLow", u"a\xD800" u"b", "a\xEF\xBF\xBD" "b"},
        Utf16BytesCase{"HighSurrogateBeforePair", u"\xD800\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        Utf16BytesCase{"LowSurrogateAlone", u"a\xDC00" u"b", "a\xEF\xBF\xBD" "b"},
        Utf16BytesCase{"HighSurrogateAtTheEnd", u"a\xD83D", "a\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Codepage, Utf16BytesOfAnySizeBecomeUtf8OfItsExactSize) {
  // Several pieces of the converter's output, characters split between them.
  const std::u16string units = u"a" + std::u16string(20'000, u'\u94a2') + u"\xD83D\xDE00" + u"\xDC00";
  std::string expected = "a";
  for (int i = 0; i < 20'000; ++i) expected += "\xE9\x92\xA2";
  expected += "\xF0\x9F\x98\x80\xEF\xBF\xBD";
  const std::string utf8 = os::utf8_from_utf16_bytes(bytesOf(units, os::ByteOrder::big_endian), os::ByteOrder::big_endian);
  EXPECT_EQ(utf8, expected);
  EXPECT_EQ(utf8.capacity(), utf8.size());
}

// Drawing texts at the host: what GBK holds stays GBK, everything else is an
// escape, and reading the host text back gives the wide text again.
struct HostTextCase {
  const char* name;
  std::wstring text;  // the toolbox's text
  std::wstring host;  // the host's text (GBK shown as wide)
  std::wstring back;  // read back from the host
};
void PrintTo(const HostTextCase& c, std::ostream* out) { *out << c.name; }

class HostText : public ::testing::TestWithParam<HostTextCase> {};

TEST_P(HostText, EscapesWhatGbkLacksAndReadsItBack) {
  const HostTextCase& c = GetParam();
  const std::string host = os::to_host_text(c.text);
  EXPECT_EQ(os::from_gbk(host), c.host);
  EXPECT_EQ(os::to_gbk(os::from_gbk(host)), host) << "the host text is plain GBK";
  EXPECT_EQ(os::from_host_text(host), c.back);
  EXPECT_EQ(os::to_host_text(os::from_host_text(host)), host) << "stable on a second round";
}

const std::wstring kLone = std::wstring(L"x") + wchar_t(0xD800) + L"y";

INSTANTIATE_TEST_SUITE_P(
    Codepage, HostText,
    ::testing::Values(
        HostTextCase{"Ascii", L"HN400x200 B=2", L"HN400x200 B=2", L"HN400x200 B=2"},
        HostTextCase{"Chinese", kChinese, kChinese, kChinese},
        // ± ° ü are GBK characters (ü as a pinyin letter); Ø is not.
        HostTextCase{"WesternGbkHolds", L"\u00b15\u00b0 M\u00fcller", L"\u00b15\u00b0 M\u00fcller",
                     L"\u00b15\u00b0 M\u00fcller"},
        HostTextCase{"Diameter", L"\u00d820 \u00b15\u00b0", L"\\U+00D820 \u00b15\u00b0", L"\u00d820 \u00b15\u00b0"},
        // The single byte 0x80 iconv gives for the euro sign is no GBK character.
        HostTextCase{"Euro", L"\u20ac5", L"\\U+20AC5", L"\u20ac5"},
        HostTextCase{"AboveBmpIsTwoUnits", kAstral, L"a\\U+D83D\\U+DE00b", kAstral},
        HostTextCase{"TagCharacterIsNotDropped", L"a\U000E0041", L"a\\U+DB40\\U+DC41", L"a\U000E0041"},
        HostTextCase{"LoneSurrogateKeepsItsUnit", kLone, L"x\\U+D800y", kLone},
        HostTextCase{"NoCodePoint", std::wstring(L"a") + wchar_t(0x110000), L"a\\U+FFFD", L"a\uFFFD"},
        HostTextCase{"TypedEscapeStaysText", L"\\U+0041 \\u+00d8", L"\\U+005CU+0041 \\U+005Cu+00d8",
                     L"\\U+0041 \\u+00d8"},
        HostTextCase{"NotAnEscape", L"C:\\U+1 \\U+12G4 \\U0041 D:\\Users", L"C:\\U+1 \\U+12G4 \\U0041 D:\\Users",
                     L"C:\\U+1 \\U+12G4 \\U0041 D:\\Users"},
        HostTextCase{"LineBreaksAreEscapes", L"a\nb\r\tc", L"a\\U+000Ab\\U+000D\tc", L"a\nb\r\tc"},
        HostTextCase{"Empty", L"", L"", L""}),
    [](const ::testing::TestParamInfo<HostTextCase>& info) { return std::string(info.param.name); });

// Host texts other programs wrote: escapes in either case, of characters GBK
// holds too, surrogate pairs, and a backslash that is a GBK trail byte.
struct ReadHostCase {
  const char* name;
  std::string host;  // GBK bytes
  std::wstring text;
};
void PrintTo(const ReadHostCase& c, std::ostream* out) { *out << c.name; }

class ReadHostText : public ::testing::TestWithParam<ReadHostCase> {};

TEST_P(ReadHostText, DecodesEscapesOfOtherWriters) {
  EXPECT_EQ(os::from_host_text(GetParam().host), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codepage, ReadHostText,
    ::testing::Values(ReadHostCase{"LowerCase", "\\u+00d820", L"\u00d820"},
                      ReadHostCase{"HeldCharacter", "\\U+94A2", L"\u94a2"},
                      ReadHostCase{"Pair", "\\U+D83D\\U+DE00!", L"\U0001F600!"},
                      ReadHostCase{"PairInWrongOrder", "\\U+DE00\\U+D83D",
                                   std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}},
                      ReadHostCase{"CutShort", "ab\\U+00D", L"ab\\U+00D"},
                      // 0x81 0x5C is one GBK character; its trail byte is no backslash.
                      ReadHostCase{"TrailByteBackslash", "\x81\x5CU+0041", L"\u4e57U+0041"}),
    [](const ::testing::TestParamInfo<ReadHostCase>& info) { return std::string(info.param.name); });

}  // namespace
