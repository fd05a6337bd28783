/*
 * Tests the clipped integrals of single pieces, polygons and arc segments, taken over the whole
 * piece or only the part beyond a line. IntegrateY(n, v, side) gives the integral of (y - v)^n
 * above (+1), below (-1) or over all (0); IntegrateX does the same in x, right or left, with the
 * sign negated. A piece's ccw flag flips the sign of every result. Further tests cover outline
 * building into a piece or a target, cloning, splitting arcs at extremes and the extents an arc
 * adds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeometryTestUtil.h"
#include "SectionProperties.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Area of the part of a unit circle beyond a chord at distance d from the centre.
double capArea(double d) { return std::acos(d) - d * std::sqrt(1 - d * d); }
}  // namespace

TEST(GePolyRegion, ClippedIntegralsOfUnitSquare)
{
    struct Case {
        int family;  // 0: IntegrateY, 1: IntegrateX
        int order;
        double axis;
        int side;
        double expected;  // for the counter-clockwise traversal
    };
    // Worked cases on the unit square: above y = 0.25 lies area 0.75; its first moment, the
    // integral of (y - 0.25) from 0.25 to 1, is 0.28125, and below, from 0 to 0.25, it is
    // -0.03125; lines on or beyond an edge give all or nothing.
    const Case cases[] = {
        {0, 0, 0.25, +1, 0.75},     {0, 0, 0.25, -1, 0.25},     {0, 0, 0.25, 0, 1},
        {1, 0, 0.25, +1, -0.75},    {1, 0, 0.25, -1, -0.25},    {1, 0, 0.25, 0, -1},
        {0, 1, 0.25, +1, 0.28125},  {0, 1, 0.25, -1, -0.03125}, {0, 2, 0.5, 0, 1 / 12.0},
        {0, 0, 1.5, +1, 0},         {0, 0, 1.5, -1, 1},         {0, 0, 0, +1, 1},
        {0, 0, 1, -1, 1},           {1, 0, -2, +1, -1},         {1, 1, 0.5, +1, -0.125},
    };
    // The clockwise flag negates every result although the vertex order stays counter-clockwise.
    for (bool ccw : {true, false}) {
        GePolyRegion square = makePoly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, ccw);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << ccw << " f" << c.family << " n" << c.order << " v"
                                            << c.axis << " s" << c.side);
            const double got = c.family == 0 ? square.IntegrateY(c.order, c.axis, c.side)
                                             : square.IntegrateX(c.order, c.axis, c.side);
            EXPECT_NEAR(got, ccw ? c.expected : -c.expected, 1e-12);
        }
    }
}

TEST(GePolyRegion, ClippingAnOddPolygon)
{
    // Triangle (0,0), (4,0), (0,4): area above y = 2 is 2, right of x = 1 is 4.5.
    GePolyRegion tri = makePoly({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}});
    EXPECT_NEAR(tri.IntegrateY(0, 2, +1), 2, 1e-12);
    EXPECT_NEAR(tri.IntegrateY(0, 2, -1), 6, 1e-12);
    EXPECT_NEAR(tri.IntegrateX(0, 1, +1), -4.5, 1e-12);
    EXPECT_NEAR(tri.IntegrateX(0, 1, -1), -3.5, 1e-12);
    // Product moment about its centroid: -A*b*h/36-style closed form: -32/72*... checked
    // against the unshifted integral and the parallel-axis shift.
    const double a = 8, cx = 4 / 3.0, cy = 4 / 3.0;
    const double ixy0 = tri.IntegrateXY(1, 0, 0);  // integral of x*y = 4^4/24
    EXPECT_NEAR(ixy0, 256 / 24.0, 1e-12);
    // Because (cx, cy) is the centroid, the cross terms cancel and the parallel-axis shift reduces
    // to a single -A*cx*cy.
    EXPECT_NEAR(tri.IntegrateXY(1, cx, cy), ixy0 - a * cx * cy, 1e-12);
}

TEST(GePolyRegion, BuildIntoItselfAndIntoTarget)
{
    GePolyRegion tri = makePoly({{1, 2, 0}, {5, 2, 0}, {1, 7, 0}});
    // A null target builds the piece into itself: one child, one outline line per edge, and
    // extents that still include 0, so minX stays 0 while built stays false.
    tri.BuildOutline(nullptr);
    EXPECT_EQ(tri.children.size(), 1u);
    EXPECT_EQ(tri.outlineLines.size(), 3u);
    EXPECT_EQ(tri.maxX, 5);
    EXPECT_EQ(tri.maxY, 7);
    EXPECT_EQ(tri.minX, 0);
    EXPECT_FALSE(tri.built);
    // Building again into itself starts afresh.
    tri.BuildOutline(nullptr);
    EXPECT_EQ(tri.children.size(), 1u);

    GeRegion target(true, GeVecPt3D(), 0);
    tri.BuildOutline(&target);
    tri.BuildOutline(&target);  // a second build adds a second clone; its edges cancel
    EXPECT_EQ(target.children.size(), 2u);
    EXPECT_TRUE(target.outlineLines.empty());
    // Clone returns a new object, owned here by unique_ptr, of the same class with the same
    // vertices.
    std::unique_ptr<GeRegion> clone(tri.Clone());
    EXPECT_EQ(clone->GetClassName(), "GePolyRegion");
    EXPECT_EQ(static_cast<GePolyRegion&>(*clone).vertices.size(), 3u);
}

TEST(GeArcLineRegion, QuarterSegment)
{
    // Arguments are centre, ccw flag, radius, start and end angle; the piece is the segment
    // between the arc and its chord, area pi/4 - 1/2 for a unit quarter.
    GeArcLineRegion seg({0, 0, 0}, true, 1, 0, kPi / 2);
    EXPECT_NEAR(seg.IntegrateY(0, 0, 0), kPi / 4 - 0.5, 1e-12);
    EXPECT_NEAR(seg.IntegrateX(0, 0, 0), -(kPi / 4 - 0.5), 1e-12);
    EXPECT_NEAR(seg.chordA.x, 0, 1e-12);  // the arc's end
    EXPECT_NEAR(seg.chordA.y, 1, 1e-12);
    EXPECT_NEAR(seg.chordB.x, 1, 1e-12);  // the arc's start

    // Clearing ccw negates the integral and swaps the chord ends, so chordA becomes the arc's
    // start.
    GeArcLineRegion removing({0, 0, 0}, false, 1, 0, kPi / 2);
    EXPECT_NEAR(removing.IntegrateY(0, 0, 0), -(kPi / 4 - 0.5), 1e-12);
    EXPECT_NEAR(removing.chordA.x, 1, 1e-12);
    EXPECT_EQ(removing.GetClassName(), "GeArcLineRegion");

    // Centroid moment of the segment: integral of x over it equals that of y by symmetry.
    EXPECT_NEAR(seg.IntegrateXY(0, 0, 0), -seg.IntegrateX(1, 0, 0), 1e-12);
}

TEST(GeArcLineRegion, HalfDiscCutHorizontally)
{
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        const double sign = ccw ? 1 : -1;
        // The upper half disc; cut at y = 0.5, its part above is the unit cap capArea(0.5), about
        // 0.614.
        GeArcLineRegion half({0, 0, 0}, ccw, 1, 0, kPi);
        const double whole = half.IntegrateY(0, 0.5, 0);
        const double above = half.IntegrateY(0, 0.5, +1);
        const double below = half.IntegrateY(0, 0.5, -1);
        EXPECT_NEAR(whole, sign * kPi / 2, 1e-12);
        EXPECT_NEAR(above, sign * capArea(0.5), 1e-12);
        EXPECT_NEAR(above + below, whole, 1e-12);
        // First moments about the cut, both sides.
        EXPECT_NEAR(half.IntegrateY(1, 0.5, +1) + half.IntegrateY(1, 0.5, -1),
                    half.IntegrateY(1, 0.5, 0), 1e-12);
        // Lines missing the circle.
        EXPECT_NEAR(half.IntegrateY(0, 2, -1), whole, 1e-12);
        EXPECT_NEAR(half.IntegrateY(0, 2, +1), 0, 1e-12);
        // The half disc lies in y >= 0, so a line below it, at -2 or -0.5, leaves the whole piece
        // above.
        EXPECT_NEAR(half.IntegrateY(0, -2, +1), whole, 1e-12);
        EXPECT_NEAR(half.IntegrateY(0, -0.5, +1), whole, 1e-12);
    }
}

TEST(GeArcLineRegion, HalfDiscCutVertically)
{
    GeArcLineRegion half({0, 0, 0}, true, 1, 0, kPi);
    // The half disc holds the upper half of each full-disc cap, so right of x = 0.3 lies
    // capArea(0.3)/2, negated by the X family.
    const double right = half.IntegrateX(0, 0.3, +1);
    const double left = half.IntegrateX(0, 0.3, -1);
    EXPECT_NEAR(right, -capArea(0.3) / 2, 1e-12);
    EXPECT_NEAR(right + left, -kPi / 2, 1e-12);
    EXPECT_NEAR(half.IntegrateX(0, -0.6, -1), -capArea(0.6) / 2, 1e-12);
    EXPECT_NEAR(half.IntegrateX(0, 5, -1), -kPi / 2, 1e-12);
    EXPECT_NEAR(half.IntegrateX(0, -5, -1), 0, 1e-12);
}

TEST(GeArcLineRegion, CutNextToPartBoundaryCountsEachSubArcOnce)
{
    // Lines within a few ulps of an arc end or extreme: the computed crossing
    // angle falls just outside its arc part, or two candidates are accepted.
    // The parts above and below must still add up to the whole.
    struct Case {
        double r, cx, cy, start, end, v;
    };
    const Case cases[] = {
        {7, -8.51754649133646, -7.058710906235056, -0.22770060140260018, 1.6482033977008952,
         -0.07967192800761057},
        {100, 31.04930914653511, -26.64303353773295, -2.198706410265478, 1.096689900392962,
         62.327069671479855},
        {3.5, 0.5426915785865987, -2.2701802560042594, -4.275022137378028, 1.4372512904541415,
         1.1986561161087168},
    };
    for (const auto& c : cases) {
        for (bool ccw : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.r << " " << ccw);
            GeArcLineRegion seg({c.cx, c.cy, 0}, ccw, c.r, c.start, c.end);
            const double whole = seg.IntegrateY(0, c.v, 0);
            // Tolerance scales with r*r, the order of the segment's area.
            EXPECT_NEAR(seg.IntegrateY(0, c.v, +1) + seg.IntegrateY(0, c.v, -1), whole,
                        1e-9 * c.r * c.r);
        }
    }
}

TEST(GeArcLineRegion, SplitAtExtremes)
{
    std::vector<GeOutlineArc> parts;
    // Aggregate order is centre, radius, start angle, end angle and ccw; x extremes lie at 0 and
    // pi, so this arc splits at 0.
    splitArcAtXExtremes({{0, 0, 0}, 1, -kPi / 2, kPi / 2, true}, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0].startAngle, -kPi / 2, 1e-12);
    EXPECT_NEAR(parts[0].endAngle, 0, 1e-12);
    EXPECT_NEAR(parts[1].startAngle, 0, 1e-12);
    EXPECT_NEAR(parts[1].endAngle, kPi / 2, 1e-12);

    parts.clear();
    // Only pi lies inside 0.1 to 2*pi - 0.1, giving two parts.
    splitArcAtXExtremes({{0, 0, 0}, 1, 0.1, 2 * kPi - 0.1, true}, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0].endAngle, kPi, 1e-12);

    parts.clear();
    // Y extremes lie at pi/2 and 3*pi/2.
    splitArcAtYExtremes({{0, 0, 0}, 1, 0, kPi, true}, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0].endAngle, kPi / 2, 1e-12);

    parts.clear();
    splitArcAtYExtremes({{0, 0, 0}, 1, 0.2, 0.4, true}, parts);
    ASSERT_EQ(parts.size(), 1u);

    parts.clear();
    // A NaN start angle yields the arc unsplit as one part.
    splitArcAtYExtremes({{0, 0, 0}, 1, NAN, 1, true}, parts);
    EXPECT_EQ(parts.size(), 1u);
}

TEST(GeArcLineRegion, BuildWidensExtentsToArcExtremes)
{
    GeRegion target(true, GeVecPt3D(), 0);
    // Ends at (5, 3) and (5, 7); the rightmost point, (7, 5) at angle 0, is reached only inside
    // the arc.
    GeArcLineRegion seg({5, 5, 0}, true, 2, -kPi / 2, kPi / 2);
    seg.BuildOutline(&target);
    EXPECT_NEAR(target.maxX, 7, 1e-12);  // neither end point reaches it
    EXPECT_NEAR(target.maxY, 7, 1e-12);
    // Extents start from 0, so minX stays 0; the chord adds one outline line and the arc one
    // outline arc.
    EXPECT_EQ(target.minX, 0);
    EXPECT_EQ(target.outlineLines.size(), 1u);
    ASSERT_EQ(target.arcs.size(), 1u);
    EXPECT_TRUE(target.arcs[0].isCCW);
    EXPECT_EQ(target.children.size(), 1u);

    // A clockwise piece's outline arc is stored counter-clockwise too.
    GeRegion other(true, GeVecPt3D(), 0);
    GeArcLineRegion cw({-5, -5, 0}, false, 1, 0, kPi / 2);
    // The arc ends (-4, -5) and (-5, -4) pull the minima to -5, while maxX stays at 0.
    cw.BuildOutline(&other);
    EXPECT_TRUE(other.arcs[0].isCCW);
    EXPECT_NEAR(other.minX, -5, 1e-12);
    EXPECT_NEAR(other.minY, -5, 1e-12);
    EXPECT_NEAR(other.maxX, 0, 1e-12);
}

TEST(GeArcLineRegion, FullTurnHasNoArea)
{
    // A full turn has a zero-length chord, and its segment integral comes out 0 rather than the
    // disc area.
    GeArcLineRegion full({1, 1, 0}, true, 3, 0, 2 * kPi);
    EXPECT_NEAR(full.IntegrateY(0, 0, 0), 0, 1e-12);
    EXPECT_NEAR(full.IntegrateY(0, 1, +1), 0, 1e-12);
}
