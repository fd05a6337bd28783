// A statement that fails is named on the command line and skipped: the good
// statements before and after it are drawn on every road that runs a module
// (drag, points, quick draw, preview), whether the failing statement stands in
// the module itself or in a module it refers to.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../entities/src/InterpreterState.h"
#include "DraftingTestSupport.h"
#include "DrawCommands.h"
#include "DrawModule.h"
#include "ModuleLibrary.h"
#include "Preview.h"
#include "cad/cad.h"

namespace {

using drafting_test::ModuleRunTest;
using drafting_test::moduleFile;

// Each module draws a good line, runs a failing statement, draws another
// good line. The referencing ones draw one line of their own and refer to 端板,
// whose drawingMode test fails (a referenced module sees no caller variable).
const char kModules[] =
    "<Module Name=\"本身单点\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>"
    "<line startPoint=\"p1\" endPoint=\"p1 + Point(10, 0)\"/>"
    "<line startPoint=\"p1\" endPoint=\"p1 + Pont(1, 0)\"/>"
    "<line startPoint=\"p1\" endPoint=\"p1 + Point(0, 10)\"/></Output></Module>"
    "<Module Name=\"本身两点\"><Input><point name=\"p1\" caption=\"起点\"/><point name=\"p2\" caption=\"终点\"/>"
    "</Input><Output><line startPoint=\"p1\" endPoint=\"p2\"/>"
    "<if condition=\"1\"><line startPoint=\"p1\" endPoint=\"p1 + Pont(1, 0)\"/></if>"
    "<line startPoint=\"p1\" endPoint=\"p1 + Point(0, 10)\"/></Output></Module>"
    "<Module Name=\"引用单点\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>"
    "<line startPoint=\"p1\" endPoint=\"p1 + Point(10, 0)\"/>"
    "<refNode fileName=\"零件.xml\" moduleName=\"端板\"/></Output></Module>"
    "<Module Name=\"引用两点\"><Input><point name=\"p1\" caption=\"起点\"/><point name=\"p2\" caption=\"终点\"/>"
    "</Input><Output><line startPoint=\"p1\" endPoint=\"p2\"/>"
    "<refNode fileName=\"零件.xml\" moduleName=\"端板\"/></Output></Module>";

const char kPart[] =
    "<Module Name=\"端板\"><Input><real name=\"t\" defaultValue=\"20\"/></Input><Output>"
    "<line startPoint=\"Point(0, 0)\" endPoint=\"Point(0, t)\"/>"
    "<if condition=\"drawingMode == 1\"><line startPoint=\"Point(0, 0)\" endPoint=\"Point(t, 0)\"/></if>"
    "<line startPoint=\"Point(0, 0)\" endPoint=\"Point(t, t)\"/></Output></Module>";

enum class Road { Drag, Points, QuickDraw, Preview };

struct Case {
    Road road;
    bool referenced;  // the failing statement stands in a referenced module
};

class FailingStatementTest : public ModuleRunTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ModuleRunTest::SetUp();
        addModuleFile("测试.xml", moduleFile("测试", kModules));
        addModuleFile("零件.xml", moduleFile("零件", kPart));
        tessary::loadModules();
    }
    static std::size_t entitiesIn(cad::Database* db) {
        cad::BlockTableRecord* ms = nullptr;
        if (db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return 0;
        const std::size_t n = ms->entityIds(true).size();
        ms->close();
        return n;
    }
};

TEST_P(FailingStatementTest, GoodStatementsAreDrawnAndTheFailureIsNamed) {
    const Case c = GetParam();
    const bool onePoint = c.road == Road::Drag || c.road == Road::Preview;
    const std::wstring name = std::wstring(c.referenced ? L"引用" : L"本身") + (onePoint ? L"单点" : L"两点");
    XmlNode* module = tessary::findModule(L"测试", name);
    ASSERT_NE(module, nullptr);
    tessary::InputItems items = itemsOf(*module, name);

    std::size_t drawn = 0;
    switch (c.road) {
        case Road::Drag:
            answer({L"point 100,0", L"cancel"});
            tessary::drawModule(module, tessary::recordsOf(items));
            drawn = modelSpace().size();
            break;
        case Road::Points:
            answer({L"point 0,0", L"point 10,0", L"cancel"});
            tessary::drawModule(module, tessary::recordsOf(items));
            drawn = modelSpace().size();
            break;
        case Road::QuickDraw:
            answer({L"point 0,0", L"point 10,0"});
            tessary::runQuickDraw(L"qbScriptQuickDraw 测试 " + name);
            drawn = modelSpace().size();
            break;
        case Road::Preview: {
            tessary::CDbShowWnd preview;
            preview.renderModule(module, items);
            drawn = entitiesIn(static_cast<cad::Database*>(preview.sideDatabase()));
            EXPECT_FALSE(preview.truncated());
            break;
        }
    }
    // Two good lines of the module itself, or its own line and the two good
    // lines of the referenced one.
    EXPECT_EQ(drawn, c.referenced ? 3u : 2u);
    EXPECT_TRUE(printed(L"模块 " + name)) << "the module is named";
    if (c.referenced) {
        EXPECT_TRUE(printed(L"引用的模块 端板（零件.xml）")) << "the referenced module is named";
        EXPECT_TRUE(printed(L"<if condition=\"drawingMode == 1\">")) << "the statement is named";
        EXPECT_TRUE(printed(L"未知的名称 drawingMode（被引用的模块看不到调用者的变量"))
            << "the unknown name, and why it is unknown there";
    } else {
        EXPECT_TRUE(printed(L"<line endPoint=\"p1 + Pont(1, 0)\"")) << "the innermost statement is named";
        EXPECT_TRUE(printed(L"未知的函数 Pont，表达式 \"p1 + Pont(1, 0)\" 第 6 个字符处"))
            << "the error in Chinese with its place";
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* const roads[] = {"Drag", "Points", "QuickDraw", "Preview"};
    return std::string(roads[static_cast<int>(info.param.road)]) + (info.param.referenced ? "InReferencedModule" : "InModule");
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, FailingStatementTest,
                         ::testing::Values(Case{Road::Drag, false}, Case{Road::Drag, true},
                                           Case{Road::Points, false}, Case{Road::Points, true},
                                           Case{Road::QuickDraw, false}, Case{Road::QuickDraw, true},
                                           Case{Road::Preview, false}, Case{Road::Preview, true}),
                         caseName);

}  // namespace
