// Drawing a module: the drag road (one point input), the point road (two or
// more), user coordinates turned into world ones, and quick draw on the
// command line.
#include <gtest/gtest.h>

#include "DraftingTestSupport.h"
#include "DrawCommands.h"
#include "DrawModule.h"
#include "ModuleLibrary.h"
#include "cad/cad.h"
#include "os/codepage.h"

namespace {

using drafting_test::PluginTest;
using drafting_test::moduleFile;

const char kModules[] =
    "<Module Name=\"单点\" blockScale=\"20\"><Input><point name=\"insertPt\" caption=\"插入点\"/></Input>"
    "<Output><line startPoint=\"insertPt\" endPoint=\"insertPt + Point(10, 0)\"/></Output></Module>"
    "<Module Name=\"无图形\"><Input><point name=\"insertPt\" caption=\"插入点\"/></Input>"
    "<Output><real name=\"a\" value=\"1\"/></Output></Module>"
    "<Module Name=\"两点\"><Input><point name=\"p1\" caption=\"起点\"/><point name=\"p2\" caption=\"终点\"/>"
    "</Input><Output><line startPoint=\"p1\" endPoint=\"p2\"/></Output></Module>"
    "<Module Name=\"常数\"><Input><point name=\"p1\" caption=\"起点\"/><point name=\"p2\" caption=\"终点\"/>"
    "</Input><Output><if condition=\"M_PI == 3.141592653589193 and drawingMode == 1 and drawingScale == 100\">"
    "<line startPoint=\"p1\" endPoint=\"p2\"/></if></Output></Module>"
    "<Module Name=\"标注\"><Input><string name=\"label\" caption=\"标注文字\" defaultValue=\"GL-1\"/>"
    "<point name=\"p\" caption=\"位置\"/></Input>"
    "<Output><text propName=\"文字\" textValue=\"label\" position=\"p\"/></Output></Module>"
    "<Module Name=\"只有文字\"><Input><string name=\"label\" caption=\"标注文字\"/></Input>"
    "<Output><text textValue=\"label\" position=\"Point(0, 0)\"/></Output></Module>";

// Loads kModules into the library before each test and reads model space back as lines and texts.
class DrawModuleTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        addModuleFile("测试.xml", moduleFile("测试", kModules));
        tessary::loadModules();
    }

    // The records a dialog would hand over: the block scale, then the inputs.
    tessary::InputRecords recordsFor(const std::wstring& name, bool disablePoints = false) {
        // Builds the records the same way drawWithDefaults does, except that an unreadable
        // declaration is skipped here instead of failing the test.
        XmlNode* module = tessary::findModule(L"测试", name);
        EXPECT_NE(module, nullptr);
        tessary::InputItems items;
        std::vector<XmlNode> declarations{tessary::blockScaleDeclaration(*module)};
        for (const XmlNode& d : tessary::childNamed(*module, L"Input")->children) declarations.push_back(d);
        for (const XmlNode& d : declarations) {
            auto item = std::make_unique<tessary::InputItem>();
            item->section = name;
            item->storeOnRelease = false;
            if (!tessary::parseInputItem(d, *item)) continue;
            // Only point items are disabled, and only when asked.
            item->disabled = disablePoints && item->type == L"point";
            items.push_back(std::move(item));
        }
        return tessary::recordsOf(items);
    }

    void draw(const std::wstring& name, bool disablePoints = false) {
        tessary::drawModule(tessary::findModule(L"测试", name), recordsFor(name, disablePoints));
    }

    std::vector<std::pair<cad::Point3, cad::Point3>> lines() {
        std::vector<std::pair<cad::Point3, cad::Point3>> out;
        for (const cad::ObjectId& id : modelSpace()) {
            cad::Line* line = nullptr;
            // An entity that does not open as a Line is skipped, so lines() ignores texts and
            // circles.
            if (id.db->openAs(id, cad::OpenMode::Read, line) != cad::Status::Ok) continue;
            out.emplace_back(line->startPointValue(), line->endPointValue());
            line->close();
        }
        return out;
    }

    std::vector<std::wstring> texts() {
        std::vector<std::wstring> out;
        for (const cad::ObjectId& id : modelSpace()) {
            cad::Text* text = nullptr;
            if (id.db->openAs(id, cad::OpenMode::Read, text) != cad::Status::Ok) continue;
            // The text string is held as GBK and is widened here for comparison.
            out.push_back(os::from_gbk(text->textString()));
            text->close();
        }
        return out;
    }

    void TearDown() override {
        // Every object a test opens must be closed by its end; this is checked before the base
        // teardown.
        EXPECT_TRUE(cad::host().workingDatabase()->openObjects().empty()) << "an object was left open";
        PluginTest::TearDown();
    }
};

TEST_F(DrawModuleTest, EachAcceptedDragLeavesACopyAndTheCancelledOneIsErased) {
    const std::size_t cells = cad::host().liveIdCells();
    // The three accepted drags each leave a copy. The fourth drag is cancelled, so its copy is
    // erased, yet its prompt still counts toward the four. The copy at 200,50 runs to 210,50.
    answer({L"point 100,0", L"point 200,50", L"point 300,0", L"cancel"});
    draw(L"单点");
    const auto drawn = lines();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_DOUBLE_EQ(drawn[1].first.x, 200);
    EXPECT_DOUBLE_EQ(drawn[1].first.y, 50);
    EXPECT_DOUBLE_EQ(drawn[1].second.x, 210);
    EXPECT_EQ(prompts().size(), 4u);
    EXPECT_EQ(prompts()[0], L"\n插入点:");
    EXPECT_EQ(cad::host().liveIdCells(), cells) << "every id cell is freed";
}

TEST_F(DrawModuleTest, ModuleWithoutEntitiesEndsAtOnce) {
    // A module with no entity ends before asking anything, so the queued point is never used.
    answer({L"point 1,1"});
    draw(L"无图形");
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(modelSpace().empty());
}

TEST_F(DrawModuleTest, TwoPointInputsAreAskedPassAfterPassUntilCancelled) {
    // Pass one draws 0,0 to 10,0 and pass two draws 5,5 to 6,6. The third pass is cancelled at its
    // first prompt, which is why prompts[4] asks for 起点 again.
    answer({L"point 0,0", L"point 10,0", L"point 5,5", L"point 6,6", L"cancel"});
    draw(L"两点");
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_DOUBLE_EQ(lines()[1].second.x, 6);
    EXPECT_EQ(prompts()[0], L"\n起点:");
    EXPECT_EQ(prompts()[1], L"\n终点:");
    EXPECT_EQ(prompts()[4], L"\n起点:");
}

TEST_F(DrawModuleTest, ScriptConstantsOfTheDrawingRoad) {
    // The line exists only if the module's condition on the script constants is true when drawing.
    answer({L"point 0,0", L"point 10,0", L"cancel"});
    draw(L"常数");
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(DrawModuleTest, DisabledPointInputLeavesNothingToAsk) {
    answer({L"point 0,0"});
    draw(L"单点", true);
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(modelSpace().empty());
    // No prompt consumed the queued answer, so it is still pending.
    EXPECT_EQ(cad::host().editor().pendingAnswers(), 1u);
}

TEST_F(DrawModuleTest, NoModuleOrNoDrawingScaleDrawsNothing) {
    tessary::drawModule(nullptr, {});
    EXPECT_TRUE(modelSpace().empty());
    // The file is overwritten after the modules are loaded, and it is what this draw sees. With an
    // empty drawingScale, the two-point module asks nothing.
    drafting_test::writeText(folder_.path() / "Vantrel.xml", "<drawingSettings drawingScale=\"\"/>");
    answer({L"point 0,0", L"point 1,1"});
    draw(L"两点");
    EXPECT_TRUE(prompts().empty());
}

// Points picked in a user coordinate system land where the user picked them.
TEST_F(DrawModuleTest, PickedAndDraggedPointsAreTurnedIntoWorldCoordinates) {
    cad::Matrix3d ucs;
    // With the UCS shifted by 1000,500, user 0,0 lands at world 1000,500, and the dragged 100,0
    // lands at 1100,500.
    ucs = cad::Matrix3d::translation(cad::Vec3(1000, 500, 0));
    cad::host().editor().setUcs(ucs);
    answer({L"point 0,0", L"point 10,0", L"cancel"});
    draw(L"两点");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lines()[0].first.x, 1000);
    EXPECT_DOUBLE_EQ(lines()[0].second.y, 500);

    answer({L"point 100,0", L"cancel"});
    draw(L"单点");
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_DOUBLE_EQ(lines()[1].first.x, 1100);
    EXPECT_DOUBLE_EQ(lines()[1].first.y, 500);
}

TEST_F(DrawModuleTest, PointPickingConvertsEveryPointAndStopsOnCancel) {
    // The UCS is shifted by 0,100, so the picked 2,2 becomes world y 102.
    cad::host().editor().setUcs(cad::Matrix3d::translation(cad::Vec3(0, 100, 0)));
    std::vector<xPoint3D> points;
    answer({L"point 1,1", L"point 2,2"});
    ASSERT_TRUE(tessary::pickPoints(2, points));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].y, 102);
    EXPECT_EQ(prompts()[0], L"\n输入第1个点:");
    EXPECT_EQ(prompts()[1], L"\n输入第2个点:");
    answer({L"point 1,1", L"cancel"});
    // A cancel at the second of three picks returns false and also empties the points picked
    // before it.
    EXPECT_FALSE(tessary::pickPoints(3, points));
    EXPECT_TRUE(points.empty());
}

using QuickDrawTest = DrawModuleTest;

TEST_F(QuickDrawTest, TooFewWordsOrUnknownModuleAreReported) {
    // Runs of spaces leave only one word after the command, so the first two calls are too short.
    // The third names a module the library lacks and is reported as category-name.
    tessary::runQuickDraw(L"qbScriptQuickDraw 测试");
    tessary::runQuickDraw(L"qbScriptQuickDraw   测试  ");
    tessary::runQuickDraw(L"qbScriptQuickDraw 楼梯 不存在");
    ASSERT_EQ(prints().size(), 3u);
    EXPECT_EQ(prints()[0], L"\n参数太少");
    EXPECT_EQ(prints()[1], L"\n参数太少");
    EXPECT_EQ(prints()[2], L"\n未找到:楼梯-不存在");
}

// The text entered last time is offered in angle brackets, and Enter takes it.
TEST_F(QuickDrawTest, RememberedTextIsTheDefaultAndEnterAppliesIt) {
    // The first run replaces the default GL-1 with GL-2. The second run offers GL-2, and "none"
    // takes it, so both texts read GL-2.
    answer({L"string GL-2", L"point 0,0"});
    tessary::runQuickDraw(L"qbScriptQuickDraw 测试 标注");
    answer({L"none", L"point 0,100"});
    tessary::runQuickDraw(L"qbScriptQuickDraw 测试 标注");
    EXPECT_EQ(prompts()[0], L"\n标注文字<GL-1>:");
    EXPECT_EQ(prompts()[2], L"\n标注文字<GL-2>:");
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"GL-2", L"GL-2"}));
}

TEST_F(QuickDrawTest, CancelledTextOrModuleWithoutPointsDrawsNothing) {
    // The cancelled text draws nothing. 只有文字 has no point input, so it draws nothing even after
    // its text is answered. Its label has no default, so the last prompt shows no angle brackets.
    answer({L"cancel"});
    tessary::runQuickDraw(L"qbScriptQuickDraw 测试 标注");
    answer({L"string 甲"});
    tessary::runQuickDraw(L"qbScriptQuickDraw 测试 只有文字");
    EXPECT_TRUE(modelSpace().empty());
    EXPECT_EQ(prompts().back(), L"\n标注文字:");
}

}  // namespace
