// qbLoad3D3S and the model queries, the part view and the output drawings
// and tables, and ScalePara.xml.
#include <cmath>
#include <fstream>
#include <limits>
#include <set>

#include <gmock/gmock.h>

#include "Commands.h"
#include "DamagedFile.h"
#include "FrameDrawing.h"
#include "Model3D3S.h"
#include "ScaleSettings.h"
#include "SlicingTestSupport.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"
#include "os/notice.h"

namespace {

using namespace slicing_test;
using namespace skarnet;

const std::filesystem::path kGrid = std::filesystem::path(QB_TEST_DATA) / "grid.txt";

class Model : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    modelStore().clear();
  }
  void load() {
    act({L"path " + kGrid.wstring()});
    run("qbLoad3D3S");
  }
  std::filesystem::path settings() const { return folder_ / "ScalePara.xml"; }
};

TEST_F(Model, LoadDrawsEveryBarOnItsLayerWithNewLayerColours) {
  load();
  const std::vector<Shape> lines = shapesOf(Shape::Line);
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0].layer, L"上弦");
  EXPECT_EQ(lines[12].layer, L"下弦");
  EXPECT_EQ(lines[31].layer, L"腹杆");  // the last line has no line break
  EXPECT_DOUBLE_EQ(lines[16].a[2], -1000);
  // The colour advances by 33 with every line appended.
  EXPECT_EQ(layerColor(L"上弦"), 33);
  EXPECT_EQ(layerColor(L"下弦"), 33 * 13 % 256);
  EXPECT_EQ(layerColor(L"腹杆"), 33 * 17 % 256);
  EXPECT_EQ(modelStore().bars.at(17).sectionName.str(), L"P48x3");
  EXPECT_TRUE(prints().empty());
}

TEST_F(Model, AMissingFileIsReported) {
  act({L"path " + (folder_ / "none.txt").wstring()});
  run("qbLoad3D3S");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"错误|文件打开出错"});
}

TEST_F(Model, NoLayerGetsColourZeroAndUndrawnBarsAreReported) {
  std::string file;
  for (int i = 0; i <= 300; ++i) file += "N " + std::to_string(i) + " " + std::to_string(i) + " 0 0\n";
  for (int i = 1; i <= 300; ++i)
    file += "E " + std::to_string(i) + " " + std::to_string(i - 1) + " " + std::to_string(i) + "\nLAYER " +
            std::to_string(i) + " L" + std::to_string(i) + "\n";
  file += "E 301 1 999\n";  // a node that does not exist
  writeBytes(folder_ / "layers.txt", file);
  act({L"path " + (folder_ / "layers.txt").wstring()});
  run("qbLoad3D3S");
  EXPECT_EQ(shapesOf(Shape::Line).size(), 300u);
  for (int i = 1; i <= 300; ++i) ASSERT_NE(layerColor(L"L" + std::to_wstring(i)), 0) << i;
  EXPECT_EQ(layerColor(L"L256"), 33);
  EXPECT_EQ(prints(), std::vector<std::wstring>{L"\n有1根杆件未能绘制"});
}

// Nodes whose coordinates are read but cannot be drawn (not finite, or
// beyond 1e100): their bars are left out, counted and the nodes named; the
// rest of the model is drawn and the part query still works.
TEST_F(Model, BarsOnNodesThatCannotBeDrawnAreCountedAndTheNodesNamed) {
  writeBytes(folder_ / "odd.txt",
             "N 1 0 0 0\nN 2 1000 0 0\nN 3 nan 0 0\nN 4 1e308 0 0\nN 5 0 -inf 0\nN 6 2000 0 0\n"
             "N 7 0 0 2e100\nE 1 1 2\nE 2 2 3\nE 3 1 4\nE 4 5 6\nE 5 2 6\nE 6 6 7\n");
  act({L"path " + (folder_ / "odd.txt").wstring()});
  run("qbLoad3D3S");
  const std::vector<Shape> lines = shapesOf(Shape::Line);
  ASSERT_EQ(lines.size(), 2u);
  for (const Shape& l : lines)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(l.a[k]) && std::isfinite(l.b[k]));
  const std::vector<std::wstring> printed = prints();
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed[0], L"\n有4根杆件未能绘制");
  for (int node : {3, 4, 5, 7})
    EXPECT_THAT(printed, ::testing::Contains(::testing::HasSubstr(L"节点" + std::to_wstring(node) + L"坐标无效")))
        << node;
  EXPECT_EQ(printed.size(), 5u);
  answer({L"select all"});
  run("qbGetPartInfo");
  EXPECT_EQ(modelStore().parts.size(), 2u);

  // A line with such an end already in the drawing (from elsewhere) is left
  // out of the part, which the other lines still make.
  frame::line(0, 0, -std::numeric_limits<double>::infinity(), 0);
  const std::size_t printedBefore = prints().size();
  answer({L"select all"});
  run("qbGetPartInfo");
  EXPECT_EQ(modelStore().parts.size(), 2u);
  for (const auto& [id, part] : modelStore().parts)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(part.firstEnd[k]) && std::isfinite(part.secondEnd[k])) << id;
  ASSERT_EQ(prints().size(), printedBefore + 1);
  EXPECT_THAT(prints().back(), ::testing::HasSubstr(L"有1根线的端点坐标无效"));
}

// An export in neither code page 936 nor UTF-8 is refused before anything
// is drawn; the model loaded before stays.
TEST_F(Model, AnExportInNeitherCodePageIsRefused) {
  load();
  const std::size_t drawn = shapesOf(Shape::Line).size();
  // UTF-8 with one byte that ends no sequence: no UTF-8, and no GBK either.
  const std::string broken = os::to_utf8(os::from_gbk(readBytes(kGrid))) + "\xC0";
  ASSERT_FALSE(skarnet::multiByteUtf8(broken));
  EXPECT_GT(skarnet::invalidGbkSequences(broken), 0u);
  EXPECT_EQ(skarnet::invalidGbkSequences(readBytes(kGrid)), 0u);
  writeBytes(folder_ / "broken.txt", broken);
  act({L"path " + (folder_ / "broken.txt").wstring()});
  run("qbLoad3D3S");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_THAT(messages()[0], ::testing::StartsWith(L"错误|"));
  EXPECT_THAT(messages()[0], ::testing::HasSubstr(L"GBK"));
  EXPECT_EQ(shapesOf(Shape::Line).size(), drawn);
  EXPECT_EQ(modelStore().bars.size(), 32u);
}

// The code page is decided from the whole file: an export in code page 936
// or in UTF-8 (with or without a byte-order mark) draws the same bars on
// the same layers with the same section names, also when its only texts
// beyond ASCII are layer names whose UTF-8 bytes pass for GBK.
struct CodePageCase {
  const char* name;
  std::string (*bytes)(const std::string& gbk);
  const wchar_t* section;  // name of bar 1's section
};
void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

std::string utf8Of(const std::string& gbk) { return os::to_utf8(os::from_gbk(gbk)); }

class CodePages : public Model, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(CodePages, GiveTheSameLayersAndSections) {
  const std::string bytes = GetParam().bytes(readBytes(kGrid));
  writeBytes(folder_ / "export.txt", bytes);
  act({L"path " + (folder_ / "export.txt").wstring()});
  run("qbLoad3D3S");
  EXPECT_TRUE(messages().empty());
  const std::vector<Shape> lines = shapesOf(Shape::Line);
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0].layer, L"上弦");
  EXPECT_EQ(lines[12].layer, L"下弦");
  EXPECT_EQ(lines[31].layer, L"腹杆");
  EXPECT_EQ(modelStore().bars.at(1).sectionName.str(), GetParam().section);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, CodePages,
    ::testing::Values(
        CodePageCase{"Gbk", [](const std::string& gbk) { return gbk; }, L"热钢管60x3.5"},
        CodePageCase{"Utf8", utf8Of, L"热钢管60x3.5"},
        CodePageCase{"Utf8WithByteOrderMark", [](const std::string& gbk) { return "\xEF\xBB\xBF" + utf8Of(gbk); },
                     L"热钢管60x3.5"},
        CodePageCase{"Utf8WhoseOnlyTextsAreLayerNames",
                     [](const std::string& gbk) {
                       std::string text = utf8Of(gbk);
                       const std::string pipe = os::to_utf8(L"热钢管");
                       for (std::size_t at; (at = text.find(pipe)) != std::string::npos;)
                         text.replace(at, pipe.size(), "Pipe");
                       // The case the GBK check alone let through.
                       EXPECT_EQ(skarnet::invalidGbkSequences(text), 0u);
                       return text;
                     },
                     L"Pipe60x3.5"}),
    [](const ::testing::TestParamInfo<CodePageCase>& i) { return std::string(i.param.name); });

TEST(Utf8Check, TakesOnlyValidMultiByteUtf8) {
  EXPECT_FALSE(skarnet::multiByteUtf8("plain ASCII\n"));
  EXPECT_TRUE(skarnet::multiByteUtf8("\xE4\xB8\x8A 1\n"));
  EXPECT_TRUE(skarnet::multiByteUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(skarnet::multiByteUtf8("\xC0\x80"));          // overlong
  EXPECT_FALSE(skarnet::multiByteUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(skarnet::multiByteUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
  EXPECT_FALSE(skarnet::multiByteUtf8("\xE4\xB8"));          // cut short
  EXPECT_FALSE(skarnet::multiByteUtf8("\xC9\xCF\xCF\xD2"));  // GBK 上弦
}

TEST_F(Model, NodeInfoShowsTheNodeAtThePickedPoint) {
  load();
  answer({L"point 1000,1000,0"});
  run("qbGetNodeInfo");
  answer({L"point 1,1,0"});
  run("qbGetNodeInfo");
  EXPECT_EQ(messages(), (std::vector<std::wstring>{
                            L"杆件查询|节点编号：5\n x坐标：1000.000\n y坐标：1000.000\n z坐标：0.000\n",
                            L"杆件编号查询|没有找到\n请正确加载3D3S文件"}));
}

TEST_F(Model, BarInfoShowsTheBarOfTheSelectedLine) {
  answer({L"select window -10,-10 1010,10"});
  run("qbGetSingleBarInfo");
  EXPECT_TRUE(messages().empty()) << "no line selected";
  load();
  answer({L"select window -10,-10 1010,10"});
  run("qbGetSingleBarInfo");
  EXPECT_EQ(messages(), std::vector<std::wstring>{
                            L"杆件查询|杆件编号：1\n截面类型:1\n截面序号:1\n截面名称:热钢管60x3.5\n"});
}

TEST_F(Model, QueriesOfAnEmptyModelSayThereIsNoData) {
  answer({L"select all"});
  run("qbGetPartInfo");
  run("qbOutputTables");
  EXPECT_EQ(messages(), (std::vector<std::wstring>{L"数据错误|没有可用数据\n请确保加载正确\n",
                                                   L"数据错误|没有可用数据\n请确保加载正确\n"}));
}

// Loads the grid and records all of it as the part, seen from the top.
class Output : public Model {
 protected:
  void SetUp() override {
    Model::SetUp();
    load();
    answer({L"select all"});
    run("qbGetPartInfo");
  }
};

TEST_F(Output, PartRecordsTheBarsInThePlaneOfTheView) {
  const ModelStore& m = modelStore();
  ASSERT_EQ(m.parts.size(), 32u);
  const PartRecord& web = m.parts.at(17);  // node 10 (500, 500, -1000) to node 1 (0, 0, 0)
  EXPECT_EQ(web.firstNode, 10);
  EXPECT_EQ(web.secondNode, 1);
  EXPECT_NEAR(web.firstEnd[0], 500, 1e-9);
  EXPECT_NEAR(web.firstEnd[1], 500, 1e-9);
  EXPECT_DOUBLE_EQ(web.firstEnd[2], 0);
  EXPECT_NEAR(web.secondEnd[0], 0, 1e-9);
}

TEST_F(Output, PartIsSeenFromTheCornerOfItsSelection) {
  // One cell of the grid: its chord and web bars, corner (1000, 0, -1000).
  answer({L"select window 990,-10 2010,1010"});
  run("qbGetPartInfo");
  const ModelStore& m = modelStore();
  ASSERT_EQ(m.parts.size(), 8u);
  const PartRecord& chord = m.parts.at(2);  // node 2 (1000, 0, 0) to node 3 (2000, 0, 0)
  EXPECT_EQ(chord.firstNode, 2);
  EXPECT_NEAR(chord.firstEnd[0], 0, 1e-9);
  EXPECT_NEAR(chord.firstEnd[1], 0, 1e-9);
  EXPECT_NEAR(chord.secondEnd[0], 1000, 1e-9);
}

TEST_F(Output, DrawingsAndTablesOfTheComponent) {
  answer({L"string 网架1", L"real 1", L"int 40", L"point 0,0", L"point 5000,0", L"point 0,-5000",
          L"point 20000,-5000"});
  const std::size_t before = modelSpace().size();
  run("qbOutputTables");
  // The settings were missing: reported, created, then rewritten with the new scale.
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"错误|缺少文件或者文件错误,将使用默认值"});
  XmlNode root;
  ASSERT_TRUE(root.ReadFile(settings().wstring()));
  EXPECT_EQ(root.GetProperty(L"drawingScale"), L"1");
  EXPECT_THAT(prompts(), ::testing::Contains(L"\n-请确定绘图比例<100>: "));

  const auto title = textsWith(L"网架1节点编号图");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_DOUBLE_EQ(title[0].height, 7);
  EXPECT_DOUBLE_EQ(title[0].a[0], 1000);  // mean x of the drawn ends
  EXPECT_DOUBLE_EQ(title[0].a[1], -14);   // lowest end - 14 s
  EXPECT_EQ(textsWith(L"网架1杆件编号图").size(), 1u);
  int underlines = 0;
  for (const Shape& s : modelSpace())
    if (s.color == 100) ++underlines;
  EXPECT_EQ(underlines, 4);
  // Node numbers once each; bar numbers upright above a bar drawn to the right.
  EXPECT_EQ(textsWith(L"5").size(), 1u + 1u + 1u);  // node 5, bar 5, table row
  const auto bar1 = textsWith(L"1");
  bool upright = false;
  for (const Shape& t : bar1)
    if (t.horizontalMode == 1 && std::fabs(t.b[0] - 5500) < 1e-9 && std::fabs(t.b[1] - 0.5) < 1e-9 &&
        std::fabs(t.rotation) < 1e-12)
      upright = true;
  EXPECT_TRUE(upright);
  // Bar 7 runs upwards from (0, 0) to (0, 1000): turned by -90 degrees, 0.5 to its right.
  bool turned = false;
  for (const Shape& t : textsWith(L"7"))
    if (t.horizontalMode == 1 && std::fabs(t.b[0] - 5000.5) < 1e-9 && std::fabs(t.b[1] - 500) < 1e-9 &&
        std::fabs(std::remainder(t.rotation + 1.5707963267948966, 6.283185307179586)) < 1e-12)
      turned = true;
  EXPECT_TRUE(turned);
  // Tables: header, rows, and the section name with 圆管 for 热钢管.
  EXPECT_EQ(textsWith(L"网架1节点坐标表").size(), 1u);
  EXPECT_EQ(textsWith(L"节点Z坐标(mm)").size(), 1u);
  EXPECT_EQ(textsWith(L"-1000 ").size(), 4u);
  EXPECT_EQ(textsWith(L"圆管60x3.5").size(), 12u);
  EXPECT_EQ(textsWith(L"1225").size(), 16u);  // web bars: sqrt(500^2 + 500^2 + 1000^2)
  EXPECT_GT(modelSpace().size(), before);

  // Table layout at scale 1: columns 15, 23, 23, 23 (node table at (0, -5000))
  // and 15, 30, 23 (bar table at (20000, -5000)); rows of 5 under a header.
  auto at = [&](const std::wstring& text, double x, double y) {
    for (const Shape& t : textsWith(text))
      if (std::fabs(t.a[0] - x) < 1e-9 && std::fabs(t.a[1] - y) < 1e-9) return true;
    return false;
  };
  EXPECT_TRUE(at(L"网架1节点坐标表", 0, -4999));
  EXPECT_TRUE(at(L"节点编号", 3, -5004));
  EXPECT_TRUE(at(L"节点X坐标(mm)", 18, -5004));
  EXPECT_TRUE(at(L"节点Z坐标(mm)", 64, -5004));
  EXPECT_TRUE(at(L"1 ", 3, -5009));
  EXPECT_TRUE(at(L"2000 ", 18, -5009 - 5 * 2));  // node 3 at (2000, 0, 0)
  EXPECT_TRUE(at(L"杆件截面", 20018, -5004));
  EXPECT_TRUE(at(L"节间长度(mm)", 20048, -5004));
  EXPECT_TRUE(at(L"1000", 20048, -5009));
  std::set<long> nodeTableVerticals, barTableVerticals;
  for (const Shape& l : shapesOf(Shape::Line)) {
    if (l.a[0] != l.b[0] || l.a[1] != -5000) continue;
    EXPECT_DOUBLE_EQ(l.b[1], l.a[0] < 10000 ? -5000 - 5 * 14 : -5000 - 5 * 33);
    (l.a[0] < 10000 ? nodeTableVerticals : barTableVerticals).insert(std::lround(l.a[0]));
  }
  EXPECT_EQ(nodeTableVerticals, (std::set<long>{0, 15, 38, 61, 84}));
  EXPECT_EQ(barTableVerticals, (std::set<long>{20000, 20015, 20045, 20068}));
}

TEST_F(Output, StoredValuesEnteredLeaveTheSettingsUntouched) {
  XmlNode root(L"ScalePara");
  root.SetProperty(L"drawingScale", L"50");
  root.children.emplace_back(L"tablelines");
  root.children.back().text = L"20";
  ASSERT_TRUE(root.Save(settings().wstring()));
  const std::string bytes = readBytes(settings());
  answer({L"string A", L"none", L"none", L"cancel"});
  run("qbOutputTables");
  EXPECT_EQ(readBytes(settings()), bytes);
  EXPECT_THAT(prompts(), ::testing::Contains(L"\n-请确定绘图比例<50>: "));
  EXPECT_THAT(prompts(), ::testing::Contains(L"\n-请确定表格行数<20>: "));
}

TEST_F(Output, NodeTablesFillPagesOfTheGivenRows) {
  ModelStore& m = modelStore();
  m.parts.clear();
  m.nodes.clear();
  for (int i = 1; i <= 65; ++i) {
    m.nodes[i] = {double(i), 0, 0};
    if (i % 2 == 0) m.parts[i] = PartRecord{i - 1, i, {double(i - 1), 0, 0}, {double(i), 0, 0}};
  }
  m.parts[99] = PartRecord{64, 65, {64, 0, 0}, {65, 0, 0}};
  answer({L"string A", L"real 1", L"int 30", L"point 0,0", L"point 0,1000", L"point 0,-1000", L"cancel"});
  run("qbOutputTables");
  // Three tables of 30, 30 and 5 rows at 0, 90 and 180 to the right.
  std::map<long, int> frames;  // left edge x of each table -> its horizontal lines
  for (const Shape& l : shapesOf(Shape::Line))
    if (l.a[1] == l.b[1] && l.a[1] <= -1000 && l.b[0] - l.a[0] == 84) frames[std::lround(l.a[0])] += 1;
  EXPECT_EQ(frames, (std::map<long, int>{{0, 32}, {90, 32}, {180, 7}}));
  EXPECT_EQ(textsWith(L"节点编号").size(), 3u);
}

// A node far out (x = 1e308): its coordinate and its bar's length are
// written as reals, each its own value, never as a wrapped integer.
TEST_F(Output, FarOutNodesAndLengthsReadAsReals) {
  ModelStore& m = modelStore();
  m.parts.clear();
  m.nodes.clear();
  m.nodes[1] = {0, 0, 0};
  m.nodes[2] = {1e308, 0, 0};
  m.nodes[3] = {0, 1, 0};
  m.parts[1] = PartRecord{1, 2, {0, 0, 0}, {1, 0, 0}};
  m.parts[2] = PartRecord{3, 2, {0, 1, 0}, {1, 1, 0}};
  m.bars[1].firstPoint = {0, 0, 0};
  m.bars[1].secondPoint = {1e308, 0, 0};
  m.bars[2].firstPoint = {-1e308, 0, 0};
  m.bars[2].secondPoint = {1e308, 0, 0};
  answer({L"string A", L"real 1", L"int 30", L"point 0,0", L"point 0,1000", L"point 0,-1000",
          L"point 0,-2000"});
  run("qbOutputTables");
  EXPECT_EQ(textsWith(L"1.0e308 ").size(), 1u);  // node 2's x in the node table
  EXPECT_EQ(textsWith(L"1.0e308").size(), 1u);   // bar 1's length
  EXPECT_EQ(textsWith(L"inf").size(), 1u);       // bar 2's length: 2e308 is beyond any double
  EXPECT_TRUE(textsWith(L"-nan").empty());
  for (const Shape& t : shapesOf(Shape::Text)) EXPECT_EQ(t.text.find(L"9223372036854775"), std::wstring::npos) << t.text;
}

// A point of qbOutputTables beyond what the drawing stores is told and
// ends the command; nothing drawn lies beyond the drawing's range.
struct BasePointCase {
  const char* name;
  std::vector<std::wstring> points;
};
void PrintTo(const BasePointCase& c, std::ostream* os) { *os << c.name; }

class OutputBasePoints : public Output, public ::testing::WithParamInterface<BasePointCase> {};

TEST_P(OutputBasePoints, BeyondTheDrawingAreToldAndEndTheCommand) {
  std::vector<std::wstring> answers = {L"string A", L"real 1", L"int 30"};
  answers.insert(answers.end(), GetParam().points.begin(), GetParam().points.end());
  answer(answers);
  run("qbOutputTables");
  EXPECT_THAT(prints(), ::testing::Contains(L"\n点的坐标超出范围"));
  for (const Shape& shape : modelSpace())
    for (double c : {shape.a[0], shape.a[1], shape.a[2], shape.b[0], shape.b[1], shape.b[2]})
      EXPECT_TRUE(std::isfinite(c) && std::fabs(c) <= 1e100) << c;
}

INSTANTIATE_TEST_SUITE_P(
    Points, OutputBasePoints,
    ::testing::Values(BasePointCase{"NodeDrawing", {L"point 1e300,0"}},
                      BasePointCase{"BarDrawing", {L"point 0,0", L"point 0,-1e300"}},
                      BasePointCase{"NodeTable", {L"point 0,0", L"point 5000,0", L"point 1e300,1e300"}},
                      BasePointCase{"BarTable", {L"point 0,0", L"point 5000,0", L"point 0,-5000", L"point -1e101,0"}}),
    [](const ::testing::TestParamInfo<BasePointCase>& i) { return std::string(i.param.name); });

// Parts whose ends lie at the drawing's limit, moved further by a base
// point within it: what would lie beyond is left out and counted.
TEST_F(Output, EntitiesMovedBeyondTheDrawingAreLeftOutAndCounted) {
  ModelStore& m = modelStore();
  m.parts.clear();
  m.parts[1] = PartRecord{1, 2, {0, 0, 0}, {1e100, 0, 0}};
  m.parts[2] = PartRecord{3, 4, {0, 10, 0}, {100, 10, 0}};
  const std::size_t before = shapesOf(Shape::Line).size();
  answer({L"string A", L"real 1", L"int 30", L"point 1e100,0", L"cancel"});
  run("qbOutputTables");
  for (const Shape& shape : modelSpace())
    for (double c : {shape.a[0], shape.a[1], shape.a[2], shape.b[0], shape.b[1], shape.b[2]})
      EXPECT_TRUE(std::isfinite(c) && std::fabs(c) <= 1e100) << c;
  EXPECT_EQ(shapesOf(Shape::Line).size(), before + 2) << "the part within range and its title's underline";
  EXPECT_THAT(prints(), ::testing::Contains(::testing::HasSubstr(L"超出图形范围,未绘制")));
}

// A scale or row count out of range is told and asked for again; the value
// used is the value stored.
struct ScaleAnswerCase {
  const char* name;
  std::vector<std::wstring> answers;  // after the component name
  const wchar_t* told;
  const wchar_t* storedScale;
  const wchar_t* storedRows;
};
void PrintTo(const ScaleAnswerCase& c, std::ostream* os) { *os << c.name; }

class OutputScaleAnswers : public Output, public ::testing::WithParamInterface<ScaleAnswerCase> {};

TEST_P(OutputScaleAnswers, AreCheckedAndWhatIsUsedIsStored) {
  std::vector<std::wstring> answers = {L"string A"};
  answers.insert(answers.end(), GetParam().answers.begin(), GetParam().answers.end());
  answers.push_back(L"cancel");
  answer(answers);
  run("qbOutputTables");
  if (*GetParam().told) {
    EXPECT_THAT(prints(), ::testing::Contains(GetParam().told));
  } else {
    EXPECT_TRUE(prints().empty());
  }
  XmlNode root;
  ASSERT_TRUE(root.ReadFile(settings().wstring()));
  EXPECT_EQ(root.GetProperty(L"drawingScale"), GetParam().storedScale);
  EXPECT_EQ(root.GetNode(L"ScalePara/tablelines")->text, GetParam().storedRows);
  // The next run offers what was stored and reads it without a message.
  const std::size_t told = messages().size();
  answer({L"string A", L"none", L"none", L"cancel"});
  run("qbOutputTables");
  EXPECT_THAT(prompts(), ::testing::Contains(std::wstring(L"\n-请确定绘图比例<") + GetParam().storedScale + L">: "));
  EXPECT_EQ(messages().size(), told);
}

const wchar_t kScaleTold[] = L"\n绘图比例应在0.001到1000000000之间";
const wchar_t kRowsTold[] = L"\n表格行数应在1到1000000000之间";

INSTANTIATE_TEST_SUITE_P(
    Answers, OutputScaleAnswers,
    ::testing::Values(
        ScaleAnswerCase{"ScaleZero", {L"real 0", L"real 2", L"int 12"}, kScaleTold, L"2", L"12"},
        ScaleAnswerCase{"ScaleNegative", {L"real -5", L"real 2", L"int 12"}, kScaleTold, L"2", L"12"},
        ScaleAnswerCase{"ScaleHuge", {L"real 1e300", L"real 2", L"int 12"}, kScaleTold, L"2", L"12"},
        ScaleAnswerCase{"ScaleBeyondTheFile", {L"real 3e9", L"real 2", L"int 12"}, kScaleTold, L"2", L"12"},
        ScaleAnswerCase{"RowsZero", {L"real 2", L"int 0", L"int 12"}, kRowsTold, L"2", L"12"},
        ScaleAnswerCase{"RowsNegative", {L"real 2", L"int -3", L"int 12"}, kRowsTold, L"2", L"12"},
        ScaleAnswerCase{"ScaleBelowOne", {L"real 0.4", L"int 12"}, L"", L"0.4", L"12"}),
    [](const ::testing::TestParamInfo<ScaleAnswerCase>& i) { return std::string(i.param.name); });

// A scale below one is drawn at that scale: number texts 3 s high.
TEST_F(Output, AScaleBelowOneIsDrawnAtThatScale) {
  answer({L"string A", L"real 0.4", L"int 30", L"point 0,0", L"cancel"});
  run("qbOutputTables");
  const std::vector<Shape> texts = shapesOf(Shape::Text);
  ASSERT_FALSE(texts.empty());
  EXPECT_DOUBLE_EQ(texts[0].height, 3 * 0.4);
}

struct SettingsCase {
  const char* name;
  const char* file;  // null: no file
  int rows, scale;
  bool message;
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class Settings : public SlicingTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(Settings, ReadsCheckedValues) {
  const std::filesystem::path file = folder_ / "ScalePara.xml";
  if (GetParam().file) writeBytes(file, GetParam().file);
  int rows = 0, scale = 0;
  readScaleSettings(rows, scale);
  EXPECT_EQ(rows, GetParam().rows);
  EXPECT_EQ(scale, GetParam().scale);
  EXPECT_EQ(messages().size(), GetParam().message ? 1u : 0u);
  if (GetParam().message) {
    EXPECT_EQ(messages()[0], L"错误|缺少文件或者文件错误,将使用默认值");
  }
  EXPECT_TRUE(std::filesystem::exists(file)) << "a missing file is created";
  if (!GetParam().file) {
    // The created file holds the defaults: read again, without a message.
    int again = 0, againScale = 0;
    readScaleSettings(again, againScale);
    EXPECT_EQ(again, 30);
    EXPECT_EQ(againScale, 100);
    EXPECT_EQ(messages().size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Settings,
    ::testing::Values(
        SettingsCase{"MissingFileIsReportedThenCreatedWithDefaults", nullptr, 30, 100, true},
        SettingsCase{"BothValues", "<S drawingScale=\"50\"><x/><tablelines> 20 </tablelines></S>", 20, 50, false},
        SettingsCase{"NoRowsElementKeepsTheDefault", "<S drawingScale=\"+75\"/>", 30, 75, false},
        SettingsCase{"Malformed", "<S drawingScale=", 30, 100, true},
        SettingsCase{"NoScale", "<S other=\"1\"><tablelines>20</tablelines></S>", 30, 100, true},
        SettingsCase{"ZeroScale", "<S drawingScale=\"0\"><tablelines>20</tablelines></S>", 30, 100, true},
        SettingsCase{"NegativeRows", "<S drawingScale=\"50\"><tablelines>-3</tablelines></S>", 30, 50, true},
        SettingsCase{"RealRows", "<S drawingScale=\"50\"><tablelines>2.5</tablelines></S>", 30, 50, true},
        SettingsCase{"ScaleBeyondTheIntegerRange", "<S drawingScale=\"99999999999999999999\"/>", 30, 100, true}),
    [](const ::testing::TestParamInfo<SettingsCase>& i) { return std::string(i.param.name); });

TEST_F(SlicingTest, SettingsWriterAndReaderAgree) {
  writeBytes(folder_ / "ScalePara.xml", "<S drawingScale=\"50\"><first/><tablelines>20</tablelines></S>");
  ASSERT_TRUE(writeScaleSettings(200, 45));
  int rows = 0, scale = 0;
  readScaleSettings(rows, scale);
  EXPECT_EQ(rows, 45);
  EXPECT_EQ(scale, 200);
  EXPECT_TRUE(messages().empty());
}

// Two runs of the host read the file at their start and each change one
// value: both changes stay; a value both changed holds the last one written.
TEST_F(SlicingTest, TwoRunsKeepEachOthersSettings) {
  const std::filesystem::path file = folder_ / "ScalePara.xml";
  writeBytes(file, "<ScalePara drawingScale=\"50\" note=\"kept\"><tablelines>20</tablelines></ScalePara>");
  int firstRows = 0, secondRows = 0;
  double firstScale = 0, secondScale = 0;
  readScaleSettings(firstRows, firstScale);
  readScaleSettings(secondRows, secondScale);
  ASSERT_TRUE(changeScaleSettings(200.0, std::nullopt));  // the first run's new scale
  ASSERT_TRUE(changeScaleSettings(std::nullopt, 45));     // the second run's new row count
  int rows = 0;
  double scale = 0;
  readScaleSettings(rows, scale);
  EXPECT_EQ(rows, 45);
  EXPECT_EQ(scale, 200);
  ASSERT_TRUE(changeScaleSettings(7.5, 12));
  ASSERT_TRUE(changeScaleSettings(300.0, std::nullopt));
  readScaleSettings(rows, scale);
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(scale, 300);
  XmlNode root;
  ASSERT_TRUE(root.ReadFile(file.wstring()));
  EXPECT_EQ(root.GetProperty(L"note"), L"kept");
  EXPECT_TRUE(messages().empty());
}

// A lock file that is a link (dangling, out of the folder) is not followed
// and the file is not written without the lock.
TEST_F(SlicingTest, ALockFileThatIsALinkStopsTheWrite) {
  const std::filesystem::path file = folder_ / "ScalePara.xml";
  const std::string before = "<ScalePara drawingScale=\"50\"><tablelines>20</tablelines></ScalePara>";
  writeBytes(file, before);
  const std::filesystem::path outside = folder_ / "outside";
  std::filesystem::create_directory(outside);
  std::filesystem::create_symlink(outside / "made.lock", folder_ / "ScalePara.xml.lock");
  os::clear_notice_record();
  EXPECT_FALSE(writeScaleSettings(200, 45));
  EXPECT_EQ(readBytes(file), before);
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"错误|缺少文件或者文件错误,将使用默认值"});
  bool said = false;
  for (const std::string& n : os::notice_record()) said = said || n.find("ScalePara.xml.lock") != std::string::npos;
  EXPECT_TRUE(said);
}

// ScalePara.xml in each form it cannot be read in: the reader takes the
// defaults and says so, without hanging; the writer keeps a file that holds
// bytes (aside, or within the new document) and never writes into a FIFO, a
// device or a folder.
class SettingsDamage : public SlicingTest, public ::testing::WithParamInterface<qb_test::Damage> {};

TEST_P(SettingsDamage, IsReadAsDefaultsAndNeverReplacedWithLess) {
  using qb_test::Damage;
  const std::filesystem::path file = folder_ / "ScalePara.xml";
  const std::string good = "<ScalePara drawingScale=\"50\"><tablelines>20</tablelines></ScalePara>\n";
  const std::string otherRoot = "<Other keep=\"yes\"><part>1</part></Other>\n";
  qb_test::makeDamaged(file, GetParam(), good, otherRoot);
  const std::string before = qb_test::whatStandsAt(file);

  int rows = 0, scale = 0;
  readScaleSettings(rows, scale);
  EXPECT_EQ(rows, 30);
  EXPECT_EQ(scale, 100);
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"错误|缺少文件或者文件错误,将使用默认值"});
  EXPECT_EQ(qb_test::whatStandsAt(file), before) << "reading changes nothing";

  const bool written = writeScaleSettings(200, 45);
  const std::filesystem::path kept = file.string() + ".damaged";
  switch (GetParam()) {
    case Damage::cut_short:
      ASSERT_TRUE(written);
      EXPECT_EQ(readBytes(kept), before);
      ASSERT_EQ(messages().size(), 2u);
      EXPECT_EQ(messages()[1], L"提示|ScalePara.xml 无法读取，原文件已保留为 " + kept.wstring() + L"，将写入新文件");
      break;
    case Damage::wrong_root: {
      // Written back with the values added: what it held stays in it.
      ASSERT_TRUE(written);
      XmlNode root;
      ASSERT_TRUE(root.ReadFile(file.wstring()));
      EXPECT_EQ(root.GetProperty(L"keep"), L"yes");
      EXPECT_EQ(root.GetNode(L"Other/part")->text, L"1");
      EXPECT_FALSE(std::filesystem::exists(kept));
      EXPECT_EQ(messages().size(), 1u);
      break;
    }
    default:
      EXPECT_FALSE(written);
      EXPECT_EQ(qb_test::whatStandsAt(file), before);
      EXPECT_FALSE(std::filesystem::exists(kept));
      EXPECT_EQ(messages().back(), L"错误|缺少文件或者文件错误,将使用默认值");
      return;
  }
  readScaleSettings(rows, scale);
  EXPECT_EQ(rows, 45);
  EXPECT_EQ(scale, 200);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsDamage, ::testing::ValuesIn(qb_test::allDamages()),
                         [](const auto& i) { return qb_test::damageName(i.param); });

}  // namespace
