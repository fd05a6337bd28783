// Drawings that would crash or stall the host: thousands of nested block
// references on a small stack, an array insert of 30000 x 30000 copies.
#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fixture.h"
#include "os/notice.h"
#include "TestFolders.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::expectNear;
namespace fs = std::filesystem;

namespace {

// Runs `work` in a thread of a 1 MB stack and waits for it: a walk whose
// depth the drawing decides would overflow it.
void onSmallStack(const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string insert(const std::string& block, double x, double y, const std::string& more = "") {
  return "0\nINSERT\n8\n0\n2\n" + block + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
         "\n30\n0\n" + more;
}

std::string block(const std::string& name, const std::string& entities) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + entities +
         "0\nENDBLK\n8\n0\n";
}

const std::string kUnitLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";

// Blocks N0 .. N<levels-1>: N0 holds a line from (0,0) to (1,0), every other
// block inserts the one below at (1,0); the top one is inserted at the
// origin. Written by hand: inner blocks first, or outer first (each insert
// then names a block the file defines further on).
std::string chainDxf(int levels, bool outerFirst) {
  std::string blocks;
  for (int k = 0; k < levels; ++k) {
    const int i = outerFirst ? levels - 1 - k : k;
    const std::string own = i == 0 ? kUnitLine : insert("N" + std::to_string(i - 1), 1, 0);
    blocks += block("N" + std::to_string(i), own);
  }
  return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         insert("N" + std::to_string(levels - 1), 0, 0) + "0\nENDSEC\n0\nEOF\n";
}

// The only entity of model space, opened for read.
BlockReference* topReference(Database& d) {
  BlockTableRecord* ms = nullptr;
  if (d.openAs(d.modelSpaceId(), OpenMode::Read, ms) != Status::Ok) return nullptr;
  const std::vector<ObjectId> ids = ms->entityIds();
  ms->close();
  BlockReference* ref = nullptr;
  if (ids.size() != 1 || d.openAs(ids.front(), OpenMode::Read, ref) != Status::Ok) return nullptr;
  return ref;
}

constexpr int kLevels = 7000;

struct ChainCase {
  const char* name;
  bool outerFirst;
};

class DeepNestingTest : public CadTest, public ::testing::WithParamInterface<ChainCase> {};

// Open, measure, picture, explode, select, save and open again: each ends
// on a 1 MB stack, where a walk of one call per level overflowed.
TEST_P(DeepNestingTest, SevenThousandLevelsEndNormallyOnASmallStack) {
  const fs::path dir = qb_test::runningTestFolder("qbcad_nesting");
  const fs::path file = dir / "chain.dxf", saved = dir / "saved.dxf", png = dir / "chain.png";
  std::ofstream(file) << chainDxf(kLevels, GetParam().outerFirst);
  bool done = false;
  onSmallStack([&] {
    Database d(false, true);
    ASSERT_TRUE(d.readDxf(file.string())) << d.readError();
    BlockReference* top = topReference(d);
    ASSERT_NE(top, nullptr);
    Extents3d box;
    EXPECT_EQ(top->geomExtents(box), Status::Ok);
    expectNear(box.min, {kLevels - 1, 0, 0});
    expectNear(box.max, {kLevels, 0, 0});
    std::vector<std::unique_ptr<Entity>> parts;
    EXPECT_EQ(top->explode(parts), Status::Ok);
    EXPECT_EQ(parts.size(), 1u);
    // Selection and intersections go down a bounded number of levels.
    Line across({kLevels - 0.5, -1, 0}, {kLevels - 0.5, 1, 0});
    std::vector<Point3> points;
    top->intersectWith(across, Extend::None, points);
    top->close();
    EXPECT_TRUE(d.renderPng(png.string(), 200, 100));
    EXPECT_TRUE(d.saveDxf(saved.string()));
    // Closing the chain into a loop at its far end is refused.
    BlockTableRecord* bottom = nullptr;
    ASSERT_EQ(d.openAs(d.blockId("N0"), OpenMode::Write, bottom), Status::Ok);
    auto* back = new BlockReference({0, 0, 0}, d.blockId("N" + std::to_string(kLevels - 1)));
    EXPECT_EQ(bottom->append(back), Status::InvalidInput);
    delete back;
    bottom->close();

    Database again(false, true);
    ASSERT_TRUE(again.readDxf(saved.string())) << again.readError();
    BlockReference* reread = topReference(again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->geomExtents(box), Status::Ok);
    expectNear(box.max, {kLevels, 0, 0});
    reread->close();
    done = true;
  });
  EXPECT_TRUE(done);
  EXPECT_TRUE(errors().empty());
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(ByHand, DeepNestingTest,
                         ::testing::Values(ChainCase{"InnerBlocksFirst", false}, ChainCase{"OuterBlocksFirst", true}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

class NestingTest : public CadTest {};

// Made in code, a block at a time: the chain's caches are built at the
// top after every level was added.
TEST_F(NestingTest, SevenThousandLevelsMadeInCodeEndNormallyOnASmallStack) {
  bool done = false;
  onSmallStack([&] {
    Database& d = *db();
    BlockTable* blocks = nullptr;
    ASSERT_EQ(d.getBlockTable(blocks, OpenMode::Write), Status::Ok);
    ObjectId below;
    for (int i = 0; i < kLevels; ++i) {
      auto* rec = new BlockTableRecord;
      ASSERT_EQ(rec->setName("L" + std::to_string(i)), Status::Ok);
      ObjectId id;
      ASSERT_EQ(blocks->add(rec, &id), Status::Ok);
      Entity* e = below.isNull() ? static_cast<Entity*>(new Line({0, 0, 0}, {1, 0, 0}))
                                 : new BlockReference({1, 0, 0}, below);
      ASSERT_EQ(rec->append(e), Status::Ok);
      e->close();
      rec->close();
      below = id;
    }
    blocks->close();
    const ObjectId top = append(new BlockReference({0, 0, 0}, below));
    auto* ref = open<BlockReference>(top);
    Extents3d box;
    EXPECT_EQ(ref->geomExtents(box), Status::Ok);
    expectNear(box.max, {kLevels, 0, 0});
    ref->close();
    EXPECT_TRUE(d.renderPng((fs::temp_directory_path() / ("qbcad_levels_" + std::to_string(::getpid()) + ".png")).string(),
                            100, 50));
    done = true;
  });
  std::error_code ec;
  fs::remove(fs::temp_directory_path() / ("qbcad_levels_" + std::to_string(::getpid()) + ".png"), ec);
  EXPECT_TRUE(done);
  EXPECT_TRUE(errors().empty());
}

// An array insert of 30000 x 30000 copies of a line (a file of a few
// hundred bytes), in model space or inside a block: its box is known at
// once, its picture is cut at the bound with its message, and exploding it
// is refused rather than filling the memory.
struct ArrayCase {
  const char* name;
  bool insideBlock;
  std::string said;
};

class HugeArrayTest : public CadTest, public ::testing::WithParamInterface<ArrayCase> {};

TEST_P(HugeArrayTest, PictureIsCutAndSaysSo) {
  const fs::path dir = qb_test::runningTestFolder("qbcad_array");
  const std::string array = insert("CELL", 0, 0, "70\n30000\n71\n30000\n44\n2\n45\n3\n");
  std::string blocks = block("CELL", kUnitLine), entities = array;
  if (GetParam().insideBlock) {
    blocks += block("HOLDER", array);
    entities = insert("HOLDER", 0, 0);
  }
  const fs::path file = dir / "array.dxf";
  std::ofstream(file) << "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
                             "0\nENDSEC\n0\nEOF\n";
  Database d(false, true);
  ASSERT_TRUE(d.readDxf(file.string())) << d.readError();
  BlockReference* top = topReference(d);
  ASSERT_NE(top, nullptr);
  Extents3d box;
  EXPECT_EQ(top->geomExtents(box), Status::Ok);
  expectNear(box.min, {0, 0, 0});
  expectNear(box.max, {29999 * 2 + 1, 29999 * 3, 0});
  std::vector<std::unique_ptr<Entity>> parts;
  if (!GetParam().insideBlock) {
    EXPECT_EQ(top->explode(parts), Status::InvalidInput);
    EXPECT_TRUE(parts.empty());
  }
  // Every call a draw context receives.
  struct Counting : DrawContext {
    std::size_t calls = 0;
    void setColor(const Color&) override { ++calls; }
    void setDashes(std::vector<double>) override { ++calls; }
    void setTextFont(const std::string&, bool, bool) override { ++calls; }
    void polyline(const std::vector<Point3>&, bool) override { ++calls; }
    void polygon(const std::vector<Point3>&) override { ++calls; }
    void text(const Point3&, const Vec3&, double, double, const std::string&) override { ++calls; }
  } counting;
  os::clear_notice_record();
  top->draw(counting);
  top->close();
  EXPECT_LE(counting.calls, 50000u);
  EXPECT_GT(counting.calls, 1000u);
  EXPECT_EQ(os::notice_record(), std::vector<std::string>{GetParam().said});
  EXPECT_TRUE(d.renderPng((dir / "array.png").string(), 300, 300));
  EXPECT_TRUE(d.saveDxf((dir / "saved.dxf").string()));
  EXPECT_TRUE(errors().empty());
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, HugeArrayTest,
    ::testing::Values(ArrayCase{"InModelSpace", false,
                                "block \"CELL\": its array of 30000 x 30000 copies was cut at 50000 drawing "
                                "operations after 10000 copies; the copies beyond are drawn as the box around them"},
                      ArrayCase{"InsideABlock", true,
                                "block \"HOLDER\": its picture was cut at 50000 drawing operations; the nested "
                                "blocks beyond are drawn as their boxes"}),
    [](const ::testing::TestParamInfo<ArrayCase>& info) { return std::string(info.param.name); });

}  // namespace
