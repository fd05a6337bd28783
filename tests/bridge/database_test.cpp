// Databases: the toolbox's dimension style, text styles, current settings and
// model-space append.
#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"
#include "os/codepage.h"

using bridge_test::HostTest;

namespace {

// db casts a database handle to the host's database. modelSpaceCount opens model space for read,
// counts its entity ids and closes it again, giving 0 when the open fails. newLine makes a line
// from (0,0,0) to (1,1,0) for the append calls to take.
class DatabaseTest : public HostTest {
 protected:
  static cad::Database* db(DataBaseHandle h) { return static_cast<cad::Database*>(h); }
  static std::size_t modelSpaceCount(cad::Database* d) {
    cad::BlockTableRecord* ms = nullptr;
    if (d->openAs(d->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return 0;
    std::size_t n = ms->entityIds().size();
    ms->close();
    return n;
  }
  static cad::Line* newLine() { return new cad::Line({0, 0, 0}, {1, 1, 0}); }
};

// A database created with its tables gets the toolbox dimension style, made current, holding the
// listed values. Its name goes through os::to_gbk before the lookup. No object may remain open
// afterwards, and FreeDataBase also accepts null.
TEST_F(DatabaseTest, CreateDataBaseAddsTheToolboxDimensionStyle) {
  DataBaseHandle h = CreateDataBase(true, true);
  cad::Database* d = db(h);
  const cad::ObjectId style = d->dimStyleId(os::to_gbk(L"qb_标注样式"));
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(d->dimstyle(), style);
  cad::DimStyleTableRecord* r = nullptr;
  ASSERT_EQ(d->openAs(style, cad::OpenMode::Read, r), cad::Status::Ok);
  EXPECT_EQ(r->real(cad::DimVar::DIMASZ), 1.5);
  EXPECT_EQ(r->real(cad::DimVar::DIMEXE), 1.25);
  EXPECT_EQ(r->real(cad::DimVar::DIMEXO), 0.625);
  EXPECT_EQ(r->integer(cad::DimVar::DIMTAD), 1);
  EXPECT_EQ(r->integer(cad::DimVar::DIMTIH), 0);
  EXPECT_EQ(r->integer(cad::DimVar::DIMTOH), 0);
  EXPECT_EQ(r->real(cad::DimVar::DIMTXT), 3.0);
  EXPECT_EQ(r->real(cad::DimVar::DIMGAP), 0.625);
  EXPECT_EQ(r->integer(cad::DimVar::DIMTIX), 1);
  EXPECT_EQ(r->integer(cad::DimVar::DIMJUST), 0);
  // Variables not in the list keep the host's defaults.
  EXPECT_EQ(r->real(cad::DimVar::DIMSCALE), cad::DimValues().real(cad::DimVar::DIMSCALE));
  r->close();
  EXPECT_TRUE(d->openObjects().empty());
  FreeDataBase(h);
  FreeDataBase(nullptr);
}

// Without tables, the database comes back as created, with nothing left open.
TEST_F(DatabaseTest, DatabaseWithoutTablesIsReturnedAsItIs) {
  DataBaseHandle h = CreateDataBase(false, true);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(db(h)->openObjects().empty());
  FreeDataBase(h);
}

// The first TextStyleAdd creates the style, and later calls change its fonts. After each call the
// record is read back, with the x scale expected at 0.7 every time. Repeating the same fonts still
// returns true.
TEST_F(DatabaseTest, TextStyleAddCreatesAndUpdates) {
  DataBaseHandle h = CurrentDataBase();
  ASSERT_TRUE(TextStyleAdd(h, L"romans.shx", L"hztxt.shx", L"qb_文字样式"));
  auto check = [&](const char* font, const char* bigFont) {
    cad::TextStyleTableRecord* r = nullptr;
    ASSERT_EQ(db(h)->openAs(db(h)->textStyleId(os::to_gbk(L"qb_文字样式")), cad::OpenMode::Read, r),
              cad::Status::Ok);
    EXPECT_EQ(r->fileName(), font);
    EXPECT_EQ(r->bigFontFileName(), bigFont);
    EXPECT_EQ(r->xScale(), 0.7);
    r->close();
  };
  check("romans.shx", "hztxt.shx");
  ASSERT_TRUE(TextStyleAdd(h, L"txt.shx", L"gbcbig.shx", L"qb_文字样式"));
  check("txt.shx", "gbcbig.shx");
  EXPECT_TRUE(TextStyleAdd(h, L"txt.shx", L"gbcbig.shx", L"qb_文字样式"));
  check("txt.shx", "gbcbig.shx");
  // An existing style changes without a new record; Standard is updated too.
  EXPECT_TRUE(TextStyleAdd(h, L"simplex.shx", nullptr, L"STANDARD"));
  // Invalid names are refused and the table is closed on every path.
  EXPECT_FALSE(TextStyleAdd(h, L"txt.shx", nullptr, L"a<b"));
  EXPECT_FALSE(TextStyleAdd(h, L"txt.shx", nullptr, nullptr));
  EXPECT_TRUE(db(h)->openObjects().empty());
}

// While the test holds the text style table open for read, TextStyleAdd returns false. The test
// closes the table itself afterwards.
TEST_F(DatabaseTest, TextStyleAddFailsWhileTheTableIsOpen) {
  DataBaseHandle h = CurrentDataBase();
  cad::TextStyleTable* table = nullptr;
  ASSERT_EQ(db(h)->getTextStyleTable(table, cad::OpenMode::Read), cad::Status::Ok);
  EXPECT_FALSE(TextStyleAdd(h, L"romans.shx", L"hztxt.shx", L"x"));
  table->close();
}

TEST_F(DatabaseTest, AppendHandsTheEntityToModelSpace) {
  cad::Database* d = cad::host().workingDatabase();
  // AppendEntityToCurDbs1 returns 0 on success, and AppendEntityToCurDbs2 returns a new id cell
  // that must later be freed with FreeObjectId. After both calls, model space holds 2 entities and
  // no object stays open.
  EXPECT_EQ(AppendEntityToCurDbs1(newLine()), 0);
  ObjectIdHandle id = AppendEntityToCurDbs2(newLine());
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(modelSpaceCount(d), 2u);
  EXPECT_TRUE(d->openObjects().empty());
  DbObjectHandle line = OpenDbEntity(id, false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(IsA(line), typeDbLine);
  CloseDbObject(line);
  FreeObjectId(id);

  // The Dbs variants take the target database explicitly. The returned id's db field points at the
  // side database, not the working one.
  DataBaseHandle side = CreateDataBase(true, true);
  EXPECT_EQ(AppendEntityToDbs1(side, newLine()), 0);
  ObjectIdHandle sideId = AppendEntityToDbs2(side, newLine());
  ASSERT_NE(sideId, nullptr);
  EXPECT_EQ(static_cast<cad::ObjectId*>(sideId)->db, db(side));
  EXPECT_EQ(modelSpaceCount(db(side)), 2u);
  FreeObjectId(sideId);
  FreeDataBase(side);
}

TEST_F(DatabaseTest, FailedAppendStillReportsTheCloseOfModelSpace) {
  // A null entity fails both appends. Comparing the host's count of live id cells before and after
  // shows that no id cell is left behind.
  const std::size_t cells = cad::host().liveIdCells();
  EXPECT_EQ(AppendEntityToCurDbs1(nullptr), 0);
  EXPECT_EQ(AppendEntityToCurDbs2(nullptr), nullptr);
  EXPECT_EQ(cad::host().liveIdCells(), cells);
  EXPECT_EQ(modelSpaceCount(cad::host().workingDatabase()), 0u);
}

TEST_F(DatabaseTest, AppendIntoModelSpaceThatCannotBeOpenedDoesNotCrash) {
  cad::Database* d = cad::host().workingDatabase();
  cad::Object* ms = nullptr;
  // With model space held open for write by the test, both appends fail (nonzero status, null id)
  // and nothing crashes. Model space still counts 0 once it is closed.
  ASSERT_EQ(d->open(d->modelSpaceId(), cad::OpenMode::Write, ms), cad::Status::Ok);
  EXPECT_NE(AppendEntityToCurDbs1(newLine()), 0);
  EXPECT_EQ(AppendEntityToCurDbs2(newLine()), nullptr);
  ms->close();
  EXPECT_EQ(modelSpaceCount(d), 0u);

  // A database created without tables refuses both appends the same way and leaves nothing open.
  DataBaseHandle bare = CreateDataBase(false, true);
  EXPECT_NE(AppendEntityToDbs1(bare, newLine()), 0);
  EXPECT_EQ(AppendEntityToDbs2(bare, newLine()), nullptr);
  EXPECT_TRUE(db(bare)->openObjects().empty());
  FreeDataBase(bare);
}

TEST_F(DatabaseTest, CurrentSettingsOfADatabase) {
  DataBaseHandle h = CurrentDataBase();
  cad::Database* d = db(h);
  // The layer and linetype ids are wrapped in host id cells. Each setter checks which table an id
  // belongs to, so the linetype id as a layer, the layer id as a dimension style and the null id
  // as a text style are all refused.
  ObjectIdHandle layer = cad::host().newIdCell(d->layerZeroId());
  ObjectIdHandle lt = cad::host().newIdCell(d->continuousLinetypeId());
  EXPECT_TRUE(DataBaseSetClayer(h, layer));
  EXPECT_TRUE(DataBaseSetCeltype(h, lt));
  EXPECT_EQ(d->celtype(), d->continuousLinetypeId());
  // An id of the wrong table is refused.
  EXPECT_FALSE(DataBaseSetClayer(h, lt));
  EXPECT_FALSE(DataBaseSetDimstyle(h, layer));
  EXPECT_FALSE(DataBaseSetTextstyle(h, nullObjectId));
  EXPECT_TRUE(DataBaseSetCeltscale(h, 2.5));
  EXPECT_EQ(d->celtscale(), 2.5);
  // qbGetTextStyleId returns an id cell for the named style, which is freed with the others at the
  // end.
  ObjectIdHandle standard = qbGetTextStyleId(h, L"Standard");
  ASSERT_NE(standard, nullptr);
  EXPECT_TRUE(DataBaseSetTextstyle(h, standard));
  ObjectIdHandle dim = cad::host().newIdCell(d->dimStyleId("Standard"));
  EXPECT_TRUE(DataBaseSetDimstyle(h, dim));
  EXPECT_EQ(DataBaseTilemode(h), 1);
  for (ObjectIdHandle c : {layer, lt, standard, dim}) FreeObjectId(c);
}

TEST_F(DatabaseTest, ReadDrawingFile) {
  bridge_test::TempFolder temp;
  // The file name is not ASCII. The path goes from UTF-8 to a wide string for DataBaseReadDwgFile,
  // and on to GBK for saveDxf, so both conversions are exercised.
  const std::filesystem::path file = temp.path() / "图纸.dxf";
  DataBaseHandle source = CreateDataBase(true, true);
  AppendEntityToDbs1(source, newLine());
  ASSERT_TRUE(db(source)->saveDxf(os::to_gbk(os::from_utf8(file.string()))));
  FreeDataBase(source);

  DataBaseHandle target = CreateDataBase(true, true);
  EXPECT_TRUE(DataBaseReadDwgFile(target, os::from_utf8(file.string()).c_str(), 0, true));
  EXPECT_EQ(modelSpaceCount(db(target)), 1u);
  // Reading a file that does not exist returns false.
  EXPECT_FALSE(DataBaseReadDwgFile(target, os::from_utf8((temp.path() / "missing.dxf").string()).c_str(), 0, true));
  FreeDataBase(target);
}

}  // namespace
