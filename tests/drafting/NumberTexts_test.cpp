// Numbers a module writes into the drawing read as a drafter writes them:
// the same figure wherever the module is placed and in the preview (407/2
// is 204, 2.675 at two decimals 2.68, an angle drawn with the script's pi
// 68 degrees), and a text that would read inf or nan, or an int beyond the
// int range, is a failing statement, named and skipped like any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "DraftingTestSupport.h"
#include "DrawModule.h"
#include "ModuleLibrary.h"
#include "Preview.h"
#include "cad/cad.h"
#include "os/codepage.h"

namespace {

using drafting_test::ModuleRunTest;
using drafting_test::moduleFile;

// Dimensions measured from the insertion point p1 (lengths in drawing units:
// the dimension shows them divided by drawingScale) and a text made by an
// expression. Angles are drawn with the script's M_PI.
const char kDimensions[] =
    "<Module Name=\"尺寸\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>"
    "<dimLen startPoint=\"p1\" endPoint=\"p1 + Point(407 / 2 * drawingScale, 0)\""
    " dimPoint=\"p1 + Point(0, -10 * drawingScale)\"/>"
    "<dimLen startPoint=\"p1 + Point(0, 50 * drawingScale)\" endPoint=\"p1 + Point(2.675 * drawingScale, 50 * "
    "drawingScale)\" dimPoint=\"p1 + Point(0, 60 * drawingScale)\" dimDec=\"DEC_2\"/>"
    "<dimLen startPoint=\"p1 + Point(0, 100 * drawingScale)\" endPoint=\"p1 + Point(1.015 * drawingScale, 100 * "
    "drawingScale)\" dimPoint=\"p1 + Point(0, 110 * drawingScale)\" dimDec=\"DEC_2\"/>"
    "<real name=\"r\" value=\"100 * drawingScale\"/>"
    "<real name=\"a1\" value=\"3 * M_PI / 8\"/><real name=\"a2\" value=\"5 * M_PI / 24\"/>"
    "<real name=\"a3\" value=\"7 * M_PI / 8\"/>"
    "<dimAng center=\"p1\" startPoint=\"p1 + Point(r, 0)\" endPoint=\"p1 + Point(r * cos(a1), r * sin(a1))\""
    " dimPoint=\"p1 + Point(r * cos(a1 / 2), r * sin(a1 / 2))\"/>"
    "<dimAng center=\"p1\" startPoint=\"p1 + Point(r, 0)\" endPoint=\"p1 + Point(r * cos(a2), r * sin(a2))\""
    " dimPoint=\"p1 + Point(r * cos(a2 / 2), r * sin(a2 / 2))\"/>"
    "<dimAng center=\"p1\" startPoint=\"p1 + Point(r, 0)\" endPoint=\"p1 + Point(r * cos(a3), r * sin(a3))\""
    " dimPoint=\"p1 + Point(r * cos(a3 / 2), r * sin(a3 / 2))\"/>"
    "<text position=\"p1 + Point(0, -50 * drawingScale)\" textValue=\"'合计=' + (1.1 + 2.2)\"/>"
    "</Output></Module>";

// What each dimension and text shows, in any order.
const std::vector<std::string> kShown = {"158%%d", "2.68", "1.02", "204", "38%%d", "68%%d", "合计=3.3"};

class NumberTextsTest : public ModuleRunTest {
protected:
    void SetUp() override {
        ModuleRunTest::SetUp();
    }
    void load(const std::string& modules) {
        addModuleFile("测试.xml", moduleFile("测试", modules));
        tessary::loadModules();
    }

    // What the dimensions and texts among `ids` show.
    static std::vector<std::string> shownTexts(cad::Database* db, std::vector<cad::ObjectId> ids) {
        std::vector<std::string> out;
        for (const cad::ObjectId& id : ids) {
            cad::Entity* e = nullptr;
            if (db->openAs(id, cad::OpenMode::Read, e) != cad::Status::Ok) continue;
            if (auto* d = dynamic_cast<cad::Dimension*>(e)) out.push_back(os::to_utf8(os::from_gbk(d->displayText())));
            else if (auto* t = dynamic_cast<cad::Text*>(e)) out.push_back(os::to_utf8(os::from_gbk(t->textString())));
            e->close();
        }
        return out;
    }

    static std::vector<cad::ObjectId> modelSpaceOf(cad::Database* db) {
        cad::BlockTableRecord* ms = nullptr;
        if (db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return {};
        std::vector<cad::ObjectId> ids = ms->entityIds(true);
        ms->close();
        return ids;
    }
};

// Each copy shows the hand figures: dragged to the origin and to
// 1000.1,123.4, and in the preview.
TEST_F(NumberTextsTest, TheSameFiguresWhereverTheModuleIsPlaced) {
    load(kDimensions);
    XmlNode* module = tessary::findModule(L"测试", L"尺寸");
    ASSERT_NE(module, nullptr);
    tessary::InputItems items = itemsOf(*module, L"尺寸");

    answer({L"point 0,0", L"point 1000.1,123.4", L"cancel"});
    tessary::drawModule(module, tessary::recordsOf(items));
    cad::Database* db = cad::host().workingDatabase();
    std::vector<std::string> drawn = shownTexts(db, modelSpace());
    std::map<std::string, int> counts;
    for (const std::string& t : drawn) ++counts[t];
    for (const std::string& t : kShown) EXPECT_EQ(counts[t], 2) << t << " in each of the two copies";
    EXPECT_EQ(drawn.size(), 2 * kShown.size()) << ::testing::PrintToString(drawn);

    tessary::CDbShowWnd preview;
    preview.renderModule(module, items);
    auto* side = static_cast<cad::Database*>(preview.sideDatabase());
    ASSERT_NE(side, nullptr);
    std::vector<std::string> previewed = shownTexts(side, modelSpaceOf(side));
    std::sort(previewed.begin(), previewed.end());
    std::vector<std::string> once = kShown;
    std::sort(once.begin(), once.end());
    EXPECT_EQ(previewed, once);
}

// A module that draws a good line, runs one failing statement and draws
// another good line.
struct FailingCase {
    const char* name;
    const char* statements;  // the declarations it needs and the failing statement
    const char* shownStatement;  // how the failing statement is named
    const wchar_t* message;
};

void PrintTo(const FailingCase& c, std::ostream* out) { *out << c.name; }

const wchar_t* const kNotFinite = L"值不是有限数（除数为零或超出范围）";

const FailingCase kFailing[] = {
    {"TextOfOneOverZero", "<real name=\"zero\" value=\"0\"/><text position=\"p1\" textValue=\"1 / zero\"/>",
     "textValue=\"1 / zero\"", kNotFinite},
    {"TextJoinedWithAsString",
     "<real name=\"zero\" value=\"0\"/><text position=\"p1\" textValue=\"'宽度=' + asString(1 / zero)\"/>",
     "textValue=\"'宽度=' + asString(1 / zero)\"", kNotFinite},
    {"TextJoinedWithANumber",
     "<real name=\"zero\" value=\"0\"/><text position=\"p1\" textValue=\"'宽度=' + 1 / zero\"/>",
     "textValue=\"'宽度=' + 1 / zero\"", kNotFinite},
    {"DimensionTextBeyondTheLargestDouble",
     "<dimLen startPoint=\"p1\" endPoint=\"p1 + Point(1000, 0)\" dimPoint=\"p1 + Point(0, 100)\""
     " textValue=\"1e308 * 10\"/>",
     "textValue=\"1e308 * 10\"", kNotFinite},
    {"TableRowNamedFromANan",
     "<matTable name=\"材料表\"/><matMember name=\"'GJ-1'\"/>"
     "<matPart name=\"sqrt(-1)\" spec=\"'PL10'\" weight=\"1\"/>",
     "name=\"sqrt(-1)\"", kNotFinite},
    {"TableTotalBeyondTheLargestDouble",
     "<matTable name=\"材料表\" insertPoint=\"p1 + Point(0, -100)\"/><matMember name=\"'GJ-1'\"/>"
     "<matPart name=\"'a'\" spec=\"'PL10'\" weight=\"1e308\"/><matPart name=\"'b'\" spec=\"'PL10'\" weight=\"1e308\"/>"
     "<endMatMember/><endMatTable/>",
     "<endMatTable", kNotFinite},
    {"IntBeyondTheIntRange", "<int name=\"n\" value=\"5e9\"/>", "value=\"5e9\"",
     L"值超出整数范围（-2147483648 至 2147483647）"},
    {"AsIntBeyondTheIntRange", "<real name=\"n\" value=\"asInt(-3e9)\"/>", "value=\"asInt(-3e9)\"",
     L"值超出整数范围（-2147483648 至 2147483647）"},
};

class FailingNumberTexts : public NumberTextsTest, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingNumberTexts, TheStatementFailsAndIsTold) {
    const FailingCase& c = GetParam();
    load(std::string("<Module Name=\"失败\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>") +
         "<line startPoint=\"p1\" endPoint=\"p1 + Point(10, 0)\"/>" + c.statements +
         "<line startPoint=\"p1\" endPoint=\"p1 + Point(0, 10)\"/></Output></Module>");
    XmlNode* module = tessary::findModule(L"测试", L"失败");
    ASSERT_NE(module, nullptr);
    tessary::InputItems items = itemsOf(*module, L"失败");
    answer({L"point 0,0", L"cancel"});
    tessary::drawModule(module, tessary::recordsOf(items));

    EXPECT_EQ(count("LINE"), 2) << "the good statements are drawn";
    for (const std::string& t : shownTexts(cad::host().workingDatabase(), modelSpace())) {
        EXPECT_EQ(t.find("inf"), std::string::npos) << t;
        EXPECT_EQ(t.find("nan"), std::string::npos) << t;
        EXPECT_EQ(t.find("2147483647"), std::string::npos) << t;
    }
    EXPECT_TRUE(printed(L"模块 失败 的语句出错，已跳过")) << ::testing::PrintToString(prints());
    EXPECT_TRUE(printed(os::from_utf8(c.shownStatement))) << "the statement is named";
    EXPECT_TRUE(printed(c.message)) << "the fault in Chinese";
}

INSTANTIATE_TEST_SUITE_P(Table, FailingNumberTexts, ::testing::ValuesIn(kFailing),
                         [](const ::testing::TestParamInfo<FailingCase>& info) { return std::string(info.param.name); });

}  // namespace
