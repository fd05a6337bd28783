// Lines, arcs, circles, ellipses, points, construction lines, splines and
// faces: creation, getters and setters.
#include <cmath>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "DunvaleCurveEntities.h"
#include "DunvaleEntityCurve.h"
#include "cad/cad.h"

using bridge_test::expectPoint;
using bridge_test::HostTest;
using bridge_test::kEps;
using bridge_test::kPi;

namespace {

using CurveEntitiesTest = HostTest;

// Each create call is paired with the class descriptor that IsA must report for it, and every
// entity is freed after its check. The construction line is tested with IsKindOf against its class
// description instead, where a match returns 1.
TEST_F(CurveEntitiesTest, CreatedEntitiesHaveTheirClasses) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
  // Three fit points, (0,0,0), (1,1,0) and (2,0,0), are packed as x,y,z triples. The spline calls
  // below take the count 3, then the order 4, then the fit tolerance.
  const double fit[] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  struct Case {
    DbObjectHandle entity;
    ClassDescriptor type;
  } const cases[] = {
      {LineCreate(o, x), typeDbLine},          {ArcCreate1(), typeDbArc},
      {ArcCreate2(o, 1, 0, 1), typeDbArc},      {ArcCreate3(o, z, 1, 0, 1), typeDbArc},
      {CircleCreate1(), typeDbCircle},         {CircleCreate2(o, z, 1), typeDbCircle},
      {EllipseCreate(o, z, x, 0.5), typeDbEllipse}, {PointCreate1(), typeDbPoint},
      {PointCreate2(y), typeDbPoint},          {SplineCreate1(fit, 3, 4, 0), typeDbSpline},
      {SplineCreate2(fit, 3, x, x, 4, 0), typeDbSpline}, {FaceCreate1(), typeDbFace},
      {FaceCreate2(o, x, y, z), typeDbFace},    {FaceCreate3(o, x, y), typeDbFace},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.entity, nullptr);
    EXPECT_EQ(IsA(c.entity), c.type);
    FreeDbObject(c.entity);
  }
  DbObjectHandle xline = XlineCreate();
  EXPECT_EQ(IsKindOf(xline, cad::Xline::desc()), 1);
  FreeDbObject(xline);
}

// After the setters swap the two end points, the start reads (4,5,6). A new line's normal reads +z
// until LineSetNormal replaces it.
TEST_F(CurveEntitiesTest, LineProperties) {
  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  DbObjectHandle l = LineCreate(a, b);
  double p[3];
  LineStartPoint(l, p);
  expectPoint(p, 1, 2, 3);
  LineEndPoint(l, p);
  expectPoint(p, 4, 5, 6);
  EXPECT_TRUE(LineSetStartPoint(l, b));
  EXPECT_TRUE(LineSetEndPoint(l, a));
  LineStartPoint(l, p);
  expectPoint(p, 4, 5, 6);
  Linenormal(l, p);
  expectPoint(p, 0, 0, 1);
  const double n[3] = {0, 1, 0};
  EXPECT_TRUE(LineSetNormal(l, n));
  Linenormal(l, p);
  expectPoint(p, 0, 1, 0);
  EXPECT_TRUE(LineSetThickness(l, 2));
  EXPECT_DOUBLE_EQ(LineThickness(l), 2);
  FreeDbObject(l);
}

// An entity that was appended and then reopened for read refuses its setters, so the start point
// stays (0,0,0) and the close returns 0. The refusal is recorded as a host error, which must be
// cleared here or TearDown fails.
TEST_F(CurveEntitiesTest, LineSetterOnEntityOpenedForReadFails) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  ObjectIdHandle id = AppendEntityToCurDbs2(LineCreate(a, b));
  ASSERT_NE(id, nullptr);
  DbObjectHandle l = OpenDbEntity(id, false);
  EXPECT_FALSE(LineSetStartPoint(l, b));
  double p[3];
  LineStartPoint(l, p);
  expectPoint(p, 0, 0, 0);
  EXPECT_EQ(CloseDbObject(l), 0);
  cad::host().clearErrors();  // the refused setter is recorded as misuse
  FreeObjectId(id);
}

TEST_F(CurveEntitiesTest, ArcProperties) {
  const double c[3] = {1, 1, 0};
  // Centre (1,1,0), radius 2, from 0 to pi/2: the end point is the centre plus 2 along +y, which
  // is (1,3,0).
  DbObjectHandle arc = ArcCreate2(c, 2, 0, kPi / 2);
  double p[3];
  ArcCenter(arc, p);
  expectPoint(p, 1, 1, 0);
  ArcNormal(arc, p);
  expectPoint(p, 0, 0, 1);
  EXPECT_DOUBLE_EQ(ArcRadius(arc), 2);
  EXPECT_NEAR(ArcStartAngle(arc), 0, kEps);
  EXPECT_NEAR(ArcEndAngle(arc), kPi / 2, kEps);
  CurveEndPoint(arc, p);
  expectPoint(p, 1, 3, 0);

  const double c2[3] = {0, 0, 0}, down[3] = {0, 0, -1};
  EXPECT_TRUE(ArcSetCenter(arc, c2));
  EXPECT_TRUE(ArcSetRadius(arc, 3));
  EXPECT_TRUE(ArcSetStartAngle(arc, kPi));
  EXPECT_TRUE(ArcSetEndAngle(arc, 1.5 * kPi));
  EXPECT_TRUE(ArcSetThickness(arc, 0.5));
  EXPECT_TRUE(ArcSetNormal(arc, down));
  EXPECT_DOUBLE_EQ(ArcRadius(arc), 3);
  EXPECT_NEAR(ArcStartAngle(arc), kPi, kEps);
  EXPECT_NEAR(ArcEndAngle(arc), 1.5 * kPi, kEps);
  EXPECT_DOUBLE_EQ(ArcThickness(arc), 0.5);
  ArcNormal(arc, p);
  expectPoint(p, 0, 0, -1);
  FreeDbObject(arc);

  const double x[3] = {1, 0, 0};
  // ArcCreate3 takes the normal as its second argument, so passing the x axis gives an arc in the
  // y-z plane whose normal reads (1,0,0).
  DbObjectHandle vertical = ArcCreate3(c2, x, 1, 0, kPi);
  ArcNormal(vertical, p);
  expectPoint(p, 1, 0, 0);
  FreeDbObject(vertical);
}

TEST_F(CurveEntitiesTest, CircleProperties) {
  const double c[3] = {1, 2, 3}, z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
  DbObjectHandle circle = CircleCreate2(c, z, 5);
  double p[3];
  CircleCenter(circle, p);
  expectPoint(p, 1, 2, 3);
  CircleNormal(circle, p);
  expectPoint(p, 0, 0, 1);
  EXPECT_DOUBLE_EQ(CircleRadius(circle), 5);
  EXPECT_TRUE(CircleSetCenter(circle, z));
  EXPECT_TRUE(CircleSetNormal(circle, y));
  EXPECT_TRUE(CircleSetRadius(circle, 2));
  // A zero radius is refused and leaves the radius 2 set just before.
  EXPECT_FALSE(CircleSetRadius(circle, 0));
  EXPECT_DOUBLE_EQ(CircleRadius(circle), 2);
  EXPECT_TRUE(CircleSetThickness(circle, 1));
  EXPECT_DOUBLE_EQ(CircleThickness(circle), 1);
  CircleCenter(circle, p);
  expectPoint(p, 0, 0, 1);
  CircleNormal(circle, p);
  expectPoint(p, 0, 1, 0);
  FreeDbObject(circle);
}

TEST_F(CurveEntitiesTest, EllipseIsCreatedWholeAndOpenedBySetters) {
  const double c[3] = {0, 0, 0}, z[3] = {0, 0, 1}, major[3] = {4, 0, 0};
  // A new ellipse is whole: it is closed, runs from 0 to 2 pi and is not null. Major axis (4,0,0)
  // with ratio 0.5 means a minor radius of 2.
  DbObjectHandle e = EllipseCreate(c, z, major, 0.5);
  EXPECT_TRUE(CurveIsClosed(e));
  EXPECT_NEAR(EllipseStartAngle(e), 0, kEps);
  EXPECT_NEAR(EllipseEndAngle(e), 6.283185307179586, kEps);
  EXPECT_FALSE(EllipseIsNull(e));

  // Geometry the host refuses makes no ellipse.
  const double tilted[3] = {0, 0, 4};
  // Three inputs each return null: a ratio above 1, a ratio of 0, and a major axis (0,0,4) lying
  // along the normal. A refused ratio setter keeps the ratio 0.5.
  EXPECT_EQ(EllipseCreate(c, z, major, 2), nullptr);
  EXPECT_EQ(EllipseCreate(c, z, major, 0), nullptr);
  EXPECT_EQ(EllipseCreate(c, z, tilted, 0.5), nullptr);
  EXPECT_FALSE(EllipseSetRadiusRatio(e, 1.5));
  EXPECT_DOUBLE_EQ(EllipseRadiusRatio(e), 0.5);

  // Setting the angles to pi/2 and pi opens the ellipse. EllipseGet then hands back centre,
  // normal, axis, ratio and both angles in one call.
  EXPECT_TRUE(EllipseSetStartAngle(e, kPi / 2));
  EXPECT_TRUE(EllipseSetEndAngle(e, kPi));
  EXPECT_FALSE(CurveIsClosed(e));
  double center[3], normal[3], axis[3], ratio = 0, start = 0, end = 0;
  ASSERT_TRUE(EllipseGet(e, center, normal, axis, &ratio, &start, &end));
  expectPoint(center, 0, 0, 0);
  expectPoint(normal, 0, 0, 1);
  expectPoint(axis, 4, 0, 0);
  EXPECT_DOUBLE_EQ(ratio, 0.5);
  EXPECT_NEAR(start, kPi / 2, kEps);
  EXPECT_NEAR(end, kPi, kEps);

  // Set makes it whole again, with the new geometry.
  const double c2[3] = {1, 1, 0}, major2[3] = {0, 2, 0};
  EXPECT_TRUE(EllipseSet(e, c2, z, major2, 0.25));
  EXPECT_TRUE(CurveIsClosed(e));
  EXPECT_NEAR(EllipseStartAngle(e), 0, kEps);
  double p[3];
  EllipseCenter(e, p);
  expectPoint(p, 1, 1, 0);
  EllipseMajorAxis(e, p);
  expectPoint(p, 0, 2, 0);
  EllipseMinorAxis(e, p);
  // The minor axis is the normal crossed with the major axis, scaled by the ratio: z x (0,2,0) =
  // (-2,0,0), and times 0.25 that is (-0.5,0,0).
  expectPoint(p, -0.5, 0, 0);
  EllipseNormal(e, p);
  expectPoint(p, 0, 0, 1);
  EXPECT_DOUBLE_EQ(EllipseRadiusRatio(e), 0.25);
  // A major axis off the plane is refused.
  const double slanted[3] = {1, 0, 1};
  EXPECT_FALSE(EllipseSet(e, c, z, slanted, 0.5));

  EXPECT_TRUE(EllipseSetCenter(e, c));
  EXPECT_TRUE(EllipseSetRadiusRatio(e, 1));
  EXPECT_FALSE(EllipseSetRadiusRatio(e, 0));
  // Angle and parameter conversions round-trip: 0.7 converted to an angle and back gives 0.7.
  EXPECT_NEAR(EllipseParamAtAngle(e, EllipseAngleAtParam(e, 0.7)), 0.7, 1e-9);
  EXPECT_TRUE(EllipseSetStartParam(e, 1));
  EXPECT_TRUE(EllipseSetEndParam(e, 2));
  double param = 0;
  // The parameter set by EllipseSetStartParam is read back through the general curve call.
  EXPECT_TRUE(CurveStartParam(e, &param));
  EXPECT_NEAR(param, 1, kEps);
  FreeDbObject(e);
}

// A whole ellipse runs from 0 to 2 pi, made whole by EllipseCreate or by
// EllipseSet after it was opened, whatever its ratio (the end parameter of
// some ratios rounded to exactly 2 pi, which read back as 0).
class WholeEllipse : public HostTest, public ::testing::WithParamInterface<double> {};

// Each ratio runs the same check twice: once after creation, and once after the ellipse is opened
// to angles 1..2 and restored by EllipseSet. start is preset to 1, so a getter that wrote nothing
// would fail the check.
TEST_P(WholeEllipse, EndsAtAFullTurn) {
  const double ratio = GetParam();
  const double c[3] = {1, 2, 0}, z[3] = {0, 0, 1}, major[3] = {0, 3, 0};
  DbObjectHandle e = EllipseCreate(c, z, major, ratio);
  ASSERT_NE(e, nullptr);
  auto expectWhole = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_TRUE(CurveIsClosed(e));
    EXPECT_NEAR(EllipseStartAngle(e), 0, kEps);
    EXPECT_NEAR(EllipseEndAngle(e), 6.283185307179586, kEps);
    double center[3], normal[3], axis[3], r = 0, start = 1, end = 0;
    ASSERT_TRUE(EllipseGet(e, center, normal, axis, &r, &start, &end));
    EXPECT_NEAR(start, 0, kEps);
    EXPECT_NEAR(end, 6.283185307179586, kEps);
  };
  expectWhole("created");
  EXPECT_TRUE(EllipseSetStartAngle(e, 1));
  EXPECT_TRUE(EllipseSetEndAngle(e, 2));
  EXPECT_NEAR(EllipseEndAngle(e), 2, kEps);
  EXPECT_TRUE(EllipseSet(e, c, z, major, ratio));
  expectWhole("set");
  FreeDbObject(e);
}

// Test names carry the ratio in hundredths, so 0.25 gives Ratio25 and 1.0 gives Ratio100.
INSTANTIATE_TEST_SUITE_P(Ratios, WholeEllipse, ::testing::Values(0.25, 0.5, 0.6, 0.9, 1.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "Ratio" + std::to_string(static_cast<int>(info.param * 100));
                         });

TEST_F(CurveEntitiesTest, PointProperties) {
  const double pos[3] = {1, 2, 3}, n[3] = {1, 0, 0};
  DbObjectHandle pt = PointCreate2(pos);
  double p[3];
  PointPosition(pt, p);
  expectPoint(p, 1, 2, 3);
  EXPECT_TRUE(PointSetPosition(pt, n));
  PointPosition(pt, p);
  expectPoint(p, 1, 0, 0);
  EXPECT_TRUE(PointSetThickness(pt, 2));
  EXPECT_DOUBLE_EQ(PointThickness(pt), 2);
  EXPECT_TRUE(PointSetNormal(pt, n));
  PointNormal(pt, p);
  expectPoint(p, 1, 0, 0);
  EXPECT_TRUE(PointSetEcsRotation(pt, 0.5));
  EXPECT_DOUBLE_EQ(PointEcsRotation(pt), 0.5);
  EXPECT_TRUE(PointIsPlanar(pt));
  // Called with a null draw context, PointWorldDraw returns false and PointViewportDraw only has
  // to return. PointGetClassID also returns false and leaves the zeroed buffer to the caller.
  EXPECT_FALSE(PointWorldDraw(pt, nullptr));
  PointViewportDraw(pt, nullptr);
  char classId[16] = {};
  EXPECT_FALSE(PointGetClassID(pt, classId));
  FreeDbObject(pt);
}

TEST_F(CurveEntitiesTest, XlineBaseAndDirection) {
  DbObjectHandle x = XlineCreate();
  const double base[3] = {1, 2, 0}, dir[3] = {0, 3, 0};
  XlineSetBasePoint(x, base);
  // The direction (0,3,0) is stored normalised and reads back as (0,1,0).
  XlineSetUnitDir(x, dir);
  double p[3];
  EXPECT_TRUE(XlineBasePoint(x, p));
  expectPoint(p, 1, 2, 0);
  EXPECT_TRUE(XlineUnitDir(x, p));
  expectPoint(p, 0, 1, 0);
  FreeDbObject(x);
}

TEST_F(CurveEntitiesTest, SplinesThroughFitPoints) {
  const double fit[] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0};
  DbObjectHandle s = SplineCreate1(fit, 4, 4, 0);
  double p[3];
  ASSERT_TRUE(CurveStartPoint(s, p));
  expectPoint(p, 0, 0, 0);
  ASSERT_TRUE(CurveEndPoint(s, p));
  expectPoint(p, 3, 1, 0);
  const double mid[3] = {1, 1, 0};
  double param = 0;
  // At the fit point (1,1,0) the call only has to succeed; the parameter value it returns is not
  // checked.
  EXPECT_TRUE(CurveParamAtPoint(s, mid, &param));
  // The handle is the host's spline object itself, so the cast reads its order directly.
  EXPECT_EQ(static_cast<cad::Spline*>(s)->order(), 4);
  FreeDbObject(s);

  // Start tangent +y and end tangent -y: the first derivative at parameter 0 points along +y, with
  // its x part near 0.
  const double t0[3] = {0, 1, 0}, t1[3] = {0, -1, 0};
  s = SplineCreate2(fit, 4, t0, t1, 4, 0.1);
  double d[3];
  ASSERT_TRUE(CurveFirstDeriv1(s, 0, d));
  EXPECT_NEAR(d[0], 0, 1e-9);
  EXPECT_GT(d[1], 0);
  EXPECT_DOUBLE_EQ(static_cast<cad::Spline*>(s)->fitTolerance(), 0.1);
  FreeDbObject(s);
}

TEST_F(CurveEntitiesTest, FaceCornersAndEdges) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1, 0};
  // FaceCreate3 takes three corners. Index 3 copies the third corner, and all four edges start
  // visible.
  DbObjectHandle f = FaceCreate3(a, b, c);
  double p[3];
  ASSERT_TRUE(FaceGetVertexAt(f, 3, p));
  expectPoint(p, 1, 1, 0);  // the fourth corner repeats the third
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(FaceIsEdgeVisibleAt(f, i)) << i;
  EXPECT_TRUE(FaceMakeEdgeVisibleAt(f, 1, false));
  EXPECT_FALSE(FaceIsEdgeVisibleAt(f, 1));
  const double d[3] = {0, 1, 0};
  EXPECT_TRUE(FaceSetVertexAt(f, 3, d));
  ASSERT_TRUE(FaceGetVertexAt(f, 3, p));
  expectPoint(p, 0, 1, 0);

  // Out of range: false, nothing written.
  double keep[3] = {7, 7, 7};
  EXPECT_FALSE(FaceGetVertexAt(f, 4, keep));
  expectPoint(keep, 7, 7, 7);
  EXPECT_FALSE(FaceSetVertexAt(f, -1, d));
  EXPECT_FALSE(FaceIsEdgeVisibleAt(f, 4));
  EXPECT_FALSE(FaceMakeEdgeVisibleAt(f, 4, true));
  FreeDbObject(f);
}

}  // namespace
