// Entity and curve operations: common properties, transform, extents,
// intersections, curve queries, offsets, splits and projections.
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "DunvaleCurveEntities.h"
#include "DunvaleEntityCurve.h"
#include "DunvalePolylines.h"
#include "cad/cad.h"
#include "os/codepage.h"

using bridge_test::expectPoint;
using bridge_test::HostTest;
using bridge_test::kEps;

namespace {

class EntityCurveTest : public HostTest {
 protected:
  // Adds a layer of that name to the working database.
  static void addLayer(const std::wstring& name) {
    // Because the helper uses ASSERT_EQ it has to return void; a failed assertion returns early
    // and skips the close calls.
    cad::LayerTable* table = nullptr;
    ASSERT_EQ(cad::host().workingDatabase()->getLayerTable(table, cad::OpenMode::Write),
              cad::Status::Ok);
    auto* record = new cad::LayerTableRecord();
    record->setName(os::to_gbk(name));
    ASSERT_EQ(table->add(record), cad::Status::Ok);
    record->close();
    table->close();
  }
  // It makes a line that is not in any database, at height z; the caller owns it and either frees
  // it or appends it.
  static DbObjectHandle line(double x0, double y0, double x1, double y1, double z = 0) {
    const double a[3] = {x0, y0, z}, b[3] = {x1, y1, z};
    return LineCreate(a, b);
  }
};

// Common properties ------------------------------------------------------------------

TEST_F(EntityCurveTest, CommonPropertiesOfAnAppendedEntity) {
  // The layer must exist first, since setting an unknown layer name is refused further down.
  addLayer(L"钢梁");
  ObjectIdHandle id = AppendEntityToCurDbs2(line(0, 0, 1, 0));
  ASSERT_NE(id, nullptr);
  // Passing true opens the entity for write, which the setters need.
  DbObjectHandle e = OpenDbEntity(id, true);
  ASSERT_NE(e, nullptr);

  EXPECT_TRUE(EntitySetColorIndex(e, 3));
  EXPECT_EQ(EntityColorIndex(e), 3);
  // indexValue keeps the packed form of index colour 3, so writing it back after the RGB colour
  // restores index 3.
  const unsigned indexValue = EntityColor(e);
  EXPECT_TRUE(EntitySetColor(e, cad::Color::fromRgb(10, 20, 30).value()));
  EXPECT_EQ(EntityColor(e), cad::Color::fromRgb(10, 20, 30).value());
  EXPECT_TRUE(EntitySetColor(e, indexValue));
  EXPECT_EQ(EntityColorIndex(e), 3);
  // Packed values that are no colour: unknown method, index 0 or with stray
  // bits, by layer with bits; refused and nothing changed.
  for (unsigned bad : {0x05000001u, 0x00000000u, 0x03000000u, 0x03000105u, 0x01000007u}) {
    EXPECT_FALSE(EntitySetColor(e, bad)) << std::hex << bad;
    EXPECT_EQ(EntityColorIndex(e), 3);
  }
  // Index 300 is outside the index range and is refused.
  EXPECT_FALSE(EntitySetColorIndex(e, 300));

  EXPECT_TRUE(EntitySetLayerName(e, L"钢梁"));
  wchar_t name[16];
  // A null buffer with size 0 returns the needed length: 3, two characters plus the terminator.
  EXPECT_EQ(EntityLayerName(e, nullptr, 0), 3);
  EXPECT_EQ(EntityLayerName(e, name, 3), 3);
  EXPECT_STREQ(name, L"钢梁");
  // A buffer of 2 is too small for that length, so nothing is returned and the call gives 0.
  EXPECT_EQ(EntityLayerName(e, name, 2), 0);
  EXPECT_FALSE(EntitySetLayerName(e, L"无此层"));
  EXPECT_FALSE(EntitySetLayerName(e, nullptr));  // the empty name names no layer

  // Layer by id: the id cell of one entity's layer moves another one there.
  ObjectIdHandle layer = EntityLayerId(e);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(EntitySetLayerName(e, L"0"));
  EXPECT_TRUE(EntitySetLayerId(e, layer));
  EXPECT_EQ(EntityLayerName(e, name, 16), 3);
  EXPECT_STREQ(name, L"钢梁");
  FreeObjectId(layer);

  EXPECT_TRUE(EntitySetLineTypeName(e, L"Continuous"));
  // "Continuous" has 10 characters plus the terminator, giving 11.
  EXPECT_EQ(EntityLineTypeName(e, name, 16), 11);
  EXPECT_STREQ(name, L"Continuous");
  ObjectIdHandle linetype = EntityLineTypeId(e);
  EXPECT_TRUE(EntitySetLineTypeId(e, linetype));
  FreeObjectId(linetype);

  EXPECT_TRUE(EntitySetLineTypeScale(e, 2.5));
  EXPECT_DOUBLE_EQ(EntityLineTypeScale(e), 2.5);
  EXPECT_TRUE(EntityVisibility(e));
  EXPECT_TRUE(EntitySetVisibility(e, false));
  EXPECT_FALSE(EntityVisibility(e));
  // CloseDbObject returns 0 when it succeeds.
  EXPECT_EQ(CloseDbObject(e), 0);

  // Setters on an entity opened for read fail and change nothing.
  e = OpenDbEntity(id, false);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(EntitySetColorIndex(e, 5));
  EXPECT_EQ(EntityColorIndex(e), 3);
  EXPECT_EQ(CloseDbObject(e), 0);
  cad::host().clearErrors();  // the refused setter is recorded as misuse
  FreeObjectId(id);
}

// Transform, extents, drawing, explode -----------------------------------------------------

TEST_F(EntityCurveTest, TransformByMovesTheLine) {
  DbObjectHandle l = line(0, 0, 1, 0);
  const double v[3] = {10, 0, 0};
  // CreateMatrix(nullptr) makes a matrix, and the translation setter returns the handle it was
  // given, which is freed at the end.
  MatrixHandle m = MatrixSetToTranslation(CreateMatrix(nullptr), v);
  EXPECT_TRUE(EntityTransformBy(l, m));
  double p[3];
  LineStartPoint(l, p);
  expectPoint(p, 10, 0, 0);
  LineEndPoint(l, p);
  expectPoint(p, 11, 0, 0);
  // A null matrix is refused.
  EXPECT_FALSE(EntityTransformBy(l, nullptr));
  FreeMatrix(m);
  FreeDbObject(l);
}

TEST_F(EntityCurveTest, GeomExtentsWrittenOnlyOnSuccess) {
  const double c[3] = {1, 2, 0}, z[3] = {0, 0, 1};
  DbObjectHandle circle = CircleCreate2(c, z, 3);
  double lo[3], hi[3];
  // The circle of radius 3 about (1,2) gives the box from (-2,-1) to (4,5).
  ASSERT_TRUE(EntityGeomExtents(circle, lo, hi));
  expectPoint(lo, -2, -1, 0, 1e-6);
  expectPoint(hi, 4, 5, 0, 1e-6);
  FreeDbObject(circle);

  // An unbounded construction line has no extents.
  DbObjectHandle xline = XlineCreate();
  double keep[3] = {7, 7, 7}, keep2[3] = {8, 8, 8};
  EXPECT_FALSE(EntityGeomExtents(xline, keep, keep2));
  expectPoint(keep, 7, 7, 7);
  expectPoint(keep2, 8, 8, 8);
  FreeDbObject(xline);
}

// Recorder counts polyline calls only; every other draw call falls to the base DrawContext.
struct Recorder : cad::DrawContext {
  int polylines = 0;
  void polyline(const std::vector<cad::Point3>&, bool) override { ++polylines; }
};

TEST_F(EntityCurveTest, WorldDrawExplodeAndCoordinateSystems) {
  DbObjectHandle l = line(0, 0, 1, 0);
  Recorder rec;
  // Drawing a line reaches the context with at least one polyline.
  EXPECT_TRUE(EntityWorldDraw(l, &rec));
  EXPECT_GT(rec.polylines, 0);
  EXPECT_FALSE(EntityWorldDraw(l, nullptr));
  EXPECT_FALSE(EntityExplode(l));  // a line does not break further

  MatrixHandle ecs = EntityECS(l);
  MatrixHandle compound = EntityCompoundObjectTransform(l);
  MatrixHandle identity = CreateMatrix(nullptr);
  // For a free line in world coordinates, both matrices equal the identity.
  EXPECT_TRUE(MatrixIsEqual(ecs, identity));
  EXPECT_TRUE(MatrixIsEqual(compound, identity));
  FreeMatrix(ecs);
  FreeMatrix(compound);
  FreeMatrix(identity);
  FreeDbObject(l);

  DbObjectHandle pl = PolylineCreate1();
  const double a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {1, 1};
  PolylineAddVertexAt(pl, 0, a, 0, 0, 0);
  PolylineAddVertexAt(pl, 1, b, 1, 0, 0);
  PolylineAddVertexAt(pl, 2, c, 0, 0, 0);
  // Unlike the line, the three-vertex polyline can be broken into pieces.
  EXPECT_TRUE(EntityExplode(pl));
  FreeDbObject(pl);
}

// Intersections ---------------------------------------------------------------------------

TEST_F(EntityCurveTest, IntersectionOfCrossingLines) {
  DbObjectHandle a = line(0, 0, 2, 2), b = line(0, 2, 2, 0);
  double* points = nullptr;
  int count = 0;
  // Mode 0 finds the single crossing at (1,1).
  ASSERT_TRUE(EntityIntersectWith1(a, b, 0, &points, &count));
  ASSERT_EQ(count, 1);
  expectPoint(points, 1, 1, 0);
  // FreePointArray frees the point array that the intersection allocated.
  FreePointArray(points);
  FreeDbObject(a);
  FreeDbObject(b);
}

TEST_F(EntityCurveTest, ParallelLinesGiveFalseAndWriteNothing) {
  DbObjectHandle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1);
  double sentinel = 0;
  double* points = &sentinel;
  int count = -7;
  // No mode makes parallel lines meet, and each failure leaves both out-parameters as they were.
  for (int mode : {0, 1, 2, 3}) {
    EXPECT_FALSE(EntityIntersectWith1(a, b, mode, &points, &count)) << mode;
    EXPECT_EQ(points, &sentinel);
    EXPECT_EQ(count, -7);
  }
  FreeDbObject(a);
  FreeDbObject(b);
}

TEST_F(EntityCurveTest, IntersectionModesExtendTheRightEntity) {
  // `shortLine` stops before x = 2; `crossing` passes through (2, 0).
  struct Case {
    int mode;
    bool found;
  } const cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {7, false}, {-1, false}};
  DbObjectHandle shortLine = line(0, 0, 1, 0), crossing = line(2, -1, 2, 1);
  for (const Case& c : cases) {
    double* points = nullptr;
    int count = 0;
    EXPECT_EQ(EntityIntersectWith1(shortLine, crossing, c.mode, &points, &count), c.found)
        << "mode " << c.mode;
    if (c.found) {
      ASSERT_EQ(count, 1);
      expectPoint(points, 2, 0, 0);
      FreePointArray(points);
    }
    // The other way round, mode 2 extends the short line.
    points = nullptr;
    // With the arguments swapped, mode 2 or 3 extends shortLine, which is now the second argument.
    const bool reversed = EntityIntersectWith1(crossing, shortLine, c.mode, &points, &count);
    EXPECT_EQ(reversed, c.mode == 2 || c.mode == 3) << "reversed mode " << c.mode;
    // The array is freed only when the call allocated one.
    if (reversed) FreePointArray(points);
  }
  FreeDbObject(shortLine);
  FreeDbObject(crossing);
}

TEST_F(EntityCurveTest, ProjectedIntersectionOfSkewLines) {
  // Line b lies at z = 5, so in space the two lines cross at no point.
  DbObjectHandle a = line(0, 0, 2, 2, 0), b = line(0, 2, 2, 0, 5);
  double* points = nullptr;
  int count = 0;
  EXPECT_FALSE(EntityIntersectWith1(a, b, 0, &points, &count));
  const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  // Projected along z onto the plane through the origin, the two lines meet at (1,1,0).
  ASSERT_TRUE(EntityIntersectWith2(a, b, 0, origin, z, &points, &count));
  ASSERT_EQ(count, 1);
  expectPoint(points, 1, 1, 0);
  FreePointArray(points);
  FreeDbObject(a);
  FreeDbObject(b);
}

// Curve queries ---------------------------------------------------------------------------

TEST_F(EntityCurveTest, LineParametersPointsAndDerivatives) {
  // A line's parameter equals the distance from its start, so the end parameter is 4 and parameter
  // 1 is the point (1,0,0).
  DbObjectHandle l = line(0, 0, 4, 0);
  double v = -1, p[3];
  EXPECT_TRUE(CurveStartParam(l, &v));
  EXPECT_DOUBLE_EQ(v, 0);
  EXPECT_TRUE(CurveEndParam(l, &v));
  EXPECT_DOUBLE_EQ(v, 4);
  EXPECT_TRUE(CurveStartPoint(l, p));
  expectPoint(p, 0, 0, 0);
  EXPECT_TRUE(CurveEndPoint(l, p));
  expectPoint(p, 4, 0, 0);
  EXPECT_TRUE(CurvePointAtParam(l, 1, p));
  expectPoint(p, 1, 0, 0);
  const double on[3] = {3, 0, 0};
  EXPECT_TRUE(CurveParamAtPoint(l, on, &v));
  EXPECT_NEAR(v, 3, kEps);
  EXPECT_TRUE(CurveDistAtParam(l, 2, &v));
  EXPECT_NEAR(v, 2, kEps);
  EXPECT_TRUE(CurveParamAtDist(l, 2.5, &v));
  EXPECT_NEAR(v, 2.5, kEps);
  EXPECT_TRUE(CurveDistAtPoint(l, on, &v));
  EXPECT_NEAR(v, 3, kEps);
  EXPECT_TRUE(CurvePointAtDist(l, 1.5, p));
  expectPoint(p, 1.5, 0, 0);
  EXPECT_TRUE(CurveFirstDeriv1(l, 1, p));
  EXPECT_NEAR(p[0], 1, kEps);
  EXPECT_TRUE(CurveFirstDeriv2(l, on, p));
  EXPECT_NEAR(p[0], 1, kEps);
  // A straight line has a zero second derivative.
  EXPECT_TRUE(CurveSecondDeriv1(l, 1, p));
  expectPoint(p, 0, 0, 0);
  // Only the success of this call is checked.
  EXPECT_TRUE(CurveSecondDeriv2(l, on, p));
  EXPECT_FALSE(CurveIsClosed(l));
  EXPECT_FALSE(CurveIsPeriodic(l));
  EXPECT_TRUE(CurveIsPlanar(l));

  // Failures leave the out-parameters alone.
  double keep[3] = {9, 9, 9};
  // Parameter 10 lies past the end parameter 4, so the call fails.
  EXPECT_FALSE(CurvePointAtParam(l, 10, keep));
  expectPoint(keep, 9, 9, 9);
  const double off[3] = {1, 1, 0};
  double keepValue = 9;
  EXPECT_FALSE(CurveParamAtPoint(l, off, &keepValue));
  EXPECT_EQ(keepValue, 9);
  FreeDbObject(l);
}

TEST_F(EntityCurveTest, ClosestPointsWithAndWithoutExtension) {
  DbObjectHandle l = line(0, 0, 1, 0);
  const double given[3] = {3, 1, 0};
  double p[3];
  // Without extension the closest point stays on the segment, at its end (1,0,0); with extension
  // it is the foot of the perpendicular, (3,0,0).
  EXPECT_TRUE(CurveClosestPointTo1(l, given, p, false));
  expectPoint(p, 1, 0, 0);
  EXPECT_TRUE(CurveClosestPointTo1(l, given, p, true));
  expectPoint(p, 3, 0, 0);
  // Seen along a slanted direction in the plane: the point reached along it.
  const double above[3] = {0.5, 2, 5}, down[3] = {0, 0, -1};
  // Looking along -z from (0.5, 2, 5), the point reached on the line is (0.5,0,0).
  EXPECT_TRUE(CurveClosestPointTo2(l, above, down, p, false));
  expectPoint(p, 0.5, 0, 0);
  FreeDbObject(l);
}

TEST_F(EntityCurveTest, CircleAreaPlaneAndClosure) {
  const double c[3] = {0, 0, 2}, z[3] = {0, 0, 1};
  DbObjectHandle circle = CircleCreate2(c, z, 2);
  double area = 0;
  EXPECT_TRUE(CurveArea(circle, &area));
  // A circle of radius 2 has area 4π.
  EXPECT_NEAR(area, 4 * 3.141592653589793, 1e-9);
  double point[3], normal[3];
  EXPECT_TRUE(CurvePlane(circle, point, normal));
  EXPECT_NEAR(point[2], 2, kEps);
  expectPoint(normal, 0, 0, 1);
  EXPECT_TRUE(CurveIsClosed(circle));
  EXPECT_TRUE(CurveIsPeriodic(circle));
  FreeDbObject(circle);

  // A three-dimensional polyline off any plane has none.
  const double v[] = {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 3};
  DbObjectHandle p3 = Polyline3dCreate2(0, v, 4, false);
  double keep[3] = {5, 5, 5};
  EXPECT_FALSE(CurvePlane(p3, keep, normal));
  expectPoint(keep, 5, 5, 5);
  EXPECT_FALSE(CurveIsPlanar(p3));
  FreeDbObject(p3);
}

TEST_F(EntityCurveTest, ExtendToParameterAndPoint) {
  DbObjectHandle l = line(0, 0, 1, 0);
  // Since a parameter is a distance, extending to parameter 3 moves the end point to (3,0,0).
  EXPECT_TRUE(CurveExtend1(l, 3));
  double p[3];
  LineEndPoint(l, p);
  expectPoint(p, 3, 0, 0);
  const double to[3] = {-2, 0, 0};
  // With true, the start end is extended, moving the start point to (-2,0,0).
  EXPECT_TRUE(CurveExtend2(l, true, to));
  LineStartPoint(l, p);
  expectPoint(p, -2, 0, 0);
  FreeDbObject(l);
}

// New curves --------------------------------------------------------------------------------

TEST_F(EntityCurveTest, OffsetHandsOutNewCurves) {
  DbObjectHandle l = line(0, 0, 1, 0);
  DbObjectHandle* curves = nullptr;
  int count = 0;
  ASSERT_TRUE(CurveOffset(l, 1, &curves, &count));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(IsA(curves[0]), typeDbLine);
  double p[3];
  LineStartPoint(curves[0], p);
  expectPoint(p, 0, -1, 0);  // positive distances go to the right
  // FreeCurves frees each curve as well as the array.
  FreeCurves(curves, count);

  // A circle shrunk to nothing has no offset: nothing written.
  const double c[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  DbObjectHandle circle = CircleCreate2(c, z, 1);
  curves = nullptr;
  count = -1;
  // A distance of -2 on a circle of radius 1 leaves no curve, so the call fails.
  EXPECT_FALSE(CurveOffset(circle, -2, &curves, &count));
  EXPECT_EQ(curves, nullptr);
  EXPECT_EQ(count, -1);
  FreeDbObject(circle);
  FreeDbObject(l);
}

TEST_F(EntityCurveTest, SplitAtParametersAndPoints) {
  DbObjectHandle l = line(0, 0, 6, 0);
  // The parameters are given out of order, yet the pieces come back in order along the line,
  // ending at 2, 4 and 6.
  const double params[] = {4, 2};
  DbObjectHandle* curves = nullptr;
  int count = 0;
  ASSERT_TRUE(CurveSplit1(l, params, 2, &curves, &count));
  ASSERT_EQ(count, 3);
  double p[3];
  const double ends[] = {2, 4, 6};
  for (int i = 0; i < 3; ++i) {
    LineEndPoint(curves[i], p);
    expectPoint(p, ends[i], 0, 0);
  }
  // Kept curves: the array alone is freed.
  std::vector<DbObjectHandle> kept(curves, curves + count);
  // FreePointArray frees only the array, which leaves each curve for FreeDbObject.
  FreePointArray(curves);
  for (DbObjectHandle c : kept) FreeDbObject(c);

  const double at[] = {1, 0, 0};
  // Splitting at a single point gives two pieces; the first ends at (1,0,0).
  ASSERT_TRUE(CurveSplit2(l, at, 1, &curves, &count));
  ASSERT_EQ(count, 2);
  LineEndPoint(curves[0], p);
  expectPoint(p, 1, 0, 0);
  FreeCurves(curves, count);
  FreeDbObject(l);
}

TEST_F(EntityCurveTest, ProjectionsAndSpline) {
  const double a[3] = {0, 0, 3}, b[3] = {2, 0, 5};
  DbObjectHandle l = LineCreate(a, b);
  const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  DbObjectHandle projected = nullptr;
  // An orthogonal projection onto the z = 0 plane drops the heights, giving the line from (0,0,0)
  // to (2,0,0).
  ASSERT_TRUE(CurveOrthoProjected(l, origin, z, &projected));
  double p[3];
  CurveStartPoint(projected, p);
  expectPoint(p, 0, 0, 0);
  CurveEndPoint(projected, p);
  expectPoint(p, 2, 0, 0);
  FreeDbObject(projected);

  const double slant[3] = {1, 0, -1};
  // Along the direction (1,0,-1), the start (0,0,3) moves 3 in x while dropping 3 in z, reaching
  // (3,0,0).
  ASSERT_TRUE(CurveProjected(l, origin, z, slant, &projected));
  CurveStartPoint(projected, p);
  expectPoint(p, 3, 0, 0);
  FreeDbObject(projected);

  DbObjectHandle spline = nullptr;
  ASSERT_TRUE(CurveToSpline(l, &spline));
  EXPECT_EQ(IsA(spline), typeDbSpline);
  CurveStartPoint(spline, p);
  expectPoint(p, 0, 0, 3);
  CurveEndPoint(spline, p);
  expectPoint(p, 2, 0, 5);
  DbObjectHandle copy = nullptr;
  ASSERT_TRUE(CurveToSpline(spline, &copy));
  // Converting a spline still gives a new object, not the same handle.
  EXPECT_NE(copy, spline);
  FreeDbObject(copy);
  FreeDbObject(spline);
  FreeDbObject(l);

  // An arc becomes a spline that follows it; an unbounded line has none.
  DbObjectHandle arc = ArcCreate2(origin, 2, 0, 3.141592653589793);
  ASSERT_TRUE(CurveToSpline(arc, &spline));
  double param = 0, mid[3];
  ASSERT_TRUE(CurveEndParam(spline, &param));
  ASSERT_TRUE(CurvePointAtParam(spline, param / 2, mid));
  expectPoint(mid, 0, 2, 0, 1e-3);
  FreeDbObject(spline);
  FreeDbObject(arc);
  DbObjectHandle xline = XlineCreate();
  spline = nullptr;
  // A construction line has no spline, and spline stays null.
  EXPECT_FALSE(CurveToSpline(xline, &spline));
  EXPECT_EQ(spline, nullptr);
  FreeDbObject(xline);
}

}  // namespace
