// Text control codes: shown as their characters in pictures, measured as one
// character (toggles as none), kept as typed in saved drawings.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/surfacecontext.h"
#include "fixture.h"
#include "gfx/RecordingSurface.h"

using namespace cad;
using cadtest::CadTest;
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
                  ("qbcad_codes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".dxf");
  ASSERT_TRUE(db()->saveDxf(file.string()));
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  EXPECT_NE(all.find("\n%%c20%%p0.5"), std::string::npos);
  EXPECT_NE(all.find("%%uL=30%%u"), std::string::npos);
  EXPECT_EQ(all.find("\xA6\xB5"), std::string::npos);
}

}  // namespace
