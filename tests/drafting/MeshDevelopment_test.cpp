// Mesh development against closed forms (faceted cylinders and cones), the
// bars it leaves out and its failures, and the command run by qbhost.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MeshDevelopment.h"
#include "ToolScriptHost.h"

namespace {

using tessary::bar;
using tessary::MeshPoint;
using tessary::MeshStruct;

const double kPi = 3.14159265358979323846;

double dist(const MeshPoint& a, const MeshPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// `facets` facets of a cylinder of radius R divided into `division` around,
// two rings of height h with one diagonal a facet.
struct Cylinder {
    std::vector<MeshPoint> world;  // bottom 0..facets, then top 0..facets
    std::vector<std::pair<int, int>> lines;
};

Cylinder cylinder(double R, double h, int division, int facets) {
    Cylinder c;
    for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k <= facets; ++k) {
            const double t = 2 * kPi * k / division;
            c.world.push_back({R * std::cos(t), R * std::sin(t), ring * h});
        }
    const int top = facets + 1;
    for (int k = 0; k < facets; ++k) {
        c.lines.push_back({k, k + 1});
        c.lines.push_back({top + k, top + k + 1});
        c.lines.push_back({k, top + k});
        c.lines.push_back({k + 1, top + k});
    }
    c.lines.push_back({facets, top + facets});
    return c;
}

struct Developed {
    tessary::DevelopmentOutcome outcome;
    std::vector<MeshPoint> positions;
    std::vector<int> node;  // node index of each world point
};

// Develops lines between world points with the triangle (a, b, c) picked.
Developed develop(const std::vector<MeshPoint>& world, const std::vector<std::pair<int, int>>& lines, int a, int b,
                  int c, int iterations = 10) {
    MeshStruct mesh(world[a], world[b], world[c]);
    for (const auto& l : lines) mesh.addMeshLine(world[l.first], world[l.second]);
    Developed d;
    for (const MeshPoint& p : world) d.node.push_back(mesh.findNode(mesh.toLocal(p)));
    d.outcome = tessary::developPositions(mesh.nodes, mesh.bars, mesh.findNode(mesh.p1Local),
                                          mesh.findNode(mesh.p2Local), iterations, d.positions);
    return d;
}

struct CylinderCase {
    const char* name;
    double R, h;
    int division, facets;
};

class CylinderDevelopment : public ::testing::TestWithParam<CylinderCase> {};

// The bottom ring develops into a straight edge as long as the facets'
// chords laid end to end: facets x 2R sin(pi / division).
TEST_P(CylinderDevelopment, DevelopsIntoAStripOfTheChordsLength) {
    const CylinderCase& k = GetParam();
    const Cylinder c = cylinder(k.R, k.h, k.division, k.facets);
    const int mid = k.facets / 2, top = k.facets + 1;
    const Developed d = develop(c.world, c.lines, mid, top + mid, mid + 1);
    ASSERT_EQ(d.outcome.status, tessary::DevelopmentStatus::Done);
    EXPECT_EQ(d.outcome.foldedEdges, 0);
    EXPECT_LT(d.outcome.largestPercent, 1e-6);
    const double width = k.facets * 2 * k.R * std::sin(kPi / k.division);
    const MeshPoint& first = d.positions[d.node[0]];
    const MeshPoint& last = d.positions[d.node[k.facets]];
    EXPECT_NEAR(dist(first, last), width, 1e-6 * width);
    EXPECT_NEAR(dist(d.positions[d.node[top]], d.positions[d.node[top + k.facets]]), width, 1e-6 * width);
    // Every bottom node lies on the straight edge.
    for (int i = 0; i <= k.facets; ++i) {
        const MeshPoint& p = d.positions[d.node[i]];
        const double cross = (last.x - first.x) * (p.y - first.y) - (last.y - first.y) * (p.x - first.x);
        EXPECT_NEAR(cross / width, 0, 1e-6) << "node " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Facets, CylinderDevelopment,
    ::testing::Values(CylinderCase{"Half8", 100, 50, 8, 4}, CylinderCase{"Third12", 500, 300, 12, 4},
                      CylinderCase{"Near180of24", 1000, 200, 24, 11}, CylinderCase{"Quarter64", 250, 40, 64, 16}),
    [](const ::testing::TestParamInfo<CylinderCase>& info) { return std::string(info.param.name); });

struct ConeCase {
    const char* name;
    double R, H;
    int division, facets;
};

class ConeDevelopment : public ::testing::TestWithParam<ConeCase> {};

// A right cone develops into a sector of radius sqrt(R^2 + H^2); its angle
// is facets x 2 asin(R sin(pi / division) / s), which for a whole cone of
// fine facets is 2 pi R / s.
TEST_P(ConeDevelopment, DevelopsIntoASectorOfTheSlantRadius) {
    const ConeCase& k = GetParam();
    std::vector<MeshPoint> world{{0, 0, k.H}};
    std::vector<std::pair<int, int>> lines;
    for (int i = 0; i <= k.facets; ++i) {
        const double t = 2 * kPi * i / k.division;
        world.push_back({k.R * std::cos(t), k.R * std::sin(t), 0});
        lines.push_back({0, i + 1});
        if (i > 0) lines.push_back({i, i + 1});
    }
    const int mid = k.facets / 2 + 1;
    const Developed d = develop(world, lines, 0, mid, mid + 1);
    ASSERT_EQ(d.outcome.status, tessary::DevelopmentStatus::Done);
    EXPECT_EQ(d.outcome.foldedEdges, 0);
    const double s = std::hypot(k.R, k.H);
    const MeshPoint& apex = d.positions[d.node[0]];
    for (int i = 1; i <= k.facets + 1; ++i) EXPECT_NEAR(dist(apex, d.positions[d.node[i]]), s, 1e-6 * s);
    const MeshPoint& a = d.positions[d.node[1]];
    const MeshPoint& b = d.positions[d.node[k.facets + 1]];
    double angle = std::atan2(b.y - apex.y, b.x - apex.x) - std::atan2(a.y - apex.y, a.x - apex.x);
    angle = std::fabs(std::remainder(angle, 2 * kPi));
    const double faceted = k.facets * 2 * std::asin(k.R * std::sin(kPi / k.division) / s);
    EXPECT_NEAR(angle, faceted, 1e-6);
    // The smooth cone's sector, scaled to the share of the circumference.
    const double smooth = 2 * kPi * k.R / s * k.facets / k.division;
    EXPECT_NEAR(angle, smooth, 2e-3 * smooth);
}

INSTANTIATE_TEST_SUITE_P(
    Facets, ConeDevelopment,
    ::testing::Values(ConeCase{"Steep", 100, 400, 72, 30}, ConeCase{"Flat", 300, 100, 96, 40},
                      ConeCase{"Fine", 50, 50, 180, 80}),
    [](const ::testing::TestParamInfo<ConeCase>& info) { return std::string(info.param.name); });

// A flat mesh picked at its own corners develops onto itself at once.
TEST(MeshDevelopment, FlatMeshStaysWhereItIs) {
    const std::vector<MeshPoint> world{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
    MeshStruct mesh(world[0], world[1], world[2]);
    for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}})
        mesh.addMeshLine(world[a], world[b]);
    std::vector<MeshPoint> positions;
    std::vector<int> subIterations;
    const auto outcome = tessary::developPositions(mesh.nodes, mesh.bars, 0, 1, 3, positions,
                                                   [&](int, const tessary::DevelopmentStep& s) {
                                                       subIterations.push_back(s.subIterations);
                                                       EXPECT_NEAR(s.currentTotal, s.restTotal, 1e-9);
                                                   });
    ASSERT_EQ(outcome.status, tessary::DevelopmentStatus::Done);
    EXPECT_EQ(subIterations, (std::vector<int>{0, 0, 0}));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_NEAR(positions[i].x, mesh.nodes[i].x, 1e-12);
        EXPECT_NEAR(positions[i].y, mesh.nodes[i].y, 1e-12);
    }
}

// A bent strip of two squares develops into a 2 x 1 rectangle; zero-length
// bars are left out, and repeated bars (in either direction), which take
// part twice, change nothing where every bar can have its length.
TEST(MeshDevelopment, ZeroLengthBarsAreLeftOutRepeatedOnesKept) {
    const std::vector<MeshPoint> world{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1.6, 0, 0.8}, {1.6, 1, 0.8}};
    const std::vector<std::pair<int, int>> square{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2},
                                                  {1, 4}, {4, 5}, {5, 2}, {1, 5}};
    const std::vector<std::pair<int, int>> noisy = [&] {
        std::vector<std::pair<int, int>> v = square;
        v.insert(v.begin() + 2, {2, 1});
        v.push_back({4, 4});
        v.push_back({0, 2});
        return v;
    }();
    EXPECT_EQ(tessary::usableBars({{0, 1}, {1, 0}, {1, 1}, {0, 7}}, {{0, 0, 0}, {1, 0, 0}}).size(), 2u);
    for (const std::vector<std::pair<int, int>>* lines : {&square, &noisy}) {
        const Developed d = develop(world, *lines, 0, 1, 2);
        ASSERT_EQ(d.outcome.status, tessary::DevelopmentStatus::Done);
        EXPECT_NEAR(dist(d.positions[d.node[3]], d.positions[d.node[5]]), 2.0, 1e-9);
        EXPECT_NEAR(dist(d.positions[d.node[0]], d.positions[d.node[4]]), 2.0, 1e-9);
    }
}

// A bar given twice has twice the stiffness and force: on a mesh that cannot
// be developed (a four-sided pyramid, whose apex angles add up to less than
// 360 degrees) the doubled bar keeps closer to its length than when given
// once, and the rest total counts it twice.
TEST(MeshDevelopment, ARepeatedBarDoublesItsStiffness) {
    const std::vector<MeshPoint> nodes{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 6}};
    const std::vector<bar> once{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};
    std::vector<bar> twice = once;
    twice.push_back({4, 2});  // the edge from apex to corner 2, in the other direction
    const double edge = std::sqrt(25.0 + 25.0 + 36.0);
    auto run = [&](const std::vector<bar>& bars, double& restTotal) {
        std::vector<MeshPoint> positions;
        const auto outcome = tessary::developPositions(
            nodes, bars, 0, 1, 20, positions,
            [&](int, const tessary::DevelopmentStep& step) { restTotal = step.restTotal; });
        EXPECT_EQ(outcome.status, tessary::DevelopmentStatus::Done);
        EXPECT_GT(outcome.largestPercent, 0.1) << "not developable";
        return std::fabs(std::hypot(positions[4].x - positions[2].x, positions[4].y - positions[2].y) - edge);
    };
    double restOnce = 0, restTwice = 0;
    const double errorOnce = run(once, restOnce);
    const double errorTwice = run(twice, restTwice);
    EXPECT_LT(errorTwice, 0.75 * errorOnce);
    EXPECT_NEAR(restTwice - restOnce, edge, 1e-9);
}

// A node that no bar holds (a stray zero-length line) stays where the
// projection put it and is counted with the zero-length bar; the rest of the
// mesh develops as without it.
TEST(MeshDevelopment, ANodeWithoutBarsIsCountedAndLeftInPlace) {
    const std::vector<MeshPoint> nodes{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 3}};
    const std::vector<bar> bars{{0, 1}, {1, 2}, {2, 0}, {3, 3}};
    std::vector<MeshPoint> positions;
    const auto outcome = tessary::developPositions(nodes, bars, 0, 1, 2, positions);
    ASSERT_EQ(outcome.status, tessary::DevelopmentStatus::Done);
    EXPECT_EQ(outcome.isolatedNodes, 1);
    EXPECT_EQ(outcome.zeroLengthBars, 1);
    EXPECT_EQ(positions[3].x, 5);
    EXPECT_EQ(positions[3].y, 5);
    EXPECT_NEAR(dist(positions[1], positions[2]), std::sqrt(2.0), 1e-12);
}

// Bar lengths cannot tell a triangle from its mirror image: a cylinder of 11
// facets over 330 degrees, projected onto its middle facet, comes back with
// its far facets mirrored and every bar at its length. The fold is found
// (and the strip is not as wide as the chords), so it is never taken for a
// development.
TEST(MeshDevelopment, AFoldedPatternIsFound) {
    const double R = 100, h = 100;
    const Cylinder c = cylinder(R, h, 12, 11);
    const int top = 12;
    const Developed d = develop(c.world, c.lines, 5, top + 5, 6, 5);
    ASSERT_EQ(d.outcome.status, tessary::DevelopmentStatus::Done);
    EXPECT_GT(d.outcome.foldedEdges, 0);
    const double width = 11 * 2 * R * std::sin(kPi / 12);
    EXPECT_GT(std::fabs(dist(d.positions[d.node[0]], d.positions[d.node[11]]) - width), 1.0);
}

// The fold check on its own: two triangles on an edge lie on opposite sides
// of it in a development, on the same side when one is mirrored over it.
TEST(MeshDevelopment, FoldedEdgesCountsTrianglesOnOneSide) {
    const std::vector<bar> bars{{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}};
    EXPECT_EQ(tessary::foldedEdges(bars, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, -1, 0}}), 0);
    EXPECT_EQ(tessary::foldedEdges(bars, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), 1);
    // A sliver lies on neither side.
    EXPECT_EQ(tessary::foldedEdges(bars, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}), 0);
}

// A quad without its diagonal is a mechanism: its matrix has a zero pivot,
// and the development stops instead of moving nodes by a meaningless solve.
TEST(MeshDevelopment, AMechanismStops) {
    const std::vector<MeshPoint> nodes{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<bar> bars{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    std::vector<MeshPoint> positions;
    const auto outcome = tessary::developPositions(nodes, bars, 0, 1, 2, positions);
    EXPECT_EQ(outcome.status, tessary::DevelopmentStatus::NotPositive);
    EXPECT_EQ(outcome.iteration, 1);
}

// The command from a script: a roof of two squares bent along a ridge is
// drawn with LINE, developed, and comes back flat on its own layers.
class MeshDevelopmentCommand : public tool_script::ToolScriptTest {};

TEST_F(MeshDevelopmentCommand, DevelopsADrawnMeshOntoItsLayers) {
    using tool_script::line;
    std::string script;
    const char* lines[][2] = {{"0,0,0", "100,0,0"},   {"100,0,0", "100,100,0"}, {"100,100,0", "0,100,0"},
                              {"0,100,0", "0,0,0"},   {"0,0,0", "100,100,0"},   {"100,0,0", "160,0,80"},
                              {"160,0,80", "160,100,80"}, {"160,100,80", "100,100,0"}, {"100,0,0", "160,100,80"}};
    for (const auto& l : lines) script += line(l[0], l[1]);
    script +=
        "qbDevelopTriMesh\n> select all\n> point 0,0\n> point 100,0\n> point 100,100\n> int 4\n"
        "qbDevelopTriMesh\n> select all\n> point 0,0\n> point 0,0\n> point 5,5\n"
        "qbDevelopTriMesh\n> select all\n> point 0,0\n> point 100,0\n> point 200,0\n"
        "qbDevelopTriMesh\n> select all\n> point 5,5\n> point 100,0\n> point 100,100\n> none\n"
        "qbDevelopTriMesh\n> select all\n> point 0,0\n> point 100,0\n> point 100,100\n> int 32767\n";
    const tool_script::HostRun r = host(script, "mesh_development");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* prompt : {"选择三角网格:", "在三角网格中选取一个三角形的第一个点(1/3):", "此三角形的第二个点(2/3):",
                               "此三角形的第三个点(3/3):", "迭代次数<5>:"})
        EXPECT_TRUE(r.has(prompt)) << prompt;
    EXPECT_TRUE(r.has("节点数目:6 单元数目:9"));
    EXPECT_TRUE(r.has("第4次迭代结束"));
    EXPECT_TRUE(r.has("错误：第一个点和第二个点不能重合！"));
    EXPECT_TRUE(r.has("错误：三个点必须不共线"));
    EXPECT_TRUE(r.has("固定点必须在三角网格上"));
    EXPECT_TRUE(r.has("迭代次数太多:32767>1000"));
    const auto bars = r.onLayer("杆件_展开后");
    ASSERT_EQ(bars.size(), 9u);
    double maxX = 0;
    for (const auto& b : bars) {
        EXPECT_EQ(b.type, "LINE");
        EXPECT_NEAR(b.p10[2], 0, 1e-6);
        EXPECT_NEAR(b.p11[2], 0, 1e-6);
        maxX = std::max({maxX, b.p10[0], b.p11[0]});
    }
    EXPECT_NEAR(maxX, 100 + std::hypot(60.0, 80.0), 1e-6) << "the bent square lies flat beside the first";
    EXPECT_EQ(r.onLayer("编号_展开前").size(), 6u);
    EXPECT_EQ(r.onLayer("编号_展开后").size(), 6u);
    for (const auto& t : r.onLayer("编号_展开后")) EXPECT_EQ(t.type, "TEXT");
}

// The roof of two squares at three scales (1e77 and beyond: the normal of
// the picked triangle was lost to an overflow and the mesh collapsed onto 3
// nodes), with its ridge drawn twice (two bars between the same nodes, both
// used, counted and drawn), and a mesh of zero-length lines only (refused
// with the reason).
struct RoofCase {
    const char* name;
    double scale;
    bool ridgeTwice;
    const char* counts;
    std::size_t drawn;
};

class DevelopedRoof : public tool_script::ToolScriptTest, public ::testing::WithParamInterface<RoofCase> {};

TEST_P(DevelopedRoof, CountsAndDrawsTheBarsItUses) {
    const RoofCase& c = GetParam();
    auto at = [&](double x, double y, double z) {
        char text[128];
        std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g", x * c.scale, y * c.scale, z * c.scale);
        return std::string(text);
    };
    const double roof[][6] = {{0, 0, 0, 100, 0, 0},     {100, 0, 0, 100, 100, 0},  {100, 100, 0, 0, 100, 0},
                              {0, 100, 0, 0, 0, 0},     {0, 0, 0, 100, 100, 0},    {100, 0, 0, 160, 0, 80},
                              {160, 0, 80, 160, 100, 80}, {160, 100, 80, 100, 100, 0}, {100, 0, 0, 160, 100, 80}};
    std::string script;
    for (const auto& l : roof) script += tool_script::line(at(l[0], l[1], l[2]), at(l[3], l[4], l[5]));
    if (c.ridgeTwice) script += tool_script::line(at(100, 100, 0), at(100, 0, 0));
    script += "qbDevelopTriMesh\n> select all\n> point " + at(0, 0, 0) + "\n> point " + at(100, 0, 0) +
              "\n> point " + at(100, 100, 0) + "\n> int 4\n";
    const tool_script::HostRun r = host(script, std::string("mesh_roof_") + c.name);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has(c.counts)) << r.out;
    EXPECT_FALSE(r.has("错误")) << r.out;
    const auto bars = r.onLayer("杆件_展开后");
    ASSERT_EQ(bars.size(), c.drawn);
    double maxX = 0;
    for (const auto& b : bars) {
        EXPECT_NEAR(b.p10[2], 0, 1e-9 * c.scale);
        EXPECT_NEAR(b.p11[2], 0, 1e-9 * c.scale);
        maxX = std::max({maxX, b.p10[0], b.p11[0]});
    }
    EXPECT_NEAR(maxX, 200 * c.scale, 1e-9 * c.scale) << "the bent square lies flat beside the first";
    // One developed ridge for each ridge line drawn.
    std::size_t ridges = 0;
    for (const auto& b : bars)
        if (std::fabs(b.p10[0] - 100 * c.scale) < 1e-9 * c.scale && std::fabs(b.p11[0] - 100 * c.scale) < 1e-9 * c.scale)
            ++ridges;
    EXPECT_EQ(ridges, c.ridgeTwice ? 2u : 1u);
    // The totals printed count the ridge as often as it is used.
    const std::string total = c.ridgeTwice ? "原线段总长:1082.843" : "原线段总长:982.843";
    if (c.scale == 1) {
        EXPECT_TRUE(r.has(total)) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, DevelopedRoof,
                         ::testing::Values(RoofCase{"Plain", 1, false, "节点数目:6 单元数目:9", 9},
                                           RoofCase{"RidgeTwice", 1, true, "节点数目:6 单元数目:10", 10},
                                           RoofCase{"Scaled1e77", 1e77, false, "节点数目:6 单元数目:9", 9},
                                           RoofCase{"Scaled1e97", 1e97, false, "节点数目:6 单元数目:9", 9}),
                         [](const ::testing::TestParamInfo<RoofCase>& info) { return std::string(info.param.name); });

TEST_F(MeshDevelopmentCommand, AMeshOfZeroLengthLinesIsRefused) {
    using tool_script::line;
    const tool_script::HostRun r =
        host(line("0,0", "0,0") + line("10,0", "10,0") + line("0,10", "0,10") +
                 "qbDevelopTriMesh\n> select all\n> point 0,0\n> point 10,0\n> point 0,10\n> int 2\n",
             "mesh_zero_length");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("节点数目:3 单元数目:0")) << r.out;
    EXPECT_TRUE(r.has("错误：3根杆件长度为0，其余杆件不足3根，无法展开。")) << r.out;
    EXPECT_TRUE(r.onLayer("杆件_展开后").empty());
    EXPECT_EQ(r.entities.size(), 3u);
}

// A faceted cylinder drawn with LINE in three dimensions develops, through
// the command, into a strip as wide as its chords.
TEST_F(MeshDevelopmentCommand, DrawnCylinderDevelopsIntoItsStrip) {
    const double R = 500, h = 300;
    const int division = 12, facets = 4;
    const Cylinder c = cylinder(R, h, division, facets);
    auto at = [&](int i) {
        const MeshPoint& p = c.world[static_cast<std::size_t>(i)];
        return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
    };
    std::string script;
    for (const auto& l : c.lines) script += tool_script::line(at(l.first), at(l.second));
    const int top = facets + 1;
    script += "qbDevelopTriMesh\n> select all\n> point " + at(2) + "\n> point " + at(top + 2) + "\n> point " + at(3) +
              "\n> int 6\n";
    const tool_script::HostRun r = host(script, "mesh_cylinder");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto bars = r.onLayer("杆件_展开后");
    ASSERT_EQ(bars.size(), c.lines.size());
    // The developed bottom edge: the bars' end points at the lowest height
    // of the strip's plane, farthest apart.
    std::vector<std::array<double, 3>> points;
    for (const auto& b : bars) {
        points.push_back({b.p10[0], b.p10[1], b.p10[2]});
        points.push_back({b.p11[0], b.p11[1], b.p11[2]});
    }
    double widest = 0;
    for (const auto& p : points)
        for (const auto& q : points)
            widest = std::max(widest, std::hypot(std::hypot(p[0] - q[0], p[1] - q[1]), p[2] - q[2]));
    const double width = facets * 2 * R * std::sin(kPi / division);
    EXPECT_NEAR(widest, std::hypot(width, h), 1e-4) << "the strip's diagonal";
}

// Through the command: a stray zero-length line is left out with a count
// and the roof still develops; the folded cylinder, and a projection that
// turns bars into points, are refused with their reason and draw nothing.
TEST_F(MeshDevelopmentCommand, StrayPointsAreCountedAndFoldsRefused) {
    using tool_script::line;
    std::string roof;
    const char* lines[][2] = {{"0,0,0", "100,0,0"}, {"100,0,0", "100,100,0"}, {"100,100,0", "0,100,0"},
                              {"0,100,0", "0,0,0"}, {"0,0,0", "100,100,0"},   {"300,300,0", "300,300,0"}};
    for (const auto& l : lines) roof += line(l[0], l[1]);
    roof += "qbDevelopTriMesh\n> select all\n> point 0,0\n> point 100,0\n> point 100,100\n> int 2\n";
    const tool_script::HostRun r = host(roof, "mesh_stray");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("已忽略1根长度为0的杆件和1个不在任何杆件上的节点")) << r.out;
    EXPECT_FALSE(r.has("错误")) << r.out;
    EXPECT_EQ(r.onLayer("杆件_展开后").size(), 5u) << "the zero-length line is not drawn";

    const double R = 100, h = 100;
    const Cylinder c = cylinder(R, h, 12, 11);
    auto at = [&](int i) {
        const MeshPoint& p = c.world[static_cast<std::size_t>(i)];
        return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
    };
    std::string drawn;
    for (const auto& l : c.lines) drawn += tool_script::line(at(l.first), at(l.second));
    // Projected onto the plane of facet 5, the chords of facet 2 are points:
    // the reason is told. Through a third point off the facet no bar is, and
    // the pattern comes back folded.
    const std::string pick = "qbDevelopTriMesh\n> select all\n> point " + at(5) + "\n> point " + at(12 + 5);
    const tool_script::HostRun p = host(drawn + pick + "\n> point " + at(6) + "\n> int 5\n", "mesh_point_bars");
    ASSERT_EQ(p.status, 0) << p.out;
    EXPECT_TRUE(p.has("根杆件在投影中长度接近0")) << p.out;
    EXPECT_TRUE(p.onLayer("杆件_展开后").empty());
    const double t = 160 * kPi / 180;
    const std::string off = std::to_string(R * std::cos(t)) + "," + std::to_string(R * std::sin(t)) + ",0";
    const tool_script::HostRun f = host(drawn + pick + "\n> point " + off + "\n> int 5\n", "mesh_folded");
    ASSERT_EQ(f.status, 0) << f.out;
    EXPECT_TRUE(f.has("不是有效的展开图，未绘制")) << f.out;
    EXPECT_TRUE(f.onLayer("杆件_展开后").empty());
}

}  // namespace
