// The 3D3S text export reader: line kinds, ranges, section blocks, the bar
// table, and the faults it must not have (unbounded ranges, a lost last line).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Model3D3S.h"
#include "os/codepage.h"

namespace {

using skarnet::ModelStore;

// One reader test: the bytes handed to read3D3S and a check run on the ModelStore it fills; name
// labels the test instance.
struct ReaderCase {
  const char* name;
  std::string file;
  std::function<void(const ModelStore&)> check;
};

// gtest calls this to print a parameter, so a failure shows the case name rather than the raw file
// bytes and function object.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// Turns wide test text into GBK bytes so cases carry Chinese names in the code page the reader
// takes.
std::string gbk(const std::wstring& s) { return os::to_gbk(s); }

const ReaderCase kCases[] = {
    {"RangeGivesEveryElementBetween",
     "E 1 1 2\nE 2 1 2\nE 3 1 2\nE 4 1 2\nE 5 1 2\nE 6 1 2\nDES 5-3 2 7\n",
     [](const ModelStore& m) {
       // "5-3" names elements 3, 4 and 5 though written high to low; elements 1, 2 and 6 get
       // nothing, so exactly three entries exist.
       ASSERT_EQ(m.elementSections.size(), 3u);
       for (int id : {3, 4, 5}) {
         EXPECT_EQ(m.elementSections.at(id).type, 2);
         EXPECT_EQ(m.elementSections.at(id).index, 7);
       }
     }},
    {"ZeroLastIdGivesTheFirstOnly", "E 3 1 2\nE 4 1 2\nE 5 1 2\nDES 5-0 2 7\n",
     [](const ModelStore& m) {
       // A last id of 0 gives only the first id, element 5, rather than the run 0 to 5.
       ASSERT_EQ(m.elementSections.size(), 1u);
       EXPECT_EQ(m.elementSections.count(5), 1u);
     }},
    {"LaterLineReplacesEarlier", "E 1 1 2\nE 2 1 2\nDES 1 1 1\nDES 1-2 3 4\nLAYER 2 a\nLAYER 1-2 b\nLAYER 2 c\n",
     [](const ModelStore& m) {
       // DES 1-2 comes after DES 1 and replaces it; for element 2, LAYER 2 c follows LAYER 1-2 b,
       // so "c" wins.
       EXPECT_EQ(m.elementSections.at(1).type, 3);
       EXPECT_EQ(m.elementSections.at(2).index, 4);
       EXPECT_EQ(m.elementLayers.at(1).str(), L"b");
       EXPECT_EQ(m.elementLayers.at(2).str(), L"c");
     }},
    {"HugeRangeIsBoundedByTheElementsPresent",
     "E 7 1 2\nE 2000000000 1 2\nDES 1-2000000000 2 7\nLAYER -2147483647-2147483647 all\n",
     [](const ModelStore& m) {
       // Only elements 7 and 2000000000 lie inside both ranges, so two entries are filled rather
       // than one for every id the range spans.
       EXPECT_EQ(m.elementSections.size(), 2u);
       EXPECT_EQ(m.elementLayers.size(), 2u);
       EXPECT_EQ(m.elementLayers.at(2000000000).str(), L"all");
     }},
    {"LayerNameKeepsInnerBlanks", "E 1 1 2\nE 2 1 2\nLAYER 1-2   upper chord 1\n",
     [](const ModelStore& m) {
       // The blanks before the name are dropped, while those inside it stay.
       EXPECT_EQ(m.elementLayers.at(1).str(), L"upper chord 1");
       EXPECT_EQ(m.elementLayers.at(2).str(), L"upper chord 1");
     }},
    {"ChineseLayerNameIsDecoded", "E 1 1 2\n" + gbk(L"LAYER 1 上弦层\n"),
     [](const ModelStore& m) { EXPECT_EQ(m.elementLayers.at(1).str(), L"上弦层"); }},
    {"SectionEntryNameIsCutAtItsFirstBlank", "BEGIN_SEC\n4 steel pipes\n3 P60x3.5 Q235\nEND_SEC\n",
     [](const ModelStore& m) { EXPECT_EQ(m.sectionNames.at(4).at(3), L"P60x3.5"); }},
    {"SecondBlockOfAStoredTypeIsDropped",
     "BEGIN_SEC\n4\n1 A\nEND_SEC\nBEGIN_SEC\n4\n1 B\n2 C\nEND_SEC\n",
     [](const ModelStore& m) {
       // Type 4 is already stored from the first block, so the whole second block is skipped,
       // including its new entry 2.
       EXPECT_EQ(m.sectionNames.at(4).at(1), L"A");
       EXPECT_EQ(m.sectionNames.at(4).count(2), 0u);
     }},
    {"EntryContainingTheEndWordEndsTheBlock", "BEGIN_SEC\n4\n1 A END_SEC\nN 1 1 2 3\n",
     [](const ModelStore& m) {
       // The block ends on the entry line that holds END_SEC, so the next line is read again as a
       // node.
       EXPECT_EQ(m.sectionNames.at(4).at(1), L"A");
       EXPECT_EQ(m.nodes.size(), 1u);
     }},
    {"BlockWithoutEndEndsAtTheFileEnd", "BEGIN_SEC\n2\n1 P48x3\n2 P60x3.5",
     [](const ModelStore& m) { EXPECT_EQ(m.sectionNames.at(2).at(2), L"P60x3.5"); }},
    {"NodeWithFourRealsTakesTheFirstThree", "N 1 1.5 -2 3e2 9\n",
     [](const ModelStore& m) {
       // Only the first three reals are used: 3e2 becomes 300 and the fourth value, 9, is not
       // kept.
       const auto& p = m.nodes.at(1);
       EXPECT_DOUBLE_EQ(p[0], 1.5);
       EXPECT_DOUBLE_EQ(p[1], -2);
       EXPECT_DOUBLE_EQ(p[2], 300);
     }},
    {"NodeWithTwoRealsIsIgnored", "N 1 1 2\n", [](const ModelStore& m) { EXPECT_TRUE(m.nodes.empty()); }},
    {"LastLineWithoutLineBreakIsRead", "N 1 0 0 0\nN 2 1 2 3",
     [](const ModelStore& m) { EXPECT_EQ(m.nodes.count(2), 1u); }},
    {"CarriageReturnsAndBlanksAroundParts", "  N   1 1 2 3  \r\nE 1 1 1\r\n\tDES 1  2 3 \r\n",
     [](const ModelStore& m) {
       EXPECT_EQ(m.nodes.size(), 1u);
       EXPECT_EQ(m.elements.size(), 1u);
       EXPECT_EQ(m.elementSections.at(1).index, 3);
     }},
    {"LinesThatDoNotFitWhollyAreIgnored", "N 1 1 2 3 x\nE 1 2\nE 2 1 2.5\nDES 1 2\nLAYER 1\nNAME 1 2 3\n",
     [](const ModelStore& m) {
       // Each line has too few parts, a non-integer part or an extra word, so nothing is stored
       // from any of them.
       EXPECT_TRUE(m.nodes.empty());
       EXPECT_TRUE(m.elements.empty());
       EXPECT_TRUE(m.elementLayers.empty());
     }},
    {"BarTableJoinsNodesSectionsAndLayers",
     "BEGIN_SEC\n2\n7 " + gbk(L"热钢管60x3.5") + "\nEND_SEC\nN 1 0 0 0\nN 2 1000 0 0\nE 5 1 2\nE 6 1 9\nDES 5 2 7\nLAYER 5 top\n",
     [](const ModelStore& m) {
       // Element 6 names node 9, which is absent, so no bar is made for it; it is counted in
       // barsWithoutNodes instead.
       ASSERT_EQ(m.bars.size(), 1u);
       const auto& bar = m.bars.at(5);
       EXPECT_EQ(bar.firstNode, 1);
       EXPECT_EQ(bar.secondNode, 2);
       EXPECT_DOUBLE_EQ(bar.secondPoint[0], 1000);
       EXPECT_EQ(bar.layer.str(), L"top");
       EXPECT_EQ(bar.sectionName.str(), L"热钢管60x3.5");
       EXPECT_EQ(m.barsWithoutNodes, 1u);
     }},
};

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, Reads) {
  ModelStore model;
  // The part table is seeded with one entry so the check below can show that reading clears it.
  model.parts[1] = {};
  skarnet::read3D3S(GetParam().file, model);
  EXPECT_TRUE(model.parts.empty()) << "reading empties the part table";
  GetParam().check(model);
}

// Each instance is named after its case, so every name must be unique and usable as a gtest test
// name.
INSTANTIATE_TEST_SUITE_P(Lines, ReaderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

}  // namespace
