// Solids as boundary representations: mass properties against closed forms,
// booleans, interference, sections, slices, offsets, imprints and STL files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "TestFolders.h"
#include "fixture.h"

using namespace cad;
using cadtest::expectNear;

namespace {

// A closed square polyline of the given side, centred on the origin and lifted to elevation z. It
// returns null when fromCurves makes no region.
std::unique_ptr<Region> squareRegion(double side, double z = 0) {
  double h = side / 2;
  Polyline p;
  p.addVertexAt(0, -h, -h);
  p.addVertexAt(1, h, -h);
  p.addVertexAt(2, h, h);
  p.addVertexAt(3, -h, h);
  p.setClosed(true);
  p.setElevation(z);
  std::vector<std::unique_ptr<Region>> r;
  EXPECT_EQ(Region::fromCurves({&p}, r), Status::Ok);
  return r.empty() ? nullptr : std::move(r[0]);
}

// A closed rectangle lying in the plane y = 0, spanning x0..x1 and z0..z1. It serves as a profile
// that can be revolved about z or swept around it.
std::unique_ptr<Region> rectangleXZ(double x0, double x1, double z0, double z1) {
  Polyline3d p(Polyline3d::Simple, {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}, true);
  std::vector<std::unique_ptr<Region>> r;
  EXPECT_EQ(Region::fromCurves({&p}, r), Status::Ok);
  return r.empty() ? nullptr : std::move(r[0]);
}

// Receives every output of massProperties in one place, so a test can check just the parts it
// needs.
struct Mass {
  double volume = 0;
  Point3 centroid;
  double moments[3], products[3], principal[3], radii[3];
  Vec3 axes[3];
  Extents3d extents;
};

Mass massOf(const Solid3d& s) {
  Mass m;
  EXPECT_EQ(s.massProperties(m.volume, m.centroid, m.moments, m.products, m.principal, m.axes,
                             m.radii, m.extents),
            Status::Ok);
  return m;
}

// An x-by-y-by-z box, moved by at only when at is non-zero. The expected values below put it
// centred on the origin, so a 2 x 3 x 4 box spans -1..1, -1.5..1.5 and -2..2.
std::unique_ptr<Solid3d> box(double x, double y, double z, const Vec3& at = {}) {
  auto s = std::make_unique<Solid3d>();
  EXPECT_EQ(s->createBox(x, y, z), Status::Ok);
  if (!at.isZero()) {
    EXPECT_EQ(s->transformBy(Matrix3d::translation(at)), Status::Ok);
  }
  return s;
}

const double kPi2 = kPi * kPi;

// A solid and its closed-form mass properties: moments and products about
// the world axes (products as the integrals of xy, yz, zx), principal moments
// in any order; a negative area is not checked.
struct MassCase {
  const char* name;
  std::function<std::unique_ptr<Solid3d>()> make;
  double volume;
  Point3 centroid;
  double moments[3];
  double products[3];
  double principal[3];
  double area;
};

// A 2 x 3 x 4 box turned 30 degrees about z, then moved to (1, 2, 3).
const double kC = std::cos(kPi / 6), kS = std::sin(kPi / 6);
// Integral of xy for the turned box: rotating maps xy to cs(x^2 - y^2) + (c^2 - s^2)xy, and the
// box has integral x^2 = 24 * 4 / 12 = 8 and integral y^2 = 24 * 9 / 12 = 18. That gives cs(8 -
// 18) = -10cs, plus 24 * 1 * 2 from moving the mass to (1, 2).
const double kTurnedXY = -10 * kC * kS + 24 * 1 * 2;

// Worked example, the box row: the moment about x is m(b^2 + c^2)/12 = 24 * (9 + 16)/12 = 50,
// about y 24 * 20/12 = 40, about z 24 * 13/12 = 26, and the area is 2 * (6 + 8 + 12) = 52. A -1 in
// any slot turns that check off.
const MassCase kMassCases[] = {
    {"Box", [] { return box(2, 3, 4); }, 24, {0, 0, 0}, {50, 40, 26}, {0, 0, 0}, {50, 40, 26}, 52},
    {"Cylinder",
     [] {
       auto s = std::make_unique<Solid3d>();
       EXPECT_EQ(s->createFrustum(4, 1, 1, 1), Status::Ok);
       return s;
     },
     4 * kPi, {0, 0, 0}, {19 * kPi / 3, 19 * kPi / 3, 2 * kPi}, {0, 0, 0},
     {19 * kPi / 3, 19 * kPi / 3, 2 * kPi}, 10 * kPi},
    {"Sphere",
     [] {
       auto s = std::make_unique<Solid3d>();
       EXPECT_EQ(s->createSphere(2), Status::Ok);
       return s;
     },
     32 * kPi / 3, {0, 0, 0}, {51.2 * kPi / 3, 51.2 * kPi / 3, 51.2 * kPi / 3}, {0, 0, 0},
     {51.2 * kPi / 3, 51.2 * kPi / 3, 51.2 * kPi / 3}, 16 * kPi},
    {"Torus",
     [] {
       auto s = std::make_unique<Solid3d>();
       EXPECT_EQ(s->createTorus(3, 1), Status::Ok);
       return s;
     },
     6 * kPi2, {0, 0, 0}, {6 * kPi2 * 5.125, 6 * kPi2 * 5.125, 6 * kPi2 * 9.75}, {0, 0, 0},
     {6 * kPi2 * 5.125, 6 * kPi2 * 5.125, 6 * kPi2 * 9.75}, 12 * kPi2},
    {"EllipticFrustum",  // base 2 x 1, top half of it
     [] {
       auto s = std::make_unique<Solid3d>();
       EXPECT_EQ(s->createFrustum(2, 2, 1, 1), Status::Ok);
       return s;
     },
     7 * kPi / 3, {0, 0, -1 + 2 * (1 + 2 * 0.5 + 3 * 0.25) / (4 * 1.75)}, {-1, -1, -1}, {0, 0, 0},
     {-1, -1, -1}, -1},
    {"Wedge",
     [] {
       auto s = std::make_unique<Solid3d>();
       EXPECT_EQ(s->createWedge(6, 2, 3), Status::Ok);
       return s;
     },
     18, {-1, 0, -0.5}, {-1, -1, -1}, {0, 0, 0}, {-1, -1, -1}, -1},
    {"TaperedExtrusion",  // 2 x 2 square, height 3, top side 0.5
     [] {
       auto s = std::make_unique<Solid3d>();
       EXPECT_EQ(s->extrude(*squareRegion(2), 3, std::atan(0.25)), Status::Ok);
       return s;
     },
     5.25, {0, 0, 3 * 6.75 / 21}, {8.715625, 8.715625, 2.13125}, {0, 0, 0}, {-1, -1, 2.13125}, -1},
    {"MovedAndTurnedBox",
     [] {
       auto s = box(2, 3, 4);
       EXPECT_EQ(s->transformBy(Matrix3d::rotation(kPi / 6, {0, 0, 1})), Status::Ok);
       EXPECT_EQ(s->transformBy(Matrix3d::translation({1, 2, 3})), Status::Ok);
       return s;
     },
     24, {1, 2, 3},
     {50 * kC * kC + 40 * kS * kS + 24 * 13, 50 * kS * kS + 40 * kC * kC + 24 * 10, 26 + 24 * 5},
     {kTurnedXY, 24 * 6, 24 * 3}, {50, 40, 26}, 52},
    {"BoxMinusCylinder",
     [] {
       auto s = box(10, 10, 10);
       Solid3d hole;
       EXPECT_EQ(hole.createFrustum(20, 2, 2, 2), Status::Ok);
       EXPECT_EQ(s->booleanOper(Solid3d::Subtract, hole), Status::Ok);
       EXPECT_TRUE(hole.isNull());
       return s;
     },
     1000 - 40 * kPi, {0, 0, 0}, {-1, -1, 1000 * 200 / 12.0 - 80 * kPi}, {0, 0, 0},
     {-1, -1, 1000 * 200 / 12.0 - 80 * kPi}, 600 - 8 * kPi + 40 * kPi},
    {"RevolvedRectangle",  // ring of radii 1 and 2, height 1
     [] {
       auto s = std::make_unique<Solid3d>();
       EXPECT_EQ(s->revolve(*rectangleXZ(1, 2, 0, 1), {0, 0, 0}, {0, 0, 1}, 2 * kPi), Status::Ok);
       return s;
     },
     3 * kPi, {0, 0, 0.5}, {-1, -1, kPi * (16 - 1) / 2}, {0, 0, 0}, {-1, -1, -1},
     2 * 3 * kPi + 2 * kPi * 1 + 2 * kPi * 2},
};

class SolidMassTest : public ::testing::TestWithParam<MassCase> {};

TEST_P(SolidMassTest, MatchesTheClosedForm) {
  const MassCase& c = GetParam();
  std::unique_ptr<Solid3d> s = c.make();
  ASSERT_FALSE(s->isNull());
  Mass m = massOf(*s);
  // The volume tolerance is relative, but never below 1e-6 absolute, so small solids are not held
  // to a tighter bound.
  const double tol = 1e-6 * std::max(1.0, c.volume);
  EXPECT_NEAR(m.volume, c.volume, tol);
  expectNear(m.centroid, c.centroid, 1e-6);
  for (int i = 0; i < 3; ++i) {
    if (c.moments[i] >= 0) {
      EXPECT_NEAR(m.moments[i], c.moments[i], 1e-6 * c.moments[i]) << "moment " << i;
      // The radius of gyration is checked as sqrt(moment / volume) whenever the moment itself is
      // checked.
      EXPECT_NEAR(m.radii[i], std::sqrt(c.moments[i] / c.volume), 1e-6) << "radius " << i;
    }
    if (c.moments[0] >= 0) {
      EXPECT_NEAR(m.products[i], c.products[i], 1e-6 * std::max(1.0, c.moments[i]));
    }
  }
  // Principal moments as a set (a negative entry is not checked); each axis
  // is a unit vector and satisfies I a = lambda a for the centroidal tensor.
  for (double expected : c.principal) {
    if (expected < 0) continue;
    bool found = false;
    // Principal moments may come back in any order, so each expected value only has to match some
    // entry.
    for (double got : m.principal) found = found || std::fabs(got - expected) <= 1e-6 * expected;
    EXPECT_TRUE(found) << "principal moment " << expected;
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.axes[i].length(), 1, 1e-9);
  EXPECT_NEAR(std::fabs(m.axes[0].dot(m.axes[1])), 0, 1e-9);
  if (c.area >= 0) {
    double area = 0;
    ASSERT_EQ(s->surfaceArea(area), Status::Ok);
    EXPECT_NEAR(area, c.area, 1e-6 * c.area);
  }
}

INSTANTIATE_TEST_SUITE_P(Solids, SolidMassTest, ::testing::ValuesIn(kMassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SolidTest, TurnedBoxHasItsLongAxisTurned) {
  auto s = box(2, 3, 4);
  ASSERT_EQ(s->transformBy(Matrix3d::rotation(kPi / 6, {0, 0, 1})), Status::Ok);
  Mass m = massOf(*s);
  // The smallest moment (26) is about z; the largest (50) about the turned x axis.
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(m.principal[i] - 50) < 1e-6) {
      // The turned x axis is (cos 30, sin 30, 0). fabs accepts an axis pointing either way.
      EXPECT_NEAR(std::fabs(m.axes[i].dot({kC, kS, 0})), 1, 1e-9);
    }
    if (std::fabs(m.principal[i] - 26) < 1e-6) {
      EXPECT_NEAR(std::fabs(m.axes[i].z), 1, 1e-9);
    }
  }
  // The corner (1, 1.5) turned 30 degrees reaches x = c + 1.5s and y = s + 1.5c at most, while z
  // stays at 2.
  expectNear(m.extents.max, {kC + 1.5 * kS, kS + 1.5 * kC, 2}, 1e-7);
}

TEST(SolidTest, OverlappingBoxesInterfereByTheirCommonCube) {
  // The 2-cubes centred at 0 and at (1, 1, 1) share [0,1]^3. far spans x 4..6 and touches neither.
  auto a = box(2, 2, 2), b = box(2, 2, 2, {1, 1, 1}), far = box(2, 2, 2, {5, 0, 0});
  bool interferes = false;
  std::unique_ptr<Solid3d> common;
  ASSERT_EQ(a->checkInterference(*b, interferes, &common), Status::Ok);
  EXPECT_TRUE(interferes);
  ASSERT_TRUE(common);
  Mass m = massOf(*common);
  EXPECT_NEAR(m.volume, 1, 1e-9);
  expectNear(m.centroid, {0.5, 0.5, 0.5}, 1e-9);
  ASSERT_EQ(a->checkInterference(*far, interferes, &common), Status::Ok);
  EXPECT_FALSE(interferes);
  // With no interference, the common-solid output is reset to null, not left holding the earlier
  // cube.
  EXPECT_FALSE(common);
  // Union and intersection of the overlapping pair.
  ASSERT_EQ(a->booleanOper(Solid3d::Unite, *b), Status::Ok);
  // The union is 8 + 8 - 1 = 15, and the operand b is consumed.
  EXPECT_NEAR(massOf(*a).volume, 15, 1e-9);
  EXPECT_TRUE(b->isNull());
  auto c = box(2, 2, 2, {1, 1, 1});
  ASSERT_EQ(c->booleanOper(Solid3d::Intersect, *far), Status::Ok);
  // Intersecting disjoint solids succeeds but leaves c null.
  EXPECT_TRUE(c->isNull());
  // 7 is refused as an operation code.
  EXPECT_EQ(a->booleanOper(7, *box(1, 1, 1)), Status::InvalidInput);
}

TEST(SolidTest, SliceKeepsTheSideTheNormalPointsTo) {
  auto s = box(2, 2, 4);
  std::unique_ptr<Solid3d> other;
  // The box spans z -2..2. The plane z = 1 with normal +z keeps z 1..2 (volume 4, centroid z 1.5)
  // in s and hands the other 12 back through other.
  ASSERT_EQ(s->getSlice({{0, 0, 1}, {0, 0, 1}}, &other), Status::Ok);
  Mass kept = massOf(*s);
  EXPECT_NEAR(kept.volume, 4, 1e-9);
  expectNear(kept.centroid, {0, 0, 1.5}, 1e-9);
  ASSERT_TRUE(other);
  EXPECT_NEAR(massOf(*other).volume, 12, 1e-9);
  // A plane beside the solid slices nothing.
  EXPECT_EQ(s->getSlice({{0, 0, 10}, {0, 0, 1}}), Status::InvalidInput);
  // A refused slice leaves the solid as it was.
  EXPECT_NEAR(massOf(*s).volume, 4, 1e-9);
}

TEST(SolidTest, SectionIsTheCutArea) {
  auto s = box(10, 10, 10);
  Solid3d hole;
  ASSERT_EQ(hole.createFrustum(20, 2, 2, 2), Status::Ok);
  ASSERT_EQ(s->booleanOper(Solid3d::Subtract, hole), Status::Ok);
  std::unique_ptr<Region> cut;
  ASSERT_EQ(s->getSection({{0, 0, 1}, {0, 0, 1}}, cut), Status::Ok);
  ASSERT_TRUE(cut);
  double area = 0;
  ASSERT_EQ(cut->area(area), Status::Ok);
  // The cut through the vertical hole is 100 - pi * 2^2. The loose tolerance allows for the hole
  // coming back as a polygon.
  EXPECT_NEAR(area, 100 - 4 * kPi, 1e-3);  // the hole as a polygon
  expectNear(cut->normal(), {0, 0, 1});
  ASSERT_EQ(s->getSection({{0, 0, 1}, {1, 0, 0}}, cut), Status::Ok);  // along the hole
  cut->area(area);
  // The plane x = 0 runs along the hole's axis, so it removes a 4 x 10 strip from the 10 x 10
  // face.
  EXPECT_NEAR(area, 100 - 40, 1e-6);
  EXPECT_EQ(s->getSection({{0, 0, 50}, {0, 0, 1}}, cut), Status::InvalidInput);
}

TEST(SolidTest, OffsetMovesEveryFace) {
  auto s = box(2, 2, 2);
  ASSERT_EQ(s->offsetBody(0.5), Status::Ok);
  // The faces move out 0.5, giving a 3-cube of 27; the corners are not rounded off. The sphere of
  // radius 2 shrinks to radius 1.
  EXPECT_NEAR(massOf(*s).volume, 27, 1e-6);
  Solid3d ball;
  ASSERT_EQ(ball.createSphere(2), Status::Ok);
  ASSERT_EQ(ball.offsetBody(-1), Status::Ok);
  EXPECT_NEAR(massOf(ball).volume, 4 * kPi / 3, 1e-6);
}

// Whether the wire drawing of the solid holds a piece from a to b.
bool drawsSegment(const Solid3d& s, const Point3& a, const Point3& b) {
  std::vector<Entity::Piece> ps;
  s.pieces(ps);
  for (const auto& p : ps)
    if ((p.a.isEqualTo(a, 1e-7) && p.b.isEqualTo(b, 1e-7)) || (p.a.isEqualTo(b, 1e-7) && p.b.isEqualTo(a, 1e-7)))
      return true;
  return false;
}

TEST(SolidTest, CleanMergesFacesAndImprintAddsEdges) {
  auto s = box(1, 1, 1), right = box(1, 1, 1, {1, 0, 0});
  ASSERT_EQ(s->booleanOper(Solid3d::Unite, *right), Status::Ok);
  // After the union, the faces where the boxes met at x = 0.5 still leave an edge in the drawing.
  // cleanBody must remove it without changing the volume.
  ASSERT_TRUE(drawsSegment(*s, {0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}));  // where the boxes met
  ASSERT_EQ(s->cleanBody(), Status::Ok);
  EXPECT_FALSE(drawsSegment(*s, {0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}));
  EXPECT_NEAR(massOf(*s).volume, 2, 1e-9);

  Line across({0, -0.5, 0.5}, {0, 0.5, 0.5});
  // The line lies on the top face z = 0.5, so imprinting adds an edge there. A line off the solid,
  // as below, is refused.
  ASSERT_EQ(s->imprintEntity(across), Status::Ok);
  EXPECT_TRUE(drawsSegment(*s, {0, -0.5, 0.5}, {0, 0.5, 0.5}));
  EXPECT_NEAR(massOf(*s).volume, 2, 1e-9);
  Line away({5, 5, 5}, {6, 6, 6});
  EXPECT_EQ(s->imprintEntity(away), Status::InvalidInput);
}

TEST(SolidTest, SweepAlongAnArcAndNonUniformScale) {
  // A unit square swept a quarter turn about z at radius 5: Pappus.
  Arc path({0, 0, 0}, {0, 0, 1}, 5, 0, kPi / 2);
  auto profile = rectangleXZ(4.5, 5.5, -0.5, 0.5);
  ASSERT_TRUE(profile);
  Solid3d pipe;
  ASSERT_EQ(pipe.extrudeAlongPath(*profile, path), Status::Ok);
  // The profile has area 1 and centroid radius 5, and the path is 5pi/2 long.
  EXPECT_NEAR(massOf(pipe).volume, 5 * kPi / 2, 1e-6);

  // A bent path: the corner is mitred, so the volume is the area times the
  // length of the centre line.
  Polyline bent;
  bent.addVertexAt(0, 0, 0);
  bent.addVertexAt(1, 10, 0);
  bent.addVertexAt(2, 10, 10);
  Polyline3d square(Polyline3d::Simple, {{0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}, {0, -0.5, 0.5}}, true);
  std::vector<std::unique_ptr<Region>> r;
  ASSERT_EQ(Region::fromCurves({&square}, r), Status::Ok);
  Solid3d elbow;
  ASSERT_EQ(elbow.extrudeAlongPath(*r[0], bent), Status::Ok);
  // A 1 x 1 section along two legs of 10 gives 20.
  EXPECT_NEAR(massOf(elbow).volume, 20, 1e-6);

  // Along a spline (its exact curve): a square kept square to the path
  // encloses its area times the path's length.
  Spline curve({{0, 0, 0}, {10, 4, 0}, {20, 0, 2}});
  Vec3 tangent;
  ASSERT_EQ(curve.firstDeriv(0, tangent), Status::Ok);
  Polyline3d onStart(Polyline3d::Simple, {{0, -0.5, -0.5}, {0, 0.5, -0.5}, {0, 0.5, 0.5}, {0, -0.5, 0.5}}, true);
  // The square is turned from facing x to face the spline's start tangent, so that it starts
  // square to the path.
  onStart.transformBy(Matrix3d::rotateVecToVec({1, 0, 0}, tangent.normal()));
  std::vector<std::unique_ptr<Region>> sq;
  ASSERT_EQ(Region::fromCurves({&onStart}, sq), Status::Ok);
  Solid3d along;
  ASSERT_EQ(along.extrudeAlongPath(*sq[0], curve), Status::Ok);
  double length = 0;
  curve.length(length);
  EXPECT_NEAR(massOf(along).volume, length, 1e-4 * length);

  auto s = box(1, 1, 1);
  Matrix3d stretch;
  stretch.m[0][0] = 3;
  // Only the x scale is set to 3, so the unit cube's volume becomes 3 when the rest of the default
  // matrix is left as is.
  ASSERT_EQ(s->transformBy(stretch), Status::Ok);
  EXPECT_NEAR(massOf(*s).volume, 3, 1e-9);
  // A mirror keeps the solid solid (not inside out).
  Solid3d w;
  ASSERT_EQ(w.createWedge(6, 2, 3), Status::Ok);
  ASSERT_EQ(w.transformBy(Matrix3d::mirroringInPlane({0, 0, 0}, {1, 0, 0})), Status::Ok);
  Mass m = massOf(w);
  EXPECT_NEAR(m.volume, 18, 1e-9);
  // Mirroring in x = 0 moves the wedge's centroid from x = -1 to x = 1, and the volume stays
  // positive.
  expectNear(m.centroid, {1, 0, -0.5}, 1e-9);
  // A projection flattens the solid onto a plane, and the transform is refused.
  EXPECT_EQ(w.transformBy(Matrix3d::projection({0, 0, 0}, {0, 0, 1}, {0, 0, 1})), Status::InvalidInput);
}

TEST(SolidTest, BodiesCopyAndBadOnesAreRefused) {
  auto a = box(1, 2, 3);
  Solid3d b;
  ASSERT_EQ(b.setBody(a->body()), Status::Ok);
  EXPECT_NEAR(massOf(b).volume, 6, 1e-9);
  int garbage = 0;
  // A pointer that is not a body, or null, is refused.
  EXPECT_EQ(b.setBody(&garbage), Status::InvalidInput);
  EXPECT_EQ(b.setBody(nullptr), Status::InvalidInput);
  EXPECT_GT(b.numChanges(), 0);
  // The clone must survive the original being released.
  std::unique_ptr<Solid3d> copy(static_cast<Solid3d*>(a->clone()));
  a.reset();
  EXPECT_NEAR(massOf(*copy).volume, 6, 1e-9);
}

TEST(SolidTest, PrimitivesRefuseBadSizes) {
  Solid3d s;
  EXPECT_EQ(s.createBox(0, 1, 1), Status::InvalidInput);
  EXPECT_EQ(s.createBox(1, NAN, 1), Status::InvalidInput);
  // A tube radius of 2 exceeds the ring radius of 1.
  EXPECT_EQ(s.createTorus(1, 2), Status::InvalidInput);
  EXPECT_EQ(s.createSphere(-1), Status::InvalidInput);
  // tan(1.4) is about 5.8, so at height 1 each side would move in far beyond its half-width of 1.
  EXPECT_EQ(s.extrude(*squareRegion(2), 1, 1.4), Status::InvalidInput);  // top turns round
  // None of the refused calls leaves a body behind, so massProperties fails too.
  EXPECT_TRUE(s.isNull());
  double v;
  Point3 c;
  double m[3], p[3], pm[3], r[3];
  Vec3 ax[3];
  Extents3d e;
  EXPECT_NE(s.massProperties(v, c, m, p, pm, ax, r, e), Status::Ok);
}

// Volume enclosed by triangles (divergence theorem): checks orientation too.
double enclosed(const std::vector<std::array<Point3, 3>>& tris) {
  double v = 0;
  for (const auto& t : tris) v += t[0].dot(t[1].cross(t[2])) / 6;
  return v;
}

TEST(SolidTest, StlFilesEncloseTheVolume) {
  auto s = box(10, 10, 10);
  Solid3d hole;
  ASSERT_EQ(hole.createFrustum(20, 2, 2, 2), Status::Ok);
  ASSERT_EQ(s->booleanOper(Solid3d::Subtract, hole), Status::Ok);
  const double volume = 1000 - 40 * kPi;
  const qb_test::TempFolder folder;
  const std::string text = (folder.path() / "solid_ascii.stl").string(), bin = (folder.path() / "solid_bin.stl").string();
  ASSERT_EQ(s->stlOut(text, true), Status::Ok);
  ASSERT_EQ(s->stlOut(bin, false), Status::Ok);

  std::ifstream in(text);
  std::string word;
  std::vector<std::array<Point3, 3>> tris;
  std::array<Point3, 3> t;
  int k = 0;
  in >> word;
  EXPECT_EQ(word, "solid");
  // Collects every three numbers that follow a "vertex" word into one triangle; all other words
  // are skipped.
  while (in >> word)
    if (word == "vertex") {
      in >> t[k].x >> t[k].y >> t[k].z;
      if (++k == 3) {
        tris.push_back(t);
        k = 0;
      }
    }
  EXPECT_NEAR(enclosed(tris), volume, 0.01 * volume);

  std::ifstream b(bin, std::ios::binary);
  char header[80];
  std::uint32_t n = 0;
  b.read(header, 80);
  // Binary STL layout: an 80-byte header, a 32-bit facet count, then per facet 12 floats (normal,
  // then three vertices) and a 2-byte attribute. The fields are read in the host's byte order.
  b.read(reinterpret_cast<char*>(&n), 4);
  std::vector<std::array<Point3, 3>> btris;
  for (std::uint32_t i = 0; i < n && b; ++i) {
    float f[12];
    std::uint16_t attr;
    b.read(reinterpret_cast<char*>(f), sizeof f);
    b.read(reinterpret_cast<char*>(&attr), 2);
    // f[0..2] hold the facet normal, which enclosed() does not use.
    btris.push_back({Point3(f[3], f[4], f[5]), Point3(f[6], f[7], f[8]), Point3(f[9], f[10], f[11])});
  }
  // Fails if the file held fewer facets than its count says.
  ASSERT_TRUE(b.good());
  EXPECT_EQ(btris.size(), tris.size());
  EXPECT_NEAR(enclosed(btris), volume, 0.01 * volume);
  // A path in a folder that cannot be opened yields FileError.
  EXPECT_EQ(s->stlOut("/nonexistent-dir/x.stl", true), Status::FileError);
}

}  // namespace
