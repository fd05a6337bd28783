// qbhost over a copy of the install tree: the bridge's folder scan loads
// Tessary.so, module archives are made at start-up, and every command of the
// plug-in runs from a script, through the dialogs and the menu bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "CommandRun.h"
#include "DraftingTestSupport.h"
#include "InstallTreeCopy.h"
#include "ModuleLibrary.h"
#include "TestFolders.h"
#include "TextClashes.h"
#include "UnstorableText.h"
#include "cad/cad.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

using Outcome = qb_test::CommandResult;
const auto quote = qb_test::shellQuote;
const auto run = qb_test::runCommand;

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = qb_test::runningTestFolder("tessary_e2e");
        install_ = root_ / "install";
        // The plug-in and the interpreter are copied (they find the modules
        // beside their own files, and the plug-in writes its module archives
        // there); the other libraries are linked, the data files copied.
        qb_test::linkInstallTree(install_, {"Tessary.so", "Brivane.so"});
        fs::copy_file(QB_MENU_PROVIDER, install_ / "QbMenuProvider.so");
        fs::copy_file(QB_SOURCE_DIR "/host/demo/QbMenuProvider.xml", install_ / "QbMenuProvider.xml");
        for (const char* folder : {"config", "registry", "shell"}) fs::create_directories(root_ / folder);
    }
    void TearDown() override { fs::remove_all(root_); }

    Outcome host(const std::string& script, const std::string& extra = "") {
        const fs::path file = root_ / "test.scr";
        std::ofstream(file, std::ios::binary) << script;
        return run(qb_test::hostEnvironment(root_) + quote(QBHOST_FILE) + " --release 16 --install " +
                   quote(install_.string()) + " --script " + quote(file.string()) + " " + extra + " 2>&1");
    }

    // Runs the main job (host/demo/tessary.scr) and reads its DXF back into
    // a fresh drawing: its model-space entities, none when that fails.
    std::vector<cad::ObjectId> mainJobDrawing() {
        std::ifstream job(QB_SOURCE_DIR "/host/demo/tessary.scr", std::ios::binary);
        const std::string script((std::istreambuf_iterator<char>(job)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(script.empty());
        const fs::path dxf = root_ / "job.dxf";
        const Outcome r = host(script, "--dxf " + quote(dxf.string()));
        EXPECT_EQ(r.status, 0) << r.out;
        cad::host().reset();
        cad::Database* db = cad::host().workingDatabase();
        cad::BlockTableRecord* ms = nullptr;
        if (r.status != 0 || !db->readDxf(dxf.string()) ||
            db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) {
            ADD_FAILURE() << "the main job's drawing cannot be read back";
            return {};
        }
        std::vector<cad::ObjectId> ids = ms->entityIds(true);
        ms->close();
        return ids;
    }

    fs::path root_, install_;
};

bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }

TEST_F(EndToEnd, StartUpConvertsTheShippedArchiveAndEveryCommandRuns) {
    fs::remove(install_ / "Modules" / "通用图例.qbb");
    const Outcome r = host(
        "qbDrawScript\n"
        "dialog choose 6001 柱脚\n"
        "dialog choose 6002 铰接柱脚\n"
        "dialog prop 6000 底板/底板厚度 = 30\n"
        "dialog ok\n"
        "> point 0,0\n"
        "> cancel\n"
        "QBMenu\n"
        "menu 模块绘图/连接节点\n"
        "dialog [6002] ok\n"
        "> point 20000,0\n"
        "> cancel\n"
        "QBMenu\n"
        "menu 快速绘制/轴号\n"
        "> string B\n"
        "> point 0,20000\n"
        "qbOptions\n"
        "dialog cancel\n"
        "qbSectionDraw\n"
        "dialog close\n"
        "qbReloadModules\n"
        "qbDevelopTriMesh\n"
        "qbExprEval\n"
        "dialog type 6006 1+\n"
        "dialog click 6035\n"
        "dialog close\n"
        "qbHelp\n"
        "qbAbout\n"
        "dialog ok\n",
        "--dxf " + quote((root_ / "out.dxf").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(install_ / "Modules" / "通用图例.qbb")) << "made at start-up";
    for (const char* command : {"qbDrawScript", "QBMenu", "qbOptions", "qbSectionDraw", "qbReloadModules",
                                "qbDevelopTriMesh", "qbExprEval", "qbHelp", "qbAbout"})
        EXPECT_TRUE(has(r.out, std::string("command: ") + command + "\n")) << command;
    EXPECT_TRUE(has(r.out, "command: qbDrawMultiScript\n")) << "from the menu bar";
    EXPECT_TRUE(has(r.out, "dialog: menu 模块绘图/连接节点\n"));
    EXPECT_TRUE(has(r.out, "dialog: [单个模块#6002] open\n")) << "the category dialog, from the docked bar";
    EXPECT_TRUE(has(r.out, "command: qbScriptQuickDraw\n")) << "from the menu bar";
    EXPECT_TRUE(has(r.out, "[模块#6000] end 1"));
    EXPECT_TRUE(has(r.out, "[关于#6060] end 1"));
    EXPECT_TRUE(has(r.out, "[表达式求值#6055] end 2")) << "a typo leaves the dialog running";
    EXPECT_FALSE(has(r.out, "语句出错")) << r.out;
    EXPECT_FALSE(has(r.out, "script error")) << r.out;
    EXPECT_FALSE(has(r.out, "error:")) << r.out;
    EXPECT_TRUE(has(r.out, "quorbel.example")) << "the help address";
}

// Every shipped module, chosen in the module dialog of qbDrawScript and
// placed with the default inputs, draws without an error line.
TEST_F(EndToEnd, EveryShippedModuleDrawsThroughTheModuleDialog) {
    tessary::setPluginFolder(install_);
    tessary::startUp();
    std::string script;
    int modules = 0;
    for (const auto& file : tessary::moduleLibrary()) {
        const std::string category = os::to_utf8(file->GetProperty(L"TypeName"));
        for (XmlNode& module : file->children) {
            const std::wstring name = module.GetProperty(L"Name");
            XmlNode* input = tessary::childNamed(module, L"Input");
            if (name.empty() || !input) continue;
            int points = 0;
            for (const XmlNode& declaration : input->children) points += declaration.name == L"point";
            script += "qbDrawScript\ndialog choose 6001 " + category + "\ndialog choose 6002 " + os::to_utf8(name) +
                      "\ndialog ok\n";
            for (int i = 0; i < points; ++i) script += "> point " + std::to_string(100000 * modules) + "," + std::to_string(3000 * i) + "\n";
            script += "> cancel\n";
            ++modules;
        }
    }
    tessary::clearModules();
    ASSERT_GE(modules, 16);
    const Outcome r = host(script);
    ASSERT_EQ(r.status, 0) << r.out;
    std::size_t closed = 0;
    for (std::size_t p = r.out.find("[模块#6000] end 1"); p != std::string::npos; p = r.out.find("[模块#6000] end 1", p + 1))
        ++closed;
    EXPECT_EQ(closed, static_cast<std::size_t>(modules));
    EXPECT_FALSE(has(r.out, "语句出错")) << r.out;
    EXPECT_FALSE(has(r.out, "script error")) << r.out;
    EXPECT_FALSE(has(r.out, "无法读取")) << r.out;
}

// The column base in the module dialog's preview: six wheel turns with the
// pointer beside the pane (left of it, below it) leave the picture as it
// was; six turns over the pane zoom it in. The dialog pictures are left
// under build/testenv/drafting_tests/preview_wheel/ for a person to look at.
TEST_F(EndToEnd, WheelTurnsBesideThePreviewLeaveItsPicture) {
    const std::string open = "qbDrawScript\ndialog choose 6001 柱脚\ndialog choose 6002 铰接柱脚\n";
    auto turns = [](const std::string& at) {
        std::string text;
        for (int i = 0; i < 6; ++i) text += "dialog mouse 6003 wheel " + at + " 120\n";
        return text;
    };
    const fs::path pictures = fs::path(QB_TEST_ENV_DIR) / "preview_wheel";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    const Outcome r = host(open + "dialog end\n" + open + turns("-5 100") + turns("100 5000") + "dialog end\n" + open +
                               turns("100 100") + "dialog end\n",
                           "--dialog-png " + quote(pictures.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "script error")) << r.out;
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(pictures)) shots.push_back(entry.path());
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 3u) << r.out;
    auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(shots[1]), bytes(shots[0])) << "turns beside the pane changed the picture";
    EXPECT_NE(bytes(shots[2]), bytes(shots[0])) << "turns over the pane zoom it";
}

// The settings store keeps a module's inputs from one run of the host to
// the next: the dialog's edited value is what quick draw uses next time.
// The main job (host/demo/tessary.scr) quick-draws the axis bubble "7" above
// the column base in plan and above its section 1-1: each bubble sits at the
// upper end of a column axis line of the drawing, the circle touching it.
TEST_F(EndToEnd, MainJobsAxisBubblesSitAtTheEndsOfTheColumnAxisLines) {
    const std::vector<cad::ObjectId> ids = mainJobDrawing();
    ASSERT_FALSE(ids.empty());
    cad::Database* db = cad::host().workingDatabase();
    std::vector<cad::Point3> bubbleTexts;
    std::vector<std::pair<cad::Point3, double>> circles;
    std::vector<std::pair<cad::Point3, cad::Point3>> verticals;
    for (const cad::ObjectId& id : ids) {
        cad::Entity* e = nullptr;
        if (db->openAs(id, cad::OpenMode::Read, e) != cad::Status::Ok) continue;
        if (auto* t = dynamic_cast<cad::Text*>(e); t && t->textString() == "7") {
            cad::Extents3d box;
            if (t->geomExtents(box) == cad::Status::Ok) bubbleTexts.push_back((box.min + box.max) * 0.5);
        } else if (auto* c = dynamic_cast<cad::Circle*>(e)) {
            circles.emplace_back(c->center(), c->radius());
        } else if (auto* l = dynamic_cast<cad::Line*>(e)) {
            cad::Point3 a = l->startPointValue(), b = l->endPointValue();
            if (std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) > 1) {
                if (a.y > b.y) std::swap(a, b);
                verticals.emplace_back(a, b);
            }
        }
        e->close();
    }
    ASSERT_EQ(bubbleTexts.size(), 2u);
    for (const cad::Point3& at : bubbleTexts) {
        SCOPED_TRACE("bubble text at " + std::to_string(at.x) + "," + std::to_string(at.y));
        const std::pair<cad::Point3, double>* bubble = nullptr;
        for (const auto& c : circles)
            if (c.first.distanceTo(at) < c.second && (!bubble || c.second < bubble->second)) bubble = &c;
        ASSERT_NE(bubble, nullptr) << "no circle round the text";
        const cad::Point3 bottom = bubble->first - cad::Vec3(0, bubble->second, 0);
        bool reached = false;
        for (const auto& [low, high] : verticals)
            reached = reached || (high.isEqualTo(bottom, 1.0) && high.y - low.y > 4 * bubble->second);
        EXPECT_TRUE(reached) << "no axis line ends at the bubble's bottom " << bottom.x << "," << bottom.y;
    }
}

// The main job's drawing as a drafter hands it over: read back from its DXF,
// no text overlaps another and no line runs through a text.
TEST_F(EndToEnd, MainJobsTextsStandClearOfTextsAndLines) {
    const std::vector<cad::ObjectId> ids = mainJobDrawing();
    ASSERT_FALSE(ids.empty());
    const drafting_test::Picture picture = drafting_test::pictureOfModelSpace(ids);
    EXPECT_GT(picture.texts.size(), 100u);
    for (const std::string& clash : drafting_test::textClashes(picture)) ADD_FAILURE() << clash;
}

// Modules written for the test, drawn through the module dialog of
// qbDrawScript: a division by zero, a missing referenced module, references
// nested past the limit and a text doubled for ever. Each is told naming the
// module and the statement, once by the dialog's preview and once for the
// copy placed; what else the module makes is drawn, and the doubling one ends
// at once (the bound on one text) instead of filling the memory.
TEST_F(EndToEnd, FailuresOfModulesWrittenForTheTestAreToldInThePreviewAndTheDrawing) {
    const std::string good =
        "<line startPoint=\"p1\" endPoint=\"p1 + Point(10, 0)\"/><line startPoint=\"p1\" endPoint=\"p1 + Point(0, 10)\"/>";
    auto module = [&](const std::string& name, const std::string& statements) {
        return "<Module Name=\"" + name + "\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>" + good +
               statements + "<circle center=\"p1\" radius=\"3\"/></Output></Module>";
    };
    std::ofstream(install_ / "Modules" / "故障.xml", std::ios::binary) << drafting_test::moduleFile(
        "故障",
        module("除以零", "<int name=\"n\" value=\"0\"/><circle center=\"p1\" radius=\"100/n\"/>") +
            module("缺少模块", "<refNode fileName=\"故障零件.xml\" moduleName=\"没有\"/>") +
            module("嵌套过深", "<refNode fileName=\"故障零件.xml\" moduleName=\"自引用\"/>") +
            module("文字加倍", "<string name=\"s\" value=\"'ab'\"/><while condition=\"1\"><string name=\"s\" value=\"s + s\"/></while>"));
    std::ofstream(install_ / "Modules" / "故障零件.xml", std::ios::binary) << drafting_test::moduleFile(
        "故障零件",
        "<Module Name=\"自引用\"><Input/><Output><line startPoint=\"Point(0, 0)\" endPoint=\"Point(1, 0)\"/>"
        "<refNode fileName=\"故障零件.xml\" moduleName=\"自引用\"/></Output></Module>");
    std::string script;
    int x = 0;
    for (const char* name : {"除以零", "缺少模块", "嵌套过深", "文字加倍"}) {
        script += std::string("qbDrawScript\ndialog choose 6001 故障\ndialog choose 6002 ") + name +
                  "\ndialog ok\n> point " + std::to_string(x) + ",0\n> cancel\n";
        x += 1000;
    }
    // The drawing and the dialogs (with their previews) are left under
    // build/testenv/drafting_tests/failures/ for a person to look at.
    const fs::path pictures = fs::path(QB_TEST_ENV_DIR) / "failures";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    const fs::path dxf = root_ / "failures.dxf";
    const Outcome r = host(script, "--dxf " + quote(dxf.string()) + " --png " + quote((pictures / "drawing.png").string()) +
                                       " --dialog-png " + quote((pictures / "dialogs").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    // Each command's part of the transcript: its dialog (the preview) and,
    // after the dialog ends, the drawing of one copy. The next command's
    // dialog opens on the module drawn last, whose preview is printed again.
    std::vector<std::pair<std::string, std::string>> commands;  // (dialog, drawing)
    for (std::size_t at = r.out.find("command: qbDrawScript"); at != std::string::npos;) {
        const std::size_t next = r.out.find("command: qbDrawScript", at + 1);
        const std::string part = r.out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::size_t end = part.find("[模块#6000] end 1");
        ASSERT_NE(end, std::string::npos) << part;
        commands.emplace_back(part.substr(0, end), part.substr(end));
        at = next;
    }
    ASSERT_EQ(commands.size(), 4u);
    auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
        return n;
    };
    const std::vector<std::vector<std::string>> told = {
        {"模块 除以零 的语句出错，已跳过: <circle center=\"p1\" radius=\"100/n\">: "
         "值不是有限数（除数为零或超出范围），表达式 \"100/n\""},
        {"模块 缺少模块 的语句出错，已跳过: <refNode fileName=\"故障零件.xml\" moduleName=\"没有\">: "
         "模块文件 故障零件.xml 中没有被引用的模块 没有"},
        {"模块 嵌套过深 引用的模块嵌套超过上限，更深的引用未绘制",
         "模块 嵌套过深 引用的模块 自引用（故障零件.xml） 的语句出错，已跳过: "
         "<refNode fileName=\"故障零件.xml\" moduleName=\"自引用\">: 被引用的模块嵌套超过 16 层"},
        {"模块 文字加倍 运行占用的内存超过上限，已停止运行",
         "模块 文字加倍 的语句出错，已跳过: <string name=\"s\" value=\"s + s\">: 文字长度超过上限（1048576 个字符），"
         "表达式 \"s + s\" 第 3 个字符处"},
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        for (const std::string& line : told[i]) {
            EXPECT_EQ(count(commands[i].first, line), 1u) << "the preview tells it once: " << line << "\n" << r.out;
            EXPECT_EQ(count(commands[i].second, line), 1u) << "the copy placed tells it once: " << line << "\n" << r.out;
        }
    }

    // What the modules drew: three entities of each (two lines, a circle),
    // the sixteen lines of the nested levels, and the doubling one's two lines
    // before its loop.
    cad::host().reset();
    cad::Database* db = cad::host().workingDatabase();
    ASSERT_TRUE(db->readDxf(dxf.string()));
    cad::BlockTableRecord* ms = nullptr;
    ASSERT_EQ(db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms), cad::Status::Ok);
    EXPECT_EQ(ms->entityIds(true).size(), 3u + 3u + (3u + 16u) + 2u);
    ms->close();
}

// Entities with numbers a drawing cannot hold as given, in modules of the kind
// a drafter writes, drawn through the module dialog of qbDrawScript: each
// statement is refused and told in the drafter's words while the plug-in
// runs, the rest drawn, and the save has nothing to leave out (no line
// after the plug-in has unloaded).
TEST_F(EndToEnd, NumbersADrawingCannotHoldAreToldAtTheStatementNotAtTheSave) {
    const std::string good =
        "<line startPoint=\"p1\" endPoint=\"p1 + Point(10, 0)\"/><line startPoint=\"p1\" endPoint=\"p1 + Point(0, 10)\"/>";
    auto module = [&](const std::string& name, const std::string& statement) {
        return "<Module Name=\"" + name + "\"><Input><point name=\"p1\" caption=\"插入点\"/></Input><Output>" + good +
               statement + "</Output></Module>";
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"多段线", "<polyline><vertex position=\"p1\"/><vertex position=\"p1 + Point(1e101, 0)\" bulge=\"1e200\"/></polyline>"},
        {"线宽", "<polyline lineWidthBase=\"1e200\"><vertex position=\"p1\"/><vertex position=\"p1 + Point(50, 0)\"/></polyline>"},
        {"引线", "<dimLead><vertex position=\"p1\"/><vertex position=\"p1 + Point(1e200, 0)\"/></dimLead>"},
        {"角度标注", "<dimAng center=\"Point(1e200, 0)\" startPoint=\"p1\" endPoint=\"p1 + Point(0, 5)\" "
                     "dimPoint=\"p1 + Point(5, 5)\"/>"},
        {"负半径", "<circle center=\"p1\" radius=\"-50\"/>"},
        {"负字高", "<text position=\"p1\" textString=\"A\" textHeight=\"-3.5\"/>"},
    };
    std::string modules, script;
    int x = 0;
    for (const auto& [name, statement] : cases) {
        modules += module(name, statement);
        script += "qbDrawScript\ndialog choose 6001 数值\ndialog choose 6002 " + name + "\ndialog ok\n> point " +
                  std::to_string(x) + ",0\n> cancel\n";
        x += 100;
    }
    std::ofstream(install_ / "Modules" / "数值.xml", std::ios::binary) << drafting_test::moduleFile("数值", modules);
    const fs::path dxf = root_ / "numbers.dxf";
    const Outcome r = host(script, "--dxf " + quote(dxf.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "not saved")) << r.out;
    for (const auto& [name, statement] : cases)
        EXPECT_TRUE(has(r.out, "模块 " + name + " 的语句出错，已跳过: ")) << name << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "值超出图形能容纳的范围（绝对值大于 1e30）"));
    EXPECT_TRUE(has(r.out, "radius 必须大于 0"));
    EXPECT_TRUE(has(r.out, "textHeight 必须大于 0"));

    // The two lines of each module, and nothing else.
    cad::host().reset();
    cad::Database* db = cad::host().workingDatabase();
    ASSERT_TRUE(db->readDxf(dxf.string()));
    cad::BlockTableRecord* ms = nullptr;
    ASSERT_EQ(db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms), cad::Status::Ok);
    EXPECT_EQ(ms->entityIds(true).size(), 2 * cases.size());
    ms->close();
}

// A welded box column as a drafter writes it (tests/drafting/data), drawn
// through the module dialog of qbDrawScript and read back from the saved
// drawing: its material table reads what the drafter works out by hand
// (6000 x 400 x 20 x 7.85e-6 is 376.8, not 376.79) and nothing fails. The
// drawing is left under build/testenv/drafting_tests/box_column/ to look at.
TEST_F(EndToEnd, BoxColumnTableReadsWhatADrafterWorksOut) {
    fs::copy_file(QB_SOURCE_DIR "/tests/drafting/data/box_column.xml", install_ / "Modules" / "钢柱.xml");
    const fs::path pictures = fs::path(QB_TEST_ENV_DIR) / "box_column";
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    const fs::path dxf = root_ / "box.dxf";
    const Outcome r = host("qbDrawScript\ndialog choose 6001 钢柱\ndialog choose 6002 焊接箱形柱\ndialog ok\n> point 0,0\n> cancel\n",
                           "--dxf " + quote(dxf.string()) + " --png " + quote((pictures / "drawing.png").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "语句出错")) << r.out;
    cad::host().reset();
    cad::Database* db = cad::host().workingDatabase();
    ASSERT_TRUE(db->readDxf(dxf.string()));
    cad::BlockTableRecord* ms = nullptr;
    ASSERT_EQ(db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms), cad::Status::Ok);
    const std::vector<cad::ObjectId> ids = ms->entityIds(true);
    ms->close();
    // Each text of the table by its row: the texts on one line, left to right.
    std::map<long, std::map<double, std::string>> rows;
    for (const cad::ObjectId& id : ids) {
        cad::Entity* e = nullptr;
        if (db->openAs(id, cad::OpenMode::Read, e) != cad::Status::Ok) continue;
        if (auto* t = dynamic_cast<cad::Text*>(e))
            rows[std::lround(t->position().y)][t->position().x] = t->textString();
        e->close();
    }
    auto rowOf = [&](const std::string& part) {
        std::vector<std::string> texts;
        for (const auto& [y, row] : rows) {
            bool holds = false;
            for (const auto& [x, text] : row) holds = holds || text == part;
            if (holds)
                for (const auto& [x, text] : row) texts.push_back(text);
        }
        return texts;
    };
    // (member,) part, spec, length, quantity, per weight, weight, material (and note)
    const std::string web = os::to_gbk(L"腹板"), flange = os::to_gbk(L"翼缘板"), end = os::to_gbk(L"端板");
    const std::string steel = "Q355B";
    EXPECT_EQ(rowOf(flange), (std::vector<std::string>{flange, "-20x400", "6000", "2", "376.8", "753.6", steel}));
    EXPECT_EQ(rowOf(web), (std::vector<std::string>{"GZ-1", web, "-20x360", "6000", "2", "339.12", "678.24", steel}));
    EXPECT_EQ(rowOf(end), (std::vector<std::string>{end, "-20x400", "400", "2", "25.12", "50.24", steel,
                                                    os::to_gbk(L"柱顶、柱底各一")}));
    EXPECT_EQ(rowOf(os::to_gbk(L"合计")), (std::vector<std::string>{os::to_gbk(L"合计"), "6", "1482.08"}));
}

TEST_F(EndToEnd, InputsAreRememberedAcrossRuns) {
    Outcome r = host(
        "qbDrawScript\n"
        "dialog choose 6001 常用图例\n"
        "dialog choose 6002 轴号\n"
        "dialog prop 6000 label = Q\n"
        "dialog cancel\n");
    ASSERT_EQ(r.status, 0) << r.out;
    r = host(
        "QBMenu\n"
        "menu 快速绘制/轴号\n"
        "> none\n"
        "> point 0,0\n",
        "--dxf " + quote((root_ / "out.dxf").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "轴号<Q>:")) << r.out;
    std::ifstream dxf(root_ / "out.dxf", std::ios::binary);
    const std::string drawing((std::istreambuf_iterator<char>(dxf)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(has(drawing, "\n  1\nQ\n")) << "the axis bubble reads Q";
}

// A character XML cannot hold typed into each dialog that keeps text in a
// store: the expression dialog, a layer name of the settings dialog, a text
// input and a section's name of the module dialog. Each dialog refuses it
// with a message; settings.xml and Vantrel.xml stay files the next run reads,
// with the values another run wrote.
class UnstorableTyped : public EndToEnd, public ::testing::WithParamInterface<qb_test::Unstorable> {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        // The settings library writes Vantrel.xml beside its own file (a
        // link resolved): a copy of it, so the build's tree stays as built.
        fs::remove(install_ / "Vantrel.so");
        fs::copy_file(fs::path(QB_INSTALL_DIR) / "Vantrel.so", install_ / "Vantrel.so");
    }
    std::string typed(const std::string& text) const { return *qb_test::withUnstorableUtf8(text, GetParam()); }
};

TEST_P(UnstorableTyped, EveryStoreStaysReadableWithTheUsersOtherValues) {
    // Another run: the column base's mark.
    Outcome r = host(
        "qbDrawScript\n"
        "dialog choose 6001 柱脚\n"
        "dialog choose 6002 铰接柱脚\n"
        "dialog prop 6000 钢柱/柱脚编号 = GJZ-7\n"
        "dialog cancel\n");
    ASSERT_EQ(r.status, 0) << r.out;

    r = host(
        "qbExprEval\n"
        "dialog type 6006 " + typed("1+2") + "\n"
        "dialog click 6035\n"
        "dialog close\n"
        "qbOptions\n"
        "dialog cell 1995 0 1 = " + typed("钢构件2") + "\n"
        "dialog ok\n"
        "qbDrawScript\n"
        "dialog choose 6001 柱脚\n"
        "dialog choose 6002 铰接柱脚\n"
        "dialog prop 6000 底板/钢材牌号 = " + typed("Q345") + "\n"
        "dialog button 6000 钢柱/柱截面\n"
        "dialog [5002] prop 6005 名称 = " + typed("HW300") + "\n"
        "dialog [5002] ok\n"
        "dialog cancel\n");
    ASSERT_EQ(r.status, 0) << r.out;
    std::size_t told = 0;
    for (std::size_t at = r.out.find("无法保存的字符"); at != std::string::npos; at = r.out.find("无法保存的字符", at + 1))
        ++told;
    EXPECT_EQ(told, 4u) << r.out;

    XmlNode settings;
    ASSERT_TRUE(settings.ReadFile(os::from_utf8((root_ / "config" / "settings.xml").string())));
    EXPECT_FALSE(fs::exists(root_ / "config" / "settings.xml.damaged"));
    std::map<std::wstring, std::wstring> values;
    for (const XmlNode& section : settings.children)
        for (const XmlNode& entry : section.children)
            values[section.GetProperty(L"name") + L"/" + entry.GetProperty(L"key")] = entry.GetProperty(L"value");
    EXPECT_EQ(values[L"铰接柱脚/mark"], L"GJZ-7");
    EXPECT_EQ(values[L"铰接柱脚/steel"], L"Q345");
    EXPECT_EQ(values[L"CExpressionEvalDlg/Expr"], L"1+2");
    XmlNode column;
    ASSERT_TRUE(column.ReadMemory(values[L"铰接柱脚/column"])) << os::to_utf8(values[L"铰接柱脚/column"]);
    EXPECT_EQ(column.GetProperty(L"name"), L"HW300");

    XmlNode drawing;
    ASSERT_TRUE(drawing.ReadFile(os::from_utf8((install_ / "Vantrel.xml").string())));
    ASSERT_FALSE(drawing.children.empty());
    EXPECT_EQ(drawing.children[0].GetProperty(L"layer"), L"钢构件2");

    // The next run has its drawing settings: the settings dialog runs and
    // ends as a cancelled dialog does, and the column base keeps its mark.
    r = host(
        "qbOptions\n"
        "dialog cancel\n"
        "qbDrawScript\n"
        "dialog choose 6001 柱脚\n"
        "dialog choose 6002 铰接柱脚\n"
        "dialog cancel\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "[全局设置#1000] end 2")) << r.out;
    EXPECT_FALSE(has(r.out, "could not be read")) << r.out;
    settings.Clear();
    ASSERT_TRUE(settings.ReadFile(os::from_utf8((root_ / "config" / "settings.xml").string())));
    EXPECT_NE(settings.GetContent().find(L"GJZ-7"), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, UnstorableTyped, ::testing::ValuesIn(qb_test::typedUnstorables()),
                         [](const auto& info) { return qb_test::unstorableName(info.param); });

}  // namespace
