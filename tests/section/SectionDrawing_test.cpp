// The drawing list of a section preview: the box that addEntityToList widens
// and the arc through three points.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SectionDrawing.h"
#include "SectionEntities.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Checks all four bounds of the drawing's box with one tolerance. The default 1e-9 absorbs
// trigonometric rounding, and the text case passes 1e-4 because its expected values are rounded to
// four places.
void expectBox(const SectionDrawing& d, double minX, double maxX, double minY, double maxY,
               double tol = 1e-9)
{
    EXPECT_NEAR(d.minX, minX, tol);
    EXPECT_NEAR(d.maxX, maxX, tol);
    EXPECT_NEAR(d.minY, minY, tol);
    EXPECT_NEAR(d.maxY, maxY, tol);
}

// Gives the arc zero centre, radius and angles and stores only the three points, so any geometry a
// test reads back afterwards was filled in by addEntityToList.
qbArc2d* threePointArc(const GeVecPt3D& a, const GeVecPt3D& b, const GeVecPt3D& c)
{
    auto* arc = new qbArc2d(0, 0, 0, 0, 0);
    arc->isThreePoint = true;
    arc->firstPoint = a;
    arc->secondPoint = b;
    arc->thirdPoint = c;
    return arc;
}

// Returns the point at the given counter-clockwise angle on the circle of radius r about (cx, cy),
// with z zero; for example, polar(10, 20, 5, 45) is about (13.5355, 23.5355).
GeVecPt3D polar(double cx, double cy, double r, double degrees)
{
    return GeVecPt3D(cx + r * std::cos(degrees * kDeg), cy + r * std::sin(degrees * kDeg), 0);
}

TEST(SectionDrawingBox, StartsAtZeroAndTheFirstPointSetsIt)
{
    SectionDrawing d;
    // The first point replaces the zero box instead of widening it, which is why the origin is not
    // inside the box of -3..5 by 7..20 that follows.
    expectBox(d, 0, 0, 0, 0);
    addEntityToList(d, new qbLine(GeVecPt3D(5, 7, 0), GeVecPt3D(-3, 20, 0)));
    expectBox(d, -3, 5, 7, 20);
    ASSERT_EQ(d.entities.size(), 1u);

    // Later records only widen the box.
    addEntityToList(d, new qbLine(GeVecPt3D(0, 10, 0), GeVecPt3D(1, 11, 0)));
    expectBox(d, -3, 5, 7, 20);
    addEntityToList(d, new qbCircle2d(GeVecPt3D(10, 10, 0), 2));
    // The circle reaches x = 10 + 2 = 12 and widens maxX from 5, while its y range of 8..12
    // already lies inside 7..20.
    expectBox(d, -3, 12, 7, 20);
    EXPECT_EQ(d.entities.size(), 3u);
}

TEST(SectionDrawingBox, CircleWidensByItsFourExtremes)
{
    SectionDrawing d;
    addEntityToList(d, new qbCircle2d(GeVecPt3D(10, -4, 0), 3));
    // Centre (10, -4) with radius 3 gives x 7..13 and y -7..-1.
    expectBox(d, 7, 13, -7, -1);
}

TEST(SectionDrawingBox, ThreePointArcGetsItsGeometryAndWidensByItsSweep)
{
    // The points lie on the circle of radius 5 about (10, 20) at 0, 45 and 90 degrees. Either
    // order stores clockwise angles 270 = 360 - 90 to 360 = 360 - 0, and the box holds only that
    // quarter, from (15, 20) to (10, 25).
    const GeVecPt3D p1(15, 20, 0), p2 = polar(10, 20, 5, 45), p3(10, 25, 0);
    for (bool reversed : {false, true}) {
        SectionDrawing d;
        auto* arc = reversed ? threePointArc(p3, p2, p1) : threePointArc(p1, p2, p3);
        addEntityToList(d, arc);
        EXPECT_TRUE(arc->isThreePoint);
        EXPECT_NEAR(arc->center.x, 10, 1e-9);
        EXPECT_NEAR(arc->center.y, 20, 1e-9);
        EXPECT_NEAR(arc->radius, 5, 1e-9);
        EXPECT_NEAR(arc->startAngle, 270, 1e-9);
        EXPECT_NEAR(arc->endAngle, 360, 1e-9);
        expectBox(d, 10, 15, 20, 25);
    }
}

TEST(SectionDrawingBox, ArcAcrossTheRightOfItsCentre)
{
    // Counter-clockwise polar angles 350, 180 and 10 degrees: the arc runs
    // through the left of the centre.
    SectionDrawing d;
    // Stored clockwise, 350 becomes 10 and 10 becomes 350. The swept part passes 180, so minX is
    // -4, but it leaves out 0 degrees, so maxX is only the end points' 4 cos 10°.
    auto* arc = threePointArc(polar(0, 0, 4, 350), polar(0, 0, 4, 180), polar(0, 0, 4, 10));
    addEntityToList(d, arc);
    EXPECT_NEAR(arc->startAngle, 10, 1e-9);
    EXPECT_NEAR(arc->endAngle, 350, 1e-9);
    EXPECT_NEAR(d.minX, -4, 1e-9);
    EXPECT_NEAR(d.maxX, 4 * std::cos(10 * kDeg), 1e-9);
}

TEST(SectionDrawingBox, ArcWithoutSweepAddsNoPointAndKeepsTheOrigin)
{
    SectionDrawing d;
    // Start and end angles are both 30, so the arc adds no point and the box keeps its zero start.
    // The next line then widens from the origin, giving 0..20 and 0..30 rather than 10..20 and
    // 10..30.
    addEntityToList(d, new qbArc2d(50, 50, 5, 30, 30));
    expectBox(d, 0, 0, 0, 0);
    // The origin stays inside the box of the later records.
    addEntityToList(d, new qbLine(GeVecPt3D(10, 10, 0), GeVecPt3D(20, 30, 0)));
    expectBox(d, 0, 20, 0, 30);
    EXPECT_EQ(d.entities.size(), 2u);
}

TEST(SectionDrawingBox, TextBoxTurnsClockwiseByItsAngle)
{
    SectionDrawing d;
    // Two characters of height 3.5 and factor 0.7 give a width of 4.9. So maxX = 1 + 4.9 cos 30° +
    // 3.5 sin 30° = 6.9935, minY = 2 - 4.9 sin 30° = -0.45 and maxY = 2 + 3.5 cos 30° = 5.0311.
    auto* text = new qbText(GeVecPt3D(1, 2, 0), 30, L"AB");
    text->textHeight = 3.5;
    text->textWidthFactor = 0.7;
    text->drawingScale = 1;
    addEntityToList(d, text);
    expectBox(d, 1, 6.9935, -0.45, 5.0311, 1e-4);

    SectionDrawing limited;
    auto* narrow = new qbText(*text);
    // The width of 4.9 is capped at maxWidth 2, while the height stays 3.5.
    narrow->maxWidth = 2;
    addEntityToList(limited, narrow);
    const double c = std::cos(30 * kDeg), s = std::sin(30 * kDeg);
    // Width 2 along (cos -30, sin -30), height 3.5 along (sin 30, cos 30).
    expectBox(limited, 1, 1 + 2 * c + 3.5 * s, 2 - 2 * s, 2 + 3.5 * c, 1e-9);
}

TEST(SectionDrawingBox, TextAlignmentMovesTheBase)
{
    struct Case {
        int h, v;
        double minX, maxX, minY, maxY;
    };
    // "ABCD" of height 2, scale 1, factor 1: 8 wide, 2 high, at (0, 0).
    const Case cases[] = {
        {0, 0, 0, 8, 0, 2},
        {1, 1, -4, 4, -1, 1},
        {2, 2, -8, 0, -2, 0},
    };
    for (const Case& c : cases) {
        SectionDrawing d;
        auto* text = new qbText(GeVecPt3D(), 0, L"ABCD");
        text->textHeight = 2;
        text->drawingScale = 1;
        text->hAlignment = c.h;
        text->vAlignment = c.v;
        addEntityToList(d, text);
        expectBox(d, c.minX, c.maxX, c.minY, c.maxY);
    }
}

TEST(SectionDrawingBox, TextWidthCountsUtf16CodeUnits)
{
    SectionDrawing d;
    // Default height 1 and factor 1 with three UTF-16 units, since the emoji counts as two, give a
    // width of 3.
    auto* text = new qbText(GeVecPt3D(), 0, L"\U0001F600a");  // a surrogate pair and a letter
    text->drawingScale = 1;
    addEntityToList(d, text);
    expectBox(d, 0, 3, 0, 1);
}

TEST(SectionDrawingBox, DimensionsWidenByMeasuredPointsAndDimensionLine)
{
    struct Case {
        int type;
        GeVecPt3D s, e, p;
        double minX, maxX, minY, maxY;
    };
    // Type 1 keeps the measured x range and takes the y of the dimension point, and type 2 does
    // the reverse. For an aligned dimension, the offset is the dimension point projected on the
    // unit normal (-0.8, 0.6), which gives 7·(-0.8) + 26·0.6 = 10. In the last case the normal is
    // (0, 1) and the offset is -20.
    const Case cases[] = {
        {1, {0, 0, 0}, {30, 40, 0}, {10, 60, 0}, 0, 30, 0, 60},
        {2, {0, 0, 0}, {30, 40, 0}, {50, 20, 0}, 0, 50, 0, 40},
        // Aligned: the dimension line lies 10 off the measured line, on the
        // side of the dimension point; A = (-8, 6), B = (22, 46).
        {0, {0, 0, 0}, {30, 40, 0}, {7, 26, 0}, -8, 30, 0, 46},
        {0, {0, 0, 0}, {100, 0, 0}, {50, -20, 0}, 0, 100, -20, 0},
    };
    for (const Case& c : cases) {
        SectionDrawing d;
        auto* dim = new qbDimLength();
        dim->dimType = c.type;
        dim->startPoint = c.s;
        dim->endPoint = c.e;
        dim->dimPoint = c.p;
        addEntityToList(d, dim);
        expectBox(d, c.minX, c.maxX, c.minY, c.maxY);
    }
}

TEST(SectionDrawingBox, DegenerateDimensionDoesNotPoisonTheBox)
{
    // An aligned dimension between two equal points has no direction; its
    // dimension line is left out of the box instead of making it NaN.
    SectionDrawing d;
    auto* dim = new qbDimLength();
    dim->startPoint = GeVecPt3D(5, 5, 0);
    dim->endPoint = GeVecPt3D(5, 5, 0);
    dim->dimPoint = GeVecPt3D(5, 9, 0);
    addEntityToList(d, dim);
    // The box holds only the three given points: x 5..5 and y 5..9.
    expectBox(d, 5, 5, 5, 9);
    // The line widens the box as usual, which could not happen if a NaN bound had got in.
    addEntityToList(d, new qbLine(GeVecPt3D(0, 0, 0), GeVecPt3D(10, 1, 0)));
    expectBox(d, 0, 10, 0, 9);
}

TEST(SectionDrawingBox, NullRecordIsIgnored)
{
    SectionDrawing d;
    addEntityToList(d, nullptr);
    EXPECT_TRUE(d.entities.empty());
}

TEST(ArcFromThreePoints, ClockwiseAndCounterClockwiseOrderGiveTheSameArc)
{
    // A quarter circle about (-2, 3) of radius 7 from 100 to 190 degrees.
    const GeVecPt3D a = polar(-2, 3, 7, 100), b = polar(-2, 3, 7, 145), c = polar(-2, 3, 7, 190);
    // Calling with both point orders checks that the direction of travel does not change the
    // result.
    for (const ArcGeometry& g : {arcFromThreePoints(a, b, c), arcFromThreePoints(c, b, a)}) {
        EXPECT_NEAR(g.center.x, -2, 1e-9);
        EXPECT_NEAR(g.center.y, 3, 1e-9);
        EXPECT_NEAR(g.radius, 7, 1e-9);
        // Clockwise angles: 360 - 190 = 170 to 360 - 100 = 260.
        EXPECT_NEAR(g.startAngle, 170, 1e-9);
        EXPECT_NEAR(g.endAngle, 260, 1e-9);
    }
}

}  // namespace
