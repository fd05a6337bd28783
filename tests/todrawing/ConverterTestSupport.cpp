/*
 * Gives each converter test a reset host and a new database, and at teardown checks that the test
 * left no object open, no id cell beyond the count at the start and no discipline error. add
 * converts through AddPliskowDataBase, copies the id out of the returned cell and frees the cell;
 * modelSpace and verticesOf open host objects for read and close them again, which keeps the
 * open-object check empty.
 */
#include "ConverterTestSupport.h"

#include "Bridge.h"
#include "Pliskow.h"
#include "os/codepage.h"
#include "qbEntity.h"

namespace todrawing_test {

void ConverterTest::SetUp() {
  cad::host().reset();
  dunvale::initGlobals();
  makeDatabase(true);
}

void ConverterTest::makeDatabase(bool withTextStyle) {
  // Freeing a previous database lets a test call makeDatabase again to start over within one test.
  if (database_) FreeDataBase(database_);
  database_ = CreateDataBase(true, true);
  ASSERT_NE(database_, nullptr);
  if (withTextStyle) {
    ASSERT_TRUE(TextStyleAdd(database_, L"romans.shx", L"hztxt.shx", L"qb_文字样式"));
  }
  // Taken after the text style is added, so the style's cells do not count as left over.
  cellsAtStart_ = cad::host().liveIdCells();
}

void ConverterTest::TearDown() {
  if (database_) {
    EXPECT_TRUE(db()->openObjects().empty()) << "an object was left open";
    EXPECT_EQ(cad::host().liveIdCells(), cellsAtStart_) << "an id cell was not freed";
    FreeDataBase(database_);
    database_ = nullptr;
  }
  // GoogleTest streams the message only on failure, so front() is called only when errors is
  // non-empty.
  EXPECT_TRUE(cad::host().errors().empty()) << "discipline error: " << cad::host().errors().front();
}

cad::ObjectId ConverterTest::add(qbEntityBase& entity) {
  ObjectIdHandle cell = AddPliskowDataBase(&entity, database_);
  if (!cell) return cad::ObjectId();
  // The id is copied out before the cell holding it is freed.
  const cad::ObjectId id = *static_cast<cad::ObjectId*>(cell);
  FreeObjectId(cell);
  return id;
}

std::vector<cad::ObjectId> ConverterTest::modelSpace(bool withErased) const {
  cad::BlockTableRecord* ms = nullptr;
  if (db()->openAs(db()->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return {};
  std::vector<cad::ObjectId> ids = ms->entityIds(!withErased);
  ms->close();
  return ids;
}

std::string ConverterTest::gbk(const std::wstring& text) { return os::to_gbk(text); }

std::vector<Vertex2d> verticesOf(const cad::Polyline2d& polyline) {
  std::vector<Vertex2d> out;
  for (const cad::ObjectId& id : polyline.vertexIds()) {
    cad::PolylineVertex* v = nullptr;
    // A vertex that will not open is skipped, so the result can be shorter than vertexIds.
    if (id.db->openAs(id, cad::OpenMode::Read, v) != cad::Status::Ok) continue;
    Vertex2d vertex{v->position(), v->bulge(), 0, 0};
    v->widths(vertex.startWidth, vertex.endWidth);
    out.push_back(vertex);
    v->close();
  }
  return out;
}

}  // namespace todrawing_test
