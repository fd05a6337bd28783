// The command from the dialog to the drawing: the user's actions in the
// dialog and the answers at the prompts, in one process with the host.
#include <gtest/gtest.h>

#include <filesystem>

#include "Bridge.h"
#include "SectionCommand.h"
#include "SectionDialog.h"
#include "SectionLibraries.h"
#include "StdSectionsTestSupport.h"
#include "cad/cad.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/profile.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace fs = std::filesystem;

namespace {

using rostemi_test::entitiesOf;

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cad::host().reset();
    dunvale::initGlobals();
    ui::resetDialogLayer();
    os::clear_message_box_record();
    os::RegistryKey::remove(os::RegistryRoot::user, rostemiProfile().key_path());
    standardSections.clear();
    customSections.clear();
    templatesByType.clear();
    const fs::path data = rostemi_test::scratchFolder("command_data");
    loadSectionLibrariesFrom(os::from_utf8(std::string(QB_SOURCE_DIR) + "/data/"), os::from_utf8(data.string()) + L"/");
  }
  void TearDown() override {
    EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
    EXPECT_EQ(ui::scriptedUser().pending(), 0u);
    EXPECT_TRUE(cad::host().errors().empty()) << cad::host().errors().front();
    ui::resetDialogLayer();
  }
  static void act(const std::vector<std::wstring>& lines) {
    for (const std::wstring& l : lines) ASSERT_TRUE(ui::scriptedUser().add(l)) << os::to_utf8(l);
  }
  static void answer(const std::vector<std::string>& answers) {
    for (const std::string& a : answers) ASSERT_TRUE(cad::host().editor().addAnswerText(a)) << a;
  }
};

}  // namespace

TEST_F(CommandTest, OutlineOfAStandardSectionIsDraggedIntoPlace) {
  act({L"choose 2000 工字钢", L"choose 2005 #0", L"click 截面图"});
  answer({"point 500,300", "cancel"});
  cmdShowSectionDlg();
  // I10: four sloped flange faces, four root fillets, four tip roundings.
  EXPECT_EQ(entitiesOf<cad::Arc>().size(), 8u);
  cad::Extents3d all;
  for (const auto& e : entitiesOf<cad::Line>()) all.add(e);
  for (const auto& e : entitiesOf<cad::Arc>()) all.add(e);
  EXPECT_NEAR(all.min.x, 500 - 34, 1e-6);
  EXPECT_NEAR(all.max.y, 300 + 50, 1e-6);
}

TEST_F(CommandTest, PickedDirectionReopensTheDialogAndTurnsTheSolid) {
  act({L"choose 2000 矩形", L"prop 2006 b = 100", L"prop 2006 h = 200", L"click -->", L"click 两点实体"});
  answer({"point 0,0,0", "point 1,0,0", "point 0,0,0", "point 0,1000,0", "cancel"});
  cmdShowSectionDlg();
  ASSERT_EQ(ui::dialogRuns().size(), 2u);
  const auto solids = entitiesOf<cad::Solid3d>();
  ASSERT_EQ(solids.size(), 1u);
  // The section's y axis follows the picked direction (world x), its x axis
  // goes to world z.
  EXPECT_NEAR(solids[0].min.x, -100, 1);
  EXPECT_NEAR(solids[0].max.x, 100, 1);
  EXPECT_NEAR(solids[0].min.z, -50, 1);
  EXPECT_NEAR(solids[0].max.y, 1000, 1);
}

TEST_F(CommandTest, ClosingDrawsNothing) {
  act({L"click 关闭"});
  cmdShowSectionDlg();
  EXPECT_TRUE(entitiesOf<cad::Entity>().empty());
}

// An up direction that is no direction (not finite, or zero) is named and
// the dialog stays open; the direction typed next draws.
struct UpDirectionCase {
  const char* name;
  const wchar_t* x;
  const wchar_t* y;
  const wchar_t* z;
  const wchar_t* message;
};

class UpDirection : public CommandTest, public ::testing::WithParamInterface<UpDirectionCase> {};

TEST_P(UpDirection, ThatIsNoDirectionIsRefusedAndTheDialogStaysOpen) {
  const UpDirectionCase& c = GetParam();
  act({L"choose 2000 矩形", L"prop 2006 b = 100", L"prop 2006 h = 200", std::wstring(L"type 2011 ") + c.x,
       std::wstring(L"type 2012 ") + c.y, std::wstring(L"type 2013 ") + c.z, L"click 两点实体", L"type 2011 0",
       L"type 2012 0", L"type 2013 1", L"click 两点实体"});
  answer({"point 0,0,0", "point 0,1000,0", "cancel"});
  cmdShowSectionDlg();
  ASSERT_EQ(ui::dialogRuns().size(), 1u);
  bool told = false;
  for (const os::MessageBoxCall& call : os::message_box_record()) told = told || call.text == c.message;
  EXPECT_TRUE(told) << os::to_utf8(c.message);
  const auto solids = entitiesOf<cad::Solid3d>();
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_NEAR(solids[0].max.y, 1000, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, UpDirection,
    ::testing::Values(UpDirectionCase{"Nan", L"nan", L"0", L"1", L"截面竖直方向必须是有效的数。"},
                      UpDirectionCase{"NanEverywhere", L"nan", L"nan", L"nan", L"截面竖直方向必须是有效的数。"},
                      UpDirectionCase{"Infinite", L"0", L"inf", L"1", L"截面竖直方向必须是有效的数。"},
                      UpDirectionCase{"NegativeInfinite", L"0", L"0", L"-inf", L"截面竖直方向必须是有效的数。"},
                      UpDirectionCase{"Zero", L"0", L"0", L"0", L"截面竖直方向不能为零向量。"},
                      UpDirectionCase{"NegativeZero", L"-0", L"0", L"0.0", L"截面竖直方向不能为零向量。"}),
    [](const ::testing::TestParamInfo<UpDirectionCase>& info) { return std::string(info.param.name); });

// A zero direction picked in the drawing comes back into the fields and is
// refused when the reopened dialog draws.
TEST_F(CommandTest, APickedZeroDirectionIsRefusedWhenTheSolidIsDrawn) {
  act({L"choose 2000 矩形", L"click -->", L"click 两点实体", L"end"});
  answer({"point 5,5,0", "point 5,5,0"});
  cmdShowSectionDlg();
  ASSERT_EQ(ui::dialogRuns().size(), 2u);
  bool told = false;
  for (const os::MessageBoxCall& call : os::message_box_record())
    told = told || call.text == L"截面竖直方向不能为零向量。";
  EXPECT_TRUE(told);
  EXPECT_TRUE(entitiesOf<cad::Solid3d>().empty());
}
