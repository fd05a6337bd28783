// The plug-in entry and the commands that work on the drawing alone: table
// columns, braces over chord layers and bolt angles.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "BoltAngle.h"
#include "Braces.h"
#include "BridgeHandles.h"
#include "DunvaleCurveEntities.h"
#include "DunvaleDatabase.h"
#include "DunvaleEditor.h"
#include "DunvaleEntityCurve.h"
#include "DunvaleMatrix.h"
#include "DunvaleObjects.h"
#include "DunvalePolylines.h"
#include "DunvaleSymbolTables.h"
#include "DunvaleTextsBlocks.h"
#include "DunvalePlugin.h"
#include "FrameDrawing.h"
#include "SlicingTestSupport.h"
#include "TableColumns.h"
#include "cad/cad.h"
#include "os/codepage.h"

// The plug-in's entry, declared here with C linkage so the test can send it load and unload
// messages directly.
DUNVALE_EXTERN_C int DunvaleEntry(int message, int reserved);

namespace {

using namespace slicing_test;
using skarnet::IdSet;

// The fifteen global command names, in the order they are expected to appear under group
// "MyGroupX".
const char* const kCommandNames[] = {
    "qbGetNodeInfo",  "qbTableColumnTotal", "qbTableColumnCompute", "qbGetSingleBarInfo",
    "qbLoad3D3S",     "qbOutputTables",     "qbGetPartInfo",        "qbBoltAngle",
    "qbGenerateBraces", "qbTableColumnDel", "qbBraces",             "qbSkarnet",
    "qbBarProcess",   "qbSphereProecess",   "testX"};

using Commands = CommandTest;

// Only entries of group "MyGroupX" are collected, and each must have equal local and global names
// and flags 2. After the final load message, the host's whole table holds exactly as many commands
// as the group did, so reloading does not add a second copy.
TEST_F(Commands, EntryRegistersTheFifteenCommandsInOrderAndRemovesThem) {
  std::vector<std::string> names;
  for (const cad::CommandEntry& e : cad::host().commands().commands()) {
    if (e.group != "MyGroupX") continue;
    names.push_back(e.globalName);
    EXPECT_EQ(e.localName, e.globalName);
    EXPECT_EQ(e.flags, 2) << e.globalName;
  }
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kCommandNames), std::end(kCommandNames)));
  EXPECT_EQ(DunvaleEntry(DUNVALE_MSG_UNLOAD, 0), 1);
  EXPECT_FALSE(cad::host().commands().hasGroup("MyGroupX"));
  // Removing again, and any other message, still answers true.
  EXPECT_EQ(DunvaleEntry(DUNVALE_MSG_UNLOAD, 0), 1);
  EXPECT_EQ(DunvaleEntry(DUNVALE_MSG_DRAWING_LOADED, 0), 1);
  EXPECT_EQ(DunvaleEntry(DUNVALE_MSG_LOAD, 0), 1);
  EXPECT_EQ(cad::host().commands().commands().size(), names.size());
}

// Table columns ------------------------------------------------------------------

TEST_F(Commands, DeletingAColumnErasesItsTextsAndClosesTheGap) {
  // Answers "select all" and column 2. The column's header "长度" and value "12.4" go away, and
  // "2.5" moves from 3300 (where it stays when deletion is refused, below) to 1800, a shift of
  // 1500. Column 1's "1" stays at 300, the verticals become 0, 1500 and 3000, and every horizontal
  // ends at 3000.
  frame::drawnTable();
  answer({L"select all", L"int 2"});
  run("qbTableColumnDel");
  EXPECT_TRUE(textsWith(L"长度").empty());
  EXPECT_TRUE(textsWith(L"12.4").empty());
  ASSERT_EQ(textsWith(L"2.5").size(), 1u);
  EXPECT_DOUBLE_EQ(textsWith(L"2.5")[0].a[0], 1800);
  EXPECT_DOUBLE_EQ(textsWith(L"1")[0].a[0], 300);
  std::vector<double> verticals;
  for (const Shape& l : shapesOf(Shape::Line)) {
    if (std::fabs(l.a[0] - l.b[0]) < 1e-6) verticals.push_back(l.a[0]);
    else EXPECT_DOUBLE_EQ(std::max(l.a[0], l.b[0]), 3000);
  }
  std::sort(verticals.begin(), verticals.end());
  EXPECT_EQ(verticals, (std::vector<double>{0, 1500, 3000}));
}

// Column 4 lies past the table, so the entity count of model space must not change.
TEST_F(Commands, ColumnsBeyondTheTableChangeNothing) {
  frame::drawnTable();
  const std::size_t before = modelSpace().size();
  answer({L"select all", L"int 4"});
  run("qbTableColumnDel");
  EXPECT_EQ(modelSpace().size(), before);
}

// Walks the "X" selection set, opening each entity for read. The first line starting at x 1500
// stays open and every other entity is closed at once; every entity's id cell goes into table.
// deleteColumn is then called directly, and because that border cannot be opened for writing, no
// text is erased or moved.
TEST_F(Commands, ATableWhoseBorderCannotBeWrittenIsLeftWhole) {
  frame::drawnTable();
  // The left border of column 2 (x = 1500) is held open for reading.
  IdSet table;
  cad::Object* held = nullptr;
  cad::Database* db = cad::host().workingDatabase();
  long ss[2];
  ASSERT_EQ(cad::host().editor().ssGet("X", nullptr, nullptr, nullptr, ss), cad::kNormal);
  long n = 0;
  cad::host().editor().ssLength(ss, n);
  for (long i = 0; i < n; ++i) {
    long name[2];
    cad::host().editor().ssName(ss, i, name);
    ObjectIdHandle cell = nullptr;
    ASSERT_TRUE(GetObjectId(&cell, name));
    cad::ObjectId id;
    cad::host().editor().objectId(name, id);
    cad::Object* o = nullptr;
    if (db->open(id, cad::OpenMode::Read, o) == cad::Status::Ok) {
      auto* line = dynamic_cast<cad::Line*>(o);
      if (line && std::fabs(line->startPointValue().x - 1500) < 1e-9 && !held) held = o;
      else o->close();
    }
    table.insert(skarnet::IdCell(cell));
  }
  cad::host().editor().ssFree(ss);
  ASSERT_NE(held, nullptr);
  const std::size_t before = textsWith(L"12.4").size();
  skarnet::deleteColumn(table, 2);
  // The held line is closed only after deleteColumn returns, so the column's border stays open for
  // the whole call.
  held->close();
  EXPECT_EQ(textsWith(L"12.4").size(), before);
  EXPECT_DOUBLE_EQ(textsWith(L"2.5")[0].a[0], 3300);
}

// The window covers column 2's cells; S with 1 subtracts 1, so 12.4 becomes 11.4 and is written
// "11". Each rewritten text gets color 11 and horizontal mode 2. The header and the non-numeric "5
// m" are left as they are.
TEST_F(Commands, ComputeRoundsHalfAwayFromZeroAndMarksTheTexts) {
  frame::drawnTable();
  answer({L"select window 1400,-60100 3100,-62100", L"keyword S", L"real 1"});
  run("qbTableColumnCompute");
  ASSERT_EQ(textsWith(L"11").size(), 1u);
  const Shape t = textsWith(L"11")[0];
  EXPECT_EQ(t.color, 11);
  EXPECT_EQ(t.horizontalMode, 2);
  EXPECT_EQ(textsWith(L"-4").size(), 1u);   // -2.7 - 1 = -3.7
  EXPECT_EQ(textsWith(L"5 m").size(), 1u);  // not a number: left alone
  EXPECT_EQ(textsWith(L"长度").size(), 1u);
}

// D with 0 is refused outright, so even 12.4 is unchanged.
TEST_F(Commands, DivisionByZeroChangesNothing) {
  frame::drawnTable();
  answer({L"select all", L"keyword D", L"real 0"});
  run("qbTableColumnCompute");
  EXPECT_EQ(textsWith(L"12.4").size(), 1u);
}

TEST(ColumnValues, RoundHalfAwayFromZero) {
  struct Case {
    double x;
    wchar_t op;
    double v;
    long long r;
  };
  // Traced: 12.4−1 = 11.4 → 11; −2.5×1 → −3 and 2.5×1 → 3 (halves away from zero); −2.7+0 → −3;
  // 7/2 = 3.5 → 4 and −7/2 → −4.
  const Case cases[] = {{12.4, L'S', 1, 11}, {-2.7, L'S', 1, -4}, {-2.5, L'M', 1, -3}, {2.5, L'M', 1, 3},
                        {-2.7, L'A', 0, -3}, {7, L'D', 2, 4},     {-7, L'D', 2, -4}};
  for (const Case& c : cases) EXPECT_EQ(skarnet::computeColumnValue(c.x, c.op, c.v), c.r) << c.x << " " << c.v;
}

// Values without an integer form (beyond the long long range) are written as
// reals, never as a wrapped integer; the conversions near the range's ends
// stay defined (the sanitizer build checks that too). A result that is no
// number (inf, nan) has no text: the cell stays as it was.
TEST(ColumnValues, ValuesBeyondTheIntegerRangeReadAsReals) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x;
    wchar_t op;
    double v;
    const wchar_t* text;  // null: refused
  };
  // 1e300+1 stays 1e300 and −1e300×10 = −1e301, both written as reals. 1e308×10 overflows to inf
  // and is refused. 9223372036854775807.0 is stored as 2^63, one past the long long range, so it
  // reads "9.223e18". −2^63 and 2^63−1024 (the largest double below 2^63) are in range and written
  // as integers.
  const Case cases[] = {{1e300, L'A', 1, L"1.0e300"},
                        {-1e300, L'M', 10, L"-1.0e301"},
                        {1e308, L'M', 10, nullptr},
                        {inf, L'S', 1, nullptr},
                        {nan, L'A', 1, nullptr},
                        {9223372036854775807.0, L'A', 0, L"9.223e18"},
                        {-9223372036854775808.0, L'A', 0, L"-9223372036854775808"},
                        {9223372036854774784.0, L'A', 0, L"9223372036854774784"},
                        {12.4, L'S', 1, L"11"}};
  for (const Case& c : cases) {
    const std::optional<std::wstring> text = skarnet::computeColumnText(c.x, c.op, c.v);
    if (c.text) {
      EXPECT_EQ(text, std::wstring(c.text)) << c.x << " " << c.v;
    } else {
      EXPECT_FALSE(text) << c.x << " " << c.v;
    }
  }
  // The integer form is empty both for a finite value beyond the range and for nan.
  EXPECT_FALSE(skarnet::computeColumnValue(1e300, L'A', 1));
  EXPECT_FALSE(skarnet::computeColumnValue(nan, L'A', 1));
  // Totals follow the same split: infinities and nan give no text. 1e19 is past the integer range
  // and reads as a real, while −4e18 is an integer and, like every integer total, ends with a
  // blank.
  EXPECT_EQ(skarnet::totalText(1e300), L"1.0e300");
  EXPECT_FALSE(skarnet::totalText(inf));
  EXPECT_FALSE(skarnet::totalText(-inf));
  EXPECT_FALSE(skarnet::totalText(nan));
  EXPECT_EQ(skarnet::totalText(1e19), L"1.0e19");
  EXPECT_EQ(skarnet::totalText(-4e18), L"-4000000000000000000 ");
}

// Cells and totals are worked out as a drafter does: a value a little below
// its decimal (arithmetic noise) is its decimal before it is rounded or cut.
TEST(ColumnValues, NoiseBelowTheDecimalIsNotShown) {
  // 0.7/0.2 is 3.4999999999999996 in doubles; it is taken as 3.5 and rounded away to 4. 0.7−0.2 =
  // 0.49999999999999994 is taken as 0.5 and gives 1. The three-term sum is taken as 3, and 1.0005
  // as 1.0005 before it is cut to "1.001".
  EXPECT_EQ(skarnet::computeColumnText(0.7, L'D', 0.2), L"4");   // 3.4999999999999996
  EXPECT_EQ(skarnet::computeColumnValue(0.7, L'D', 0.2), 4);
  EXPECT_EQ(skarnet::computeColumnText(0.7, L'S', 0.2), L"1");   // 0.49999999999999994
  EXPECT_EQ(skarnet::totalText(0.3 + 2.3 + 0.4), L"3 ");         // 2.9999999999999996
  EXPECT_EQ(skarnet::totalText(1.0005), L"1.001");                // 1.000499999...
  EXPECT_EQ(skarnet::totalText(123450.5), L"1.235e05");
}

TEST_F(Commands, ComputeKeepsAHugeCellReadable) {
  frame::drawnTable();
  // Two extra cells below the table: "1e300", which stays finite after adding 1, and "inf", which
  // gives no number.
  frame::text(3000, -70000, L"1e300", L"0", 200);
  frame::text(3000, -70500, L"inf", L"0", 200);
  answer({L"select window 2900,-69000 4600,-71000", L"keyword A", L"real 1"});
  run("qbTableColumnCompute");
  EXPECT_EQ(textsWith(L"1.0e300").size(), 1u);
  EXPECT_EQ(textsWith(L"inf").size(), 1u) << "the cell that is no number stays as it was";
  EXPECT_TRUE(textsWith(L"-9223372036854775808").empty());
  // One printed line counts the cells left unchanged because their result was out of range; here
  // that count is one.
  EXPECT_THAT(prints(), ::testing::Contains(std::wstring(L"\n有1个数值的结果超出范围，未改动")));
  answer({L"select window 2900,-69000 4600,-71000", L"point 10,20"});
  // The same window summed includes inf, so no total text is written and a separate message is
  // printed instead.
  run("qbTableColumnTotal");
  EXPECT_EQ(textsWith(L"inf").size(), 1u) << "no total reads inf";
  EXPECT_THAT(prints(), ::testing::Contains(std::wstring(L"\n合计超出范围，未生成文本")));
}

TEST(ColumnValues, NumericTextsAreWholeNumbers) {
  // The whole text must be a number, with blanks around it allowed; "−2.5e1" is −25, while "5 m"
  // and the empty text give no value.
  EXPECT_EQ(skarnet::numericValue(L" 3 "), 3);
  EXPECT_EQ(skarnet::numericValue(L"-2.5e1"), -25);
  EXPECT_FALSE(skarnet::numericValue(L"5 m"));
  EXPECT_FALSE(skarnet::numericValue(L""));
  EXPECT_EQ(skarnet::totalText(6.5), L"6.5");
  EXPECT_EQ(skarnet::totalText(0.125), L"0.125");
  EXPECT_EQ(skarnet::totalText(3), L"3 ");
  EXPECT_EQ(skarnet::totalText(-2), L"-2 ");
}

TEST_F(Commands, TotalWritesTheSumAtThePickedPoint) {
  frame::drawnTable();
  // The window takes column 3's cells; their sum, 6.5, is written at the picked point 10,20 with
  // height 300 and color 11.
  answer({L"select window 2900,-60500 4600,-62100", L"point 10,20"});
  run("qbTableColumnTotal");
  ASSERT_EQ(textsWith(L"6.5").size(), 1u);
  const Shape t = textsWith(L"6.5")[0];
  EXPECT_DOUBLE_EQ(t.a[0], 10);
  EXPECT_DOUBLE_EQ(t.a[1], 20);
  EXPECT_DOUBLE_EQ(t.height, 300);
  EXPECT_EQ(t.color, 11);
}

// A point or height beyond what the drawing stores is told as the tool
// commands tell it and ends the command: nothing is drawn that could not be
// saved.
struct OutOfRangeCase {
  // drawing sets up the drawing, answers are the scripted prompt replies, and command is the
  // command's global name.
  const char* name;
  void (*drawing)();
  std::vector<std::wstring> answers;
  const char* command;
};
void PrintTo(const OutOfRangeCase& c, std::ostream* os) { *os << c.name; }

class OutOfRange : public Commands, public ::testing::WithParamInterface<OutOfRangeCase> {};

// Each case must print the out-of-range line and leave the model-space entity count as it was
// before the command ran.
TEST_P(OutOfRange, IsToldAndDrawsNothing) {
  GetParam().drawing();
  const std::size_t before = modelSpace().size();
  answer(GetParam().answers);
  run(GetParam().command);
  EXPECT_THAT(prints(), ::testing::Contains(L"\n点的坐标超出范围"));
  EXPECT_EQ(modelSpace().size(), before);
}

// Both a huge value (1e300) and a very low one (−1e101) are refused, for the total's picked point
// as well as for the brace height.
INSTANTIATE_TEST_SUITE_P(
    Commands, OutOfRange,
    ::testing::Values(
        OutOfRangeCase{"TotalAtAFarPoint", frame::drawnTable,
                       {L"select window 2900,-60500 4600,-62100", L"point 1e300,20"}, "qbTableColumnTotal"},
        OutOfRangeCase{"TotalBelowTheRange", frame::drawnTable,
                       {L"select window 2900,-60500 4600,-62100", L"point 10,-1e101"}, "qbTableColumnTotal"},
        OutOfRangeCase{"BraceHeight", [] { frame::chordGrids(); },
                       {L"select window -1,99999 2001,102001", L"real 1e300"}, "qbBraces"},
        OutOfRangeCase{"BraceHeightBelow", [] { frame::chordGrids(); },
                       {L"select window -1,99999 2001,102001", L"real -1e101"}, "qbBraces"}),
    [](const ::testing::TestParamInfo<OutOfRangeCase>& i) { return std::string(i.param.name); });

// A cell far out with a height that is storable by itself: an apex beyond
// the drawing's range gives the cell no braces.
TEST_F(Commands, AnApexBeyondTheDrawingsRangeGivesNoBraces) {
  // Calls whose first argument is 1 pass one vertex of a cell, and a call with 0 ends the cell.
  // With every vertex at z 1e100 and a height of 1e100, the apex is at 2e100 and nothing is drawn;
  // with a height of −1e100, the apex falls to z 0 and the cell's four lines are drawn.
  skarnet::braceHeight = 1e100;
  const double v[4][3] = {{0, 0, 1e100}, {1, 0, 1e100}, {1, 1, 1e100}, {0, 1, 1e100}};
  for (const auto& p : v) skarnet::braceCellCallback(1, p[0], p[1], p[2], 0);
  skarnet::braceCellCallback(0, 0, 0, 0, 0);
  EXPECT_TRUE(modelSpace().empty());
  skarnet::braceHeight = -1e100;
  for (const auto& p : v) skarnet::braceCellCallback(1, p[0], p[1], p[2], 0);
  skarnet::braceCellCallback(0, 0, 0, 0, 0);
  EXPECT_EQ(modelSpace().size(), 4u) << "down to z = 0: drawn";
}

// Braces -------------------------------------------------------------------------

struct BraceCase {
  const char* name;
  const wchar_t* keyword;
  double apexZ;
};
void PrintTo(const BraceCase& c, std::ostream* os) { *os << c.name; }

class Braces : public Commands, public ::testing::WithParamInterface<BraceCase> {};

// Height 1000 over four chord cells gives 16 new lines, four from each cell's corners. Each line
// ends at its cell's centre, and the apex z is +1000 up or −1000 down; the lowercase "d" is taken
// as down.
TEST_P(Braces, PyramidOverEveryCell) {
  frame::chordGrids();
  const std::size_t before = shapesOf(Shape::Line).size();
  answer({L"select window -1,99999 2001,102001", L"real 1000", GetParam().keyword});
  run("qbBraces");
  const std::vector<Shape> lines = shapesOf(Shape::Line);
  ASSERT_EQ(lines.size(), before + 16);
  std::map<std::pair<long, long>, int> apexes;
  for (std::size_t i = before; i < lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(lines[i].b[2], GetParam().apexZ);
    apexes[{std::lround(lines[i].b[0]), std::lround(lines[i].b[1])}] += 1;
  }
  EXPECT_EQ(apexes, (std::map<std::pair<long, long>, int>{
                        {{500, 100500}, 4}, {{1500, 100500}, 4}, {{500, 101500}, 4}, {{1500, 101500}, 4}}));
}

INSTANTIATE_TEST_SUITE_P(Directions, Braces,
                         ::testing::Values(BraceCase{"Up", L"keyword U", 1000},
                                           BraceCase{"DownLowerCase", L"keyword d", -1000}),
                         [](const ::testing::TestParamInfo<BraceCase>& i) { return std::string(i.param.name); });

// The first three vertices lie on y = 0, so the cell draws nothing even though its fourth vertex
// is off that line.
TEST_F(Commands, ACellWithCollinearFirstVerticesDrawsNothing) {
  skarnet::braceHeight = 1000;
  const double v[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
  for (const auto& p : v) skarnet::braceCellCallback(1, p[0], p[1], p[2], 0);
  skarnet::braceCellCallback(0, 0, 0, 0, 0);
  EXPECT_TRUE(modelSpace().empty());
  // A clockwise cell gives the apex above as well.
  const double w[3][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  for (const auto& p : w) skarnet::braceCellCallback(1, p[0], p[1], p[2], 0);
  skarnet::braceCellCallback(0, 0, 0, 0, 0);
  ASSERT_EQ(shapesOf(Shape::Line).size(), 3u);
  EXPECT_DOUBLE_EQ(shapesOf(Shape::Line)[0].b[2], 1000);
}

TEST_F(Commands, NodesOfChordLayerTwoJoinTheCornersOfTheirCell) {
  frame::chordGrids();
  const std::size_t before = shapesOf(Shape::Line).size();
  // The second answer is a crossing selection of the second chord layer's nodes; all 16 new lines
  // end at z −500.
  answer({L"select window -1,99999 2001,102001", L"select crossing 2900,102900 3400,103100"});
  run("qbGenerateBraces");
  const std::vector<Shape> lines = shapesOf(Shape::Line);
  ASSERT_EQ(lines.size(), before + 16);
  for (std::size_t i = before; i < lines.size(); ++i) EXPECT_DOUBLE_EQ(lines[i].b[2], -500);
}

// Bolt angles --------------------------------------------------------------------

TEST_F(Commands, BoltAnglesCountFromTheReferenceBar) {
  frame::boltedSpheres();
  answer({L"select all"});
  run("qbBoltAngle");
  std::map<std::wstring, std::vector<Shape>> byText;
  // Only color-3 texts are angle labels, grouped by their text. Each label's b holds the point
  // checked below.
  for (const Shape& t : shapesOf(Shape::Text))
    if (t.color == 3) byText[t.text].push_back(t);
  // Clockwise sphere: +x 0, +y 270, -x 180; anticlockwise (red arc): +y 90.
  ASSERT_EQ(byText[L"0%%d"].size(), 2u);
  ASSERT_EQ(byText[L"270%%d"].size(), 1u);
  ASSERT_EQ(byText[L"180%%d"].size(), 2u);
  ASSERT_EQ(byText[L"90%%d"].size(), 1u);
  EXPECT_NEAR(byText[L"270%%d"][0].b[0], 100000, 1e-9);
  EXPECT_NEAR(byText[L"270%%d"][0].b[1], 140, 1e-9);
  EXPECT_NEAR(byText[L"90%%d"][0].b[0], 100600, 1e-9);
  // The 180 label's rotation must equal 1.5π modulo 2π; remainder folds the difference into [−π,
  // π] so that any whole turn counts as equal.
  EXPECT_NEAR(std::remainder(byText[L"180%%d"][0].rotation - 1.5 * 3.141592653589793, 6.283185307179586), 0, 1e-9);
}

TEST(BoltAngleTexts, DegreesAndMinutes) {
  // Minutes are the fraction ×60, rounded with carry: 0.99×60 = 59.4 gives 59′. 0.9999×60 = 59.994
  // rounds to 60, which carries to 45 with no minutes, and 0.5 gives 30′.
  EXPECT_EQ(skarnet::boltAngleText(44.99), L"44%%d59'");
  EXPECT_EQ(skarnet::boltAngleText(44.9999), L"45%%d");
  EXPECT_EQ(skarnet::boltAngleText(45.5), L"45%%d30'");
  // No defined conversion for these: the real form.
  EXPECT_EQ(skarnet::boltAngleText(std::nan("")), L"nan%%d");
  EXPECT_EQ(skarnet::boltAngleText(1e300), L"1.0e300%%d");
  EXPECT_EQ(skarnet::boltAngleText(0), L"0%%d");
  EXPECT_DOUBLE_EQ(skarnet::boltTextRotation({0, 0, 1}), 0);
}

}  // namespace

namespace {

// Every command left at each of its prompts: nothing stays behind (the
// fixture checks selection sets, id cells and open objects at the end).
struct CancelCase {
  // name is the case's suffix, command is the global name to run, and answers are the replies
  // given before the command is left.
  const char* name;
  const char* command;
  std::vector<std::wstring> answers;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelRoads : public slicing_test::CommandTest, public ::testing::WithParamInterface<CancelCase> {};

// Both the table and the bolted spheres are drawn so that every command finds something to select.
// The body asserts nothing itself; cases with an empty answer list run a dialog command with
// nothing scripted for it.
TEST_P(CancelRoads, LeaveNothingBehind) {
  frame::drawnTable();
  frame::boltedSpheres();
  answer(GetParam().answers);
  run(GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CancelRoads,
    ::testing::Values(CancelCase{"ColumnDelAtColumn", "qbTableColumnDel", {L"select all", L"cancel"}},
                      CancelCase{"ColumnComputeAtKeyword", "qbTableColumnCompute", {L"select all", L"cancel"}},
                      CancelCase{"ColumnComputeAtValue", "qbTableColumnCompute", {L"select all", L"keyword A", L"cancel"}},
                      CancelCase{"ColumnTotalAtPoint", "qbTableColumnTotal", {L"select all", L"cancel"}},
                      CancelCase{"BracesAtHeight", "qbBraces", {L"select all", L"cancel"}},
                      CancelCase{"BracesAtDirection", "qbBraces", {L"select all", L"real 10", L"cancel"}},
                      CancelCase{"GenerateBracesAtSecondLayer", "qbGenerateBraces", {L"select all", L"cancel"}},
                      CancelCase{"BarInfoOfATextWithoutModel", "qbGetSingleBarInfo", {L"select all"}},
                      CancelCase{"PartInfoWithoutModel", "qbGetPartInfo", {L"select all"}},
                      CancelCase{"NodeInfoAtPoint", "qbGetNodeInfo", {L"cancel"}},
                      CancelCase{"BoltAngleAtSelection", "qbBoltAngle", {L"cancel"}},
                      CancelCase{"NewSliceDialogCancelled", "qbSkarnet", {}},
                      CancelCase{"BarProcessDialogCancelled", "qbBarProcess", {}},
                      CancelCase{"SphereProcessDialogCancelled", "qbSphereProecess", {}}),
    [](const ::testing::TestParamInfo<CancelCase>& i) { return std::string(i.param.name); });

}  // namespace
