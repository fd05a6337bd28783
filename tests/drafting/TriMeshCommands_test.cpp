// The triangle-mesh generation commands from qbhost scripts: grids over
// picked curves and sweeps, circles across curve ends (none at a curve of
// zero length), and the outline of a flat network's cells, found anew by
// every run.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <tuple>

#include "ToolScriptHost.h"

namespace {

using tool_script::line;

class TriMeshScripts : public tool_script::ToolScriptTest {
protected:
    // The lines drawn after the first `skip` entities.
    static std::vector<tool_script::DxfEntity> linesAfter(const tool_script::HostRun& r, std::size_t skip) {
        std::vector<tool_script::DxfEntity> out;
        for (std::size_t i = skip; i < r.entities.size(); ++i)
            if (r.entities[i].type == "LINE") out.push_back(r.entities[i]);
        return out;
    }
    static bool hasLine(const std::vector<tool_script::DxfEntity>& lines, double x0, double y0, double z0, double x1,
                        double y1, double z1) {
        for (const auto& l : lines) {
            const double a[6] = {l.p10[0], l.p10[1], l.p10[2], l.p11[0], l.p11[1], l.p11[2]};
            auto near = [](double p, double q) { return std::fabs(p - q) < 1e-6; };
            if ((near(a[0], x0) && near(a[1], y0) && near(a[2], z0) && near(a[3], x1) && near(a[4], y1) &&
                 near(a[5], z1)) ||
                (near(a[0], x1) && near(a[1], y1) && near(a[2], z1) && near(a[3], x0) && near(a[4], y0) &&
                 near(a[5], z0)))
                return true;
        }
        return false;
    }
};

// Three parallel lines picked one by one with U = V = 2: three columns of
// three points give 6 lines along the columns, 6 rungs and 4 diagonals. A
// count entered as 1 becomes 2 and is offered next time.
TEST_F(TriMeshScripts, MeshOverPickedCurves) {
    const tool_script::HostRun r = host(
        line("0,0", "20,0") + line("0,10", "20,10") + line("0,20", "20,20") +
            "qbGenTriMeshByCurves\n> int 1\n> int 2\n"
            "> select window -1,-1 21,1\n> select window -1,9 21,11\n> select window -1,19 21,21\n> cancel\n"
            "qbGenTriMeshByCurves\n> none\n> cancel\n",
        "trimesh_curves");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("U分段数目<10>:"));
    EXPECT_TRUE(r.has("V分段数目<10>:"));
    EXPECT_TRUE(r.has("依次选择曲线:"));
    EXPECT_TRUE(r.has("U分段数目<2>:")) << "the raised count is remembered";
    const auto lines = linesAfter(r, 3);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_TRUE(hasLine(lines, 0, 0, 0, 0, 10, 0));
    EXPECT_TRUE(hasLine(lines, 10, 0, 0, 20, 0, 0));
    EXPECT_TRUE(hasLine(lines, 0, 10, 0, 0, 20, 0)) << "along a column";
    EXPECT_TRUE(hasLine(lines, 10, 0, 0, 0, 10, 0)) << "a diagonal";
}

// Each generator keeps the counts its prompts accepted for its next run,
// though the run ends at a later prompt: a U entered before V is cancelled,
// refused as too many or refused as too dense is offered next time; refused
// counts are not kept.
class RememberedDivisions : public tool_script::ToolScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RememberedDivisions, EnteredCountsAreOfferedNextTime) {
    const std::string command = GetParam();
    const tool_script::HostRun r = host(command + "\n> int 7\n> cancel\n" +      // U kept, V cancelled
                                        command + "\n> none\n> int 20000\n" +    // V refused
                                        command + "\n> int 20000\n" +             // U refused
                                        command + "\n> int 1000\n> int 1000\n" + // V refused: too dense
                                        command + "\n> none\n> cancel\n");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string offered;
    const std::regex prompt("[UV]分段数目<[0-9]+>:");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), prompt); it != std::sregex_iterator(); ++it)
        offered += it->str() + " ";
    EXPECT_EQ(offered,
              "U分段数目<10>: V分段数目<10>: "
              "U分段数目<7>: V分段数目<10>: "
              "U分段数目<7>: "
              "U分段数目<7>: V分段数目<10>: "
              "U分段数目<1000>: V分段数目<10>: ")
        << r.out;
    EXPECT_TRUE(r.has("分段数目太多:20000>10000"));
    EXPECT_TRUE(r.has("网格太密:1000×1000>100000"));
    EXPECT_TRUE(r.entities.empty()) << "nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(Generators, RememberedDivisions,
                         ::testing::Values("qbGenTriMeshByCurves", "qbGenTriMeshBySweep", "qbGenTriMeshBySweep2"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A profile swept along a straight path up the z axis: three rows of three
// points, with or without resampling through splines.
TEST_F(TriMeshScripts, SweptMeshes) {
    const std::string draw = line("0,0,0", "10,0,0") + line("50,0,0", "50,0,30");
    for (const char* command : {"qbGenTriMeshBySweep", "qbGenTriMeshBySweep2"}) {
        const tool_script::HostRun r = host(draw + command +
                                                std::string("\n> int 2\n> int 2\n> select window -1,-1 11,1\n"
                                                            "> point 0,0\n> select window 49,-1 51,1\n"),
                                            std::string("trimesh_") + command);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(r.has("选择扫略曲线:")) << command;
        EXPECT_TRUE(r.has("扫略曲线基点:"));
        EXPECT_TRUE(r.has("选择扫略路径:"));
        const auto lines = linesAfter(r, 2);
        ASSERT_EQ(lines.size(), 16u) << command;
        // Station 0 is the profile where it lies; from station 1 on its base
        // point rides on the path.
        EXPECT_TRUE(hasLine(lines, 0, 0, 0, 5, 0, 0)) << command;
        EXPECT_TRUE(hasLine(lines, 55, 0, 30, 60, 0, 30)) << command;
        // Without splines the middle station's row is drawn as it is.
        if (std::string(command) == "qbGenTriMeshBySweep2") {
            EXPECT_TRUE(hasLine(lines, 50, 0, 15, 55, 0, 15));
        }
    }
}

// Degenerate or out-of-range input: curves of no length (all of them, or
// on one another) and sweeps of a point or along a point draw nothing and
// say why; a sweep carried beyond the drawing's range is refused. A cone
// over a curve and a point (a zero-length line) is a true mesh: its fan is
// drawn without the lines of no length at the apex.
struct DegenerateCase {
    const char* name;
    std::string drawing;    // the entities drawn first
    std::size_t drawn;      // how many
    std::string command;    // the command and its answers
    const char* message;    // the reason told, or null
    std::size_t lines;      // lines the command draws
};

class TriMeshInput : public tool_script::ToolScriptTest, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(TriMeshInput, DrawsOnlyTrueMeshes) {
    const DegenerateCase& c = GetParam();
    const tool_script::HostRun r = host(c.drawing + c.command, std::string("trimesh_input_") + c.name);
    ASSERT_EQ(r.status, 0) << r.out;
    if (c.message) {
        EXPECT_TRUE(r.has(c.message)) << r.out;
    } else {
        EXPECT_FALSE(r.has("不能生成网格") || r.has("超出范围")) << r.out;
    }
    std::size_t lines = 0;
    for (std::size_t i = c.drawn; i < r.entities.size(); ++i) {
        const auto& e = r.entities[i];
        ASSERT_EQ(e.type, "LINE");
        ++lines;
        EXPECT_GT(std::hypot(std::hypot(e.p11[0] - e.p10[0], e.p11[1] - e.p10[1]), e.p11[2] - e.p10[2]), 1e-9)
            << "a line of no length at " << e.p10[0] << "," << e.p10[1] << "," << e.p10[2];
    }
    EXPECT_EQ(lines, c.lines) << r.out;
}

const char* const kDegenerate = "所选曲线长度为0或相互重合，不能生成网格";
const std::string kByCurves = "qbGenTriMeshByCurves\n> int 2\n> int 2\n";
const std::string kPickTwo = "> select window -1,-1 1,1\n> select window 4,4 6,6\n> cancel\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, TriMeshInput,
    ::testing::Values(
        DegenerateCase{"PointCurvesOnOnePoint", line("0,0", "0,0") + line("0,0", "0,0"), 2,
                       kByCurves + "> select window -1,-1 1,1\n> select window -1,-1 1,1\n> cancel\n",
                       kDegenerate, 0},
        DegenerateCase{"PointCurvesApart", line("0,0", "0,0") + line("5,5", "5,5"), 2, kByCurves + kPickTwo,
                       kDegenerate, 0},
        DegenerateCase{"ConeOverALineAndAPoint", line("-10,0", "10,0") + line("5,5", "5,5"), 2,
                       kByCurves + "> select window -11,-1 11,1\n> select window 4,4 6,6\n> cancel\n", nullptr,
                       14},
        DegenerateCase{"SweepOfAPoint", line("0,0", "0,0") + line("50,0,0", "50,0,30"), 2,
                       "qbGenTriMeshBySweep\n> int 2\n> int 2\n> select window -1,-1 1,1\n> point 0,0\n"
                       "> select window 49,-1 51,1\n",
                       kDegenerate, 0},
        DegenerateCase{"SweepAlongAPoint", line("0,0", "10,0") + line("50,0", "50,0"), 2,
                       "qbGenTriMeshBySweep2\n> int 2\n> int 2\n> select window -1,-1 11,1\n> point 0,0\n"
                       "> select window 49,-1 51,1\n",
                       kDegenerate, 0},
        DegenerateCase{"SweepCarriedOutOfRange", line("0,0", "10,0") + line("9e99,0,0", "9e99,0,30"), 2,
                       "qbGenTriMeshBySweep2\n> int 2\n> int 2\n> select window -1,-1 11,1\n> point -9e99,0\n"
                       "> select window 8.9e99,-1 9.1e99,1\n",
                       "点的坐标超出范围，未绘制网格", 0}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

// Circles across both ends of each curve, radius 0 raised to 1; a line of
// zero length has no direction and gets none.
TEST_F(TriMeshScripts, CirclesAcrossCurveEnds) {
    const tool_script::HostRun r = host(line("0,0", "10,0") + line("20,20", "20,20") +
                                            "qbCurveEndPointTangent\n> real 0\n> select window -1,-1 21,21\n"
                                            "qbCurveEndPointTangent\n> real 3\n> select window -1,-0.5 11,0.5\n",
                                        "trimesh_tangents");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("输入半径:"));
    const auto circles = r.ofType("CIRCLE");
    ASSERT_EQ(circles.size(), 4u) << r.out;
    EXPECT_NEAR(circles[0].g40, 1, 1e-12);
    EXPECT_NEAR(circles[1].g40, 1, 1e-12);
    EXPECT_NEAR(circles[2].g40, 3, 1e-12);
    for (const auto& c : circles)
        for (double v : c.p10) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(r.out.find("nan"), std::string::npos);
}

// A 2 by 2 grid of squares: 4 regions, and the 8 outer segments drawn, not
// the 4 inner ones. The second run finds the same 4 regions, not 8.
TEST_F(TriMeshScripts, OutlineOfTheCells) {
    std::string draw;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j < 2; ++j) {
            draw += line(std::to_string(10 * j) + "," + std::to_string(10 * i),
                         std::to_string(10 * j + 10) + "," + std::to_string(10 * i));
            draw += line(std::to_string(10 * i) + "," + std::to_string(10 * j),
                         std::to_string(10 * i) + "," + std::to_string(10 * j + 10));
        }
    const tool_script::HostRun r = host(draw +
                                            "qbPlaneMeshFigure\n> select window -1,-1 21,21\n"
                                            "qbPlaneMeshFigure\n> select window -1,-1 21,21\n",
                                        "trimesh_outline");
    ASSERT_EQ(r.status, 0) << r.out;
    std::size_t found = 0;
    for (std::size_t p = r.out.find("寻找结束,共找到4个区域"); p != std::string::npos;
         p = r.out.find("寻找结束,共找到4个区域", p + 1))
        ++found;
    EXPECT_EQ(found, 2u) << r.out;
    const auto first = linesAfter(r, 12);
    ASSERT_EQ(first.size(), 8u + 8u);
    for (const auto& l : first) {
        const bool outer = (l.p10[0] == 0 && l.p11[0] == 0) || (l.p10[0] == 20 && l.p11[0] == 20) ||
                           (l.p10[1] == 0 && l.p11[1] == 0) || (l.p10[1] == 20 && l.p11[1] == 20);
        EXPECT_TRUE(outer) << l.p10[0] << "," << l.p10[1] << " " << l.p11[0] << "," << l.p11[1];
    }
}

}  // namespace
