// Member end symbols: the four commands from qbhost scripts (prompts,
// remembered end conditions, the shapes they leave), the arc's start end
// taken from its direction, points without a circle, and picks in a user
// coordinate system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../drafting/utilities/src/ToolCommandList.h"
#include "DraftingTestSupport.h"
#include "ThreePointArc.h"
#include "ToolScriptHost.h"
#include "cad/polylines.h"

namespace {

using tool_script::DxfEntity;


// A 2-D polyline segment (POLYLINE) from -> to with its widths.
void expectSegment(const DxfEntity& e, double x0, double y0, double x1, double y1, double w0, double w1) {
    EXPECT_EQ(e.type, "POLYLINE");
    ASSERT_EQ(e.vertices.size(), 2u);
    EXPECT_NEAR(e.vertices[0][0], x0, 1e-6);
    EXPECT_NEAR(e.vertices[0][1], y0, 1e-6);
    EXPECT_NEAR(e.vertices[1][0], x1, 1e-6);
    EXPECT_NEAR(e.vertices[1][1], y1, 1e-6);
    EXPECT_NEAR(e.g40, w0, 1e-6);
    EXPECT_NEAR(e.g41, w1, 1e-6);
}

// A ring (closed LWPOLYLINE of two half circles of one width, its constant
// width 43) centred at (x, y).
void expectRing(const DxfEntity& e, double x, double y, double a) {
    EXPECT_EQ(e.type, "LWPOLYLINE");
    ASSERT_EQ(e.vertices.size(), 2u);
    EXPECT_NEAR((e.vertices[0][0] + e.vertices[1][0]) / 2, x, 1e-4);
    EXPECT_NEAR((e.vertices[0][1] + e.vertices[1][1]) / 2, y, 1e-4);
    EXPECT_NEAR(std::hypot(e.vertices[1][0] - e.vertices[0][0], e.vertices[1][1] - e.vertices[0][1]), 2 * a, 1e-6);
    EXPECT_EQ(e.bulges, (std::vector<double>{1, 1}));
    EXPECT_NEAR(e.g43, 0.5 * a, 1e-6);
}

class MemberEndSymbolScripts : public tool_script::ToolScriptTest {};

// drawingScale 100 gives the unit 80: rings of radius 80 centred 180 from
// the member's end, wedges from 240 to 80 widening from 80 to 200.
TEST_F(MemberEndSymbolScripts, StraightMembersByPointsAndByLines) {
    const tool_script::HostRun r = host(
        "qbSDBByTwoPts\n> keyword FX\n> point 0,0\n> point 1000,0\n> point 5,5\n> point 5.005,5\n> cancel\n"
        "qbSDBByTwoPts\n> cancel\n" +
            tool_script::line("0,2000", "0,1000") +
            "qbSDBByLines\n> keyword X\n> select window -10,900 10,2100\n"
            "qbSDBByLines\n> none\n> select window -10,900 10,2100\n",
        "member_straight");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.has("输入起始点/铰-铰[F]/铰-固[FX]/固-铰[XF]/固-固[X] <F>: "));
    EXPECT_TRUE(r.has("输入起始点/铰-铰[F]/铰-固[FX]/固-铰[XF]/固-固[X] <FX>: "));
    EXPECT_TRUE(r.has("输入终点:"));
    EXPECT_TRUE(r.has("铰-铰[F]/铰-固[FX]/固-铰[XF]/固-固[X] <F>: ")) << "each command keeps its own condition";
    EXPECT_TRUE(r.has("铰-铰[F]/铰-固[FX]/固-铰[XF]/固-固[X] <X>: "));
    const auto& e = r.entities;
    // FX from (0,0) to (1000,0), then the two points 0.005 apart draw nothing;
    // then the line (0,2000)-(0,1000) twice as X, X (the empty answer keeps X).
    ASSERT_EQ(e.size(), 1u + 3u + 3u + 3u);
    expectSegment(e[0], 760, 0, 240, 0, 80, 80);
    expectRing(e[1], 180, 0, 80);
    expectSegment(e[2], 760, 0, 920, 0, 80, 200);
    EXPECT_EQ(e[3].type, "LINE");
    for (int run = 0; run < 2; ++run) {
        const std::size_t k = 4 + 3 * static_cast<std::size_t>(run);
        expectSegment(e[k], 0, 1240, 0, 1760, 80, 80);
        expectSegment(e[k + 1], 0, 1760, 0, 1920, 80, 200);
        expectSegment(e[k + 2], 0, 1240, 0, 1080, 80, 200);
    }
}

// Arc members: the start symbol sits at the picked start however the picks
// turn, and an arc selected from the drawing starts at its start point.
TEST_F(MemberEndSymbolScripts, ArcMembersByPointsAndByArcs) {
    const double a = 80, r = 1000;
    const tool_script::HostRun run = host(
        // Counterclockwise picks with the passing point close to the start.
        "qbSDBByThreePtsArc\n> keyword FX\n> point 1000,0\n> point 995.004165,99.833417\n> point -1000,0\n"
        // Clockwise picks: left, top, right.
        "> point -1000,5000\n> point 0,6000\n> point 1000,5000\n"
        // Three points on one line and two coincident points draw nothing.
        "> point 0,9000\n> point 100,9000\n> point 300,9000\n"
        "> point 0,9000\n> point 0,9000\n> point 300,9100\n> cancel\n" +
            tool_script::arc("1000,-5000", "0,-4000", "-1000,-5000") +
            "qbSDBByArcs\n> keyword XF\n> select window -1100,-5100 1100,-3900\n",
        "member_arcs");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.has("输入通过点:"));
    const auto& e = run.entities;
    ASSERT_EQ(e.size(), 3u + 3u + 1u + 3u);
    for (const DxfEntity& x : e)
        for (const auto& v : x.vertices) ASSERT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]));
    // 1: member, then the hinge ring at the start (1000,0), then the wedge at (-1000,0).
    EXPECT_EQ(e[0].type, "LWPOLYLINE");
    EXPECT_NEAR(e[0].g43, a, 1e-6);  // one width: the constant width
    const double in = 2.25 * a / r;
    expectRing(e[1], r * std::cos(in), r * std::sin(in), a);
    EXPECT_EQ(e[2].type, "POLYLINE");
    EXPECT_LT(e[2].vertices[0][0], -900);
    // 2: clockwise picks from the left: the ring stays at the left end.
    expectRing(e[4], -r * std::cos(in), 5000 + r * std::sin(in), a);
    EXPECT_GT(e[5].vertices[0][0], 900);
    // 3: the arc drawn from (1000,-5000) round to (-1000,-5000): XF puts the
    // wedge at its start point, the ring at its end.
    EXPECT_EQ(e[6].type, "ARC");
    expectRing(e[8], -r * std::cos(in), -5000 + r * std::sin(in), a);
    EXPECT_EQ(e[9].type, "POLYLINE");
    EXPECT_GT(e[9].vertices[0][0], 900);
    EXPECT_NEAR(e[9].g41, 2.5 * a, 1e-6);
}

// The symbols take the drawing scale the settings dialog set, also when
// Vantrel.xml could not be written (its lock is a folder here): the dialog's
// 50 gives the unit 40 though the file still says 100.
TEST_F(MemberEndSymbolScripts, FollowTheDialogsScaleWhenTheFileCannotBeWritten) {
    std::filesystem::create_directory(install_ / "Vantrel.xml.lock");
    const std::string before = drafting_test::readBytes(install_ / "Vantrel.xml");
    const tool_script::HostRun r = host(
        "qbSDBByTwoPts\n> point 0,0\n> point 1000,0\n> cancel\n"
        "qbOptions\ndialog type 1001 50\ndialog ok\n"
        "qbSDBByTwoPts\n> point 0,1000\n> point 1000,1000\n> cancel\n"
        "qbSDBByThreePtsArc\n> point 1000,5000\n> point 0,6000\n> point -1000,5000\n> cancel\n",
        "member_dialog_scale");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(drafting_test::readBytes(install_ / "Vantrel.xml"), before) << "the file was not written";
    const auto& e = r.entities;
    ASSERT_EQ(e.size(), 9u) << r.out;
    // Before the dialog: the file's 100, unit 80.
    expectSegment(e[0], 760, 0, 240, 0, 80, 80);
    expectRing(e[1], 180, 0, 80);
    // After it: the dialog's 50, unit 40, for straight and arc members.
    expectSegment(e[3], 880, 1000, 120, 1000, 40, 40);
    expectRing(e[4], 90, 1000, 40);
    expectRing(e[5], 910, 1000, 40);
    EXPECT_NEAR(e[6].g43, 40, 1e-6);  // one width: the constant width
    const double in = 2.25 * 40 / 1000;
    expectRing(e[7], 1000 * std::cos(in), 5000 + 1000 * std::sin(in), 40);
}

struct ArcCase {
    const char* name;
    double first[3], passing[3], last[3];
    bool defined;
};

class ThreePoints : public ::testing::TestWithParam<ArcCase> {};

// The circle through three points passes through all three; points without
// one (coincident, collinear) report so instead of giving NaN.
TEST_P(ThreePoints, CircleThroughThePointsOrNone) {
    const ArcCase& k = GetParam();
    tessary::ThreePointArc arc;
    ASSERT_EQ(tessary::arcThroughThreePoints(k.last, k.passing, k.first, arc), k.defined);
    if (!k.defined) return;
    for (const double* p : {k.first, k.passing, k.last})
        EXPECT_NEAR(std::hypot(p[0] - arc.center[0], p[1] - arc.center[1]), arc.radius, 1e-9 * arc.radius);
    EXPECT_GT(arc.endAngle, arc.startAngle);
    EXPECT_LE(arc.endAngle - arc.startAngle, 2 * 3.14159265358979323846 + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ThreePoints,
    ::testing::Values(ArcCase{"Counterclockwise", {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, true},
                      ArcCase{"Clockwise", {-10, 0, 0}, {0, 10, 0}, {10, 0, 0}, true},
                      ArcCase{"MoreThanHalf", {10, 0, 0}, {-10, 0.5, 0}, {0, -10, 0}, true},
                      ArcCase{"Collinear", {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, false},
                      ArcCase{"PassingOnStart", {3, 4, 0}, {3, 4, 0}, {0, 9, 0}, false},
                      ArcCase{"EndOnStart", {3, 4, 0}, {0, 9, 0}, {3, 4, 0}, false},
                      ArcCase{"AllOnePoint", {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, false}),
    [](const ::testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

class MemberEndSymbolUcs : public drafting_test::PluginTest {};

// Points picked in a user coordinate system are drawn where the user picked
// them: the member of a UCS moved by (1000, 500) starts at world (1000, 500).
TEST_F(MemberEndSymbolUcs, PickedPointsAreConvertedToWorld) {
    cad::host().editor().setUcs(cad::Matrix3d::translation(cad::Vec3(1000, 500, 0)));
    answer({L"keyword X", L"point 0,0", L"point 1000,0", L"cancel"});
    tessary::cmdSDBByTwoPts();
    std::vector<cad::Point3> starts;
    for (const cad::ObjectId& id : modelSpace()) {
        cad::Entity* entity = nullptr;
        ASSERT_EQ(id.db->openAs(id, cad::OpenMode::Read, entity), cad::Status::Ok);
        if (auto* chain = dynamic_cast<cad::PolylineChain*>(entity)) {
            cad::Point3 p;
            chain->vertexAt(0, p);
            starts.push_back(p);
        }
        entity->close();
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0].x, 1760, 1e-9);
    EXPECT_NEAR(starts[0].y, 500, 1e-9);
    EXPECT_NEAR(starts[1].x, 1240, 1e-9);
    EXPECT_NEAR(starts[2].x, 1760, 1e-9);
}

}  // namespace
