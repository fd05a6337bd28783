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

}  // namespace
