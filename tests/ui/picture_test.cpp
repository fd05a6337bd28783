// Pictures: size with frame and title bar, a custom-drawn control painted at
// its place and kept inside its rectangle, dialog units, the PNG per run.
#include <filesystem>

#include "ProbeDialog.h"
#include "gfx/CairoSurface.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

struct UnitCase {
  const char* name;
  ui::Rect du;
  int fontSize;
  ui::Rect px;
};

std::ostream& operator<<(std::ostream& os, const UnitCase& c) { return os << c.name; }

class DialogUnitTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DialogUnitTest, ConvertsWithTheFontsBaseUnits) {
  EXPECT_EQ(ui::dialogUnitsToPixels(GetParam().du, GetParam().fontSize), GetParam().px);
}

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
  gfx::CairoSurface surface(ui::pictureWidth(dlg), ui::pictureHeight(dlg));
  ui::paintWindow(dlg, surface);
  const ui::Rect r = canvas->rect();
  const int ox = ui::kFrameWidth, oy = ui::kFrameWidth + ui::kTitleBarHeight;
  EXPECT_EQ(surface.Pixel(ox + r.x + r.width / 2, oy + r.y + r.height / 2), gfx::Color::FromRgb(255, 0, 0));
  EXPECT_NE(surface.Pixel(ox + r.x - 2, oy + r.y + r.height / 2), gfx::Color::FromRgb(255, 0, 0));
  EXPECT_NE(surface.Pixel(ox + r.x + r.width / 2, oy + r.bottom() + 1), gfx::Color::FromRgb(255, 0, 0));
}

TEST_F(UiTest, PictureHasFrameAndTitleBar) {
  ProbeDialog dlg;
  EXPECT_EQ(ui::pictureWidth(dlg), dlg.width() + 2 * ui::kFrameWidth);
  EXPECT_EQ(ui::pictureHeight(dlg), dlg.height() + 2 * ui::kFrameWidth + ui::kTitleBarHeight);
  ui::Window child;
  child.setRect({0, 0, 10, 10});
  EXPECT_EQ(ui::pictureHeight(child), 10);
}

TEST_F(UiTest, EveryRunWritesANumberedPicture) {
  const fs::path folder = fs::path(QB_TEST_ENV_DIR) / "pictures";
  fs::remove_all(folder);
  fs::create_directories(folder);
  ui::setPictureFolder(folder.string());
  script({L"choose 106 工字钢", L"check 109 R15", L"type 104 5", L"ok"});
  ProbeDialog first;
  first.runModal();
  ProbeDialog second;
  second.setText(L"a/b c");
  second.runModal();
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(fs::path(runs[0].picture).filename().string(), "001_900_探针对话框.png");
  EXPECT_EQ(fs::path(runs[1].picture).filename().string(), "002_900_a_b_c.png");
  for (const auto& r : runs) EXPECT_GT(fs::file_size(r.picture), 1000u);
}

}  // namespace
}  // namespace uitest
