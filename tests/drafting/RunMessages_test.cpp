// A module stopped by the statement budget says so on the command line,
// naming the module, on every road that runs one: drawing, quick draw and the
// dialog's preview (once for each module and inputs, however often it
// refreshes). A preview runs under a budget of its own and notes a picture it
// cut short.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../entities/src/InterpreterState.h"
#include "DraftingTestSupport.h"
#include "DrawCommands.h"
#include "DrawModule.h"
#include "ModuleLibrary.h"
#include "Preview.h"

namespace {

using drafting_test::PluginTest;
using drafting_test::moduleFile;

// A loop that never ends on its own, after one line that is drawn; a module
// that ends well beside it.
const char kModules[] =
    "<Module Name=\"不停\"><Input><point name=\"p1\" caption=\"起点\"/><point name=\"p2\" caption=\"终点\"/>"
    "</Input><Output><line startPoint=\"p1\" endPoint=\"p2\"/><real name=\"n\" value=\"0\"/>"
    "<while condition=\"1\"><while condition=\"1\"><real name=\"n\" value=\"n + 1\"/></while></while>"
    "</Output></Module>"
    "<Module Name=\"百万线\"><Input><point name=\"p\" caption=\"插入点\"/></Input><Output>"
    "<int name=\"i\" value=\"0\"/><while condition=\"i &lt; 1000\"><int name=\"j\" value=\"0\"/>"
    "<while condition=\"j &lt; 1000\"><line startPoint=\"p + Point(i, j)\" endPoint=\"p + Point(i, j + 1)\"/>"
    "<int name=\"j\" value=\"j + 1\"/></while><int name=\"i\" value=\"i + 1\"/></while>"
    "</Output></Module>"
    "<Module Name=\"正常\"><Input><point name=\"p1\" caption=\"起点\"/><point name=\"p2\" caption=\"终点\"/>"
    "</Input><Output><line startPoint=\"p1\" endPoint=\"p2\"/></Output></Module>";

class RunMessagesTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        interpreter::setStatementBudget(2000);
        addModuleFile("测试.xml", moduleFile("测试", kModules));
        tessary::loadModules();
    }
    void TearDown() override {
        interpreter::setStatementBudget(interpreter::kStatementBudget);
        PluginTest::TearDown();
    }

    static long budgetLines(const std::wstring& module = L"不停") {
        const std::wstring line = L"\n模块 " + module + L" 运行的语句数超过上限，已停止运行";
        const auto all = prints();
        return static_cast<long>(std::count(all.begin(), all.end(), line));
    }
};

TEST_F(RunMessagesTest, QuickDrawPrintsTheStopAndKeepsWhatWasDrawn) {
    answer({L"point 0,0", L"point 10,0"});
    tessary::runQuickDraw(L"qbScriptQuickDraw 测试 不停");
    EXPECT_EQ(budgetLines(), 1);
    EXPECT_EQ(modelSpace().size(), 1u) << "the line before the loop";
}

TEST_F(RunMessagesTest, DrawingPrintsTheStopOfEachPass) {
    XmlNode* module = tessary::findModule(L"测试", L"不停");
    ASSERT_NE(module, nullptr);
    tessary::InputItems items;
    for (const XmlNode& d : tessary::childNamed(*module, L"Input")->children) {
        auto item = std::make_unique<tessary::InputItem>();
        item->section = L"不停";
        item->storeOnRelease = false;
        ASSERT_TRUE(tessary::parseInputItem(d, *item));
        items.push_back(std::move(item));
    }
    answer({L"point 0,0", L"point 10,0", L"point 0,5", L"point 10,5", L"cancel"});
    tessary::drawModule(module, tessary::recordsOf(items));
    EXPECT_EQ(budgetLines(), 2) << "two passes, each stopped once";
}

TEST_F(RunMessagesTest, PreviewPrintsTheStopAndAWellEndingModuleNothing) {
    tessary::CDbShowWnd preview;
    preview.renderModule(tessary::findModule(L"测试", L"正常"), {});
    EXPECT_EQ(budgetLines(), 0);
    preview.renderModule(tessary::findModule(L"测试", L"不停"), {});
    EXPECT_EQ(budgetLines(), 1);
}

// The dialog refreshes its preview on many occasions (paint, size, focus):
// the stop is printed once for each module and inputs, again only when one
// of them changes.
TEST_F(RunMessagesTest, PreviewPrintsTheStopOnceForEachModuleAndInputs) {
    XmlNode* endless = tessary::findModule(L"测试", L"不停");
    XmlNode* well = tessary::findModule(L"测试", L"正常");
    ASSERT_NE(endless, nullptr);
    ASSERT_NE(well, nullptr);
    tessary::InputItems items;
    for (const XmlNode& d : tessary::childNamed(*endless, L"Input")->children) {
        auto item = std::make_unique<tessary::InputItem>();
        item->section = L"不停";
        item->storeOnRelease = false;
        ASSERT_TRUE(tessary::parseInputItem(d, *item));
        items.push_back(std::move(item));
    }
    tessary::CDbShowWnd preview;
    preview.renderModule(endless, items);
    preview.renderModule(endless, items);
    preview.renderModule(endless, items);
    EXPECT_EQ(budgetLines(), 1) << "refreshes with the same inputs";
    auto* end = dynamic_cast<xPoint*>(items[1]->value.get());
    ASSERT_NE(end, nullptr);
    end->x = 25;
    preview.renderModule(endless, items);
    preview.renderModule(endless, items);
    EXPECT_EQ(budgetLines(), 2) << "a changed input";
    preview.renderModule(well, items);
    preview.renderModule(endless, items);
    EXPECT_EQ(budgetLines(), 3) << "another module chosen and back";
    // A second preview (another dialog) reports its own first run.
    tessary::CDbShowWnd other;
    other.renderModule(endless, items);
    EXPECT_EQ(budgetLines(), 4);
}

// A module that would draw a million lines: the preview stops at its own
// budget, shows what was made with the note, prints no fault (the drawing
// budget was not reached), and a refresh with the same inputs keeps the
// picture without running the module again.
TEST_F(RunMessagesTest, PreviewOfAHeavyModuleIsCutShortNotedAndKept) {
    interpreter::setStatementBudget(interpreter::kStatementBudget);
    XmlNode* heavy = tessary::findModule(L"测试", L"百万线");
    ASSERT_NE(heavy, nullptr);
    tessary::InputItems items;
    for (const XmlNode& d : tessary::childNamed(*heavy, L"Input")->children) {
        auto item = std::make_unique<tessary::InputItem>();
        item->section = L"百万线";
        item->storeOnRelease = false;
        ASSERT_TRUE(tessary::parseInputItem(d, *item));
        items.push_back(std::move(item));
    }
    tessary::CDbShowWnd preview;
    preview.renderModule(heavy, items);
    EXPECT_TRUE(preview.truncated());
    EXPECT_TRUE(prints().empty()) << "the preview's own budget is no fault of the module";
    auto* db = static_cast<cad::Database*>(preview.sideDatabase());
    cad::BlockTableRecord* ms = nullptr;
    ASSERT_EQ(db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms), cad::Status::Ok);
    const std::size_t shown = ms->entityIds(true).size();
    ms->close();
    EXPECT_GT(shown, 1000u) << "what was made before the stop is shown";
    EXPECT_LT(shown, 100000u);

    preview.renderModule(heavy, items);
    EXPECT_EQ(preview.sideDatabase(), db) << "the same inputs are not run again";
    auto* point = dynamic_cast<xPoint*>(items[0]->value.get());
    ASSERT_NE(point, nullptr);
    point->x = 5;
    preview.renderModule(heavy, items);
    EXPECT_NE(preview.sideDatabase(), db) << "a changed input is";
    EXPECT_TRUE(preview.truncated());

    // Drawing it for real honours the drawing's own limits.
    interpreter::setStatementBudget(20'000);
    answer({L"cancel"});
    tessary::drawModule(heavy, tessary::recordsOf(items));
    EXPECT_EQ(budgetLines(L"百万线"), 1);
}

}  // namespace
