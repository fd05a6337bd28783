// The dimension-style table, its iterator and the record variables.

#include <set>
#include <string>
#include <vector>

#include "Bridge.h"
#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"
#include "os/codepage.h"

using bridge_test::HostTest;

namespace {

// Fixture for the dimension-style table, its iterator and record variable tests.
class DimStylesTest : public HostTest {
 protected:
  static cad::Database* db() { return cad::host().workingDatabase(); }
  // Goes through cad::Object before downcasting, so the handle must refer to a dimension-style
  // record.
  static cad::DimStyleTableRecord* rec(DbObjectHandle h) {
    return static_cast<cad::DimStyleTableRecord*>(static_cast<cad::Object*>(h));
  }
  // Adds a block of that name to the working database.
  static cad::ObjectId addBlock(const char* name) {
    cad::BlockTable* table = nullptr;
    EXPECT_EQ(db()->getBlockTable(table, cad::OpenMode::Write), cad::Status::Ok);
    auto* block = new cad::BlockTableRecord();
    block->setName(name);
    cad::ObjectId id;
    EXPECT_EQ(table->add(block, &id), cad::Status::Ok);
    block->close();
    table->close();
    return id;
  }
};

TEST_F(DimStylesTest, RealIntAndBoolVariablesRoundTrip) {
  DbObjectHandle r = CreateDimStyleTableRecord();
  // A new record starts from the default values in cad::DimValues.
  EXPECT_EQ(DimStyleTableRecordDimtxt(r), cad::DimValues().real(cad::DimVar::DIMTXT));
  ASSERT_TRUE(DimStyleTableRecordSetDimtxt(r, 2.5));
  EXPECT_EQ(DimStyleTableRecordDimtxt(r), 2.5);

  struct RealCase {
    bool (*set)(DbObjectHandle, double);
    double (*get)(DbObjectHandle);
    cad::DimVar var;
  };
  const RealCase reals[] = {
      {DimStyleTableRecordSetDimscale, DimStyleTableRecordDimscale, cad::DimVar::DIMSCALE},
      {DimStyleTableRecordSetDimlfac, DimStyleTableRecordDimlfac, cad::DimVar::DIMLFAC},
      {DimStyleTableRecordSetDimasz, DimStyleTableRecordDimasz, cad::DimVar::DIMASZ},
      {DimStyleTableRecordSetDimaltrnd, DimStyleTableRecordDimaltrnd, cad::DimVar::DIMALTRND},
  };
  // Starts at 7.25 and adds 1 per case, so the four variables get 7.25, 8.25, 9.25 and 10.25.
  double value = 7.25;
  for (const RealCase& c : reals) {
    ASSERT_TRUE(c.set(r, value));
    EXPECT_EQ(c.get(r), value);
    // Checks the exported getter and the record's own storage for the same variable.
    EXPECT_EQ(rec(r)->real(c.var), value);
    value += 1;
  }

  struct IntCase {
    bool (*set)(DbObjectHandle, int);
    int (*get)(DbObjectHandle);
    cad::DimVar var;
  };
  const IntCase ints[] = {
      {DimStyleTableRecordSetDimdec, DimStyleTableRecordDimdec, cad::DimVar::DIMDEC},
      {DimStyleTableRecordSetDimadec, DimStyleTableRecordDimadec, cad::DimVar::DIMADEC},
      {DimStyleTableRecordSetDimtad, DimStyleTableRecordDimtad, cad::DimVar::DIMTAD},
      {DimStyleTableRecordSetDimzin, DimStyleTableRecordDimzin, cad::DimVar::DIMZIN},
  };
  for (const IntCase& c : ints) {
    ASSERT_TRUE(c.set(r, 3));
    EXPECT_EQ(c.get(r), 3);
    // Integer variables are read back both through the getter and from storage.
    EXPECT_EQ(rec(r)->integer(c.var), 3);
  }

  struct BoolCase {
    bool (*set)(DbObjectHandle, bool);
    bool (*get)(DbObjectHandle);
  };
  const BoolCase bools[] = {
      {DimStyleTableRecordSetDimsah, DimStyleTableRecordDimsah},
      {DimStyleTableRecordSetDimtix, DimStyleTableRecordDimtix},
      {DimStyleTableRecordSetDimtih, DimStyleTableRecordDimtih},
      {DimStyleTableRecordSetDimse2, DimStyleTableRecordDimse2},
  };
  for (const BoolCase& c : bools) {
    // Sets true and then false, so a getter stuck at either value fails.
    ASSERT_TRUE(c.set(r, true));
    EXPECT_TRUE(c.get(r));
    ASSERT_TRUE(c.set(r, false));
    EXPECT_FALSE(c.get(r));
  }
  // DIMTOL is false on a new record.
  EXPECT_FALSE(DimStyleTableRecordDimtol(r));
  EXPECT_TRUE(DimStyleTableRecordSetDimdsep(r, ','));
  // The separator is stored as the integer code of the character ','.
  EXPECT_EQ(rec(r)->integer(cad::DimVar::DIMDSEP), ',');
  FreeDbObject(r);
}

TEST_F(DimStylesTest, ColourTextStyleAndPostfixSetters) {
  DbObjectHandle r = CreateDimStyleTableRecord();
  // Indices 1 and 256 are accepted for colour variables.
  ASSERT_TRUE(DimStyleTableRecordSetDimclrt(r, 1));
  EXPECT_EQ(rec(r)->integer(cad::DimVar::DIMCLRT), 1);
  ASSERT_TRUE(DimStyleTableRecordSetDimclrd(r, 256));
  EXPECT_EQ(rec(r)->integer(cad::DimVar::DIMCLRD), 256);
  // An index the host's colours do not have is refused; the value stays.
  const int before = rec(r)->integer(cad::DimVar::DIMCLRE);
  // 999, 257 and -1 are each refused, and DIMCLRE keeps the value it had before.
  for (int bad : {999, 257, -1}) {
    EXPECT_FALSE(DimStyleTableRecordSetDimclre(r, bad)) << bad;
    EXPECT_EQ(rec(r)->integer(cad::DimVar::DIMCLRE), before);
  }

  ASSERT_TRUE(DimStyleTableRecordSetDimpost(r, L"<>毫米"));
  // Wide text is stored converted to the GBK code page.
  EXPECT_EQ(rec(r)->text(cad::DimVar::DIMPOST), os::to_gbk(L"<>毫米"));
  // Null text is stored as an empty string.
  ASSERT_TRUE(DimStyleTableRecordSetDimapost(r, nullptr));
  EXPECT_EQ(rec(r)->text(cad::DimVar::DIMAPOST), "");

  ObjectIdHandle standard = dunvale::newCell(db()->textStyleId("Standard"));
  ASSERT_TRUE(DimStyleTableRecordSetDimtxsty(r, standard));
  // Each call makes a new handle cell, so the two handles differ but compare equal by id. Each
  // must be freed.
  ObjectIdHandle a = DimStyleTableRecordDimtxsty(r);
  ObjectIdHandle b = DimStyleTableRecordDimtxsty(r);
  EXPECT_NE(a, b);  // a new cell each time
  EXPECT_TRUE(ObjectIdEqual(a, standard));
  FreeObjectId(a);
  FreeObjectId(b);
  FreeObjectId(standard);
  FreeDbObject(r);
}

TEST_F(DimStylesTest, ArrowBlocksByNameAndById) {
  DbObjectHandle r = CreateDimStyleTableRecord();
  // Setting an arrow by name stores the text. The id getter returns null because the arrow is kept
  // by name.
  ASSERT_TRUE(DimStyleTableRecordSetDimblk_2(r, L"_ARCHTICK"));
  EXPECT_EQ(rec(r)->text(cad::DimVar::DIMBLK), "_ARCHTICK");
  EXPECT_TRUE(DimStyleTableRecordDimblk(r).isNull());  // no database: kept by name
  ASSERT_TRUE(DimStyleTableRecordSetDimblk1_2(r, L"_DOT"));
  ASSERT_TRUE(DimStyleTableRecordSetDimblk2_2(r, L"_OPEN"));
  EXPECT_EQ(rec(r)->text(cad::DimVar::DIMBLK1), "_DOT");
  EXPECT_EQ(rec(r)->text(cad::DimVar::DIMBLK2), "_OPEN");
  ASSERT_TRUE(DimStyleTableRecordSetDimldrblk_2(r, L"_NONE"));
  EXPECT_EQ(rec(r)->text(cad::DimVar::DIMLDRBLK), "_NONE");

  // Once a block of that name exists, the arrow can be set by its id.
  const cad::ObjectId tick = addBlock("_ARCHTICK");
  ObjectIdHandle tickCell = dunvale::newCell(tick);
  ASSERT_TRUE(DimStyleTableRecordSetDimblk(r, tickCell));
  // This getter returns the cad::ObjectId value itself, not a handle cell.
  EXPECT_EQ(DimStyleTableRecordDimblk(r), tick);  // the id value itself
  ASSERT_TRUE(DimStyleTableRecordSetDimblk2(r, tickCell));
  EXPECT_EQ(DimStyleTableRecordDimblk2(r), tick);
  // DIMBLK1 was set only by name, so its id stays null.
  EXPECT_TRUE(DimStyleTableRecordDimblk1(r).isNull());
  ASSERT_TRUE(DimStyleTableRecordSetDimldrblk(r, tickCell));
  // Unlike the other arrow getters, the leader arrow getter returns a handle, which must be freed.
  ObjectIdHandle leaderBlock = DimStyleTableRecordDimldrblk(r);
  EXPECT_TRUE(ObjectIdEqual(leaderBlock, tickCell));
  FreeObjectId(leaderBlock);
  FreeObjectId(tickCell);
  FreeDbObject(r);
}

// Checks table lookups by name and id, adding a record, and refusing a duplicate name.
TEST_F(DimStylesTest, TableLookupAndAdd) {
  void* table = nullptr;
  ASSERT_TRUE(DimStyleTable(db(), &table, true));
  // "standard" matches the "Standard" style, so the name lookup ignores case here.
  EXPECT_TRUE(DimStyleTableHas1(table, L"standard"));
  EXPECT_FALSE(DimStyleTableHas1(table, L"缺少"));

  // The cell count and the 0x1 sentinel show that a failed lookup leaves the output untouched and
  // allocates no cell. The sentinel is only compared, never dereferenced.
  const std::size_t cells = cad::host().liveIdCells();
  ObjectIdHandle sentinel = reinterpret_cast<ObjectIdHandle>(0x1);
  ObjectIdHandle id = sentinel;
  EXPECT_FALSE(DimStyleTableAt2(table, L"缺少", &id));
  EXPECT_EQ(id, sentinel);
  EXPECT_EQ(cad::host().liveIdCells(), cells);
  ASSERT_TRUE(DimStyleTableAt2(table, L"Standard", &id));
  EXPECT_EQ(dunvale::idOf(id), db()->dimStyleId("Standard"));
  EXPECT_TRUE(DimStyleTableHas2(table, id));
  EXPECT_FALSE(DimStyleTableHas2(table, nullObjectId));
  FreeObjectId(id);

  DbObjectHandle r = CreateDimStyleTableRecord();
  // The record's name is given in GBK, the same encoding the bridge uses for wide names.
  ASSERT_TRUE(static_cast<cad::SymbolTableRecord*>(static_cast<cad::Object*>(r))
                  ->setName(os::to_gbk(L"钢标注")) == cad::Status::Ok);
  ASSERT_TRUE(DimStyleTableRecordSetDimscale(r, 20));
  ObjectIdHandle added = nullptr;
  // Add2 also returns the new record's id as a handle. After the add the record is closed, not
  // freed, unlike the refused duplicate below.
  ASSERT_TRUE(DimStyleTableAdd2(table, r, &added));
  CloseDbObject(r);
  EXPECT_TRUE(DimStyleTableHas1(table, L"钢标注"));

  // A second record of the same name is refused and nothing is handed out.
  DbObjectHandle dup = CreateDimStyleTableRecord();
  static_cast<cad::SymbolTableRecord*>(static_cast<cad::Object*>(dup))
      ->setName(os::to_gbk(L"钢标注"));
  ObjectIdHandle none = sentinel;
  const std::size_t before = cad::host().liveIdCells();
  EXPECT_FALSE(DimStyleTableAdd2(table, dup, &none));
  // The Add1 form refuses the duplicate name too.
  EXPECT_FALSE(DimStyleTableAdd1(table, dup));
  EXPECT_EQ(none, sentinel);
  EXPECT_EQ(cad::host().liveIdCells(), before);
  FreeDbObject(dup);

  void* opened = nullptr;
  // Opens the added record by name. Its DIMSCALE 20 and its id must match what was added.
  ASSERT_TRUE(DimStyleTableAt1(table, L"钢标注", &opened, false));
  EXPECT_EQ(DimStyleTableRecordDimscale(opened), 20);
  ObjectIdHandle openedId = DbObjectId(opened);
  EXPECT_TRUE(ObjectIdEqual(openedId, added));
  FreeObjectId(openedId);
  CloseDbObject(opened);
  EXPECT_FALSE(DimStyleTableAt1(table, L"缺少", &opened, false));
  CloseDbObject(table);
  FreeObjectId(added);
  // A null database is refused.
  EXPECT_FALSE(DimStyleTable(nullptr, &table, false));
}

// Walks the table with the iterator, then positions it by id and by record.
TEST_F(DimStylesTest, IteratorWalksAndSeeks) {
  void* table = nullptr;
  ASSERT_TRUE(DimStyleTable(db(), &table, false));
  void* it = DimStyleTableNewIterator(table);
  ASSERT_NE(it, nullptr);
  std::set<std::wstring> names;
  // The loop runs Start, then Done and Step. Each record is closed right after its name is read.
  for (DimStyleTableIteratorStart(it); !DimStyleTableIteratorDone(it);
       DimStyleTableIteratorStep(it)) {
    DbObjectHandle r = DimStyleTableIteratorGetRecord(it, false, false);
    ASSERT_NE(r, nullptr);
    names.insert(os::from_gbk(rec(r)->name()));
    CloseDbObject(r);
  }
  EXPECT_TRUE(names.count(L"Standard"));
  // Once the walk is done, asking for a record gives nullptr.
  EXPECT_EQ(DimStyleTableIteratorGetRecord(it, false, false), nullptr);

  ObjectIdHandle standard = dunvale::newCell(db()->dimStyleId("Standard"));
  // Seeking by id places the iterator back on a record.
  ASSERT_TRUE(DimStyleTableIteratorSeek1(it, standard));
  EXPECT_FALSE(DimStyleTableIteratorDone(it));
  DbObjectHandle r = DimStyleTableIteratorGetRecord(it, false, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(rec(r)->name(), "Standard");
  // Seeking by an opened record also succeeds.
  EXPECT_TRUE(DimStyleTableIteratorSeek2(it, r));
  CloseDbObject(r);
  // A null id cannot be sought.
  EXPECT_FALSE(DimStyleTableIteratorSeek1(it, nullObjectId));
  FreeObjectId(standard);
  DimStyleTableIteratorDelete(it);
  // Deleting a null iterator is accepted.
  DimStyleTableIteratorDelete(nullptr);
  CloseDbObject(table);
}

// Every record function by its exact name, from the variable lists.
#define DIM_NAME_GS(Name, Var) "DimStyleTableRecord" #Name, "DimStyleTableRecordSet" #Name,
// Each macro expands to quoted names with a trailing comma, so the lists run straight into the
// array. DIM_NAME_GS gives the getter and setter, DIM_NAME_S only the setter, and DIM_NAME_ARROW
// adds a "_2" setter. For Dimblk, the arrow form yields DimStyleTableRecordDimblk,
// DimStyleTableRecordSetDimblk and DimStyleTableRecordSetDimblk_2.
#define DIM_NAME_S(Name, Var) "DimStyleTableRecordSet" #Name,
#define DIM_NAME_ARROW(Name, Var) DIM_NAME_GS(Name, Var) "DimStyleTableRecordSet" #Name "_2",
// The Var argument of these macros is not used in the names.
const char* const kDimStyleExports[] = {
    "DimStyleTable", "DimStyleTableAt1", "DimStyleTableAt2", "DimStyleTableAdd1",
    "DimStyleTableAdd2", "DimStyleTableHas1", "DimStyleTableHas2", "DimStyleTableNewIterator",
    "DimStyleTableIteratorStart", "DimStyleTableIteratorStep", "DimStyleTableIteratorDone",
    "DimStyleTableIteratorGetRecord", "DimStyleTableIteratorSeek1",
    "DimStyleTableIteratorSeek2", "DimStyleTableIteratorDelete", "CreateDimStyleTableRecord",
    DUNVALE_DIM_REALS(DIM_NAME_GS) DUNVALE_DIM_INTS(DIM_NAME_GS) DUNVALE_DIM_BOOLS(DIM_NAME_GS)
    DUNVALE_DIM_COLORS(DIM_NAME_S) DUNVALE_DIM_TEXTS(DIM_NAME_S) DUNVALE_DIM_ARROWS(DIM_NAME_ARROW)
    "DimStyleTableRecordDimtol", "DimStyleTableRecordSetDimdsep", "DimStyleTableRecordDimldrblk",
    "DimStyleTableRecordSetDimldrblk", "DimStyleTableRecordSetDimldrblk_2",
    "DimStyleTableRecordDimtxsty", "DimStyleTableRecordSetDimtxsty",
    // The names the plug-ins call, spelled out.
    "DimStyleTableRecordDimlfac", "DimStyleTableRecordDimscale", "DimStyleTableRecordSetDimlfac",
    "DimStyleTableRecordSetDimscale", "DimStyleTableRecordSetDimadec",
    "DimStyleTableRecordSetDimasz", "DimStyleTableRecordSetDimclrt",
    "DimStyleTableRecordSetDimdec", "DimStyleTableRecordSetDimsah",
    "DimStyleTableRecordSetDimtix", "DimStyleTableRecordSetDimtxsty",
    "DimStyleTableRecordSetDimtxt", "DimStyleTableRecordSetDimblk_2",
    "DimStyleTableRecordSetDimblk1_2", "DimStyleTableRecordSetDimblk2_2"};

// Ties the variable lists to a fixed count. A variable added to or removed from any list changes
// the size and fails this check until the count is updated.
TEST(DimStylesExports, BothBuildsExportEveryName) {
  // 16 table functions and 121 record functions, 15 plug-in names again.
  ASSERT_EQ(std::size(kDimStyleExports), 137u + 15u);
  // The repeated plug-in names are simply checked a second time.
  bridge_test::expectBothBuildsExport(kDimStyleExports);
}

}  // namespace
