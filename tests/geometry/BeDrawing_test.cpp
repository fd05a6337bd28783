/*
 * Tests BeDim and the other drawing primitives by drawing them into a RecordingVisitor and
 * checking the recorded calls: their kind, points, text, angle and colour. drawDim builds a
 * dimension from two points, an offset and a text, colours it yellow and returns the visitor. A
 * dimension records six calls in order: the dimension line, two extension lines, the text, then
 * two tick lines. The remaining tests check that each primitive dispatches to its own visitor
 * operation and that a plain IDrawable accepts every call.
 */
#include <gtest/gtest.h>

#include "BeDrawing.h"
#include "RecordingVisitor.h"

namespace {
// Both points are checked to 1e-9 by default, and z must always be zero.
void expectPt(const GeVecPt3D& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, 0, tol);
}

void expectLine(const RecordedCall& c, double x1, double y1, double x2, double y2)
{
    ASSERT_EQ(c.kind, RecordedCall::Line);
    expectPt(c.p1, x1, y1);
    expectPt(c.p2, x2, y2);
}

RecordingVisitor drawDim(GeVecPt3D a, GeVecPt3D b, double offset, const std::string& text = "<>")
{
    BeDim dim(a, b, offset, text);
    dim.SetColor(255, 255, 0);
    RecordingVisitor v;
    dim.Draw(v);
    return v;
}
}  // namespace

TEST(BeDim, HorizontalDimensionBelow)
{
    // For (0,0)-(100,0) with offset -10, the dimension line lies at y = -10. Each extension line
    // reaches 5 either side of it, from -15 to -5. The text sits at the midpoint (50,-10), and
    // each tick runs ±3 in x and y about its end, such as (-3,-13) to (3,-7).
    const RecordingVisitor v = drawDim({0, 0, 0}, {100, 0, 0}, -10);
    ASSERT_EQ(v.calls.size(), 6u);
    expectLine(v.calls[0], 0, -10, 100, -10);
    expectLine(v.calls[1], 0, -15, 0, -5);
    expectLine(v.calls[2], 100, -15, 100, -5);
    ASSERT_EQ(v.calls[3].kind, RecordedCall::Text);
    EXPECT_EQ(v.calls[3].text, "100");
    expectPt(v.calls[3].p1, 50, -10);
    EXPECT_NEAR(v.calls[3].angle, 0, 1e-12);
    expectLine(v.calls[4], -3, -13, 3, -7);
    expectLine(v.calls[5], 97, -13, 103, -7);
    for (const auto& c : v.calls) {
        EXPECT_EQ(c.red, 255);
        EXPECT_EQ(c.green, 255);
        EXPECT_EQ(c.blue, 0);
    }
}

TEST(BeDim, DirectionDecidesSideAndTextAngle)
{
    // Swapping the points moves an offset of -10 to y = +10 and turns the text to 180. The side
    // therefore follows the direction from the first point to the second.
    const RecordingVisitor reversed = drawDim({100, 0, 0}, {0, 0, 0}, -10);
    expectLine(reversed.calls[0], 100, 10, 0, 10);
    EXPECT_NEAR(reversed.calls[3].angle, 180, 1e-12);

    // Going up with offset 10 puts the line at x = -10 with text angle 90. Going down gives 270,
    // so angles stay in the range 0 to 360.
    const RecordingVisitor vertical = drawDim({0, 0, 0}, {0, 50, 0}, 10);
    expectLine(vertical.calls[0], -10, 0, -10, 50);
    EXPECT_NEAR(vertical.calls[3].angle, 90, 1e-12);
    EXPECT_EQ(vertical.calls[3].text, "50");

    const RecordingVisitor down = drawDim({0, 0, 0}, {0, -50, 0}, 10);
    EXPECT_NEAR(down.calls[3].angle, 270, 1e-12);
}

TEST(BeDim, TextIsMeasuredOnlyForExactPlaceholder)
{
    // The measured length is rounded to a whole number (99.7 gives "100") and is the true distance
    // (3-4-5 gives "5"). Only the exact text "<>" is replaced; "<>mm", "H" and "" stay as given.
    EXPECT_EQ(drawDim({0, 0, 0}, {99.7, 0, 0}, 5).calls[3].text, "100");
    EXPECT_EQ(drawDim({0, 0, 0}, {3, 4, 0}, 5).calls[3].text, "5");
    EXPECT_EQ(drawDim({0, 0, 0}, {10, 0, 0}, 5, "<>mm").calls[3].text, "<>mm");
    EXPECT_EQ(drawDim({0, 0, 0}, {10, 0, 0}, 5, "H").calls[3].text, "H");
    EXPECT_EQ(drawDim({0, 0, 0}, {10, 0, 0}, 5, "").calls[3].text, "");
}

TEST(BeDim, DefaultColourIsGreen)
{
    BeDim dim({0, 0, 0}, {1, 0, 0}, 1, "<>");
    EXPECT_EQ(dim.red, 0);
    EXPECT_EQ(dim.green, 255);
    EXPECT_EQ(dim.blue, 0);
    BeText text("a", {0, 0, 0}, 0);
    EXPECT_EQ(text.green, 255);
    EXPECT_EQ(text.red, 0);
}

TEST(BePrimitives, DispatchToTheirVisitorOperation)
{
    RecordingVisitor v;
    BeLine line;
    line.start = {1, 2, 0};
    line.end = {3, 4, 0};
    BeArc arc;
    arc.center = {5, 6, 0};
    arc.radius = 2;
    arc.startAngle = 0.5;
    arc.endAngle = 1.5;
    BePoint point;
    point.position = {7, 8, 0};
    BeText text("abc", {9, 10, 0}, 30);
    const BeBase* all[] = {&line, &arc, &point, &text};
    for (const BeBase* p : all) p->Draw(v);
    ASSERT_EQ(v.calls.size(), 4u);
    EXPECT_EQ(v.calls[0].kind, RecordedCall::Line);
    EXPECT_EQ(v.calls[1].kind, RecordedCall::Arc);
    EXPECT_DOUBLE_EQ(v.calls[1].radius, 2);
    EXPECT_DOUBLE_EQ(v.calls[1].end, 1.5);
    EXPECT_EQ(v.calls[2].kind, RecordedCall::Point);
    EXPECT_EQ(v.calls[3].kind, RecordedCall::Text);
    EXPECT_EQ(v.calls[3].text, "abc");
    EXPECT_DOUBLE_EQ(v.calls[3].angle, 30);
}

TEST(BePrimitives, DefaultVisitorIgnoresEverything)
{
    IDrawable nothing;
    BeLine line;
    BeArc arc;
    BePoint point;
    BeText text("t", {0, 0, 0}, 0);
    BeDim dim({0, 0, 0}, {1, 1, 0}, 1, "<>");
    line.Draw(nothing);
    arc.Draw(nothing);
    point.Draw(nothing);
    text.Draw(nothing);
    dim.Draw(nothing);
    nothing.drawCircle(arc);
    nothing.drawPrimitive(line);
    SUCCEED();
}

TEST(BeDim, CoincidentPointsDoNotCrash)
{
    // No direction: the geometry is undefined (NaN), but drawing completes.
    const RecordingVisitor v = drawDim({1, 1, 0}, {1, 1, 0}, 5);
    EXPECT_EQ(v.calls.size(), 6u);
    EXPECT_EQ(v.calls[3].text, "0");
}
