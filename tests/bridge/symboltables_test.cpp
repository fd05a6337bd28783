// Layer, linetype and text-style tables and their records.

#include <cwchar>
#include <string>
#include <vector>

#include "Bridge.h"
#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"

using bridge_test::HostTest;

namespace {

// Fixture over HostTest; its helpers read layer names and add layers through the bridge exports
// alone.
class SymbolTablesTest : public HostTest {
 protected:
  static std::wstring layerName(DbObjectHandle record) {
    wchar_t buffer[64];
    // A result of 0 or less shows the name was not written, and the helper then gives "?" so a
    // comparison fails visibly.
    return LayerTableRecordGetName(record, buffer, 64) > 0 ? buffer : L"?";
  }
  // Adds a layer to the working database the way the converter does.
  static void addLayer(const wchar_t* name) {
    // ASSERT failures inside this void helper return from the helper only; the calling test goes
    // on, which is why the table is opened for write first.
    DbObjectHandle table = nullptr;
    ASSERT_TRUE(LayerTable(CurrentDataBase(), &table, true));
    DbObjectHandle record = CreateLayerTableRecord();
    ASSERT_TRUE(LayerTableRecordSetName(record, name));
    ObjectIdHandle id = nullptr;
    // Add2 hands out an id cell, freed at once since only the layer's presence matters; record and
    // table close with status 0.
    ASSERT_TRUE(LayerTableAdd2(table, record, &id));
    ASSERT_NE(id, nullptr);
    FreeObjectId(id);
    EXPECT_EQ(CloseDbObject(record), 0);
    EXPECT_EQ(CloseDbObject(table), 0);
  }
};

TEST_F(SymbolTablesTest, AddedLayerIsFoundAndOpens) {
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(LayerTable(CurrentDataBase(), &table, false));
  // The layer is absent before addLayer, so the later true shows the add itself.
  EXPECT_FALSE(LayerTableHas(table, L"钢梁"));
  EXPECT_EQ(CloseDbObject(table), 0);

  addLayer(L"钢梁");

  ASSERT_TRUE(LayerTable(CurrentDataBase(), &table, false));
  EXPECT_TRUE(LayerTableHas(table, L"钢梁"));
  DbObjectHandle record = nullptr;
  ASSERT_TRUE(LayerTableRecordAt(table, L"钢梁", &record, false));
  EXPECT_EQ(layerName(record), L"钢梁");
  // A freshly added layer reports hidden; the record-properties test shows SetHidden(false) leaves
  // it hidden too.
  EXPECT_TRUE(LayerTableRecordIsHidden(record));
  EXPECT_EQ(CloseDbObject(record), 0);
  EXPECT_FALSE(LayerTableRecordAt(table, L"missing", &record, false));
  EXPECT_EQ(CloseDbObject(table), 0);
}

// Names compare without case, so "a" collides with the "A" added above and the add must fail
// without side effects.
TEST_F(SymbolTablesTest, FailedAddFreesTheCellAndWritesNothing) {
  addLayer(L"A");
  const std::size_t cells = cad::host().liveIdCells();
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(LayerTable(CurrentDataBase(), &table, true));
  DbObjectHandle record = CreateLayerTableRecord();
  ASSERT_TRUE(LayerTableRecordSetName(record, L"a"));  // names compare without case
  // The sentinel 0x1 is only compared, never opened: the failed add must leave the caller's
  // variable alone and allocate no id cell.
  ObjectIdHandle id = reinterpret_cast<ObjectIdHandle>(0x1);
  EXPECT_FALSE(LayerTableAdd2(table, record, &id));
  EXPECT_EQ(id, reinterpret_cast<ObjectIdHandle>(0x1));
  EXPECT_EQ(cad::host().liveIdCells(), cells);
  // The refused record never joined the table, so it is freed, not closed.
  FreeDbObject(record);
  EXPECT_EQ(CloseDbObject(table), 0);
}

TEST_F(SymbolTablesTest, NullOrForbiddenNamesAreRefused) {
  DbObjectHandle record = CreateLayerTableRecord();
  EXPECT_FALSE(LayerTableRecordSetName(record, nullptr));
  // A name holding '<' is refused while a plain one is accepted.
  EXPECT_FALSE(LayerTableRecordSetName(record, L"a<b"));
  EXPECT_TRUE(LayerTableRecordSetName(record, L"ok"));
  FreeDbObject(record);
}

TEST_F(SymbolTablesTest, IteratorWalksEveryLayer) {
  addLayer(L"L1");
  addLayer(L"L2");
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(LayerTable(CurrentDataBase(), &table, false));
  void* it = LayerTableIteratorNew(table);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(CloseDbObject(table), 0);  // the walk does not need the table open
  std::vector<std::wstring> names;
  // Each record is opened for read and closed again before the step.
  for (LayerTableIteratorStart(it); !LayerTableIteratorDone(it); LayerTableIteratorStep(it)) {
    DbObjectHandle record = LayerTableIteratorRecord(it, false);
    ASSERT_NE(record, nullptr);
    names.push_back(layerName(record));
    EXPECT_EQ(CloseDbObject(record), 0);
  }
  // Layer "0" comes first, then the added layers in the order they were added.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"0", L"L1", L"L2"}));
  EXPECT_EQ(LayerTableIteratorRecord(it, false), nullptr);  // past the end
  LayerTableIteratorDelete(it);
  // Deleting a null iterator is tolerated, and creating one over a null table gives null.
  LayerTableIteratorDelete(nullptr);
  EXPECT_EQ(LayerTableIteratorNew(nullptr), nullptr);
}

TEST_F(SymbolTablesTest, LayerRecordProperties) {
  DbObjectHandle r = CreateLayerTableRecord();
  // SetFrozen and SetPlottable return a status, 0 on success; the other setters return nothing and
  // are checked by reading back.
  EXPECT_EQ(LayerTableRecordSetFrozen(r, true), 0);
  EXPECT_TRUE(LayerTableRecordIsFrozen(r));
  EXPECT_EQ(LayerTableRecordSetPlottable(r, false), 0);
  EXPECT_FALSE(LayerTableRecordIsPlottable(r));
  LayerTableRecordSetOff(r, true);
  EXPECT_TRUE(LayerTableRecordIsOff(r));
  LayerTableRecordSetLocked(r, true);
  EXPECT_TRUE(LayerTableRecordIsLocked(r));
  LayerTableRecordSetVPDFLT(r, true);
  EXPECT_TRUE(LayerTableRecordVPDFLT(r));
  LayerTableRecordSetHidden(r, false);
  EXPECT_TRUE(LayerTableRecordIsHidden(r));

  // A new record starts at colour index 7.
  EXPECT_EQ(LayerTableRecordColorIndex(r), 7);
  LayerTableRecordSetColorIndex(r, 1);
  EXPECT_EQ(LayerTableRecordColorIndex(r), 1);
  // Indices 0, 256, 300 and -2 name no layer colour, so each write is ignored and the index stays
  // 1.
  for (int bad : {0, 256, 300, -2}) {
    LayerTableRecordSetColorIndex(r, bad);  // no layer colour: nothing changes
    EXPECT_EQ(LayerTableRecordColorIndex(r), 1) << bad;
  }
  EXPECT_EQ(LayerTableRecordColor(r), cad::Color::fromIndex(1).value());
  EXPECT_TRUE(LayerTableRecordSetColor(r, cad::Color::fromRgb(10, 20, 30).value()));
  EXPECT_EQ(LayerTableRecordColor(r), cad::Color::fromRgb(10, 20, 30).value());
  // A ByLayer colour cannot be a layer's own colour, so the write is refused.
  EXPECT_FALSE(LayerTableRecordSetColor(r, cad::Color::byLayer().value()));
  FreeDbObject(r);
}

TEST_F(SymbolTablesTest, LayerLinetypeDefaultsToContinuous) {
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(LayerTable(CurrentDataBase(), &table, false));
  DbObjectHandle layer0 = nullptr;
  // Layer 0 is opened for write through the table, and the table is then closed while the record
  // stays open.
  ASSERT_TRUE(LayerTableRecordAt(table, L"0", &layer0, true));
  EXPECT_EQ(CloseDbObject(table), 0);

  ObjectIdHandle lt = LayerTableRecordLineTypeId(layer0);
  DbObjectHandle ltTable = nullptr;
  ASSERT_TRUE(LinetypeTable(CurrentDataBase(), &ltTable, false));
  ObjectIdHandle continuous = nullptr, byBlock = nullptr;
  // Both linetype ids are looked up through the same table before it is closed.
  ASSERT_TRUE(LinetypeTableAt2(ltTable, L"Continuous", &continuous));
  ASSERT_TRUE(LinetypeTableAt2(ltTable, L"ByBlock", &byBlock));
  EXPECT_TRUE(LinetypeTableHas2(ltTable, continuous));
  EXPECT_EQ(CloseDbObject(ltTable), 0);
  EXPECT_TRUE(ObjectIdEqual(lt, continuous));

  LayerTableRecordSetLineTypeId(layer0, byBlock);
  ObjectIdHandle after = LayerTableRecordLineTypeId(layer0);
  EXPECT_TRUE(ObjectIdEqual(after, byBlock));
  EXPECT_EQ(CloseDbObject(layer0), 0);
  // Every id read here came out as its own cell, so all four are freed.
  for (ObjectIdHandle h : {lt, continuous, byBlock, after}) FreeObjectId(h);
}

TEST_F(SymbolTablesTest, LinetypeWithDashes) {
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(LinetypeTable(CurrentDataBase(), &table, true));
  const std::size_t cells = cad::host().liveIdCells();
  // A miss in At2 must keep the sentinel and create no cell, checked with the live-cell count.
  ObjectIdHandle missing = reinterpret_cast<ObjectIdHandle>(0x1);
  EXPECT_FALSE(LinetypeTableAt2(table, L"DASHED", &missing));
  EXPECT_EQ(missing, reinterpret_cast<ObjectIdHandle>(0x1));
  EXPECT_EQ(cad::host().liveIdCells(), cells);
  EXPECT_FALSE(LinetypeTableHas1(table, L"DASHED"));

  DbObjectHandle r = CreateLinetypeTableRecord();
  ASSERT_TRUE(LinetypeTableRecordSetName(r, L"DASHED"));
  EXPECT_TRUE(LinetypeTableRecordSetAsciiDescription(r, L"__ __ __"));
  // The pattern length 15 equals the dash 10 plus the gap of 5, the negative dash length.
  LinetypeTableRecordSetPatternLength(r, 15);
  LinetypeTableRecordSetNumDashes(r, 2);
  LinetypeTableRecordSetDashLengthAt(r, 0, 10);
  LinetypeTableRecordSetDashLengthAt(r, 1, -5);
  ObjectIdHandle id = nullptr;
  ASSERT_TRUE(LinetypeTableAdd2(table, r, &id));
  EXPECT_EQ(CloseDbObject(r), 0);
  // The lookup ignores case: "dashed" finds "DASHED".
  EXPECT_TRUE(LinetypeTableHas1(table, L"dashed"));

  DbObjectHandle opened = nullptr;
  ASSERT_TRUE(LinetypeTableAt1(table, L"DASHED", &opened, false));
  wchar_t name[16];
  // GetName returns the length with the terminator: six letters plus one is 7, also returned for a
  // null buffer as a size query.
  EXPECT_EQ(LinetypeTableRecordGetName(opened, name, 16), 7);
  EXPECT_STREQ(name, L"DASHED");
  EXPECT_EQ(LinetypeTableRecordGetName(opened, nullptr, 0), 7);
  // A buffer of 6 cannot hold the 7 characters, so nothing is written and the result is 0.
  EXPECT_EQ(LinetypeTableRecordGetName(opened, name, 6), 0);
  EXPECT_DOUBLE_EQ(LinetypeTableRecordPatternLength(opened), 15);
  EXPECT_EQ(LinetypeTableRecordNumDashes(opened), 2);
  EXPECT_DOUBLE_EQ(LinetypeTableRecordDashLengthAt(opened, 1), -5);
  // Index 5 is past the two dashes and reads as 0.
  EXPECT_DOUBLE_EQ(LinetypeTableRecordDashLengthAt(opened, 5), 0);
  EXPECT_EQ(CloseDbObject(opened), 0);

  DbObjectHandle second = CreateLinetypeTableRecord();
  ASSERT_TRUE(LinetypeTableRecordSetName(second, L"HIDDEN"));
  EXPECT_TRUE(LinetypeTableAdd1(table, second));
  EXPECT_EQ(CloseDbObject(second), 0);
  EXPECT_EQ(CloseDbObject(table), 0);
  // The id from Add2 outlives the table and is freed last.
  FreeObjectId(id);
}

TEST_F(SymbolTablesTest, TextStyleAddIntoExistingCell) {
  DbObjectHandle table = nullptr;
  ASSERT_TRUE(TextStyleTable(CurrentDataBase(), &table, true));
  EXPECT_TRUE(TextStyleTableHas1(table, L"Standard"));
  DbObjectHandle r = TextStyleTableRecordCreate();
  // The name is set through LayerTableRecordSetName, the layer-record setter, on a text-style
  // record.
  ASSERT_TRUE(LayerTableRecordSetName(r, L"qb_文字"));
  EXPECT_TRUE(TextStyleTableRecordSetFileName(r, L"romans.shx"));
  EXPECT_TRUE(TextStyleTableRecordSetBigFontFileName(r, L"gbcbig.shx"));
  EXPECT_TRUE(TextStyleTableRecordSetXScale(r, 0.7));
  EXPECT_TRUE(TextStyleTableRecordSetFlagBits(r, 2));

  // A cell made in advance with the null id; Add2 writes the new record's id into it instead of
  // allocating another, as the live-cell count shows.
  ObjectIdHandle cell = dunvale::newCell(cad::ObjectId());
  const std::size_t cells = cad::host().liveIdCells();
  ASSERT_TRUE(TextStyleTableAdd2(table, &cell, r));
  EXPECT_EQ(cad::host().liveIdCells(), cells);  // no new cell
  EXPECT_TRUE(TextStyleTableHas2(table, cell));
  EXPECT_EQ(CloseDbObject(r), 0);
  EXPECT_EQ(CloseDbObject(table), 0);

  DbObjectHandle opened = OpenDbObject(cell, false);
  ASSERT_NE(opened, nullptr);
  wchar_t text[32];
  // Ten characters plus the terminator give 11 for both file names.
  EXPECT_EQ(TextStyleTableRecordFileName(opened, text, 32), 11);
  EXPECT_STREQ(text, L"romans.shx");
  EXPECT_EQ(TextStyleTableRecordBigFontFileName(opened, text, 32), 11);
  EXPECT_STREQ(text, L"gbcbig.shx");
  EXPECT_DOUBLE_EQ(TextStyleTableRecordXScale(opened), 0.7);
  short bits = 0;
  // FlagBits returns the flags and also writes them into bits.
  EXPECT_EQ(TextStyleTableRecordFlagBits(opened, &bits), 2);
  EXPECT_EQ(bits, 2);
  EXPECT_EQ(CloseDbObject(opened), 0);
  FreeObjectId(cell);
}

TEST_F(SymbolTablesTest, TextStyleRecordValues) {
  DbObjectHandle r = TextStyleTableRecordCreate();
  EXPECT_TRUE(TextStyleTableRecordSetFont(r, L"宋体", true, false, 134, 2));
  wchar_t face[8];
  bool bold = false, italic = true;
  int charset = 0, pitch = 0;
  // The face name has two characters, so the result with the terminator is 3; bold and italic come
  // back as set, whatever the outputs held before.
  EXPECT_EQ(TextStyleTableRecordFont(r, face, 8, &bold, &italic, &charset, &pitch), 3);
  EXPECT_STREQ(face, L"宋体");
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(charset, 134);
  EXPECT_EQ(pitch, 2);
  // Every output may be null; the call still reports the face name's length.
  EXPECT_EQ(TextStyleTableRecordFont(r, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 3);

  EXPECT_TRUE(TextStyleTableRecordSetIsShapeFile(r, true));
  EXPECT_TRUE(TextStyleTableRecordIsShapeFile(r));
  EXPECT_TRUE(TextStyleTableRecordSetIsVertical(r, true));
  EXPECT_TRUE(TextStyleTableRecordIsVertical(r));
  EXPECT_TRUE(TextStyleTableRecordSetTextSize(r, 3.5));
  EXPECT_DOUBLE_EQ(TextStyleTableRecordTextSize(r), 3.5);
  EXPECT_TRUE(TextStyleTableRecordSetObliquingAngle(r, 0.25));
  EXPECT_DOUBLE_EQ(TextStyleTableRecordObliquingAngle(r), 0.25);
  EXPECT_TRUE(TextStyleTableRecordSetPriorSize(r, 5));
  EXPECT_DOUBLE_EQ(TextStyleTableRecordPriorSize(r), 5);
  // A fresh record reports 0 flag bits, and a null output is accepted.
  EXPECT_EQ(TextStyleTableRecordFlagBits(r, nullptr), 0);
  FreeDbObject(r);

  // A table made on its own, outside the database, holds no Standard style.
  DbObjectHandle loose = TextStyleTableCreate();
  ASSERT_NE(loose, nullptr);
  EXPECT_FALSE(TextStyleTableHas1(loose, L"Standard"));
  FreeDbObject(loose);
}

// expectBothBuildsExport is handed the list of every symbol-table export named in this test.
TEST(SymbolTablesExports, ReleaseBuildsExportEveryName) {
  const char* const names[] = {
      "LayerTable", "LayerTableHas", "LayerTableRecordAt", "LayerTableAdd1", "LayerTableAdd2",
      "LayerTableIteratorNew", "LayerTableIteratorDelete", "LayerTableIteratorStart",
      "LayerTableIteratorStep", "LayerTableIteratorDone", "LayerTableIteratorRecord",
      "CreateLayerTableRecord", "LayerTableRecordGetName", "LayerTableRecordSetName",
      "LayerTableRecordIsFrozen", "LayerTableRecordSetFrozen", "LayerTableRecordIsOff",
      "LayerTableRecordSetOff", "LayerTableRecordVPDFLT", "LayerTableRecordSetVPDFLT",
      "LayerTableRecordIsLocked", "LayerTableRecordSetLocked", "LayerTableRecordIsPlottable",
      "LayerTableRecordSetPlottable", "LayerTableRecordColor", "LayerTableRecordSetColor",
      "LayerTableRecordColorIndex", "LayerTableRecordSetColorIndex",
      "LayerTableRecordLineTypeId", "LayerTableRecordSetLineTypeId", "LayerTableRecordIsHidden",
      "LayerTableRecordSetHidden", "LinetypeTable", "LinetypeTableHas1", "LinetypeTableHas2",
      "LinetypeTableAt1", "LinetypeTableAt2", "LinetypeTableAdd1", "LinetypeTableAdd2",
      "CreateLinetypeTableRecord", "LinetypeTableRecordSetName", "LinetypeTableRecordGetName",
      "LinetypeTableRecordSetAsciiDescription", "LinetypeTableRecordPatternLength",
      "LinetypeTableRecordSetPatternLength", "LinetypeTableRecordNumDashes",
      "LinetypeTableRecordSetNumDashes", "LinetypeTableRecordDashLengthAt",
      "LinetypeTableRecordSetDashLengthAt", "TextStyleTable", "TextStyleTableCreate",
      "TextStyleTableHas1", "TextStyleTableHas2", "TextStyleTableAdd1", "TextStyleTableAdd2",
      "TextStyleTableRecordCreate", "TextStyleTableRecordIsShapeFile",
      "TextStyleTableRecordSetIsShapeFile", "TextStyleTableRecordIsVertical",
      "TextStyleTableRecordSetIsVertical", "TextStyleTableRecordTextSize",
      "TextStyleTableRecordSetTextSize", "TextStyleTableRecordXScale",
      "TextStyleTableRecordSetXScale", "TextStyleTableRecordObliquingAngle",
      "TextStyleTableRecordSetObliquingAngle", "TextStyleTableRecordFlagBits",
      "TextStyleTableRecordSetFlagBits", "TextStyleTableRecordPriorSize",
      "TextStyleTableRecordSetPriorSize", "TextStyleTableRecordFileName",
      "TextStyleTableRecordSetFileName", "TextStyleTableRecordBigFontFileName",
      "TextStyleTableRecordSetBigFontFileName", "TextStyleTableRecordFont",
      "TextStyleTableRecordSetFont"};
  bridge_test::expectBothBuildsExport(names);
}

}  // namespace
