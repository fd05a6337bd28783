// The tool commands run by qbhost over a copy of the install tree, one run
// per command family on a drawing the script makes with LINE: the prompts
// and messages in the transcript and the drawing saved as DXF.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CommandRun.h"
#include "InstallTreeCopy.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

// One entity of a DXF file's ENTITIES section: its type and its group
// values (the first of each code, and every value of codes 10/20/30).
struct DxfEntity {
    std::string type;
    std::map<int, std::string> values;
    std::vector<double> x, y, z;
    double number(int code) const {
        auto it = values.find(code);
        return it == values.end() ? 0.0 : std::stod(it->second);
    }
    std::string text(int code) const {
        auto it = values.find(code);
        return it == values.end() ? std::string() : it->second;
    }
    bool visible() const { return text(60) != "1"; }
};

struct Dxf {
    std::vector<DxfEntity> entities;
    std::vector<std::string> layers;
    std::map<std::string, std::string> header;
    std::vector<DxfEntity> of(const std::string& type) const {
        std::vector<DxfEntity> out;
        for (const DxfEntity& e : entities)
            if (e.type == type) out.push_back(e);
        return out;
    }
};

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

Dxf readDxf(const fs::path& file) {
    Dxf dxf;
    std::ifstream in(file, std::ios::binary);
    std::string codeLine, value, section, lastHeader;
    DxfEntity* current = nullptr;
    bool inLayer = false;
    while (std::getline(in, codeLine) && std::getline(in, value)) {
        const int code = std::stoi(trimmed(codeLine));
        value = trimmed(value);
        if (code == 0) {
            current = nullptr;
            inLayer = section == "TABLES" && value == "LAYER";
            if (value == "SECTION" || value == "ENDSEC") section.clear();
            if (section == "ENTITIES" && value != "ENDSEC") {
                dxf.entities.push_back({value, {}, {}, {}, {}});
                current = &dxf.entities.back();
            }
            continue;
        }
        if (code == 2 && section.empty()) {
            section = value;
            continue;
        }
        if (section == "HEADER") {
            if (code == 9) lastHeader = value;
            else dxf.header[lastHeader] = value;
        }
        if (inLayer && code == 2) dxf.layers.push_back(value);
        if (!current) continue;
        if (code == 10) current->x.push_back(std::stod(value));
        if (code == 20) current->y.push_back(std::stod(value));
        if (code == 30) current->z.push_back(std::stod(value));
        current->values.emplace(code, value);
    }
    return dxf;
}

struct Outcome {
    int status = -1;
    std::string out;
    Dxf drawing;
};

const auto quote = qb_test::shellQuote;

// The menu of these runs: tool commands with their menu arguments.
const char* const kToolMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<menu>
  <popup text="工具">
    <item text="画线" command="qbExecuateCommand LINE"/>
    <item text="锁定图层" command="qbLockSelectedLayers  true "/>
    <item text="解锁图层" command="qbLockSelectedLayers false"/>
    <item text="相贯线" command="qbDrawPerforation 3d"/>
    <item text="相贯线平面" command="qbDrawPerforation 2d"/>
    <item text="文字中下" command="qbTextAlignCurve cd"/>
  </popup>
</menu>
)";

class ToolCommandsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tessary_tools_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        install_ = root_ / "install";
        // The plug-in and the interpreter are copied: they find the modules
        // beside their own files and write module archives there.
        qb_test::linkInstallTree(install_, {"Tessary.so", "Brivane.so"});
        fs::copy_file(QB_MENU_PROVIDER, install_ / "QbMenuProvider.so");
        std::ofstream(install_ / "QbMenuProvider.xml", std::ios::binary) << kToolMenu;
        for (const char* folder : {"config", "registry", "shell"}) fs::create_directories(root_ / folder);
    }
    void TearDown() override { fs::remove_all(root_); }

    Outcome host(const std::string& script) {
        const fs::path file = root_ / "test.scr";
        const fs::path dxf = root_ / "out.dxf";
        std::ofstream(file, std::ios::binary) << script;
        const qb_test::CommandResult run = qb_test::runCommand(
            qb_test::hostEnvironment(root_) + quote(QBHOST_FILE) + " --release 16 --install " +
            quote(install_.string()) + " --script " + quote(file.string()) + " --dxf " + quote(dxf.string()) +
            " --png " + quote(picture().string()) + " 2>&1");
        Outcome r;
        r.status = run.status;
        r.out = run.out;
        r.drawing = readDxf(dxf);
        return r;
    }

    // The handle of the line of that total length among those the script draws.
    std::string handleOfLine(const std::string& drawing, const std::string& length) {
        std::string probe = drawing;
        char hex[16];
        for (int h = 1; h < 0x400; ++h) {
            std::snprintf(hex, sizeof hex, "%X", h);
            probe += std::string("qbPropStatistics\n> select ") + hex + "\n";
        }
        const std::string out = host(probe).out;
        const std::string total = "总长度:" + length + ",";
        const std::size_t at = out.find(total);
        const std::size_t answer = at == std::string::npos ? at : out.rfind("answer: select ", at);
        if (answer == std::string::npos) return std::string();
        const std::size_t start = answer + std::string("answer: select ").size();
        return out.substr(start, out.find_first_of(" \n", start) - start);
    }

    // The drawing of the test's last run, for a person to look at.
    static fs::path picture() {
        return fs::path(QB_TEST_ENV_DIR) / "tools" /
               (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
    }

    fs::path root_, install_;
};

bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }

int count(const std::string& out, const std::string& part) {
    int n = 0;
    for (std::size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
    return n;
}

// A line of the drawing from a to b (either way round), or null.
const DxfEntity* lineBetween(const Dxf& dxf, double ax, double ay, double bx, double by) {
    for (const DxfEntity& e : dxf.entities) {
        if (e.type != "LINE") continue;
        const double sx = e.number(10), sy = e.number(20), ex = e.number(11), ey = e.number(21);
        auto near = [](double p, double q) { return std::fabs(p - q) < 1e-6; };
        if ((near(sx, ax) && near(sy, ay) && near(ex, bx) && near(ey, by)) ||
            (near(sx, bx) && near(sy, by) && near(ex, ax) && near(ey, ay)))
            return &e;
    }
    return nullptr;
}

std::string line(double ax, double ay, double bx, double by) {
    std::ostringstream s;
    s << "LINE\n> point " << ax << "," << ay << "\n> point " << bx << "," << by << "\n> none\n";
    return s.str();
}

}  // namespace

namespace {

// A menu item runs its host command through qbExecuateCommand; the same
// command typed after another command's menu item does nothing, and so does
// qbLockSelectedLayers typed after an item that is not its own.
TEST_F(ToolCommandsEndToEnd, MenuArgumentsReachOnlyTheCommandTheyName) {
    const Outcome r = host(
        "menu 工具/画线\n"
        "> point 0,0\n"
        "> point 100,0\n"
        "> none\n"
        "menu 工具/文字中下\n"
        "> cancel\n"
        "qbExecuateCommand\n"
        "qbLockSelectedLayers\n"
        "qbDrawPerforation\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count(r.out, "command: LINE"), 1) << r.out;
    EXPECT_EQ(r.drawing.of("LINE").size(), 1u);
    EXPECT_NE(lineBetween(r.drawing, 0, 0, 100, 0), nullptr);
    EXPECT_FALSE(has(r.out, "选择主管中心线")) << "typed after another command's item: no argument";
    EXPECT_FALSE(has(r.out, "选择对象")) << "qbLockSelectedLayers without its own item asks nothing";
}

// Hide, show all, keep only a selection, lock by the menu, and make the
// layer of a picked line current.
TEST_F(ToolCommandsEndToEnd, VisibilityLockAndCurrentLayer) {
    const Outcome r = host(line(0, 0, 100, 0) + line(0, 50, 100, 50) + line(0, 100, 100, 100) +
                           "qbHideSelectedEntities\n"
                           "> select window -1,-1 101,1\n"
                           "qbShowAllEntities\n"
                           "qbShowSelectedEntities\n"
                           "> select window -1,49 101,51\n"
                           "qbShowBySelectedTypes\n"
                           "> select window -1,49 101,51\n"
                           "menu 工具/锁定图层\n"
                           "> select window -1,49 101,51\n"
                           "qbSetCurrentLayer\n"
                           "> select window -1,49 101,51\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.drawing.of("LINE").size(), 3u);
    EXPECT_FALSE(lineBetween(r.drawing, 0, 0, 100, 0)->visible());
    EXPECT_TRUE(lineBetween(r.drawing, 0, 50, 100, 50)->visible());
    EXPECT_FALSE(lineBetween(r.drawing, 0, 100, 100, 100)->visible());
    EXPECT_EQ(r.drawing.header.at("$CLAYER"), "0");
    EXPECT_FALSE(has(r.out, "error")) << r.out;
}

// Equal division, ratio division with a too short ratio list first, the
// totals, a double offset and a double extension.
TEST_F(ToolCommandsEndToEnd, CurveEditing) {
    const Outcome r = host(line(0, 0, 90, 0) + line(0, 100, 90, 100) + line(0, 200, 10, 200) +
                           "qbSplitCurve\n"
                           "> select window -1,-1 91,1\n"
                           "> int 3\n"
                           "qbSplitCurve\n"
                           "> select window -1,99 91,101\n"
                           "> keyword F\n"
                           "> string 5\n"
                           "> keyword F\n"
                           "> string 1,2,0,-1\n"
                           "qbPropStatistics\n"
                           "> select window -1,-1 91,101\n"
                           "qbDualExtendLine\n"
                           "> real 5\n"
                           "> select window -1,199 11,201\n"
                           "qbDualOffsetCurve\n"
                           "> real 10\n"
                           "> select window -6,199 16,201\n"
                           "qbDualOffsetCurve\n"
                           "> cancel\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "print: \n0.000000,90.000000,")) << r.out;
    EXPECT_TRUE(has(r.out, "分段太少:1<2"));
    EXPECT_EQ(count(r.out, "分段成功"), 2);
    for (double x : {0.0, 30.0, 60.0}) EXPECT_NE(lineBetween(r.drawing, x, 0, x + 30, 0), nullptr) << x;
    EXPECT_EQ(lineBetween(r.drawing, 0, 0, 90, 0), nullptr) << "the split line is erased";
    EXPECT_NE(lineBetween(r.drawing, 0, 100, 30, 100), nullptr);
    EXPECT_NE(lineBetween(r.drawing, 30, 100, 90, 100), nullptr);
    EXPECT_TRUE(has(r.out, "总长度:180.000000,总面积:0.000000,总体积:0.000000")) << r.out;
    EXPECT_NE(lineBetween(r.drawing, -5, 200, 15, 200), nullptr) << "extended by 5 at both ends";
    EXPECT_NE(lineBetween(r.drawing, -5, 210, 15, 210), nullptr);
    EXPECT_NE(lineBetween(r.drawing, -5, 190, 15, 190), nullptr);
    EXPECT_TRUE(has(r.out, "偏移量<10.000000>:")) << "the second run offers the first distance";
    EXPECT_EQ(r.drawing.of("LINE").size(), 3u + 2u + 1u + 2u);
}

// A negative length shortens each selected line at both ends; a line it
// would leave without length, or turn round, is told and left as it is.
TEST_F(ToolCommandsEndToEnd, NegativeExtensionShortensOnlyLinesLongEnough) {
    const Outcome r = host(line(900, 0, 910, 0) + line(0, 50, 100, 50) + line(0, 80, 20, 80) +
                           "qbDualExtendLine\n> real -10\n> select all\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "2条线段不长于两端缩短量之和，未修改")) << r.out;
    EXPECT_NE(lineBetween(r.drawing, 900, 0, 910, 0), nullptr) << "not turned round to (910,0)-(900,0)";
    EXPECT_NE(lineBetween(r.drawing, 0, 80, 20, 80), nullptr) << "not shrunk to a point";
    EXPECT_NE(lineBetween(r.drawing, 10, 50, 90, 50), nullptr);
    EXPECT_EQ(r.drawing.of("LINE").size(), 3u);
}

// A closed curve divided equally or by ratios gives as many pieces as asked.
TEST_F(ToolCommandsEndToEnd, ClosedCurvesGiveTheAskedNumberOfPieces) {
    const Outcome r = host(line(0, 0, 40, 0) + line(40, 0, 40, 40) + line(40, 40, 0, 40) + line(0, 40, 0, 0) +
                           "PEDIT\n> string M\n> select all\n> none\n> string Y\n> string J\n> none\n> none\n" +
                           "qbSplitCurve\n> select all\n> int 4\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "分段成功")) << r.out;
    const std::vector<DxfEntity> pieces = r.drawing.of("LWPOLYLINE");
    ASSERT_EQ(pieces.size(), 4u) << r.out;
    for (const DxfEntity& piece : pieces) {
        double length = 0;
        for (std::size_t k = 1; k < piece.x.size(); ++k)
            length += std::hypot(piece.x[k] - piece.x[k - 1], piece.y[k] - piece.y[k - 1]);
        EXPECT_NEAR(length, 40, 1e-6);
    }
}

// Duplicates to a new layer, end marks and grid rounding.
TEST_F(ToolCommandsEndToEnd, LineSegmentChecks) {
    const Outcome r = host(line(0, 0, 100, 0) + line(100, 0, 0, 0) + line(100.5, 0, 200, 0) +
                           line(12.4, 50, 40, 50) +
                           "qbMoveDupLineSeg\n"
                           "> select window -1,-1 201,1\n"
                           "> string 重复\n"
                           "qbShowEndPointsNearNotEqual\n"
                           "> select window -1,-1 201,1\n"
                           "> real 1\n"
                           "qbMakeLineSegEndPointsInt\n"
                           "> int 5\n"
                           "> keyword XY\n"
                           "> select window 10,49 41,51\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "将重复线段层设置为<0>:"));
    EXPECT_TRUE(has(r.out, "端点最大距离<1>:"));
    EXPECT_TRUE(has(r.out, "输入要调整的坐标方向-[X/Y/Z/XY/ALL]<ALL>:"));
    const std::string duplicates = os::to_gbk(L"重复");
    EXPECT_NE(std::find(r.drawing.layers.begin(), r.drawing.layers.end(), duplicates), r.drawing.layers.end());
    int onDuplicates = 0;
    for (const DxfEntity& e : r.drawing.of("LINE")) onDuplicates += e.text(8) == duplicates;
    EXPECT_EQ(onDuplicates, 1);
    const std::vector<DxfEntity> points = r.drawing.of("POINT");
    ASSERT_EQ(points.size(), 2u) << "both lines ending 0.5 short of the third are marked";
    for (const DxfEntity& p : points) EXPECT_DOUBLE_EQ(p.number(10), 100);
    EXPECT_TRUE(has(r.out, "PDMODE"));
    EXPECT_NE(lineBetween(r.drawing, 10, 50, 40, 50), nullptr) << "12.4 rounds to 10";
}

// The cut of a branch pipe into a main pipe: in space and flat. The pipes'
// centre lines are picked by their handles, learnt from a first run that
// draws them and totals the length of each handle in turn (a fresh drawing
// numbers its objects alike every time; the DXF file numbers them anew).
TEST_F(ToolCommandsEndToEnd, PipeIntersectionCurve) {
    const std::string pipes = line(-500, 0, 500, 0) + line(0, 0, 0, 500);
    const std::string mainPipe = handleOfLine(pipes, "1000.000000");
    const std::string branchPipe = handleOfLine(pipes, "500.000000");
    ASSERT_FALSE(mainPipe.empty());
    ASSERT_FALSE(branchPipe.empty());
    std::string script = pipes;
    for (const char* item : {"相贯线", "相贯线平面"})
        script += std::string("menu 工具/") + item + "\n> pick " + mainPipe + "\n> pick " +
                  branchPipe + "\n> real 50\n> real 100\n> point 0,200\n> int 5\n";
    // Typed after the flat item: the same argument again; the remembered radii
    // are offered, main pipe the larger.
    script += "qbDrawPerforation\n> pick " + mainPipe + "\n> pick " + branchPipe + "\n> none\n> none\n> cancel\n";
    const Outcome r = host(script);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "输入主管半径<100>:")) << r.out;
    EXPECT_TRUE(has(r.out, "输入插值点个数<18>:"));
    EXPECT_TRUE(has(r.out, "在次管上选择参考点:"));
    const std::vector<DxfEntity> curves = r.drawing.of("SPLINE");
    ASSERT_EQ(curves.size(), 2u) << r.out;
    // In space the cut leaves the plane of the centre lines; flat it stays there.
    double spaceDepth = 0, flatDepth = 0;
    for (double z : curves[0].z) spaceDepth = std::max(spaceDepth, std::fabs(z));
    for (double z : curves[1].z) flatDepth = std::max(flatDepth, std::fabs(z));
    EXPECT_NEAR(spaceDepth, 50, 1.0);
    EXPECT_LT(flatDepth, 1e-6);
    // Every point of the cut lies on the main pipe (radius 100 about the X axis).
    for (std::size_t k = 0; k < curves[0].y.size() && k < curves[0].z.size(); ++k)
        EXPECT_LE(std::hypot(curves[0].y[k], curves[0].z[k]), 100 + 1.0);
}

// Centre lines whose directions differ by less than 1e-6 (unit vectors, on
// every axis) or run exactly opposite end the command after the reference
// point, before the count is asked, and draw nothing: two 1000-long lines
// 1e-7 rad apart once drew a curve some 8e8 units away. Lines clearly apart
// still draw their cut, where the pipes meet.
struct CentreLinesCase {
    const char* name;
    const char* branchFrom;
    const char* branchTo;
    const char* reference;  // on the branch pipe
    bool draws;
};

class PipeCentreLines : public ToolCommandsEndToEnd, public ::testing::WithParamInterface<CentreLinesCase> {
protected:
    // The handles of the main and the branch centre line of a drawing that
    // draws them in that order, learnt once (they are the same in every
    // fresh drawing of two lines).
    std::pair<std::string, std::string> handles() {
        static std::pair<std::string, std::string> learnt;
        if (learnt.first.empty()) {
            const std::string pipes = line(0, 0, 1000, 0) + line(0, 0, 0, 500);
            learnt = {handleOfLine(pipes, "1000.000000"), handleOfLine(pipes, "500.000000")};
        }
        return learnt;
    }
};

TEST_P(PipeCentreLines, NearlyParallelLinesEndTheCommand) {
    const CentreLinesCase& c = GetParam();
    const auto [mainPipe, branchPipe] = handles();
    ASSERT_FALSE(mainPipe.empty());
    ASSERT_FALSE(branchPipe.empty());
    fs::create_directories(picture().parent_path());
    const Outcome r = host("LINE\n> point 0,0\n> point 1000,0\n> none\n"
                           "LINE\n> point " + std::string(c.branchFrom) + "\n> point " + c.branchTo + "\n> none\n"
                           "menu 工具/相贯线\n> pick " + mainPipe + "\n> pick " + branchPipe +
                           "\n> real 100\n> real 50\n> point " + c.reference + "\n> int 18\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.drawing.of("LINE").size(), 2u);
    EXPECT_TRUE(has(r.out, "在次管上选择参考点:")) << r.out;
    EXPECT_EQ(has(r.out, "输入插值点个数<18>:"), c.draws) << r.out;
    const std::vector<DxfEntity> curves = r.drawing.of("SPLINE");
    ASSERT_EQ(curves.size(), c.draws ? 1u : 0u) << r.out;
    if (!c.draws) return;
    // The cut lies where the pipes meet, on the main pipe near (500, 0, 0)
    // (at 30 degrees it reaches some 270 along the main pipe's axis).
    const DxfEntity& cut = curves.front();
    ASSERT_FALSE(cut.x.empty());
    for (std::size_t k = 0; k < cut.x.size(); ++k) {
        EXPECT_LT(std::fabs(cut.x[k] - 500), 400) << k;
        if (k < cut.y.size()) {
            EXPECT_LT(std::fabs(cut.y[k]), 150) << k;
        }
        if (k < cut.z.size()) {
            EXPECT_LT(std::fabs(cut.z[k]), 150) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipeCentreLines,
    ::testing::Values(CentreLinesCase{"TenthOfAMicroradianApart", "0,10", "1000,10.0001", "0,10", false},
                      CentreLinesCase{"Parallel", "0,10", "1000,10", "0,10", false},
                      CentreLinesCase{"ParallelDrawnTheOtherWay", "1000,10", "0,10", "0,10", false},
                      CentreLinesCase{"Perpendicular", "500,0", "500,500", "500,200", true},
                      CentreLinesCase{"ThirtyDegrees", "500,0", "933.0127018922193,250", "673.2050807568877,100",
                                      true}),
    [](const ::testing::TestParamInfo<CentreLinesCase>& info) { return std::string(info.param.name); });

// Right edges lined up on the first line; a column with gaps of 20.
TEST_F(ToolCommandsEndToEnd, AlignmentAndArrangement) {
    const Outcome r = host(line(0, 0, 100, 0) + line(0, 50, 50, 50) + line(30, 100, 60, 100) +
                           "qbEntityAlign\n"
                           "> select all\n"
                           "> keyword R\n" +
                           line(500, 0, 600, 0) + line(500, 100, 600, 130) +
                           "qbEntityArrange\n"
                           "> select window 499,-1 601,131\n"
                           "> none\n"
                           "> none\n"
                           "qbEntityArrange\n"
                           "> select window 499,-1 601,131\n"
                           "> real 20\n"
                           "> keyword V\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "对齐方式/左[L]/水平中[H]/右[R]/上[T]/竖直中[V]/下[B]<左>: "));
    EXPECT_TRUE(has(r.out, "间距<100>:"));
    EXPECT_TRUE(has(r.out, "排列方式/水平[H]/竖直[V]<竖直>: "));
    EXPECT_NE(lineBetween(r.drawing, 0, 0, 100, 0), nullptr) << "the first stays";
    EXPECT_NE(lineBetween(r.drawing, 50, 50, 100, 50), nullptr);
    EXPECT_NE(lineBetween(r.drawing, 70, 100, 100, 100), nullptr);
    // Column, top first: the sloping line stays, the flat one goes 20 below it.
    EXPECT_NE(lineBetween(r.drawing, 500, 100, 600, 130), nullptr);
    EXPECT_NE(lineBetween(r.drawing, 500, 80, 600, 80), nullptr) << r.out;
}

// Paste before any copy, copy a rectangle with its base point and direction,
// paste it turned by 90 degrees and along a line.
TEST_F(ToolCommandsEndToEnd, RotatedCopyAndPaste) {
    const std::string rectangle = line(0, 0, 10, 0) + line(10, 0, 10, 5) + line(10, 5, 0, 5) + line(0, 5, 0, 0);
    const Outcome r = host(rectangle +
                           "qbPasteRotationSource1\n"
                           "qbCopyRotationSource\n"
                           "> select all\n"
                           "> point 0,0\n"
                           "> point 10,0\n"
                           "qbPasteRotationSource1\n"
                           "> point 100,100\n"
                           "> point 100,200\n"
                           "> cancel\n"
                           "qbPasteRotationSource2\n"
                           "> point 300,0\n"
                           "> point 200,0\n"
                           "> cancel\n" +
                           line(400, 0, 400, -100) +
                           "qbPasteRotationSource3\n"
                           "> select window 399,-101 401,1\n"
                           "> point 400,-50\n"
                           "> select window 399,-101 401,1\n"
                           "> point 450,-50\n"
                           "> cancel\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "未找到源，请先复制。"));
    EXPECT_TRUE(has(r.out, "获取方向不成功")) << "a base point off the curve";
    // Turned by 90 degrees, lower left corner at (100, 100).
    EXPECT_NE(lineBetween(r.drawing, 100, 100, 100, 110), nullptr) << r.out;
    EXPECT_NE(lineBetween(r.drawing, 100, 110, 95, 110), nullptr);
    // Towards the direction point (300, 0) from (200, 0): unturned.
    EXPECT_NE(lineBetween(r.drawing, 200, 0, 210, 0), nullptr);
    // Along the line drawn downwards: turned to -Y.
    EXPECT_NE(lineBetween(r.drawing, 400, -50, 400, -60), nullptr);
    EXPECT_EQ(r.drawing.of("LINE").size(), 4u + 4u + 4u + 1u + 4u);
}

// Loop centres from a square and the node listing of its lines.
TEST_F(ToolCommandsEndToEnd, DeveloperTests) {
    const std::string square = line(0, 0, 10, 0) + line(10, 0, 10, 10) + line(10, 10, 0, 10) + line(0, 10, 0, 0);
    const fs::path listing = root_ / "shell" / "Documents" / "qbMyTest4.txt";
    const Outcome r = host(square +
                           "qbMyTest4\n"
                           "> select all\n"
                           "qbMyTest\n"
                           "> select all\n"
                           "qbMyTest2\n"
                           "> select all\n");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& corner : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        EXPECT_NE(lineBetween(r.drawing, 5, 5, corner.first, corner.second), nullptr) << corner.first;
    EXPECT_TRUE(has(r.out, "tes.size()不是5的倍数:0"));
    std::ifstream in(listing);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0 0 0\n10 0 0\n10 10 0\n0 10 0\n\n1 2\n2 3\n3 4\n4 1\n");
    EXPECT_TRUE(has(r.out, "qbMyTest4.txt"));
}

// A node listing of a line model whose ends lie close together: an end is a
// new node when no node has each coordinate within 1e-6 of it; a known end
// takes the number of the first node within squared distance 1e-6.
TEST_F(ToolCommandsEndToEnd, NodeListingNumbersAKnownEndByTheFirstNearNode) {
    const fs::path listing = root_ / "shell" / "Documents" / "qbMyTest4.txt";
    // (0.0005, 0) is a node of its own, 0.0005 from node 1; the third line
    // starts on it again, within 1e-6 of both.
    const Outcome r = host(line(0, 0, 100, 0) + line(0.0005, 0, 0, 100) + line(0.0005, 0, 100, 100) +
                           "LINE\n> point 100.0000001,0\n> point 0,100\n> none\n" + "qbMyTest4\n> select all\n");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(listing);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0 0 0\n100 0 0\n0.0005 0 0\n0 100 0\n100 100 0\n\n1 2\n3 4\n1 5\n2 4\n") << r.out;
}

// Splits at mutual intersections, lines between a curve's intersections,
// and lines joined into a polyline through the host's PEDIT.
TEST_F(ToolCommandsEndToEnd, IntersectionsAndJoin) {
    const Outcome r = host(line(0, 0, 100, 0) + line(50, -50, 50, 50) + line(200, 0, 300, 0) +
                           line(220, -10, 220, 10) + line(260, -10, 260, 10) + line(400, 0, 450, 0) +
                           line(450, 0, 450, 50) +
                           "qbSplitCurveAtIntersects\n"
                           "> select window -1,-51 101,51\n"
                           "qbLinkIntersectionWithLineSeg\n"
                           "> select window 199,-11 301,11\n"
                           "qbPolylineMerge\n"
                           "> select window 399,-1 451,51\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "选择需合并的线段、圆弧、多义线:")) << r.out;
    EXPECT_FALSE(has(r.out, "分段失败"));
    EXPECT_EQ(lineBetween(r.drawing, 0, 0, 100, 0), nullptr) << "split lines are erased";
    for (const auto& l : {std::array<double, 4>{0, 0, 50, 0}, {50, 0, 100, 0}, {50, -50, 50, 0}, {50, 0, 50, 50}})
        EXPECT_NE(lineBetween(r.drawing, l[0], l[1], l[2], l[3]), nullptr) << l[0] << "," << l[1];
    EXPECT_NE(lineBetween(r.drawing, 200, 0, 300, 0), nullptr) << "the linked line stays";
    EXPECT_NE(lineBetween(r.drawing, 200, 0, 220, 0), nullptr);
    EXPECT_NE(lineBetween(r.drawing, 220, 0, 260, 0), nullptr);
    EXPECT_NE(lineBetween(r.drawing, 260, 0, 300, 0), nullptr);
    EXPECT_EQ(lineBetween(r.drawing, 400, 0, 450, 0), nullptr) << "joined";
    ASSERT_EQ(r.drawing.of("LWPOLYLINE").size(), 1u) << r.out;
}

}  // namespace
