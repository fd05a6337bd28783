// Dimensions of every kind and leaders.

#include "Bridge.h"
#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"
#include "os/codepage.h"

using bridge_test::HostTest;

namespace {

// Fixture for the dimension bridge tests. It builds on HostTest and adds a database lookup and a
// point check that the tests below share.
class DimensionsTest : public HostTest {
 protected:
  // Returns the host's working database. The tests use it only to resolve the "Standard" dimension
  // style id.
  static cad::Database* db() { return cad::host().workingDatabase(); }
  // Prefills the output with -1 before calling the getter, so a getter that writes nothing fails
  // the exact comparisons. Exact equality is used because a stored point is expected to come back
  // bit for bit.
  static void expectPoint(void (*getter)(DbObjectHandle, double*), DbObjectHandle h,
                          const double* expected) {
    double p[3] = {-1, -1, -1};
    getter(h, p);
    EXPECT_EQ(p[0], expected[0]);
    EXPECT_EQ(p[1], expected[1]);
    EXPECT_EQ(p[2], expected[2]);
  }
};

// Each defining point comes back from its own getter.
TEST_F(DimensionsTest, LinearDimensionPointsEachFromItsGetter) {
  using Getter = void (*)(DbObjectHandle, double*);
  using Setter = bool (*)(DbObjectHandle, const double*);
  // One dimension kind: its creator, plus three setters and three getters paired by index. Setter
  // i and getter i handle the same defining point.
  struct Case {
    DbObjectHandle (*create)();
    Setter set[3];
    Getter get[3];
  };
  // The third point is the dimension line point for aligned and rotated dimensions, and the arc
  // point for the three-point angular dimension.
  const Case cases[] = {
      {AlignedDimensionCreate1,
       {AlignedDimensionSetXLine1Point, AlignedDimensionSetXLine2Point,
        AlignedDimensionSetDimLinePoint},
       {AlignedDimensionXLine1Point, AlignedDimensionXLine2Point, AlignedDimensionDimLinePoint}},
      {RotatedDimensionCreate1,
       {RotatedDimensionSetXLine1Point, RotatedDimensionSetXLine2Point,
        RotatedDimensionSetDimLinePoint},
       {RotatedDimensionXLine1Point, RotatedDimensionXLine2Point, RotatedDimensionDimLinePoint}},
      {Point3AngularDimensionCreate1,
       {Point3AngularDimensionSetXLine1Point, Point3AngularDimensionSetXLine2Point,
        Point3AngularDimensionSetArcPoint},
       {Point3AngularDimensionXLine1Point, Point3AngularDimensionXLine2Point,
        Point3AngularDimensionArcPoint}},
  };
  // Row i is what setter i writes and what getter i must return.
  const double points[3][3] = {{1, 2, 0}, {11, 2, 0}, {6, 9, 0}};
  for (const Case& c : cases) {
    DbObjectHandle dim = c.create();
    // All three points are set before any is read back, so a setter that overwrites another
    // point's slot shows up as a mismatch.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.set[i](dim, points[i]));
    for (int i = 0; i < 3; ++i) expectPoint(c.get[i], dim, points[i]);
    // Each created dimension is released before the next case starts.
    FreeDbObject(dim);
  }
}

// Builds one dimension of each kind through the Create2 functions and checks what each one
// measures.
TEST_F(DimensionsTest, CreatedDimensionsMeasure) {
  // Wraps the style id in a handle. It is released with FreeObjectId at the end of the test.
  ObjectIdHandle style = dunvale::newCell(db()->dimStyleId("Standard"));
  // a and b form a 3-4-5 triangle, so their straight distance is 5, the x spread is 3 and the y
  // spread is 4.
  const double a[3] = {0, 0, 0}, b[3] = {3, 4, 0}, line[3] = {0, 5, 0};
  DbObjectHandle aligned = AlignedDimensionCreate2(a, b, line, L"L=<>", style);
  double value = 0;
  ASSERT_TRUE(DimensionMeasurement(aligned, &value));
  EXPECT_DOUBLE_EQ(value, 5);
  EXPECT_EQ(IsA(aligned), typeDbAlignedDimension);
  ObjectIdHandle got = DimensionDimensionStyle(aligned);
  EXPECT_TRUE(ObjectIdEqual(got, style));
  FreeObjectId(got);
  wchar_t text[8];
  // The returned count includes the terminator: "L=<>" has 4 characters and returns 5, which fits
  // the buffer of 8.
  ASSERT_EQ(DimensionDimensionText(aligned, text, 8), 5);
  EXPECT_STREQ(text, L"L=<>");
  ASSERT_TRUE(DimensionSetDimensionText(aligned, L"长度"));
  // A null buffer with size 0 asks only for the length. The two-character text returns 3, again
  // counting the terminator.
  EXPECT_EQ(DimensionDimensionText(aligned, nullptr, 0), 3);

  // Rotation 0 with null text measures along x, giving 3 for the a-to-b span.
  DbObjectHandle rotated = RotatedDimensionCreate2(0, a, b, line, nullptr, style);
  EXPECT_EQ(RotatedDimension(rotated), 0);
  ASSERT_TRUE(DimensionMeasurement(rotated, &value));
  EXPECT_DOUBLE_EQ(value, 3);  // horizontal: the x distance
  // Turning the rotation to pi/2 makes it measure the y spread instead: 4.
  ASSERT_TRUE(RotatedDimensionSetRotation(rotated, cad::kPi / 2));
  EXPECT_DOUBLE_EQ(RotatedDimension(rotated), cad::kPi / 2);
  ASSERT_TRUE(DimensionMeasurement(rotated, &value));
  EXPECT_DOUBLE_EQ(value, 4);
  // A null output pointer is refused with false.
  EXPECT_FALSE(DimensionMeasurement(rotated, nullptr));

  // One line runs along +x and one along +y from the origin, with the arc point between them, so
  // the angle measured is pi/2.
  const double s1[3] = {0, 0, 0}, e1[3] = {10, 0, 0}, s2[3] = {0, 0, 0}, e2[3] = {0, 10, 0},
               arc[3] = {5, 5, 0};
  DbObjectHandle angular = Line2AngularDimensionCreate2(s1, e1, s2, e2, arc, L"", style);
  ASSERT_TRUE(DimensionMeasurement(angular, &value));
  // The angle is computed, so it is compared within a tolerance rather than exactly.
  EXPECT_NEAR(value, cad::kPi / 2, 1e-12);
  const double end[3] = {7, 0, 0};
  // After moving only the first line's end, the other defining points must stay as they were
  // created.
  ASSERT_TRUE(setXLine1End(angular, end));
  expectPoint(Line2AngularDimensionXLine1End, angular, end);
  expectPoint(Line2AngularDimensionXLine2End, angular, e2);
  expectPoint(Line2AngularDimensionArcPoint, angular, arc);

  // false creates the dimension on the y axis. The next lines check that, then switch it to the x
  // axis.
  DbObjectHandle ordinate = OrdinateDimensionCreate2(false, b, line, L"", style);
  EXPECT_FALSE(OrdinateDimensionIsUsingXAxis(ordinate));
  EXPECT_TRUE(OrdinateDimensionIsUsingYAxis(ordinate));
  ASSERT_TRUE(OrdinateDimensionUseXAxis(ordinate));
  EXPECT_TRUE(OrdinateDimensionIsUsingXAxis(ordinate));
  expectPoint(OrdinateDimensionDefiningPoint, ordinate, b);

  // The measurement equals the distance from a to b, which is 5 for the 3-4-5 pair. The 2.5
  // argument is read back by the leader length getter.
  DbObjectHandle radial = RadialDimensionCreate2(a, b, 2.5, L"", style);
  EXPECT_EQ(RadialDimensionLeaderLength(radial), 2.5);
  ASSERT_TRUE(DimensionMeasurement(radial, &value));
  EXPECT_DOUBLE_EQ(value, 5);

  // Frees every dimension created above. The style handle is freed separately.
  for (DbObjectHandle h : {aligned, rotated, angular, ordinate, radial}) FreeDbObject(h);
  FreeObjectId(style);
}

// Checks that a record's values applied as overrides are read back and change the measurement.
TEST_F(DimensionsTest, StyleDataOverridesAndEffectiveValues) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, line[3] = {0, 5, 0};
  // nullObjectId is passed for the style; the values under test come from the override record.
  DbObjectHandle dim = AlignedDimensionCreate2(a, b, line, L"", nullObjectId);
  DbObjectHandle overrides = CreateDimStyleTableRecord();
  ASSERT_TRUE(DimStyleTableRecordSetDimscale(overrides, 40));
  ASSERT_TRUE(DimStyleTableRecordSetDimlfac(overrides, 0.5));
  // Applies the override record's DIMSCALE 40 and DIMLFAC 0.5 to the dimension.
  ASSERT_TRUE(DimensionSetDimstyleData1(dim, overrides));

  DbObjectHandle filled = CreateDimStyleTableRecord();
  // Fills a record the caller created with the dimension's current style values.
  ASSERT_TRUE(DimensionGetDimstyleData(dim, filled));
  EXPECT_EQ(DimStyleTableRecordDimscale(filled), 40);
  EXPECT_EQ(DimStyleTableRecordDimlfac(filled), 0.5);
  double value = 0;
  ASSERT_TRUE(DimensionMeasurement(dim, &value));
  // The raw length is 10 (a to b along x); times DIMLFAC 0.5 this gives 5.
  EXPECT_DOUBLE_EQ(value, 5);  // 10 scaled by DIMLFAC
  // A null target record is refused.
  EXPECT_FALSE(DimensionGetDimstyleData(dim, nullptr));

  // A style's values as overrides.
  ObjectIdHandle standard = dunvale::newCell(db()->dimStyleId("Standard"));
  // Loads the values of a style by id. DIMSCALE returns to the default from cad::DimValues,
  // replacing the 40 set earlier.
  ASSERT_TRUE(DimensionSetDimstyleData2(dim, standard));
  ASSERT_TRUE(DimensionGetDimstyleData(dim, filled));
  EXPECT_EQ(DimStyleTableRecordDimscale(filled), cad::DimValues().real(cad::DimVar::DIMSCALE));
  FreeObjectId(standard);
  FreeDbObject(filled);
  FreeDbObject(overrides);
  FreeDbObject(dim);
}

// Checks the switch between the default text position and a set one.
TEST_F(DimensionsTest, TextPositionSwitch) {
  DbObjectHandle dim = AlignedDimensionCreate1();
  EXPECT_TRUE(DimensionIsUsingDefaultTextPosition(dim));
  const double at[3] = {4, 4, 0};
  // The position is stored first, then the switch selects it; the getter then returns that stored
  // point.
  ASSERT_TRUE(DimensionSetTextPosition(dim, at));
  ASSERT_TRUE(DimensionUseSetTextPosition(dim));
  EXPECT_FALSE(DimensionIsUsingDefaultTextPosition(dim));
  expectPoint(DimensionTextPosition, dim, at);
  // Switching back to the default is reported by the query.
  ASSERT_TRUE(DimensionUseDefaultTextPosition(dim));
  EXPECT_TRUE(DimensionIsUsingDefaultTextPosition(dim));
  FreeDbObject(dim);
}

// Checks leader vertices, the plane rule, arrow settings and the exchange of style data with a
// record.
TEST_F(DimensionsTest, LeaderVerticesArrowAndStyleData) {
  DbObjectHandle leader = LeaderCreate();
  const double v[3][3] = {{0, 0, 0}, {5, 5, 0}, {10, 5, 0}};
  // The three vertices all have z = 0, so they share one plane.
  for (const auto& p : v) EXPECT_TRUE(LeaderAppendVertex(leader, p));
  EXPECT_EQ(LeaderNormalNumVertices(leader), 3);
  double p[3];
  ASSERT_TRUE(LeaderFirstVertex(leader, p));
  EXPECT_EQ(p[0], 0);
  ASSERT_TRUE(LeaderLastVertex(leader, p));
  EXPECT_EQ(p[0], 10);
  ASSERT_TRUE(LeaderVertexAt(leader, 1, p));
  EXPECT_EQ(p[1], 5);
  // Out of range: false and the array untouched.
  double untouched[3] = {-7, -7, -7};
  // Valid indices are 0 to 2, so 3 is one past the end.
  EXPECT_FALSE(LeaderVertexAt(leader, 3, untouched));
  EXPECT_EQ(untouched[0], -7);
  // Index 9 is past the end, so setting it fails as well.
  EXPECT_FALSE(LeaderSetVertexAt(leader, 9, v[0]));
  const double off[3] = {1, 1, 5};
  // Its z of 5 lies off the z = 0 plane of the vertices already added.
  EXPECT_FALSE(LeaderAppendVertex(leader, off));  // not in the leader's plane

  ASSERT_TRUE(LeaderSetDimldrblk(leader, L"_ARCHTICK"));
  ASSERT_TRUE(LeaderSetDimasz(leader, 1.5));
  DbObjectHandle record = CreateDimStyleTableRecord();
  // This call reports success as 0 rather than true. It fills the record through a pointer to the
  // handle.
  ASSERT_EQ(LeaderGetDimstyleData(leader, &record), 0);
  EXPECT_EQ(DimStyleTableRecordDimasz(record), 1.5);
  // Reads the raw text variable to check that the arrow block name is stored under DIMLDRBLK as a
  // narrow string.
  EXPECT_EQ(static_cast<cad::DimStyleTableRecord*>(static_cast<cad::Object*>(record))
                ->text(cad::DimVar::DIMLDRBLK),
            "_ARCHTICK");
  DbObjectHandle none = nullptr;
  // Both a null handle behind the pointer and a null pointer give a nonzero result.
  EXPECT_NE(LeaderGetDimstyleData(leader, &none), 0);
  EXPECT_NE(LeaderGetDimstyleData(leader, nullptr), 0);

  ASSERT_TRUE(DimStyleTableRecordSetDimasz(record, 4));
  // Writes the record back with DIMASZ changed to 4; this also returns 0 on success.
  EXPECT_EQ(LeaderSetDimstyleData1(leader, record), 0);
  ObjectIdHandle style = dunvale::newCell(db()->dimStyleId("Standard"));
  // Loads the leader's style data from a style id instead of from a record.
  EXPECT_EQ(LeaderSetDimstyleData2(leader, style), 0);
  FreeObjectId(style);
  FreeDbObject(record);
  FreeDbObject(leader);
}

// Every dimension and leader function name that both builds must export.
const char* const kDimensionExports[] = {
    "setXLine1End", "AlignedDimensionCreate1", "RotatedDimensionCreate1",
    "Point3AngularDimensionCreate1", "AlignedDimensionXLine1Point", "AlignedDimensionXLine2Point",
    "AlignedDimensionDimLinePoint", "AlignedDimensionSetXLine1Point",
    "AlignedDimensionSetXLine2Point", "AlignedDimensionSetDimLinePoint",
    "RotatedDimensionXLine1Point", "RotatedDimensionXLine2Point", "RotatedDimensionDimLinePoint",
    "RotatedDimensionSetXLine1Point", "RotatedDimensionSetXLine2Point",
    "RotatedDimensionSetDimLinePoint", "RotatedDimensionSetRotation",
    "Line2AngularDimensionArcPoint", "Line2AngularDimensionXLine1Start",
    "Line2AngularDimensionXLine1End", "Line2AngularDimensionXLine2Start",
    "Line2AngularDimensionXLine2End", "Line2AngularDimensionSetArcPoint",
    "Line2AngularDimensionSetXLine1Start", "Line2AngularDimensionSetXLine2Start",
    "Line2AngularDimensionSetXLine2End", "Point3AngularDimensionSetArcPoint",
    "Point3AngularDimensionSetXLine1Point", "Point3AngularDimensionSetXLine2Point",
    "Point3AngularDimensionSetCenterPoint", "DimensionSetDimensionText",
    "DimensionDimensionStyle", "DimensionGetDimstyleData", "CreateDimStyleTableRecord",
    "DimensionSetDimstyleData1", "LeaderCreate", "LeaderAppendVertex", "LeaderSetDimldrblk",
    "LeaderSetDimasz", "AlignedDimensionCreate2", "AlignedDimensionOblique",
    "AlignedDimensionSetOblique", "RotatedDimensionCreate2", "RotatedDimensionOblique",
    "RotatedDimensionSetOblique", "RotatedDimension", "Line2AngularDimensionCreate1",
    "Line2AngularDimensionCreate2", "Point3AngularDimensionCreate2",
    "Point3AngularDimensionArcPoint", "Point3AngularDimensionXLine1Point",
    "Point3AngularDimensionXLine2Point", "Point3AngularDimensionCenterPoint",
    "RadialDimensionCreate1", "RadialDimensionCreate2", "RadialDimensionLeaderLength",
    "RadialDimensionSetLeaderLength", "RadialDimensionCenter", "RadialDimensionSetCenter",
    "RadialDimensionChordPoint", "RadialDimensionSetChordPoint", "DiametricDimensionCreate1",
    "DiametricDimensionCreate2", "DiametricDimensionLeaderLength",
    "DiametricDimensionSetLeaderLength", "DiametricDimensionChordPoint",
    "DiametricDimensionSetChordPoint", "DiametricDimensionFarChordPoint",
    "DiametricDimensionSetFarChordPoint", "OrdinateDimensionCreate1", "OrdinateDimensionCreate2",
    "OrdinateDimensionIsUsingXAxis", "OrdinateDimensionIsUsingYAxis", "OrdinateDimensionUseXAxis",
    "OrdinateDimensionUseYAxis", "OrdinateDimensionOrigin", "OrdinateDimensionSetOrigin",
    "OrdinateDimensionDefiningPoint", "OrdinateDimensionSetDefiningPoint",
    "OrdinateDimensionLeaderEndPoint", "OrdinateDimensionSetLeaderEndPoint",
    "DimensionTextPosition", "DimensionSetTextPosition", "DimensionIsUsingDefaultTextPosition",
    "DimensionUseSetTextPosition", "DimensionUseDefaultTextPosition", "DimensionNormal",
    "DimensionSetNormal", "DimensionIsPlanar", "DimensionElevation", "DimensionSetElevation",
    "DimensionDimensionText", "DimensionTextRotation", "DimensionSetTextRotation",
    "DimensionSetDimensionStyle", "DimensionTextAttachment", "DimensionSetTextAttachment",
    "DimensionTextLineSpacingStyle", "DimensionSetTextLineSpacingStyle",
    "DimensionTextLineSpacingFactor", "DimensionSetTextLineSpacingFactor",
    "DimensionSetDimstyleData2", "DimensionErased", "DimensionObjectClosed",
    "DimensionHorizontalRotation", "DimensionSetHorizontalRotation", "DimensionDimBlockId",
    "DimensionSetDimBlockId", "DimensionDimBlockPosition", "DimensionSetDimBlockPosition",
    "DimensionRecomputeDimBlock", "DimensionGenerateLayout", "DimensionMeasurement",
    "DimensionGetOsnapPoints", "LeaderSetPlane", "LeaderNormal", "LeaderNormalNumVertices",
    "LeaderFirstVertex", "LeaderLastVertex", "LeaderVertexAt", "LeaderSetVertexAt",
    "LeaderHasArrowHead", "LeaderEnableArrowHead", "LeaderHasHookLine", "LeaderSetToSplineLeader",
    "LeaderSetToStraightLeader", "LeaderGetDimstyleData", "LeaderSetDimstyleData1",
    "LeaderSetDimstyleData2", "DimStyleTableRecordDimscale",
};

// Checks the whole name list against both builds.
TEST(DimensionsExports, BothBuildsExportEveryName) {
  bridge_test::expectBothBuildsExport(kDimensionExports);
}

}  // namespace
