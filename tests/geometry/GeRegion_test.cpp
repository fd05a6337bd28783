/*
 * Tests the base region's outline assembly and drawing. Pieces, single lines and arcs built into a
 * region are merged edge by edge. An equal or reversed edge cancels the stored one, and a shorter
 * collinear edge inside a longer one is kept as an overlap and cuts the drawn lines. Points match
 * only within a tolerance. outlineLines keep whole edges, overlapLines the covered parts and
 * drawnLines what is drawn; in these cases the perimeter is the outline length less the overlap
 * length. The tests also cover arc merging, the two angle-range helpers, Draw's call order, and
 * copying, reset, extents and local placement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GeRegion.h"
#include "GeometryTestUtil.h"
#include "RecordingVisitor.h"
#include "SectionProperties.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Points compare within 1e-9, far tighter than the 1e-4 the assembly itself uses.
bool near(const GeVecPt3D& a, double x, double y) { return a.IsNear(GeVecPt3D(x, y, 0), 1e-9); }

// True when the list holds the segment between the two points, either direction.
bool hasLine(const std::vector<GeOutlineLine>& lines, double x1, double y1, double x2, double y2)
{
    return std::any_of(lines.begin(), lines.end(), [&](const GeOutlineLine& l) {
        return (near(l.start, x1, y1) && near(l.end, x2, y2)) ||
               (near(l.start, x2, y2) && near(l.end, x1, y1));
    });
}

// Sums the lengths whatever the direction of each line.
double totalLength(const std::vector<GeOutlineLine>& lines)
{
    double sum = 0;
    for (const auto& l : lines) sum += (l.end - l.start).Modul();
    return sum;
}
}  // namespace

TEST(OutlineAssembly, SharedEdgeOfAdjacentPiecesCancels)
{
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion left = makeRect(0, 0, 10, 10);
    GePolyRegion right = makeRect(10, 0, 20, 10);
    buildInto(left, region);
    buildInto(right, region);

    // Two 10 by 10 squares give eight edges; the shared x = 10 edge comes once from each, both
    // copies cancel, and six remain.
    EXPECT_EQ(region.outlineLines.size(), 6u);
    EXPECT_EQ(region.drawnLines.size(), 6u);
    EXPECT_TRUE(region.overlapLines.empty());
    EXPECT_FALSE(hasLine(region.outlineLines, 10, 0, 10, 10));
    EXPECT_FALSE(hasLine(region.drawnLines, 10, 0, 10, 10));
    EXPECT_EQ(region.children.size(), 2u);

    calcSectionProperties(region);
    // 2 · 20 + 2 · 10 = 60, without the cancelled edge.
    EXPECT_NEAR(region.perimeter, 60, 1e-9);
    EXPECT_NEAR(region.area, 200, 1e-9);
}

// A web standing on a flange: the web's foot lies inside the flange's top edge.
class WebOnFlange : public testing::TestWithParam<bool> {};

TEST_P(WebOnFlange, ShortEdgeInsideLongEdgeIsRecordedAsOverlap)
{
    // true builds the flange first; the result must not depend on the order.
    const bool flangeFirst = GetParam();
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion flange = makeRect(0, 0, 10, 1);
    GePolyRegion web = makeRect(4, 1, 6, 5);
    if (flangeFirst) {
        buildInto(flange, region);
        buildInto(web, region);
    } else {
        buildInto(web, region);
        buildInto(flange, region);
    }

    // Four flange edges and three web edges: the web's foot 4..6 is dropped from the outline and
    // kept once as an overlap, while the flange top stays whole.
    EXPECT_EQ(region.outlineLines.size(), 7u);
    EXPECT_TRUE(hasLine(region.outlineLines, 0, 1, 10, 1));
    EXPECT_FALSE(hasLine(region.outlineLines, 4, 1, 6, 1));
    ASSERT_EQ(region.overlapLines.size(), 1u);
    EXPECT_TRUE(hasLine(region.overlapLines, 4, 1, 6, 1));

    // The flange top is drawn as 0..4 and 6..10, so the eight lines total 10 + 1 + 1 + 4 + 4 + 4 +
    // 4 + 2 = 30.
    EXPECT_EQ(region.drawnLines.size(), 8u);
    EXPECT_TRUE(hasLine(region.drawnLines, 0, 1, 4, 1));
    EXPECT_TRUE(hasLine(region.drawnLines, 6, 1, 10, 1));
    EXPECT_FALSE(hasLine(region.drawnLines, 0, 1, 10, 1));
    EXPECT_FALSE(hasLine(region.drawnLines, 4, 1, 6, 1));
    EXPECT_NEAR(totalLength(region.drawnLines), 30, 1e-9);

    calcSectionProperties(region);
    // The outline's 32 less the overlap's 2, and area 10 + 8.
    EXPECT_NEAR(region.perimeter, 30, 1e-9);
    EXPECT_NEAR(region.area, 18, 1e-9);
}

// Runs the web-on-flange test with each build order.
INSTANTIATE_TEST_SUITE_P(EitherOrder, WebOnFlange, testing::Bool());

TEST(OutlineAssembly, LongerLineCutsStoredDrawnLine)
{
    GeRegion region(true, GeVecPt3D(), 0);
    addOutlineLine(region, {{4, 0, 0}, {6, 0, 0}});
    // The stored 4..6 is cut out of the new 0..10, which is drawn as two parts running outward
    // from the cut: 4 to 0 and 10 to 6.
    addOutlineLine(region, {{0, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(region.drawnLines.size(), 2u);
    EXPECT_TRUE(near(region.drawnLines[0].start, 4, 0));
    EXPECT_TRUE(near(region.drawnLines[0].end, 0, 0));
    EXPECT_TRUE(near(region.drawnLines[1].start, 10, 0));
    EXPECT_TRUE(near(region.drawnLines[1].end, 6, 0));
}

TEST(OutlineAssembly, ReversedLineCancelsLikeEqualLine)
{
    // An edge added twice, in either direction, cancels itself and leaves every list empty.
    for (bool reversed : {false, true}) {
        GeRegion region(true, GeVecPt3D(), 0);
        addOutlineLine(region, {{0, 0, 0}, {5, 5, 0}});
        if (reversed)
            addOutlineLine(region, {{5, 5, 0}, {0, 0, 0}});
        else
            addOutlineLine(region, {{0, 0, 0}, {5, 5, 0}});
        EXPECT_TRUE(region.outlineLines.empty());
        EXPECT_TRUE(region.drawnLines.empty());
        EXPECT_TRUE(region.overlapLines.empty());
    }
}

TEST(OutlineAssembly, PointsMatchOnlyBelowTolerance)
{
    struct Case {
        double shift;
        std::size_t lines;
    };
    // A shift of 0.5e-4 matches and cancels, while 1e-4 and 2e-4 do not, so a match needs a
    // distance strictly below 1e-4.
    for (const Case c : {Case{1e-4, 2}, Case{0.5e-4, 0}, Case{2e-4, 2}}) {
        SCOPED_TRACE(c.shift);
        GeRegion region(true, GeVecPt3D(), 0);
        addOutlineLine(region, {{0, 0, 0}, {10, 0, 0}});
        addOutlineLine(region, {{0, c.shift, 0}, {10, c.shift, 0}});
        EXPECT_EQ(region.outlineLines.size(), c.lines);
        EXPECT_EQ(region.drawnLines.size(), c.lines);
    }
}

TEST(OutlineAssembly, NewLineSpanningTwoDrawnLinesKeepsOnlyTheUncoveredParts)
{
    // Drawn lines 1..3 and 5..8, then 0..10 on the same axis: the new line is
    // cut by both, so nothing is drawn over 1..3 or 5..8.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "new line reversed" : "same direction");
        GeRegion region(true, GeVecPt3D(), 0);
        addOutlineLine(region, {{1, 0, 0}, {3, 0, 0}});
        addOutlineLine(region, {{5, 0, 0}, {8, 0, 0}});
        if (reversed)
            addOutlineLine(region, {{10, 0, 0}, {0, 0, 0}});
        else
            addOutlineLine(region, {{0, 0, 0}, {10, 0, 0}});
        // Three uncovered parts, 0..1, 3..5 and 8..10, total 5; the outline keeps only the long
        // line and the two covered spans become overlaps.
        EXPECT_EQ(region.drawnLines.size(), 3u);
        EXPECT_TRUE(hasLine(region.drawnLines, 0, 0, 1, 0));
        EXPECT_TRUE(hasLine(region.drawnLines, 3, 0, 5, 0));
        EXPECT_TRUE(hasLine(region.drawnLines, 8, 0, 10, 0));
        EXPECT_NEAR(totalLength(region.drawnLines), 5, 1e-12);
        EXPECT_EQ(region.outlineLines.size(), 1u);
        EXPECT_EQ(region.overlapLines.size(), 2u);
    }
}

// Two plates standing on a wider one, built before it: the wide plate's top
// face is drawn only where no plate stands on it.
TEST(OutlineAssembly, TwoPlatesOnABasePlateBuiltFirst)
{
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion left = makeRect(1, 1, 3, 4);
    GePolyRegion right = makeRect(5, 1, 8, 4);
    GePolyRegion base = makeRect(0, 0, 10, 1);
    buildInto(left, region);
    buildInto(right, region);
    // The base is built last, so its top face is cut where the plates already stand.
    buildInto(base, region);
    EXPECT_TRUE(hasLine(region.drawnLines, 0, 1, 1, 1));
    EXPECT_TRUE(hasLine(region.drawnLines, 3, 1, 5, 1));
    EXPECT_TRUE(hasLine(region.drawnLines, 8, 1, 10, 1));
    // The union's outline: the base's bottom and sides (10 + 1 + 1), its three
    // uncovered top parts (1 + 2 + 2) and each plate's sides and top (8 + 9).
    EXPECT_NEAR(totalLength(region.drawnLines), 34, 1e-12);
    // Base bottom 1, sides 2, three top parts 3, and each plate's two sides and top 6: twelve
    // lines.
    EXPECT_EQ(region.drawnLines.size(), 12u);
}

TEST(OutlineAssembly, ZeroLengthLinesAreHarmless)
{
    GeRegion region(true, GeVecPt3D(), 0);
    addOutlineLine(region, {{0, 0, 0}, {10, 0, 0}});
    // Zero-length lines, on the stored line or elsewhere, leave a single outline line of length
    // 10.
    addOutlineLine(region, {{5, 0, 0}, {5, 0, 0}});
    addOutlineLine(region, {{20, 0, 0}, {20, 0, 0}});
    addOutlineLine(region, {{20, 0, 0}, {20, 0, 0}});
    EXPECT_EQ(region.outlineLines.size(), 1u);
    EXPECT_NEAR(totalLength(region.outlineLines) - totalLength(region.overlapLines), 10, 1e-12);
}

TEST(OutlineAssembly, ArcsCancelOverlapOrStay)
{
    const GeVecPt3D c(1, 2, 0);
    {
        GeRegion region(true, GeVecPt3D(), 0);
        // The second range is the first shifted by a whole turn, so both arcs count as equal and
        // cancel.
        addOutlineArc({c, 3, 0, kPi / 2, true}, region);
        addOutlineArc({c, 3, 2 * kPi, 5 * kPi / 2, true}, region);  // the same range
        EXPECT_TRUE(region.arcs.empty());
        EXPECT_TRUE(region.overlapArcs.empty());
    }
    {
        GeRegion region(true, GeVecPt3D(), 0);
        addOutlineArc({c, 3, 0, kPi, true}, region);
        // A contained arc leaves the stored one as it is and is recorded as an overlap; the next
        // block gives the same result with the larger arc second.
        addOutlineArc({c, 3, 0.5, 1.0, true}, region);  // within the stored arc
        ASSERT_EQ(region.arcs.size(), 1u);
        EXPECT_DOUBLE_EQ(region.arcs[0].endAngle, kPi);
        ASSERT_EQ(region.overlapArcs.size(), 1u);
        EXPECT_DOUBLE_EQ(region.overlapArcs[0].startAngle, 0.5);
    }
    {
        GeRegion region(true, GeVecPt3D(), 0);
        addOutlineArc({c, 3, 0.5, 1.0, true}, region);
        addOutlineArc({c, 3, 0, kPi, true}, region);  // contains the stored arc
        ASSERT_EQ(region.arcs.size(), 1u);
        EXPECT_DOUBLE_EQ(region.arcs[0].endAngle, kPi);
        ASSERT_EQ(region.overlapArcs.size(), 1u);
        EXPECT_DOUBLE_EQ(region.overlapArcs[0].startAngle, 0.5);
    }
    {
        GeRegion region(true, GeVecPt3D(), 0);
        addOutlineArc({c, 3, 0, 1, true}, region);
        // A radius or centre off by 1e-3, or a disjoint range, keeps every arc separate.
        addOutlineArc({c, 3.001, 0, 1, true}, region);        // other radius
        addOutlineArc({{1, 2.001, 0}, 3, 0, 1, true}, region);  // other centre
        addOutlineArc({c, 3, 2, 3, true}, region);              // disjoint range
        EXPECT_EQ(region.arcs.size(), 4u);
        EXPECT_TRUE(region.overlapArcs.empty());
    }
}

TEST(OutlineAssembly, PointOnSegment)
{
    const GeOutlineLine s{{0, 0, 0}, {10, 0, 0}};
    const double t = 1e-4;
    EXPECT_TRUE(isPointOnSegment(s, {0, 0, 0}, t));
    // 5e-5 off the line still counts, below the 1e-4 tolerance; points past either end do not.
    EXPECT_TRUE(isPointOnSegment(s, {10, 0.00005, 0}, t));
    EXPECT_TRUE(isPointOnSegment(s, {4, 0, 0}, t));
    EXPECT_FALSE(isPointOnSegment(s, {11, 0, 0}, t));
    EXPECT_FALSE(isPointOnSegment(s, {-1, 0, 0}, t));
    EXPECT_FALSE(isPointOnSegment(s, {5, 1, 0}, t));
    // A zero-length segment holds only its own point.
    const GeOutlineLine dot{{3, 3, 0}, {3, 3, 0}};
    EXPECT_TRUE(isPointOnSegment(dot, {3, 3, 0}, t));
    EXPECT_FALSE(isPointOnSegment(dot, {4, 3, 0}, t));
}

TEST(AngleRanges, Normalize)
{
    struct Case {
        double start, end, expStart, expEnd;
    };
    // Whole turns are removed so the end lies within 0..2 pi, a start past its end moves back one
    // turn, and a full turn collapses to zero length.
    const Case cases[] = {
        {0, kPi / 2, 0, kPi / 2},
        {-kPi / 2, kPi / 2, -kPi / 2, kPi / 2},
        {kPi, 3 * kPi / 2, kPi, 3 * kPi / 2},
        {3 * kPi, 7 * kPi / 2, kPi, 3 * kPi / 2},
        {kPi / 2, 0, kPi / 2 - 2 * kPi, 0},
        {0, 2 * kPi, 0, 0},  // a whole turn collapses
        {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.end);
        double s = c.start, e = c.end;
        normalizeAngleRange(s, e);
        EXPECT_NEAR(s, c.expStart, 1e-12);
        EXPECT_NEAR(e, c.expEnd, 1e-12);
    }
}

TEST(AngleRanges, AbsurdAnglesEndQuickly)
{
    // Even huge inputs come back with the end within 0..2 pi and the start at most one turn below
    // it.
    for (double big : {1e17, 1e30, 1e300, -1e300}) {
        double s = big, e = big + 1;
        normalizeAngleRange(s, e);
        EXPECT_GE(e, 0);
        EXPECT_LE(e, 2 * kPi);
        EXPECT_LE(s, e);
        EXPECT_GE(s, e - 2 * kPi);
    }
    // An infinite or NaN input yields NaN rather than a range.
    double s = INFINITY, e = 1;
    normalizeAngleRange(s, e);
    EXPECT_TRUE(std::isnan(s));
    s = NAN;
    e = NAN;
    normalizeAngleRange(s, e);
    EXPECT_TRUE(std::isnan(e));
}

TEST(AngleRanges, Compare)
{
    struct Case {
        double a1, a2, b1, b2;
        int expected;
    };
    // 0 for ranges equal modulo a turn, -1 when the first lies within the second, 1 when it
    // contains the second, 2 when they are disjoint or only partly overlap.
    const Case cases[] = {
        {0, kPi / 2, 2 * kPi, 5 * kPi / 2, 0},
        {0.2, 0.3, 0, 1, -1},
        {0, 1, 0.2, 0.3, 1},
        {0, 1, 2, 3, 2},
        {-0.2, 0.1, -0.5, 0.5, -1},
        {6.0, 6.2, -0.5, 0.1, -1},  // within once shifted by a turn
        {-0.5, 0.1, 6.0, 6.2, 1},
        {0, 1, 0.5, 2, 2},          // partial overlap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a1 << " " << c.a2 << " / " << c.b1 << " " << c.b2);
        EXPECT_EQ(compareAngleRanges(c.a1, c.a2, c.b1, c.b2, 1e-4), c.expected);
    }
}

TEST(GeRegionDraw, EmptyRegionDrawsOriginAndAxes)
{
    GeRegion region(true, GeVecPt3D(5, 5, 0), 0);
    RecordingVisitor v;
    region.Draw(v);
    // An empty region still draws a red point and two zero-length blue axis lines, all at the
    // origin.
    ASSERT_EQ(v.calls.size(), 3u);
    EXPECT_EQ(v.calls[0].kind, RecordedCall::Point);
    EXPECT_TRUE(near(v.calls[0].p1, 0, 0));  // the origin, not the base point
    EXPECT_EQ(v.calls[0].red, 255);
    EXPECT_EQ(v.calls[0].green, 0);
    for (int i : {1, 2}) {
        EXPECT_EQ(v.calls[i].kind, RecordedCall::Line);
        EXPECT_EQ(v.calls[i].blue, 255);
        EXPECT_EQ(v.calls[i].green, 0);
        EXPECT_TRUE(near(v.calls[i].p1, 0, 0));
        EXPECT_TRUE(near(v.calls[i].p2, 0, 0));
    }
}

TEST(GeRegionDraw, DrawsLinesArcsThenOriginAndCentroidalAxes)
{
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion rect = makeRect(0, 0, 10, 20);
    buildInto(rect, region);
    // A half circle of radius 5 standing on the rectangle's top edge, centred at (5, 20).
    GeArcLineRegion cap({5, 20, 0}, true, 5, 0, kPi);
    buildInto(cap, region);
    calcSectionProperties(region);

    RecordingVisitor v;
    region.Draw(v);
    const std::size_t lines = region.drawnLines.size();
    ASSERT_EQ(lines, 3u);  // the cap's chord cancels the rectangle's top
    // The drawn lines, one arc, then the origin point and two axis lines.
    ASSERT_EQ(v.calls.size(), lines + 1 + 3);
    for (std::size_t i = 0; i < lines; ++i) {
        EXPECT_EQ(v.calls[i].kind, RecordedCall::Line);
        EXPECT_EQ(v.calls[i].green, 255);
        EXPECT_TRUE(v.calls[i].p1.IsNear(region.drawnLines[i].start, 1e-12));
    }
    const RecordedCall& arc = v.calls[lines];
    EXPECT_EQ(arc.kind, RecordedCall::Arc);
    EXPECT_EQ(arc.green, 255);
    EXPECT_DOUBLE_EQ(arc.radius, 5);
    EXPECT_NEAR(arc.start, 0, 1e-12);
    EXPECT_NEAR(arc.end, kPi, 1e-12);
    EXPECT_EQ(v.calls[lines + 1].kind, RecordedCall::Point);

    // The cap raises the height from 20 to 25.
    const double w = region.maxX - region.minX, h = region.maxY - region.minY;
    EXPECT_NEAR(h, 25, 1e-12);
    const RecordedCall& horizontal = v.calls[lines + 2];
    // Each axis passes through the centroid and reaches a tenth of the extent beyond both ends.
    EXPECT_TRUE(near(horizontal.p1, region.minX - w / 10, region.centroidY));
    EXPECT_TRUE(near(horizontal.p2, region.maxX + w / 10, region.centroidY));
    const RecordedCall& vertical = v.calls[lines + 3];
    EXPECT_TRUE(near(vertical.p1, region.centroidX, region.minY - h / 10));
    EXPECT_TRUE(near(vertical.p2, region.centroidX, region.maxY + h / 10));
}

TEST(GeRegionLifecycle, BaseOperations)
{
    GeRegion region(false, GeVecPt3D(1, 2, 3), 0.5);
    EXPECT_EQ(region.GetClassName(), "GeRegion");
    EXPECT_FALSE(region.isCCW);
    EXPECT_FALSE(region.built);
    EXPECT_DOUBLE_EQ(region.angle, 0.5);
    double value = 7;
    EXPECT_FALSE(region.GetWarpingConstant(value));
    EXPECT_FALSE(region.GetShearAreaX(value));
    EXPECT_FALSE(region.GetShearAreaY(value));
    EXPECT_FALSE(region.GetTorsionConstant(value));
    EXPECT_EQ(value, 7);
    std::vector<ShapeParam> params;
    region.GetParameters(params);
    EXPECT_TRUE(params.empty());
    // GetName returns a reference, through which the name is set directly.
    region.GetName() = "web";
    region.SetName("other");
    EXPECT_EQ(static_cast<const GeRegion&>(region).GetName(), "web");

    region.built = true;
    // Moving the base point clears built.
    region.SetBasePoint({4, 5, 6});
    EXPECT_FALSE(region.built);
    EXPECT_DOUBLE_EQ(region.basePoint.y, 5);
}

TEST(GeRegionLifecycle, CopyIsDeepAndResetClearsOutline)
{
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion rect = makeRect(1, 1, 3, 4);
    buildInto(rect, region);
    region.keyPoints.push_back({1, 1, 0});
    region.name = "r";
    calcSectionProperties(region);

    // The copy owns new pieces rather than the source's pointers.
    GeRegion copy(region);
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_NE(copy.children[0].get(), region.children[0].get());
    EXPECT_EQ(copy.children[0]->GetClassName(), "GePolyRegion");
    EXPECT_EQ(copy.outlineLines.size(), 4u);
    EXPECT_EQ(copy.keyPoints.size(), 1u);
    EXPECT_EQ(copy.name, "r");
    EXPECT_DOUBLE_EQ(copy.area, 6);

    // Clone gives a heap copy with its own pieces.
    std::unique_ptr<GeRegion> clone(region.Clone());
    EXPECT_EQ(clone->children.size(), 1u);

    region.built = true;
    // ResetProperties empties every list and the extents and clears built.
    region.ResetProperties();
    EXPECT_FALSE(region.built);
    EXPECT_TRUE(region.children.empty());
    EXPECT_TRUE(region.outlineLines.empty() && region.drawnLines.empty() &&
                region.overlapLines.empty() && region.arcs.empty() &&
                region.overlapArcs.empty() && region.keyPoints.empty());
    EXPECT_EQ(region.minX, 0);
    EXPECT_EQ(region.maxY, 0);
    EXPECT_DOUBLE_EQ(region.area, 6);  // computed members stay until recomputed
    // The copy is unaffected.
    EXPECT_DOUBLE_EQ(copy.IntegrateY(0, 0, 0), 6);
}

TEST(GeRegionLifecycle, ExtentsAlwaysReachTheOrigin)
{
    GeRegion region(true, GeVecPt3D(), 0);
    GePolyRegion rect = makeRect(10, 5, 20, 8);
    buildInto(rect, region);
    // Extents start at the origin, so a rectangle at 10..20 by 5..8 gives minimum 0 rather than 10
    // and 5.
    EXPECT_EQ(region.minX, 0);
    EXPECT_EQ(region.minY, 0);
    EXPECT_EQ(region.maxX, 20);
    EXPECT_EQ(region.maxY, 8);
}

TEST(GeRegionLifecycle, LocalPointFollowsBaseAndAngle)
{
    GeRegion region(true, GeVecPt3D(100, 0, 7), kPi / 2);
    // With base (100, 0, 7) and a quarter turn, local (16, 0) lands at (100, 16), and z comes from
    // the base point.
    const GeVecPt3D p = region.LocalPoint(16, 0);
    EXPECT_NEAR(p.x, 100, 1e-12);
    EXPECT_NEAR(p.y, 16, 1e-12);
    EXPECT_EQ(p.z, 7);
}
