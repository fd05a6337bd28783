// Pictures: size with frame and title bar, a custom-drawn control painted at
// its place and kept inside its rectangle, dialog units, the PNG per run.
#include <filesystem>

#include "ProbeDialog.h"
#include "gfx/CairoSurface.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

// One conversion case: a rectangle in dialog units, the font size it is measured with, and the
// pixel rectangle expected back.
struct UnitCase {
  const char* name;
  ui::Rect du;
  int fontSize;
  ui::Rect px;
};

std::ostream& operator<<(std::ostream& os, const UnitCase& c) { return os << c.name; }

class DialogUnitTest : public ::testing::TestWithParam<UnitCase> {};

// The expected rectangles fit edges converted and rounded to the nearest pixel one by one, with
// size taken as the rounded far edge minus the rounded near one. For OkButton, y 201 becomes 201 *
// 13 / 8 = 326.6, so 327, and the bottom 215 becomes 349.4, so 349, giving a height of 22.
TEST_P(DialogUnitTest, ConvertsWithTheFontsBaseUnits) {
  EXPECT_EQ(ui::dialogUnitsToPixels(GetParam().du, GetParam().fontSize), GetParam().px);
}

// At size 8 the table implies 6 pixels per 4 horizontal units and 13 per 8 vertical ones.
// OddUnitsRoundEdges shows the rounding: x 1 maps to 1.5, so 2, and the right edge 2 maps to 3, so
// the width is 1.
const UnitCase kUnits[] = {
    {"OkButton", {294, 201, 50, 14}, 8, {441, 327, 75, 22}},
    {"Origin", {0, 0, 4, 8}, 8, {0, 0, 6, 13}},
    {"OddUnitsRoundEdges", {1, 1, 1, 1}, 8, {2, 2, 1, 1}},
    {"NinePointFont", {0, 0, 8, 8}, 9, {0, 0, 14, 15}},
};

INSTANTIATE_TEST_SUITE_P(Template, DialogUnitTest, ::testing::ValuesIn(kUnits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, CanvasPaintsAtItsPlaceAndNotOutside) {
  ProbeDialog dlg;
  auto* canvas = dlg.control<ui::CustomControl>(kCanvas);
  // A painter that tries to cover far more than its control.
  canvas->setPainter([](gfx::Surface& s, int, int) {
    s.FillRectangle(gfx::Brush(gfx::Color::FromRgb(255, 0, 0)), gfx::RectF{-500, -500, 2000, 2000});
  });
  // The surface is sized to the whole picture, frame and title bar included, so client coordinates
  // must be shifted by them before pixels are read.
  gfx::CairoSurface surface(ui::pictureWidth(dlg), ui::pictureHeight(dlg));
  ui::paintWindow(dlg, surface);
  const ui::Rect r = canvas->rect();
  // Offsets of the client area inside the picture: the frame on the left, and the frame plus the
  // title bar on top.
  const int ox = ui::kFrameWidth, oy = ui::kFrameWidth + ui::kTitleBarHeight;
  EXPECT_EQ(surface.Pixel(ox + r.x + r.width / 2, oy + r.y + r.height / 2), gfx::Color::FromRgb(255, 0, 0));
  // Two pixels left of the canvas and one below its bottom must stay unpainted, which shows the
  // painter's oversized fill was clipped to the control's rectangle.
  EXPECT_NE(surface.Pixel(ox + r.x - 2, oy + r.y + r.height / 2), gfx::Color::FromRgb(255, 0, 0));
  EXPECT_NE(surface.Pixel(ox + r.x + r.width / 2, oy + r.bottom() + 1), gfx::Color::FromRgb(255, 0, 0));
}

TEST_F(UiTest, PictureHasFrameAndTitleBar) {
  ProbeDialog dlg;
  EXPECT_EQ(ui::pictureWidth(dlg), dlg.width() + 2 * ui::kFrameWidth);
  EXPECT_EQ(ui::pictureHeight(dlg), dlg.height() + 2 * ui::kFrameWidth + ui::kTitleBarHeight);
  ui::Window child;
  child.setRect({0, 0, 10, 10});
  // A child window gets no frame or title bar, so its picture height is just its own 10.
  EXPECT_EQ(ui::pictureHeight(child), 10);
}

TEST_F(UiTest, EveryRunWritesANumberedPicture) {
  const fs::path folder = fs::path(QB_TEST_ENV_DIR) / "pictures";
  fs::remove_all(folder);
  fs::create_directories(folder);
  ui::setPictureFolder(folder.string());
  // The first dialog consumes these actions up to ok; the second finds none left and ends as
  // cancelled, yet still writes its picture.
  script({L"choose 106 工字钢", L"check 109 R15", L"type 104 5", L"ok"});
  ProbeDialog first;
  first.runModal();
  ProbeDialog second;
  // The slash and the space in this caption come out as underscores in the file name below.
  second.setText(L"a/b c");
  second.runModal();
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 2u);
  // Names are a run counter padded to three digits, the template id 900 and the caption.
  EXPECT_EQ(fs::path(runs[0].picture).filename().string(), "001_900_探针对话框.png");
  EXPECT_EQ(fs::path(runs[1].picture).filename().string(), "002_900_a_b_c.png");
  // A size over 1000 bytes stands in for a real picture rather than an empty or stub file.
  for (const auto& r : runs) EXPECT_GT(fs::file_size(r.picture), 1000u);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Pictures of a wizard page and of grids with typed items, written for a
// person to look at (build/testenv/ui_tests/gallery) and checked for size.
TEST_F(UiTest, GalleryOfPagesAndGrids) {
  // The folder is not emptied first, so pictures from earlier runs stay beside the new ones.
  const fs::path folder = fs::path(QB_TEST_ENV_DIR) / "gallery";
  fs::create_directories(folder);

  ui::WizardPage licence(ui::DialogTemplate{
      130, L"", 347, 150,
      {{-1, ui::Kind::Static, {7, 7, 330, 16},
        L"在安装软件前，请仔细阅读下面的许可协议，并确认是否接受:"},
       {1004, ui::Kind::Edit, {7, 26, 333, 110}, L"", ui::style_multiline | ui::style_readonly | ui::style_vscroll},
       {1006, ui::Kind::Link, {7, 139, 40, 8}, L"查看更新"},
       {1012, ui::Kind::Progress, {60, 139, 120, 8}, L""}}});
  ui::WizardPage hosts(ui::DialogTemplate{131, L"", 347, 150, {{1005, ui::Kind::ListBox, {7, 7, 200, 60}, L"", ui::style_checks}}});
  ui::WizardSheet sheet(102, L"砺衡绘匠宝安装", 347, 180);
  sheet.addPage(&licence);
  sheet.addPage(&hosts);
  // Set after the pages are built and before the run, so only the run's picture goes here.
  ui::setPictureFolder(folder.string());
  licence.control<ui::Edit>(1004)->setText(
      L"软件许可协议\n本软件受著作权法保护。Permission is granted to use this software on one machine; "
      L"redistribution requires written consent.\n第二段：使用本软件即表示您同意本协议的全部条款。");
  licence.control<ui::Progress>(1012)->setPos(40);
  hosts.control<ui::ListBox>(1005)->addString(L"AutoCAD 2004 (R16.0)");
  // With no actions queued the sheet ends at once, after its picture of the first page is taken.
  sheet.runModal();

  ui::DialogTemplate settings{1000, L"全局设置", 402, 219,
                              {{ui::kIdOk, ui::Kind::DefaultButton, {294, 201, 50, 14}, L"确定"},
                               {ui::kIdCancel, ui::Kind::Button, {349, 201, 50, 14}, L"取消"},
                               {-1, ui::Kind::Static, {6, 7, 42, 8}, L"图纸比例 1:"},
                               {1001, ui::Kind::Edit, {50, 5, 40, 12}, L"100"},
                               {1995, ui::Kind::DataGrid, {4, 19, 250, 90}, L""},
                               {6000, ui::Kind::PropertyGrid, {260, 19, 138, 175}, L""},
                               {2001, ui::Kind::RadioButton, {6, 115, 40, 10}, L"标准库", ui::style_group},
                               {2002, ui::Kind::RadioButton, {50, 115, 40, 10}, L"自定义"},
                               {-1, ui::Kind::GroupBox, {4, 128, 250, 66}, L"可选截面"},
                               {2005, ui::Kind::Tree, {10, 140, 100, 50}, L""},
                               {2006, ui::Kind::Tab, {115, 140, 135, 50}, L""}}};
  ui::Dialog dlg(settings);
  auto* grid = dlg.control<ui::DataGrid>(1995);
  grid->insertColumn(0, L"类别名称", 80);
  grid->insertColumn(1, L"图层名", 70);
  grid->insertColumn(2, L"线型", 70);
  grid->insertColumn(3, L"文字高度", 60);
  const wchar_t* names[] = {L"主梁", L"次梁", L"柱"};
  // Column 0 of every row gets one background; on odd rows only, columns 1 to 3 get another, so
  // striping skips the name column.
  for (int r = 0; r < 3; ++r) {
    grid->addRow();
    grid->cell(r, 0)->setValue(std::wstring(names[r]));
    grid->cell(r, 0)->setBackground(0xFFC8C8C8);
    grid->cell(r, 1)->setValue(std::wstring(L"钢梁"));
    grid->cell(r, 2)->setValue(std::wstring(L"点划线"));
    grid->cell(r, 3)->setValue(3.5);
    if (r % 2 == 1)
      for (int c = 1; c < 4; ++c) grid->cell(r, c)->setBackground(0xFFE6E6E6);
  }
  auto* props = dlg.control<ui::PropertyGrid>(6000);
  props->showHeader(true, L"参数", L"值");
  props->showDescription(true, 2);
  props->setBooleanTexts(L"是", L"否");
  props->setMarkModified(true);
  auto* basic = props->add<ui::PropertyItem>(L"基本参数");
  // The item is made with 200 and then set to 250, so it no longer holds the value it was created
  // with.
  basic->addSubItem(std::make_unique<ui::PropertyItem>(L"高度", 200.0, L"截面高度,mm"))->setValue(250.0);
  basic->addSubItem(std::make_unique<ui::PropertyItem>(L"镜像", true));
  auto* style = basic->addSubItem(std::make_unique<ui::PropertyItem>(L"线型", std::wstring(L"实线")));
  style->addOption(L"实线");
  auto* other = props->add<ui::PropertyItem>(L"其它");
  other->addSubItem(std::make_unique<ui::ColorItem>(L"颜色", 0x0000FF));
  auto* disabled = other->addSubItem(std::make_unique<ui::PropertyItem>(L"数量", 4));
  disabled->enable(false);
  // Selecting the height row gives the two-line description area something to show.
  props->select(basic->subItem(0));
  dlg.control<ui::Button>(2002)->setCheck(1);
  auto* tree = dlg.control<ui::Tree>(2005);
  const int steel = tree->insertItem(L"型钢");
  tree->insertItem(L"H型钢", steel);
  tree->expand(steel);
  tree->selectItem(tree->insertItem(L"钢板", steel));
  auto* tab = dlg.control<ui::Tab>(2006);
  tab->insertItem(0, L"截面");
  tab->insertItem(1, L"特性");
  // Also unscripted, so it ends immediately and adds the second run counted below.
  dlg.runModal();

  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 2u);
  // The larger bound of 3000 bytes reflects these busier windows.
  for (const auto& r : runs) EXPECT_GT(fs::file_size(r.picture), 3000u);
}

}  // namespace
}  // namespace uitest
