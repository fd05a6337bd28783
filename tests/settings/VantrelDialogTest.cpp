// The settings dialog against the scripted user: the grid it shows, what OK
// writes back (and keeps), the scale check, and the colour palette.
#include "CVantrelDlg.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <os/codepage.h>
#include <os/message_box.h>

#include "CMyColorDlg.h"
#include "ColorPalette.h"
#include "TempFolder.h"
#include "VantrelGrid.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Each test works on a fresh copy of settings.xml in its own temporary folder, and the file's
// original bytes are kept so a test can check that nothing was written.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    file = temp.path() / "Vantrel.xml";
    fs::copy_file(fs::path(QB_TEST_DATA) / "settings.xml", file);
    original = ReadBytes(file);
    ui::resetDialogLayer();
    os::clear_message_box_record();
    // Clears the colour window's shared state, such as the framed swatch, so a click from an
    // earlier test does not carry over.
    vantrel::CColorWnd::resetShared();
  }
  void TearDown() override {
    // Any scripted action the dialog refused becomes a failure here, unless the test has already
    // cleared it with clearErrors.
    for (const std::wstring& error : ui::scriptedUser().errors()) ADD_FAILURE() << os::to_utf8(error);
    ui::resetDialogLayer();
  }
  // Queues the actions in order and fails as soon as one is not accepted by the script.
  static void user(std::initializer_list<const wchar_t*> actions) {
    for (const wchar_t* a : actions) ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
  }
  // Runs the dialog over a fresh node of the file; gives its end code.
  int run() {
    // The node is cleared so the dialog reads the file again rather than the node left by an
    // earlier run.
    node.Clear();
    vantrel::CVantrelDlg dialog(node, os::from_utf8(file.string()));
    const int code = dialog.runModal();
    // The rows are kept after the dialog ends, so tests can check what the cells held at the
    // close.
    rows = dialog.gridRows();
    return code;
  }
  XmlNode readBack() const {
    XmlNode read;
    EXPECT_TRUE(read.ReadFile(os::from_utf8(file.string())));
    return read;
  }

  TempFolder temp;
  fs::path file;
  std::string original;
  XmlNode node;
  std::vector<vantrel::CategoryRow> rows;
};

// settings.xml holds three categories, so the grid shows three rows of eight columns, and the
// scale edit shows 50.
TEST_F(SettingsDialogTest, GridShowsOneRowPerCategoryWithItsColours) {
  vantrel::CVantrelDlg dialog(node, os::from_utf8(file.string()));
  dialog.runModal();
  vantrel::CCellTypesGridCtrl* grid = dialog.grid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->columnCount(), 8);
  EXPECT_EQ(grid->columnTitle(0), L"类别名称");
  EXPECT_EQ(grid->columnTitle(7), L"文字宽高比");
  EXPECT_EQ(grid->columnWidth(7), 80);
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(dialog.item(vantrel::kScaleEdit)->text(), L"50");
  EXPECT_FALSE(dialog.item(vantrel::kGridPlaceholder)->isVisible());

  EXPECT_EQ(grid->cell(0, 0)->valueText(), L"构件轮廓");
  EXPECT_TRUE(grid->cell(0, 0)->isReadOnly());
  EXPECT_EQ(grid->cell(0, 1)->valueText(), L"钢构件");
  EXPECT_EQ(grid->cell(0, 3)->options(), vantrel::kLineStyleOptions);
  EXPECT_EQ(grid->cell(0, 5)->options(), vantrel::kLineWidthTypeOptions);
  // Colour cells: index 4 shows cyan; "255,0,0" reads as index 0, shown white.
  auto* cyan = dynamic_cast<vantrel::CMyColorItem*>(grid->cell(0, 2));
  // Row 1 stores "255,0,0", which is not an index, so it reads as index 0 and shows white.
  auto* white = dynamic_cast<vantrel::CMyColorItem*>(grid->cell(1, 2));
  ASSERT_TRUE(cyan && white);
  EXPECT_EQ(cyan->color(), vantrel::colorRef({0, 255, 255}));
  EXPECT_EQ(white->index(), 0);
  EXPECT_EQ(white->color(), 0xFFFFFFu);

  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    // Column 0 is grey on every row; the other columns of row 1 are a lighter grey, and those of
    // the other rows carry 0.
    EXPECT_EQ(grid->cell(r, 0)->background(), 0xFFC8C8C8u);
    for (int c = 1; c < 8; ++c) EXPECT_EQ(grid->cell(r, c)->background(), r == 1 ? 0xFFE6E6E6u : 0u) << c;
  }
}

TEST_F(SettingsDialogTest, OkWritesTheEditsAndKeepsWhatTheDialogDoesNotOwn) {
  // "type 1001" fills the scale edit and "cell 1995 r c" edits grid cells; the layer text "A-1.2
  // (x)" is saved as "A12x", so the '-', '.', blank and brackets are dropped.
  user({L"type 1001 99999.5", L"cell 1995 0 1 = A-1.2 (x)", L"cell 1995 0 3 = 虚线", L"cell 1995 1 5 = 中粗",
        L"cell 1995 2 6 = 4.5", L"ok"});
  ASSERT_EQ(run(), ui::kIdOk);
  const XmlNode saved = readBack();
  // 99999.5 lies just inside the range, while 100000 is refused in the next test.
  EXPECT_EQ(saved.GetProperty(L"drawingScale"), L"99999.5");
  // version, note, pointSize, pointStyle and the child element are not shown in the dialog, yet
  // they are written back unchanged.
  EXPECT_EQ(saved.GetProperty(L"version"), L"2");
  ASSERT_EQ(saved.children.size(), 3u);
  const XmlNode& first = saved.children[0];
  EXPECT_EQ(first.GetProperty(L"name"), L"构件轮廓");
  EXPECT_EQ(first.GetProperty(L"layer"), L"A12x");
  EXPECT_EQ(first.GetProperty(L"lineStyle"), L"虚线");
  EXPECT_EQ(first.GetProperty(L"note"), L"主结构");
  const XmlNode& second = saved.children[1];
  EXPECT_EQ(second.GetProperty(L"color"), L"255,0,0");  // not edited: stays as written (shown as 0)
  EXPECT_EQ(second.GetProperty(L"lineWidthType"), L"中粗");
  EXPECT_EQ(second.GetProperty(L"pointSize"), L"2");
  EXPECT_EQ(second.GetProperty(L"pointStyle"), L"十字");
  const XmlNode& third = saved.children[2];
  EXPECT_EQ(third.name, L"item");
  EXPECT_EQ(third.GetProperty(L"textHeight"), L"4.5");
  ASSERT_EQ(third.children.size(), 1u);
  EXPECT_EQ(third.children[0].GetProperty(L"kind"), L"kept");
  // The node was changed in place as well.
  EXPECT_EQ(node.children[0].GetProperty(L"layer"), L"A12x");
}

TEST_F(SettingsDialogTest, ScaleOutsideTheOpenRangeIsNotStoredButTheCategoriesAre) {
  // 0, -5 and 100000 lie outside the open range, so the file keeps 50 while the layer edit made in
  // the same run is still stored; the file is copied afresh on each pass.
  for (const wchar_t* scale : {L"0", L"-5", L"100000"}) {
    SCOPED_TRACE(os::to_utf8(scale));
    fs::copy_file(fs::path(QB_TEST_DATA) / "settings.xml", file, fs::copy_options::overwrite_existing);
    ui::scriptedUser().add(std::wstring(L"type 1001 ") + scale);
    user({L"cell 1995 0 1 = 新图层", L"ok"});
    ASSERT_EQ(run(), ui::kIdOk);
    const XmlNode saved = readBack();
    EXPECT_EQ(saved.GetProperty(L"drawingScale"), L"50");
    EXPECT_EQ(saved.children[0].GetProperty(L"layer"), L"新图层");
  }
}

TEST_F(SettingsDialogTest, ScaleThatIsNoNumberKeepsTheDialogOpenAndWritesNothing) {
  // "1:50" is no number, so OK shows one message and leaves the dialog open, and the queued cancel
  // then ends it with the file bytes untouched.
  user({L"type 1001 1:50", L"ok", L"cancel"});
  EXPECT_EQ(run(), ui::kIdCancel);
  const auto boxes = os::message_box_record();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"请输入一个数字。");
  EXPECT_EQ(ReadBytes(file), original);
}

// The number cells refuse, as typed, what a drawing cannot use: the user is
// told which category and column, the cell keeps its value and the file
// keeps what it held. What a drawing can use is taken.
TEST_F(SettingsDialogTest, NumberCellsRefuseWhatADrawingCannotUseAsTyped) {
  struct Typed {
    int column;
    const wchar_t* title;
    const wchar_t* key;
    const wchar_t* text;
    const wchar_t* why;  // null: taken
  };
  // lineWidthBase accepts 0 while textHeight and textWidthFactor need more than 0; 1e31 is out of
  // range, inf and nan are not finite, blanks around " 5 " are accepted and an empty text is no
  // number.
  const Typed cases[] = {
      {4, L"基础线宽", L"lineWidthBase", L"-1", L"不能小于 0"},
      {4, L"基础线宽", L"lineWidthBase", L"粗线", L"不是数字"},
      {4, L"基础线宽", L"lineWidthBase", L"1e31", L"超出图形能容纳的范围"},
      {4, L"基础线宽", L"lineWidthBase", L"inf", L"不是有限数"},
      {4, L"基础线宽", L"lineWidthBase", L"0", nullptr},
      {6, L"文字高度", L"textHeight", L"0", L"必须大于 0"},
      {6, L"文字高度", L"textHeight", L"-1", L"必须大于 0"},
      {6, L"文字高度", L"textHeight", L"3.5mm", L"不是数字"},
      {6, L"文字高度", L"textHeight", L"-1e31", L"超出图形能容纳的范围"},
      {6, L"文字高度", L"textHeight", L" 5 ", nullptr},
      {7, L"文字宽高比", L"textWidthFactor", L"0", L"必须大于 0"},
      {7, L"文字宽高比", L"textWidthFactor", L"-0.7", L"必须大于 0"},
      {7, L"文字宽高比", L"textWidthFactor", L"", L"不是数字"},
      {7, L"文字宽高比", L"textWidthFactor", L"1e31", L"超出图形能容纳的范围"},
      {7, L"文字宽高比", L"textWidthFactor", L"nan", L"不是有限数"},
      {7, L"文字宽高比", L"textWidthFactor", L"0.8", nullptr},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(os::to_utf8(std::wstring(c.title) + L" " + c.text));
    // The file and the message record are reset on each case, so the error and box counts belong
    // to this single edit.
    fs::copy_file(fs::path(QB_TEST_DATA) / "settings.xml", file, fs::copy_options::overwrite_existing);
    os::clear_message_box_record();
    const XmlNode before = readBack();
    // The value held before the edit is what the message must quote after "仍为" and what both the
    // file and the row must still hold.
    const std::wstring held = before.children[0].GetProperty(c.key);
    ui::scriptedUser().add(L"cell 1995 0 " + std::to_wstring(c.column) + L" = " + c.text);
    user({L"ok"});
    ASSERT_EQ(run(), ui::kIdOk);
    const auto boxes = os::message_box_record();
    const std::wstring stored = readBack().children[0].GetProperty(c.key);
    if (!c.why) {
      EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
      EXPECT_TRUE(boxes.empty());
      // The stored text and the typed text are compared as numbers, so " 5 " and 5 count as equal.
      EXPECT_EQ(lexical_cast<double>(stored), lexical_cast<double>(std::wstring(c.text)));
      continue;
    }
    EXPECT_EQ(ui::scriptedUser().errorCount(), 1) << "the cell refused the text";
    ui::scriptedUser().clearErrors();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from position 0 checks that the message starts with the category, the column title and
    // the reason.
    EXPECT_EQ(boxes[0].text.rfind(L"类别“构件轮廓”的“" + std::wstring(c.title) + L"”" + c.why, 0), 0u)
        << os::to_utf8(boxes[0].text);
    EXPECT_NE(boxes[0].text.find(L"仍为 " + held), std::wstring::npos) << os::to_utf8(boxes[0].text);
    EXPECT_EQ(stored, held) << "the file keeps its value";
    const vantrel::CategoryRow& row = rows.at(0);
    // Columns 4, 6 and 7 map to lineWidthBase, textHeight and textWidthFactor in the row.
    const double shown = c.column == 4 ? row.lineWidthBase : c.column == 6 ? row.textHeight : row.textWidthFactor;
    EXPECT_EQ(shown, lexical_cast<double>(held)) << "the cell keeps its value";
  }
}

// On cancel, neither the file bytes nor the node passed to the dialog take the cell or scale
// edits.
TEST_F(SettingsDialogTest, CancelLeavesNodeAndFileAsTheyWere) {
  user({L"cell 1995 0 1 = 别的", L"type 1001 20", L"cancel"});
  EXPECT_EQ(run(), ui::kIdCancel);
  EXPECT_EQ(ReadBytes(file), original);
  EXPECT_EQ(node.children[0].GetProperty(L"layer"), L"钢构件");
  EXPECT_EQ(node.GetProperty(L"drawingScale"), L"50");
}

TEST_F(SettingsDialogTest, OptionCellsTakeOnlyTheirOptionsAndKeepAnUnknownValue) {
  // The file is edited first, so lineStyle holds 波浪线, which is not among the options.
  fs::copy_file(fs::path(QB_TEST_DATA) / "settings.xml", file, fs::copy_options::overwrite_existing);
  XmlNode edited;
  ASSERT_TRUE(edited.ReadFile(os::from_utf8(file.string())));
  edited.children[0].SetProperty(L"lineStyle", L"波浪线");
  ASSERT_TRUE(edited.Save(os::from_utf8(file.string())));
  user({L"cell 1995 0 3 = 折线", L"ok"});
  ASSERT_EQ(run(), ui::kIdOk);
  // Refusing 折线 counts one error, which is cleared so TearDown does not fail, and the unknown
  // value is written back as it was.
  EXPECT_EQ(ui::scriptedUser().errorCount(), 1);  // 折线 is no option
  ui::scriptedUser().clearErrors();
  EXPECT_EQ(readBack().children[0].GetProperty(L"lineStyle"), L"波浪线");
}

TEST_F(SettingsDialogTest, IndexOutsideThePaletteShowsWhiteAndIsWrittenUnchanged) {
  // Indexes 0, 255 and 300 lie outside the palette: the cell shows white, and the file keeps the
  // text exactly as it was written.
  for (const wchar_t* color : {L"0", L"255", L"300"}) {
    SCOPED_TRACE(os::to_utf8(color));
    fs::copy_file(fs::path(QB_TEST_DATA) / "settings.xml", file, fs::copy_options::overwrite_existing);
    XmlNode edited;
    ASSERT_TRUE(edited.ReadFile(os::from_utf8(file.string())));
    edited.children[0].SetProperty(L"color", color);
    ASSERT_TRUE(edited.Save(os::from_utf8(file.string())));
    user({L"ok"});
    node.Clear();
    vantrel::CVantrelDlg dialog(node, os::from_utf8(file.string()));
    ASSERT_EQ(dialog.runModal(), ui::kIdOk);
    auto* cell = dynamic_cast<vantrel::CMyColorItem*>(dialog.grid()->cell(0, 2));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->color(), 0xFFFFFFu);
    EXPECT_EQ(readBack().children[0].GetProperty(L"color"), color);
  }
}

// The palette window of the colour dialog is 365 x 276 pixels: cells of about
// 22.4 x 16.9 pixels, so (97, 24) lies in swatch 20 (index 21) and (320, 260)
// in the empty places after the last swatch.
struct PaletteCase {
  const char* label;
  // Actions prefixed "[1002]" go to the colour dialog opened from the cell.
  std::vector<const wchar_t*> paletteActions;
  int index;
  std::uint32_t color;
};

class PaletteTest : public SettingsDialogTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PaletteTest, ColourCellTakesThePalettesChoiceOnOk) {
  // The cell button opens the palette for the colour cell of row 0; the palette actions run inside
  // it, and the final ok closes the settings dialog.
  ui::scriptedUser().add(L"cellbutton 1995 0 2");
  for (const wchar_t* a : GetParam().paletteActions) ui::scriptedUser().add(a);
  user({L"ok"});
  ASSERT_EQ(run(), ui::kIdOk);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].color, GetParam().index);
  EXPECT_EQ(readBack().children[0].GetProperty(L"color"), std::to_wstring(GetParam().index));
}

// OK without a click gives index 1 even though row 0 held 4; a click in the empty places changes
// nothing; "click 3" gives 255; and cancel keeps the cell's 4.
INSTANTIATE_TEST_SUITE_P(
    Choices, PaletteTest,
    ::testing::Values(
        PaletteCase{"OkWithoutClickGivesRed", {L"[1002] ok"}, 1, 0x0000FF},
        PaletteCase{"SwatchClicked", {L"[1002] mouse 1003 down 97 24", L"[1002] ok"}, 21, 0x7F9FFF},
        PaletteCase{"EmptyPlaceDoesNothing", {L"[1002] mouse 1003 down 320 260", L"[1002] ok"}, 1, 0x0000FF},
        PaletteCase{"ByLayer", {L"[1002] mouse 1003 down 97 24", L"[1002] click 3", L"[1002] ok"}, 255, 0xFFFFFF},
        PaletteCase{"CancelKeepsTheCell", {L"[1002] mouse 1003 down 97 24", L"[1002] cancel"}, 4, 0}),
    [](const ::testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.label); });

TEST_F(SettingsDialogTest, PaletteShowsTheChosenIndexAndColour) {
  // No ok is queued, so the dialog ends with cancel, yet the clicked index 21 stays readable, with
  // swatch 20 framed.
  user({L"mouse 1003 down 97 24"});
  vantrel::CMyColorDlg dialog;
  EXPECT_EQ(dialog.runModal(), ui::kIdCancel);
  EXPECT_EQ(dialog.index(), 21);
  EXPECT_EQ(dialog.color(), vantrel::colorRef({255, 159, 127}));
  EXPECT_EQ(dialog.item(vantrel::kIndexEdit)->text(), L"索引:21");
  EXPECT_EQ(dynamic_cast<vantrel::CColorShow*>(dialog.item(vantrel::kSwatchControl))->color(), dialog.color());
  EXPECT_EQ(vantrel::CColorWnd::framedSwatch(), 20);
}

// A picture is saved for each dialog run, one for the settings dialog and one for the palette, and
// each must be larger than 3000 bytes.
TEST_F(SettingsDialogTest, PicturesShowTheGridAndThePalette) {
  const fs::path folder = fs::path(QB_TEST_ENV_DIR) / "pictures";
  fs::remove_all(folder);
  fs::create_directories(folder);
  ui::setPictureFolder(folder.string());
  user({L"cellbutton 1995 1 2", L"[1002] mouse 1003 move 150 60", L"[1002] mouse 1003 down 97 24", L"[1002] ok",
        L"ok"});
  ASSERT_EQ(run(), ui::kIdOk);
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 2u);
  for (const ui::DialogRun& r : runs) {
    ASSERT_FALSE(r.picture.empty());
    EXPECT_GT(fs::file_size(r.picture), 3000u) << r.picture;
  }
}

}  // namespace
