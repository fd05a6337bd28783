// The expression dialog, the single-category dialog and the profiled-steel
// dialog, driven by the scripted user.
#include <gtest/gtest.h>

#include "DraftingTestSupport.h"
#include "ModuleDialogs.h"
#include "ModuleLibrary.h"
#include "GridItems.h"
#include "ProfiledSteelDialog.h"
#include "SectionManager.h"
#include "SingleModuleDialog.h"
#include "SmallDialogs.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "ui/ui.h"

namespace {

using drafting_test::PluginTest;
using drafting_test::moduleFile;

// Fixture for the dialog tests. The dialog layer is reset both before and after each test, so
// actions queued for the scripted user in one test cannot carry over into the next. Dialog
// pictures are written to the test's "dialogs" folder.
class DialogTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        ui::resetDialogLayer();
        ui::setPictureFolder(QB_TEST_ENV_DIR "/dialogs");
        // The folder is created here because setPictureFolder only records the path.
        std::filesystem::create_directories(QB_TEST_ENV_DIR "/dialogs");
    }
    void TearDown() override {
        ui::resetDialogLayer();
        PluginTest::TearDown();
    }
    // Queues each action for the scripted user, and the next runModal plays them in order. A
    // rejected action is reported with its text. Because ASSERT returns from this void helper, the
    // calling test keeps running.
    static void act(const std::vector<std::wstring>& actions) {
        for (const std::wstring& a : actions) ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
    }
};

// One expression case. Name becomes the test-name suffix. Shown is a substring searched for in
// result edit 6007, not the whole text.
struct ExpressionCase {
    const char* name;
    std::wstring typed;  // empty: the stored or default expression
    std::wstring shown;
};

class ExpressionDialog : public DialogTest, public ::testing::WithParamInterface<ExpressionCase> {};

// A typo shows what went wrong, in Chinese, with the expression and the place
// of the fault; the dialog and the host go on.
TEST_P(ExpressionDialog, ShowsTheValueOrWhatWentWrong) {
    tessary::CExpressionEvalDlg dialog;
    // An empty "typed" leaves edit 6006 as the dialog filled it. The Blank case types three
    // spaces, which is not empty, so those spaces are typed.
    if (!GetParam().typed.empty()) act({L"type 6006 " + GetParam().typed});
    // The click on control 6035 is queued before the cancel, so edit 6007 already holds its text
    // when runModal returns and the test reads it.
    act({L"click 6035", L"cancel"});
    dialog.runModal();
    // Only a substring is required, so text around the value or message is allowed. On failure the
    // whole edit is printed.
    EXPECT_NE(dialog.control<ui::Edit>(6007)->text().find(GetParam().shown), std::wstring::npos)
        << os::to_utf8(dialog.control<ui::Edit>(6007)->text());
}

// Worked positions: in "2 * cso(1)" the characters are '2' 1, ' ' 2, '*' 3, ' ' 4, so the unknown
// cso starts at character 5. The Unfinished case types "(1 + " but expects "(1 +" quoted, without
// the trailing space.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionDialog,
    ::testing::Values(ExpressionCase{"ExactPi", L"M_PI * 1", L"3.141592653589793"},
                      ExpressionCase{"ModuleFunctions", L"sqrt(16) + Modul(Point(3, 4))", L"9"},
                      ExpressionCase{"Blank", L"   ", L"表示为空"},
                      ExpressionCase{"Typo", L"2 * cso(1)", L"未知的函数 cso，表达式 \"2 * cso(1)\" 第 5 个字符处"},
                      ExpressionCase{"UnknownName", L"foo+1", L"未知的名称 foo，表达式 \"foo+1\" 第 1 个字符处"},
                      ExpressionCase{"Unfinished", L"(1 + ", L"表达式不完整，表达式 \"(1 +\" 末尾处"}),
    [](const ::testing::TestParamInfo<ExpressionCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, ExpressionDialogStartsWithTheDefaultExpression) {
    // Clearing the stored expression makes the dialog fall back on its default. Worked value:
    // 2/3*4 = 2.666…, and -5*cos(M_PI) = +5, so 1 + 2.666… + 5 = 8.666666666666666.
    AppConfigWriteString(L"CExpressionEvalDlg", L"Expr", L"");
    tessary::CExpressionEvalDlg dialog;
    act({L"click 6035", L"cancel"});
    dialog.runModal();
    EXPECT_EQ(dialog.control<ui::Edit>(6006)->text(), L"1+2/3*4-5*cos(M_PI)");
    EXPECT_EQ(dialog.control<ui::Edit>(6007)->text(), L"8.666666666666666");
}

class SingleDialogTest : public DialogTest {
protected:
    // Writes a category of modules named 型1 to 型n. Each draws one line from point p along x by
    // length a, whose default is 100*i (100, 200, …). The file is registered as "<category>.xml".
    void addCategory(const std::string& category, int modules) {
        std::string markup;
        for (int i = 1; i <= modules; ++i)
            markup += "<Module Name=\"型" + std::to_string(i) + "\"><Input><point name=\"p\" caption=\"点\"/>"
                      "<real name=\"a\" caption=\"长度\" defaultValue=\"" + std::to_string(100 * i) + "\"/></Input>"
                      "<Output><line startPoint=\"p\" endPoint=\"p + Point(a, 0)\"/></Output></Module>";
        addModuleFile(category + ".xml", moduleFile(category, markup));
    }
};

// Tiles is how many tiles the dialog shows, rows is the number of distinct tile top edges, and
// shortened says whether the dialog is shorter than the full 443 by 244 dialog-unit height.
struct TileCase {
    const char* name;
    int modules;
    int tiles;
    int rows;
    bool shortened;
};

class SingleDialogTiles : public SingleDialogTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(SingleDialogTiles, LaysTheModulesOutInASquare) {
    const TileCase& c = GetParam();
    const std::string category = std::string("排列") + c.name;
    addCategory(category, c.modules);
    // Must follow addCategory, so that the added file is among the loaded modules.
    tessary::loadModules();
    tessary::CSingleTessaryDlg dialog;
    dialog.category = os::from_utf8(category);
    act({L"ok"});
    dialog.runModal();
    // Thirty modules show 25 tiles in 5 rows; five modules show 5 tiles in 2 rows with a shortened
    // dialog.
    ASSERT_EQ(dialog.tileCount(), c.tiles);
    std::set<int> rows;
    // A row is counted as one distinct preview top y.
    for (int i = 0; i < dialog.tileCount(); ++i) rows.insert(dialog.tile(i).preview->rect().y);
    EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
    // Converted from dialog units so it compares with the dialog's pixel rectangle.
    const int fullHeight = ui::dialogUnitsToPixels({0, 0, 443, 244}).height;
    EXPECT_EQ(dialog.rect().height < fullHeight, c.shortened);
}

INSTANTIATE_TEST_SUITE_P(Counts, SingleDialogTiles,
                         ::testing::Values(TileCase{"Five", 5, 5, 2, true}, TileCase{"Four", 4, 4, 2, false},
                                           TileCase{"Thirty", 30, 25, 5, false}),
                         [](const ::testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

TEST_F(SingleDialogTest, ClickedTileIsDrawnAndRememberedForTheNextRun) {
    addCategory("楼梯", 3);
    tessary::loadModules();
    // The queued click on control 3458 picks the tile, the property edit sets 长度 to 250, and OK
    // closes the dialog.
    act({L"click 3458", L"prop 4502 长度 = 250", L"ok"});
    tessary::DialogOutcome outcome = tessary::showSingleDialog(L"楼梯", {});
    ASSERT_TRUE(outcome.hasModule);
    EXPECT_EQ(outcome.module.GetProperty(L"Name"), L"型2");
    // The last record is the last declared input, a (长度), because p is declared first.
    EXPECT_DOUBLE_EQ(outcome.records.back().value->toDouble(), 250);
    // The second run only presses OK. The same module and the edited 250 are expected back, so
    // both the choice and the value outlast the first dialog.
    act({L"ok"});
    outcome = tessary::showSingleDialog(L"楼梯", {});
    EXPECT_EQ(outcome.module.GetProperty(L"Name"), L"型2") << "the tile current at the end comes back";
    EXPECT_DOUBLE_EQ(outcome.records.back().value->toDouble(), 250);
}

TEST_F(SingleDialogTest, UnknownCategoryIsReportedAndDrawsNothing) {
    // No category is added, so 门窗 is unknown. The single dialog returns without a module, and the
    // last message box names the category.
    tessary::loadModules();
    act({L"ok"});
    EXPECT_FALSE(tessary::showSingleDialog(L"门窗", {}).hasModule);
    const auto boxes = os::message_box_record();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, L"未找到:门窗");
}

TEST_F(DialogTest, ProfiledSteelDialogListsTypesAndKeepsAnAddedSection) {
    // Initialised before the dialog is built.
    section_manager::init();
    tessary::CProfiledSteelDrawDlg dialog;
    // The section is added under its chosen type even though the dialog then closes with cancel.
    act({L"choose 6001 圆管", L"prop 6000 名称 = 试验管", L"click 6030", L"cancel"});
    dialog.runModal();
    auto* types = dialog.control<ui::ComboBox>(6001);
    ASSERT_GT(types->count(), 3);
    // 通用截面 must not be among the offered types; -1 means no exact match.
    EXPECT_EQ(types->findStringExact(L"通用截面"), -1);
    EXPECT_EQ(dialog.edited().type, L"圆管");
    EXPECT_FALSE(dialog.control<tessary::CSectionCanvas>(6033)->shown.props.empty())
        << "the picture computed the properties";
    const auto& users = section_manager::userSections[L"圆管"];
    ASSERT_FALSE(users.empty());
    EXPECT_EQ(users.back().name, L"试验管");
}

}  // namespace
