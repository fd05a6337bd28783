// Texts, multiline texts, attributes, block references and the block table
// with its entity iterator.

#include <string>
#include <vector>

#include "Bridge.h"
#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"
#include "os/codepage.h"

using bridge_test::HostTest;

namespace {

// Fixture over HostTest with helpers for the working database, its Standard text style, appending
// to model space and building a test block.
class TextsBlocksTest : public HostTest {
 protected:
  static cad::Database* db() { return cad::host().workingDatabase(); }
  static cad::ObjectId standardStyle() { return db()->textStyleId("Standard"); }

  // Appends to model space through the block-table exports; the id cell out.
  static ObjectIdHandle append(DbObjectHandle entity) {
    void* table = nullptr;
    void* space = nullptr;
    EXPECT_TRUE(BlockTable(db(), &table, false));
    EXPECT_TRUE(BlockTableRecordAt(table, L"*Model_Space", &space, true));
    EXPECT_EQ(CloseDbObject(table), 0);
    ObjectIdHandle id = nullptr;
    EXPECT_TRUE(BlockTableRecordAppend2(space, entity, &id));
    EXPECT_EQ(CloseDbObject(entity), 0);
    EXPECT_EQ(CloseDbObject(space), 0);
    return id;
  }

  // A block "B" with a line in it; its id.
  static cad::ObjectId makeBlock() {
    cad::BlockTable* table = nullptr;
    EXPECT_EQ(db()->getBlockTable(table, cad::OpenMode::Write), cad::Status::Ok);
    auto* block = new cad::BlockTableRecord();
    block->setName("B");
    cad::ObjectId id;
    EXPECT_EQ(table->add(block, &id), cad::Status::Ok);
    auto* line = new cad::Line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(block->append(line), cad::Status::Ok);
    line->close();
    block->close();
    table->close();
    return id;
  }
};

TEST_F(TextsBlocksTest, CreatedTextCarriesItsValues) {
  const double at[3] = {1, 2, 0};
  ObjectIdHandle style = dunvale::newCell(standardStyle());
  // The last two arguments are the height 3.5 and the rotation 0.25, read back below.
  DbObjectHandle text = TextCreate2(at, L"钢梁", style, 3.5, 0.25);
  double p[3];
  TextPosition(text, p);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(TextHeight(text), 3.5);
  EXPECT_EQ(TextRotation(text), 0.25);
  EXPECT_TRUE(TextIsDefaultAlignment(text));
  ObjectIdHandle got = TextTextStyle(text);
  EXPECT_TRUE(ObjectIdEqual(got, style));
  // TextTextStyle hands out a new cell holding the same id, so the pointers differ and the cell is
  // freed on its own.
  EXPECT_NE(got, style);
  // Host refusals come back as false.
  EXPECT_FALSE(TextSetHeight(text, 0));
  EXPECT_FALSE(TextSetWidthFactor(text, -1));
  EXPECT_TRUE(TextSetWidthFactor(text, 0.7));
  EXPECT_EQ(TextWidthFactor(text), 0.7);
  FreeObjectId(got);
  FreeObjectId(style);
  FreeDbObject(text);
}

// Texts the toolbox writes into the drawing: the host holds them in GBK, a
// character GBK lacks as its escape (never '?'), and they read back as they
// were written.
struct DrawingTextCase {
  // name labels the case in test output; text is what is written; host is what the host must hold.
  const char* name;
  std::wstring text;
  std::wstring host;  // the host's bytes, shown as GBK
};
// Gives gtest the case name when it prints a parameter.
void PrintTo(const DrawingTextCase& c, std::ostream* out) { *out << c.name; }

class DrawingText : public TextsBlocksTest, public ::testing::WithParamInterface<DrawingTextCase> {
 protected:
  static std::wstring textOf(DbObjectHandle text) {
    // A call with a null buffer returns the size with the terminator; the second call must fill
    // exactly that many and return the same size.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(TextString(text, nullptr, 0)));
    EXPECT_EQ(TextString(text, buffer.data(), static_cast<int>(buffer.size())), static_cast<int>(buffer.size()));
    return buffer.data();
  }
};

TEST_P(DrawingText, RoundTripsThroughTheBridge) {
  const DrawingTextCase& c = GetParam();
  const double at[3] = {0, 0, 0};
  ObjectIdHandle style = dunvale::newCell(standardStyle());
  DbObjectHandle text = TextCreate2(at, L"", style, 2.5, 0);
  ASSERT_TRUE(TextSetString(text, c.text.c_str()));
  // The handle is cast through cad::Object to read the host's own string, which os::from_gbk turns
  // into wide text for comparison with the expected host form.
  EXPECT_EQ(os::from_gbk(static_cast<cad::Text*>(static_cast<cad::Object*>(text))->textString()), c.host);
  EXPECT_EQ(textOf(text), c.text);
  // The same through an attribute's value.
  DbObjectHandle attribute = AcDbAttributeCreate2(at, c.text.c_str(), L"TAG", nullObjectId);
  EXPECT_EQ(textOf(attribute), c.text);
  FreeDbObject(attribute);
  FreeObjectId(style);
  FreeDbObject(text);
}

// Western: ± ° ü stay as they are while Ø becomes its escape; Emoji: each half of the surrogate
// pair is escaped; TypedEscape: a typed escape has its backslash escaped so it reads back
// literally; TypedNoEscape: "\U+1" is not a full escape and stays as typed.
INSTANTIATE_TEST_SUITE_P(
    TextsBlocks, DrawingText,
    ::testing::Values(
        DrawingTextCase{"Ascii", L"H400x200x8x13", L"H400x200x8x13"},
        DrawingTextCase{"Chinese", L"钢梁 GL-1", L"钢梁 GL-1"},
        DrawingTextCase{"Western", L"Ø20 ±5° Müller", L"\\U+00D820 ±5° Müller"},
        DrawingTextCase{"Emoji", L"节点 😀", L"节点 \\U+D83D\\U+DE00"},
        DrawingTextCase{"LoneSurrogate", std::wstring(L"a") + wchar_t(0xDC00), L"a\\U+DC00"},
        DrawingTextCase{"TypedEscape", L"\\U+0041", L"\\U+005CU+0041"},
        DrawingTextCase{"TypedNoEscape", L"C:\\U+1", L"C:\\U+1"}),
    [](const ::testing::TestParamInfo<DrawingTextCase>& info) { return std::string(info.param.name); });

// Names of the drawing keep characters GBK lacks too: a layer named so is
// added, found by its name and given back under it.
TEST_F(TextsBlocksTest, LayerNamesKeepCharactersGbkLacks) {
  // The second name must not be found as "钢梁 ?20", so the Ø was kept, not replaced by '?'.
  for (const std::wstring name : {L"钢梁 Ø20", L"层 😀", L"\\U+0041"}) {
    SCOPED_TRACE(os::to_utf8(name));
    DbObjectHandle table = nullptr;
    ASSERT_TRUE(LayerTable(db(), &table, true));
    DbObjectHandle record = CreateLayerTableRecord();
    ASSERT_TRUE(LayerTableRecordSetName(record, name.c_str()));
    ASSERT_TRUE(LayerTableAdd1(table, record));
    EXPECT_EQ(CloseDbObject(record), 0);
    EXPECT_TRUE(LayerTableHas(table, name.c_str()));
    EXPECT_FALSE(LayerTableHas(table, L"钢梁 ?20"));
    EXPECT_EQ(CloseDbObject(table), 0);

    // A loose line, never in a database, takes the layer name directly and is destroyed through
    // the cad API.
    auto* line = new cad::Line({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(EntitySetLayerName(line, name.c_str()));
    wchar_t buffer[64];
    ASSERT_GT(EntityLayerName(line, buffer, 64), 0);
    EXPECT_EQ(std::wstring(buffer), name);
    cad::Object::destroy(line);
  }
}

TEST_F(TextsBlocksTest, AdjustAlignmentRecomputesThePosition) {
  const double at[3] = {0, 0, 0};
  DbObjectHandle text = TextCreate2(at, L"ABCD", nullObjectId, 2.0, 0);
  ASSERT_TRUE(TextSetHorizontalMode(text, 1));  // centre
  const double align[3] = {10, 5, 0};
  ASSERT_TRUE(TextSetAlignmentPoint(text, align));
  // The position is recomputed only once the alignment is adjusted against the database.
  ASSERT_TRUE(TextAdjustAlignment(text, db()));
  EXPECT_FALSE(TextIsDefaultAlignment(text));
  EXPECT_EQ(TextHorizontalMode(text), 1);
  EXPECT_EQ(TextVerticalMode(text), 0);
  double p[3];
  TextPosition(text, p);
  // Four single-byte characters of half an em each at height 2: width 4.
  EXPECT_DOUBLE_EQ(p[0], 8);
  EXPECT_DOUBLE_EQ(p[1], 5);
  TextAlignmentPoint(text, p);
  EXPECT_EQ(p[0], 10);
  FreeDbObject(text);
}

TEST_F(TextsBlocksTest, StringOutCountsWideCharacters) {
  const double at[3] = {0, 0, 0};
  DbObjectHandle text = TextCreate2(at, L"钢结构", nullObjectId, 2.5, 0);
  // Three wide characters (six GBK bytes) and the terminator.
  ASSERT_EQ(TextString(text, nullptr, 0), 4);
  wchar_t exact[4];
  EXPECT_EQ(TextString(text, exact, 4), 4);
  EXPECT_STREQ(exact, L"钢结构");
  wchar_t small[3] = {L'x', L'x', L'x'};
  // A buffer of 3 is too small for 4: the call returns 0 and leaves an empty string in the buffer.
  EXPECT_EQ(TextString(text, small, 3), 0);
  EXPECT_EQ(small[0], L'\0');
  // A null string is accepted and stored as empty, so the size query then gives 1, the terminator
  // alone.
  ASSERT_TRUE(TextSetString(text, nullptr));
  EXPECT_EQ(TextString(text, nullptr, 0), 1);
  FreeDbObject(text);
}

TEST_F(TextsBlocksTest, SetStyleByNameLooksTheStyleUp) {
  const double at[3] = {0, 0, 0};
  DbObjectHandle text = TextCreate2(at, L"A", nullObjectId, 2.5, 0);
  // The lookup ignores case, so "standard" finds the Standard style.
  EXPECT_TRUE(TextSetStyleByName(text, db(), L"standard"));
  ObjectIdHandle got = TextTextStyle(text);
  EXPECT_EQ(dunvale::idOf(got), standardStyle());
  FreeObjectId(got);
  EXPECT_FALSE(TextSetStyleByName(text, db(), L"无此样式"));
  EXPECT_FALSE(TextSetStyleByName(text, nullptr, L"Standard"));
  // Neither the hits nor the misses leave an object of the database open.
  EXPECT_TRUE(db()->openObjects().empty());
  FreeDbObject(text);
}

TEST_F(TextsBlocksTest, IteratorVisitsEachLiveEntityOnce) {
  std::vector<ObjectIdHandle> ids;
  for (int i = 0; i < 4; ++i) {
    const double a[3] = {double(i), 0, 0};
    // Four texts at x = 0, 1, 2 and 3, appended through the fixture's helper.
    ids.push_back(append(TextCreate2(a, L"T", nullObjectId, 1.0, 0)));
  }
  // Erase the second one.
  DbObjectHandle erased = OpenDbObject(ids[1], true);
  ASSERT_NE(erased, nullptr);
  ASSERT_EQ(EraseDbObject(erased), 0);
  ASSERT_EQ(CloseDbObject(erased), 0);

  void* table = nullptr;
  void* space = nullptr;
  ASSERT_TRUE(BlockTable(db(), &table, false));
  ASSERT_TRUE(BlockTableRecordAt(table, L"*Model_Space", &space, false));
  CloseDbObject(table);
  void* it = BlockTableRecordIteratorNew(space);
  ASSERT_NE(it, nullptr);
  // Model space is closed once the iterator exists; the walk goes on without it.
  CloseDbObject(space);
  std::vector<double> xs;
  for (BlockTableRecordIteratorStart(it); !BlockTableRecordIteratorDone(it);
       BlockTableRecordIteratorStep(it)) {
    DbObjectHandle e = BlockTableRecordIteratorEntity(it, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(IsKindOf(e, typeDbText), 1);
    double p[3];
    TextPosition(e, p);
    xs.push_back(p[0]);
    CloseDbObject(e);
  }
  // The erased text at x = 1 is skipped; the others come in the order they were appended.
  EXPECT_EQ(xs, (std::vector<double>{0, 2, 3}));
  EXPECT_EQ(BlockTableRecordIteratorEntity(it, false), nullptr);  // past the end
  BlockTableRecordIteratorDelete(it);
  // Deleting a null iterator is tolerated.
  BlockTableRecordIteratorDelete(nullptr);
  for (ObjectIdHandle id : ids) FreeObjectId(id);
}

TEST_F(TextsBlocksTest, TableLookupsAndAppendFailures) {
  void* table = nullptr;
  void* record = nullptr;
  ASSERT_TRUE(BlockTable(db(), &table, false));
  EXPECT_FALSE(BlockTableRecordAt(table, L"NoSuchBlock", &record, false));
  // A missed lookup leaves the output null.
  EXPECT_EQ(record, nullptr);
  ASSERT_TRUE(BlockTableRecordAt(table, L"*Model_Space", &record, true));
  CloseDbObject(table);
  const double at[3] = {0, 0, 0};
  DbObjectHandle text = TextCreate2(at, L"A", nullObjectId, 1, 0);
  ObjectIdHandle id = nullptr;
  ASSERT_TRUE(BlockTableRecordAppend2(record, text, &id));
  ASSERT_NE(id, nullptr);
  // The handed-out cell holds the same id as the text now carries.
  EXPECT_EQ(dunvale::idOf(id), static_cast<cad::Object*>(text)->id());
  // Appending it a second time fails and hands out nothing.
  const std::size_t cells = cad::host().liveIdCells();
  ObjectIdHandle again = nullObjectId;
  EXPECT_FALSE(BlockTableRecordAppend2(record, text, &again));
  // The failed append leaves the caller's variable at nullObjectId and, with Append1, allocates no
  // cell.
  EXPECT_EQ(again, nullObjectId);
  EXPECT_FALSE(BlockTableRecordAppend1(record, text));
  EXPECT_EQ(cad::host().liveIdCells(), cells);
  CloseDbObject(text);
  CloseDbObject(record);
  FreeObjectId(id);
  EXPECT_FALSE(BlockTable(nullptr, &table, false));
}

TEST_F(TextsBlocksTest, BlockReferencePlacement) {
  const cad::ObjectId block = makeBlock();
  ObjectIdHandle blockCell = dunvale::newCell(block);
  const double at[3] = {5, 6, 0};
  DbObjectHandle ref = BlockReferenceCreate2(at, blockCell);
  ObjectIdHandle got = BlockReferenceBlockTableRecord(ref);
  EXPECT_TRUE(ObjectIdEqual(got, blockCell));
  // Scale 0 is refused; the factors 2 set before stay.
  EXPECT_TRUE(BlockReferenceSetScaleFactors(ref, 2, 2, 2));
  EXPECT_FALSE(BlockReferenceSetScaleFactors(ref, 0, 1, 1));
  EXPECT_TRUE(BlockReferenceSetRotation(ref, cad::kPi / 2));
  EXPECT_DOUBLE_EQ(BlockReferenceRotation(ref), cad::kPi / 2);
  const double moved[3] = {7, 8, 0};
  EXPECT_TRUE(BlockReferenceSetPosition(ref, moved));
  double p[3];
  BlockReferencePosition(ref, p);
  EXPECT_EQ(p[0], 7);
  EXPECT_EQ(p[1], 8);
  MatrixHandle m = BlockReferenceBlockTransform(ref);
  const cad::Matrix3d expected = static_cast<cad::BlockReference*>(
                                     static_cast<cad::Object*>(ref))->blockTransform();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(*MatrixAt(m, r, c), expected.m[r][c]);
  // The block's point (1, 0) lands two units above the insertion point.
  EXPECT_NEAR(*MatrixAt(m, 0, 0) * 1 + *MatrixAt(m, 0, 3), 7, 1e-12);
  // The block point (1,0) turns by π/2 to (0,1), is scaled by 2 to (0,2) and is moved by (7,8) to
  // (7,10).
  EXPECT_NEAR(*MatrixAt(m, 1, 0) * 1 + *MatrixAt(m, 1, 3), 10, 1e-12);
  int planarity = -1;
  // p takes both the point and the normal; only the planarity is checked.
  EXPECT_TRUE(BlockReferenceGetPlane(ref, p, p, &planarity));
  EXPECT_EQ(planarity, 1);
  FreeMatrix(m);
  FreeObjectId(got);
  FreeObjectId(blockCell);
  FreeDbObject(ref);

  // A grid of 3 columns and 2 rows spaced 10 and 20 with no block; it is still a kind of block
  // reference.
  DbObjectHandle grid = MInsertBlockCreate2(at, nullObjectId, 3, 2, 10, 20);
  EXPECT_EQ(MInsertBlockColumns(grid), 3);
  EXPECT_EQ(MInsertBlockRows(grid), 2);
  EXPECT_EQ(MInsertBlockColumnSpacing(grid), 10);
  EXPECT_EQ(MInsertBlockRowSpacing(grid), 20);
  EXPECT_EQ(IsKindOf(grid, typeDbBlockReference), 1);
  FreeDbObject(grid);
}

TEST_F(TextsBlocksTest, AttributesOfAReference) {
  const double origin[3] = {1, 1, 0};
  DbObjectHandle def =
      AttributeDefinitionCreate2(origin, L"值", L"编号", L"输入编号", nullObjectId);
  wchar_t buffer[16];
  // The prompt has four characters, so 5 with the terminator; the tag has two, so 3.
  ASSERT_EQ(AttributeDefinitionPrompt(def, buffer, 16), 5);
  EXPECT_STREQ(buffer, L"输入编号");
  ASSERT_EQ(AttributeDefinitionTag(def, buffer, 16), 3);
  EXPECT_STREQ(buffer, L"编号");

  const double at[3] = {0, 0, 0};
  // A reference without a block is appended through the helper, then reopened for write to take
  // attributes.
  ObjectIdHandle refId = append(BlockReferenceCreate2(at, nullObjectId));
  DbObjectHandle ref = OpenDbEntity(refId, true);
  ASSERT_NE(ref, nullptr);

  DbObjectHandle attribute = AcDbAttributeCreate2(at, L"A1", L"TAG", nullObjectId);
  // A row-major matrix moving by (10,20): the definition's origin (1,1) lands at (11,21).
  const double move[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1};
  MatrixHandle m = CreateMatrix(move);
  ASSERT_TRUE(AcDbAttributeSetAttributeFromBlock2(attribute, def, m));
  double p[3];
  TextPosition(attribute, p);
  EXPECT_EQ(p[0], 11);
  EXPECT_EQ(p[1], 21);
  ASSERT_EQ(AcDbAttributeTag(attribute, buffer, 16), 3);
  // The attribute takes the definition's tag in place of its own "TAG".
  EXPECT_STREQ(buffer, L"编号");

  // The bridge's null cell is never overwritten.
  ASSERT_TRUE(BlockReferenceAppendAttribute2(ref, nullObjectId, attribute));
  EXPECT_TRUE(dunvale::idOf(nullObjectId).isNull());
  CloseDbObject(attribute);

  DbObjectHandle second = AcDbAttributeCreate2(at, L"A2", L"T2", nullObjectId);
  ObjectIdHandle secondId = dunvale::newCell(cad::ObjectId());
  // A cell made in advance with the null id, which the append fills with the attribute's id.
  ASSERT_TRUE(BlockReferenceAppendAttribute2(ref, secondId, second));
  CloseDbObject(second);
  CloseDbObject(ref);

  void* opened = nullptr;
  // A null reference is accepted when the attribute's id is given.
  ASSERT_TRUE(BlockReferenceOpenAttribute(nullptr, &opened, secondId, false, false));
  ASSERT_EQ(TextString(opened, buffer, 16), 3);
  EXPECT_STREQ(buffer, L"A2");
  CloseDbObject(opened);
  opened = nullptr;
  // refId names the block reference, not an attribute, so the open fails and opened stays null.
  EXPECT_FALSE(BlockReferenceOpenAttribute(nullptr, &opened, refId, false, false));
  EXPECT_EQ(opened, nullptr);

  FreeMatrix(m);
  FreeObjectId(secondId);
  FreeObjectId(refId);
  FreeDbObject(def);
}

TEST_F(TextsBlocksTest, MultilineText) {
  DbObjectHandle mtext = MtextCreate();
  EXPECT_EQ(MtextSetContents(mtext, L"第一行\\P2"), 0);
  wchar_t buffer[16];
  // Three Chinese characters, a backslash, P and 2 make six, so 7 with the terminator.
  ASSERT_EQ(MtextContents(mtext, buffer, 16), 7);
  EXPECT_STREQ(buffer, L"第一行\\P2");
  EXPECT_EQ(MtextSetContentsRTF(mtext, L"AB"), 0);
  ASSERT_EQ(MtextContents(mtext, buffer, 16), 3);
  const double at[3] = {3, 4, 0};
  EXPECT_TRUE(MtextSetLocation(mtext, at));
  double p[3];
  MtextLocation(mtext, p);
  EXPECT_EQ(p[0], 3);
  EXPECT_TRUE(MtextSetTextHeight(mtext, 2));
  EXPECT_EQ(MtextTextHeight(mtext), 2);
  EXPECT_DOUBLE_EQ(MtextActualHeight(mtext), 2);
  // Both actual extents are 2 for "AB" at height 2: two characters of half an em each.
  EXPECT_DOUBLE_EQ(MtextActualWidth(mtext), 2);
  EXPECT_EQ(MtextHeight(mtext), MtextActualHeight(mtext));
  // Setting the height to 9 is refused.
  EXPECT_FALSE(MtextSetHeight(mtext, 9));

  double corners[12];
  int count = 0;
  // Four corners of three coordinates each fill the twelve doubles.
  MtextGetBoundingPoints(mtext, corners, &count);
  ASSERT_EQ(count, 4);
  EXPECT_DOUBLE_EQ(corners[0], 3);  // top left at the location (attachment top left)
  EXPECT_DOUBLE_EQ(corners[1], 4);

  const double n[3] = {0, 0, -1};
  ASSERT_TRUE(MtextSetNormal(mtext, n));
  MatrixHandle ecs = CreateMatrix(nullptr);
  MtextGetEcs(mtext, ecs);
  const cad::Matrix3d expected =
      static_cast<cad::MText*>(static_cast<cad::Object*>(mtext))->ecs();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(*MatrixAt(ecs, r, c), expected.m[r][c]);
  // With the normal along -z the ECS matrix has -1 on its z diagonal.
  EXPECT_EQ(*MatrixAt(ecs, 2, 2), -1);
  FreeMatrix(ecs);
  EXPECT_EQ(IsA(mtext), typeDbMText);
  FreeDbObject(mtext);
}

// Every text, multiline text, attribute, block and block-reference export named in this file's
// test.
const char* const kTextsBlocksExports[] = {
    "TextCreate2", "TextAdjustAlignment", "TextSetPosition", "TextSetAlignmentPoint",
    "TextPosition", "TextAlignmentPoint", "TextSetHeight", "TextSetRotation",
    "TextSetWidthFactor", "TextHeight", "TextRotation", "TextWidthFactor",
    "TextSetHorizontalMode", "TextSetVerticalMode", "TextHorizontalMode", "TextVerticalMode",
    "TextIsDefaultAlignment", "TextSetString", "TextString", "TextTextStyle", "MtextLocation",
    "MtextSetLocation", "MtextTextStyle", "BlockTable", "BlockTableRecordAt",
    "BlockTableRecordIteratorNew", "BlockTableRecordIteratorStart",
    "BlockTableRecordIteratorStep", "BlockTableRecordIteratorDone",
    "BlockTableRecordIteratorEntity", "BlockTableRecordIteratorDelete", "BlockReferencePosition",
    "BlockReferenceSetPosition", "TextCreate1", "TextCorrectSpelling", "TextMirrorInX",
    "TextMirrorInY", "TextSetNormal", "TextSetOblique", "TextSetStyle", "TextSetStyleByName",
    "TextSetThickness", "TextIsMirroredInX", "TextIsMirroredInY", "TextNormal", "TextOblique",
    "TextThickness", "MtextCreate", "MtextNormal", "MtextSetNormal", "MtextDirection",
    "MtextSetDirection", "MtextRotation", "MtextSetRotation", "MtextWidth", "MtextSetWidth",
    "MtextSetTextStyle", "MtextTextHeight", "MtextSetTextHeight", "MtextAttachment",
    "MtextSetAttachment", "MtextSetAttachmentMovingLocation", "MtextFlowDirection",
    "MtextSetFlowDirection", "MtextContents", "MtextSetContents", "MtextSetContentsRTF",
    "MtextActualHeight", "MtextActualWidth", "MtextCorrectSpelling", "MtextSetLineSpacingStyle",
    "MtextLineSpacingStyle", "MtextSetLineSpacingFactor", "MtextLineSpacingFactor", "MtextGetEcs",
    "MtextHeight", "MtextSetHeight", "MtextGetBoundingPoints", "AcDbAttributeCreate1",
    "AcDbAttributeCreate2", "AcDbAttributeTag", "AcDbAttributeSetTag", "AcDbAttributeIsInvisible",
    "AcDbAttributeSetInvisible", "AcDbAttributeIsConstant", "AcDbAttributeIsVerifiable",
    "AcDbAttributeIsPreset", "AcDbAttributeFieldLength", "AcDbAttributeSetFieldLength",
    "AcDbAttributeSetAttributeFromBlock1", "AcDbAttributeSetAttributeFromBlock2",
    "AttributeDefinitionCreate1", "AttributeDefinitionCreate2", "AttributeDefinitionPrompt",
    "AttributeDefinitionSetPrompt", "AttributeDefinitionTag", "AttributeDefinitionSetTag",
    "AttributeDefinitionIsInvisible", "AttributeDefinitionSetInvisible",
    "AttributeDefinitionIsConstant", "AttributeDefinitionSetConstant",
    "AttributeDefinitionIsVerifiable", "AttributeDefinitionSetVerifiable",
    "AttributeDefinitionIsPreset", "AttributeDefinitionSetPreset",
    "AttributeDefinitionFieldLength", "AttributeDefinitionSetFieldLength",
    "AttributeDefinitionAdjustAlignment", "BlockTableRecordAppend1", "BlockTableRecordAppend2",
    "BlockReferenceCreate1", "BlockReferenceCreate2", "BlockReferenceBlockTableRecord",
    "BlockReferenceSetBlockTableRecord", "BlockReferenceSetScaleFactors",
    "BlockReferenceRotation", "BlockReferenceSetRotation", "BlockReferenceNormal",
    "BlockReferenceSetNormal", "BlockReferenceIsPlanar", "BlockReferenceGetPlane",
    "BlockReferenceBlockTransform", "BlockReferenceSetBlockTransform",
    "BlockReferenceAppendAttribute1", "BlockReferenceAppendAttribute2",
    "BlockReferenceOpenAttribute", "BlockReferenceTreatAsAcDbBlockRefForExplode",
    "MInsertBlockCreate1", "MInsertBlockCreate2", "MInsertBlockColumns", "MInsertBlockSetColumns",
    "MInsertBlockRows", "MInsertBlockSetRows", "MInsertBlockColumnSpacing",
    "MInsertBlockSetColumnSpacing", "MInsertBlockRowSpacing", "MInsertBlockSetRowSpacing",
    "FreeMatrix",
};

TEST(TextsBlocksExports, BothBuildsExportEveryName) {
  bridge_test::expectBothBuildsExport(kTextsBlocksExports);
}

}  // namespace
