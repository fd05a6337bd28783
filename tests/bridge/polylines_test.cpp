// Lightweight, two- and three-dimensional polylines and multilines.
#include <cmath>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "DunvaleDatabase.h"
#include "DunvaleEntityCurve.h"
#include "DunvaleObjects.h"
#include "DunvalePolylines.h"
#include "cad/cad.h"

using bridge_test::expectPoint;
using bridge_test::HostTest;
using bridge_test::kEps;
using bridge_test::kPi;

namespace {

class PolylinesTest : public HostTest {
 protected:
  // (0,0) -> (2,0) straight, -> (2,2) a half circle to the left, -> (0,2).
  static DbObjectHandle sample() {
    DbObjectHandle p = PolylineCreate2(4);
    const double v[][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const double bulges[] = {0, 1, 0, 0};
    for (unsigned i = 0; i < 4; ++i) EXPECT_TRUE(PolylineAddVertexAt(p, i, v[i], bulges[i], 0, 0));
    return p;
  }
};

// Each vertex is appended at index PolylineNumVerts(p), the current end, so an index equal to the
// count is accepted and adds the vertex last.
TEST_F(PolylinesTest, AppendedVerticesComeBackInOrder) {
  DbObjectHandle p = PolylineCreate1();
  const double v[][2] = {{0, 0}, {1, 0}, {1, 1}, {5, 5}};
  for (unsigned i = 0; i < 4; ++i)
    ASSERT_TRUE(PolylineAddVertexAt(p, PolylineNumVerts(p), v[i], 0, 0, 0));
  // Inserting before index 1; past the count is refused.
  const double first[2] = {-1, 0};
  // Index 1 lies inside the polyline, so the vertices from 1 on move up one place:
  // {0,0},{-1,0},{1,0},{1,1},{5,5}.
  EXPECT_TRUE(PolylineAddVertexAt(p, 1, first, 0, 0, 0));
  // The count is 5 at this point, so index 9 lies past it; the refusal leaves the count at 5, as
  // the next line checks.
  EXPECT_FALSE(PolylineAddVertexAt(p, 9, first, 0, 0, 0));
  ASSERT_EQ(PolylineNumVerts(p), 5u);
  const double expected[][2] = {{0, 0}, {-1, 0}, {1, 0}, {1, 1}, {5, 5}};
  for (int i = 0; i < 5; ++i) {
    double q[3];
    // The last argument true asks for the 3-D point; the elevation was never set, so z is 0 here.
    ASSERT_TRUE(PolylineGetPointAt(p, i, q, true));
    expectPoint(q, expected[i][0], expected[i][1], 0);
  }
  // Sentinel values: a refused read must leave the output untouched, which the final expectPoint
  // checks after index 5 (equal to the count) and index -1.
  double keep[3] = {7, 7, 7};
  EXPECT_FALSE(PolylineGetPointAt(p, 5, keep, true));
  EXPECT_FALSE(PolylineGetPointAt(p, -1, keep, true));
  expectPoint(keep, 7, 7, 7);
  FreeDbObject(p);
}

// The false/true flag selects plane coordinates or coordinates lifted by the elevation, for
// points, line segments and arc segments alike.
TEST_F(PolylinesTest, PlaneCoordinatesIgnoreTheElevation) {
  DbObjectHandle p = sample();
  PolylineSetElevation(p, 5);
  EXPECT_DOUBLE_EQ(PolylineElevation(p), 5);
  double q[3];
  ASSERT_TRUE(PolylineGetPointAt(p, 1, q, false));
  expectPoint(q, 2, 0, 0);
  ASSERT_TRUE(PolylineGetPointAt(p, 1, q, true));
  expectPoint(q, 2, 0, 5);

  double a[3], b[3];
  ASSERT_TRUE(PolylineLineSegAt(p, 0, a, b, false));
  expectPoint(a, 0, 0, 0);
  expectPoint(b, 2, 0, 0);
  ASSERT_TRUE(PolylineLineSegAt(p, 0, a, b, true));
  expectPoint(b, 2, 0, 5);

  double c[3], n[3], r = 0, sa = 0, ea = 0;
  // Segment 1 runs from (2,0) to (2,2) with bulge 1, a half circle on a chord of length 2, so the
  // centre is the chord's midpoint (2,1) and the radius is 1.
  ASSERT_TRUE(PolylineArcSegAt(p, 1, c, n, &r, &sa, &ea, false));
  expectPoint(c, 2, 1, 0);
  expectPoint(n, 0, 0, 1);
  EXPECT_NEAR(r, 1, kEps);
  // Example: sa = 3π/2 and ea = π/2 give ea - sa = -π, and adding 2π brings the span to π.
  const double span = ea > sa ? ea - sa : ea - sa + 2 * kPi;  // angles are normalised
  EXPECT_NEAR(span, kPi, 1e-9);
  // With the elevation flag the centre is lifted to z 5 like the vertices.
  ASSERT_TRUE(PolylineArcSegAt(p, 1, c, n, &r, &sa, &ea, true));
  expectPoint(c, 2, 1, 5);
  FreeDbObject(p);
}

TEST_F(PolylinesTest, SegmentsFlagsAndWidths) {
  DbObjectHandle p = sample();
  EXPECT_EQ(PolylineSegType(p, 0), 0);  // line
  EXPECT_EQ(PolylineSegType(p, 1), 1);  // arc
  EXPECT_EQ(PolylineSegType(p, 3), 4);  // open: no closing segment
  // A negative index gets the same code 4 as the missing closing segment.
  EXPECT_EQ(PolylineSegType(p, -2), 4);
  EXPECT_FALSE(PolylineIsOnlyLines(p));
  EXPECT_TRUE(PolylineHasBulges(p));
  // Zeroing the only non-zero bulge turns the arc into a line, so IsOnlyLines flips to true.
  EXPECT_TRUE(PolylineSetBulgeAt(p, 1, 0));
  EXPECT_TRUE(PolylineIsOnlyLines(p));
  const double moved[2] = {3, 0};
  // SetPointAt takes a 2-D point; the vertex keeps its index, so reading index 1 back gives (3,0).
  EXPECT_TRUE(PolylineSetPointAt(p, 1, moved));
  double q[3];
  PolylineGetPointAt(p, 1, q, false);
  expectPoint(q, 3, 0, 0);

  EXPECT_FALSE(PolylineHasWidth(p));
  double w = -1;
  // With every width still 0 the polyline counts as having a constant width, reported as 0.
  EXPECT_TRUE(PolylineGetConstantWidth(p, &w));
  EXPECT_DOUBLE_EQ(w, 0);
  EXPECT_TRUE(PolylineSetWidthsAt(p, 0, 1, 2));
  EXPECT_TRUE(PolylineHasWidth(p));
  double s = 0, e = 0;
  EXPECT_TRUE(PolylineGetWidthsAt(p, 0, &s, &e));
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(e, 2);
  w = -1;
  // Segment 0 now runs from width 1 to 2, so no constant width exists; the call fails and leaves w
  // at its sentinel -1.
  EXPECT_FALSE(PolylineGetConstantWidth(p, &w));
  EXPECT_EQ(w, -1);
  // Setting a constant width overrides the per-segment widths, so the constant-width query
  // succeeds again.
  EXPECT_TRUE(PolylineSetConstantWidth(p, 0.5));
  EXPECT_TRUE(PolylineGetConstantWidth(p, &w));
  EXPECT_DOUBLE_EQ(w, 0.5);
  // Index 9 is past the four vertices, so the width write is refused.
  EXPECT_FALSE(PolylineSetWidthsAt(p, 9, 1, 1));

  EXPECT_FALSE(PolylineIsClosed(p));
  PolylineSetClosed(p, true);
  EXPECT_TRUE(PolylineIsClosed(p));
  EXPECT_TRUE(PolylineSetPlinegen(p, true));
  EXPECT_TRUE(PolylineHasPlinegen(p));
  EXPECT_TRUE(PolylineSetThickness(p, 3));
  EXPECT_DOUBLE_EQ(PolylineThickness(p), 3);
  const double down[3] = {0, 0, -1};
  EXPECT_TRUE(PolylineSetNormal(p, down));
  PolylineNormal(p, q);
  expectPoint(q, 0, 0, -1);

  // With true and 2 the first two vertices are kept (count 4 to 2); with false the vertices are
  // all dropped.
  PolylineReset(p, true, 2);
  EXPECT_EQ(PolylineNumVerts(p), 2u);
  PolylineReset(p, false, 0);
  EXPECT_EQ(PolylineNumVerts(p), 0u);
  FreeDbObject(p);
}

TEST_F(PolylinesTest, ConvertToAndFromATwoDimensionalPolyline) {
  DbObjectHandle p = sample();
  PolylineSetElevation(p, 2);
  DbObjectHandle p2 = nullptr;
  // This polyline is in no database, and the id-taking conversion (true) fails for it, leaving p2
  // null; the later test does it on a polyline opened from the database.
  EXPECT_FALSE(PolylineConvertTo(p, &p2, true));
  EXPECT_EQ(p2, nullptr);
  // The copy must keep the arc: both lengths come from the distance at the end parameter, 2 + π +
  // 2 for the sample.
  ASSERT_TRUE(PolylineConvertTo(p, &p2, false));
  EXPECT_EQ(IsA(p2), typeDb2dPolyline);
  double length = 0, length2 = 0, end = 0;
  CurveEndParam(p, &end);
  CurveDistAtParam(p, end, &length);
  CurveEndParam(p2, &end);
  CurveDistAtParam(p2, end, &length2);
  EXPECT_NEAR(length, length2, 1e-9);
  EXPECT_DOUBLE_EQ(Polyline2dElevation(p2), 2);

  DbObjectHandle back = PolylineCreate1();
  // p2 is not in a database either, so converting back with the id flag fails just like the
  // forward case.
  EXPECT_FALSE(PolylineConvertFrom(back, p2, true));
  ASSERT_TRUE(PolylineConvertFrom(back, p2, false));
  ASSERT_EQ(PolylineNumVerts(back), 4u);
  EXPECT_DOUBLE_EQ(PolylineElevation(back), 2);
  double c[3], n[3], r = 0, sa = 0, ea = 0;
  ASSERT_TRUE(PolylineArcSegAt(back, 1, c, n, &r, &sa, &ea, false));
  expectPoint(c, 2, 1, 0);
  EXPECT_NEAR(r, 1, kEps);
  double q[3];
  // Vertex 3 read with the elevation flag gives z = 2, the elevation carried through both
  // conversions.
  PolylineGetPointAt(back, 3, q, true);
  expectPoint(q, 0, 2, 2);
  FreeDbObject(back);
  FreeDbObject(p2);
  FreeDbObject(p);
}

// Widths are set on segment 1 only and a colour index of 3, so the round trip can show that both
// survive in each direction.
TEST_F(PolylinesTest, ConversionsKeepWidthsAndCanTakeOverTheId) {
  DbObjectHandle p = sample();
  ASSERT_TRUE(PolylineSetWidthsAt(p, 1, 0.5, 1.5));
  EntitySetColorIndex(p, 3);
  ObjectIdHandle id = AppendEntityToCurDbs2(p);
  ASSERT_NE(id, nullptr);
  // The entity must be reopened from its id; the conversion below works on the handle opened from
  // the database.
  p = OpenDbEntity(id, true);
  ASSERT_NE(p, nullptr);
  DbObjectHandle p2 = nullptr;
  ASSERT_TRUE(PolylineConvertTo(p, &p2, true));
  // The 2-D polyline now answers to the id, with the widths and colour.
  ObjectIdHandle id2 = DbObjectId(p2);
  EXPECT_TRUE(ObjectIdEqual(id, id2));
  FreeObjectId(id2);
  EXPECT_EQ(EntityColorIndex(p2), 3);
  EXPECT_EQ(CloseDbObject(p2), 0);
  FreeDbObject(p);  // out of the database now
  DbObjectHandle reopened = OpenDbEntity(id, true);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(IsA(reopened), typeDb2dPolyline);

  // And back: a new lightweight polyline takes the id again.
  DbObjectHandle back = PolylineCreate1();
  // Mirrors the forward step: back takes the id, so reopened leaves the database and is freed
  // rather than closed.
  ASSERT_TRUE(PolylineConvertFrom(back, reopened, true));
  FreeDbObject(reopened);
  double sw = 0, ew = 0;
  ASSERT_TRUE(PolylineGetWidthsAt(back, 1, &sw, &ew));
  EXPECT_DOUBLE_EQ(sw, 0.5);
  EXPECT_DOUBLE_EQ(ew, 1.5);
  // Segment 0 was never given widths, so its start width reads 0 after both conversions.
  ASSERT_TRUE(PolylineGetWidthsAt(back, 0, &sw, &ew));
  EXPECT_DOUBLE_EQ(sw, 0);
  EXPECT_EQ(CloseDbObject(back), 0);
  // Opened for read only to check that the id now names a lightweight polyline with the four
  // vertices.
  DbObjectHandle last = OpenDbEntity(id, false);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(IsA(last), typeDbPolyline);
  EXPECT_EQ(PolylineNumVerts(last), 4u);
  CloseDbObject(last);
  FreeObjectId(id);
  // Neither conversion records a host error, unlike the refused appends in the test below, which
  // clear them.
  EXPECT_TRUE(cad::host().errors().empty());
}

TEST_F(PolylinesTest, TwoDimensionalPolylineFromArrays) {
  // Three vertices whose z of 9 is not used: the end point below has z 1, the elevation argument.
  const double v[] = {0, 0, 9, 2, 0, 9, 2, 2, 9};
  // Without bulges the segments are straight.
  DbObjectHandle p = Polyline2dCreate2(0, v, 3, 1, false, 0.5, 0.5, nullptr);
  double end = 0, length = 0;
  ASSERT_TRUE(CurveEndParam(p, &end));
  ASSERT_TRUE(CurveDistAtParam(p, end, &length));
  EXPECT_NEAR(length, 4, 1e-9);
  double q[3];
  CurveEndPoint(p, q);
  expectPoint(q, 2, 2, 1);  // z is the elevation
  EXPECT_DOUBLE_EQ(Polyline2dDefaultStartWidth(p), 0.5);
  EXPECT_DOUBLE_EQ(Polyline2dDefaultEndWidth(p), 0.5);
  FreeDbObject(p);

  const double bulges[] = {1, 0, 0};
  // Bulge 1 on the first vertex makes the segment (0,0)-(2,0) a half circle of radius 1, length π,
  // plus the straight 2.
  p = Polyline2dCreate2(0, v, 3, 0, false, 0, 0, bulges);
  ASSERT_TRUE(CurveEndParam(p, &end));
  ASSERT_TRUE(CurveDistAtParam(p, end, &length));
  EXPECT_NEAR(length, kPi + 2, 1e-9);
  FreeDbObject(p);
}

TEST_F(PolylinesTest, TwoDimensionalPolylineProperties) {
  DbObjectHandle p = Polyline2dCreate1();
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1, 0};
  EXPECT_TRUE(Polyline2dAppendVertex1(p, a));
  EXPECT_TRUE(Polyline2dAppendVertex1(p, b));
  ObjectIdHandle vertex = nullptr;
  EXPECT_TRUE(Polyline2dAppendVertex2(p, &vertex, c));
  // The loose polyline gives no real vertex id, yet a cell is still handed out and must be freed.
  ASSERT_NE(vertex, nullptr);  // a cell in every case: the null id off any database
  EXPECT_TRUE(ObjectIdEqual(vertex, nullObjectId));
  FreeObjectId(vertex);

  EXPECT_TRUE(Polyline2dMakeClosed(p));
  EXPECT_TRUE(CurveIsClosed(p));
  EXPECT_TRUE(Polyline2dMakeOpen(p));
  EXPECT_FALSE(CurveIsClosed(p));
  EXPECT_TRUE(Polyline2dSetType(p, 3));
  EXPECT_EQ(Polyline2dType(p), 3);
  // Straighten and ConvertToPolyType change the type; the spline fits leave it at 2.
  EXPECT_TRUE(Polyline2dStraighten(p));
  EXPECT_EQ(Polyline2dType(p), 0);
  EXPECT_TRUE(Polyline2dConvertToPolyType(p, 2));
  EXPECT_EQ(Polyline2dType(p), 2);
  EXPECT_TRUE(Polyline2dSplineFit1(p));
  EXPECT_TRUE(Polyline2dSplineFit2(p, 2, 8));
  EXPECT_EQ(Polyline2dType(p), 2);
  EXPECT_TRUE(Polyline2dSetDefaultStartWidth(p, 1));
  EXPECT_TRUE(Polyline2dSetDefaultEndWidth(p, 2));
  EXPECT_DOUBLE_EQ(Polyline2dDefaultStartWidth(p), 1);
  EXPECT_DOUBLE_EQ(Polyline2dDefaultEndWidth(p), 2);
  EXPECT_TRUE(Polyline2dSetThickness(p, 4));
  EXPECT_DOUBLE_EQ(Polyline2dThickness(p), 4);
  EXPECT_TRUE(Polyline2dSetElevation(p, 3));
  EXPECT_DOUBLE_EQ(Polyline2dElevation(p), 3);
  EXPECT_TRUE(Polyline2dSetLinetypeGeneration(p, true));
  EXPECT_TRUE(Polyline2dIsLinetypeGenerationOn(p));
  const double y[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
  // Polyline2dSetNormal returns a status, 0 on success; the zero vector gets a non-zero status and
  // the y normal stays, as read below.
  EXPECT_EQ(Polyline2dSetNormal(p, y), 0);
  EXPECT_NE(Polyline2dSetNormal(p, zero), 0);
  double n[3];
  Polyline2dNormal(p, n);
  expectPoint(n, 0, 1, 0);
  FreeDbObject(p);
}

TEST_F(PolylinesTest, AppendVertexToAPolylineInTheDatabaseHandsOutItsId) {
  const double v[] = {0, 0, 0, 1, 0, 0};
  // The created polyline is handed straight to the database; only the id cell comes back.
  ObjectIdHandle id = AppendEntityToCurDbs2(Polyline3dCreate2(0, v, 2, false));
  ASSERT_NE(id, nullptr);
  DbObjectHandle p = OpenDbEntity(id, true);
  ASSERT_NE(p, nullptr);
  const double c[3] = {1, 1, 1};
  ObjectIdHandle vertex = nullptr;
  ASSERT_TRUE(Polyline3dAppendVertex2(p, &vertex, c));
  ASSERT_NE(vertex, nullptr);
  EXPECT_FALSE(ObjectIdEqual(vertex, nullObjectId));
  // The polyline is closed before the vertex is opened from its id.
  EXPECT_EQ(CloseDbObject(p), 0);
  DbObjectHandle vo = OpenDbObject(vertex, false);
  ASSERT_NE(vo, nullptr);
  // The handed-out vertex id opens an object of kind cad::PolylineVertex.
  EXPECT_EQ(IsKindOf(vo, cad::PolylineVertex::desc()), 1);
  EXPECT_EQ(CloseDbObject(vo), 0);
  FreeObjectId(vertex);

  // Opened for read the append fails: false and a cell with the null id.
  p = OpenDbEntity(id, false);
  ASSERT_NE(p, nullptr);
  vertex = nullptr;
  // Even on failure a cell is written to vertex, holding the null id, so it still needs
  // FreeObjectId.
  EXPECT_FALSE(Polyline3dAppendVertex2(p, &vertex, c));
  ASSERT_NE(vertex, nullptr);
  EXPECT_TRUE(ObjectIdEqual(vertex, nullObjectId));
  FreeObjectId(vertex);
  EXPECT_FALSE(Polyline3dAppendVertex1(p, c));
  EXPECT_EQ(CloseDbObject(p), 0);
  cad::host().clearErrors();  // the refused appends are recorded as misuse
  FreeObjectId(id);
}

TEST_F(PolylinesTest, ThreeDimensionalPolyline) {
  const double v[] = {0, 0, 0, 1, 0, 1, 1, 1, 2};
  // Created closed with type 1; open/closed and the type are then flipped and read back.
  DbObjectHandle p = Polyline3dCreate2(1, v, 3, true);
  EXPECT_EQ(IsA(p), typeDb3dPolyline);
  EXPECT_EQ(Polyline3dType(p), 1);
  EXPECT_TRUE(CurveIsClosed(p));
  EXPECT_TRUE(Polyline3dMakeOpen(p));
  EXPECT_FALSE(CurveIsClosed(p));
  EXPECT_TRUE(Polyline3dMakeClosed(p));
  EXPECT_TRUE(Polyline3dStraighten(p));
  EXPECT_EQ(Polyline3dType(p), 0);
  EXPECT_TRUE(Polyline3dSetType(p, 2));
  EXPECT_TRUE(Polyline3dConvertToPolyType(p, 1));
  EXPECT_EQ(Polyline3dType(p), 1);
  EXPECT_TRUE(Polyline3dSplineFit1(p));
  EXPECT_TRUE(Polyline3dSplineFit2(p, 1, 4));
  const double d[3] = {5, 5, 5};
  EXPECT_TRUE(Polyline3dAppendVertex1(p, d));
  double q[3];
  // A polyline without vertices has no start point, so the call fails.
  DbObjectHandle empty = Polyline3dCreate1();
  EXPECT_FALSE(CurveStartPoint(empty, q));
  FreeDbObject(empty);
  FreeDbObject(p);
}

TEST_F(PolylinesTest, Multiline) {
  DbObjectHandle m = AcDbMlineCreate();
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {4, 4, 0};
  EXPECT_TRUE(AcDbMlineAppendSeg(m, a));
  EXPECT_TRUE(AcDbMlineAppendSeg(m, b));
  EXPECT_TRUE(AcDbMlineAppendSeg(m, c));
  EXPECT_EQ(AcDbMlineNumVertices(m), 3);
  double p[3];
  AcDbMlineVertexAt(m, 1, p);
  expectPoint(p, 4, 0, 0);
  AcDbMlineAxisAt(m, 0, p);
  // The axis at vertex 0 is the unit direction of the first segment, (0,0) to (4,0).
  expectPoint(p, 1, 0, 0);
  AcDbMlineMiterAt(m, 0, p);
  EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 1, 1e-9);
  double keep[3] = {7, 7, 7};
  // Index 9 is past the three vertices; the output keeps its sentinel.
  AcDbMlineVertexAt(m, 9, keep);
  expectPoint(keep, 7, 7, 7);

  const double moved[3] = {4, 5, 0};
  EXPECT_TRUE(AcDbMlineMoveVertexAt(m, 2, moved));
  // Removing the last segment writes out the removed vertex, the moved (4,5,0), and leaves two
  // vertices; c is then appended to restore three.
  EXPECT_TRUE(AcDbMlineRemoveLastSeg(m, p));
  expectPoint(p, 4, 5, 0);
  EXPECT_EQ(AcDbMlineNumVertices(m), 2);
  EXPECT_TRUE(AcDbMlineAppendSeg(m, c));

  EXPECT_TRUE(AcDbMlineSetJustification(m, 1));
  EXPECT_EQ(AcDbMlineJustification(m), 1);
  EXPECT_TRUE(AcDbMlineSetScale(m, 2));
  // Scale 0 is refused and the scale stays 2, as read on the next line.
  EXPECT_FALSE(AcDbMlineSetScale(m, 0));
  EXPECT_DOUBLE_EQ(AcDbMlineScale(m), 2);
  EXPECT_TRUE(AcDbMlineSetClosedMline(m, true));
  EXPECT_TRUE(AcDbMlineClosedMline(m));
  EXPECT_TRUE(AcDbMlineSetClosedMline(m, false));
  EXPECT_TRUE(AcDbMlineSetSupressStartCaps(m, true));
  EXPECT_TRUE(AcDbMlineSupressStartCaps(m));
  EXPECT_TRUE(AcDbMlineSetSupressEndCaps(m, true));
  EXPECT_TRUE(AcDbMlineSupressEndCaps(m));
  AcDbMlineNormal(m, p);
  expectPoint(p, 0, 0, 1);

  double point[3], normal[3];
  EXPECT_TRUE(AcDbMlineGetPlane(m, point, normal));
  expectPoint(normal, 0, 0, 1);
  EXPECT_TRUE(AcDbMlineGetParametersAt(m, 0));
  // Index 9 is past the vertices, so parameters are refused there.
  EXPECT_FALSE(AcDbMlineGetParametersAt(m, 9));
  // Without a style there are no elements to be near.
  const double given[3] = {2, -3, 0};
  EXPECT_FALSE(AcDbMlineGetClosestPointTo1(m, given, keep, false));
  expectPoint(keep, 7, 7, 7);
  // Scale and justification are put back to 1 and 0 before the multiline goes into the database,
  // where the closest-point checks run.
  EXPECT_TRUE(AcDbMlineSetScale(m, 1));
  EXPECT_TRUE(AcDbMlineSetJustification(m, 0));

  // In the database it gets the current style ("Standard": elements at +0.5
  // and -0.5 of the axis); its id cell names it.
  ObjectIdHandle id = AppendEntityToCurDbs2(m);
  ASSERT_NE(id, nullptr);
  m = OpenDbEntity(id, false);
  ASSERT_NE(m, nullptr);
  // The given point (2,-3) lies beside the first segment, which runs along x, so the closest point
  // keeps x = 2.
  EXPECT_TRUE(AcDbMlineGetClosestPointTo1(m, given, p, false));
  EXPECT_NEAR(p[0], 2, 1e-9);
  const double above[3] = {2, -3, 10}, down[3] = {0, 0, -1};
  double p2[3];
  // Looking from (2,-3,10) along -z reaches the same spot as the plain closest-point query.
  EXPECT_TRUE(AcDbMlineGetClosestPointTo2(m, above, down, p2, false));
  expectPoint(p2, p[0], p[1], p[2]);
  double lo[3], hi[3];
  EXPECT_TRUE(AcDbMlineGetGeomExtents(m, lo, hi));
  // The style comes back as a new cell, freed at the end, holding the working database's Standard
  // id.
  ObjectIdHandle style = AcDbMlineStyle(m);
  cad::ObjectId standard = cad::host().workingDatabase()->mlineStyleId("Standard");
  EXPECT_EQ(*static_cast<cad::ObjectId*>(style), standard);
  EXPECT_EQ(AcDbMlineElement(m, given), 1);  // the lower of the two elements
  // AcDbMlineList prints through the host; the last captured print must mention MLINE.
  AcDbMlineList(m);
  ASSERT_FALSE(prints().empty());
  EXPECT_NE(prints().back().find(L"MLINE"), std::wstring::npos);
  EXPECT_EQ(CloseDbObject(m), 0);
  m = OpenDbEntity(id, true);
  // Setting the same style needs a write open, hence the reopen.
  EXPECT_TRUE(AcDbMlineSetStyle(m, style));
  EXPECT_EQ(CloseDbObject(m), 0);
  FreeObjectId(style);
  FreeObjectId(id);
}

}  // namespace
