// The module dialog: categories and modules of the library, inputs in the
// grid, remembered choices and values, defaults, point picking and the
// preview, driven by the scripted user.
#include <gtest/gtest.h>

#include <cmath>

#include "DraftingTestSupport.h"
#include "DrawCommands.h"
#include "GridItems.h"
#include "ModuleDialog.h"
#include "ModuleDialogs.h"
#include "ModuleLibrary.h"
#include "ScriptValues.h"
#include "os/codepage.h"
#include "ui/ui.h"
#include "xPointList.h"

namespace {

using drafting_test::PluginTest;
using drafting_test::moduleFile;

class ModuleDialogTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // Starts each test from a clean dialog layer, so counts such as ui::dialogRuns() hold only
        // the dialogs this test opens.
        ui::resetDialogLayer();
        ui::setPictureFolder(QB_TEST_ENV_DIR "/dialogs");
        // The folder handed to setPictureFolder is created here, and creating it again in a later
        // test does not fail.
        std::filesystem::create_directories(QB_TEST_ENV_DIR "/dialogs");
        // Each test starts from the first category and module.
        tessary::writeProfileInt(L"CTessaryDlg_m_cbType", 0);
        tessary::writeProfileInt(L"CTessaryDlg_m_cbModule", 0);
        // The running counter makes every test's names distinct: the first test gets category
        // "节点0" and module "板0", the next "节点1" and "板1", so choices and values stored under an
        // earlier module's name never reach this test.
        const std::string suffix = std::to_string(counter++);
        category_ = L"节点" + os::from_utf8(suffix);
        // The plate module gives the tests one input of each kind: point p, reals t (default 12)
        // and w (default 200, hidden while wide is false), bool wide, string list bolt, check list
        // views, and pts asking for two points; its output is a rectangle w by t*10 and one text.
        // The second module has no Input element, and the third has a condition naming aa, which
        // no input of that module defines.
        addModuleFile("a.xml", moduleFile(os::to_utf8(category_),
            "<Module Name=\"板" + suffix + "\" blockScale=\"20\"><Input>"
            "<point name=\"p\" caption=\"插入点\"/>"
            "<real name=\"t\" caption=\"板厚\" defaultValue=\"12\" groupName=\"板\"/>"
            "<real name=\"w\" caption=\"板宽\" defaultValue=\"200\" groupName=\"板\" "
            "invisibleCondition=\"not wide\"/>"
            "<bool name=\"wide\" caption=\"显示宽度\" defaultValue=\"true\" trueString=\"显示\" falseString=\"隐藏\"/>"
            "<strings name=\"bolt\" caption=\"螺栓\" itemTexts=\"M16,M20,M24\" defaultValue=\"M20\" groupName=\"螺栓\"/>"
            "<bools name=\"views\" caption=\"绘制内容\" itemNames=\"plan,side\" itemCaptions=\"平面,侧面\" defaultValue=\"true,false\"/>"
            "<points name=\"pts\" caption=\"轮廓点\" input=\"2\"/>"
            "</Input><Output><rect center=\"p\" width=\"w\" height=\"t * 10\"/>"
            "<text textValue=\"bolt.selectString\" position=\"p\"/></Output></Module>"
            "<Module Name=\"无输入" + suffix + "\"><Output><line startPoint=\"Point(0,0)\" endPoint=\"Point(1,1)\"/></Output></Module>"
            "<Module Name=\"出错" + suffix + "\"><Input><real name=\"a\" caption=\"甲\" disableCondition=\"aa &gt; 1\"/></Input><Output/></Module>"));
        // A second file of the same category, which makes the category list show two entries.
        addModuleFile("b.xml", moduleFile(os::to_utf8(category_), "<Module Name=\"第二" + suffix + "\"><Input/><Output/></Module>"));
        // Visible="false" keeps this file's category out of the dialog's category list.
        addModuleFile("c.xml", "<?xml version=\"1.0\"?><Modules TypeName=\"隐藏\" Visible=\"false\"><Module Name=\"x\"><Input/></Module></Modules>");
        // Must come after every addModuleFile, so the library it loads holds this test's files.
        tessary::loadModules();
        module_ = L"板" + os::from_utf8(suffix);
        otherModule_ = L"无输入" + os::from_utf8(suffix);
    }
    void TearDown() override {
        ui::resetDialogLayer();
        PluginTest::TearDown();
    }
    // A failed add ends this helper at once, so the later actions are not queued, but the calling
    // test goes on.
    static void act(const std::vector<std::wstring>& actions) {
        for (const std::wstring& a : actions) ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
    }
    // Returns the first record with that name, or null if there is none; the pointer is owned by
    // the outcome and lives only as long as it does.
    static const xVariant* value(const tessary::DialogOutcome& outcome, const std::wstring& name) {
        for (const auto& record : outcome.records)
            if (record.name == name) return record.value.get();
        return nullptr;
    }
    // Shared by every test of this fixture and of PreviewZoomAcrossPictures, so no two tests in
    // one process build the same names.
    static inline int counter = 0;
    std::wstring category_, module_, otherModule_;
};

TEST_F(ModuleDialogTest, ListsEveryVisibleModuleFileAndHandsOverTheEditedInputs) {
    // Grid rows are addressed by caption, and by group/caption for bolt, whose groupName is 螺栓.
    act({L"choose 6001 " + category_, L"choose 6002 " + module_, L"prop 6000 板厚 = 16",
         L"prop 6000 螺栓/螺栓 = M24", L"prop 6000 绘制内容 = 平面,侧面", L"ok"});
    const tessary::DialogOutcome outcome = tessary::showModuleDialog({});
    ASSERT_TRUE(outcome.hasModule);
    EXPECT_EQ(outcome.module.GetProperty(L"Name"), module_);
    // The Module's blockScale attribute (20) comes back as the first record, ahead of the inputs.
    ASSERT_EQ(outcome.records.front().name, L"blockScale");
    EXPECT_DOUBLE_EQ(outcome.records.front().value->toDouble(), 20);
    EXPECT_DOUBLE_EQ(value(outcome, L"t")->toDouble(), 16);
    EXPECT_EQ(value(outcome, L"bolt")->toString(), L"M24");
    // Checked captions are handed over as one boolean per itemNames entry, in that order, so
    // checking both 平面 and 侧面 gives "true,true".
    EXPECT_EQ(value(outcome, L"views")->toString(), L"true,true");
    // gtest evaluates the streamed message only when the check fails, that is, only when errors()
    // has a first entry to show.
    EXPECT_EQ(ui::scriptedUser().errorCount(), 0) << os::to_utf8(ui::scriptedUser().errors().front());
}

TEST_F(ModuleDialogTest, CategoriesOfEveryFileAreListedAndHiddenOnesLeftOut) {
    tessary::CTessaryDlg dialog;
    act({L"ok"});
    dialog.runModal();
    auto* categories = dialog.control<ui::ComboBox>(6001);
    // a.xml and b.xml give one entry each; c.xml is hidden.
    ASSERT_EQ(categories->count(), 2);
    EXPECT_EQ(categories->itemText(0), category_);
    EXPECT_EQ(categories->itemText(1), category_) << "two files of one category give two entries";
}

// A module without an Input element becomes current, so OK never draws the
// module chosen before it.
TEST_F(ModuleDialogTest, ModuleWithoutInputsBecomesCurrent) {
    // substr(1) drops the leading 板 and keeps the suffix, so for module_ "板3" this chooses "无输入3".
    act({L"choose 6002 无输入" + module_.substr(1), L"ok"});
    const tessary::DialogOutcome outcome = tessary::showModuleDialog({});
    ASSERT_TRUE(outcome.hasModule);
    EXPECT_EQ(outcome.module.GetProperty(L"Name"), L"无输入" + module_.substr(1));
}

// The first run picks the plate module, the second edits t and is cancelled, and the third must
// still open on the plate with t at 30.
TEST_F(ModuleDialogTest, ReopeningShowsTheLastChoiceAndValuesEvenAfterCancel) {
    act({L"choose 6002 " + module_, L"ok"});
    tessary::showModuleDialog({});
    act({L"prop 6000 板厚 = 30", L"cancel"});
    EXPECT_FALSE(tessary::showModuleDialog({}).hasModule);
    act({L"ok"});
    const tessary::DialogOutcome outcome = tessary::showModuleDialog({});
    EXPECT_EQ(outcome.module.GetProperty(L"Name"), module_);
    EXPECT_DOUBLE_EQ(value(outcome, L"t")->toDouble(), 30) << "values are stored on cancel too";
}

TEST_F(ModuleDialogTest, DefaultsButtonResetsInputsWithADefault) {
    // 图块比例 is the block scale row, and 6035 is the defaults button; t goes back to its default of
    // 12, while the block scale, which has no default, keeps 50.
    act({L"prop 6000 板厚 = 30", L"prop 6000 图块比例 = 50", L"click 6035", L"ok"});
    const tessary::DialogOutcome outcome = tessary::showModuleDialog({});
    EXPECT_DOUBLE_EQ(value(outcome, L"t")->toDouble(), 12);
    EXPECT_DOUBLE_EQ(value(outcome, L"blockScale")->toDouble(), 50) << "the block scale keeps its value";
}

TEST_F(ModuleDialogTest, ConditionsHideEntriesAndPointsStayOffTheGrid) {
    tessary::CTessaryDlg dialog;
    // Setting wide to its falseString makes "not wide" true, which hides w.
    act({L"prop 6000 显示宽度 = 隐藏", L"ok"});
    dialog.runModal();
    auto* grid = dialog.control<tessary::CPropList>(6000);
    EXPECT_FALSE(grid->find(L"w")->isShown());
    EXPECT_TRUE(grid->find(L"t")->isShown());
    // p has no uiDisplay attribute, so its row stays hidden.
    EXPECT_FALSE(grid->find(L"p")->isShown()) << "a point without uiDisplay is asked on the command line";
}

TEST_F(ModuleDialogTest, ConditionTypoIsReportedAndTheDialogGoesOn) {
    act({L"choose 6002 出错" + module_.substr(1), L"ok"});
    const tessary::DialogOutcome outcome = tessary::showModuleDialog({});
    EXPECT_TRUE(outcome.hasModule);
    EXPECT_TRUE(printed(L"aa")) << "the user sees the error";
}

TEST_F(ModuleDialogTest, PointsButtonClosesTheDialogAndThePickedPointsComeBack) {
    // Pressing the button of the pts row ends the dialog and leaves a pick request behind, with
    // the count taken from input="2".
    act({L"button 6000 轮廓点"});
    tessary::showModuleDialog({});
    tessary::PointPickRequest& request = tessary::moduleDialogPickRequest();
    ASSERT_TRUE(request.pending);
    EXPECT_EQ(request.name, L"pts");
    EXPECT_EQ(request.count, 2);
    // The test clears the request itself and then gives the picked points to the next run as its
    // argument.
    request.pending = false;
    act({L"ok"});
    // The argument maps an input name to its picked points, and these become that input's value.
    const tessary::DialogOutcome outcome = tessary::showModuleDialog({{L"pts", {{1, 2, 0}, {3, 4, 0}}}});
    ASSERT_TRUE(outcome.hasModule);
    EXPECT_EQ(static_cast<const xPointList*>(value(outcome, L"pts"))->toText(), L"(1,2,0),(3,4,0)");
}

// The whole road of qbDrawScript: the points button closes the dialog, the
// points are picked on the command line, the dialog opens again with them,
// and OK draws the module, dragged into place.
TEST_F(ModuleDialogTest, DrawScriptPicksPointsReopensAndDraws) {
    // The scripted dialog actions cover both runs: the button ends the first run, and ok ends the
    // second.
    act({L"choose 6002 " + module_, L"button 6000 轮廓点", L"ok"});
    // Two answers for pts, then the insertion point p, then cancel, which ends the drag that
    // follows the first plate.
    answer({L"point 1,1", L"point 2,2", L"point 500,0", L"cancel"});
    tessary::cmdDrawScript();
    const std::vector<std::wstring> shown = prompts();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], L"\n输入第1个点:");
    EXPECT_EQ(shown[1], L"\n输入第2个点:");
    EXPECT_EQ(shown[2], L"\n插入点:");
    // The rectangle is drawn as four lines.
    EXPECT_EQ(count("LINE"), 4) << "one plate, dragged; the second drag was cancelled";
    EXPECT_EQ(count("TEXT"), 1);
    EXPECT_EQ(ui::dialogRuns().size(), 2u) << "the dialog was shown again after the pick";
    // The picked points are stored in the configuration under the module's name and the input's
    // name.
    EXPECT_EQ(AppConfigReadString(module_, L"pts", L""), L"(1,1,0),(2,2,0)");
}

TEST_F(ModuleDialogTest, DoubleClickInThePreviewClosesAsOk) {
    act({L"dblclick 6003"});
    EXPECT_TRUE(tessary::showModuleDialog({}).hasModule);
}

TEST_F(ModuleDialogTest, PreviewShowsTheModuleAsItWouldBeDrawn) {
    tessary::CTessaryDlg dialog;
    act({L"ok"});
    dialog.runModal();
    auto* preview = dialog.control<tessary::CDbShowWnd>(6003);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isInitialised());
    auto* db = static_cast<cad::Database*>(preview->sideDatabase());
    cad::BlockTableRecord* ms = nullptr;
    // Model space is opened for read and must be closed again.
    ASSERT_EQ(db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms), cad::Status::Ok);
    // The plate's rectangle gives four lines and its text one more.
    EXPECT_EQ(ms->entityIds(true).size(), 5u) << "four lines of the plate and the text";
    ms->close();
}

// The view of the module dialog's preview after the scripted actions (the
// dialog on the plate module): camera target and field width.
struct PreviewView {
    double target[3] = {0, 0, 0};
    double width = 0;
    // Stays at 1.0 while the picture is shown whole; each wheel turn in multiplies it by 1.25 and
    // each turn out by 0.8.
    double zoom = 0;
};

// Builds one whole dialog run, choosing the category and module, then the given actions, then ok,
// and reads the preview's view after the dialog closes; a fresh dialog is used for each call.
PreviewView previewAfter(const std::wstring& category, const std::wstring& module,
                         const std::vector<std::wstring>& actions) {
    std::vector<std::wstring> all = {L"choose 6001 " + category, L"choose 6002 " + module};
    all.insert(all.end(), actions.begin(), actions.end());
    all.push_back(L"ok");
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions that return
    // void.
    for (const std::wstring& a : all) EXPECT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
    tessary::CTessaryDlg dialog;
    dialog.runModal();
    PreviewView view;
    auto* preview = dialog.control<tessary::CDbShowWnd>(6003);
    double camera[3], up[3], height = 0;
    EXPECT_TRUE(preview->GetViewParameters(camera, view.target, up, &view.width, &height));
    view.zoom = preview->zoomFactor();
    return view;
}

// The wheel zooms the preview about the pointer only while the pointer is
// over it: six turns beside the pane (left of it, above it, far right of it)
// leave the picture as it was; six turns over it zoom in 1.25 times each.
TEST_F(ModuleDialogTest, WheelZoomsOnlyWithThePointerOverThePreview) {
    const PreviewView before = previewAfter(category_, module_, {});
    ASSERT_GT(before.width, 0);
    // The pointer stands at -1 40, at 40 -1, and at 10000 40.
    for (const wchar_t* point : {L"-1 40", L"40 -1", L"10000 40"}) {
        // Each turn is one wheel notch of 120 at pointer position x y in the preview.
        std::vector<std::wstring> turns(6, std::wstring(L"mouse 6003 wheel ") + point + L" 120");
        const PreviewView after = previewAfter(category_, module_, turns);
        // Exact equality holds because no zoom is applied at all.
        EXPECT_EQ(after.zoom, 1.0) << os::to_utf8(point);
        EXPECT_EQ(after.width, before.width) << os::to_utf8(point);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(after.target[i], before.target[i]) << os::to_utf8(point);
    }
    const PreviewView zoomed = previewAfter(category_, module_, std::vector<std::wstring>(6, L"mouse 6003 wheel 40 40 120"));
    // 1.25^6 is about 3.815, and the field width shrinks by the same factor.
    EXPECT_NEAR(zoomed.zoom, std::pow(1.25, 6), 1e-9);
    EXPECT_NEAR(zoomed.width, before.width / std::pow(1.25, 6), before.width * 1e-9);
}

// The wheel's bounds (0.02 and 50) count from the picture shown whole: after
// zooming to the bound on one picture, the next picture (another module, or
// the same module with another input value) is shown whole and the wheel
// zooms it again in the same direction, up to the bound counted from there.
struct ZoomCase {
    const char* name;
    int delta;          // the wheel's turn
    double factor;      // its zoom
    bool otherModule;   // the picture changes with the module, else with an input
};

class PreviewZoomAcrossPictures : public ModuleDialogTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(PreviewZoomAcrossPictures, WheelBoundsCountFromTheNewPicture) {
    const ZoomCase& c = GetParam();
    const std::wstring change = c.otherModule ? L"choose 6002 " + otherModule_ : L"prop 6000 板厚 = 16";
    const std::wstring turn = L"mouse 6003 wheel 40 40 " + std::to_wstring(c.delta);
    // Seventeen turns stay within the bounds and the eighteenth would pass them: 1.25^17 ≈ 44.4 <
    // 50 but 1.25^18 ≈ 55.5 > 50, and 0.8^17 ≈ 0.0225 > 0.02 but 0.8^18 ≈ 0.018 < 0.02.
    const std::vector<std::wstring> turns(18, turn);  // the eighteenth lies beyond the bound
    const double bound = std::pow(c.factor, 17);
    // The dialog opens with the values of its last run: each run starts from
    // the same thickness.
    const std::wstring start = L"prop 6000 板厚 = 12";

    std::vector<std::wstring> actions = {start};
    actions.insert(actions.end(), turns.begin(), turns.end());
    const PreviewView limited = previewAfter(category_, module_, actions);
    EXPECT_NEAR(limited.zoom, bound, bound * 1e-12) << "the first picture zoomed to its bound";

    // The changed picture, never zoomed, gives the reference width.
    const PreviewView whole = previewAfter(category_, module_, {start, change});
    actions.push_back(change);
    // The eighteen turns followed by the change must show the new picture whole again.
    const PreviewView changed = previewAfter(category_, module_, actions);
    EXPECT_EQ(changed.zoom, 1.0);
    EXPECT_DOUBLE_EQ(changed.width, whole.width) << "the new picture is shown whole";

    actions.push_back(turn);
    const PreviewView turned = previewAfter(category_, module_, actions);
    EXPECT_DOUBLE_EQ(turned.zoom, c.factor);
    EXPECT_NEAR(turned.width, whole.width / c.factor, whole.width * 1e-9) << "one turn zooms the new picture";

    // Seventeen more turns after the single one make eighteen counted from the new picture, so the
    // zoom again stops at factor^17.
    actions.insert(actions.end(), turns.begin(), turns.end() - 1);
    const PreviewView again = previewAfter(category_, module_, actions);
    EXPECT_NEAR(again.zoom, bound, bound * 1e-12) << "the bound counts from the new picture";
    EXPECT_NEAR(again.width, whole.width / bound, whole.width / bound * 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, PreviewZoomAcrossPictures,
    ::testing::Values(ZoomCase{"InThenAnotherModule", 120, 1.25, true},
                      ZoomCase{"OutThenAnotherModule", -120, 0.8, true},
                      ZoomCase{"InThenAnotherInput", 120, 1.25, false},
                      ZoomCase{"OutThenAnotherInput", -120, 0.8, false}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// Without a module the preview keeps the picture it shows; an owner with
// nothing to show gets an empty one.
TEST_F(ModuleDialogTest, PreviewWithoutAModuleKeepsItsPicture) {
    tessary::CTessaryDlg dialog;
    ui::scriptedUser().add(L"ok");
    dialog.runModal();
    auto* preview = dialog.control<tessary::CDbShowWnd>(6003);
    ASSERT_NE(preview, nullptr);
    void* shown = preview->sideDatabase();
    const auto entities = [](void* database) {
        auto* db = static_cast<cad::Database*>(database);
        cad::BlockTableRecord* ms = nullptr;
        if (db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return std::size_t(0);
        const std::size_t n = ms->entityIds(true).size();
        ms->close();
        return n;
    };
    // The default plate module is shown: four lines and a text.
    ASSERT_EQ(entities(shown), 5u);
    // With no module, the preview keeps its database and its content.
    preview->renderModule(nullptr, {});
    EXPECT_EQ(preview->sideDatabase(), shown);
    EXPECT_EQ(entities(preview->sideDatabase()), 5u);
    // Swaps in a new database with an empty model space, and the preview stays initialised.
    preview->showEmpty();
    EXPECT_NE(preview->sideDatabase(), shown);
    EXPECT_TRUE(preview->isInitialised());
    EXPECT_EQ(entities(preview->sideDatabase()), 0u);
}

// A check-list item that starts with no option checked.
TEST(CheckList, ToggleOutsideTheOptionsChangesNothing) {
    tessary::CComboBoxExProp item(L"绘制内容", L"", L"", 0);
    item.addOption(L"平面");
    item.addOption(L"侧面");
    // Indexes outside 0..1 return false and leave the value as it was.
    EXPECT_FALSE(item.toggle(-1));
    EXPECT_FALSE(item.toggle(2));
    EXPECT_EQ(std::get<std::wstring>(item.value()), L"");
    EXPECT_TRUE(item.toggle(1));
    EXPECT_TRUE(item.toggle(0));
    // The value lists the captions in option order, not in the order they were toggled.
    EXPECT_EQ(std::get<std::wstring>(item.value()), L"平面,侧面");
}

// The check-list item's drop-down lists the options with their check boxes
// (at most 100); the user's boxes stay open until the list closes, which
// makes the checked captions the value and reports the change (3006).
TEST(CheckList, DropDownChecksOptionsAndReportsTheCaptionsWhenItCloses) {
    // A plain TEST, so it resets the dialog layer itself, both before and after.
    ui::resetDialogLayer();
    ui::Dialog dlg(ui::DialogTemplate{7000, L"清单", 200, 150, {{6000, ui::Kind::PropertyGrid, {0, 0, 200, 150}, L""}}});
    auto* grid = dlg.attach<tessary::CPropList>(6000);
    grid->setUp();
    auto* views = static_cast<tessary::CComboBoxExProp*>(
        grid->addProperty(std::make_unique<tessary::CComboBoxExProp>(L"绘制内容", L"平面", L"", 0)));
    for (const wchar_t* o : {L"平面", L"侧面", L"材料表"}) views->addOption(o);
    // Checks 平面 in advance; then 侧面 is checked and 材料表 is checked and unchecked again, which
    // leaves "平面,侧面".
    views->checks[0] = 1;
    auto* many = static_cast<tessary::CComboBoxExProp*>(
        grid->addProperty(std::make_unique<tessary::CComboBoxExProp>(L"编号", L"", L"", 0)));
    // 120 options, of which the drop-down shows only the first 100 rows.
    for (int i = 0; i < 120; ++i) many->addOption(std::to_wstring(i));
    int reports = 0;
    // Counts only the change reports whose item is the views row.
    dlg.handleMessage(tessary::kPropertyChanged, [&](ui::Param item, ui::Param) {
        reports += item == reinterpret_cast<ui::Param>(views);
        return 0;
    });
    EXPECT_EQ(many->dropDownRows().size(), 100u);
    ASSERT_EQ(views->dropDownRows().size(), 3u);
    EXPECT_TRUE(views->dropDownRows()[0].checkBox);
    EXPECT_TRUE(views->dropDownRows()[0].checked);
    // The 编号 list is opened and closed with escape, with nothing checked, before the 绘制内容 list is
    // used.
    for (const wchar_t* a : {L"dropdown 6000 编号", L"key escape", L"dropdown 6000 绘制内容", L"drop 侧面",
                             L"drop 材料表", L"drop 材料表", L"ok"})
        ASSERT_TRUE(ui::scriptedUser().add(a)) << os::to_utf8(a);
    EXPECT_EQ(dlg.runModal(), ui::kIdOk);
    EXPECT_EQ(ui::scriptedUser().errorCount(), 0) << os::to_utf8(ui::scriptedUser().errors().front());
    EXPECT_EQ(std::get<std::wstring>(views->value()), L"平面,侧面");
    EXPECT_EQ(reports, 1) << "reported once, when the list closed";
    EXPECT_TRUE(views->valueBold());
    EXPECT_EQ(std::get<std::wstring>(many->value()), L"") << "closed without a check";
    // No drop-down is left open after the dialog ends.
    EXPECT_EQ(ui::DropDown::active(), nullptr);
    ui::resetDialogLayer();
}

// The section row shows the section library's text of the chosen section.
TEST(SectionText, RowShowsNameElseTypeAndParametersElseUndefined) {
    // valueText prefers the chosen name, then the type with its parameters joined by x, and
    // otherwise (未定义); with only d set, the trailing x stays.
    tessary::CSectionProp row(L"柱截面", L"", L"", 0);
    EXPECT_EQ(row.valueText(), L"(未定义)");
    row.chosen.type = L"圆管";
    row.chosen.params[L"d"] = 60.0;
    EXPECT_EQ(row.valueText(), L"圆管:60x");
    row.chosen.params[L"t"] = 3.0;
    EXPECT_EQ(row.valueText(), L"圆管:60x3");
    row.chosen.name = L"P60x3";
    EXPECT_EQ(row.valueText(), L"P60x3");
}

}  // namespace
