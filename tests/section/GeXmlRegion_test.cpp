// The composed region of a section template and the visitor that collects a
// region's drawing into a section drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "GeCircleRegion.h"
#include "GePolyRegion.h"
#include "GeRectRegion.h"
#include "GeXmlRegion.h"
#include "SectionDrawing.h"
#include "SectionEntities.h"
#include "SectionProperties.h"

namespace {

// Used for quarter turns (kPi / 2) of regions and arcs, and for a half-turn sweep.
constexpr double kPi = std::numbers::pi;

// Checks every outline line and returns true as soon as the start or end lies within 1e-9 of (x,
// y) on both axes. An empty outline gives false, so a turned corner can be found without depending
// on line order.
bool hasOutlinePoint(const GeRegion& r, double x, double y)
{
    for (const auto& l : r.outlineLines) {
        if (std::abs(l.start.x - x) < 1e-9 && std::abs(l.start.y - y) < 1e-9) return true;
        if (std::abs(l.end.x - x) < 1e-9 && std::abs(l.end.y - y) < 1e-9) return true;
    }
    return false;
}

// The sink's records are expected in opaque red (255, 0, 0, 255) whatever colour the source entity
// had. The line test sets blue before drawing and still expects red.
void expectRed(const qbEntity& e)
{
    EXPECT_EQ(e.color.red, 255);
    EXPECT_EQ(e.color.green, 0);
    EXPECT_EQ(e.color.blue, 0);
    EXPECT_EQ(e.color.alpha, 255);
}

// A composed region with no pieces still computes properties: no outline or arcs, and zero area,
// Ix and perimeter.
TEST(GeXmlRegion, StartsEmptyWithItsClassName)
{
    GeXmlRegion r;
    EXPECT_EQ(r.GetClassName(), "GeXmlRegion");
    EXPECT_TRUE(r.isCCW);
    EXPECT_EQ(r.angle, 0);
    calcSectionProperties(r);
    EXPECT_TRUE(r.outlineLines.empty());
    EXPECT_TRUE(r.arcs.empty());
    EXPECT_EQ(r.area, 0);
    EXPECT_EQ(r.Ix, 0);
    EXPECT_EQ(r.perimeter, 0);
}

// The region sits at (0,5) turned a quarter, and the piece at (10,0) unturned. Turning the piece's
// offset (10,0) by pi/2 gives (0,10), and adding the region's base gives (0,15) with angle pi/2.
// So the result must match a lone 20x40 rectangle placed there.
TEST(GeXmlRegion, PiecePlacementIsComposedWithTheRegionsAndRestored)
{
    GeXmlRegion r;
    r.basePoint = GeVecPt3D(0, 5, 0);
    r.angle = kPi / 2;
    auto* piece = new GeRectRegion(20, 40);
    piece->basePoint = GeVecPt3D(10, 0, 0);
    r.subRegions.emplace_back(piece);
    r.BuildOutline(nullptr);

    GeRectRegion expected(20, 40);
    expected.basePoint = GeVecPt3D(0, 15, 0);
    expected.angle = kPi / 2;
    expected.BuildOutline(nullptr);

    // Turned, the rectangle reaches 10 either side in x and 20 in y, so minX = -10 and maxY = 15 +
    // 20 = 35.
    EXPECT_TRUE(r.built);
    EXPECT_NEAR(r.minX, expected.minX, 1e-9);
    EXPECT_NEAR(r.maxX, expected.maxX, 1e-9);
    EXPECT_NEAR(r.minY, expected.minY, 1e-9);
    EXPECT_NEAR(r.maxY, expected.maxY, 1e-9);
    EXPECT_NEAR(r.minX, -10, 1e-9);
    EXPECT_NEAR(r.maxY, 35, 1e-9);
    EXPECT_EQ(r.outlineLines.size(), expected.outlineLines.size());

    // Building lends the composed placement to the piece only for the duration: its own base,
    // angle and unbuilt state are back afterwards.
    EXPECT_EQ(piece->basePoint.x, 10);
    EXPECT_EQ(piece->basePoint.y, 0);
    EXPECT_EQ(piece->angle, 0);
    EXPECT_FALSE(piece->built);

    calcSectionProperties(r);
    // The area is 20 * 40 = 800, and the centroid lies at the composed base (0, 15).
    EXPECT_NEAR(r.area, 800, 1e-9);
    EXPECT_NEAR(r.centroidX, 0, 1e-8);
    EXPECT_NEAR(r.centroidY, 15, 1e-8);
}

// Each corner of a point-list piece is turned a quarter: (10,0) goes to (0,10) and (0,5) goes to
// (-5,0). The triangle's area stays 10 * 5 / 2 = 25.
TEST(GeXmlRegion, CornerPointPieceIsTurnedAndItsCornersKept)
{
    GeXmlRegion r;
    r.angle = kPi / 2;
    auto* poly = new GePolyRegion(true);
    poly->vertices = {GeVecPt3D(0, 0, 0), GeVecPt3D(10, 0, 0), GeVecPt3D(0, 5, 0)};
    r.subRegions.emplace_back(poly);
    // The outline is built here only through the property calculation; BuildOutline is never
    // called directly.
    calcSectionProperties(r);

    EXPECT_TRUE(hasOutlinePoint(r, 0, 10));
    EXPECT_TRUE(hasOutlinePoint(r, -5, 0));
    EXPECT_FALSE(hasOutlinePoint(r, 10, 0));
    EXPECT_NEAR(r.minX, -5, 1e-9);
    EXPECT_NEAR(r.maxY, 10, 1e-9);
    EXPECT_NEAR(r.area, 25, 1e-9);

    // The piece's own vertices are left unturned.
    ASSERT_EQ(poly->vertices.size(), 3u);
    EXPECT_EQ(poly->vertices[1].x, 10);
    EXPECT_EQ(poly->vertices[1].y, 0);
}

// Rebuilding must replace the outline rather than append to it. Squares are centred on their base,
// so the second square reaches 10 + 5 = 15.
TEST(GeXmlRegion, BuildingTwiceGivesTheSameOutline)
{
    GeXmlRegion r;
    r.subRegions.emplace_back(new GeRectRegion(10, 10));
    auto* second = new GeRectRegion(10, 10);
    second->basePoint = GeVecPt3D(10, 0, 0);
    r.subRegions.emplace_back(second);
    r.BuildOutline(nullptr);
    const auto lines = r.outlineLines.size();
    const double maxX = r.maxX;
    r.BuildOutline(nullptr);
    EXPECT_EQ(r.outlineLines.size(), lines);
    EXPECT_EQ(r.maxX, maxX);
    EXPECT_NEAR(maxX, 15, 1e-9);
}

// Clone copies each piece into a new object and copies the property map with both its number and
// its text values. Changing the copy's piece or piece list leaves the original untouched.
TEST(GeXmlRegion, CloneCopiesPiecesAndProperties)
{
    GeXmlRegion r;
    r.subRegions.emplace_back(new GeCircleRegion(GeVecPt3D(), 10));
    r.propValues[L"Area"] = 78.5;
    r.propValues[L"name"] = std::wstring(L"x");

    std::unique_ptr<GeRegion> copy(r.Clone());
    ASSERT_EQ(copy->GetClassName(), "GeXmlRegion");
    auto& c = static_cast<GeXmlRegion&>(*copy);
    ASSERT_EQ(c.subRegions.size(), 1u);
    EXPECT_EQ(c.subRegions[0]->GetClassName(), "GeCircleRegion");
    EXPECT_NE(c.subRegions[0].get(), r.subRegions[0].get());
    EXPECT_EQ(c.propValues, r.propValues);

    c.subRegions[0]->basePoint = GeVecPt3D(99, 0, 0);
    c.subRegions.emplace_back(new GeRectRegion(1, 1));
    EXPECT_EQ(r.subRegions.size(), 1u);
    EXPECT_EQ(r.subRegions[0]->basePoint.x, 0);
}

// An arc of radius 2 from 0 to pi/2 about the origin is stored as three points: start (2,0),
// middle at pi/4 (√2, √2), and end (0,2). A full circle gets its own circle kind, not the arc
// kind.
TEST(EntityContainerIDrawable, LinesArcsAndCirclesBecomeRedRecords)
{
    SectionDrawing d;
    EntityContainerIDrawable sink(&d);

    BeLine line;
    line.start = GeVecPt3D(1, 2, 0);
    line.end = GeVecPt3D(3, 4, 0);
    line.SetColor(0, 0, 255);
    sink.drawLine(line);

    BeArc arc;
    arc.radius = 2;
    arc.startAngle = 0;
    arc.endAngle = kPi / 2;
    sink.drawArc(arc);

    BeArc circle;
    circle.center = GeVecPt3D(5, 5, 0);
    circle.radius = 1;
    sink.drawCircle(circle);

    ASSERT_EQ(d.entities.size(), 3u);
    ASSERT_TRUE(d.entities[0]->IsKindOf(kLine));
    const auto& l = static_cast<const qbLine&>(*d.entities[0]);
    EXPECT_EQ(l.startPoint.x, 1);
    EXPECT_EQ(l.endPoint.y, 4);
    expectRed(l);

    ASSERT_TRUE(d.entities[1]->IsKindOf(kArc));
    const auto& a = static_cast<const qbArc2d&>(*d.entities[1]);
    EXPECT_TRUE(a.isThreePoint);
    EXPECT_NEAR(a.firstPoint.x, 2, 1e-12);
    EXPECT_NEAR(a.firstPoint.y, 0, 1e-12);
    EXPECT_NEAR(a.secondPoint.x, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(a.secondPoint.y, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(a.thirdPoint.x, 0, 1e-12);
    EXPECT_NEAR(a.thirdPoint.y, 2, 1e-12);
    // Worked out on adding: clockwise from 270 to 360 degrees.
    EXPECT_NEAR(a.radius, 2, 1e-9);
    EXPECT_NEAR(a.startAngle, 270, 1e-9);
    EXPECT_NEAR(a.endAngle, 360, 1e-9);
    expectRed(a);

    ASSERT_TRUE(d.entities[2]->IsKindOf(kCircle));
    EXPECT_FALSE(d.entities[2]->IsKindOf(kArc));
    const auto& c = static_cast<const qbCircle2d&>(*d.entities[2]);
    EXPECT_EQ(c.center.x, 5);
    EXPECT_EQ(c.radius, 1);
    expectRed(c);
}

// A radius of 5e-9 and a sweep of 5e-9 are both treated as too small to record. Text and points
// are never recorded.
TEST(EntityContainerIDrawable, TinyArcsTextsAndPointsLeaveNoRecord)
{
    SectionDrawing d;
    EntityContainerIDrawable sink(&d);
    BeArc tiny;
    tiny.radius = 5e-9;
    tiny.endAngle = kPi;
    sink.drawArc(tiny);
    BeArc noSweep;
    noSweep.radius = 3;
    noSweep.startAngle = 1;
    noSweep.endAngle = 1 + 5e-9;
    sink.drawArc(noSweep);
    sink.drawText(BeText("t", GeVecPt3D(), 0));
    sink.drawPoint(BePoint());
    EXPECT_TRUE(d.entities.empty());
}

// The unturned 20x40 piece gives four line records, and the drawing's bounds span 40 in x
// (-20..20) and 20 in y (-10..10).
TEST(EntityContainerIDrawable, RegionDrawingFillsTheDrawing)
{
    GeXmlRegion r;
    auto* piece = new GeRectRegion(20, 40);
    r.subRegions.emplace_back(piece);
    calcSectionProperties(r);
    SectionDrawing d;
    EntityContainerIDrawable sink(&d);
    r.Draw(sink);
    ASSERT_EQ(d.entities.size(), 4u);
    for (const auto& e : d.entities) EXPECT_TRUE(e->IsKindOf(kLine));
    EXPECT_NEAR(d.minX, -20, 1e-9);
    EXPECT_NEAR(d.maxX, 20, 1e-9);
    EXPECT_NEAR(d.minY, -10, 1e-9);
    EXPECT_NEAR(d.maxY, 10, 1e-9);
}

}  // namespace
