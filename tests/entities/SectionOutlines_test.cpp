// The sectionEntity statement draws the visible outline of every standard
// section type: each drawn line and arc has steel on exactly one side, tested
// against the pieces of the same region built directly.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "EntityContainer.h"
#include "GeArcLineRegion.h"
#include "GePolyRegion.h"
#include "GeShapeFactory.h"
#include "Morvask.h"
#include "SectionProperties.h"
#include "entityOutput.h"
#include "qbEntities.h"
#include "xSection.h"

namespace {

using Params = std::map<std::wstring, double>;

// The params map names to numbers; the fixture copies them into the section variable. A lines
// value of -1 turns off the line count for that case.
struct OutlineCase {
    const char* label;
    const wchar_t* type;
    Params params;
    int lines;  // line entities of the visible outline; -1: not checked, where
                // the region draws a straight face in several collinear pieces
    int arcs;   // arc entities
};

// PrintTo makes gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.label; }

// Typical sizes of each section type the module language offers.
const OutlineCase kCases[] = {
    {"Rect", L"矩形截面", {{L"w", 80}, {L"h", 120}}, 4, 0},
    {"Angle", L"角钢", {{L"b1", 100}, {L"b2", 80}, {L"t", 8}, {L"r", 10}, {L"r1", 4}}, -1, 3},
    {"RolledI", L"工字钢",
     {{L"h", 200}, {L"b", 100}, {L"tw", 7}, {L"t", 11.4}, {L"r", 9}, {L"r1", 4.5}}, -1, 8},
    {"Channel", L"槽钢",
     {{L"h", 200}, {L"b", 75}, {L"tw", 9}, {L"t", 11}, {L"r", 11}, {L"r1", 5.5}}, -1, 4},
    {"Pipe", L"圆管", {{L"d", 89}, {L"t", 4}}, 0, 4},
    {"Bar", L"圆钢", {{L"d", 20}}, 0, 2},
    {"RolledH", L"热轧H型钢", {{L"h", 350}, {L"b", 350}, {L"tw", 12}, {L"t", 19}, {L"r", 13}},
     12, 4},
    {"RolledT", L"热轧T型钢", {{L"h", 175}, {L"b", 350}, {L"tw", 12}, {L"t", 19}, {L"r", 13}},
     8, 2},
    {"Tube", L"矩形管", {{L"h", 200}, {L"w", 100}, {L"t", 6}}, 8, 0},
    {"CShape", L"C型钢", {{L"h", 160}, {L"b", 60}, {L"t", 3}}, -1, 0},
    {"LippedC", L"卷边C型钢", {{L"h", 160}, {L"b", 60}, {L"a", 20}, {L"t", 3}}, -1, 0},
    {"LippedZ", L"卷边Z型钢", {{L"h", 160}, {L"b", 60}, {L"a", 20}, {L"t", 2.5}}, -1, 0},
    {"SlopedLipZ", L"斜卷边Z型钢", {{L"h", 160}, {L"b", 60}, {L"a", 20}, {L"t", 2.5}}, -1, 0},
    {"WeldedH", L"焊接H型钢",
     {{L"h", 400}, {L"b1", 200}, {L"b2", 250}, {L"tf1", 12}, {L"tf2", 14}, {L"tw", 8}}, 12, 0},
};

// How many times the region's pieces cover p: pieces traversed clockwise take
// their area away.
double coverage(const GeRegion& region, const GeVecPt3D& p) {
    // The sum is the signed count of pieces that contain p. A piece counts -1 when
    // IntegrateY(0,0,0) is negative, so a point inside a hole that lies inside a plate sums to 1 -
    // 1 = 0.
    double sum = 0;
    for (const auto& child : region.children) {
        const double sign = child->IntegrateY(0, 0, 0) >= 0 ? 1 : -1;
        bool inside = false;
        if (child->GetClassName() == "GePolyRegion") {
            const auto& v = static_cast<const GePolyRegion&>(*child).vertices;
            // Ray casting: j trails i and starts at the last vertex, so the closing edge is
            // included. Each edge that crosses the horizontal line through p to the right of p
            // flips inside. The loop assumes at least one vertex.
            for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
                if ((v[i].y > p.y) != (v[j].y > p.y) &&
                    p.x < v[j].x + (p.y - v[j].y) * (v[i].x - v[j].x) / (v[i].y - v[j].y))
                    inside = !inside;
        } else if (child->GetClassName() == "GeArcLineRegion") {
            // The disc cut by the chord, on the side of the arc's middle.
            const auto& a = static_cast<const GeArcLineRegion&>(*child);
            // A point is inside this piece when it lies within the circle and on the same side of
            // the chord as the arc's middle point. The sign of side is the cross product of the
            // chord direction with the vector to the point. The disc part across the chord is
            // therefore excluded.
            const GeVecPt3D& c = a.basePoint;
            double s = a.startAngle, e = a.endAngle;
            normalizeAngleRange(s, e);
            const double m = (s + e) / 2;
            const GeVecPt3D mid(c.x + a.radius * std::cos(m), c.y + a.radius * std::sin(m), 0);
            auto side = [&](const GeVecPt3D& q) {
                return (a.chordB.x - a.chordA.x) * (q.y - a.chordA.y) -
                       (a.chordB.y - a.chordA.y) * (q.x - a.chordA.x);
            };
            const double dx = p.x - c.x, dy = p.y - c.y;
            inside = dx * dx + dy * dy < a.radius * a.radius && side(p) * side(mid) > 0;
        } else {
            // A piece of an unknown class fails the test and counts as not covering p.
            ADD_FAILURE() << "unknown piece " << child->GetClassName();
        }
        if (inside) sum += sign;
    }
    return sum;
}

std::string steelBeside(const GeRegion& region, const GeVecPt3D& mid, const GeVecPt3D& normal,
                        double gap) {
    const bool left = coverage(region, mid + normal * gap) > 0.5;
    const bool right = coverage(region, mid - normal * gap) > 0.5;
    if (left && right) return "steel on both sides";
    if (!left && !right) return "no steel on either side";
    return "";
}

// True when the two lines lie on one line and share more than a point.
bool overlapping(const qbLine& a, const qbLine& b, double tolerance) {
    // u is a's unit direction, so a must have nonzero length. offLine measures perpendicular
    // distance by cross product, and along projects onto a. The shared length is min(length,
    // max(s, e)) - max(0, min(s, e)). For example, a from 0 to 10 and b from 8 to 15 share 2,
    // which counts as overlapping. If b runs from 10 to 15, the shared length is 0 and they do not
    // overlap.
    GeVecPt3D u = a.endPoint - a.startPoint;
    const double length = std::sqrt(u.Modul2());
    u.Normalize();
    auto offLine = [&](const GeVecPt3D& p) {
        const GeVecPt3D d = p - a.startPoint;
        return std::fabs(d.x * u.y - d.y * u.x) > tolerance;
    };
    if (offLine(b.startPoint) || offLine(b.endPoint)) return false;
    auto along = [&](const GeVecPt3D& p) {
        const GeVecPt3D d = p - a.startPoint;
        return d.x * u.x + d.y * u.y;
    };
    const double s = along(b.startPoint), e = along(b.endPoint);
    return std::min(length, std::max(s, e)) - std::max(0.0, std::min(s, e)) > tolerance;
}

class SectionOutlines : public ::testing::TestWithParam<OutlineCase> {
protected:
    // drawingScale and blockScale are set to 1, so only the statement's own scale attribute
    // changes the size.
    void SetUp() override {
        expression.AddVariant(new xReal(L"drawingScale", 1));
        expression.AddVariant(new xReal(L"blockScale", 1));
        auto* value = new xSection(L"sec");
        value->sec.type = GetParam().type;
        for (const auto& [name, number] : GetParam().params) value->sec.params[name] = number;
        expression.AddVariant(value);
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
    }

    // The region that the statement below draws, built the same way.
    std::unique_ptr<GeRegion> placedRegion(double degrees, double x, double y, double scale) {
        // Dimensions are scaled in place through the pointers GetParameters hands out. The
        // properties are then reset and computed again, with the angle converted from degrees to
        // radians and the base point set. This mirrors the statement's scale, angle and offset
        // attributes.
        std::unique_ptr<GeRegion> region(GeShapeFactory::Create(
            GeShapeFactory::TypeOf(GetParam().type), GetParam().params));
        calcSectionProperties(*region);
        std::vector<ShapeParam> dims;
        region->GetParameters(dims);
        for (ShapeParam& d : dims) *d.value *= scale;
        region->ResetProperties();
        region->angle = degrees * std::numbers::pi / 180;
        region->SetBasePoint(GeVecPt3D(x, y, 0));
        calcSectionProperties(*region);
        return region;
    }

    XmlNode settings{L"drawingSettings"};
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

TEST_P(SectionOutlines, EveryDrawnEdgeHasSteelOnOneSide) {
    struct Placement {
        double degrees, x, y, scale;
    };
    // The container is cleared for each placement, so the counts cover one drawing at a time.
    for (const Placement& at : {Placement{0, 0, 0, 1}, Placement{30, 500, -200, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "angle " << at.degrees);
        output->container->clear();
        XmlNode statement;
        ASSERT_TRUE(statement.ReadMemory(
            L"<sectionEntity from=\"sec\" angle=\"" + std::to_wstring(at.degrees) +
            L"\" offsetX=\"" + std::to_wstring(at.x) + L"\" offsetY=\"" + std::to_wstring(at.y) +
            L"\" scale=\"" + std::to_wstring(at.scale) + L"\"/>"));
        ASSERT_EQ(output->Parse(statement), prDone);
        const auto region = placedRegion(at.degrees, at.x, at.y, at.scale);
        // The gap is a thousandth of the larger extent. For Rect at scale 1 that is 0.12; at scale
        // 0.5 the extents are 40 by 60, giving 0.06.
        const double gap = 1e-3 * std::max(region->maxX - region->minX, region->maxY - region->minY);

        int lines = 0, arcs = 0;
        std::vector<const qbLine*> drawn;
        for (const qbEntityBase& entity : *output->container) {
            if (entity.IsKindOf(etLine)) {
                ++lines;
                const auto& line = static_cast<const qbLine&>(entity);
                // Each line is compared with every line drawn before it, to catch a face that was
                // drawn twice.
                for (const qbLine* other : drawn)
                    EXPECT_FALSE(overlapping(*other, line, gap))
                        << "line (" << line.startPoint.x << ", " << line.startPoint.y
                        << ") drawn twice";
                drawn.push_back(&line);
                GeVecPt3D along = line.endPoint - line.startPoint;
                ASSERT_GT(along.Modul2(), 0) << "zero-length line";
                along.Normalize();
                const GeVecPt3D mid = (line.startPoint + line.endPoint) * 0.5;
                // (-along.y, along.x) is the left-hand normal of the line; steelBeside probes at
                // its midpoint on both sides.
                EXPECT_EQ(steelBeside(*region, mid, GeVecPt3D(-along.y, along.x, 0), gap), "")
                    << "line (" << line.startPoint.x << ", " << line.startPoint.y << ")-("
                    << line.endPoint.x << ", " << line.endPoint.y << ")";
            } else if (entity.IsKindOf(etArc)) {
                ++arcs;
                const auto& arc = static_cast<const qbArc2d&>(entity);
                // For an arc the probe runs along the radius through secondPoint, inside and
                // outside the curve.
                GeVecPt3D radial = arc.secondPoint - arc.center;
                radial.Normalize();
                EXPECT_EQ(steelBeside(*region, arc.secondPoint, radial, gap), "")
                    << "arc through (" << arc.secondPoint.x << ", " << arc.secondPoint.y << ")";
            } else {
                ADD_FAILURE() << "unexpected entity kind";
            }
        }
        // Line counts are checked only where the case gives one; arc counts are always checked.
        if (GetParam().lines >= 0) {
            EXPECT_EQ(lines, GetParam().lines);
        }
        EXPECT_EQ(arcs, GetParam().arcs);
    }
}

// The label becomes the test name, so labels must be unique and usable as gtest names.
INSTANTIATE_TEST_SUITE_P(EveryType, SectionOutlines, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
