// Colour index, layer and linetype of the converted entities, and the layers
// and linetypes made in the target database.
#include "ConverterTestSupport.h"
#include "qbCurve.h"

using todrawing_test::ConverterTest;

namespace {

class PropertyTest : public ConverterTest {
 protected:
  // Every line runs from (0, 0) to (10, 0). The drawing scale defaults to 100 and matters only for
  // dashed linetypes.
  cad::ObjectId addLine(int colorIndex, const std::wstring& layer, int curveStyle,
                        double drawingScale = 100) {
    qbLine line(0, 0, 10, 0);
    line.color.SetIndex(colorIndex);
    line.layer = layer;
    line.curveStyle = curveStyle;
    line.drawingScale = drawingScale;
    return add(line);
  }
};

class ColorIndexTest : public PropertyTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Colour indexes 1 through 254 are applied as given. Any other value, including -1, 0, 255 and
// 256, leaves the host default 256.
TEST_P(ColorIndexTest, OnlyIndexesOneTo254AreApplied) {
  const int index = GetParam().first;
  const int expected = GetParam().second;
  const cad::ObjectId id = addLine(index, L"", 1);
  ASSERT_FALSE(id.isNull());
  inspect<cad::Line>(id, [&](const cad::Line& l) { EXPECT_EQ(l.colorIndex(), expected); });
}

// 256: the host's default, by layer.
INSTANTIATE_TEST_SUITE_P(Indexes, ColorIndexTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{7, 7}, std::pair{254, 254},
                                           std::pair{0, 256}, std::pair{255, 256},
                                           std::pair{256, 256}, std::pair{-1, 256}));

TEST_F(PropertyTest, LayerIsTrimmedAndMadeOnce) {
  // Leading and trailing spaces are trimmed, so both lines share one 钢梁 layer record.
  const cad::ObjectId first = addLine(-1, L"  钢梁 ", 1);
  const cad::ObjectId second = addLine(-1, L"钢梁", 1);
  const cad::ObjectId layer = db()->layerId(gbk(L"钢梁"));
  ASSERT_FALSE(layer.isNull());
  for (const cad::ObjectId& id : {first, second})
    inspect<cad::Line>(id, [&](const cad::Line& l) { EXPECT_EQ(l.layerId(), layer); });
  // A new layer gets only its name.
  inspect<cad::LayerTableRecord>(layer, [](const cad::LayerTableRecord& r) {
    // A new layer has colour 7 and is neither off nor locked.
    EXPECT_EQ(r.color().index(), 7);
    EXPECT_FALSE(r.isOff());
    EXPECT_FALSE(r.isLocked());
  });
}

TEST_F(PropertyTest, BlankOrRefusedLayerNameLeavesTheEntityOnItsLayer) {
  // Blank and empty names are skipped, and "a<b" contains a character the layer table refuses.
  // Each line stays on layer zero, and no "a<b" layer is left behind.
  for (const wchar_t* name : {L"   ", L"", L"a<b"}) {
    const cad::ObjectId id = addLine(-1, name, 1);
    ASSERT_FALSE(id.isNull());
    inspect<cad::Line>(id, [&](const cad::Line& l) { EXPECT_EQ(l.layerId(), db()->layerZeroId()); });
  }
  EXPECT_TRUE(db()->layerId("a<b").isNull());
}

struct LinetypeCase {
  int code;
  const wchar_t* name;  // null: no linetype set
  int numDashes;
  double patternLength;
  std::vector<double> dashes;
};

class LinetypeTest : public PropertyTest, public ::testing::WithParamInterface<LinetypeCase> {};

// A dashed style sets the linetype scale to the drawing scale, 50 here. Codes without a style keep
// ByLayer and scale 1, and none of the three linetypes is created.
TEST_P(LinetypeTest, LineStyleCodeSetsTheDashedLinetypeAndItsScale) {
  const LinetypeCase& c = GetParam();
  const cad::ObjectId id = addLine(-1, L"", c.code, 50);
  ASSERT_FALSE(id.isNull());
  if (!c.name) {
    inspect<cad::Line>(id, [&](const cad::Line& l) {
      EXPECT_EQ(l.linetypeId(), db()->byLayerLinetypeId());
      EXPECT_EQ(l.linetypeScale(), 1);
    });
    for (const wchar_t* n : {L"虚线", L"点划线", L"双点划线"}) EXPECT_TRUE(db()->linetypeId(gbk(n)).isNull());
    return;
  }
  const cad::ObjectId linetype = db()->linetypeId(gbk(c.name));
  ASSERT_FALSE(linetype.isNull());
  inspect<cad::Line>(id, [&](const cad::Line& l) {
    EXPECT_EQ(l.linetypeId(), linetype);
    EXPECT_EQ(l.linetypeScale(), 50);
  });
  inspect<cad::LinetypeTableRecord>(linetype, [&](const cad::LinetypeTableRecord& r) {
    EXPECT_EQ(r.numDashes(), c.numDashes);
    EXPECT_EQ(r.patternLength(), c.patternLength);
    for (int i = 0; i < c.numDashes; ++i) EXPECT_EQ(r.dashLengthAt(i), c.dashes[i]) << i;
  });
  // A second curve of the style uses the same record.
  addLine(-1, L"", c.code);
  EXPECT_EQ(db()->linetypeId(gbk(c.name)), linetype);
}

// Negative dash lengths are gaps. Each pattern length is the sum of the absolute dashes, for
// example 5 + 2.5 + 0.2 + 2.5 = 10.2.
INSTANTIATE_TEST_SUITE_P(
    Codes, LinetypeTest,
    ::testing::Values(LinetypeCase{0, nullptr, 0, 0, {}}, LinetypeCase{1, nullptr, 0, 0, {}},
                      LinetypeCase{5, nullptr, 0, 0, {}},
                      LinetypeCase{2, L"虚线", 2, 7.5, {5, -2.5}},
                      LinetypeCase{3, L"点划线", 4, 10.2, {5, -2.5, 0.2, -2.5}},
                      LinetypeCase{4, L"双点划线", 6, 12.9, {5, -2.5, 0.2, -2.5, 0.2, -2.5}}));

TEST_F(PropertyTest, ExistingLinetypeKeepsItsPattern) {
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(LinetypeTable(database_, &table, true));
  // A 虚线 record with a two-dash pattern of length 3 is made first through the C interface. Table
  // and record are closed before any conversion.
  DbObjectHandle record = CreateLinetypeTableRecord();
  LinetypeTableRecordSetNumDashes(record, 2);
  LinetypeTableRecordSetPatternLength(record, 3);
  LinetypeTableRecordSetDashLengthAt(record, 0, 2);
  LinetypeTableRecordSetDashLengthAt(record, 1, -1);
  ASSERT_TRUE(LinetypeTableRecordSetName(record, L"虚线"));
  ASSERT_TRUE(LinetypeTableAdd1(table, record));
  CloseDbObject(record);
  CloseDbObject(table);

  // Code 2 reuses the existing 虚线 record and does not rewrite its dashes.
  const cad::ObjectId id = addLine(-1, L"", 2);
  const cad::ObjectId linetype = db()->linetypeId(gbk(L"虚线"));
  inspect<cad::Line>(id, [&](const cad::Line& l) { EXPECT_EQ(l.linetypeId(), linetype); });
  inspect<cad::LinetypeTableRecord>(linetype, [](const cad::LinetypeTableRecord& r) {
    EXPECT_EQ(r.numDashes(), 2);
    EXPECT_EQ(r.patternLength(), 3);
    EXPECT_EQ(r.dashLengthAt(0), 2);
  });
}

}  // namespace
