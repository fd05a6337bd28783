// Hatches, regions and solids.

#include <cmath>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"

using bridge_test::HostTest;

namespace {

// Corners of an axis-aligned square, three doubles each (z not read).
std::vector<double> square(double x0, double y0, double size) {
  // Each corner is x, y, z, going counter-clockwise from (x0, y0). The 99 in every z slot would
  // show in the plane if the bridge used it, but the square test sees the elevation 3 there
  // instead.
  return {x0, y0, 99, x0 + size, y0, 99, x0 + size, y0 + size, 99, x0, y0 + size, 99};
}

// The four lines of a closed square, new and in no database.
std::vector<DbObjectHandle> squareLines(double size) {
  const cad::Point3 p[4] = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
  std::vector<DbObjectHandle> out;
  // Vertex i joins vertex (i+1)%4, so the fourth line runs from (0, size) back to the origin and
  // closes the chain. The lines are heap objects the caller releases with freeAll.
  for (int i = 0; i < 4; ++i) out.push_back(new cad::Line(p[i], p[(i + 1) % 4]));
  return out;
}

// Releases every handle but leaves them in the vector, so the vector's contents must not be used
// afterwards.
void freeAll(std::vector<DbObjectHandle>& objects) {
  for (DbObjectHandle o : objects) FreeDbObject(o);
}

// One region from a square of the given size at the origin.
DbObjectHandle squareRegion(double size) {
  std::vector<DbObjectHandle> lines = squareLines(size);
  DbObjectHandle* regions = nullptr;
  int count = 0;
  DbObjectHandle out = nullptr;
  // Anything but exactly one region yields null, which every caller asserts against. The lines are
  // freed below either way.
  if (RegionCreateFromCurves(lines.data(), 4, &regions, &count) && count == 1) out = regions[0];
  // Only the array is released here. The region taken from it is the caller's to free with
  // FreeDbObject, as the tests do.
  if (regions) FreeRegions(regions);
  freeAll(lines);
  return out;
}

using HatchesTest = HostTest;

TEST_F(HatchesTest, SquareLoopOfVerticesAndBulges) {
  DbObjectHandle h = HatchCreate();
  EXPECT_TRUE(HatchSetPattern(h, 1, L"SOLID"));
  EXPECT_TRUE(HatchSetPatternScale(h, 2));
  EXPECT_TRUE(HatchSetHatchStyle(h, 1));
  EXPECT_TRUE(HatchSetElevation(h, 3));
  const std::vector<double> v = square(0, 0, 10);
  const double bulges[4] = {0, 0, 0, 0};
  // Loop type 1 with four corners and four zero bulges. A bulge of 0 is a straight segment, so the
  // loop is the plain 10 by 10 square.
  ASSERT_TRUE(HatchAppendLoop2(h, 1, v.data(), 4, bulges, 4));
  EXPECT_TRUE(HatchEvaluateHatch(h, false));

  EXPECT_EQ(HatchNumLoops(h), 1);
  int type = 0, count = 0;
  double* vertices = nullptr;
  double* outBulges = nullptr;
  ASSERT_TRUE(HatchGetLoopAt2(h, 0, &type, &vertices, &outBulges, &count));
  ASSERT_EQ(count, 4);
  // Only bit 1 is compared because a stored loop type can carry further bits, as the boundary
  // test's check of bit 2 shows.
  EXPECT_EQ(type & 1, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(vertices[3 * i], v[3 * i]);
    EXPECT_DOUBLE_EQ(vertices[3 * i + 1], v[3 * i + 1]);
    EXPECT_DOUBLE_EQ(outBulges[i], 0);
  }
  // Both arrays were allocated by the bridge and go back through FreePointArray.
  FreePointArray(vertices);
  FreePointArray(outBulges);

  wchar_t name[8];
  // The count includes the terminator: "SOLID" has 5 characters, so 6 is returned and it fits the
  // 8-wide buffer.
  EXPECT_EQ(HatchPatternName(h, name, 8), 6);
  EXPECT_STREQ(name, L"SOLID");
  EXPECT_EQ(HatchPatternType(h), 1);
  EXPECT_DOUBLE_EQ(HatchPatternScale(h), 2);
  EXPECT_EQ(HatchHatchStyle(h), 1);
  EXPECT_DOUBLE_EQ(HatchElevation(h), 3);
  double point[3], normal[3];
  // The plane follows the elevation, not the vertex z values. Its point z is 3 although every
  // vertex carried 99, and since no normal was ever set, the normal is +z.
  ASSERT_TRUE(HatchGetPlane(h, point, normal));
  EXPECT_DOUBLE_EQ(point[2], 3);
  EXPECT_DOUBLE_EQ(normal[2], 1);
  EXPECT_FALSE(HatchSetPattern(h, 1, L"NO-SUCH"));
  FreeDbObject(h);
}

// Each row calls HatchAppendLoop2 on the same hatch, and the loop count must grow only for
// accepted rows. A refused call must therefore leave the hatch unchanged.
TEST_F(HatchesTest, BadLoopArgumentsAreRefused) {
  DbObjectHandle h = HatchCreate();
  const std::vector<double> v = square(0, 0, 1);
  const double one[1] = {0.5};
  struct Case {
    const char* what;
    const double* vertices;
    int vertexCount;
    const double* bulges;
    int bulgeCount;
    bool accepted;
  } cases[] = {
      {"no vertices", nullptr, 4, nullptr, 0, false},
      {"zero vertices", v.data(), 0, nullptr, 0, false},
      {"bulge count without bulges", v.data(), 4, nullptr, 4, false},
      {"negative bulge count", v.data(), 4, one, -1, false},
      {"no bulges: straight", v.data(), 4, nullptr, 0, true},
      {"fewer bulges: the rest straight", v.data(), 4, one, 1, true},
  };
  // Counts the accepted rows. It ends at 2: the "no bulges" loop at index 0 and the "fewer bulges"
  // loop at index 1.
  int loops = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HatchAppendLoop2(h, 1, c.vertices, c.vertexCount, c.bulges, c.bulgeCount),
              c.accepted);
    if (c.accepted) ++loops;
    EXPECT_EQ(HatchNumLoops(h), loops);
  }
  double* vertices = nullptr;
  double* bulges = nullptr;
  int count = 0;
  // The type pointer may be null. Loop 1 was given one bulge, 0.5, for four vertices, and the
  // three missing bulges read back as 0, so bulges[3] is 0.
  ASSERT_TRUE(HatchGetLoopAt2(h, 1, nullptr, &vertices, &bulges, &count));
  EXPECT_DOUBLE_EQ(bulges[0], 0.5);
  EXPECT_DOUBLE_EQ(bulges[3], 0);
  FreePointArray(vertices);
  FreePointArray(bulges);
  // Index 5 lies past the two loops and is refused. Removing loop 0 leaves one loop.
  EXPECT_FALSE(HatchRemoveLoopAt(h, 5));
  EXPECT_TRUE(HatchRemoveLoopAt(h, 0));
  EXPECT_EQ(HatchNumLoops(h), 1);
  FreeDbObject(h);
}

TEST_F(HatchesTest, PatternLinesAreHandedOut) {
  DbObjectHandle h = HatchCreate();
  ASSERT_TRUE(HatchSetPattern(h, 1, L"ANSI31"));
  const std::vector<double> v = square(0, 0, 20);
  ASSERT_TRUE(HatchAppendLoop2(h, 1, v.data(), 4, nullptr, 0));
  ASSERT_TRUE(HatchEvaluateHatch(h, false));
  const int n = HatchNumHatchLines(h);
  ASSERT_GT(n, 0);
  double start[2], end[2];
  ASSERT_TRUE(HatchGetHatchLineDataAt(h, 0, start, end));
  // Index n is one past the last hatch line and is refused.
  EXPECT_FALSE(HatchGetHatchLineDataAt(h, n, start, end));
  double* lines = nullptr;
  int count = 0;
  ASSERT_TRUE(HatchGetHatchLinesData(h, &lines, &count));
  EXPECT_EQ(count, n);
  EXPECT_DOUBLE_EQ(lines[0], start[0]);
  EXPECT_DOUBLE_EQ(lines[3], end[1]);
  FreePointArray(lines);
  EXPECT_GT(HatchNumPatternDefinitions(h), 0);
  double angle = -1;
  // Only the angle is requested; the null outputs are skipped. The test expects π/4, 45 degrees,
  // for ANSI31's first definition.
  EXPECT_TRUE(HatchGetPatternDefinitionAt(h, 0, &angle, nullptr, nullptr, nullptr, nullptr));
  EXPECT_NEAR(angle, M_PI / 4, 1e-9);

  // Without lines nothing is handed out.
  DbObjectHandle empty = HatchCreate();
  lines = nullptr;
  // The -1 and null values are sentinels: a refused call must leave both outputs as they were.
  count = -1;
  EXPECT_FALSE(HatchGetHatchLinesData(empty, &lines, &count));
  EXPECT_EQ(lines, nullptr);
  EXPECT_EQ(count, -1);
  FreeDbObject(empty);
  FreeDbObject(h);
}

TEST_F(HatchesTest, BoundaryLoopsAndTheirIds) {
  // The circle goes into the current database, and the returned id handle is what the hatch loop
  // refers to.
  ObjectIdHandle circle = AppendEntityToCurDbs2(new cad::Circle(cad::Point3(0, 0, 0),
                                                                cad::Vec3(0, 0, 1), 5));
  ASSERT_NE(circle, nullptr);
  DbObjectHandle h = HatchCreate();
  const std::vector<double> v = square(-1, -1, 2);
  ASSERT_TRUE(HatchAppendLoop2(h, 1, v.data(), 4, nullptr, 0));
  // Inserting at 0 puts the circle's loop in front, so the square appended first becomes loop 1.
  // An insert at 9, past the end, is refused, and so is an append without ids.
  ASSERT_TRUE(HatchInsertLoopAt3(h, 0, 1, &circle, 1));
  EXPECT_FALSE(HatchInsertLoopAt3(h, 9, 1, &circle, 1));
  EXPECT_FALSE(HatchAppendLoop3(h, 1, nullptr, 0));
  ASSERT_EQ(HatchNumLoops(h), 2);
  EXPECT_EQ(HatchLoopTypeAt(h, 1) & 2, 2);  // the polyline loop moved behind

  ObjectIdHandle* ids = nullptr;
  int count = 0;
  // Loop 0 holds one id, equal to the circle's. Each returned id is freed with FreeObjectId, and
  // the array is freed with FreePointArray.
  ASSERT_TRUE(HatchGetAssocObjIdsAt(h, 0, &ids, &count));
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(ObjectIdEqual(ids[0], circle));
  FreeObjectId(ids[0]);
  FreePointArray(ids);
  // Loop 1 was built from vertices and has no associated ids, so the call fails.
  EXPECT_FALSE(HatchGetAssocObjIdsAt(h, 1, &ids, &count));

  ASSERT_TRUE(HatchGetAssocObjIds(h, &ids, &count));
  EXPECT_EQ(count, 1);
  FreeObjectId(ids[0]);
  FreePointArray(ids);

  // Dropping the associations keeps both loops and removes only the ids, so collecting them
  // afterwards is refused.
  EXPECT_TRUE(HatchRemoveAssocObjIds(h));
  EXPECT_FALSE(HatchGetAssocObjIds(h, &ids, &count));
  EXPECT_EQ(HatchNumLoops(h), 2);
  FreeDbObject(h);
  FreeObjectId(circle);
}

TEST_F(HatchesTest, EdgeLoops) {
  // Three line edges form a closed right triangle with legs 4 and 3. They are passed as untyped
  // pointers, with a parallel array of edge types.
  cad::HatchEdge edges[3];
  edges[0].start = {0, 0, 0};
  edges[0].end = {4, 0, 0};
  edges[1].start = {4, 0, 0};
  edges[1].end = {0, 3, 0};
  edges[2].start = {0, 3, 0};
  edges[2].end = {0, 0, 0};
  void* pointers[3] = {&edges[0], &edges[1], &edges[2]};
  const int types[3] = {1, 1, 1};
  const int badTypes[3] = {1, 7, 1};
  DbObjectHandle h = HatchCreate();
  // The type count must match the edge count, so 2 against 3 is refused. Every type must also be
  // known, so 7 is refused.
  EXPECT_FALSE(HatchAppendLoop1(h, 1, pointers, 3, types, 2));
  EXPECT_FALSE(HatchAppendLoop1(h, 1, pointers, 3, badTypes, 3));
  ASSERT_TRUE(HatchAppendLoop1(h, 1, pointers, 3, types, 3));
  // Inserting the same edges at 0 gives two edge loops, and loop 1 reports 3 edges.
  ASSERT_TRUE(HatchInsertLoopAt1(h, 0, 1, pointers, 3, types, 3));
  int type = 0, count = 0;
  ASSERT_TRUE(HatchGetLoopAt1(h, 1, &type, &count));
  EXPECT_EQ(count, 3);
  double* v = nullptr;
  double* b = nullptr;
  EXPECT_FALSE(HatchGetLoopAt2(h, 0, &type, &v, &b, &count));  // not a polyline loop
  FreeDbObject(h);
}

TEST_F(HatchesTest, RegionsFromClosedCurvesOnly) {
  std::vector<DbObjectHandle> lines = squareLines(10);
  DbObjectHandle* regions = nullptr;
  int count = 0;
  // The four closed lines give one region with area 10·10 = 100 and perimeter 4·10 = 40.
  ASSERT_TRUE(RegionCreateFromCurves(lines.data(), 4, &regions, &count));
  ASSERT_EQ(count, 1);
  double area = 0, perimeter = 0;
  EXPECT_TRUE(RegionGetArea(regions[0], &area));
  EXPECT_NEAR(area, 100, 1e-9);
  EXPECT_TRUE(RegionGetPerimeter(regions[0], &perimeter));
  EXPECT_NEAR(perimeter, 40, 1e-9);
  FreeDbObject(regions[0]);
  FreeRegions(regions);

  // An open chain: false, null and 0.
  regions = reinterpret_cast<DbObjectHandle*>(0x1);
  count = 7;
  EXPECT_FALSE(RegionCreateFromCurves(lines.data(), 3, &regions, &count));
  EXPECT_EQ(regions, nullptr);
  EXPECT_EQ(count, 0);
  freeAll(lines);
}

TEST_F(HatchesTest, RegionBooleanAndAreaProperties) {
  // Both squares start at the origin, so the 5 square lies inside a corner of the 10 square.
  DbObjectHandle big = squareRegion(10);
  DbObjectHandle small = squareRegion(5);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  // Operation 2 leaves big as 100 minus the 25 overlap, which is 75.
  EXPECT_TRUE(RegionBooleanOper(big, 2, small));
  double area = 0;
  ASSERT_TRUE(RegionGetArea(big, &area));
  EXPECT_NEAR(area, 75, 1e-6);
  FreeDbObject(small);
  FreeDbObject(big);

  DbObjectHandle r = squareRegion(10);
  // The frame is the world XY plane at the origin, so the moments are taken about axes through the
  // square's corner.
  const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  double perimeter, a, centroid[2], moments[2], product, principal[2], axes[4], radii[2],
      lo[2], hi[2];
  ASSERT_TRUE(RegionGetAreaProp(r, origin, x, y, &perimeter, &a, centroid, moments, &product,
                                principal, axes, radii, lo, hi));
  EXPECT_NEAR(a, 100, 1e-6);
  EXPECT_NEAR(centroid[0], 5, 1e-6);
  EXPECT_NEAR(centroid[1], 5, 1e-6);
  // For a 10 by 10 square with a corner at the origin, the moment about that axis is b·h³/3 =
  // 10·1000/3. About the centroid it is b·h³/12 = 10000/12 in both principal directions. The
  // radius of gyration is sqrt((10000/3)/100) = sqrt(100/3).
  EXPECT_NEAR(moments[0], 10000.0 / 3, 1e-3);
  EXPECT_NEAR(principal[0], 10000.0 / 12, 1e-3);
  EXPECT_NEAR(principal[1], 10000.0 / 12, 1e-3);
  EXPECT_NEAR(radii[0], std::sqrt(100.0 / 3), 1e-6);
  EXPECT_NEAR(hi[0], 10, 1e-6);
  // The principal axes are unit vectors; only the first one's length is checked.
  EXPECT_NEAR(axes[0] * axes[0] + axes[1] * axes[1], 1, 1e-12);
  // Every output pointer may be null.
  EXPECT_TRUE(RegionGetAreaProp(r, origin, x, y, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr));
  double normal[3];
  ASSERT_TRUE(RegionGetNormal(r, normal));
  EXPECT_NEAR(std::fabs(normal[2]), 1, 1e-12);
  EXPECT_FALSE(RegionIsNull(r));

  // The line y = 5, running from x -5 to x 15, crosses the square's sides x = 0 and x = 10, which
  // gives two points.
  cad::Line across(cad::Point3(-5, 5, 0), cad::Point3(15, 5, 0));
  double* points = nullptr;
  int count = 0;
  ASSERT_TRUE(RegionIntersectWith1(r, &across, 0, &points, &count));
  EXPECT_EQ(count, 2);
  FreePointArray(points);
  FreeDbObject(r);

  // An empty region counts as null and reports area 0 as a success, but it has no normal.
  DbObjectHandle empty = RegionCreate();
  EXPECT_TRUE(RegionIsNull(empty));
  EXPECT_TRUE(RegionGetArea(empty, &area));
  EXPECT_DOUBLE_EQ(area, 0);
  EXPECT_FALSE(RegionGetNormal(empty, normal));
  FreeDbObject(empty);
}

TEST_F(HatchesTest, SolidMassProperties) {
  DbObjectHandle cube = Solid3dCreate();
  EXPECT_TRUE(Solid3dIsNull(cube));
  ASSERT_TRUE(Solid3dCreateBox(cube, 1, 1, 1));
  double volume = 0, centroid[3], moments[3], products[3], principal[3], axes[9], radii[3],
         extents[6];
  // Extents are read as minimum x, y, z followed by maximum x, y, z, so for the unit box each pair
  // differs by 1 and the centroid is their midpoint. Axes is a 3×3 matrix read row by row, and its
  // diagonal is 1.
  ASSERT_TRUE(Solid3dGetMassProp(cube, &volume, centroid, moments, products, principal, axes,
                                 radii, extents));
  EXPECT_NEAR(volume, 1, 1e-12);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(centroid[i], (extents[i] + extents[i + 3]) / 2, 1e-12);
    EXPECT_NEAR(extents[i + 3] - extents[i], 1, 1e-12);
  }
  EXPECT_DOUBLE_EQ(axes[0], 1);
  EXPECT_DOUBLE_EQ(axes[4], 1);
  EXPECT_DOUBLE_EQ(axes[8], 1);
  double area = 0;
  EXPECT_TRUE(Solid3dGetArea(cube, &area));
  // Six unit faces give area 6.
  EXPECT_NEAR(area, 6, 1e-9);
  FreeDbObject(cube);

  DbObjectHandle bad = Solid3dCreate();
  // A zero width is refused.
  EXPECT_FALSE(Solid3dCreateBox(bad, 0, 1, 1));
  FreeDbObject(bad);
}

// A path that stays in the profile's plane sweeps no volume: the sweep is
// refused and the solid keeps what it was (empty, or the box it held), so
// its mass properties fail or stay the box's. A path out of the plane,
// slanted or upright, sweeps a solid.
struct InPlanePath {
  const char* name;
  // End of the straight path that starts at the origin. The profile lies in z = 0, so an end with
  // z 0 stays in its plane.
  double end[3];
  // Whether the sweep is expected to succeed.
  bool made;
};

class SweepInThePlane : public HostTest, public ::testing::WithParamInterface<InPlanePath> {};

TEST_P(SweepInThePlane, IsRefusedAndCreatesNothing) {
  const InPlanePath& c = GetParam();
  DbObjectHandle profile = squareRegion(2);
  ASSERT_NE(profile, nullptr);
  cad::Line path(cad::Point3(0, 0, 0), cad::Point3(c.end[0], c.end[1], c.end[2]));
  double volume = 0;
  // Each path is tried on a fresh empty solid and on a box, to show that a refused sweep changes
  // neither.
  DbObjectHandle empty = Solid3dCreate();
  EXPECT_EQ(Solid3dExtrudeAlongPath(empty, profile, &path), c.made);
  // An empty solid has no mass properties, so this call succeeds exactly when the sweep did.
  EXPECT_EQ(Solid3dGetMassProp(empty, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
            c.made);
  if (c.made) {
    EXPECT_GT(volume, 0);
  }
  EXPECT_EQ(Solid3dIsNull(empty), !c.made);
  DbObjectHandle box = Solid3dCreate();
  // The 1 by 2 by 3 box has volume 6, which must survive a refused sweep.
  ASSERT_TRUE(Solid3dCreateBox(box, 1, 2, 3));
  EXPECT_EQ(Solid3dExtrudeAlongPath(box, profile, &path), c.made);
  ASSERT_TRUE(Solid3dGetMassProp(box, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  if (!c.made) {
    EXPECT_NEAR(volume, 6, 1e-9) << "the box is kept";
  }
  FreeDbObject(box);
  FreeDbObject(empty);
  FreeDbObject(profile);
}

// The name generator makes each case's name the test name's suffix. googletest accepts only
// letters, digits and underscores there, which all four names keep to.
INSTANTIATE_TEST_SUITE_P(
    Paths, SweepInThePlane,
    ::testing::Values(InPlanePath{"AlongX", {5, 0, 0}, false}, InPlanePath{"Diagonal", {3, 4, 0}, false},
                      InPlanePath{"Slanted", {3, 0, 4}, true}, InPlanePath{"Upright", {0, 0, 5}, true}),
    [](const ::testing::TestParamInfo<InPlanePath>& info) { return std::string(info.param.name); });

TEST_F(HatchesTest, SweptSectionAlongAPath) {
  DbObjectHandle profile = squareRegion(2);
  ASSERT_NE(profile, nullptr);
  // The 2 by 2 profile swept 5 along z gives 2·2·5 = 20.
  cad::Line path(cad::Point3(0, 0, 0), cad::Point3(0, 0, 5));
  DbObjectHandle s = Solid3dCreate();
  ASSERT_TRUE(Solid3dExtrudeAlongPath(s, profile, &path));
  double volume = 0;
  ASSERT_TRUE(Solid3dGetMassProp(s, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  EXPECT_NEAR(volume, 20, 1e-6);
  EXPECT_FALSE(Solid3dExtrudeAlongPath(s, profile, profile));  // a region is no path

  DbObjectHandle straight = Solid3dCreate();
  // Extruded straight by 3 with taper 0: 2·2·3 = 12.
  ASSERT_TRUE(Solid3dExtrude(straight, profile, 3, 0));
  ASSERT_TRUE(Solid3dGetMassProp(straight, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  EXPECT_NEAR(volume, 12, 1e-6);

  // The sweep and the straight extrusion share the part from z 0 to 3.
  bool interfere = false;
  DbObjectHandle common = nullptr;
  // With true, the overlap comes back as a new solid: the same square from z 0 to 3, volume 12.
  // The caller frees it.
  ASSERT_TRUE(Solid3dCheckInterference(s, straight, true, &interfere, &common));
  EXPECT_TRUE(interfere);
  ASSERT_NE(common, nullptr);
  ASSERT_TRUE(Solid3dGetMassProp(common, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  EXPECT_NEAR(volume, 12, 1e-6);
  FreeDbObject(common);
  // Operation 2 takes straight away from s, leaving 20 − 12 = 8, the part from z 3 to 5, and
  // straight ends up null. Combining a solid with itself is refused.
  ASSERT_TRUE(Solid3dBooleanOper(s, 2, straight));
  EXPECT_TRUE(Solid3dIsNull(straight));
  ASSERT_TRUE(Solid3dGetMassProp(s, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  EXPECT_NEAR(volume, 8, 1e-6);
  EXPECT_FALSE(Solid3dBooleanOper(s, 0, s));
  // Section, slice, offset, body copy and STL output.
  const double at[3] = {0, 0, 4}, up[3] = {0, 0, 1};
  DbObjectHandle section = nullptr, half = nullptr;
  // The plane z = 4 cuts the remaining 2 by 2 column, so the section has area 4.
  ASSERT_TRUE(Solid3dGetSection(s, at, up, &section));
  double area = 0;
  ASSERT_TRUE(RegionGetArea(section, &area));
  EXPECT_NEAR(area, 4, 1e-9);
  FreeDbObject(section);
  // The slice at z = 4 splits the two-unit column into halves of volume 4, and the half handed
  // back is freed. The expected 4·4·3 = 48 below matches s keeping a 2 by 2 by 1 body, grown by 1
  // on every side.
  ASSERT_TRUE(Solid3dGetSlice1(s, at, up, true, &half));
  ASSERT_NE(half, nullptr);
  ASSERT_TRUE(Solid3dGetMassProp(half, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  EXPECT_NEAR(volume, 4, 1e-6);
  FreeDbObject(half);
  DbObjectHandle copy = Solid3dCreate();
  // The body of s is copied into a fresh solid. A pointer to a double is not a body and is
  // refused.
  ASSERT_TRUE(Solid3dSetBody(copy, Solid3dBody(s)));
  EXPECT_FALSE(Solid3dSetBody(copy, &area));
  ASSERT_TRUE(Solid3dOffsetBody(copy, 1));
  ASSERT_TRUE(Solid3dGetMassProp(copy, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  EXPECT_NEAR(volume, 4 * 4 * 3, 1e-6);
  FreeDbObject(copy);
  bridge_test::TempFolder folder;
  const std::wstring stl = (folder.path() / "solid.stl").wstring();
  // STL output succeeds into the temporary folder and fails where the folder does not exist.
  EXPECT_TRUE(Solid3dStlOut(s, stl.c_str(), true));
  EXPECT_FALSE(Solid3dStlOut(s, L"/nonexistent-dir/x.stl", true));
  unsigned char id[16] = {};
  // The class id is written into the 16 bytes supplied.
  EXPECT_TRUE(Solid3dGetClassID(s, id));
  FreeDbObject(straight);
  FreeDbObject(s);
  FreeDbObject(profile);
}

TEST(HatchesExports, ReleaseBuildsExportEveryName) {
  // These names are handed to the same shared helper as the main export list, for both builds.
  const char* const names[] = {
      "HatchCreate", "HatchSetPattern", "HatchSetPatternScale", "HatchSetHatchStyle",
      "HatchSetElevation", "HatchAppendLoop2", "HatchEvaluateHatch", "RegionGetArea",
      "RegionBooleanOper", "RegionCreateFromCurves", "Solid3dCreate", "Solid3dExtrudeAlongPath",
      "Solid3dGetMassProp", "HatchElevation", "HatchNormal", "HatchSetNormal", "HatchIsPlanar",
      "HatchGetPlane", "HatchNumLoops", "HatchLoopTypeAt", "HatchGetLoopAt1", "HatchGetLoopAt2",
      "HatchAppendLoop1", "HatchAppendLoop3", "HatchInsertLoopAt1", "HatchInsertLoopAt2",
      "HatchInsertLoopAt3", "HatchRemoveLoopAt", "HatchAssociative", "HatchSetAssociative",
      "HatchGetAssocObjIds", "HatchGetAssocObjIdsAt", "HatchRemoveAssocObjIds",
      "HatchPatternType", "HatchPatternName", "HatchPatternAngle", "HatchSetPatternAngle",
      "HatchPatternSpace", "HatchSetPatternSpace", "HatchPatternScale", "HatchPatternDouble",
      "HatchSetPatternDouble", "HatchNumPatternDefinitions", "HatchGetPatternDefinitionAt",
      "HatchHatchStyle", "HatchNumHatchLines", "HatchGetHatchLineDataAt",
      "HatchGetHatchLinesData", "HatchModifiedGraphics", "HatchSubSwapIdWith",
      "HatchSwapReferences", "RegionCreate", "RegionGetPerimeter", "RegionBody",
      "RegionGetAreaProp", "RegionGetPlane", "RegionIsNull", "RegionGetNormal", "RegionSetBody",
      "RegionNumChanges", "RegionIntersectWith1", "RegionIntersectWith2", "Solid3dCreateBox",
      "Solid3dCreateFrustum", "Solid3dCreateSphere", "Solid3dCreateTorus", "Solid3dCreateWedge",
      "Solid3dExtrude", "Solid3dRevolve", "Solid3dGetArea", "Solid3dBody",
      "Solid3dCheckInterference", "Solid3dIsNull", "Solid3dList", "Solid3dGetSection",
      "Solid3dStlOut", "Solid3dBooleanOper", "Solid3dSetBody", "Solid3dGetSlice1",
      "Solid3dNumChanges", "Solid3dImprintEntity", "Solid3dCleanBody", "Solid3dOffsetBody",
      "Solid3dWorldDraw", "Solid3dViewportDraw", "Solid3dGetClassID", "FreeRegions"};
  bridge_test::expectBothBuildsExport(names);
}

}  // namespace
