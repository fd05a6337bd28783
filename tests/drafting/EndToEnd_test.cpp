// qbhost over a copy of the install tree: the bridge's folder scan loads
// Tessary.so, module archives are made at start-up, and every command of the
// plug-in runs from a script, through the dialogs and the menu bar.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "CommandRun.h"
#include "DraftingTestSupport.h"
#include "InstallTreeCopy.h"
#include "ModuleLibrary.h"
#include "TestFolders.h"
#include "TextClashes.h"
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

}  // namespace
