// Matrices, curve geometry, intersections, text measure.
#include <cmath>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::expectNear;
using cadtest::gbk;
using cadtest::kEps;

namespace {

// Checks the geometry layer: matrix builders and inverses, curve queries on lines, circles, arcs
// and lightweight polylines, a table of curve intersections, and the text width metric. Most tests
// build objects on the stack and compare them against hand-worked coordinates. TextGeometryTest
// uses the database fixture, so a Text placed there picks up the current style and is reopened for
// a transform.
TEST(MatrixTest, TransformsAndInverses) {
  Matrix3d t = Matrix3d::translation({10, 0, 0});
  Line line({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(line.transformBy(t), Status::Ok);
  expectNear(line.startPointValue(), {10, 0, 0});
  expectNear(line.endPointValue(), {11, 0, 0});

  // Turning x onto y is a quarter turn about z, which leaves z fixed.
  Matrix3d r = Matrix3d::rotateVecToVec({1, 0, 0}, {0, 1, 0});
  expectNear(r.apply({1, 0, 0}), {0, 1, 0});
  expectNear(r.apply({0, 1, 0}), {-1, 0, 0});
  expectNear(r.apply({0, 0, 1}), {0, 0, 1});

  Matrix3d m = Matrix3d::rotation(0.3, {1, 2, 3}, {4, 5, 6}) * Matrix3d::scaling(2.5, {1, 1, 1});
  EXPECT_TRUE((m * m.inverse()) == Matrix3d::identity());
  // The rotation keeps volume, and the uniform scale 2.5 multiplies it by 2.5³ = 15.625.
  EXPECT_NEAR(m.det(), 2.5 * 2.5 * 2.5, 1e-9);
  EXPECT_TRUE(m.isUniScaledOrtho());
  EXPECT_NEAR(m.scale(), 2.5, 1e-12);

  // The plane through the origin with normal x negates x only.
  Matrix3d mirror = Matrix3d::mirroringInPlane({0, 0, 0}, {1, 0, 0});
  expectNear(mirror.apply({3, 1, 2}), {-3, 1, 2});
  // Mirroring in the x axis line negates y.
  expectNear(Matrix3d::mirroringInLine({0, 0, 0}, {1, 0, 0}).apply({0, 1, 0}), {0, -1, 0});
  // Projecting along z onto the plane z=5 replaces z with 5.
  expectNear(Matrix3d::projection({0, 0, 5}, {0, 0, 1}, {0, 0, 1}).apply({1, 2, 3}), {1, 2, 5});

  // Align: the frame at (1,1,1) with world axes onto itself is the identity.
  Matrix3d a = Matrix3d::alignCoordSys({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1},
                                       {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_TRUE(a == Matrix3d::identity());
  Matrix3d singular = Matrix3d::scaling(0);
  Matrix3d out;
  // Scaling by 0 is singular, so invert reports failure.
  EXPECT_FALSE(singular.invert(out));
}

TEST(CurveTest, LineParametersOffsetAndSplit) {
  Line l({0, 0, 0}, {3, 4, 0});
  double len, p;
  ASSERT_EQ(l.length(len), Status::Ok);
  EXPECT_DOUBLE_EQ(len, 5);
  Point3 q;
  ASSERT_EQ(l.pointAtDist(2.5, q), Status::Ok);
  expectNear(q, {1.5, 2, 0});
  // The parameter is the distance from the start, so the end (3,4) has parameter 5, and 6 lies
  // past the end.
  ASSERT_EQ(l.paramAtPoint({3, 4, 0}, p), Status::Ok);
  EXPECT_DOUBLE_EQ(p, 5);
  EXPECT_EQ(l.paramAtPoint({1, 1, 0}, p), Status::NotOnCurve);
  EXPECT_EQ(l.pointAtParam(6, q), Status::InvalidInput);

  // (5,0) projects to t = (5·3)/25 = 0.6 of the way, giving (1.8,2.4).
  ASSERT_EQ(l.closestPointTo({5, 0, 0}, q), Status::Ok);
  expectNear(q, {1.8, 2.4, 0});
  // (10,0) projects to t = 30/25 = 1.2, past the end, so the result clamps to (3,4).
  ASSERT_EQ(l.closestPointTo({10, 0, 0}, q), Status::Ok);
  expectNear(q, {3, 4, 0});
  ASSERT_EQ(l.closestPointTo({-10, 0, 0}, q, false), Status::Ok);
  expectNear(q, {0, 0, 0});
  // With extension, t = −30/25 = −1.2 along the infinite line gives (-3.6,-4.8).
  ASSERT_EQ(l.closestPointTo({-10, 0, 0}, q, true), Status::Ok);
  expectNear(q, {-3.6, -4.8, 0});

  Curve::CurveList off;
  ASSERT_EQ(Line({0, 0}, {10, 0}).offset(2, off), Status::Ok);
  ASSERT_EQ(off.size(), 1u);
  Point3 s;
  off[0]->startPoint(s);
  // A positive offset goes to the right of the direction, so along +x it moves to y −2.
  expectNear(s, {0, -2, 0});  // right of the direction

  Curve::CurveList parts;
  // The split parameters are unsorted, hold a duplicate 3, and include 12, which is past the end.
  // Only 3 and 7 cut, leaving pieces 0–3, 3–7 and 7–10.
  ASSERT_EQ(Line({0, 0}, {10, 0}).splitAt(std::vector<double>{7, 3, 3, 12}, parts), Status::Ok);
  ASSERT_EQ(parts.size(), 3u);
  parts[1]->startPoint(s);
  parts[1]->endPoint(q);
  expectNear(s, {3, 0, 0});
  expectNear(q, {7, 0, 0});
}

TEST(CurveTest, CircleAndArc) {
  Circle c({1, 1, 0}, {0, 0, 1}, 2);
  double len, a, p;
  c.length(len);
  // At radius 2, both the circumference 2πr and the area πr² equal 4π.
  EXPECT_NEAR(len, 4 * kPi, kEps);
  c.area(a);
  EXPECT_NEAR(a, 4 * kPi, kEps);
  // (1,3) lies straight above the center (1,1), at angle π/2.
  ASSERT_EQ(c.paramAtPoint({1, 3, 0}, p), Status::Ok);
  EXPECT_NEAR(p, kPi / 2, kEps);
  Point3 q;
  c.closestPointTo({10, 1, 0}, q);
  expectNear(q, {3, 1, 0});

  std::unique_ptr<Arc> arc;
  // The three points lie on the unit circle and pass through (0,1), so the arc is the upper half,
  // of length π.
  ASSERT_EQ(Arc::fromThreePoints({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, arc), Status::Ok);
  expectNear(arc->center(), {0, 0, 0});
  EXPECT_NEAR(arc->radius(), 1, kEps);
  arc->length(len);
  EXPECT_NEAR(len, kPi, kEps);
  // Both ends (±1,0) are equally far from (0,-5), so only |x| is checked. Extending the arc to its
  // circle then finds (0,-1).
  arc->closestPointTo({0, -5, 0}, q);  // below: nearest end
  EXPECT_NEAR(std::fabs(q.x), 1, kEps);
  arc->closestPointTo({0, -5, 0}, q, true);
  expectNear(q, {0, -1, 0});
  // Collinear points have no circle.
  EXPECT_EQ(Arc::fromThreePoints({0, 0}, {1, 1}, {2, 2}, arc), Status::InvalidInput);

  Arc quarter({0, 0, 0}, {0, 0, 1}, 1, 0, kPi / 2);
  Extents3d e;
  ASSERT_EQ(quarter.geomExtents(e), Status::Ok);
  expectNear(e.min, {0, 0, 0});
  expectNear(e.max, {1, 1, 0});
  // The arc from 45° to 225° passes 90° and 180°, so its extents reach y 2 and x −2.
  Arc half({0, 0, 0}, {0, 0, 1}, 2, kPi / 4, 5 * kPi / 4);
  half.geomExtents(e);
  EXPECT_NEAR(e.min.x, -2, kEps);
  EXPECT_NEAR(e.max.y, 2, kEps);

  // Mirroring keeps the arc's ends where the mirror takes them.
  Arc m({0, 0, 0}, {0, 0, 1}, 1, 0, kPi / 2);
  // Mirroring in the plane x=0 takes the start (1,0) to (-1,0) and leaves the end (0,1) in place.
  ASSERT_EQ(m.transformBy(Matrix3d::mirroringInPlane({0, 0, 0}, {1, 0, 0})), Status::Ok);
  Point3 s, t;
  m.startPoint(s);
  m.endPoint(t);
  expectNear(s, {-1, 0, 0});
  expectNear(t, {0, 1, 0});
  // A non-uniform scaling cannot keep a circle.
  Matrix3d stretch;
  // Only the x entry is doubled, so the circle's image would not stay a circle.
  stretch.m[0][0] = 2;
  EXPECT_EQ(c.transformBy(stretch), Status::NotApplicable);
}

Polyline squareWithBulge() {
  // (0,0) -> (10,0) -> (10,10) -> (0,10), closed; the last segment is a
  // half circle bulging outwards (bulge 1, clockwise seen from the inside).
  Polyline p;
  p.addVertexAt(0, 0, 0);
  p.addVertexAt(1, 10, 0);
  p.addVertexAt(2, 10, 10);
  p.addVertexAt(3, 0, 10, 0);
  // Closing adds the segment from (0,10) back to (0,0), which gives the perimeter of 40 and the
  // area of 100 checked below.
  p.setClosed(true);
  return p;
}

TEST(CurveTest, PolylineLengthAreaAndParameters) {
  Polyline p = squareWithBulge();
  double len, a;
  p.length(len);
  EXPECT_NEAR(len, 40, kEps);
  p.area(a);
  EXPECT_NEAR(a, 100, kEps);
  // Bulge 1 on the closing segment (0,10)->(0,0): a half circle of radius 5
  // to its left when seen from (0,10) towards (0,0): outside the square.
  p.setBulgeAt(3, 1);
  p.length(len);
  // The 10-long closing segment becomes a half circle of radius 5: 30 + 5π. The area gains the
  // half disc 25π/2.
  EXPECT_NEAR(len, 30 + 5 * kPi, 1e-9);
  p.area(a);
  EXPECT_NEAR(a, 100 + kPi * 25 / 2, 1e-9);
  Point3 q;
  // Parameter 3.5 is halfway along the closing arc, whose center is (0,5), so the point is its
  // apex (-5,5).
  ASSERT_EQ(p.pointAtParam(3.5, q), Status::Ok);
  expectNear(q, {-5, 5, 0});
  double param;
  ASSERT_EQ(p.paramAtPoint({-5, 5, 0}, param), Status::Ok);
  EXPECT_NEAR(param, 3.5, 1e-9);
  // Distance 15 lies 5 into the second segment, which covers distances 10 to 20, so the parameter
  // is 1.5.
  ASSERT_EQ(p.paramAtDist(15, param), Status::Ok);
  EXPECT_NEAR(param, 1.5, kEps);
  Extents3d e;
  p.geomExtents(e);
  EXPECT_NEAR(e.min.x, -5, kEps);
  std::vector<std::unique_ptr<Entity>> pieces;
  ASSERT_EQ(p.explode(pieces), Status::Ok);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_TRUE(pieces[3]->isKindOf(Arc::desc()));
  double arcLen;
  static_cast<Arc*>(pieces[3].get())->length(arcLen);
  EXPECT_NEAR(arcLen, 5 * kPi, 1e-9);
}

TEST(CurveTest, PolylineOffsetAndSplit) {
  Polyline p = squareWithBulge();  // counter-clockwise square
  Curve::CurveList off;
  ASSERT_EQ(p.offset(1, off), Status::Ok);  // right of a ccw loop: outwards
  ASSERT_EQ(off.size(), 1u);
  double a;
  off[0]->area(a);
  // Moving each side out by 1 with sharp corners gives 12 × 12 = 144. Moving inward gives 8 × 8 =
  // 64.
  EXPECT_NEAR(a, 144, 1e-9);
  ASSERT_EQ(p.offset(-1, off), Status::Ok);
  off[0]->area(a);
  EXPECT_NEAR(a, 64, 1e-9);

  Curve::CurveList parts;
  // A closed curve cut at two parameters gives two pieces: 0.5→2.5 and 2.5 wrapping round to 0.5,
  // each 20 long.
  ASSERT_EQ(p.splitAt(std::vector<double>{0.5, 2.5}, parts), Status::Ok);
  ASSERT_EQ(parts.size(), 2u);
  double l0, l1;
  parts[0]->length(l0);
  parts[1]->length(l1);
  EXPECT_NEAR(l0, 20, kEps);
  EXPECT_NEAR(l1, 20, kEps);
}

// The entities are made by factories, so each case builds fresh objects, and unique_ptr owns them
// in the loop.
struct IntersectCase {
  const char* name;
  std::function<Entity*()> a, b;
  Extend extend;
  std::vector<Point3> expected;
};

TEST(CurveTest, IntersectionsTable) {
  // Extend::This lengthens a and Extend::Other lengthens b. Here a on y=0 reaches x=2 only when
  // extended, while lengthening the vertical b never reaches a. The line y=−0.5 meets the unit
  // circle near x=−0.866, which lies outside the quarter arc. With the arc extended to its full
  // circle, the line along y=0 meets it at (-1,0).
  const IntersectCase cases[] = {
      {"crossing lines", [] { return new Line({0, 0}, {2, 2}); },
       [] { return new Line({0, 2}, {2, 0}); }, Extend::None, {{1, 1, 0}}},
      {"lines apart", [] { return new Line({0, 0}, {1, 0}); },
       [] { return new Line({2, -1}, {2, 1}); }, Extend::None, {}},
      {"lines meet when this is extended", [] { return new Line({0, 0}, {1, 0}); },
       [] { return new Line({2, -1}, {2, 1}); }, Extend::This, {{2, 0, 0}}},
      {"extending the other does not help", [] { return new Line({0, 0}, {1, 0}); },
       [] { return new Line({2, -1}, {2, 1}); }, Extend::Other, {}},
      {"parallel lines", [] { return new Line({0, 0}, {1, 0}); },
       [] { return new Line({0, 1}, {1, 1}); }, Extend::Both, {}},
      {"line through circle", [] { return new Line({-5, 0}, {5, 0}); },
       [] { return new Circle({0, 0, 0}, {0, 0, 1}, 2); }, Extend::None,
       {{-2, 0, 0}, {2, 0, 0}}},
      {"tangent circles", [] { return new Circle({0, 0, 0}, {0, 0, 1}, 1); },
       [] { return new Circle({2, 0, 0}, {0, 0, 1}, 1); }, Extend::None, {{1, 0, 0}}},
      {"arc misses, its circle hits", [] { return new Arc({0, 0, 0}, {0, 0, 1}, 1, 0, kPi / 2); },
       [] { return new Line({-2, -0.5}, {0, -0.5}); }, Extend::None, {}},
      {"arc extended to a circle", [] { return new Arc({0, 0, 0}, {0, 0, 1}, 1, 0, kPi / 2); },
       [] { return new Line({-2, 0}, {0, 0}); }, Extend::This, {{-1, 0, 0}}},
      {"line across polyline", [] {
         // The open polyline (0,0)→(10,0)→(10,10) is crossed by the line y = x − 6 at (6,0) and at
         // (10,4).
         auto* p = new Polyline;
         p->addVertexAt(0, 0, 0);
         p->addVertexAt(1, 10, 0);
         p->addVertexAt(2, 10, 10);
         return p;
       },
       [] { return new Line({5, -1}, {12, 6}); }, Extend::None, {{6, 0, 0}, {10, 4, 0}}},
      {"skew lines in 3-D", [] { return new Line({0, 0, 0}, {1, 0, 0}); },
       [] { return new Line({0.5, -1, 1}, {0.5, 1, 1}); }, Extend::None, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Entity> a(c.a()), b(c.b());
    std::vector<Point3> pts;
    // Having no intersection still returns Ok, with an empty list.
    ASSERT_EQ(a->intersectWith(*b, c.extend, pts), Status::Ok);
    ASSERT_EQ(pts.size(), c.expected.size());
    for (const Point3& e : c.expected) {
      bool found = false;
      // The points may come in any order, so each expected point is searched for within 1e-7.
      for (const Point3& p : pts) found = found || p.isEqualTo(e, 1e-7);
      EXPECT_TRUE(found) << e.x << "," << e.y << "," << e.z;
    }
  }
  // Skew lines meet in a projection plane.
  Line a({0, 0, 0}, {1, 0, 0}), b({0.5, -1, 1}, {0.5, 1, 1});
  Plane xy;
  std::vector<Point3> pts;
  // Seen in the xy plane the skew lines cross, and the reported point (0.5,0,0) lies on a.
  a.intersectWith(b, Extend::None, pts, &xy);
  ASSERT_EQ(pts.size(), 1u);
  expectNear(pts[0], {0.5, 0, 0});
}

TEST(TextEngineTest, DocumentedMetric) {
  TextEngine engine;
  TextStyleSpec s;
  s.fontFile = "romans.shx";
  s.bigFontFile = "hztxt.shx";
  s.textSize = 10;
  s.xScale = 0.7;
  double w, h;
  engine.extents(s, gbk(L"ab中"), -1, true, w, h);
  // At size 10 and x scale 0.7, one unit of width is 7; the expected 14 fits 0.5 for each of "a"
  // and "b" plus 1 for the wide character.
  EXPECT_NEAR(w, 14, kEps);
  EXPECT_NEAR(h, 10, kEps);
  engine.extents(s, "", -1, true, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // The same string measures 1.5 or 2.5 units of 7, depending on the boolean argument.
  engine.extents(s, "%%c10", -1, false, w, h);
  EXPECT_NEAR(w, 7 * 1.5, kEps);
  engine.extents(s, "%%c10", -1, true, w, h);
  EXPECT_NEAR(w, 7 * 2.5, kEps);
}

class TextGeometryTest : public CadTest {};

TEST_F(TextGeometryTest, AlignmentAndExtentsFollowTheMetric) {
  auto* t = new Text({0, 0, 0}, "abcd", ObjectId(), 2, 0);  // width 2 x 0.5 x 4 = 4
  // Centered on (10,0), text 4 wide starts at 10 − 4/2 = 8.
  t->setHorizontalMode(Text::Center);
  t->setAlignmentPoint({10, 0, 0});
  // The position is worked out from the alignment point only when adjustAlignment runs.
  ASSERT_EQ(t->adjustAlignment(), Status::Ok);
  expectNear(t->position(), {8, 0, 0});
  ObjectId id = append(t);
  Text* r = open<Text>(id);
  Extents3d e;
  r->geomExtents(e);
  expectNear(e.min, {8, 0, 0});
  // The extents run from the position (8,0) to 4 wide and the height 2 tall.
  expectNear(e.max, {12, 2, 0});
  EXPECT_EQ(r->textStyle(), db()->textstyle());
  r->close();
  // Rotated by a right angle about the origin.
  Text* w = open<Text>(id, OpenMode::Write);
  // A quarter turn about the origin takes the position (8,0) to (0,8) and adds π/2 to the
  // rotation.
  w->transformBy(Matrix3d::rotation(kPi / 2, {0, 0, 1}));
  EXPECT_NEAR(w->rotation(), kPi / 2, kEps);
  expectNear(w->position(), {0, 8, 0});
  w->close();
  EXPECT_TRUE(errors().empty());
}

}  // namespace
