// The model store's reader against the reference reader: generated exports,
// well-formed and noisy, must give the same tables, entry for entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Model3D3S.h"
#include "ReferenceReader.h"
#include "os/codepage.h"

namespace {

using skarnet::ModelStore;

bool samePoint(const skarnet::Point3& a, const skarnet::Point3& b) {
  for (int k = 0; k < 3; ++k) {
    if (std::isnan(a[k]) != std::isnan(b[k])) return false;
    if (!std::isnan(a[k]) && std::memcmp(&a[k], &b[k], sizeof(double)) != 0) return false;
  }
  return true;
}

// The first difference between two models, empty when they agree.
std::string difference(const ModelStore& got, const ModelStore& want) {
  std::ostringstream out;
  auto compare = [&](const char* table, const auto& g, const auto& w, auto same) {
    if (g.size() != w.size()) {
      out << table << ": " << g.size() << " entries, expected " << w.size();
      return false;
    }
    auto a = g.begin();
    for (auto b = w.begin(); b != w.end(); ++a, ++b) {
      if (a->first != b->first || !same(a->second, b->second)) {
        out << table << ": entry " << b->first << " differs (got id " << a->first << ")";
        return false;
      }
    }
    return true;
  };
  compare("nodes", got.nodes, want.nodes, samePoint) &&
      compare("elements", got.elements, want.elements,
              [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }) &&
      compare("element sections", got.elementSections, want.elementSections,
              [](const auto& a, const auto& b) { return a.type == b.type && a.index == b.index; }) &&
      compare("element layers", got.elementLayers, want.elementLayers,
              [](const auto& a, const auto& b) { return a.str() == b.str(); }) &&
      compare("section names", got.sectionNames, want.sectionNames,
              [](const auto& a, const auto& b) { return a == b; }) &&
      compare("bars", got.bars, want.bars, [](const skarnet::BarRecord& a, const skarnet::BarRecord& b) {
        return a.firstNode == b.firstNode && a.secondNode == b.secondNode && samePoint(a.firstPoint, b.firstPoint) &&
               samePoint(a.secondPoint, b.secondPoint) && a.layer.str() == b.layer.str() &&
               a.sectionType == b.sectionType && a.sectionIndex == b.sectionIndex &&
               a.sectionName.str() == b.sectionName.str();
      });
  if (out.str().empty() && got.barsWithoutNodes != want.barsWithoutNodes)
    out << "bars without nodes: " << got.barsWithoutNodes << ", expected " << want.barsWithoutNodes;
  return out.str();
}

// Writes exports line by line from a seeded generator.
class ExportWriter {
 public:
  ExportWriter(unsigned seed, bool noisy, bool ordered = false) : rng_(seed), noisy_(noisy), ordered_(ordered) {}

  std::string file(int lines) {
    std::string s;
    if (ordered_) return orderedFile(lines);
    for (int i = 0; i < lines; ++i) line(s);
    // The last line ends without a line break about half the time.
    if (!s.empty() && pick(2) == 0) s.pop_back();
    return s;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }

  std::string blank() {
    static const char* const kBlanks[] = {" ", " ", "  ", "\t", " \t ", "\v", "\f", "\r"};
    return noisy_ ? kBlanks[pick(8)] : " ";
  }
  std::string lead() { return noisy_ && chance(20) ? blank() : ""; }
  std::string lineEnd() {
    if (!noisy_) return "\n";
    static const char* const kEnds[] = {"\n", "\n", "\r\n", "\r\n", " \n", "\r\r\n", "\t\r\n"};
    return kEnds[pick(7)];
  }

  std::string id() {
    if (noisy_ && chance(5)) {
      static const char* const kOdd[] = {"-3", "+4", "0", "2147483647", "-2147483648", "99999999999", "007", "x"};
      return kOdd[pick(8)];
    }
    return std::to_string(1 + pick(noisy_ ? 60 : 400));
  }
  std::string real() {
    if (noisy_ && chance(15)) {
      static const char* const kOdd[] = {"nan", "-inf", "inf", "1e3", "2.5E-2", ".5", "7.", "-0", "1e", "+3",
                                         "1e400", "nan(1)", "infinity", "1.2.3", "--1", "0x10"};
      return kOdd[pick(16)];
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", std::uniform_real_distribution<double>(-1e5, 1e5)(rng_));
    return buffer;
  }
  std::string range() {
    std::string r = id();
    if (chance(noisy_ ? 50 : 20)) {
      static const char* const kDash[] = {"-", "-", " - ", "- ", " -", "--"};
      r += kDash[noisy_ ? pick(6) : 0] + id();
    }
    if (noisy_ && chance(3)) r = chance(50) ? "1-2000000000" : "-2147483648-2147483647";
    return r;
  }
  std::string name() {
    static const wchar_t* const kNames[] = {L"上弦", L"下弦", L"腹杆", L"top", L"web bars", L"热钢管60x3.5 Q235"};
    std::string n = os::to_gbk(kNames[pick(6)]);
    if (noisy_ && chance(15)) n += chance(50) ? " " : "\r";
    return n;
  }

  void line(std::string& s) {
    const int kind = pick(noisy_ ? 12 : 9);
    switch (kind) {
      case 0:
      case 1: {
        s += lead() + "N" + blank() + id();
        const int reals = noisy_ ? 1 + pick(5) : 3;
        for (int k = 0; k < reals; ++k) s += blank() + real();
        break;
      }
      case 2:
      case 3: {
        s += lead() + "E" + blank() + id();
        const int ints = noisy_ ? 1 + pick(4) : 2;
        for (int k = 0; k < ints; ++k) s += blank() + id();
        break;
      }
      case 4:
      case 5: {
        s += lead() + "DES" + blank() + range();
        const int ints = noisy_ ? 1 + pick(4) : 2;
        for (int k = 0; k < ints; ++k) s += blank() + std::to_string(1 + pick(noisy_ ? 12 : 4));
        break;
      }
      case 6:
      case 7:
        s += lead() + "LAYER" + blank() + range() + (noisy_ && chance(10) ? "" : blank() + name());
        break;
      case 8:
        block(s);
        return;
      case 9: {
        static const char* const kOther[] = {"", "   ", "NAME 1 2 3", "ELEMENT 1 2 3", "DESK 1 2 3", "LAYERS 1 a",
                                             "N1 2 3 4", "E1 2 3", "DES1-2 3 4", "LAYER1 b", "N 1 nan( 2 3",
                                             "4) 5 6", "END_SEC", "BEGIN_SEC ", " BEGIN_SEC"};
        s += kOther[pick(15)];
        break;
      }
      case 10:
        s += lead() + "N" + blank() + id() + blank() + real() + blank() + real() + blank() + real() + blank() + "x";
        break;
      default:
        s += lead() + "E" + blank() + id() + blank() + id() + blank() + "2.5";
        break;
    }
    s += lineEnd();
  }

  void block(std::string& s) {
    s += "BEGIN_SEC" + lineEnd();
    s += noisy_ && chance(10) ? "type" : std::to_string(1 + pick(4)) + (chance(30) ? " pipes" : "");
    s += lineEnd();
    const int entries = pick(5);
    for (int k = 0; k < entries; ++k) {
      s += (noisy_ && chance(20) ? blank() : "") + std::to_string(1 + pick(4)) + blank();
      if (!(noisy_ && chance(10))) s += name();
      if (noisy_ && chance(10)) s += " END_SEC";
      s += lineEnd();
    }
    if (!(noisy_ && chance(20))) s += "END_SEC" + lineEnd();
  }

  // As an export writes them: the section block, the nodes, then each
  // element with its DES and LAYER lines, ids ascending; now and then a
  // range over the next few elements, a gap, or a missing node.
  std::string orderedFile(int elements) {
    std::string s = "BEGIN_SEC\n1\n1 " + name() + "\n2 P76x4\nEND_SEC\n";
    const int nodes = elements / 3 + 2;
    for (int n = 1; n <= nodes; ++n) s += "N " + std::to_string(n) + " " + real() + " " + real() + " " + real() + "\n";
    int id = 0;
    for (int k = 0; k < elements; ++k) {
      id += chance(5) ? 2 + pick(3) : 1;
      s += "E " + std::to_string(id) + " " + std::to_string(1 + pick(nodes + 1)) + " " +
           std::to_string(1 + pick(nodes)) + "\n";
      if (chance(90)) s += "DES " + std::to_string(id) + " " + std::to_string(1 + pick(3)) + " " + std::to_string(1 + pick(3)) + "\n";
      if (chance(90)) s += "LAYER " + std::to_string(id) + " " + name() + "\n";
      if (chance(2)) s += "DES " + std::to_string(id + 1) + "-" + std::to_string(id + 1 + pick(4)) + " 2 2\n";
    }
    return s;
  }

  std::mt19937 rng_;
  bool noisy_;
  bool ordered_;
};

struct DifferentialCase {
  const char* name;
  unsigned seed;
  bool noisy;
  int lines;
  bool ordered = false;
};

void PrintTo(const DifferentialCase& c, std::ostream* os) { *os << c.name; }

const DifferentialCase kCases[] = {
    {"WellFormedSmall", 1, false, 40},      {"WellFormedLarge", 2, false, 20000},
    {"NoisyTiny", 3, true, 5},              {"NoisySmall", 4, true, 60},
    {"NoisyMedium", 5, true, 2000},         {"NoisyLarge", 6, true, 20000},
    {"NoisyOtherSeed", 7, true, 20000},     {"NoisyManySmallFiles", 8, true, 0},
    {"InExportOrder", 9, false, 20000, true},
};

class ReaderDifferentialTest : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(ReaderDifferentialTest, AgreesWithTheReferenceReader) {
  const DifferentialCase& c = GetParam();
  // Zero lines: many small files of one to twenty lines from one seed.
  const int files = c.lines == 0 ? 400 : 1;
  ExportWriter writer(c.seed, c.noisy, c.ordered);
  std::mt19937 sizes(c.seed);
  for (int f = 0; f < files; ++f) {
    const std::string file =
        writer.file(c.lines == 0 ? std::uniform_int_distribution<int>(1, 20)(sizes) : c.lines);
    ModelStore got, want;
    skarnet::read3D3S(file, got);
    slicing_test::referenceRead3D3S(file, want);
    const std::string diff = difference(got, want);
    ASSERT_TRUE(diff.empty()) << diff << "\nfile:\n" << (file.size() < 4000 ? file : file.substr(0, 4000));
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, ReaderDifferentialTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DifferentialCase>& i) { return std::string(i.param.name); });

// Lines that reach past their own end if read without bounds, and line
// ends of every kind, each in a file of its own.
struct EdgeCase {
  const char* name;
  std::string file;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

const EdgeCase kEdges[] = {
    {"NanWithParenthesisClosedOnTheNextLine", "N 1 nan( 2 3\n4) 5 6\nN 2 1 2 3\n"},
    {"NanWithParenthesisOnItsLine", "N 1 nan(x) 2 3\nN 2 -nan 1 2\n"},
    {"SignedNanUnclosed", "N 1 -NaN( 2 3\n"},
    {"KeywordCutByALineBreak", "D\nES 1 2 3\nLAY\nER 1 a\nE 1 1 2\n"},
    {"NumbersEndingAtTheFileEnd", "E 1 1 2\nDES 1 2 3"},
    {"LayerNameEndingAtTheFileEnd", "E 1 1 2\nLAYER 1 top "},
    {"LayerNameWithTwoCarriageReturns", "E 1 1 2\nLAYER 1 top\r\r\n"},
    {"LayerWithOnlyBlanksAfterTheRange", "E 1 1 2\nLAYER 1 \r\nLAYER 1\t\n"},
    {"DashAtTheLineEnd", "E 1 1 2\nDES 1 -\n2 3\nLAYER 1-\nx\n"},
    {"CarriageReturnInsideALine", "N 1 1\r2 3\nE 1 1\r1\n"},
    {"EmptyLinesAndBlankLines", "\n\r\n \t\n\nN 1 1 2 3\n\n"},
    {"BlockOpenedOnTheLastLine", "N 1 1 2 3\nBEGIN_SEC"},
    {"BlockLinesLookLikeNodes", "BEGIN_SEC\n2\nN 1 1 2 3\n1 A\nEND_SEC\nN 2 1 2 3\n"},
    {"SectionNumbersLongerThanTheLineBefore",
     "E 1 1 2\nE 2 1 2\nE 3 1 2\nE 4 1 2\nDES 1 1 2\nDES 2 1 23\nDES 3 1 2\nDES 4 1 2x\n"},
    {"SectionNumbersShorterThanTheLineBefore", "E 1 1 2\nE 2 1 2\nDES 1 1 23\nDES 2 1 2\r\n"},
    {"LayerNameLongerThanTheLineBefore", "E 1 1 2\nE 2 1 2\nE 3 1 2\nLAYER 1 top\nLAYER 2 top x\nLAYER 3 top"},
    {"LayerNameAfterTheSameNameWithCarriageReturns",
     "E 1 1 2\nE 2 1 2\nE 3 1 2\nLAYER 1 top\r\nLAYER 2 top\r\r\nLAYER 3 top\r"},
    {"OverflowingNumbers", "N 99999999999 1 2 3\nE 1 2 99999999999\nE 2 1 1\nDES 2 1 99999999999\n"},
    {"RealsWithExponents", "N 1 1e3 2.5E-2 -7.25e+2\nN 2 1E 2e+ 3.e1\r\nN 3 1.5e308 1e-310 -2e-5\n"},
    {"RealsWithManyDigits",
     "N 1 0.12345678901234567890 123456789012345678 1.00000000000000000001\n"
     "N 2 12345678901234567 1234567890.1234567 0.0000000000000001\n"
     "N 3 000000000000000000000.5 9007199254740993 9007199254740993.5\n"},
    {"RealsWithSignsAndDots", "N 1 +1.5 .5 5.\nN 2 -0 +0.0 -.25\nN 3 -5. +.75 1.2.3\n"},
    {"HugeAndTinyReals", "N 1 1e400 -1e400 4.9e-324\nN 2 1.7976931348623157e308 2.2250738585072014e-308 1e-400\n"},
    {"NanAndInfinity", "N 1 nan inf -infinity\nN 2 NaN(abc) -INF +nan\nN 3 nan(\n"},
    {"RealsEndingTheLastLine", "N 1 1 2 3.25"},
    {"RealsBeforeCarriageReturns", "N 1 1.5 2.5 3.5\r\nN 2 1 2 3\r\r\n"},
};

class ReaderEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ReaderEdgeTest, AgreesWithTheReferenceReader) {
  ModelStore got, want;
  skarnet::read3D3S(GetParam().file, got);
  slicing_test::referenceRead3D3S(GetParam().file, want);
  EXPECT_EQ(difference(got, want), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, ReaderEdgeTest, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

// The file cut into parts read side by side must give what the reference
// reader gives, whatever the count: borders then fall on lines of every
// kind, inside section blocks and between the lines of a DES or LAYER range.
// Layer names keep their order of first appearance.
class ReaderPartsTest : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(ReaderPartsTest, AgreesWithTheReferenceReaderForAnyPartCount) {
  const DifferentialCase& c = GetParam();
  const int files = c.lines == 0 ? 100 : 1;
  ExportWriter writer(c.seed, c.noisy, c.ordered);
  std::mt19937 sizes(c.seed);
  for (int f = 0; f < files; ++f) {
    const std::string file =
        writer.file(c.lines == 0 ? std::uniform_int_distribution<int>(1, 20)(sizes) : std::min(c.lines, 5000));
    ModelStore want, single;
    slicing_test::referenceRead3D3S(file, want);
    skarnet::read3D3S(file, single, 1);
    ASSERT_EQ(difference(single, want), "");
    // Up to one part per byte: then every line break is a border.
    for (std::size_t parts : {std::size_t{2}, std::size_t{3}, std::size_t{8}, std::size_t{61}, file.size() + 1}) {
      ModelStore got;
      skarnet::read3D3S(file, got, parts);
      const std::string diff = difference(got, want);
      ASSERT_TRUE(diff.empty()) << diff << "\nparts: " << parts << "\nfile:\n"
                                << (file.size() < 4000 ? file : file.substr(0, 4000));
      ASSERT_TRUE(std::equal(got.layerNames.begin(), got.layerNames.end(), single.layerNames.begin(),
                             single.layerNames.end()))
          << "parts: " << parts;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, ReaderPartsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DifferentialCase>& i) { return std::string(i.param.name); });

// The edge lines with a border after every line break (CR LF line ends,
// blocks opened in one part and closed in another, a last line without a
// line break).
class ReaderEdgePartsTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ReaderEdgePartsTest, AgreesWithTheReferenceReaderWithABorderAtEveryLine) {
  const std::string& file = GetParam().file;
  ModelStore want;
  slicing_test::referenceRead3D3S(file, want);
  for (std::size_t parts : {std::size_t{2}, std::size_t{3}, file.size() + 1}) {
    ModelStore got;
    skarnet::read3D3S(file, got, parts);
    EXPECT_EQ(difference(got, want), "") << "parts: " << parts;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, ReaderEdgePartsTest, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

// Blocks and ranges across the borders of the parts: the first block of a
// type wins even when the second closes in an earlier part, a block open
// over several parts is carried through all of them, a range line in one
// part overrides single lines of an earlier one, and a DES or LAYER line of
// an element that is not there is dropped.
TEST(ReaderPartsTest, BlocksAndRangesAcrossBorders) {
  const std::string file =
      "BEGIN_SEC\r\n1\r\n1 A\r\n2 B\r\nEND_SEC\r\nBEGIN_SEC\n1\n1 C\nEND_SEC\n"
      "N 1 0 0 0\nN 2 1 0 0\nE 1 1 2\nE 2 2 1\nE 3 1 2\nDES 1 1 1\nDES 2 1 2\nLAYER 1 x\nLAYER 2 y\n"
      "DES 7 1 1\nLAYER 7 v\n"
      "BEGIN_SEC\n2\n1 D\nN 3 1 2 3\nDES 1-3 9 9\nLAYER 1 w\n2 E\nEND_SEC\n"
      "DES 1-3 1 1\nLAYER 3-1 z\r\nDES 2 1 2\nLAYER 2 y";
  ModelStore want;
  slicing_test::referenceRead3D3S(file, want);
  ASSERT_EQ(want.sectionNames.at(1).at(1), L"A");
  ASSERT_EQ(want.sectionNames.at(2).at(2), L"E");
  ASSERT_EQ(want.nodes.count(3), 0u);
  for (std::size_t parts = 1; parts <= file.size() + 1; ++parts) {
    ModelStore got;
    skarnet::read3D3S(file, got, parts);
    ASSERT_EQ(difference(got, want), "") << "parts: " << parts;
    ASSERT_EQ(got.layerNames.size(), 4u) << "parts: " << parts;
    EXPECT_EQ(got.layerNames[0], L"x");
    EXPECT_EQ(got.layerNames[3], L"z");
  }
}

// A section or layer line of an element that is not in the file, in a file
// read as one part and in many: the line is dropped, the bars are whole.
TEST(ReaderPartsTest, LinesOfMissingElementsAreDropped) {
  const std::string file =
      "N 1 0 0 0\nN 2 1 0 0\nDES 0 1 1\nLAYER 0 a\nE 1 1 2\nDES 1 2 2\nLAYER 1 b\nDES 2 3 3\nLAYER 2 c\n"
      "E 3 2 1\nDES 3 4 4\nLAYER 3 d\nDES 9 5 5\nLAYER 9 e\n";
  for (std::size_t parts : {std::size_t{1}, file.size() + 1}) {
    ModelStore got;
    skarnet::read3D3S(file, got, parts);
    ASSERT_EQ(got.elementSections.size(), 2u) << "parts: " << parts;
    ASSERT_EQ(got.elementLayers.size(), 2u) << "parts: " << parts;
    EXPECT_EQ(got.elementSections.at(3).type, 4);
    EXPECT_EQ(got.elementLayers.at(1).str(), L"b");
    ASSERT_EQ(got.bars.size(), 2u);
    EXPECT_EQ(got.bars.at(3).layer.str(), L"d");
  }
}

// Bars left out (a node of theirs missing) where the bar table is cut into
// ranges: it has as many as the file has parts, so a border after every
// line gives every element a range of its own and the other counts put the
// borders elsewhere. The left-out bars are closed up in id order.
struct LeftOutCase {
  const char* name;
  std::vector<int> leftOut;  // of elements 1 to 40; {-1}: all of them
};

void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }

const LeftOutCase kLeftOut[] = {
    {"FirstAndLast", {1, 40}},
    {"RunsOfThem", {1, 2, 3, 10, 11, 12, 13, 20, 27, 28, 38, 39, 40}},
    {"EveryOther", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39}},
    {"AllButOne", {-2}},
    {"Every", {-1}},
};

class ReaderLeftOutBarsTest : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(ReaderLeftOutBarsTest, AgreesWithTheReferenceReaderForAnyPartCount) {
  const std::vector<int>& leftOut = GetParam().leftOut;
  auto isLeftOut = [&](int id) {
    if (leftOut == std::vector<int>{-1}) return true;
    if (leftOut == std::vector<int>{-2}) return id != 17;
    return std::find(leftOut.begin(), leftOut.end(), id) != leftOut.end();
  };
  std::string file = "BEGIN_SEC\n1\n1 A\n2 B\nEND_SEC\nN 1 0 0 0\nN 2 1 0 0\nN 3 0 1 0\n";
  std::size_t expectedLeftOut = 0;
  for (int id = 1; id <= 40; ++id) {
    // Node 9 is missing; the missing node is the first or the second.
    const std::string a = std::to_string(1 + id % 3);
    const std::string b = isLeftOut(id) ? "9" : std::to_string(1 + (id + 1) % 3);
    file += "E " + std::to_string(id) + " " + (id % 2 ? a + " " + b : b + " " + a) + "\n";
    if (id % 5) file += "DES " + std::to_string(id) + " 1 " + std::to_string(1 + id % 2) + "\n";
    if (id % 7) file += "LAYER " + std::to_string(id) + " L" + std::to_string(id % 4) + "\n";
    expectedLeftOut += isLeftOut(id);
  }
  ModelStore want;
  slicing_test::referenceRead3D3S(file, want);
  ASSERT_EQ(want.barsWithoutNodes, expectedLeftOut);
  ASSERT_EQ(want.bars.size(), 40 - expectedLeftOut);
  for (std::size_t parts = 1; parts <= file.size() + 1; ++parts) {
    ModelStore got;
    skarnet::read3D3S(file, got, parts);
    ASSERT_EQ(difference(got, want), "") << "parts: " << parts;
    ASSERT_EQ(got.elementSections.size(), 32u) << "parts: " << parts;
    ASSERT_EQ(got.elementLayers.size(), 35u) << "parts: " << parts;
  }
}

INSTANTIATE_TEST_SUITE_P(Bars, ReaderLeftOutBarsTest, ::testing::ValuesIn(kLeftOut),
                         [](const ::testing::TestParamInfo<LeftOutCase>& i) { return std::string(i.param.name); });

// A model read before is emptied: its bar table is built anew over the
// old one, whether the new one is longer, shorter or empty.
TEST(ReaderPartsTest, BarTableBuiltOverAnEarlierOne) {
  ExportWriter writer(31, false, true);
  const std::string large = writer.file(6000);
  const std::string small = writer.file(300);
  ModelStore got;
  for (const std::string* file : {&small, &large, &small, &large}) {
    ModelStore want;
    slicing_test::referenceRead3D3S(*file, want);
    for (std::size_t parts : {std::size_t{1}, std::size_t{7}}) {
      skarnet::read3D3S(*file, got, parts);
      ASSERT_EQ(difference(got, want), "") << "parts: " << parts;
    }
  }
  skarnet::read3D3S("N 1 0 0 0\nE 1 1 2\n", got, 3);
  EXPECT_TRUE(got.bars.empty());
  EXPECT_EQ(got.barsWithoutNodes, 1u);
}

// Reads on several threads at once: one of them has the worker threads,
// the others read their parts alone; all give the reference reader's tables.
TEST(ReaderPartsTest, ReadsOnSeveralThreadsAtOnce) {
  ExportWriter writer(21, true);
  const std::string file = writer.file(20000);
  ModelStore want;
  slicing_test::referenceRead3D3S(file, want);
  std::vector<std::string> diffs(4);
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < diffs.size(); ++t)
    readers.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        ModelStore got;
        skarnet::read3D3S(file, got, 16 + t);
        diffs[t] += difference(got, want);
      }
    });
  for (std::thread& t : readers) t.join();
  for (const std::string& diff : diffs) EXPECT_EQ(diff, "");
}

}  // namespace
