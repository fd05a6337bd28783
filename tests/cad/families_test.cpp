// Ellipses, splines, 2-D/3-D polylines, multiline texts, blocks, dimensions,
// leaders, hatches, regions and solids.
#include <cmath>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::expectNear;
using cadtest::gbk;
using cadtest::kEps;

namespace {

// Checks each entity family against values worked out by hand. Geometry-only objects (ellipse,
// spline, hatch, region, solid, projection) are built on the stack and queried directly. Database
// objects go through FamilyDbTest, which starts every test on a fresh host. Each such object is
// appended to model space, which closes it, then reopened with open<T> and closed again before the
// next open of the same id. Most database tests end by checking that the host logged no errors.
TEST(FamiliesTest, EllipseGeometry) {
  Ellipse e({1, 1, 0}, {0, 0, 1}, {4, 0, 0}, 0.5);
  double area, len, t;
  // The semi-axes are the major axis length 4 and 4 × 0.5 = 2, so the area is π·4·2 ≈ 25.13.
  e.area(area);
  EXPECT_NEAR(area, kPi * 4 * 2, kEps);
  // With ratio 1 and a major axis of length 2 the ellipse is a circle, so its length is 2π·2; the
  // looser 1e-6 tolerance leaves room for a numeric length.
  Ellipse round({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 1.0);
  round.length(len);
  EXPECT_NEAR(len, 4 * kPi, 1e-6);
  Point3 p;
  // Parameter π/2 reaches the minor axis end: the minor direction is the normal crossed with the
  // major axis (z × x = y), and its half length is 2, so the point is (1,1)+(0,2).
  ASSERT_EQ(e.pointAtParam(kPi / 2, p), Status::Ok);
  expectNear(p, {1, 3, 0});
  // (5,1,0) is the center plus the major axis, which is parameter 0.
  ASSERT_EQ(e.paramAtPoint({5, 1, 0}, t), Status::Ok);
  EXPECT_NEAR(t, 0, kEps);
  // The angle and parameter conversions must undo each other in all four quadrants, from 0.3 to
  // 4.0 radians.
  for (double a : {0.3, 1.2, 2.5, 4.0}) EXPECT_NEAR(e.angleAtParam(e.paramAtAngle(a)), a, 1e-12);
  // Quarter turn: the major axis follows.
  ASSERT_EQ(e.transformBy(Matrix3d::rotation(kPi / 2, {0, 0, 1})), Status::Ok);
  // A rotation about the world origin turns (4,0,0) into (0,4,0) and leaves the ratio alone.
  expectNear(e.majorAxis(), {0, 4, 0});
  EXPECT_NEAR(e.radiusRatio(), 0.5, kEps);
  Ellipse bad;
  // The major axis (0,0,3) is parallel to the normal, so no ellipse can be set.
  EXPECT_EQ(bad.set({0, 0, 0}, {0, 0, 1}, {0, 0, 3}, 0.5), Status::InvalidInput);
}

TEST(FamiliesTest, ProjectionOntoThePlaneOfZ0) {
  Plane xy;
  std::unique_ptr<Curve> out;
  // A circle tilted by 60 degrees becomes an ellipse of ratio cos 60.
  Circle tilted({1, 2, 5}, Vec3(0, 0, 1).rotateBy(kPi / 3, {1, 0, 0}), 2);
  // The circle's center (1,2,5) drops straight down to (1,2,0), and its radius 2 along the tilt
  // shrinks to 2·cos 60° = 1.
  ASSERT_EQ(tilted.project(xy, nullptr, out), Status::Ok);
  auto* e = dynamic_cast<Ellipse*>(out.get());
  ASSERT_NE(e, nullptr);
  expectNear(e->center(), {1, 2, 0});
  EXPECT_NEAR(e->radiusRatio(), 0.5, 1e-12);
  double area;
  e->area(area);
  // The projected area is the disc π·2² scaled by the ratio 0.5.
  EXPECT_NEAR(area, kPi * 4 * 0.5, 1e-9);
  // An arc's ends land where the projection takes them.
  Arc arc({0, 0, 3}, Vec3(0, 0, 1).rotateBy(0.7, {0, 1, 0}), 1, 0.2, 2.0);
  Point3 s0, s1;
  arc.startPoint(s0);
  arc.endPoint(s1);
  ASSERT_EQ(arc.project(xy, nullptr, out), Status::Ok);
  Point3 p0, p1;
  out->startPoint(p0);
  out->endPoint(p1);
  expectNear(p0, {s0.x, s0.y, 0}, 1e-9);
  expectNear(p1, {s1.x, s1.y, 0}, 1e-9);
  // Splines and 3-D polylines keep their shape seen from above.
  Spline sp({{0, 0, 1}, {1, 1, 2}, {2, 0, 3}});
  ASSERT_EQ(sp.project(xy, nullptr, out), Status::Ok);
  Point3 q;
  out->endPoint(q);
  expectNear(q, {2, 0, 0});
  // The vertical first segment projects to a point, so only the 4-unit segment is left, against 3
  // + 4 = 7 in 3-D.
  Polyline3d p3(Polyline3d::Simple, {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}}, false);
  ASSERT_EQ(p3.project(xy, nullptr, out), Status::Ok);
  double len;
  out->length(len);
  EXPECT_NEAR(len, 4, 1e-12);
  // Seen edge-on a circle has no ellipse.
  Circle edgeOn({0, 0, 0}, {1, 0, 0}, 1);
  // The normal (1,0,0) lies in the plane, so the circle projects onto a segment.
  EXPECT_EQ(edgeOn.project(xy, nullptr, out), Status::Degenerate);
}

TEST(FamiliesTest, SplinePassesThroughItsFitPoints) {
  std::vector<Point3> pts{{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {6, 1, 0}};
  Spline s(pts, 4, 0);
  for (const Point3& p : pts) {
    double t;
    // An Ok status shows that the fit point lies on the curve; the streamed x names the failing
    // point.
    ASSERT_EQ(s.paramAtPoint(p, t), Status::Ok) << p.x;
  }
  Point3 a, b;
  s.startPoint(a);
  s.endPoint(b);
  expectNear(a, pts.front());
  expectNear(b, pts.back());
  double len;
  s.length(len);
  // The chords are √5 for (0,0)→(1,2), √5 for (1,2)→(3,3) and √13 for (3,3)→(6,1); a curve through
  // all four points cannot be shorter than their sum.
  EXPECT_GT(len, std::sqrt(5.0) + std::sqrt(5.0) + std::sqrt(13.0) - 1e-9);
  // Collinear fit points from x 0 to 3 give a straight spline of length 3.
  Spline straight({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
  straight.length(len);
  EXPECT_NEAR(len, 3, 1e-9);
  Plane pl;
  // All fit points have z 0, so the spline has a plane.
  EXPECT_EQ(s.getPlane(pl), Status::Ok);
}

class FamilyDbTest : public CadTest {};

TEST_F(FamilyDbTest, TwoAndThreeDimensionalPolylines) {
  std::vector<Point3> v{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  std::vector<double> bulges{0, 0, 0};
  // All bulges are 0, so both segments are straight: 10 + 10 = 20. The 5 shows up as every
  // vertex's z.
  auto* p = new Polyline2d(Polyline2d::Simple, v, 5, false, 0, 0, &bulges);
  double len;
  p->length(len);
  EXPECT_NEAR(len, 20, kEps);
  Point3 q;
  p->vertexAt(1, q);
  expectNear(q, {10, 0, 5});
  // append closes p, so from here the polyline is reached only through its id.
  ObjectId id = append(p);
  auto* w = open<Polyline2d>(id, OpenMode::Write);
  // Once in the database, each of the three vertices has its own id.
  auto ids = w->vertexIds();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_FALSE(ids[0].isNull());
  ObjectId vid;
  ASSERT_EQ(w->appendVertex({0, 10, 5}, &vid), Status::Ok);
  EXPECT_FALSE(vid.isNull());
  // The elevation overrides the z of every vertex, including the one just appended with z 5.
  w->setElevation(2);
  w->vertexAt(3, q);
  expectNear(q, {0, 10, 2});
  Curve::CurveList off;
  ASSERT_EQ(w->offset(1, off), Status::Ok);
  EXPECT_TRUE(off[0]->isKindOf(Polyline2d::desc()));
  w->close();

  Polyline3d p3(Polyline3d::Simple, {{0, 0, 0}, {0, 0, 3}, {4, 0, 3}}, false);
  p3.length(len);
  EXPECT_NEAR(len, 7, kEps);
  EXPECT_TRUE(errors().empty());
}

TEST_F(FamilyDbTest, MTextMeasuresLinesByTheMetric) {
  auto* m = new MText;
  // \P splits the contents into two lines, "ab" and the two wide characters.
  m->setContents(gbk(L"ab\\P中文"));
  m->setTextHeight(2.5);
  m->setLocation({0, 10, 0});
  // At height 2.5 the two wide characters take 2 × 2.5 = 5, wider than "ab" at 2 × 0.5 × 2.5 =
  // 2.5.
  EXPECT_NEAR(m->actualWidth(), 5, kEps);
  // For the two lines the expected height is 2.5 × (1 + 5/3) ≈ 6.67.
  EXPECT_NEAR(m->actualHeight(), 2.5 * (1 + 5.0 / 3.0), kEps);
  auto corners = m->boundingPoints();
  expectNear(corners[0], {0, 10, 0});
  // The text stays put and the location moves to its bottom-right corner: x 0 + 5 and y 10 less
  // the height.
  m->setAttachmentMovingLocation(MText::BottomRight);
  expectNear(m->location(), {5, 10 - m->actualHeight(), 0});
  ObjectId id = append(m);
  auto* r = open<MText>(id);
  // A new MText takes the database's current text style when it is appended.
  EXPECT_EQ(r->textStyle(), db()->textstyle());
  r->close();
}

TEST_F(FamilyDbTest, BlockReferencesPlaceTheirBlock) {
  BlockTable* bt = open<BlockTable>(db()->blockTableId(), OpenMode::Write);
  auto* rec = new BlockTableRecord;
  rec->setName("B");
  ObjectId block;
  // bt->add hands back the block's id; the record stays open for the line below.
  ASSERT_EQ(bt->add(rec, &block), Status::Ok);
  auto* line = new Line({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(rec->append(line), Status::Ok);
  // The objects close in order: line, record, table.
  line->close();
  rec->close();
  bt->close();

  // The unit line is scaled by 2 to (2,0), turned 90° to (0,2), and moved to (10,0), so it runs
  // from (10,0) to (10,2).
  auto* ref = new BlockReference({10, 0, 0}, block);
  ref->setScaleFactors({2, 2, 2});
  ref->setRotation(kPi / 2);
  auto* attr = new Attribute({0, 0, 0}, "A1", "TAG", ObjectId());
  ASSERT_EQ(ref->appendAttribute(attr), Status::Ok);
  ObjectId rid = append(ref);
  auto* r = open<BlockReference>(rid);
  std::vector<std::unique_ptr<Entity>> parts;
  ASSERT_EQ(r->explode(parts), Status::Ok);
  // Explode yields only the block's line; the attribute does not become a part.
  ASSERT_EQ(parts.size(), 1u);
  auto* l = dynamic_cast<Line*>(parts[0].get());
  ASSERT_NE(l, nullptr);
  expectNear(l->startPointValue(), {10, 0, 0});
  expectNear(l->endPointValue(), {10, 2, 0});
  EXPECT_EQ(r->attributeIds().size(), 1u);
  Extents3d e;
  r->geomExtents(e);
  expectNear(e.max, {10, 2, 0});
  // The block transform round-trips through setBlockTransform.
  Matrix3d bt2 = r->blockTransform();
  r->close();
  auto* w = open<BlockReference>(rid, OpenMode::Write);
  // Putting a translation of +1 in x in front of the old transform moves the insertion point to x
  // 11 and keeps the rotation.
  ASSERT_EQ(w->setBlockTransform(Matrix3d::translation({1, 0, 0}) * bt2), Status::Ok);
  expectNear(w->position(), {11, 0, 0});
  EXPECT_NEAR(w->rotation(), kPi / 2, kEps);
  w->close();

  // The expected extents fit 3 columns 5 apart and 2 rows 7 apart: the last copy of the unit line
  // spans x 10 to 11, and the top row sits at y 7.
  MInsertBlock grid({0, 0, 0}, block, 3, 2, 5, 7);
  grid.geomExtents(e);
  expectNear(e.min, {0, 0, 0});
  expectNear(e.max, {11, 7, 0});
  EXPECT_TRUE(errors().empty());
}

TEST_F(FamilyDbTest, DimensionsMeasureAndTakeOverrides) {
  // A rotation of 0 measures along x, so (0,0)→(3,4) gives 3. The aligned dimension gives the full
  // distance, 5.
  RotatedDimension rot(0, {0, 0, 0}, {3, 4, 0}, {0, 10, 0});
  EXPECT_FALSE(rot.isKindOf(AlignedDimension::desc()));  // separate classes, as callers test them
  double m;
  rot.measurement(m);
  EXPECT_NEAR(m, 3, kEps);
  AlignedDimension al({0, 0, 0}, {3, 4, 0}, {0, 10, 0}, "L=<>");
  al.measurement(m);
  EXPECT_NEAR(m, 5, kEps);
  // <> is replaced by the measurement, written with four decimals.
  EXPECT_EQ(al.displayText(), "L=5.0000");
  Angular3PointDimension ang({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
  ang.measurement(m);
  EXPECT_NEAR(m, kPi / 2, kEps);
  // The arc point (-1,-1) lies outside the quarter between the two rays, so the angle is the
  // reflex 2π − π/2.
  Angular3PointDimension reflex({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, -1, 0});
  reflex.measurement(m);
  EXPECT_NEAR(m, 1.5 * kPi, kEps);
  // The lines y=0 and y=x meet at the origin at 45°, and the arc point (3,1) lies between them.
  Angular2LineDimension two({0, 0, 0}, {5, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0});
  two.measurement(m);
  EXPECT_NEAR(m, kPi / 4, kEps);

  auto* dim = new AlignedDimension({0, 0, 0}, {10, 0, 0}, {0, 5, 0});
  ObjectId id = append(dim);
  auto* d = open<AlignedDimension>(id, OpenMode::Write);
  EXPECT_EQ(d->dimensionStyle(), db()->dimstyle());
  auto* values = new DimStyleTableRecord;
  // The caller's record is filled with the effective values; DIMTXT comes from the current style.
  ASSERT_EQ(d->getDimstyleData(*values), Status::Ok);
  EXPECT_DOUBLE_EQ(values->real(DimVar::DIMTXT), 2.5);
  values->setReal(DimVar::DIMTXT, 7);
  values->setReal(DimVar::DIMLFAC, 2);
  ASSERT_EQ(d->setDimstyleData(*values), Status::Ok);
  d->measurement(m);
  // DIMLFAC 2 scales the measured length: 10 × 2 = 20.
  EXPECT_NEAR(m, 20, kEps);
  EXPECT_DOUBLE_EQ(d->effectiveValues().real(DimVar::DIMTXT), 7);
  d->close();
  // values never joined the database, so the test disposes of it.
  Object::destroy(values);
  EXPECT_TRUE(errors().empty());
}

TEST_F(FamilyDbTest, LeaderArrowFromStyleAndOverrides) {
  auto* l = new Leader;
  EXPECT_TRUE(l->appendVertex({0, 0, 0}));
  EXPECT_TRUE(l->appendVertex({10, 0, 0}));
  // The first two vertices fix the plane z=0, so the leader rejects z 5 and keeps only two
  // vertices, giving a length of 10.
  EXPECT_FALSE(l->appendVertex({10, 0, 5}));  // out of its plane
  ObjectId id = append(l);
  auto* w = open<Leader>(id, OpenMode::Write);
  EXPECT_DOUBLE_EQ(w->arrowSize(), 2.5);
  w->setArrowBlock("_ARCHTICK");
  w->setArrowSize(4);
  auto* values = new DimStyleTableRecord;
  w->getDimstyleData(*values);
  // The arrow overrides come back as dimension variables: the block name as DIMLDRBLK and the size
  // as DIMASZ.
  EXPECT_EQ(values->text(DimVar::DIMLDRBLK), "_ARCHTICK");
  EXPECT_DOUBLE_EQ(values->real(DimVar::DIMASZ), 4);
  double len;
  w->length(len);
  EXPECT_NEAR(len, 10, kEps);
  w->close();
  Object::destroy(values);
}

TEST_F(FamilyDbTest, MultilinesFollowTheirStyle) {
  ObjectId standard = db()->mlineStyleId("standard");
  ASSERT_FALSE(standard.isNull());
  EXPECT_EQ(db()->cmlstyle(), standard);
  auto* m = new Mline;
  m->appendSegment({0, 0, 0});
  m->appendSegment({10, 0, 0});
  m->appendSegment({10, 10, 0});
  ObjectId id = append(m);
  auto* r = open<Mline>(id);
  EXPECT_EQ(r->style(), standard);
  // Top justification: the axis is the upper element; the other runs 1 below
  // (to the right of the direction).
  EXPECT_EQ(r->elementOffsets(), (std::vector<double>{0, -1}));
  Extents3d e;
  r->geomExtents(e);
  expectNear(e.min, {0, -1, 0});
  // At (10,0) the lower element, 1 below, is extended to its mitre corner at (11,-1), so max x is
  // 11 and min y is -1.
  expectNear(e.max, {11, 10, 0});  // the corner is mitred
  // (5,-0.9) lies close to the lower element at offset -1, which is index 1.
  EXPECT_EQ(r->element({5, -0.9, 0}), 1);
  Vec3 miter;
  r->miterAt(1, miter);
  // At vertex 1 the path turns from +x to +y; the mitre bisects the turn, pointing along
  // (-1,1)/√2.
  expectNear(miter, Vec3(-1, 1, 0).normal());
  r->close();
  EXPECT_TRUE(errors().empty());
}

TEST(FamiliesTest, HatchLinesStayInsideTheLoops) {
  Hatch h;
  ASSERT_EQ(h.setPattern(Hatch::PreDefined, "ANSI31"), Status::Ok);
  EXPECT_EQ(h.setPattern(Hatch::PreDefined, "NOSUCH"), Status::InvalidInput);
  ASSERT_EQ(h.appendLoop(1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {}), Status::Ok);
  ASSERT_EQ(h.appendLoop(0, {{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}, {}), Status::Ok);
  double a;
  h.area(a);
  // The 2×2 island is cut out of the 10×10 square: 100 − 4 = 96.
  EXPECT_NEAR(a, 96, 1e-9);
  ASSERT_EQ(h.setPatternScale(0.25), Status::Ok);  // lines 0.79 apart
  ASSERT_EQ(h.evaluate(), Status::Ok);
  ASSERT_GT(h.numHatchLines(), 17);
  for (int i = 0; i < h.numHatchLines(); ++i) {
    Point3 s, e;
    h.hatchLineAt(i, s, e);
    Point3 mid = (s + e) * 0.5;
    // Each midpoint lies inside the outer square and not strictly inside the island.
    EXPECT_TRUE(mid.x > -1e-9 && mid.x < 10 + 1e-9 && mid.y > -1e-9 && mid.y < 10 + 1e-9);
    EXPECT_FALSE(mid.x > 4 + 1e-9 && mid.x < 6 - 1e-9 && mid.y > 4 + 1e-9 && mid.y < 6 - 1e-9);
    EXPECT_NEAR(std::fabs(e.x - s.x), std::fabs(e.y - s.y), 1e-9);  // 45 degrees
  }
  // SOLID fills the area, so it has no hatch lines.
  h.setPattern(Hatch::PreDefined, "SOLID");
  h.evaluate();
  EXPECT_EQ(h.numHatchLines(), 0);
}

TEST(FamiliesTest, RegionsFromCurvesAreaAndBooleans) {
  Line l1({0, 0}, {10, 0}), l2({10, 0}, {10, 10}), l3({0, 10}, {10, 10}), l4({0, 10}, {0, 0});
  std::vector<std::unique_ptr<Region>> regions;
  // l3 runs against the loop direction, (0,10)→(10,10), yet the four lines still join into one
  // square.
  ASSERT_EQ(Region::fromCurves({&l1, &l2, &l3, &l4}, regions), Status::Ok);
  ASSERT_EQ(regions.size(), 1u);
  double a;
  regions[0]->area(a);
  EXPECT_NEAR(a, 100, 1e-9);
  Circle c({10, 10, 0}, {0, 0, 1}, 2);
  std::vector<std::unique_ptr<Region>> hole;
  ASSERT_EQ(Region::fromCurves({&c}, hole), Status::Ok);
  hole[0]->area(a);
  EXPECT_NEAR(a, 4 * kPi, 1e-3);
  ASSERT_EQ(regions[0]->booleanOper(Region::Subtract, *hole[0]), Status::Ok);
  regions[0]->area(a);
  // The circle sits on the corner (10,10), so only a quarter of its 4π overlaps the square: 100 −
  // π.
  EXPECT_NEAR(a, 100 - kPi, 1e-3);
  // The boolean operation uses up its operand.
  EXPECT_TRUE(hole[0]->isNull());
  Line open1({0, 0}, {1, 0});
  // A single open line encloses nothing.
  EXPECT_EQ(Region::fromCurves({&open1}, hole), Status::InvalidInput);

  double perim, area, mom[2], prod;
  Point3 cen, lo, hi;
  std::vector<std::unique_ptr<Region>> sq;
  Region::fromCurves({&l1, &l2, &l3, &l4}, sq);
  ASSERT_EQ(sq[0]->areaProperties({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, perim, area, cen, mom, prod, lo, hi),
            Status::Ok);
  EXPECT_NEAR(perim, 40, 1e-9);
  expectNear(cen, {5, 5, 0});
  // About the x axis, the integral of y² over the 10×10 square is b h³/3 = 10·10³/3.
  EXPECT_NEAR(mom[0], 10 * 1000 / 3.0, 1e-6);  // about the x axis: b h^3 / 3
}

TEST(FamiliesTest, SolidsKnowTheirVolumes) {
  Solid3d box;
  ASSERT_EQ(box.createBox(2, 3, 4), Status::Ok);
  double v, mom[3], prod[3], pm[3], radii[3];
  Point3 c;
  Vec3 axes[3];
  Extents3d e;
  ASSERT_EQ(box.massProperties(v, c, mom, prod, pm, axes, radii, e), Status::Ok);
  EXPECT_NEAR(v, 24, kEps);
  // The box is centered on the origin, so half of 2×3×4 gives (1,1.5,2), and the volume is 24.
  expectNear(e.max, {1, 1.5, 2});
  box.transformBy(Matrix3d::translation({10, 0, 0}));
  box.massProperties(v, c, mom, prod, pm, axes, radii, e);
  expectNear(c, {10, 0, 0});

  Circle profile({0, 0, 0}, {1, 0, 0}, 1);
  std::vector<std::unique_ptr<Region>> r;
  ASSERT_EQ(Region::fromCurves({&profile}, r), Status::Ok);
  Line path({0, 0, 0}, {10, 0, 0});
  Solid3d pipe;
  // The unit disc lies in the plane x=0 and is swept 10 along x: π·1²·10, with its centroid at the
  // middle, (5,0,0).
  ASSERT_EQ(pipe.extrudeAlongPath(*r[0], path), Status::Ok);
  pipe.massProperties(v, c, mom, prod, pm, axes, radii, e);
  EXPECT_NEAR(v, kPi * 10, 1e-2);
  expectNear(c, {5, 0, 0}, 1e-6);
}

}  // namespace
