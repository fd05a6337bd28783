// Symbol tables, default records and header variables.
#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::gbk;

namespace {

class SymbolsTest : public CadTest {};

struct DefaultRecord {
  const char* table;
  const char* name;
};

// Every default record must be found whatever the case of the name asked for, while recordName
// returns the stored spelling, such as Standard or ByLayer.
TEST_F(SymbolsTest, DefaultRecordsExistAndNamesCompareWithoutCase) {
  const DefaultRecord cases[] = {
      {"block", "*Model_Space"}, {"block", "*PAPER_SPACE"}, {"layer", "0"},
      {"linetype", "bylayer"},   {"linetype", "ByBlock"},   {"linetype", "CONTINUOUS"},
      {"style", "standard"},     {"dimstyle", "STANDARD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.name);
    std::string t = c.table;
    // Any table name other than the four tested falls through to the dimension style table.
    ObjectId tableId = t == "block"      ? db()->blockTableId()
                       : t == "layer"    ? db()->layerTableId()
                       : t == "linetype" ? db()->linetypeTableId()
                       : t == "style"    ? db()->textStyleTableId()
                                         : db()->dimStyleTableId();
    SymbolTable* table = open<SymbolTable>(tableId);
    EXPECT_TRUE(table->has(c.name));
    ObjectId rec;
    EXPECT_EQ(table->getAt(c.name, rec), Status::Ok);
    EXPECT_FALSE(rec.isNull());
    table->close();
  }
  EXPECT_EQ(db()->recordName(db()->clayer()), "0");
  EXPECT_EQ(db()->recordName(db()->textstyle()), "Standard");
  EXPECT_EQ(db()->recordName(db()->dimstyle()), "Standard");
  EXPECT_EQ(db()->recordName(db()->celtype()), "ByLayer");
  EXPECT_TRUE(errors().empty());
}

TEST_F(SymbolsTest, AddChecksNameKindAndWriteAccess) {
  LayerTable* layers = open<LayerTable>(db()->layerTableId(), OpenMode::Read);
  auto* rec = new LayerTableRecord;
  ASSERT_EQ(rec->setName(gbk(L"钢梁")), Status::Ok);
  // A table open for read refuses the add, and rec stays with the test so it can be added below.
  EXPECT_EQ(layers->add(rec), Status::NotOpenForWrite);
  layers->close();
  // The refusal reports an error through the host. It is cleared so that the final check covers
  // only what follows.
  host().clearErrors();

  layers = open<LayerTable>(db()->layerTableId(), OpenMode::Write);
  ObjectId id;
  ASSERT_EQ(layers->add(rec, &id), Status::Ok);
  // After add, the record is open for write and is closed here by the caller.
  EXPECT_TRUE(rec->isWriteEnabled());
  rec->close();

  auto* dup = new LayerTableRecord;
  dup->setName(gbk(L"钢梁"));
  EXPECT_EQ(layers->add(dup), Status::DuplicateRecordName);
  auto* wrongKind = new LinetypeTableRecord;
  wrongKind->setName("X");
  EXPECT_EQ(layers->add(wrongKind), Status::InvalidInput);
  auto* unnamed = new LayerTableRecord;
  EXPECT_EQ(layers->add(unnamed), Status::InvalidSymbolName);
  layers->close();
  // The refused records never joined a table, so the test destroys them.
  Object::destroy(dup);
  Object::destroy(wrongKind);
  Object::destroy(unnamed);

  auto* bad = new LayerTableRecord;
  EXPECT_EQ(bad->setName("a<b"), Status::InvalidSymbolName);
  EXPECT_EQ(bad->setName(""), Status::InvalidSymbolName);
  // A backslash only as the escape of a character the code page lacks.
  EXPECT_EQ(bad->setName("a\\b"), Status::InvalidSymbolName);
  // An escape with too few hex digits is refused. The next name, whose escapes each carry four hex
  // digits, is accepted.
  EXPECT_EQ(bad->setName("\\U+00D"), Status::InvalidSymbolName);
  EXPECT_EQ(bad->setName("\\U+00D8 \\u+d83d\\U+DE00"), Status::Ok);
  Object::destroy(bad);

  EXPECT_EQ(db()->layerId(gbk(L"钢梁")), id);
  EXPECT_TRUE(errors().empty());
}

TEST_F(SymbolsTest, RenameToAnExistingNameIsRefused) {
  LayerTable* layers = open<LayerTable>(db()->layerTableId(), OpenMode::Write);
  auto* rec = new LayerTableRecord;
  rec->setName("A");
  layers->add(rec);
  // 0 is taken by the default layer. A different case of the record's own name does not count as a
  // duplicate.
  EXPECT_EQ(rec->setName("0"), Status::DuplicateRecordName);
  EXPECT_EQ(rec->setName("a"), Status::Ok);  // its own name in another case
  rec->close();
  layers->close();
}

TEST_F(SymbolsTest, DefaultAndCurrentRecordsCannotBeErased) {
  // The default layer, model space, the continuous linetype and the current text style all refuse
  // erase.
  for (ObjectId id : {db()->layerZeroId(), db()->modelSpaceId(), db()->continuousLinetypeId(),
                      db()->textstyle()}) {
    Object* o = nullptr;
    ASSERT_EQ(db()->open(id, OpenMode::Write, o), Status::Ok);
    EXPECT_EQ(o->erase(), Status::CannotBeErased);
    o->close();
  }
}

TEST_F(SymbolsTest, IteratorSkipsErasedRecords) {
  LayerTable* layers = open<LayerTable>(db()->layerTableId(), OpenMode::Write);
  for (const char* n : {"A", "B", "C"}) {
    auto* r = new LayerTableRecord;
    r->setName(n);
    layers->add(r);
    r->close();
  }
  ObjectId b;
  // The lowercase b finds record B because lookup ignores case.
  layers->getAt("b", b);
  Object* o = nullptr;
  db()->open(b, OpenMode::Write, o);
  o->erase();
  o->close();
  std::vector<std::string> names;
  for (ObjectIterator it = layers->iterate(); !it.done(); it.step())
    names.push_back(db()->recordName(it.id()));
  // The iterator and has() both pass over the erased B.
  EXPECT_EQ(names, (std::vector<std::string>{"0", "A", "C"}));
  EXPECT_FALSE(layers->has("B"));
  EXPECT_TRUE(layers->has("A"));
  layers->close();
}

TEST_F(SymbolsTest, HeaderVariablesTakeOnlyRecordsOfTheirTable) {
  // The current layer accepts only a layer record, and the current linetype only a linetype
  // record. A scale of 0 is refused, and a record from another database gives WrongDatabase.
  EXPECT_EQ(db()->setClayer(db()->continuousLinetypeId()), Status::InvalidInput);
  EXPECT_EQ(db()->setCeltype(db()->continuousLinetypeId()), Status::Ok);
  EXPECT_EQ(db()->setCeltscale(0), Status::InvalidInput);
  EXPECT_EQ(db()->setCeltscale(2.5), Status::Ok);
  Database other;
  EXPECT_EQ(db()->setClayer(other.layerZeroId()), Status::WrongDatabase);
  // New entities follow the current values.
  ObjectId id = appendLine({0, 0}, {1, 1});
  Line* l = open<Line>(id);
  EXPECT_EQ(l->linetypeName(), "Continuous");
  EXPECT_DOUBLE_EQ(l->linetypeScale(), 2.5);
  l->close();
}

TEST_F(SymbolsTest, DimensionStyleValuesAreTyped) {
  auto* rec = new DimStyleTableRecord;
  rec->setName(gbk(L"qb_标注样式"));
  EXPECT_DOUBLE_EQ(rec->real(DimVar::DIMSCALE), 1.0);
  EXPECT_EQ(rec->setReal(DimVar::DIMTXT, 3.0), Status::Ok);
  // DIMTAD holds an integer, so setting it as a real is refused.
  EXPECT_EQ(rec->setReal(DimVar::DIMTAD, 1.0), Status::InvalidInput);
  EXPECT_EQ(rec->setInteger(DimVar::DIMTAD, 1), Status::Ok);
  EXPECT_EQ(rec->setInteger(DimVar::DIMTIX, 5), Status::Ok);
  // Setting DIMTIX to 5 is accepted, but it reads back as 1.
  EXPECT_EQ(rec->integer(DimVar::DIMTIX), 1);
  EXPECT_EQ(rec->setText(DimVar::DIMBLK, "_ARCHTICK"), Status::Ok);
  EXPECT_EQ(rec->text(DimVar::DIMBLK), "_ARCHTICK");
  DimVar v;
  // The name lookup ignores case: dimasz maps to DIMASZ.
  ASSERT_TRUE(dimVarByName("dimasz", v));
  EXPECT_EQ(v, DimVar::DIMASZ);
  DimStyleTable* t = open<DimStyleTable>(db()->dimStyleTableId(), OpenMode::Write);
  ObjectId id;
  ASSERT_EQ(t->add(rec, &id), Status::Ok);
  rec->close();
  t->close();
  // Once added to the table, the record can become the current dimension style.
  EXPECT_EQ(db()->setDimstyle(id), Status::Ok);
  EXPECT_EQ(db()->recordName(db()->dimstyle()), gbk(L"qb_标注样式"));
}

}  // namespace
