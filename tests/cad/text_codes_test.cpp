// Text control codes: shown as their characters in pictures, measured as one
// character (toggles as none), kept as typed in saved drawings. Multiline
// texts' format codes: applied in pictures, never shown.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "cad/surfacecontext.h"
#include "fixture.h"
#include "gfx/RecordingSurface.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::gbk;
using cadtest::kEps;

namespace fs = std::filesystem;

namespace {

struct CodeCase {
  std::string name;
  std::string typed;   // as stored (GBK)
  std::wstring shown;  // as a CAD program shows it
  bool underline;
  bool overline;
  double ems;          // the metric's width in ems
};

const CodeCase kCodes[] = {
    {"Degree", "45%%d", L"45\u00B0", false, false, 1.5},
    {"DegreeUpper", "90%%D", L"90\u00B0", false, false, 1.5},
    {"Diameter", "%%c20", L"\u03A620", false, false, 1.5},
    {"PlusMinus", "%%p0.5", L"\u00B10.5", false, false, 2.0},
    {"Percent", "50%%%", L"50%", false, false, 1.5},
    {"Underlined", "%%uAB%%u", L"AB", true, false, 1.0},
    {"Overlined", "x%%oCD", L"xCD", false, true, 1.5},
    {"PlainPercentStays", "5% and %%z", L"5% and %%z", false, false, 5.0},
    {"Chinese", "\xD6\xD0%%c12", L"\u4E2D\u03A612", false, false, 2.5},
    // Characters the code page lacks, held as escapes: one character each.
    {"Escape", "\\U+00D820", L"\u00D820", false, false, 1.5},
    {"EscapeOfAWideCharacter", "\\u+9f8dA", L"\u9F8DA", false, false, 1.5},
    {"NotAnEscape", "\\U+12G4", L"\\U+12G4", false, false, 3.5},
    // A character above U+FFFF is the escapes of its two UTF-16 units.
    {"EscapesOfAPair", "\\U+D83D\\U+DE00!", L"\U0001F600!", false, false, 1.5},
    {"LoneSurrogateEscape", "\\U+DE00!", L"\uFFFD!", false, false, 1.5},
    // A typed escape, its backslash held as an escape.
    {"TypedEscape", "\\U+005CU+0041", L"\\U+0041", false, false, 3.5},
};

class TextCodesTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TextCodesTest, PictureShowsTheCharacters) {
  const CodeCase& c = GetParam();
  gfx::RecordingSurface surface(400, 200);
  Matrix3d toDevice = Matrix3d::scaling(10);
  SurfaceContext ctx(surface, toDevice);
  ctx.text({2, 10, 0}, {1, 0, 0}, 2.5, 1.0, c.typed);
  std::wstring drawn;
  for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::String)) drawn += r.text;
  EXPECT_EQ(drawn, c.shown);
  // Under- and overlines: straight lines below the base line or above the
  // top of the letters (the text is 25 pixels high, drawn upwards from 0).
  bool under = false, over = false;
  for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::Line)) {
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_NEAR(r.points[0].y, r.points[1].y, kEps);
    if (r.points[0].y > 0) under = true;
    if (r.points[0].y < -25) over = true;
  }
  EXPECT_EQ(under, c.underline);
  EXPECT_EQ(over, c.overline);
}

TEST_P(TextCodesTest, ExtentsCountShownCharacters) {
  TextStyleSpec s;
  s.textSize = 2;
  double w, h;
  TextEngine().extents(s, GetParam().typed, -1, false, w, h);
  EXPECT_NEAR(w, 2 * GetParam().ems, kEps);
  EXPECT_NEAR(h, 2, kEps);
}

INSTANTIATE_TEST_SUITE_P(Codes, TextCodesTest, ::testing::ValuesIn(kCodes),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

class TextCodesFileTest : public CadTest {};

// The codes are the file's text: CAD programs read and show them themselves.
TEST_F(TextCodesFileTest, SavedDrawingKeepsTheCodes) {
  append(new Text({0, 0, 0}, "%%c20%%p0.5", ObjectId(), 2.5, 0));
  append(new AlignedDimension({0, 10, 0}, {30, 10, 0}, {0, 15, 0}, "%%uL=30%%u"));
  fs::path file = fs::temp_directory_path() /
                  ("qbcad_codes_" + std::to_string(::getpid()) + ".dxf");
  ASSERT_TRUE(db()->saveDxf(file.string()));
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  EXPECT_NE(all.find("\n%%c20%%p0.5"), std::string::npos);
  EXPECT_NE(all.find("%%uL=30%%u"), std::string::npos);
  EXPECT_EQ(all.find("\xA6\xB5"), std::string::npos);
}

// Multiline texts' format codes ------------------------------------------------------------

// A multiline text of height 2.5 at (2, 30) drawn on a recording surface of
// 10 pixels a unit, y downwards (y = 400 - 10 y).
struct DrawnMText {
  gfx::RecordingSurface surface{800, 400};
  std::vector<gfx::Record> strings, lines;
  explicit DrawnMText(const std::string& contents) {
    Matrix3d toDevice;
    toDevice.m[0][0] = 10;
    toDevice.m[1][1] = -10;
    toDevice.m[1][3] = 400;
    SurfaceContext ctx(surface, toDevice);
    MText m;
    m.setLocation({2, 30, 0});
    m.setTextHeight(2.5);
    m.setContents(contents);
    m.draw(ctx);
    strings = surface.RecordsOf(gfx::RecordKind::String);
    for (const gfx::Record& r : surface.Records())
      if (r.kind == gfx::RecordKind::Line || r.kind == gfx::RecordKind::Lines) lines.push_back(r);
  }
  std::vector<std::wstring> texts() const {
    std::vector<std::wstring> out;
    for (const gfx::Record& r : strings) out.push_back(r.text);
    return out;
  }
  // The device point a string's base line starts at.
  static gfx::PointF origin(const gfx::Record& r) { return r.transform.Apply({0, 0}); }
};

struct MTextCodeCase {
  std::string name;
  std::string contents;  // GBK
  std::vector<std::wstring> shown;
};

class MTextCodesTest : public CadTest, public ::testing::WithParamInterface<MTextCodeCase> {};

TEST_P(MTextCodesTest, CodesAreNeverShown) {
  EXPECT_EQ(DrawnMText(GetParam().contents).texts(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MTextCodesTest,
    ::testing::Values(
        MTextCodeCase{"Font", gbk(L"{\\fSimSun|b1|i0|c134|p2;钢梁}GL-1"), {L"钢梁", L"GL-1"}},
        MTextCodeCase{"FontFile", "\\Fromans.shx;A", {L"A"}},
        MTextCodeCase{"Colours", gbk(L"\\C1;红\\C256;色\\c16711680;蓝"), {L"红", L"色", L"蓝"}},
        MTextCodeCase{"Heights", "a\\H2x;b\\H2.5;c", {L"a", L"b", L"c"}},
        MTextCodeCase{"Widths", "\\W0.5;n\\W1x;w", {L"n", L"w"}},
        // The lower part, then the upper one.
        MTextCodeCase{"Fraction", "D=\\S1/2; mm", {L"D=", L"2", L"1", L" mm"}},
        MTextCodeCase{"Tolerance", "20{\\H0.7x;\\S+0.1^ -0.2;}", {L"20", L"-0.2", L"+0.1"}},
        MTextCodeCase{"NotStacked", "\\S12;", {L"12"}},
        MTextCodeCase{"UnderAndOverline", "\\Lab\\l c \\Od\\o", {L"ab", L" c ", L"d"}},
        MTextCodeCase{"Breaks", "a\\Pb\\Nc\\Xd\ne", {L"a", L"b", L"c", L"d", L"e"}},
        MTextCodeCase{"Groups", "{\\C3;{\\H2x;big}mid}end", {L"big", L"mid", L"end"}},
        MTextCodeCase{"TakenOut", "\\A1;\\Q15;\\T1.5;\\pxi-3,l3,t3;x\\~y\\Kk\\k", {L"x yk"}},
        MTextCodeCase{"Literals", "\\\\ \\{b\\}", {L"\\ {b}"}},
        MTextCodeCase{"Carets", "a^Ib^Jc", {L"a b", L"c"}},
        MTextCodeCase{"UnknownCodeStays", "a\\Zb", {L"a\\Zb"}},
        MTextCodeCase{"ControlCodes", "%%c20\\P%%uu%%u", {L"\u03A620", L"u"}},
        MTextCodeCase{"EscapesStay", "\\U+00D8\\U+4E2D", {L"\u00D8\u4E2D"}},
        // Trail bytes of double-byte characters that are '\', '{' and '}'.
        MTextCodeCase{"TrailBytes", "\x81\x5CP\x81\x7B\x81\x7D", {os::from_gbk("\x81\x5CP\x81\x7B\x81\x7D")}},
        // Unclosed and unopened groups, a code at the end, bad numbers.
        MTextCodeCase{"Damaged", "{\\H;a}}\\C999;b\\Hnan;c\\W-1;d\\H", {L"a", L"b", L"c", L"d"}},
        MTextCodeCase{"DeepGroups", std::string(1000, '{') + "x" + std::string(1000, '}'), {L"x"}}),
    [](const ::testing::TestParamInfo<MTextCodeCase>& info) { return info.param.name; });

// Fonts, colours, heights, widths, underlines and stacked fractions as the
// codes set them; a group's end brings back what was before it.
TEST_F(MTextCodesTest, FormatsAreApplied) {
  const DrawnMText d(gbk(L"{\\fSimSun|b1;钢梁}\\C1;a\\H2x;b{\\W0.5;c}\\Ld\\l\\c16711680;e"));
  ASSERT_EQ(d.texts(), (std::vector<std::wstring>{L"钢梁", L"a", L"b", L"c", L"d", L"e"}));
  const auto& s = d.strings;
  EXPECT_EQ(s[0].font.family, L"SimSun");
  EXPECT_EQ(s[0].font.style, static_cast<unsigned>(gfx::FontStyleBold));
  EXPECT_EQ(s[1].font.family, L"sans");
  EXPECT_EQ(s[1].font.style, static_cast<unsigned>(gfx::FontStyleRegular));
  // Colour 7 on white paper is black; index 1 red; true colour blue (red in
  // the code's low byte).
  EXPECT_EQ(s[0].brush.color, gfx::Color::FromRgb(0, 0, 0));
  EXPECT_GT(s[1].brush.color.R(), 100);
  EXPECT_EQ(s[1].brush.color.G(), 0);
  EXPECT_EQ(s[5].brush.color.R(), 0);
  EXPECT_GT(s[5].brush.color.B(), 100);
  // 25 pixels, then twice that.
  EXPECT_NEAR(s[1].font.size, 25, kEps);
  EXPECT_NEAR(s[2].font.size, 50, kEps);
  // Runs follow one another along the base line; "c" is half as wide.
  const double advance = DrawnMText::origin(s[3]).x - DrawnMText::origin(s[2]).x;
  EXPECT_NEAR(advance, 25, 1e-6);  // "b": half an em of 50 pixels
  EXPECT_NEAR(DrawnMText::origin(s[4]).x - DrawnMText::origin(s[3]).x, 12.5, 1e-6);
  // One underline, under "d" alone.
  ASSERT_EQ(d.lines.size(), 1u);
  const gfx::PointF from = d.lines[0].transform.Apply(d.lines[0].points.front());
  EXPECT_NEAR(from.x, DrawnMText::origin(s[4]).x, 1e-6);
  EXPECT_GT(from.y, DrawnMText::origin(s[4]).y);
}

TEST_F(MTextCodesTest, FractionsAreStackedWithABar) {
  const DrawnMText d("\\S1/2;\\S3^4;");
  ASSERT_EQ(d.texts(), (std::vector<std::wstring>{L"2", L"1", L"4", L"3"}));
  const auto& s = d.strings;
  // Parts of 0.45 of the height, the upper one up to the text's top.
  for (const gfx::Record& r : s) EXPECT_NEAR(r.font.size, 0.45 * 25, kEps);
  const double base = DrawnMText::origin(s[0]).y;
  EXPECT_NEAR(DrawnMText::origin(s[1]).y, base - 0.55 * 25, 1e-6);
  EXPECT_NEAR(DrawnMText::origin(s[1]).x, DrawnMText::origin(s[0]).x, 1e-6);
  // A bar between the parts of "/" only, as wide as the wider part.
  ASSERT_EQ(d.lines.size(), 1u);
  const auto& bar = d.lines[0].points;
  ASSERT_GE(bar.size(), 2u);
  EXPECT_NEAR(bar.front().y, base - 12.5, 1e-6);
  EXPECT_NEAR(bar.back().x - bar.front().x, 0.5 * 0.45 * 25, 1e-6);
}

// Lines go down by 5/3 of their height; a taller line takes more room; the
// text's size counts the shown characters only.
TEST_F(MTextCodesTest, LinesAndSizeFollowTheFormat) {
  const DrawnMText d("a\\Pb\\N\\H2x;c");
  ASSERT_EQ(d.strings.size(), 3u);
  const double y0 = DrawnMText::origin(d.strings[0]).y, y1 = DrawnMText::origin(d.strings[1]).y,
               y2 = DrawnMText::origin(d.strings[2]).y;
  EXPECT_NEAR(y0, 400 - 10 * (30 - 2.5), 1e-6);
  EXPECT_NEAR(y1 - y0, 10 * 2.5 * 5 / 3, 1e-6);
  EXPECT_NEAR(y2 - y1, 10 * 5.0 * 5 / 3, 1e-6);

  struct SizeCase {
    std::string contents;
    double width, height;
  };
  for (const SizeCase& c : {SizeCase{"{\\fSimSun|b1;ab}\\C1;cd", 5, 2.5},
                            SizeCase{"ab\\Pa\\H2x;b", 3.75, 2.5 + 5 * 5.0 / 3},
                            SizeCase{"\\W2;ab", 5, 2.5},
                            SizeCase{"x\\S12/3;", 1.25 + 0.45 * 2.5, 2.5}}) {
    SCOPED_TRACE(c.contents);
    MText m;
    m.setTextHeight(2.5);
    m.setContents(c.contents);
    EXPECT_NEAR(m.actualWidth(), c.width, 1e-9);
    EXPECT_NEAR(m.actualHeight(), c.height, 1e-9);
  }
}

// Multiline texts in a drawing ezdxf wrote (R2018, UTF-8): every code is
// applied or taken out, none is drawn; the picture is left beside the file.
TEST_F(MTextCodesTest, DrawingOfAnotherProgramShowsNoCodes) {
  const std::string python = cadtest::pythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "python3 with ezdxf is not available";
  const fs::path dir = fs::temp_directory_path() / ("qbcad_mtext_codes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string failure =
      cadtest::runEzdxfScript(python, "make_picture_drawings.py", {dir.string(), "2"}, dir, "not made");
  ASSERT_TRUE(failure.empty()) << failure;
  Database d(false, true);
  ASSERT_TRUE(d.readDxf((dir / "mtext_codes.dxf").string())) << d.readError();
  BlockTableRecord* ms = nullptr;
  ASSERT_EQ(d.openAs(d.modelSpaceId(), OpenMode::Read, ms), Status::Ok);
  const std::vector<ObjectId> ids = ms->entityIds();
  ms->close();
  std::size_t texts = 0;
  for (const ObjectId& id : ids) {
    MText* m = nullptr;
    if (d.openAs(id, OpenMode::Read, m) != Status::Ok) continue;
    gfx::RecordingSurface surface(800, 400);
    SurfaceContext ctx(surface, Matrix3d::scaling(10));
    m->draw(ctx);
    const std::string layer = m->layerName();
    m->close();
    std::wstring all;
    for (const gfx::Record& r : surface.RecordsOf(gfx::RecordKind::String)) all += r.text;
    SCOPED_TRACE(layer);
    EXPECT_FALSE(all.empty());
    for (const wchar_t* code : {L"\\f", L"\\C", L"\\c", L"\\H", L"\\S", L"\\L", L"\\l", L"\\P", L"\\N",
                                L"\\W", L"\\A", L"\\p", L"\\O", L"^I"})
      EXPECT_EQ(all.find(code), std::wstring::npos) << code;
    if (layer != "literal") {
      EXPECT_EQ(all.find_first_of(L"{}\\"), std::wstring::npos) << os::to_utf8(all);
    }
    ++texts;
  }
  EXPECT_EQ(texts, 12u);
  EXPECT_TRUE(d.renderPng((dir / "mtext_codes.png").string(), 800, 1000, Extents3d(), Database::PngBackground::White));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
