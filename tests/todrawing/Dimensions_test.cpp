// Linear and angular dimensions: the kind of dimension, its points and text,
// and its own dimension-style overrides.
#include "ConverterTestSupport.h"
#include "qbDimension.h"

using todrawing_test::ConverterTest;
using todrawing_test::kConverterHalfPi;

namespace {

using cad::DimVar;

class DimensionTest : public ConverterTest {
 protected:
  // Every dimension made here shares the dimension-line point (0, -10, 0), which the kind test
  // checks as dimLinePoint. The fixed scales feed the override expectations: textHeight 3 shows up
  // as DIMTXT 3 and drawingScale 50 as DIMSCALE 50. DIMLFAC 0.5 matches blockScale 25 over
  // drawingScale 50, and DIMASZ 1.5 matches half of textHeight 3.
  static qbDimLength linear(GeVecPt3D p1, GeVecPt3D p2, int dimType = 0) {
    qbDimLength dim;
    dim.startPoint = p1;
    dim.endPoint = p2;
    dim.dimPoint = GeVecPt3D(0, -10, 0);
    dim.dimType = dimType;
    dim.textHeight = 3;
    dim.drawingScale = 50;
    dim.blockScale = 25;
    dim.dimDec = 2;
    return dim;
  }
  // A quarter turn about the origin, from (10, 0) to (0, 10), with the arc point at (5, 5) between
  // them. Only the precision code varies, so the precision test can drive dimDec alone.
  static qbDimAng angular(int dimDec) {
    qbDimAng dim;
    dim.center = GeVecPt3D(0, 0);
    dim.startPoint = GeVecPt3D(10, 0);
    dim.endPoint = GeVecPt3D(0, 10);
    dim.dimPoint = GeVecPt3D(5, 5);
    dim.textHeight = 2;
    dim.drawingScale = 10;
    dim.blockScale = 10;
    dim.dimDec = dimDec;
    return dim;
  }
  // The values are copied out of the inspect callback so the caller can assert on them outside it.
  cad::DimValues valuesOf(const cad::ObjectId& id) const {
    cad::DimValues values;
    inspect<cad::Dimension>(id, [&](const cad::Dimension& d) { values = d.effectiveValues(); });
    return values;
  }
};

// Rotation doubles as the expected kind: a negative value means an AlignedDimension is expected,
// any other value a RotatedDimension with exactly that rotation.
struct KindCase {
  GeVecPt3D p1, p2;
  int dimType;
  double rotation;  // negative: aligned
};

class LinearKindTest : public DimensionTest, public ::testing::WithParamInterface<KindCase> {};

// With dimType 0 the geometry decides: horizontal points give rotation 0, vertical points the
// converter's half pi, and slanted points an aligned dimension. dimType 1 forces rotation 0 and 2
// forces half pi even for the slanted pair, while an unlisted code such as 7 falls back to
// aligned.
TEST_P(LinearKindTest, DimTypeAndGeometryChooseTheDimension) {
  const KindCase& c = GetParam();
  qbDimLength dim = linear(c.p1, c.p2, c.dimType);
  const cad::ObjectId id = add(dim);
  ASSERT_FALSE(id.isNull());
  if (c.rotation < 0) {
    inspect<cad::AlignedDimension>(id, [&](const cad::AlignedDimension& d) {
      EXPECT_EQ(d.xLine1Point(), cad::Point3(c.p1.x, c.p1.y, c.p1.z));
      EXPECT_EQ(d.xLine2Point(), cad::Point3(c.p2.x, c.p2.y, c.p2.z));
      EXPECT_EQ(d.dimLinePoint(), cad::Point3(0, -10, 0));
    });
  } else {
    inspect<cad::RotatedDimension>(id, [&](const cad::RotatedDimension& d) {
      EXPECT_EQ(d.rotation(), c.rotation);
      EXPECT_EQ(d.xLine1Point(), cad::Point3(c.p1.x, c.p1.y, c.p1.z));
      EXPECT_EQ(d.xLine2Point(), cad::Point3(c.p2.x, c.p2.y, c.p2.z));
      EXPECT_EQ(d.dimLinePoint(), cad::Point3(0, -10, 0));
    });
  }
}

// Vertical is the converter's right angle, 1.5707963267945966.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LinearKindTest,
    ::testing::Values(KindCase{{0, 0}, {10, 0}, 0, 0}, KindCase{{5, 0}, {5, 10}, 0, kConverterHalfPi},
                      KindCase{{0, 0}, {10, 5}, 0, -1}, KindCase{{0, 0}, {10, 5}, 1, 0},
                      KindCase{{0, 0}, {10, 5}, 2, kConverterHalfPi},
                      KindCase{{0, 0}, {10, 5}, 7, -1}));

// Extension points 0.00005 apart count as the same point. add returns a null id, and
// modelSpace(true), which also lists erased entities, stays empty, so nothing was even created and
// erased.
TEST_F(DimensionTest, CoincidentExtensionPointsYieldNothing) {
  qbDimLength dim = linear({1, 1}, {1.00005, 1});
  EXPECT_TRUE(add(dim).isNull());
  EXPECT_TRUE(modelSpace(true).empty());
}

TEST_F(DimensionTest, LinearDimensionGetsTextColourLayerAndOverrides) {
  qbDimLength dim = linear({0, 0}, {100, 0});
  dim.text = L"L=100";
  // Index 4 lies in the applied range 1 to 254, so it lands on the entity itself.
  dim.color.SetIndex(4);
  dim.layer = L"标注";
  const cad::ObjectId id = add(dim);
  ASSERT_FALSE(id.isNull());
  inspect<cad::Dimension>(id, [&](const cad::Dimension& d) {
    EXPECT_EQ(d.dimensionText(), "L=100");
    EXPECT_EQ(d.colorIndex(), 4);
    // The layer name comes back in GBK bytes, so the expectation is converted with gbk.
    EXPECT_EQ(d.layerName(), gbk(L"标注"));
    // The record of the overrides never joins the table.
    EXPECT_EQ(d.dimensionStyle(), db()->dimStyleId(gbk(L"qb_标注样式")));
  });
  // The overrides live on the dimension, so they are read through effectiveValues rather than from
  // the style record.
  const cad::DimValues v = valuesOf(id);
  EXPECT_EQ(v.real(DimVar::DIMASZ), 1.5);
  EXPECT_EQ(v.real(DimVar::DIMTXT), 3);
  // With DIMSAH on, the separate DIMBLK1 and DIMBLK2 blocks apply, which is why all three are
  // checked for _ARCHTICK.
  EXPECT_TRUE(v.flag(DimVar::DIMSAH));
  EXPECT_TRUE(v.flag(DimVar::DIMTIX));
  EXPECT_EQ(v.text(DimVar::DIMBLK), "_ARCHTICK");
  EXPECT_EQ(v.text(DimVar::DIMBLK1), "_ARCHTICK");
  EXPECT_EQ(v.text(DimVar::DIMBLK2), "_ARCHTICK");
  EXPECT_EQ(v.real(DimVar::DIMSCALE), 50);
  EXPECT_EQ(v.real(DimVar::DIMLFAC), 0.5);
  EXPECT_EQ(v.integer(DimVar::DIMDEC), 2);
  // DIMTXSTY is only pointed at qb_文字样式 when the database holds that style; the test without it
  // covers the other case.
  EXPECT_EQ(v.id(DimVar::DIMTXSTY), db()->textStyleId(gbk(L"qb_文字样式")));
  // Values not overridden come from the dimension's style.
  EXPECT_EQ(v.integer(DimVar::DIMTAD), 1);
  // The style named in the dimension is also the database's current dimension style.
  EXPECT_EQ(db()->dimStyleId(gbk(L"qb_标注样式")), db()->dimstyle());
}

// Each parameter pairs an RGB triple with the colour index it is expected to become.
class TextColorTest : public DimensionTest,
                      public ::testing::WithParamInterface<std::pair<std::array<int, 3>, int>> {};

// DIMCLRT is only written when useTextColor is set; the alpha byte 255 plays no part in the
// expected index.
TEST_P(TextColorTest, TextColourBecomesTheNearestColourIndex) {
  const auto& [rgb, expected] = GetParam();
  qbDimLength dim = linear({0, 0}, {100, 0});
  dim.useTextColor = true;
  dim.textColor.Set(rgb[0], rgb[1], rgb[2], 255);
  const cad::ObjectId id = add(dim);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(valuesOf(id).integer(DimVar::DIMCLRT), expected);
}

// Each expected index is the closest entry in the colour table. For example, (255, 64, 0) is entry
// 20 {1, 0.25, 0} scaled by 255. (166, 104, 83) is near entry 23, whose {0.65, 0.4063, 0.325}
// gives about (165.8, 103.6, 82.9), and (84, 84, 84) is entry 250 at 0.33 × 255 = 84.15. Black
// maps to 0, not to 7 or 250.
INSTANTIATE_TEST_SUITE_P(
    Colours, TextColorTest,
    ::testing::Values(std::pair{std::array{255, 0, 0}, 1}, std::pair{std::array{255, 255, 255}, 7},
                      std::pair{std::array{128, 128, 128}, 8}, std::pair{std::array{0, 0, 0}, 0},
                      std::pair{std::array{255, 64, 0}, 20}, std::pair{std::array{166, 104, 83}, 23},
                      std::pair{std::array{84, 84, 84}, 250}));

// Colour bytes alone do nothing; DIMCLRT equals the value of a default-constructed DimValues.
TEST_F(DimensionTest, WithoutTextColourDimclrtKeepsTheStyleValue) {
  qbDimLength dim = linear({0, 0}, {100, 0});
  dim.textColor.Set(255, 0, 0, 255);  // given bytes but no textColor attribute
  const cad::ObjectId id = add(dim);
  EXPECT_EQ(valuesOf(id).integer(DimVar::DIMCLRT), cad::DimValues().integer(DimVar::DIMCLRT));
}

// makeDatabase(false) builds a database without the qb text style, so DIMTXSTY must equal the
// current dimension style record's own value.
TEST_F(DimensionTest, WithoutTheTextStyleDimtxstyIsLeft) {
  makeDatabase(false);
  qbDimLength dim = linear({0, 0}, {100, 0});
  const cad::ObjectId id = add(dim);
  ASSERT_FALSE(id.isNull());
  cad::ObjectId styleTextStyle;
  inspect<cad::DimStyleTableRecord>(db()->dimstyle(), [&](const cad::DimStyleTableRecord& r) {
    styleTextStyle = r.idValue(DimVar::DIMTXSTY);
  });
  EXPECT_EQ(valuesOf(id).id(DimVar::DIMTXSTY), styleTextStyle);
}

struct PrecisionCase {
  int dimDec;
  // Each expected value is checked against the converted dimension; -1 means it must equal a
  // default-constructed DimValues.
  int dimdec, dimadec;  // expected; -1: the style's value
};

class AngularPrecisionTest : public DimensionTest,
                             public ::testing::WithParamInterface<PrecisionCase> {};

// One precision code is split across two variables, and whichever one it does not set keeps the
// default.
TEST_P(AngularPrecisionTest, DimDecSetsDimdecOrDimadec) {
  const PrecisionCase& c = GetParam();
  qbDimAng dim = angular(c.dimDec);
  const cad::ObjectId id = add(dim);
  ASSERT_FALSE(id.isNull());
  const cad::DimValues style = cad::DimValues();
  const cad::DimValues v = valuesOf(id);
  EXPECT_EQ(v.integer(DimVar::DIMDEC), c.dimdec < 0 ? style.integer(DimVar::DIMDEC) : c.dimdec);
  EXPECT_EQ(v.integer(DimVar::DIMADEC), c.dimadec < 0 ? style.integer(DimVar::DIMADEC) : c.dimadec);
}

// Codes 0 through 8 go to DIMDEC unchanged. Codes 9, 10 and 11 set DIMADEC to the code minus 9,
// giving 0, 1 and 2. Codes 12 and -1 touch neither variable.
INSTANTIATE_TEST_SUITE_P(Precisions, AngularPrecisionTest,
                         ::testing::Values(PrecisionCase{0, 0, -1}, PrecisionCase{8, 8, -1},
                                           PrecisionCase{9, -1, 0}, PrecisionCase{10, -1, 1},
                                           PrecisionCase{11, -1, 2}, PrecisionCase{12, -1, -1},
                                           PrecisionCase{-1, -1, -1}));

// Unlike the linear case, the colour index and layer are ignored: the entity keeps 256 and layer
// zero, and the 标注 layer is never created. Points, text and the text colour override still apply.
TEST_F(DimensionTest, AngularDimensionTakesPointsTextAndOverridesButNoColourOrLayer) {
  qbDimAng dim = angular(3);
  dim.text = L"90°";
  dim.color.SetIndex(1);
  dim.layer = L"标注";
  dim.useTextColor = true;
  dim.textColor.Set(0, 0, 255, 255);
  const cad::ObjectId id = add(dim);
  ASSERT_FALSE(id.isNull());
  inspect<cad::Angular3PointDimension>(id, [&](const cad::Angular3PointDimension& d) {
    EXPECT_EQ(d.centerPoint(), cad::Point3(0, 0, 0));
    EXPECT_EQ(d.xLine1Point(), cad::Point3(10, 0, 0));
    EXPECT_EQ(d.xLine2Point(), cad::Point3(0, 10, 0));
    EXPECT_EQ(d.arcPoint(), cad::Point3(5, 5, 0));
    // The degree sign is not ASCII, so the text is compared as GBK bytes.
    EXPECT_EQ(d.dimensionText(), gbk(L"90°"));
    EXPECT_EQ(d.colorIndex(), 256);
    EXPECT_EQ(d.layerId(), db()->layerZeroId());
  });
  EXPECT_TRUE(db()->layerId(gbk(L"标注")).isNull());
  const cad::DimValues v = valuesOf(id);
  // Pure blue (0, 0, 255) becomes index 5.
  EXPECT_EQ(v.integer(DimVar::DIMCLRT), 5);
  // DIMASZ 1 is half of textHeight 2, and DIMLFAC 1 is blockScale 10 over drawingScale 10.
  EXPECT_EQ(v.real(DimVar::DIMASZ), 1);
  EXPECT_EQ(v.real(DimVar::DIMTXT), 2);
  EXPECT_EQ(v.real(DimVar::DIMLFAC), 1);
  EXPECT_EQ(v.text(DimVar::DIMBLK), "_ARCHTICK");
}

}  // namespace
