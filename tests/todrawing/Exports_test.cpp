// The three exports over a container or one entity, the plug-in entry, and
// the library's exported names.
#include <dlfcn.h>

#include "ColorTable.h"
#include "ConverterTestSupport.h"
#include "EntityContainer.h"
#include "Pliskow.h"
#include "qbEntities.h"

// The plug-in entry point has C linkage and is declared here so the test can call it directly.
extern "C" int DunvaleEntry(int message, int reserved);

using todrawing_test::ConverterTest;

namespace {

class ExportTest : public ConverterTest {
 protected:
  // A minimal horizontal dimension with no other fields set; it converts to a RotatedDimension.
  static qbDimLength dimension() {
    qbDimLength dim;
    dim.startPoint = GeVecPt3D(0, 0);
    dim.endPoint = GeVecPt3D(10, 0);
    dim.dimPoint = GeVecPt3D(5, -5);
    return dim;
  }
  // Lists the class of each model-space entity in order, leaving out erased ones because
  // modelSpace is called without true.
  std::vector<const cad::ClassInfo*> modelSpaceClasses() const {
    std::vector<const cad::ClassInfo*> out;
    for (const cad::ObjectId& id : modelSpace()) out.push_back(db()->classOf(id));
    return out;
  }
};

// Both an empty container and a null pointer report success and add nothing.
TEST_F(ExportTest, EmptyOrNullContainerLeavesTheDatabaseUnchanged) {
  EntityContainer empty;
  EXPECT_TRUE(AddEntitiesToCADDataBase(&empty, database_));
  EXPECT_TRUE(AddEntitiesToCADDataBase(nullptr, database_));
  EXPECT_TRUE(modelSpace(true).empty());
}

// qbPoint and the empty qbText yield nothing, yet the call still returns true. The other four
// entities appear in container order.
TEST_F(ExportTest, ContainerIsConvertedInOrderSkippingWhatYieldsNothing) {
  EntityContainer container;
  container.push_back(new qbLine(0, 0, 10, 10));
  container.push_back(new qbPoint());
  auto* text = new qbText(1, 1, 0, L"文字");
  container.push_back(text);
  auto* emptyText = new qbText(1, 1, 0, L"");
  container.push_back(emptyText);
  container.push_back(new qbDimLength(dimension()));
  container.push_back(new qbCircle2d(0, 0, 5));
  EXPECT_TRUE(AddEntitiesToCADDataBase(&container, database_));
  const std::vector<const cad::ClassInfo*> expected = {
      cad::Line::desc(), cad::Text::desc(), cad::RotatedDimension::desc(), cad::Circle::desc()};
  EXPECT_EQ(modelSpaceClasses(), expected);
}

// add appends, so the model-space ids follow call order. A qbPoint, which converts to nothing, and
// a null entity both give a null handle from AddPliskowDataBase.
TEST_F(ExportTest, AddPliskowDataBaseGivesTheIdOfTheAppendedEntity) {
  qbLine line(0, 0, 1, 1);
  const cad::ObjectId lineId = add(line);
  qbDimLength dim = dimension();
  const cad::ObjectId dimId = add(dim);
  EXPECT_EQ(modelSpace(), (std::vector<cad::ObjectId>{lineId, dimId}));
  qbPoint point;
  EXPECT_EQ(AddPliskowDataBase(&point, database_), nullptr);
  EXPECT_EQ(AddPliskowDataBase(nullptr, database_), nullptr);
}

// The returned entity is a new object outside model space, which the caller must release with
// FreeDbObject. curveStyle 3 maps to 点划线, as in the linetype table test.
TEST_F(ExportTest, ToCADEntityHandsBackAnEntityInNoDatabase) {
  qbLine line(0, 0, 1, 1);
  line.layer = L"梁";
  line.curveStyle = 3;
  DbObjectHandle entity = ToCADEntity(&line, database_);
  ASSERT_NE(entity, nullptr);
  auto* host = static_cast<cad::Entity*>(entity);
  EXPECT_TRUE(host->isNewObject());
  EXPECT_TRUE(host->isKindOf(cad::Line::desc()));
  // Layer and linetype were made in the database and set on the entity.
  EXPECT_EQ(host->layerId(), db()->layerId(gbk(L"梁")));
  EXPECT_EQ(host->linetypeId(), db()->linetypeId(gbk(L"点划线")));
  EXPECT_TRUE(modelSpace(true).empty());
  FreeDbObject(entity);

  qbPoint point;
  EXPECT_EQ(ToCADEntity(&point, database_), nullptr);
}

// The returned copy carries the text and the DIMBLK override. Converting it also leaves one erased
// dimension in the database, visible only through modelSpace(true). The copy is released with
// FreeDbObject.
TEST_F(ExportTest, ToCADEntityOnADimensionLeavesOnlyAnErasedDimension) {
  qbDimLength dim = dimension();
  dim.text = L"X";
  DbObjectHandle copy = ToCADEntity(&dim, database_);
  ASSERT_NE(copy, nullptr);
  auto* host = static_cast<cad::RotatedDimension*>(copy);
  EXPECT_TRUE(host->isNewObject());
  EXPECT_TRUE(host->isKindOf(cad::RotatedDimension::desc()));
  EXPECT_EQ(host->dimensionText(), "X");
  EXPECT_EQ(host->effectiveValues().text(cad::DimVar::DIMBLK), "_ARCHTICK");
  EXPECT_TRUE(modelSpace().empty());
  const std::vector<cad::ObjectId> all = modelSpace(true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(db()->isErased(all[0]));
  FreeDbObject(copy);
}

TEST_F(ExportTest, PluginEntryAnswersEveryMessageWithTrue) {
  // 99 is not a known message but is still answered with 1.
  for (int message : {1, 2, 3, 4, 99}) EXPECT_EQ(DunvaleEntry(message, 0), 1);
}

struct ColorEntry {
  int index;
  pliskow::Rgb rgb;
};

class ColorTableTest : public ::testing::TestWithParam<ColorEntry> {};

TEST_P(ColorTableTest, ReferenceColours) {
  const ColorEntry& c = GetParam();
  // The index is streamed into each failure so a bad entry is named.
  const pliskow::Rgb& rgb = pliskow::ColorIndexTable()[c.index];
  EXPECT_EQ(rgb.r, c.rgb.r) << c.index;
  EXPECT_EQ(rgb.g, c.rgb.g) << c.index;
  EXPECT_EQ(rgb.b, c.rgb.b) << c.index;
}

// Four decimals, halves rounded up: 0.40625 is 0.4063, 0.09375 is 0.0938.
INSTANTIATE_TEST_SUITE_P(
    Entries, ColorTableTest,
    ::testing::Values(ColorEntry{0, {0, 0, 0}}, ColorEntry{7, {1, 1, 1}},
                      ColorEntry{9, {0.75, 0.75, 0.75}}, ColorEntry{10, {1, 0, 0}},
                      ColorEntry{20, {1, 0.25, 0}}, ColorEntry{21, {1, 0.625, 0.5}},
                      ColorEntry{23, {0.65, 0.4063, 0.325}}, ColorEntry{29, {0.15, 0.0938, 0.075}},
                      ColorEntry{38, {0.15, 0.075, 0}},
                      ColorEntry{90, {0, 1, 0}}, ColorEntry{170, {0, 0, 1}},
                      ColorEntry{249, {0.15, 0.075, 0.0938}}, ColorEntry{250, {0.33, 0.33, 0.33}},
                      ColorEntry{255, {1, 1, 1}}));

}  // namespace
