// What the drafter is told when a module cannot be drawn whole: a value that
// is not finite (a division by zero), a referenced module or file that is
// missing, referenced modules nested past the limit, and a run past the
// bounds on values. Each names the module and the statement on the command
// line, in the drawing and in the preview, and the rest of the module draws;
// a failure is printed once for a copy placed by dragging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "../../entities/src/InterpreterState.h"
#include "DraftingTestSupport.h"
#include "DrawModule.h"
#include "ModuleLibrary.h"
#include "Preview.h"
#include "RunLimits.h"
#include "cad/cad.h"

namespace {

using drafting_test::ModuleRunTest;
using drafting_test::moduleFile;

const char kGood1[] = "<line startPoint=\"p1\" endPoint=\"p1 + Point(10, 0)\"/>";
const char kGood2[] = "<line startPoint=\"p1\" endPoint=\"p1 + Point(0, 10)\"/>";

struct FailureCase {
    const char* name;       // the module's name (ASCII, so the case reads in a test name)
    const char* statement;  // the failing statement, between two good lines
    const wchar_t* named;   // the start of the statement as printed
    const wchar_t* why;     // the message as printed
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const FailureCase kCases[] = {
    {"DivisionByZero", "<int name=\"n\" value=\"0\"/><line startPoint=\"p1\" endPoint=\"p1 + Point(100/n, 0)\"/>",
     L"<line endPoint=\"p1 + Point(100/n, 0)\"",
     L"值不是有限数（除数为零或超出范围），表达式 \"p1 + Point(100/n, 0)\""},
    {"RemainderByZero", "<int name=\"n\" value=\"0\"/><circle center=\"p1\" radius=\"5%n\"/>",
     L"<circle center=\"p1\" radius=\"5%n\">", L"值不是有限数（除数为零或超出范围），表达式 \"5%n\""},
    {"RealDivisionByZero", "<real name=\"r\" value=\"1/0.0\"/>", L"<real name=\"r\" value=\"1/0.0\">",
     L"值不是有限数"},
    {"LineBeyondTheDrawing", "<line startPoint=\"p1\" endPoint=\"p1 + Point(1e50, 0)\"/>",
     L"<line endPoint=\"p1 + Point(1e50, 0)\" startPoint=\"p1\">", L"值超出图形能容纳的范围（绝对值大于 1e30）"},
    {"RectBeyondTheDrawing", "<rect center=\"p1\" width=\"1e200\" height=\"10\"/>",
     L"<rect center=\"p1\" height=\"10\" width=\"1e200\">", L"值超出图形能容纳的范围（绝对值大于 1e30）"},
    {"CircleBeyondTheDrawing", "<circle center=\"p1\" radius=\"1e150\"/>", L"<circle center=\"p1\" radius=\"1e150\">",
     L"值超出图形能容纳的范围（绝对值大于 1e30）"},
    {"FailingMaterialPart",
     "<matMember name=\"'GZ-1'\"/><matPart name=\"'腹板'\" spec=\"'-20x360'\" weight=\"L * rho\"/><endMatMember/>",
     L"<matPart name=\"'腹板'\" spec=\"'-20x360'\" weight=\"L * rho\">", L"未知的名称 L，表达式 \"L * rho\" 第 1 个字符处"},
    // Every number of every kind of entity is checked as lines are.
    {"PolylineBeyondTheDrawing", "<polyline><vertex position=\"p1\"/><vertex position=\"p1 + Point(1e101, 0)\"/></polyline>",
     L"<polyline>", L"值超出图形能容纳的范围（绝对值大于 1e30）"},
    {"LeaderBeyondTheDrawing", "<dimLead><vertex position=\"p1\"/><vertex position=\"p1 + Point(0, 1e200)\"/></dimLead>",
     L"<dimLead>", L"值超出图形能容纳的范围（绝对值大于 1e30）"},
    {"WidthBeyondTheDrawing", "<line startPoint=\"p1\" endPoint=\"p1 + Point(5, 5)\" lineWidthBase=\"1e200\"/>",
     L"<line endPoint=\"p1 + Point(5, 5)\" lineWidthBase=\"1e200\"", L"值超出图形能容纳的范围（绝对值大于 1e30）"},
    {"NegativeRadius", "<circle center=\"p1\" radius=\"-50\"/>", L"<circle center=\"p1\" radius=\"-50\">",
     L"radius 必须大于 0"},
    {"NegativeTextHeight", "<text position=\"p1\" textString=\"A\" textHeight=\"-3.5\"/>",
     L"<text position=\"p1\" textHeight=\"-3.5\" textString=\"A\">", L"textHeight 必须大于 0"},
    {"NegativeLineWidth", "<line startPoint=\"p1\" endPoint=\"p1 + Point(5, 5)\" lineWidthBase=\"-1\"/>",
     L"<line endPoint=\"p1 + Point(5, 5)\" lineWidthBase=\"-1\"", L"lineWidthBase 不能为负"},
    {"MissingFile", "<refNode fileName=\"没有.xml\" moduleName=\"端板\"/>", L"<refNode fileName=\"没有.xml\"",
     L"找不到被引用的模块文件 没有.xml"},
    {"MissingModule", "<refNode fileName=\"零件.xml\" moduleName=\"没有\"/>",
     L"<refNode fileName=\"零件.xml\" moduleName=\"没有\">", L"模块文件 零件.xml 中没有被引用的模块 没有"},
};

const char kPart[] =
    "<Module Name=\"端板\"><Input><real name=\"t\" defaultValue=\"20\"/></Input><Output>"
    "<line startPoint=\"Point(0, 0)\" endPoint=\"Point(0, t)\"/></Output></Module>"
    "<Module Name=\"自引用\"><Input/><Output><line startPoint=\"Point(0, 0)\" endPoint=\"Point(1, 0)\"/>"
    "<refNode fileName=\"零件.xml\" moduleName=\"自引用\"/></Output></Module>";

std::string modulesText() {
    std::string text;
    for (const FailureCase& c : kCases)
        text += std::string("<Module Name=\"") + c.name + "\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>" +
                kGood1 + c.statement + kGood2 + "</Output></Module>";
    // Referenced modules nested past the limit, between two good lines.
    text += std::string("<Module Name=\"TooDeep\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>") + kGood1 +
            "<refNode fileName=\"零件.xml\" moduleName=\"自引用\"/>" + kGood2 + "</Output></Module>";
    // A text doubled for ever after a good line.
    text += std::string("<Module Name=\"Doubling\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>") + kGood1 +
            "<string name=\"s\" value=\"'ab'\"/><while condition=\"1\"><string name=\"s\" value=\"s + s\"/></while>" +
            kGood2 + "</Output></Module>";
    return text;
}

class RunFailures : public ModuleRunTest {
protected:
    void SetUp() override {
        ModuleRunTest::SetUp();
        addModuleFile("测试.xml", moduleFile("测试", modulesText()));
        addModuleFile("零件.xml", moduleFile("零件", kPart));
        tessary::loadModules();
    }
    XmlNode* module(const std::wstring& name) {
        XmlNode* found = tessary::findModule(L"测试", name);
        EXPECT_NE(found, nullptr) << "no module";
        return found;
    }
    static std::size_t entitiesIn(void* database) {
        auto* db = static_cast<cad::Database*>(database);
        cad::BlockTableRecord* ms = nullptr;
        if (db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return 0;
        const std::size_t n = ms->entityIds(true).size();
        ms->close();
        return n;
    }
    static long linesContaining(const std::wstring& part) {
        const auto all = prints();
        return static_cast<long>(
            std::count_if(all.begin(), all.end(), [&](const std::wstring& line) { return line.find(part) != std::wstring::npos; }));
    }
    // Draws the module by dragging one copy into place; the entities drawn.
    std::size_t drawOneCopy(const std::wstring& name) {
        XmlNode* m = module(name);
        if (!m) return 0;
        tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
        answer({L"point 100,0", L"cancel"});
        tessary::drawModule(m, tessary::recordsOf(items));
        return modelSpace().size();
    }
    // Renders the module's preview; the entities shown.
    std::size_t preview(const std::wstring& name, bool& truncated) {
        XmlNode* m = module(name);
        if (!m) return 0;
        tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
        tessary::CDbShowWnd window;
        window.renderModule(m, items);
        truncated = window.truncated();
        return entitiesIn(window.sideDatabase());
    }
};

class FailingStatementKinds : public RunFailures, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingStatementKinds, NamedOnceInTheDrawingAndThePreviewAndTheRestDraws) {
    const FailureCase& c = GetParam();
    const std::wstring name(c.name, c.name + std::strlen(c.name));
    EXPECT_EQ(drawOneCopy(name), 2u) << "the two good lines, nothing of the failing statement";
    const std::wstring line = L"模块 " + name + L" 的语句出错，已跳过: ";
    EXPECT_EQ(linesContaining(line), 1) << "once for the copy placed";
    EXPECT_TRUE(printed(line + c.named)) << "the statement is named";
    EXPECT_TRUE(printed(c.why)) << "why it failed";

    bool truncated = true;
    EXPECT_EQ(preview(name, truncated), 2u);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(linesContaining(line), 2) << "and once in the preview";
}

INSTANTIATE_TEST_SUITE_P(Modules, FailingStatementKinds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Every failing statement counts, those of the material table and those
// whose value a drawing cannot hold among them: five are named, the others
// counted.
TEST_F(RunFailures, EveryFailingStatementIsCountedAndTheFirstNamed) {
    addModuleFile("多.xml", moduleFile("多", "<Module Name=\"Many\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>"
        "<matTable name=\"T\" insertPoint=\"p1\"/><matMember name=\"'GZ-1'\"/>"
        "<matPart name=\"'翼缘板'\" spec=\"'-20x400'\" weight=\"nosuch\"/>"
        "<line startPoint=\"p1\" endPoint=\"p1 + Point(1e80, 0)\"/>"
        "<rect center=\"p1\" width=\"1e200\" height=\"1\"/>"
        "<circle center=\"p1\" radius=\"1e150\"/>"
        "<matPart name=\"'腹板'\" spec=\"'-20x360'\" perWeight=\"1\" weight=\"2 * nosuch\"/>"
        "<matPart name=\"'端板'\" spec=\"'-20x400'\" weight=\"50.24\"/>"
        "<line startPoint=\"p1\" endPoint=\"p1 + Point(0, 1e100)\"/>"
        "<endMatMember/><endMatTable/></Output></Module>"));
    tessary::loadModules();
    XmlNode* m = tessary::findModule(L"多", L"Many");
    ASSERT_NE(m, nullptr);
    tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
    answer({L"point 100,0", L"cancel"});
    tessary::drawModule(m, tessary::recordsOf(items));
    EXPECT_EQ(linesContaining(L"模块 Many 的语句出错，已跳过: "), 5);
    EXPECT_TRUE(printed(L"模块 Many 的语句出错，已跳过: <matPart name=\"'翼缘板'\" spec=\"'-20x400'\" weight=\"nosuch\">: "
                        L"未知的名称 nosuch"));
    EXPECT_TRUE(printed(L"模块 Many 的语句出错，已跳过: <matPart name=\"'腹板'\""));
    EXPECT_TRUE(printed(L"模块 Many 另有 1 条语句出错，已跳过"));
    EXPECT_FALSE(modelSpace().empty()) << "the table of the part that did not fail";
}

// A module failing in 120 statements: five are named and the 115 others
// counted, those past the hundred the interpreter keeps included.
TEST_F(RunFailures, OneHundredAndTwentyFailingStatementsAreAllCounted) {
    std::string statements;
    for (int i = 0; i < 120; ++i)
        statements += "<line startPoint=\"p1\" endPoint=\"p1 + Point(" + std::to_string(i) + ", nosuch)\"/>";
    addModuleFile("多.xml", moduleFile("多", "<Module Name=\"Many\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>" +
                                                std::string(kGood1) + statements + kGood2 + "</Output></Module>"));
    tessary::loadModules();
    XmlNode* m = tessary::findModule(L"多", L"Many");
    ASSERT_NE(m, nullptr);
    tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
    answer({L"point 100,0", L"cancel"});
    tessary::drawModule(m, tessary::recordsOf(items));
    EXPECT_EQ(modelSpace().size(), 2u);
    EXPECT_EQ(linesContaining(L"模块 Many 的语句出错，已跳过: "), 5);
    EXPECT_TRUE(printed(L"模块 Many 另有 115 条语句出错，已跳过"));
}

// A while cut at its 1000 passes keeps the cut and says so once a run: a
// drafter asking for 2000 rows of a table learns that 1000 were drawn.
TEST_F(RunFailures, AWhileCutAtAThousandPassesIsToldOnce) {
    addModuleFile("行.xml", moduleFile("行", "<Module Name=\"Rows\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>"
        "<int name=\"i\" value=\"0\"/>"
        "<while condition=\"i &lt; 2000\"><int name=\"i\" value=\"i + 1\"/>"
        "<line startPoint=\"p1 + Point(0, -i)\" endPoint=\"p1 + Point(100, -i)\"/></while>"
        "<while condition=\"i &lt; 4000\"><int name=\"i\" value=\"i + 1\"/></while>"
        "</Output></Module>"));
    tessary::loadModules();
    XmlNode* m = tessary::findModule(L"行", L"Rows");
    ASSERT_NE(m, nullptr);
    tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
    answer({L"point 100,0", L"cancel"});
    tessary::drawModule(m, tessary::recordsOf(items));
    EXPECT_EQ(modelSpace().size(), 1000u) << "the cut stays";
    EXPECT_EQ(linesContaining(L"模块 Rows 的 while 循环执行满 1000 次后已停止，其余各次未执行"), 1) << "once for two loops";
}

// A material table that would take the run past its entity ceiling is left
// out whole and named (a ceiling lowered to a thousand stands for the run's
// million: 160 rows take some 1.4 thousand); the rest of the module draws.
TEST_F(RunFailures, ATableOverTheEntityCeilingIsLeftOutWholeAndTold) {
    addModuleFile("表.xml", moduleFile("表", "<Module Name=\"Table\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>" +
        std::string(kGood1) +
        "<matTable name=\"T\" insertPoint=\"p1\"/><matMember name=\"'GZ-1'\"/><int name=\"i\" value=\"0\"/>"
        "<while condition=\"i &lt; 160\"><int name=\"i\" value=\"i + 1\"/>"
        "<matPart name=\"'P' + i\" spec=\"'-10x200'\" length=\"1000\" quantity=\"1\" weight=\"15.7\" material=\"'Q235'\"/>"
        "</while><endMatMember/><endMatTable/>" + kGood2 + "</Output></Module>"));
    tessary::loadModules();
    XmlNode* m = tessary::findModule(L"表", L"Table");
    ASSERT_NE(m, nullptr);
    tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
    const long long saved = interpreter::entityCeiling();
    interpreter::setEntityCeiling(1000);
    answer({L"point 100,0", L"cancel"});
    tessary::drawModule(m, tessary::recordsOf(items));
    interpreter::setEntityCeiling(saved);
    EXPECT_EQ(modelSpace().size(), 2u) << "the two lines, nothing of the table";
    EXPECT_EQ(linesContaining(L"模块 Table 的语句出错，已跳过: <endMatTable>: 此语句的 "), 1);
    EXPECT_TRUE(printed(L"个图元会使本次运行的图元数超过上限（1000 个），未绘制"));
}

// A failing statement's line keeps its reason and the place of the fault
// however long the expression: the expression is quoted shortened, around
// the place, marked with "…".
TEST_F(RunFailures, AVeryLongExpressionIsQuotedShortenedAndTheReasonKept) {
    const std::string parentheses = std::string(100000, '(') + "1" + std::string(100000, ')');
    addModuleFile("长.xml", moduleFile("长", "<Module Name=\"Long\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>" +
                                                 std::string(kGood1) + "<line startPoint=\"p1\" endPoint=\"p1 + Point(" +
                                                 parentheses + ", 0)\"/>" + kGood2 + "</Output></Module>"));
    tessary::loadModules();
    XmlNode* m = tessary::findModule(L"长", L"Long");
    ASSERT_NE(m, nullptr);
    tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
    answer({L"point 100,0", L"cancel"});
    tessary::drawModule(m, tessary::recordsOf(items));
    EXPECT_EQ(modelSpace().size(), 2u);
    std::wstring told;
    for (const std::wstring& line : prints())
        if (line.find(L"模块 Long 的语句出错，已跳过: ") != std::wstring::npos) told = line;
    ASSERT_FALSE(told.empty());
    EXPECT_LT(told.size(), 1000u);
    EXPECT_NE(told.find(L"<line endPoint=\"p1 + Point(((((("), std::wstring::npos) << "the statement, shortened";
    EXPECT_NE(told.find(L"…: 表达式嵌套太深，表达式 \"…(((("), std::wstring::npos) << "the reason, then the expression";
    EXPECT_NE(told.find(L"((((…\" 第 "), std::wstring::npos);
    EXPECT_EQ(told.substr(told.size() - 5), L" 个字符处") << "the place of the fault ends the line";
}

// Every copy placed says it once; the copy following the cursor after the
// last placement, erased at the cancel, says nothing; a first copy shown and
// cancelled says it.
TEST_F(RunFailures, EachPlacedCopySaysItOnce) {
    XmlNode* m = module(L"DivisionByZero");
    ASSERT_NE(m, nullptr);
    tessary::InputItems items = itemsOf(*m, m->GetProperty(L"Name"));
    answer({L"point 100,0", L"point 200,0", L"point 300,0", L"cancel"});
    tessary::drawModule(m, tessary::recordsOf(items));
    EXPECT_EQ(modelSpace().size(), 6u);
    EXPECT_EQ(linesContaining(L"模块 DivisionByZero 的语句出错"), 3);
    // A drag cancelled at once placed nothing, but the copy was shown: told once.
    answer({L"cancel"});
    tessary::drawModule(m, tessary::recordsOf(items));
    EXPECT_EQ(modelSpace().size(), 6u);
    EXPECT_EQ(linesContaining(L"模块 DivisionByZero 的语句出错"), 4);
}

// The refNode past the nesting limit is named with the module it stands in;
// the run says that deeper references were left out, the preview notes that
// its picture is cut short, and every level above draws.
TEST_F(RunFailures, ReferencesNestedTooDeepAreToldAndTheRestDraws) {
    // The module's two lines and one line of each of the 16 levels.
    EXPECT_EQ(drawOneCopy(L"TooDeep"), 18u);
    EXPECT_EQ(linesContaining(L"模块 TooDeep 引用的模块嵌套超过上限，更深的引用未绘制"), 1);
    EXPECT_TRUE(printed(L"模块 TooDeep 引用的模块 自引用（零件.xml） 的语句出错，已跳过: "
                        L"<refNode fileName=\"零件.xml\" moduleName=\"自引用\">: 被引用的模块嵌套超过 16 层"));

    bool truncated = false;
    EXPECT_EQ(preview(L"TooDeep", truncated), 18u);
    EXPECT_TRUE(truncated) << "预览已截断";
    EXPECT_EQ(linesContaining(L"模块 TooDeep 引用的模块嵌套超过上限"), 2);
}

// A text doubled for ever: the run stops at the bound on one text within a
// few passes, in the drawing and in the preview, says why naming the module
// and the statement, and what was drawn before stays.
TEST_F(RunFailures, ATextDoubledForEverStopsWithAMessage) {
    EXPECT_EQ(drawOneCopy(L"Doubling"), 1u) << "the line before the loop";
    EXPECT_EQ(linesContaining(L"模块 Doubling 运行占用的内存超过上限，已停止运行"), 1);
    EXPECT_TRUE(printed(L"模块 Doubling 的语句出错，已跳过: <string name=\"s\" value=\"s + s\">: "
                        L"文字长度超过上限（1048576 个字符），表达式 \"s + s\" 第 3 个字符处"));

    bool truncated = false;
    EXPECT_EQ(preview(L"Doubling", truncated), 1u);
    EXPECT_TRUE(truncated);
    EXPECT_EQ(linesContaining(L"模块 Doubling 运行占用的内存超过上限，已停止运行"), 2)
        << "a stop by a bound is reported by the preview, unlike its own statement budget";
}

}  // namespace
