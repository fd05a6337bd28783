// The shipped modules as a drafter reads their drawings: drawn with their
// default inputs through the plug-in, every text stands clear of every other
// text and of the lines; arcs bulge where the module means them to; the
// spacing dimensions of a layout cover the whole row they measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DraftingTestSupport.h"
#include "ModuleLibrary.h"
#include "cad/cad.h"
#include "cad/textengine.h"
#include "os/codepage.h"
#include "TextClashes.h"

namespace {

using drafting_test::Picture;
using drafting_test::describe;
using drafting_test::pictureOfModelSpace;
using drafting_test::textClashes;

class ModuleDrawings : public drafting_test::InstalledPluginTest {
protected:
    // Draws the module with its default inputs (as the module dialog hands
    // them over), dragged to the origin; the picture of model space.
    Picture draw(const std::wstring& category, const std::wstring& name) {
        XmlNode* module = nullptr;
        for (const auto& file : tessary::moduleLibrary()) {
            if (file->GetProperty(L"TypeName") != category) continue;
            for (XmlNode& m : file->children)
                if (m.GetProperty(L"Name") == name) module = &m;
        }
        EXPECT_NE(module, nullptr) << os::to_utf8(category + L"/" + name);
        if (!module) return {};
        if (!drawWithDefaults(*module, L"module drawings test " + name)) return {};
        return pictureOfModelSpace(modelSpace());
    }
};

struct ModuleCase {
    const char* label;
    const wchar_t* category;
    const wchar_t* name;
};

void PrintTo(const ModuleCase& c, std::ostream* out) { *out << c.label; }

class EveryModuleDrawing : public ModuleDrawings, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(EveryModuleDrawing, TextsStandClearOfTextsAndLines) {
    const Picture pic = draw(GetParam().category, GetParam().name);
    EXPECT_FALSE(pic.texts.empty() && pic.segments.empty());
    for (const std::string& clash : textClashes(pic)) ADD_FAILURE() << clash;
}

const ModuleCase kModules[] = {
    {"PinnedColumnBase", L"柱脚", L"铰接柱脚"},
    {"BeamSplice", L"连接节点", L"梁拼接"},
    {"ColumnSplice", L"连接节点", L"柱拼接"},
    {"ShearJoint", L"连接节点", L"梁柱铰接"},
    {"BracingGusset", L"连接节点", L"支撑节点板"},
    {"WeldedBeam", L"钢结构构件", L"焊接H型钢梁"},
    {"ShapedPlate", L"钢结构构件", L"异形连接板"},
    {"PurlinLayout", L"围护与楼梯", L"檩条布置"},
    {"GirtLayout", L"围护与楼梯", L"墙梁布置"},
    {"StairStringer", L"围护与楼梯", L"楼梯梯梁"},
    {"AxisGrid", L"结构图面", L"轴网"},
    {"SectionMark", L"结构图面", L"剖切符号"},
    {"TitleBlock", L"结构图面", L"图框标题栏"},
    {"BasePlate", L"钢结构节点", L"柱脚锚栓底板"},
    {"EndPlateConnection", L"钢结构节点", L"梁柱端板连接"},
    {"TrussGusset", L"钢结构节点", L"桁架节点板"},
    {"AxisBubble", L"常用图例", L"轴号"},
    {"LevelMark", L"常用图例", L"标高符号"},
    {"WeldSymbol", L"常用图例", L"焊缝符号"},
    {"Bolt", L"连接件", L"螺栓"},
    {"AnchorBolt", L"连接件", L"锚栓"},
};

INSTANTIATE_TEST_SUITE_P(Shipped, EveryModuleDrawing, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) { return std::string(info.param.label); });

// The arcs of model space, with the point halfway along each.
struct ArcPiece {
    cad::Point3 a, b, mid;
    double radius = 0;
};

std::vector<ArcPiece> arcsOfModelSpace(const std::vector<cad::ObjectId>& ids) {
    std::vector<ArcPiece> arcs;
    for (const cad::ObjectId& id : ids) {
        cad::Entity* entity = nullptr;
        if (id.db->openAs(id, cad::OpenMode::Read, entity) != cad::Status::Ok) continue;
        if (auto* curve = dynamic_cast<cad::Curve*>(entity); curve && !curve->isClosed()) {
            std::vector<cad::Entity::Piece> pieces;
            curve->pieces(pieces);
            for (const cad::Entity::Piece& p : pieces) {
                if (p.kind != cad::Entity::Piece::Arc) continue;
                const double m = (p.startAngle + p.endAngle) / 2;
                const cad::Vec3 y = p.normal.normal().cross(p.xAxis.normal());
                arcs.push_back({p.a, p.b, p.center + p.xAxis.normal() * (p.radius * std::cos(m)) + y * (p.radius * std::sin(m)),
                                p.radius});
            }
        }
        entity->close();
    }
    return arcs;
}

// The broken ends of a spliced member are S curves: two arcs over the halves
// of the member's depth, each bulging 20 mm (at the detail's scale) to
// opposite sides of the cut.
TEST_F(ModuleDrawings, BrokenMemberEndsAreShallowSCurves) {
    for (const wchar_t* name : {L"梁拼接", L"柱拼接"}) {
        SCOPED_TRACE(os::to_utf8(name));
        draw(L"连接节点", name);
        const std::vector<ArcPiece> arcs = arcsOfModelSpace(modelSpace());
        ASSERT_EQ(arcs.size(), 4u);  // two halves at each end
        int left = 0, right = 0;
        for (const ArcPiece& arc : arcs) {
            const cad::Point3 chordMid = (arc.a + arc.b) * 0.5;
            const cad::Vec3 chord = arc.b - arc.a;
            const cad::Vec3 bulge = arc.mid - chordMid;
            EXPECT_NEAR(bulge.length(), 200, 1) << "arc from " << arc.a.x << "," << arc.a.y;
            EXPECT_NEAR(bulge.dot(chord), 0, 1e-6 * chord.length());
            (chord.cross(bulge).z > 0 ? left : right) += 1;
        }
        EXPECT_EQ(left, 2);
        EXPECT_EQ(right, 2);
    }
}

// The anchor bolts of the pinned base end in hooks that hang below the bolt:
// a half circle of radius 2d under its ends.
TEST_F(ModuleDrawings, AnchorHooksHangBelowTheirEnds) {
    draw(L"柱脚", L"铰接柱脚");
    const double hookRadius = 2 * 24 * 5;  // 2d of an M24 at 1:20 on a 1:100 sheet
    std::vector<ArcPiece> hooks;
    for (const ArcPiece& arc : arcsOfModelSpace(modelSpace()))
        if (std::fabs(arc.radius - hookRadius) < 1e-6) hooks.push_back(arc);
    ASSERT_EQ(hooks.size(), 2u);
    for (const ArcPiece& arc : hooks) {
        EXPECT_NEAR(arc.a.y, arc.b.y, 1e-6);
        EXPECT_NEAR(arc.mid.y, arc.a.y - arc.radius, 1e-6);
        EXPECT_NEAR((arc.b - arc.a).length(), 2 * arc.radius, 1e-6);
    }
}

// The purlin spacing dimensions run in one chain from axis A over the ridge
// to axis B, without a gap or an overlap.
// The bolts of the material tables are as long as the plies the drawing
// shows, each group its own: a splice has an outer plate on each flange and
// plates on both faces of the web; a truss member's bolts grip its own two
// angle legs and the gusset. Defaults: 梁拼接 tfp 12 + tf 16 and 2 x 8 + tw 10,
// 柱拼接 12 + 21 and 2 x 8 + 13, 桁架节点板 2 x 6 + 10 and 2 x 5 + 10, each
// plus the allowance for nut, washers and projection, rounded up to 5 mm.
struct BoltCase {
    const char* label;
    const wchar_t* category;
    const wchar_t* name;
    std::vector<std::string> specs;  // the bolt rows' specifications, in order
};

void PrintTo(const BoltCase& c, std::ostream* out) { *out << c.label; }

class BoltLengths : public ModuleDrawings, public ::testing::WithParamInterface<BoltCase> {};

TEST_P(BoltLengths, FollowThePliesDrawn) {
    const Picture pic = draw(GetParam().category, GetParam().name);
    std::vector<std::pair<double, std::string>> specs;  // by height in the table, top first
    for (const Picture::Text& t : pic.texts) {
        const std::string text = t.utf8();
        if (text.find("M2") != std::string::npos && text.find('x') != std::string::npos &&
            text.find(' ') == std::string::npos)
            specs.emplace_back(-t.at.y, text);
    }
    std::sort(specs.begin(), specs.end());
    std::vector<std::string> found;
    for (const auto& s : specs) found.push_back(s.second);
    EXPECT_EQ(found, GetParam().specs);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, BoltLengths,
    ::testing::Values(BoltCase{"BeamSplice", L"连接节点", L"梁拼接", {"10.9级M20x80", "10.9级M20x80"}},
                      BoltCase{"ColumnSplice", L"连接节点", L"柱拼接", {"10.9级M20x85", "10.9级M20x80"}},
                      BoltCase{"TrussNode", L"钢结构节点", L"桁架节点板", {"M20x50", "M20x45"}}),
    [](const ::testing::TestParamInfo<BoltCase>& info) { return std::string(info.param.label); });

// The tie rods of the purlin table are the pieces the plan draws in each
// bay: 5 gaps of 1500 per slope, the last gap of 1100 up to the ridge purlin
// and the 400 across the ridge, each 100 longer for the nuts, in four bays.
TEST_F(ModuleDrawings, TieRodsAreListedAsDrawn) {
    const Picture pic = draw(L"围护与楼梯", L"檩条布置");
    std::vector<std::pair<double, std::string>> rows;  // (height, length + " x " + quantity)
    for (const Picture::Text& spec : pic.texts) {
        if (spec.utf8() != "φ12" || spec.dir.y != 0) continue;
        std::vector<std::pair<double, std::string>> cells;
        for (const Picture::Text& t : pic.texts)
            if (std::fabs(t.at.y - spec.at.y) < 1e-6 && t.at.x > spec.at.x) cells.emplace_back(t.at.x, t.utf8());
        std::sort(cells.begin(), cells.end());
        ASSERT_GE(cells.size(), 2u);
        rows.emplace_back(-spec.at.y, cells[0].second + " x " + cells[1].second);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> found;
    for (const auto& r : rows) found.push_back(r.second);
    EXPECT_EQ(found, (std::vector<std::string>{"1600 x 40", "1200 x 8", "500 x 4"}));
}

TEST_F(ModuleDrawings, PurlinSpacingChainCoversTheWholeSpan) {
    draw(L"围护与楼梯", L"檩条布置");
    const double W = 4 * 6000, span = 18000, chainX = W + 1000;
    std::vector<std::pair<double, double>> pieces;
    for (const cad::ObjectId& id : modelSpace()) {
        cad::Entity* entity = nullptr;
        if (id.db->openAs(id, cad::OpenMode::Read, entity) != cad::Status::Ok) continue;
        if (auto* dim = dynamic_cast<cad::TwoPointDimension*>(entity);
            dim && std::fabs(dim->dimLinePoint().x - chainX) < 1e-6) {
            const double y1 = dim->xLine1Point().y, y2 = dim->xLine2Point().y;
            pieces.emplace_back(std::min(y1, y2), std::max(y1, y2));
        }
        entity->close();
    }
    ASSERT_GE(pieces.size(), 5u);
    std::sort(pieces.begin(), pieces.end());
    EXPECT_NEAR(pieces.front().first, 0, 1e-6);
    EXPECT_NEAR(pieces.back().second, span, 1e-6);
    for (std::size_t i = 1; i < pieces.size(); ++i)
        EXPECT_NEAR(pieces[i].first, pieces[i - 1].second, 1e-6) << "piece " << i;
}

// Section numbers read upright whatever way the cut line runs.
TEST_F(ModuleDrawings, SectionNumbersStandUpright) {
    const Picture pic = draw(L"柱脚", L"铰接柱脚");  // a horizontal cut line in plan
    int numbers = 0;
    for (const Picture::Text& t : pic.texts) {
        if (t.gbk != "1" || t.owner != "TEXT") continue;
        ++numbers;
        EXPECT_NEAR(t.dir.x, 1, 1e-9) << describe(t);
    }
    EXPECT_GE(numbers, 2);
}

}  // namespace
