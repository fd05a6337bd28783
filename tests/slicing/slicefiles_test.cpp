// Byte layouts of the slice files: UTF-16LE blocks whatever the width of
// wchar_t, the number records and their 30-unit limit, layer lists split
// whole.
#include <gtest/gtest.h>

#include "SliceFiles.h"

namespace {

using namespace skarnet;

// Builds a byte string from integers, each cast to char so that values above 127 fit.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(SliceFiles, BlocksAreUtf16LittleEndianWithZeroFill) {
  const std::string block = utf16Block(L"1中\U0001F600", 12);
  // Each UTF-16 unit is stored low byte first, and the rest of the 12 bytes is zero.
  EXPECT_EQ(block, bytes({'1', 0, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE, 0, 0, 0, 0}));
  EXPECT_EQ(textOfUtf16Block(block), L"1中\U0001F600");
  // Cut to leave room for the zero unit, never inside a surrogate pair.
  EXPECT_EQ(utf16Block(L"ab\U0001F600", 8), bytes({'a', 0, 'b', 0, 0, 0, 0, 0}));
}

TEST(SliceFiles, NameFileHolds520BytesAndReadsBack) {
  const std::string file = nameFileBytes(L"12");
  ASSERT_EQ(file.size(), 520u);
  EXPECT_EQ(file.substr(0, 6), bytes({'1', 0, '2', 0, 0, 0}));
  // Only the first 4 bytes are non-zero; the rest of the 520 is fill.
  EXPECT_EQ(file.find_first_not_of('\0', 4), std::string::npos);
  EXPECT_EQ(sliceOfNameFile(file), L"12");
  // A file shorter than 520 bytes is not read as a name file.
  EXPECT_FALSE(sliceOfNameFile(file.substr(0, 511)).has_value());
}

TEST(SliceFiles, LayerFileHoldsTwoBlocksOf512Bytes) {
  const std::string file = layerFileBytes(L"4;5;6;", L"7;8;");
  ASSERT_EQ(file.size(), 1024u);
  EXPECT_EQ(file.substr(0, 4), bytes({'4', 0, ';', 0}));
  // The sphere list starts at byte 512, whatever the length of the bar list.
  EXPECT_EQ(file.substr(512, 4), bytes({'7', 0, ';', 0}));
  const auto lists = layerListsOfFile(file);
  ASSERT_TRUE(lists);
  EXPECT_EQ(lists->bar, L"4;5;6;");
  EXPECT_EQ(lists->sphere, L"7;8;");
}

TEST(SliceFiles, NumberRecordsAreSixtyBytesAndTooLongTextsEmpty) {
  const std::wstring t29(29, L'9'), t30(30, L'9');
  EXPECT_EQ(numberRecord(t29).size(), 60u);
  EXPECT_EQ(textOfUtf16Block(numberRecord(t29)), t29);
  // 30 units plus the closing zero would need 62 bytes, so the text is stored as an all-zero
  // record.
  EXPECT_EQ(numberRecord(t30), std::string(60, '\0'));
  // The trailing 59 bytes fall short of a record and are dropped, while an empty record still
  // reads as an empty text.
  const std::string file = numberRecord(L"15") + numberRecord(L"15") + numberRecord(L"") + std::string(59, 'x');
  EXPECT_EQ(numberRecords(file), (std::vector<std::wstring>{L"15", L"15", L""}));
}

TEST(SliceFiles, LayerListsSplitIntoWholeNames) {
  EXPECT_EQ(splitLayerList(L"14;"), std::vector<std::wstring>{L"14"});
  // Empty names between separators are dropped, and a last name without ';' still counts.
  EXPECT_EQ(splitLayerList(L"4;5;;上弦"), (std::vector<std::wstring>{L"4", L"5", L"上弦"}));
  EXPECT_TRUE(splitLayerList(L"").empty());
}

TEST(SliceFiles, PathsLongerThan259CharactersAreRefused) {
  // 250 characters, a separator and "name.txt" make 259, which passes; 251 makes 260, which fails.
  EXPECT_TRUE(slicePath(std::wstring(250, L'a'), L"name.txt"));
  EXPECT_FALSE(slicePath(std::wstring(251, L'a'), L"name.txt"));
  // A slice number read from name.txt never leads out of the slice folder.
  for (const wchar_t* file : {L"../x.txt", L"..", L".", L"", L"bar.../../x", L"a\\b.txt", L"/etc/x"})
    EXPECT_FALSE(slicePath(L"/slices", file)) << std::wstring(file).size();
  // The wstring keeps the zero and the "/x" after it, so the check sees the whole name.
  EXPECT_FALSE(slicePath(L"/slices", std::wstring(L"bar.1\0/x", 9)));
  EXPECT_TRUE(slicePath(L"/slices", L"bar.001"));
}

}  // namespace
