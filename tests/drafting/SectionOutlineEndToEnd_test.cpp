// qbhost over a copy of the install tree draws a module of the test's own
// whose sectionEntity statement draws a rolled H column: the drawing read back
// from its DXF holds the column's visible outline, with no line across the web.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "DraftingTestSupport.h"
#include "InstallTreeCopy.h"
#include "TestFolders.h"
#include "cad/cad.h"

namespace fs = std::filesystem;

namespace {

const auto quote = qb_test::shellQuote;

const char kModule[] =
    "<Module Name=\"热轧H柱\"><Input>"
    "<section name=\"column\" caption=\"柱截面\" defaultValue=\"热轧H型钢:350x350x12x19x13\"/>"
    "<point name=\"p1\" caption=\"插入点\"/></Input><Output>"
    "<sectionEntity from=\"column\" offsetX=\"p1.x\" offsetY=\"p1.y\"/>"
    "</Output></Module>";

// Each test works in its own folder holding an install tree, the test's module file and empty
// config, registry and shell folders; TearDown removes the folder whole.
class SectionOutlineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = qb_test::runningTestFolder("tessary_section_outline");
        install_ = root_ / "install";
        qb_test::linkInstallTree(install_, {"Tessary.so", "Brivane.so"});
        for (const char* folder : {"config", "registry", "shell"}) fs::create_directories(root_ / folder);
        // The module file goes into the install tree's Modules folder, under the name the script
        // chooses in control 6001.
        drafting_test::writeText(install_ / "Modules" / "截面测试.xml",
                                 drafting_test::moduleFile("截面测试", kModule));
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_, install_;
};

TEST_F(SectionOutlineEndToEnd, RolledHColumnHasNoLineAcrossItsWeb) {
    const fs::path script = root_ / "test.scr";
    const fs::path dxf = root_ / "out.dxf";
    // The script picks the file and module in the dialog, accepts, places one copy at 1000,2000
    // and cancels the next; binary mode writes each line end as a single newline.
    std::ofstream(script, std::ios::binary) << "qbDrawScript\n"
                                               "dialog choose 6001 截面测试\n"
                                               "dialog choose 6002 热轧H柱\n"
                                               "dialog ok\n"
                                               "> point 1000,2000\n"
                                               "> cancel\n";
    // 2>&1 joins the host's error output to r.out, so both checks below see it.
    const qb_test::CommandResult r = qb_test::runCommand(
        qb_test::hostEnvironment(root_) + quote(QBHOST_FILE) + " --release 16 --install " +
        quote(install_.string()) + " --script " + quote(script.string()) + " --dxf " +
        quote(dxf.string()) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    // A skipped statement is reported with this text, so finding it would mean the column was
    // drawn short.
    EXPECT_EQ(r.out.find("语句出错"), std::string::npos) << r.out;

    // Resetting first keeps entities from earlier use of the host out of the count.
    cad::host().reset();
    cad::Database* db = cad::host().workingDatabase();
    ASSERT_TRUE(db->readDxf(dxf.string()));
    cad::BlockTableRecord* ms = nullptr;
    ASSERT_EQ(db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms), cad::Status::Ok);
    const std::vector<cad::ObjectId> ids = ms->entityIds(true);
    ms->close();

    std::vector<std::pair<cad::Point3, cad::Point3>> lines;
    int arcs = 0;
    for (const cad::ObjectId& id : ids) {
        cad::Entity* e = nullptr;
        // An entity that fails to open is skipped, and kinds other than lines and arcs are not
        // counted.
        if (db->openAs(id, cad::OpenMode::Read, e) != cad::Status::Ok) continue;
        if (auto* l = dynamic_cast<cad::Line*>(e))
            lines.emplace_back(l->startPointValue(), l->endPointValue());
        else if (dynamic_cast<cad::Arc*>(e))
            ++arcs;
        e->close();
    }
    // The visible outline: two outer faces, four flange ends, four inner flange
    // faces beside the root fillets, two web faces; four root fillets.
    EXPECT_EQ(lines.size(), 12u);
    EXPECT_EQ(arcs, 4);

    // The extents come from line ends only; starting at ±1e300 lets the first point set all four.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const auto& [a, b] : lines)
        for (const cad::Point3& p : {a, b}) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // Both spans equal 350, the first two numbers of the default section.
    EXPECT_NEAR(maxX - minX, 350, 1e-6);
    EXPECT_NEAR(maxY - minY, 350, 1e-6);
    // Only the outer faces of the flanges cross the web's centre line.
    const double web = (minX + maxX) / 2;
    int crossing = 0;
    for (const auto& [a, b] : lines) {
        // A product of at least zero means both ends lie on one side or one touches the centre
        // line, so only strict crossings count and b.x differs from a.x below.
        if ((a.x - web) * (b.x - web) >= 0) continue;
        ++crossing;
        // The line's height at the centre line: from (0,0) to (350,0) with the web at 175 it gives
        // y = 0.
        const double y = a.y + (b.y - a.y) * (web - a.x) / (b.x - a.x);
        EXPECT_TRUE(std::fabs(y - minY) < 1e-6 || std::fabs(y - maxY) < 1e-6)
            << "a line crosses the web at y = " << y - minY << " above the column's bottom";
    }
    // Any line across the inside of the web would make a third crossing.
    EXPECT_EQ(crossing, 2);
}

}  // namespace
