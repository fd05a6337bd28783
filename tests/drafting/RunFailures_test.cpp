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
#include "cad/cad.h"

namespace {

using drafting_test::PluginTest;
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

class RunFailures : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        savedLibraryFolder_ = interpreter::libraryFolder();
        interpreter::setLibraryFolder(folder_.path());
        entityOutput::ClearRefModuleInfo();
        addModuleFile("测试.xml", moduleFile("测试", modulesText()));
        addModuleFile("零件.xml", moduleFile("零件", kPart));
        tessary::loadModules();
    }
    void TearDown() override {
        interpreter::setLibraryFolder(savedLibraryFolder_);
        entityOutput::ClearRefModuleInfo();
        PluginTest::TearDown();
    }

    XmlNode* module(const std::wstring& name) {
        XmlNode* found = tessary::findModule(L"测试", name);
        EXPECT_NE(found, nullptr) << "no module";
        return found;
    }
    tessary::InputItems itemsOf(XmlNode& module) {
        tessary::InputItems items;
        for (const XmlNode& d : tessary::childNamed(module, L"Input")->children) {
            auto item = std::make_unique<tessary::InputItem>();
            item->section = module.GetProperty(L"Name");
            item->storeOnRelease = false;
            EXPECT_TRUE(tessary::parseInputItem(d, *item));
            items.push_back(std::move(item));
        }
        return items;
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
        tessary::InputItems items = itemsOf(*m);
        answer({L"point 100,0", L"cancel"});
        tessary::drawModule(m, tessary::recordsOf(items));
        return modelSpace().size();
    }
    // Renders the module's preview; the entities shown.
    std::size_t preview(const std::wstring& name, bool& truncated) {
        XmlNode* m = module(name);
        if (!m) return 0;
        tessary::InputItems items = itemsOf(*m);
        tessary::CDbShowWnd window;
        window.renderModule(m, items);
        truncated = window.truncated();
        return entitiesIn(window.sideDatabase());
    }

    std::filesystem::path savedLibraryFolder_;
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

// Every copy placed says it once; the copy following the cursor after the
// last placement, erased at the cancel, says nothing; a first copy shown and
// cancelled says it.
TEST_F(RunFailures, EachPlacedCopySaysItOnce) {
    XmlNode* m = module(L"DivisionByZero");
    ASSERT_NE(m, nullptr);
    tessary::InputItems items = itemsOf(*m);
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
