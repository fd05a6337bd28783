// The tool commands in one process with the stand-in host: menu arguments
// of the layer lock, rotated paste between drawings, picked points in a user
// coordinate system, the pipe cut geometry and grid rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "DraftingTestSupport.h"
#include "Dunvale.h"
#include "EntityAccess.h"
#include "LineSegmentRounding.h"
#include "MenuCommand.h"
#include "PipeGeometry.h"
#include "ToolCommands.h"
#include "Vantrel.h"
#include "cad/cad.h"
#include "morvask/xExpression.h"
#include "os/codepage.h"

namespace {

using drafting_test::PluginTest;

std::wstring g_menuText;

bool provider(wchar_t* buffer, int maxChars, unsigned) {
    std::wcsncpy(buffer, g_menuText.c_str(), static_cast<std::size_t>(maxChars));
    return true;
}

class ToolCommandTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        dunvale::clearLastMenuCommand();
        tessary::registerToolCommands();
    }
    void TearDown() override {
        dunvale::clearLastMenuCommand();
        tessary::releaseToolCommands();  // as the plug-in's unload does
        PluginTest::TearDown();
    }
    static bool prompted(const std::wstring& prompt) {
        const std::vector<std::wstring> all = prompts();
        return std::find(all.begin(), all.end(), prompt) != all.end();
    }
    static void addLine(double ax, double ay, double bx, double by) {
        const double a[3] = {ax, ay, 0}, b[3] = {bx, by, 0};
        AppendEntityToCurDbs1(LineCreate(a, b));
    }
    // Chooses a menu item with the text: kept for the plug-in, its first word
    // queued on the command line and run with the answers.
    static void chooseMenu(const std::wstring& text, const std::vector<std::wstring>& answers) {
        g_menuText = text;
        answer(answers);
        ASSERT_EQ(dunvale::runMenuCommand(provider, 1), 1);
        cad::host().pump();
    }
    static void run(const char* command, const std::vector<std::wstring>& answers) {
        answer(answers);
        ASSERT_TRUE(cad::host().runCommand(command)) << command;
    }
    static bool layerZeroLocked() {
        cad::Database* db = cad::host().workingDatabase();
        cad::LayerTableRecord* layer = nullptr;
        if (db->openAs(db->layerId("0"), cad::OpenMode::Read, layer) != cad::Status::Ok) return false;
        const bool locked = layer->isLocked();
        layer->close();
        return locked;
    }
    static void setLayerZeroLocked(bool locked) {
        cad::Database* db = cad::host().workingDatabase();
        cad::LayerTableRecord* layer = nullptr;
        ASSERT_EQ(db->openAs(db->layerId("0"), cad::OpenMode::Write, layer), cad::Status::Ok);
        layer->setLocked(locked);
        layer->close();
    }
    // The lines of model space as (start, end) pairs in world coordinates.
    static std::vector<std::array<double, 4>> lines() {
        std::vector<std::array<double, 4>> out;
        for (const cad::ObjectId& id : modelSpace()) {
            cad::Line* line = nullptr;
            if (id.db->openAs(id, cad::OpenMode::Read, line) != cad::Status::Ok) continue;
            const cad::Point3 s = line->startPointValue(), e = line->endPointValue();
            out.push_back({s.x, s.y, e.x, e.y});
            line->close();
        }
        return out;
    }
    static bool hasLine(double ax, double ay, double bx, double by) {
        for (const auto& l : lines()) {
            auto near = [](double p, double q) { return std::fabs(p - q) < 1e-6; };
            if ((near(l[0], ax) && near(l[1], ay) && near(l[2], bx) && near(l[3], by)) ||
                (near(l[0], bx) && near(l[1], by) && near(l[2], ax) && near(l[3], ay)))
                return true;
        }
        return false;
    }
};

struct LockCase {
    const char* name;
    std::wstring menuText;
    bool typedAfterwards;  // the item is chosen, then the command typed
    bool lockedBefore;
    bool lockedAfter;
};

class LockByMenu : public ToolCommandTest, public ::testing::WithParamInterface<LockCase> {};

// The item's own argument locks ("true" exactly, blanks around it allowed) or
// unlocks; a typed run after another command's item changes nothing.
TEST_P(LockByMenu, FollowsOnlyItsOwnItem) {
    const LockCase& c = GetParam();
    addLine(0, 0, 10, 0);
    setLayerZeroLocked(c.lockedBefore);
    if (c.typedAfterwards) {
        chooseMenu(c.menuText, {});
        run("qbLockSelectedLayers", {L"select all"});
    } else {
        chooseMenu(c.menuText, {L"select all"});
    }
    EXPECT_EQ(layerZeroLocked(), c.lockedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Items, LockByMenu,
    ::testing::Values(LockCase{"TrueWithBlanksLocks", L"qbLockSelectedLayers   true  ", false, false, true},
                      LockCase{"CapitalTrueUnlocks", L"qbLockSelectedLayers True", false, true, false},
                      LockCase{"FalseUnlocks", L"qbLockSelectedLayers false", false, true, false},
                      LockCase{"TypedAfterOwnItem", L"qbLockSelectedLayers true", true, false, true},
                      LockCase{"TypedAfterAnotherItemKeepsLock", L"qbShowAllEntities false", true, true, true},
                      LockCase{"TypedAfterAnotherItemKeepsUnlocked", L"qbShowAllEntities true", true, false, false}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// A copy taken in one drawing is not pasted into another; a cancelled copy
// keeps the source it had.
TEST_F(ToolCommandTest, RotatedPasteStaysInTheDrawingOfItsSource) {
    addLine(0, 0, 10, 0);
    run("qbCopyRotationSource", {L"select all", L"point 0,0", L"point 10,0"});
    addLine(50, 50, 60, 50);
    run("qbCopyRotationSource", {L"select all", L"point 0,0", L"cancel"});
    run("qbPasteRotationSource1", {L"point 100,0", L"point 100,10", L"cancel"});
    EXPECT_TRUE(hasLine(100, 0, 100, 10)) << "the first copy is still the source";
    EXPECT_EQ(lines().size(), 3u) << "the cancelled copy replaced nothing";

    cad::Database* first = cad::host().workingDatabase();
    ASSERT_NE(cad::host().documents().newDocument("Drawing2.dwg"), nullptr);
    ASSERT_NE(cad::host().workingDatabase(), first);
    run("qbPasteRotationSource1", {L"point 0,0", L"point 0,10", L"cancel"});
    EXPECT_TRUE(printed(L"源来自另一图形"));
    EXPECT_TRUE(lines().empty()) << "nothing pasted into the other drawing";
}

// Releasing the tool commands (the plug-in's unload) frees the source: a
// paste afterwards asks for a copy first.
TEST_F(ToolCommandTest, ReleasedToolCommandsKeepNoRotationSource) {
    addLine(0, 0, 10, 0);
    run("qbCopyRotationSource", {L"select all", L"point 0,0", L"point 10,0"});
    tessary::releaseToolCommands();
    run("qbPasteRotationSource1", {L"point 100,0", L"point 100,10", L"cancel"});
    EXPECT_TRUE(printed(L"未找到源，请先复制。"));
    EXPECT_EQ(lines().size(), 1u) << "nothing pasted";
}

// Base points picked in a user coordinate system are world points once
// converted: the node drawing scales about the picked point.
TEST_F(ToolCommandTest, ZoomScalesAboutThePickedPointInWorldCoordinates) {
    addLine(0, 100, 10, 100);
    cad::host().editor().setUcs(cad::Matrix3d::translation(cad::Vec3(0, 100, 0)));
    run("qbZoomDrawingNode", {L"select all", L"point 0,0", L"real 2"});
    EXPECT_TRUE(hasLine(0, 100, 20, 100)) << "scaled about world (0, 100)";
    EXPECT_TRUE(prompted(L"\n输入缩放比例<1.000000>:"));
}

// Splitting at picked points: the user coordinate system applies, and points
// at the ends or off the curve cut nothing.
TEST_F(ToolCommandTest, PointsSplitCurveAtPickedPoints) {
    addLine(0, 50, 90, 50);
    cad::host().editor().setUcs(cad::Matrix3d::translation(cad::Vec3(0, 50, 0)));
    run("qbPointsSplitCurve", {L"select all", L"point 60,0", L"point 0,0", L"point 30,0", L"point 30,7", L"none"});
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_TRUE(hasLine(0, 50, 30, 50));
    EXPECT_TRUE(hasLine(30, 50, 60, 50));
    EXPECT_TRUE(hasLine(60, 50, 90, 50));
}

struct RoundCase {
    const char* name;
    double value;
    int modulus;
    double rounded;
};

class RoundToModulus : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToModulus, GivesTheNearestMultiple) {
    EXPECT_DOUBLE_EQ(tessary::roundToModulus(GetParam().value, GetParam().modulus), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundToModulus,
                         ::testing::Values(RoundCase{"Down", 12.4, 5, 10}, RoundCase{"Up", 13, 5, 15},
                                           RoundCase{"TieToLower", 12.5, 5, 10}, RoundCase{"Negative", -12.4, 5, -10},
                                           RoundCase{"NegativeTieToLower", -12.5, 5, -15},
                                           RoundCase{"NegativeUp", -13, 5, -15},
                                           RoundCase{"ZeroModulusIsOne", 7.6, 0, 8},
                                           RoundCase{"ExactMultiple", 20, 5, 20},
                                           // Beyond the range of a long: no cast, the nearest multiple.
                                           RoundCase{"Huge", 1e300, 1, 1e300}, RoundCase{"HugeNegative", -1e300, 7, -1e300},
                                           RoundCase{"AboveTwoTo63", 1e19, 3, 1e19},
                                           // 2^53 + 6 lies 2 below a multiple of 8.
                                           RoundCase{"AboveTwoTo53", 9007199254740998.0, 8, 9007199254741000.0},
                                           RoundCase{"SmallFraction", 0.3, 5, 0},
                                           RoundCase{"SmallNegativeFraction", -0.3, 5, 0},
                                           RoundCase{"LargeModulus", 1e9 + 0.5, 1000000000, 1e9}),
                         [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

struct CylinderCase {
    const char* name;
    tessary::PipeVector linePoint, lineDirection;
    int status;
};

class LineCylinder : public ::testing::TestWithParam<CylinderCase> {};

// The cylinder of radius 100 about the X axis.
TEST_P(LineCylinder, HitsOnTheSurface) {
    tessary::PipeVector first{}, second{};
    const int status = tessary::lineCylinderIntersection({0, 0, 0}, {1, 0, 0}, 100, GetParam().linePoint,
                                                         GetParam().lineDirection, first, second);
    ASSERT_EQ(status, GetParam().status);
    for (int k = 0; k < status; ++k) {
        const tessary::PipeVector& p = k == 0 ? first : second;
        EXPECT_NEAR(std::hypot(p[1], p[2]), 100, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineCylinder,
    ::testing::Values(CylinderCase{"Parallel", {0, 10, 0}, {2, 0, 0}, -1},
                      CylinderCase{"Misses", {0, 0, 150}, {0, 1, 0}, 0},
                      CylinderCase{"Touches", {5, 0, 100}, {0, 1, 0}, 1},
                      CylinderCase{"CrossesOffAxis", {7, 0, 60}, {0, 3, 0}, 2},
                      CylinderCase{"CrossesSlanted", {0, 0, 0}, {1, 1, 1}, 2}),
    [](const ::testing::TestParamInfo<CylinderCase>& info) { return std::string(info.param.name); });

// Perpendicular pipes meeting on the axis: 19 samples closing on themselves;
// flat, they lie in the plane of both centre lines.
TEST(PipeCut, ClosesAndFlattens) {
    const auto space = tessary::perforationPoints({-500, 0, 0}, {500, 0, 0}, {0, 0, 0}, {0, 500, 0}, 100, 50,
                                                  {0, 200, 0}, 18, false);
    ASSERT_EQ(space.size(), 19u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(space.front()[k], space.back()[k], 1e-9);
    const auto flat = tessary::perforationPoints({-500, 0, 0}, {500, 0, 0}, {0, 0, 0}, {0, 500, 0}, 100, 50,
                                                 {0, 200, 0}, 18, true);
    ASSERT_EQ(flat.size(), 19u);
    for (const auto& p : flat) EXPECT_NEAR(p[2], 0, 1e-9);
    EXPECT_TRUE(tessary::perforationPoints({0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {-3, 5, 0}, 100, 50, {0, 5, 0}, 18, false)
                    .empty())
        << "parallel centre lines, drawn the opposite way";
}

struct AlignCase {
    const char* name;
    double line[4];
    double textAt[2];
    const wchar_t* keyword;
    double rotation;
    double position[2];
};

class TextAlongCurve : public ToolCommandTest, public ::testing::WithParamInterface<AlignCase> {};

// A text is turned along the nearest curve, reading from left to right, and
// set just above (U) or below (D) it at the nearest point.
TEST_P(TextAlongCurve, TurnsAndPlacesTheText) {
    const AlignCase& c = GetParam();
    addLine(c.line[0], c.line[1], c.line[2], c.line[3]);
    addLine(500, 500, 600, 500);  // farther away: not the text's curve
    const double at[3] = {c.textAt[0], c.textAt[1], 0};
    ObjectIdHandle id = AppendEntityToCurDbs2(TextCreate2(at, L"AB", nullObjectId, 10, 0));
    ASSERT_NE(id, nullptr);
    run("qbTextAlignCurve", {L"select all", std::wstring(L"keyword ") + c.keyword});
    DbObjectHandle text = OpenDbEntity(id, false);
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(TextRotation(text), c.rotation, 1e-9);
    double position[3];
    TextPosition(text, position);
    EXPECT_NEAR(position[0], c.position[0], 1e-9);
    EXPECT_NEAR(position[1], c.position[1], 1e-9);
    CloseDbObject(text);
    FreeObjectId(id);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextAlongCurve,
    ::testing::Values(AlignCase{"RightToLeftLineReadsLeftToRight", {100, 0, 0, 0}, {40, 20}, L"U", 0, {40, 2}},
                      AlignCase{"BelowALine", {0, 0, 100, 0}, {40, 20}, L"D", 0, {40, -12}},
                      AlignCase{"VerticalLineTurnsTo90", {0, 0, 0, 100}, {20, 40}, L"D", 1.5707963267948966, {12, 40}}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

// The menu argument sets the mode without a prompt; a later run without an
// argument offers it.
TEST_F(ToolCommandTest, TextAlongCurveTakesItsMenuArgument) {
    addLine(0, 0, 100, 0);
    const double at[3] = {40, 20, 0};
    AppendEntityToCurDbs1(TextCreate2(at, L"AB", nullObjectId, 10, 0));
    chooseMenu(L"qbTextAlignCurve cd", {L"select all"});
    for (const std::wstring& p : prompts()) EXPECT_EQ(p.find(L"文字最近点上"), std::wstring::npos);
    // Typed after another command's item: no argument, the prompt offers the mode.
    chooseMenu(L"qbShowAllEntities x", {});
    run("qbTextAlignCurve", {L"select all", L"none"});
    EXPECT_TRUE(prompted(L"\n文字最近点上[U]/文字最近点下[D]/文字中上[CU]/文字中下[CD]/ <CD>: "));
    // Only curves selected: nothing is asked.
    const std::size_t asked = prompts().size();
    run("qbTextAlignCurve", {L"select window -1,-1 101,1"});
    EXPECT_EQ(prompts().size(), asked + 1) << "the selection prompt only";
}

// Flattening: an arc lying flat keeps its identity and drops to Z = 0, a line
// in space is replaced by its projection on its layer.
TEST_F(ToolCommandTest, MakeZCoordZero) {
    const double c[3] = {0, 0, 5};
    ObjectIdHandle arc = AppendEntityToCurDbs2(ArcCreate2(c, 10, 0, 1));
    const double s[3] = {100, 0, 3}, e[3] = {200, 0, 9};
    AppendEntityToCurDbs1(LineCreate(s, e));
    run("qbMakeZCoordZero", {L"select all"});
    DbObjectHandle a = OpenDbEntity(arc, false);
    ASSERT_NE(a, nullptr) << "the arc is the same entity";
    double centre[3];
    ArcCenter(a, centre);
    EXPECT_DOUBLE_EQ(centre[2], 0);
    CloseDbObject(a);
    FreeObjectId(arc);
    EXPECT_TRUE(hasLine(100, 0, 200, 0));
    EXPECT_EQ(count("LINE"), 1);
    for (const cad::ObjectId& id : modelSpace()) {
        cad::Line* line = nullptr;
        if (id.db->openAs(id, cad::OpenMode::Read, line) != cad::Status::Ok) continue;
        EXPECT_DOUBLE_EQ(line->startPointValue().z, 0);
        EXPECT_DOUBLE_EQ(line->endPointValue().z, 0);
        line->close();
    }
}

// Nearly meeting ends are pulled to their midpoint; ends near or on another
// line's middle are marked, ends on its ends are not.
TEST_F(ToolCommandTest, MergeAndMarkNearEnds) {
    addLine(0, 0, 100, 0);
    addLine(100.2, 0, 200, 0);
    run("qbMergeLineSegNearEndPoints", {L"select all", L"real 0.5"});
    EXPECT_TRUE(hasLine(0, 0, 100.1, 0));
    EXPECT_TRUE(hasLine(100.1, 0, 200, 0));
    run("qbMergeLineSegNearEndPoints", {L"select all", L"none"});
    EXPECT_TRUE(prompted(L"\n端点最大距离<0.5>:"));

    addLine(50, 0.3, 50, 80);   // stops 0.3 short of the middle of the first
    addLine(150, 0, 150, -80);  // ends exactly on the second
    addLine(200, 0, 250, 50);   // starts on the second's end
    run("qbShowEndPointsNearOtherCurve", {L"select all", L"real 1"});
    std::vector<std::array<double, 2>> marks;
    for (const cad::ObjectId& id : modelSpace()) {
        cad::PointEntity* point = nullptr;
        if (id.db->openAs(id, cad::OpenMode::Read, point) != cad::Status::Ok) continue;
        marks.push_back({point->position().x, point->position().y});
        point->close();
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_DOUBLE_EQ(marks[0][0], 50);
    EXPECT_DOUBLE_EQ(marks[0][1], 0.3);
    EXPECT_DOUBLE_EQ(marks[1][0], 150);
    EXPECT_DOUBLE_EQ(marks[1][1], 0);
}

// Lines put on layers named after their nearest labels, one label a line.
TEST_F(ToolCommandTest, LayersFromNearbyLabels) {
    addLine(0, 0, 100, 0);
    addLine(0, 1000, 100, 1000);
    const double near1[3] = {50, 20, 0}, near2[3] = {50, 1030, 0};
    AppendEntityToCurDbs1(TextCreate2(near1, L"GL1号", nullObjectId, 10, 0));
    AppendEntityToCurDbs1(TextCreate2(near2, L"KZ2", nullObjectId, 10, 0));
    run("qbMyTest3", {L"select all"});
    EXPECT_TRUE(printed(L"\nText:2,Line:2"));
    EXPECT_TRUE(printed(L"\n层:GL"));
    EXPECT_TRUE(printed(L"\n层:KZ"));
    EXPECT_TRUE(printed(L"\nDist:20.000"));
    cad::Database* db = cad::host().workingDatabase();
    EXPECT_FALSE(db->layerId("GL").isNull());
    EXPECT_FALSE(db->layerId("KZ").isNull());
}

// Scaling a node drawing by 2 keeps a dimension's shown value while its
// line doubles; the style of a picked diametric dimension becomes current.
TEST_F(ToolCommandTest, ZoomKeepsDimensionValues) {
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, at[3] = {50, 20, 0};
    ObjectIdHandle id = AppendEntityToCurDbs2(RotatedDimensionCreate2(0, a, b, at, L"", nullObjectId));
    ASSERT_NE(id, nullptr);
    auto shown = [] {
        const cad::ObjectId dimension = modelSpace().front();
        cad::Dimension* d = nullptr;
        if (dimension.db->openAs(dimension, cad::OpenMode::Read, d) != cad::Status::Ok) return std::string();
        const std::string text = d->displayText();
        d->close();
        return text;
    };
    const std::string before = shown();
    run("qbZoomDrawingNode", {L"select all", L"point 0,0", L"real 2"});
    EXPECT_EQ(shown(), before);
    DbObjectHandle d = OpenDbEntity(id, false);
    ASSERT_NE(d, nullptr);
    double second[3];
    RotatedDimensionXLine2Point(d, second);
    EXPECT_DOUBLE_EQ(second[0], 200) << "the dimension line doubled";
    CloseDbObject(d);
    FreeObjectId(id);
}

// Weights of pipe items from a five-column table of texts: name, size
// (diameter x thickness), length in mm, quantity, and the weight's place.
TEST_F(ToolCommandTest, PipeWeightsFromATextTable) {
    const wchar_t* const rows[2][5] = {{L"P1", L"100x10", L"2000", L"3", L"-"}, {L"P2", L"50x5", L"1000", L"1", L"-"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            const double at[3] = {1000.0 * c, -200.0 * r, 0};
            AppendEntityToCurDbs1(TextCreate2(at, rows[r][c], nullObjectId, 100, 0));
        }
    run("qbMyTest2", {L"select all"});
    EXPECT_TRUE(printed(L"\ntes.size():10"));
    EXPECT_TRUE(printed(L"\nallTes.size():5"));
    // (50^2 - 40^2) x pi x 7850e-6 = 22.20 kg/m; x 2 m x 3 = 133.17.
    std::vector<std::string> texts;
    for (const cad::ObjectId& id : modelSpace()) {
        cad::Text* text = nullptr;
        if (id.db->openAs(id, cad::OpenMode::Read, text) != cad::Status::Ok) continue;
        texts.push_back(text->textString());
        text->close();
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "133.17"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "5.55"), texts.end());
}

// Without a menu item chosen, qbExecuateCommand runs nothing.
TEST_F(ToolCommandTest, ExecuteCommandWithoutMenuItemDoesNothing) {
    run("qbExecuateCommand", {});
    cad::host().pump();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(prompts().empty());
}

}  // namespace

namespace {

struct BadInputCase {
    const char* name;
    std::vector<std::array<double, 4>> lines;  // the drawing before
    const char* command;
    std::vector<std::wstring> answers;
    std::wstring message;  // printed; the drawing stays as it was
};

class BadInput : public ToolCommandTest, public ::testing::WithParamInterface<BadInputCase> {};

const std::vector<std::array<double, 4>> kOneLine{{0, 0, 10, 0}};
const std::vector<std::array<double, 4>> kTwoLines{{0, 0, 10, 0}, {0, 20, 10, 20}};

}  // namespace

// Every number a command takes is checked before anything changes: a value
// the drawing cannot store, a count beyond the limit or a result out of range
// gives the command's message, and the drawing is left as it was (no line
// moved, split, added or lost); nothing is reported as done.
TEST_P(BadInput, IsToldAndChangesNothing) {
    const BadInputCase& k = GetParam();
    for (const auto& l : k.lines) addLine(l[0], l[1], l[2], l[3]);
    const auto before = lines();
    run(k.command, k.answers);
    EXPECT_TRUE(printed(k.message)) << os::to_utf8(k.message);
    EXPECT_FALSE(printed(L"分段成功"));
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(modelSpace().size(), before.size()) << "nothing added";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BadInput,
    ::testing::Values(
        BadInputCase{"ExtendByHugeLength", kOneLine, "qbDualExtendLine", {L"dist 1e300", L"select all"},
                     L"\n延伸量超出范围"},
        BadInputCase{"ExtendBeyondTheRange", {{0, 0, 1e100, 0}}, "qbDualExtendLine", {L"dist 1e99", L"select all"},
                     L"\n1个对象的结果超出范围，未修改"},
        BadInputCase{"ShortenByTheLinesLength", {{900, 0, 910, 0}}, "qbDualExtendLine",
                     {L"dist -10", L"select all"}, L"\n1条线段不长于两端缩短量之和，未修改"},
        BadInputCase{"ShortenToAPoint", {{900, 0, 910, 0}}, "qbDualExtendLine", {L"dist -5", L"select all"},
                     L"\n1条线段不长于两端缩短量之和，未修改"},
        BadInputCase{"ShortenPastTheMiddle", {{900, 0, 910, 0}}, "qbDualExtendLine", {L"dist -7", L"select all"},
                     L"\n1条线段不长于两端缩短量之和，未修改"},
        BadInputCase{"OffsetByHugeDistance", kOneLine, "qbDualOffsetCurve", {L"dist 1e300", L"select all"},
                     L"\n偏移量超出范围"},
        BadInputCase{"ZoomByHugeFactor", kOneLine, "qbZoomDrawingNode", {L"select all", L"point 0,0", L"real 1e300"},
                     L"\n比例太大"},
        BadInputCase{"ZoomByZero", kOneLine, "qbZoomDrawingNode", {L"select all", L"point 0,0", L"real 0"},
                     L"\n比例太小"},
        BadInputCase{"ZoomBeyondTheRange", {{0, 0, 1e99, 0}}, "qbZoomDrawingNode",
                     {L"select all", L"point 0,0", L"real 100"}, L"\n缩放后超出范围，未缩放"},
        BadInputCase{"ArrangeByHugeSpacing", kTwoLines, "qbEntityArrange", {L"select all", L"real 1e300"},
                     L"\n间距超出范围"},
        BadInputCase{"ArrangeBeyondTheRange", {{0, 0, 10, 0}, {0, 20, 1e99, 20}}, "qbEntityArrange",
                     {L"select all", L"real 1e100", L"keyword H"}, L"\n排列后超出范围，未排列"},
        BadInputCase{"SplitIntoTooManyParts", kOneLine, "qbSplitCurve", {L"select all", L"int 32767", L"cancel"},
                     L"\n分段太多:32767>10000"},
        BadInputCase{"SplitIntoNegativeParts", kOneLine, "qbSplitCurve", {L"select all", L"int -5", L"cancel"},
                     L"\n分段太少"},
        BadInputCase{"SplitByRatiosNotAboveZero", kOneLine, "qbSplitCurve",
                     {L"select all", L"keyword F", L"string 0,-1,2", L"cancel"}, L"\n分段太少:1<2"},
        BadInputCase{"SplitByInfiniteRatio", kOneLine, "qbSplitCurve",
                     {L"select all", L"keyword F", L"string inf,1", L"cancel"}, L"\n比例系数无效:inf"},
        BadInputCase{"SplitByNanRatio", kOneLine, "qbSplitCurve",
                     {L"select all", L"keyword F", L"string 1,nan", L"cancel"}, L"\n比例系数无效:nan"},
        BadInputCase{"SplitByHugeRatios", kOneLine, "qbSplitCurve",
                     {L"select all", L"keyword F", L"string 1e308,1e308", L"cancel"}, L"\n比例系数无效:1e308"},
        BadInputCase{"SplitByRatiosTooFarApart", kOneLine, "qbSplitCurve",
                     {L"select all", L"keyword F", L"string 1e90,1"}, L"\n分段失败"},
        BadInputCase{"SplitAZeroLengthLine", {{5, 5, 5, 5}}, "qbSplitCurve", {L"select all", L"int 3"},
                     L"\n分段失败"},
        BadInputCase{"MeshWithTooManyDivisions", kTwoLines, "qbGenTriMeshByCurves", {L"int 32767"},
                     L"\n分段数目太多:32767>10000"},
        BadInputCase{"MeshTooDense", kTwoLines, "qbGenTriMeshByCurves", {L"int 1000", L"int 1000"},
                     L"\n网格太密:1000×1000>100000"},
        BadInputCase{"TangentCircleOfHugeRadius", kOneLine, "qbCurveEndPointTangent", {L"real 1e300"},
                     L"\n半径太大"},
        BadInputCase{"TangentCircleBeyondTheRange", {{0, 1e100, 10, 1e100}}, "qbCurveEndPointTangent",
                     {L"real 1e99", L"select all"}, L"\n圆超出范围，未绘制"},
        BadInputCase{"MemberSymbolsAtAHugePoint", kOneLine, "qbSDBByTwoPts", {L"point 1e300,0"},
                     L"\n点的坐标超出范围"},
        BadInputCase{"SplitAtAHugePoint", kOneLine, "qbPointsSplitCurve", {L"select all", L"point 5,0", L"point 1e300,0"},
                     L"\n点的坐标超出范围"},
        BadInputCase{"MergeWithinAHugeDistance", kTwoLines, "qbMergeLineSegNearEndPoints", {L"select all", L"real 1e300"},
                     L"\n距离超出范围"}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    void (*body)();
    std::wstring line;
};

class GuardedCommand : public ToolCommandTest, public ::testing::WithParamInterface<FailureCase> {};

// A command that fails on an exception says so in one line naming the
// command and the failure; the host goes on.
TEST_P(GuardedCommand, TellsTheFailureInOneLine) {
    tessary::guardedToolCommand(L"qbSomeCommand", GetParam().body);
    EXPECT_TRUE(printed(GetParam().line)) << os::to_utf8(GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GuardedCommand,
    ::testing::Values(FailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }, L"\n命令qbSomeCommand执行失败：内存不足"},
                      FailureCase{"Standard", [] { throw std::runtime_error("坏了"); },
                                  L"\n命令qbSomeCommand执行失败：坏了"},
                      FailureCase{"Expression", [] { throw xExpressionError(L"未定义的变量 a"); },
                                  L"\n命令qbSomeCommand执行失败：未定义的变量 a"},
                      FailureCase{"Unknown", [] { throw 42; }, L"\n命令qbSomeCommand执行失败：未知错误"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The member symbols' unit comes from the drawing scale of the process-wide
// settings (GetVantrel): a scale whose symbols the drawing cannot store
// draws nothing and says so.
TEST_F(ToolCommandTest, MemberSymbolsOfAHugeDrawingScaleAreNotDrawn) {
    XmlNode* settings = GetVantrel();
    const XmlNode was = *settings;
    struct Restore {
        XmlNode* node;
        const XmlNode& was;
        ~Restore() { *node = was; }
    } restore{settings, was};
    settings->SetProperty(L"drawingScale", L"1e300");
    addLine(0, 0, 1000, 0);
    run("qbSDBByLines", {L"none", L"select all"});
    EXPECT_TRUE(printed(L"\n超出范围，未绘制"));
    EXPECT_EQ(modelSpace().size(), 1u) << "only the member";
}

// A table text that is no number a weight can be made of gives no weight
// text, and the row is named.
TEST_F(ToolCommandTest, PipeWeightsSkipRowsThatAreNotNumbers) {
    const wchar_t* const row[5] = {L"P1", L"100x10", L"2000", L"inf", L"-"};
    for (int c = 0; c < 5; ++c) {
        const double at[3] = {1000.0 * c, 0, 0};
        AppendEntityToCurDbs1(TextCreate2(at, row[c], nullObjectId, 100, 0));
    }
    run("qbMyTest2", {L"select all"});
    EXPECT_TRUE(printed(L"\n数值无效:0--100x10"));
    EXPECT_EQ(modelSpace().size(), 5u) << "no weight text";
}
