// Open/close discipline, erase, clone, id cells.
#include "fixture.h"

using namespace cad;
using cadtest::CadTest;

namespace {

// The fixture supplies db(), host(), errors(), appendLine, open and append; each test here checks
// returned Status codes and counts the error reports its misuse adds to errors().
class DisciplineTest : public CadTest {};

TEST_F(DisciplineTest, ReadersShareWritersExclude) {
  ObjectId id = appendLine({0, 0}, {1, 0});
  Object *a = nullptr, *b = nullptr, *c = nullptr;
  // Two read opens of one id both succeed, and a write open is then refused with WasOpenForRead
  // and leaves its out pointer null, so readers keep a writer out until every reader has closed.
  ASSERT_EQ(db()->open(id, OpenMode::Read, a), Status::Ok);
  ASSERT_EQ(db()->open(id, OpenMode::Read, b), Status::Ok);
  EXPECT_EQ(db()->open(id, OpenMode::Write, c), Status::WasOpenForRead);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(a->close(), Status::Ok);
  EXPECT_EQ(b->close(), Status::Ok);
  // Once both readers have closed, the write open succeeds and then refuses any further open, read
  // or write, with WasOpenForWrite.
  ASSERT_EQ(db()->open(id, OpenMode::Write, a), Status::Ok);
  EXPECT_EQ(db()->open(id, OpenMode::Read, b), Status::WasOpenForWrite);
  EXPECT_EQ(db()->open(id, OpenMode::Write, b), Status::WasOpenForWrite);
  EXPECT_EQ(a->close(), Status::Ok);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DisciplineTest, UseAfterCloseAndDoubleCloseAreErrors) {
  ObjectId id = appendLine({0, 0}, {1, 0});
  Line* line = open<Line>(id, OpenMode::Read);
  // A change through a read-opened object returns NotOpenForWrite and also adds one error report
  // naming the misuse.
  EXPECT_EQ(line->setStartPoint({5, 5}), Status::NotOpenForWrite);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("modified while open for read"), std::string::npos);
  EXPECT_EQ(line->close(), Status::Ok);

  // A getter on the closed object still answers, but is reported.
  EXPECT_EQ(line->startPointValue(), Point3(0, 0, 0));
  ASSERT_EQ(errors().size(), 2u);
  EXPECT_NE(errors()[1].find("used while not open"), std::string::npos);
  // A second close returns WasNotOpen and adds a third report, which the host also writes to its
  // transcript as an Error entry.
  EXPECT_EQ(line->close(), Status::WasNotOpen);
  EXPECT_EQ(errors().size(), 3u);
  EXPECT_TRUE(host().transcript().contains(Transcript::Kind::Error, "not open"));
}

TEST_F(DisciplineTest, NewObjectsAreFreeToUseAndAppendLeavesThemOpenForWrite) {
  // A new object not yet in any database may be changed without opening it, and closing it returns
  // NotInDatabase without adding a report.
  auto* line = new Line({0, 0}, {1, 0});
  EXPECT_EQ(line->setEndPoint({2, 0}), Status::Ok);
  EXPECT_EQ(line->close(), Status::NotInDatabase);
  BlockTableRecord* ms = open<BlockTableRecord>(db()->modelSpaceId(), OpenMode::Write);
  ObjectId id;
  // append takes the line into model space and leaves it open for write, so it still needs one
  // close; a second append of it returns AlreadyInDatabase.
  ASSERT_EQ(ms->append(line, &id), Status::Ok);
  EXPECT_TRUE(line->isWriteEnabled());
  EXPECT_EQ(ms->append(line), Status::AlreadyInDatabase);
  EXPECT_EQ(line->close(), Status::Ok);
  EXPECT_EQ(ms->close(), Status::Ok);
  // Defaults of the database were given to the entity.
  Line* again = open<Line>(id);
  EXPECT_EQ(again->layerId(), db()->clayer());
  EXPECT_EQ(again->linetypeName(), "ByLayer");
  again->close();
  EXPECT_TRUE(errors().empty());
}

TEST_F(DisciplineTest, AppendNeedsModelSpaceOpenForWrite) {
  BlockTableRecord* ms = open<BlockTableRecord>(db()->modelSpaceId(), OpenMode::Read);
  auto* line = new Line({0, 0}, {1, 0});
  // With model space open only for read, append fails and the line stays a new object that the
  // caller must destroy.
  EXPECT_EQ(ms->append(line), Status::NotOpenForWrite);
  EXPECT_TRUE(line->isNewObject());
  Object::destroy(line);
  ms->close();
}

TEST_F(DisciplineTest, ADatabaseWithoutItsDefaultDrawingHasNoModelSpaceToOpen) {
  // Built this way the block table has no model space record: getAt returns KeyNotFound and leaves
  // ms null, and opening modelSpaceId gives NullObjectId.
  Database bare(false, true);
  BlockTable* bt = nullptr;
  ASSERT_EQ(bare.getBlockTable(bt, OpenMode::Read), Status::Ok);
  SymbolTableRecord* ms = nullptr;
  EXPECT_EQ(bt->getAt("*Model_Space", OpenMode::Write, ms), Status::KeyNotFound);
  EXPECT_EQ(ms, nullptr);
  bt->close();
  Object* o = nullptr;
  EXPECT_EQ(bare.open(bare.modelSpaceId(), OpenMode::Write, o), Status::NullObjectId);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DisciplineTest, ObjectLeftOpenWhenCommandEndsIsReportedAndClosed) {
  // The id is static so that the captureless command lambda can reach it, and through id.db its
  // database.
  static ObjectId id;
  id = appendLine({0, 0}, {1, 0});
  ASSERT_EQ(host().commands().add("G", "LEAK", "LEAK", 0,
                                  [] {
                                    Object* o = nullptr;
                                    // The object is opened and never closed; the host reports this
                                    // when LEAK ends and closes it, which is why the write open
                                    // after the command succeeds.
                                    id.db->open(id, OpenMode::Write, o);
                                  }),
            Status::Ok);
  EXPECT_TRUE(host().runCommand("leak"));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("left open at the end of command LEAK"), std::string::npos);
  Object* o = nullptr;
  EXPECT_EQ(db()->open(id, OpenMode::Write, o), Status::Ok);  // closed by the host
  o->close();
}

TEST_F(DisciplineTest, IdCellFreedTwiceIsAnError) {
  // The host counts live id cells; freeing the same cell again returns false, reports "freed
  // twice" and leaves the count at zero.
  ObjectId* cell = host().newIdCell(db()->modelSpaceId());
  EXPECT_EQ(host().liveIdCells(), 1u);
  EXPECT_TRUE(host().freeIdCell(cell));
  EXPECT_FALSE(host().freeIdCell(cell));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("freed twice"), std::string::npos);
  EXPECT_EQ(host().liveIdCells(), 0u);
}

TEST_F(DisciplineTest, DatabaseObjectsCannotBeDestroyedByCallers) {
  ObjectId id = appendLine({0, 0}, {1, 0});
  Line* line = open<Line>(id);
  // destroy on an object a database owns only adds a report, so the line stays open and still
  // needs its close.
  Object::destroy(line);
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_EQ(line->close(), Status::Ok);  // still alive
}

TEST_F(DisciplineTest, DeletingADatabaseWithOpenObjectsIsReported) {
  auto* side = new Database(true, true);
  BlockTable* bt = nullptr;
  ASSERT_EQ(side->getBlockTable(bt, OpenMode::Read), Status::Ok);
  // The side database is deleted while its block table is still open for read, which adds one
  // report.
  delete side;
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("open"), std::string::npos);
}

TEST_F(DisciplineTest, EraseNeedsWriteAndHidesTheObject) {
  ObjectId id = appendLine({0, 0}, {1, 0});
  Line* line = open<Line>(id, OpenMode::Read);
  EXPECT_EQ(line->erase(), Status::NotOpenForWrite);
  line->close();
  errors();
  // The report from the refused erase is cleared so that the final empty check covers only the
  // steps after it.
  host().clearErrors();
  line = open<Line>(id, OpenMode::Write);
  EXPECT_EQ(line->erase(), Status::Ok);
  EXPECT_EQ(line->erase(), Status::WasErased);
  line->close();

  Object* o = nullptr;
  EXPECT_EQ(db()->open(id, OpenMode::Read, o), Status::WasErased);
  // The fourth argument allows opening an erased object; erase(false) then unerases it, so a plain
  // read open succeeds again.
  ASSERT_EQ(db()->open(id, OpenMode::Write, o, true), Status::Ok);
  EXPECT_EQ(o->erase(false), Status::Ok);
  o->close();
  EXPECT_EQ(db()->open(id, OpenMode::Read, o), Status::Ok);
  o->close();

  // Erased entities leave the walk of model space.
  line = open<Line>(id, OpenMode::Write);
  line->erase();
  line->close();
  auto* ms = open<BlockTableRecord>(db()->modelSpaceId());
  // entityIds() leaves erased entities out, while entityIds(false) includes them, so the erased
  // line still counts once.
  EXPECT_TRUE(ms->entityIds().empty());
  EXPECT_EQ(ms->entityIds(false).size(), 1u);
  ms->close();
  EXPECT_TRUE(errors().empty());
}

TEST_F(DisciplineTest, CloneIsANewObjectWithTheSameData) {
  ObjectId id = appendLine({1, 2, 3}, {4, 5, 6});
  Line* line = open<Line>(id);
  line->close();
  line = open<Line>(id, OpenMode::Write);
  line->setColorIndex(3);
  // clone gives a new object with a null id that the caller owns, hence the unique_ptr; it carries
  // the color set while the line is open.
  std::unique_ptr<Object> copy(line->clone());
  line->close();
  auto* c = dynamic_cast<Line*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isNewObject());
  EXPECT_TRUE(c->id().isNull());
  EXPECT_EQ(c->startPointValue(), Point3(1, 2, 3));
  EXPECT_EQ(c->colorIndex(), 3);
  EXPECT_EQ(c->layerId(), db()->layerZeroId());
  EXPECT_TRUE(c->isA() == Line::desc());
  EXPECT_TRUE(c->isKindOf(Curve::desc()));
  EXPECT_FALSE(c->isKindOf(Circle::desc()));
  // Appended to another database, the layer is carried over by name.
  Database other;
  // release hands the clone to append, so the unique_ptr no longer deletes it once the other
  // database holds it.
  ObjectId moved = append(static_cast<Entity*>(copy.release()), &other);
  Line* m = open<Line>(moved);
  EXPECT_EQ(m->layerId(), other.layerZeroId());
  m->close();
  EXPECT_TRUE(errors().empty());
}

}  // namespace
