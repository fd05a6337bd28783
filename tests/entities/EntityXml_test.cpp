/*
 * Entities are written into an XmlNode with toXmlNode, reparsed from the node's markup and read
 * into a fresh object of the same class with fromXmlNode. The tests check both the written element
 * (its name and attributes) and which members survive. Colour bytes, layer and drawing scale come
 * back, while alpha, colour index, block scale, text offset, hatch islands and the polyline's and
 * leader's own members do not. Other tests show that writing adds to an existing node and that
 * reading leaves members alone when an attribute is absent or unreadable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EntityContainer.h"
#include "morvask/TextFunctions.h"
#include "morvask/XmlNode.h"
#include "qbCurve.h"
#include "qbDimension.h"
#include "qbHatch.h"
#include "qbPoint.h"
#include "qbText.h"

namespace {

// Writes the entity, passes the element through its markup and reads it into
// a fresh entity of the same class.
template <class T>
T roundTrip(const T& entity, XmlNode* written = nullptr) {
    // Classes that name their element replace this name (point, line, arc …); a polyline keeps the
    // name it was given.
    XmlNode node(L"entity");  // classes without an element name keep this one
    entity.toXmlNode(node);
    XmlNode parsed;
    // Going through the text form checks that escaping holds for characters such as <, &, the
    // quotes and the non-ASCII text.
    EXPECT_TRUE(parsed.ReadMemory(node.GetContent()));
    // The copy is the reparsed node, so tests inspect what a reader would get.
    if (written) *written = parsed;
    T back;
    // back is default-constructed, so members the form omits keep their defaults, which is what
    // the expectations for alpha 255, index -1 and blockScale 1 rely on.
    back.fromXmlNode(parsed);
    return back;
}

void expectPoint(const GeVecPt3D& p, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

void fillCommon(qbEntity& e) {
    // Alpha 40, index 7 and blockScale 3 are set so that getting the defaults back shows they were
    // not carried.
    e.color.Set(10, 20, 30, 40);
    e.color.SetIndex(7);
    e.layer = L"梁 beam <&\">";
    e.drawingScale = 50;
    e.blockScale = 3;
}

void expectCommon(const qbEntity& e) {
    EXPECT_EQ(e.color.r, 10);
    EXPECT_EQ(e.color.g, 20);
    EXPECT_EQ(e.color.b, 30);
    EXPECT_EQ(e.color.a, 255);         // alpha is not part of the form
    EXPECT_EQ(e.color.GetIndex(), -1); // nor the index
    EXPECT_EQ(e.layer, L"梁 beam <&\">");
    EXPECT_EQ(e.drawingScale, 50);
    EXPECT_EQ(e.blockScale, 1);        // nor the block scale
}

void fillCurve(qbCurve& c) {
    fillCommon(c);
    c.startWidth = 0.25;
    c.endWidth = 1.5;
    c.width = 0.1;
    c.curveStyle = 3;
}

void expectCurve(const qbCurve& c) {
    expectCommon(c);
    EXPECT_EQ(c.startWidth, 0.25);
    EXPECT_EQ(c.endWidth, 1.5);
    EXPECT_EQ(c.width, 0.1);
    EXPECT_EQ(c.curveStyle, 3);
}

TEST(EntityXmlRoundTrip, Point) {
    qbPoint p(1.5, -2.25, 3, 2, 0.75);
    fillCommon(p);
    XmlNode node;
    qbPoint back = roundTrip(p, &node);
    EXPECT_EQ(node.name, L"point");
    expectCommon(back);
    expectPoint(back, 1.5, -2.25, 3);
    EXPECT_EQ(back.pointStyle, 2);
    EXPECT_EQ(back.pointSize, 0.75);
}

// The expected names are in sorted order, the order node.properties yields. No layer, blockScale
// or alpha attribute is written, and 5e-7 and -6e22 check that small and large values come back
// within DOUBLE_EQ's four ulps.
TEST(EntityXmlRoundTrip, LineWithItsAttributes) {
    qbLine line(1, 2, 3, 4.125, 5e-7, -6e22);
    fillCurve(line);
    XmlNode node;
    qbLine back = roundTrip(line, &node);
    EXPECT_EQ(node.name, L"line");
    std::vector<std::wstring> names;
    for (const auto& [name, value] : node.properties) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"color", L"curveStyle", L"drawingScale",
                                                L"endWidth", L"group", L"startWidth", L"width",
                                                L"x1", L"x2", L"y1", L"y2", L"z1", L"z2"}));
    // The colour is written as three decimal bytes; the layer is written as the base64 of the wide
    // string in the attribute group.
    EXPECT_EQ(node.GetProperty(L"color"), L"10,20,30");
    EXPECT_EQ(node.GetProperty(L"group"), to_base64(L"梁 beam <&\">"));
    expectCurve(back);
    expectPoint(back.startPoint, 1, 2, 3);
    expectPoint(back.endPoint, 4.125, 5e-7, -6e22);
}

TEST(EntityXmlRoundTrip, Circle) {
    qbCircle2d circle(GeVecPt3D(1, 2, 3), 4.5);
    fillCurve(circle);
    XmlNode node;
    qbCircle2d back = roundTrip(circle, &node);
    EXPECT_EQ(node.name, L"circle");
    expectCurve(back);
    expectPoint(back.center, 1, 2, 3);
    EXPECT_EQ(back.radius, 4.5);
}

// A three-point arc is written by its points only, with no angles.
TEST(EntityXmlRoundTrip, ThreePointArc) {
    qbArc2d arc;
    fillCurve(arc);
    arc.isThreePoint = true;
    arc.firstPoint = GeVecPt3D(1, 0, 0);
    arc.secondPoint = GeVecPt3D(0, 1, 0);
    arc.thirdPoint = GeVecPt3D(-1, 0, 0);
    XmlNode node;
    qbArc2d back = roundTrip(arc, &node);
    EXPECT_EQ(node.name, L"arc");
    EXPECT_FALSE(node.HasProperty(L"startAngle"));
    expectCurve(back);
    EXPECT_TRUE(back.isThreePoint);
    expectPoint(back.firstPoint, 1, 0, 0);
    expectPoint(back.secondPoint, 0, 1, 0);
    expectPoint(back.thirdPoint, -1, 0, 0);
}

// An arc given by centre, radius and angles is written by the points these
// define, so the arc read back (and pushed) is the same arc, not a degenerate
// one at the origin.
TEST(EntityXmlRoundTrip, ArcByCentreAndAnglesKeepsItsGeometry) {
    qbArc2d arc;  // built the way the statement converter builds arcs
    arc.center = GeVecPt3D(10, 5, 0);
    arc.radius = 2;
    arc.startAngle = 30;
    arc.endAngle = 120;
    XmlNode node;
    qbArc2d back = roundTrip(arc, &node);
    // The written points are at the negated angles. Example: the first point is (10 + 2cos(−30°),
    // 5 + 2sin(−30°)) ≈ (11.732, 4), and the third is at −120°.
    EXPECT_NEAR(back.firstPoint.x, 10 + 2 * std::cos(-30 * M_PI / 180), 1e-12);
    EXPECT_NEAR(back.firstPoint.y, 5 + 2 * std::sin(-30 * M_PI / 180), 1e-12);
    EXPECT_NEAR(back.thirdPoint.y, 5 + 2 * std::sin(-120 * M_PI / 180), 1e-12);

    EntityContainer container;
    // Pushing a heap copy hands it to the container, which rebuilds centre, radius and the angles
    // 30 and 120 from the three points.
    auto* pushed = new qbArc2d(back);
    container.push_back(pushed);
    EXPECT_NEAR(pushed->center.x, 10, 1e-9);
    EXPECT_NEAR(pushed->center.y, 5, 1e-9);
    EXPECT_NEAR(pushed->radius, 2, 1e-9);
    EXPECT_NEAR(pushed->startAngle, 30, 1e-9);
    EXPECT_NEAR(pushed->endAngle, 120, 1e-9);
}

TEST(EntityXmlRoundTrip, Text) {
    // Quotes, %%c and CJK in the text must survive the attribute form.
    qbText text(GeVecPt3D(1, 2, 3), 45, L"H型钢 %%c12 \"quoted\"");
    fillCommon(text);
    text.textHeight = 2.5;
    text.textWidthFactor = 0.8;
    text.hAlignment = 2;
    text.vAlignment = 1;
    text.maxWidth = 40;
    XmlNode node;
    qbText back = roundTrip(text, &node);
    EXPECT_EQ(node.name, L"text");
    expectCommon(back);
    expectPoint(back.position, 1, 2, 3);
    EXPECT_EQ(back.angle, 45);
    EXPECT_EQ(back.textHeight, 2.5);
    EXPECT_EQ(back.textWidthFactor, 0.8);
    EXPECT_EQ(back.hAlignment, 2);
    EXPECT_EQ(back.vAlignment, 1);
    EXPECT_EQ(back.maxWidth, 40);
    EXPECT_EQ(back.text, L"H型钢 %%c12 \"quoted\"");
}

TEST(EntityXmlRoundTrip, LinearDimension) {
    qbDimLength dim;
    fillCommon(dim);
    dim.startPoint = GeVecPt3D(1, 2, 3);
    dim.endPoint = GeVecPt3D(4, 5, 6);
    dim.dimPoint = GeVecPt3D(7, 8, 9);
    dim.textOffset = GeVecPt3D(1, 1, 1);
    dim.text = L"<>mm";
    dim.textHeight = 2;
    dim.textWidthFactor = 0.9;
    dim.dimType = 2;
    dim.dimDec = 3;
    XmlNode node;
    qbDimLength back = roundTrip(dim, &node);
    EXPECT_EQ(node.name, L"dimLen");
    expectCommon(back);
    expectPoint(back.startPoint, 1, 2, 3);
    expectPoint(back.endPoint, 4, 5, 6);
    expectPoint(back.dimPoint, 7, 8, 9);
    expectPoint(back.textOffset, 0, 0, 0);  // not part of the form
    EXPECT_EQ(back.text, L"<>mm");
    EXPECT_EQ(back.textHeight, 2);
    EXPECT_EQ(back.textWidthFactor, 0.9);
    EXPECT_EQ(back.dimType, 2);
    EXPECT_EQ(back.dimDec, 3);
}

TEST(EntityXmlRoundTrip, AngularDimension) {
    qbDimAng dim;
    fillCommon(dim);
    dim.center = GeVecPt3D(-1, -2, -3);
    dim.startPoint = GeVecPt3D(1, 2, 3);
    dim.endPoint = GeVecPt3D(4, 5, 6);
    dim.dimPoint = GeVecPt3D(7, 8, 9);
    dim.text = L"45°";
    dim.dimDec = 11;
    dim.textHeight = 5;
    dim.textWidthFactor = 1;
    XmlNode node;
    qbDimAng back = roundTrip(dim, &node);
    EXPECT_EQ(node.name, L"dimAng");
    expectCommon(back);
    expectPoint(back.center, -1, -2, -3);
    expectPoint(back.startPoint, 1, 2, 3);
    expectPoint(back.endPoint, 4, 5, 6);
    expectPoint(back.dimPoint, 7, 8, 9);
    EXPECT_EQ(back.text, L"45°");
    EXPECT_EQ(back.dimDec, 11);
    EXPECT_EQ(back.textHeight, 5);
    EXPECT_EQ(back.textWidthFactor, 1);
}

// Boundary data are written as boundaryPoint children. A datum without an arc point gets no x2,
// and islands are not written, so there are 3 children.
TEST(EntityXmlRoundTrip, HatchBoundary) {
    qbHatch hatch;
    fillCommon(hatch);
    hatch.hatchTye = 2;
    hatch.boundary.emplace_back(GeVecPt3D(0, 0, 0));
    hatch.boundary.emplace_back(GeVecPt3D(10, 0, 0));
    hatch.boundary.emplace_back(GeVecPt3D(12, 5, 0), GeVecPt3D(10, 10, 1));
    hatch.islands.push_back({qbHatchData(GeVecPt3D(1, 1, 0))});
    XmlNode node;
    qbHatch back = roundTrip(hatch, &node);
    EXPECT_EQ(node.name, L"hatch");
    ASSERT_EQ(node.children.size(), 3u);
    EXPECT_EQ(node.children[0].name, L"boundaryPoint");
    EXPECT_FALSE(node.children[0].HasProperty(L"x2"));
    expectCommon(back);
    EXPECT_EQ(back.hatchTye, 2);
    ASSERT_EQ(back.boundary.size(), 3u);
    EXPECT_FALSE(back.boundary[1].hasTwo);
    expectPoint(back.boundary[1].one, 10, 0, 0);
    EXPECT_TRUE(back.boundary[2].hasTwo);
    expectPoint(back.boundary[2].one, 12, 5, 0);
    expectPoint(back.boundary[2].two, 10, 10, 1);
    EXPECT_TRUE(back.islands.empty());  // not part of the form
}

// Polylines and leaders have the curve's form: their own members are lost.
TEST(EntityXmlRoundTrip, PolylineAndLeaderKeepOnlyTheCurvePart) {
    qbPolyLine polyline;
    fillCurve(polyline);
    polyline.vertices.push_back({GeVecPt3D(1, 2, 0), 0.5, 1, 1});
    polyline.closed = true;
    // toXmlNode and fromXmlNode are called directly on one node, to show the polyline leaves the
    // caller's element name as it is.
    XmlNode node(L"caller");
    polyline.toXmlNode(node);
    EXPECT_EQ(node.name, L"caller");
    qbPolyLine back;
    back.fromXmlNode(node);
    expectCurve(back);
    EXPECT_TRUE(back.vertices.empty());
    EXPECT_FALSE(back.closed);

    qbDimLead leader;
    fillCurve(leader);
    leader.points.push_back(GeVecPt3D(1, 1, 0));
    leader.arrowStyle = 4;
    qbDimLead leaderBack = roundTrip(leader);
    expectCurve(leaderBack);
    EXPECT_TRUE(leaderBack.points.empty());
    EXPECT_EQ(leaderBack.arrowStyle, 0);
}

// The hatch and then the text write into the same node. The existing attribute extra stays, x is
// overwritten by the text's 3, and the boundary child is appended after the existing one.
TEST(EntityXmlWrite, KeepsWhatTheNodeHeld) {
    XmlNode node(L"anything");
    node.SetProperty(L"extra", L"kept");
    node.SetProperty(L"x", L"old");
    node.children.emplace_back(L"first");
    qbHatch hatch;
    hatch.boundary.emplace_back(GeVecPt3D(1, 1, 0));
    hatch.toXmlNode(node);
    qbText text(3, 4, 0, L"");
    text.toXmlNode(node);
    EXPECT_EQ(node.GetProperty(L"extra"), L"kept");
    EXPECT_EQ(node.GetProperty(L"x"), L"3");
    EXPECT_FALSE(node.HasProperty(L"text"));   // empty text: no attribute
    EXPECT_FALSE(node.HasProperty(L"group"));  // no layer: no attribute
    ASSERT_EQ(node.children.size(), 2u);
    EXPECT_EQ(node.children[0].name, L"first");
    EXPECT_EQ(node.children[1].name, L"boundaryPoint");
}

TEST(EntityXmlRead, AbsentOrUnreadableAttributesKeepTheMembers) {
    // Every member set here has an attribute that is empty, unreadable or missing in the node,
    // except the colour bytes and the position x.
    qbText text(1, 2, 0, L"keep");
    text.layer = L"layer";
    text.color.Set(1, 2, 3, 128);
    text.color.SetIndex(5);
    XmlNode node;
    node.SetProperty(L"color", L"10,20,30");
    node.SetProperty(L"text", L"");
    node.SetProperty(L"group", L"");
    // " 12.5mm" reads as 12.5, with the leading space and trailing letters accepted; "mm" has no
    // number, so y keeps 2. "2.9" read into the integer alignment gives 2.
    node.SetProperty(L"x", L" 12.5mm");
    node.SetProperty(L"y", L"mm");
    node.SetProperty(L"hAlignment", L"2.9");
    node.SetProperty(L"X", L"99");  // names match exactly
    text.fromXmlNode(node);
    EXPECT_EQ(text.color.r, 10);
    EXPECT_EQ(text.color.g, 20);
    EXPECT_EQ(text.color.b, 30);
    EXPECT_EQ(text.color.a, 128);
    EXPECT_EQ(text.color.GetIndex(), 5);
    EXPECT_EQ(text.text, L"keep");
    EXPECT_EQ(text.layer, L"layer");
    EXPECT_EQ(text.position.x, 12.5);
    EXPECT_EQ(text.position.y, 2);
    EXPECT_EQ(text.hAlignment, 2);
    // 100 is qbText's default drawingScale, untouched because the node has no such attribute.
    EXPECT_EQ(text.drawingScale, 100);
}

// Malformed values from a file are skipped: nothing throws out of the reader.
TEST(EntityXmlRead, MalformedValuesAreSkipped) {
    // A colour list that does not read leaves the bytes and alpha as they were. Unreadable,
    // overflowing (1e999) and out-of-int-range values each keep the member's default.
    qbLine line;
    XmlNode node;
    node.SetProperty(L"color", L"red,,0x10,1e400");
    node.SetProperty(L"drawingScale", L"fifty");
    node.SetProperty(L"x1", L"1e999");
    node.SetProperty(L"curveStyle", L"99999999999999999999");
    EXPECT_NO_THROW(line.fromXmlNode(node));
    EXPECT_EQ(line.color.r, 0);
    EXPECT_EQ(line.color.a, 255);
    EXPECT_EQ(line.drawingScale, 100);
    EXPECT_EQ(line.startPoint.x, 0);
    EXPECT_EQ(line.curveStyle, 1);
}

TEST(EntityXmlRead, ArcIsThreePointAndHatchDataAppend) {
    // Reading even an empty node marks the arc as three-point, though it was built by angles.
    qbArc2d arc(0, 0, 5, 10, 20);
    XmlNode empty;
    arc.fromXmlNode(empty);
    EXPECT_TRUE(arc.isThreePoint);

    // Reading appends to the existing boundary rather than replacing it. Only children named
    // boundaryPoint count, and missing coordinates read as 0.
    qbHatch hatch;
    hatch.boundary.emplace_back(GeVecPt3D(7, 7, 7));
    XmlNode node;
    XmlNode a(L"boundaryPoint");
    a.SetProperty(L"x1", L"1");
    a.SetProperty(L"y1", L"2");
    XmlNode b(L"boundaryPoint");
    b.SetProperty(L"y2", L"4");
    XmlNode other(L"somethingElse");
    other.SetProperty(L"x1", L"9");
    node.children = {a, other, b};
    hatch.fromXmlNode(node);
    ASSERT_EQ(hatch.boundary.size(), 3u);
    expectPoint(hatch.boundary[0].one, 7, 7, 7);
    expectPoint(hatch.boundary[1].one, 1, 2, 0);
    EXPECT_FALSE(hatch.boundary[1].hasTwo);
    // b has only y2, yet that is enough to set hasTwo, with its "one" left at the origin.
    EXPECT_TRUE(hatch.boundary[2].hasTwo);
    expectPoint(hatch.boundary[2].two, 0, 4, 0);
}

}  // namespace
