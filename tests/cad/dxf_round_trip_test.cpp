// Drawings written by another program (ezdxf) opened and saved: what the
// reader keeps comes back as the file had it, what it cannot keep is said,
// the save passes ezdxf's audit untouched, and it opens again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::pythonWithEzdxf;
using cadtest::readAll;
namespace fs = std::filesystem;

namespace {

// The entities of a block, open for read (closed by the caller).
std::vector<Entity*> entitiesOf(Database& d, const ObjectId& block) {
  BlockTableRecord* b = nullptr;
  std::vector<Entity*> r;
  if (d.openAs(block, OpenMode::Read, b) != Status::Ok) return r;
  for (const ObjectId& id : b->entityIds()) {
    Entity* e = nullptr;
    if (d.openAs(id, OpenMode::Read, e) == Status::Ok) r.push_back(e);
  }
  b->close();
  return r;
}

struct RoundTripCase {
  const char* name;
  const char* file;
  std::vector<std::string> notes;   // what the read says it left out
  std::vector<std::string> report;  // lines ezdxf's report of the save holds
  // Checks of the drawing read (model space's entities), for the file and
  // for our save read again.
  std::function<void(Database&, const std::vector<Entity*>&)> check;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public CadTest, public ::testing::WithParamInterface<RoundTripCase> {
 protected:
  void SetUp() override {
    CadTest::SetUp();
    dir = fs::temp_directory_path() / ("qbcad_round_trip_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    CadTest::TearDown();
  }

  // Reads the file, checks it and its notes.
  void readAndCheck(Database& d, const fs::path& file, const std::vector<std::string>& notes) {
    ASSERT_TRUE(d.readDxf(file.string())) << d.readError();
    EXPECT_EQ(d.readNotes(), notes);
    std::vector<Entity*> all = entitiesOf(d, d.modelSpaceId());
    GetParam().check(d, all);
    for (Entity* e : all) e->close();
  }

  fs::path dir;
};

TEST_P(RoundTrip, KeepsOrSaysAndTheSaveIsCleanAndOpensAgain) {
  const RoundTripCase& c = GetParam();
  const std::string python = pythonWithEzdxf();
  if (python.empty()) GTEST_SKIP() << "python3 with ezdxf is not available";
  ASSERT_EQ(cadtest::runEzdxfScript(python, "make_round_trip_drawings.py", {dir.string()}, dir, "making"), "");

  Database d(false, true);
  {
    SCOPED_TRACE("read from ezdxf's file");
    readAndCheck(d, dir / c.file, c.notes);
  }
  const fs::path saved = dir / "saved.dxf";
  ASSERT_TRUE(d.saveDxf(saved.string())) << d.saveError();

  const fs::path out = dir / "report.txt";
  ASSERT_EQ(cadtest::runEzdxfScript(python, "ezdxf_round_trip_report.py", {out.string(), saved.string()}, dir,
                                    "ezdxf's report"),
            "");
  const std::string report = readAll(out);
  EXPECT_NE(report.find("AUDIT 0 0\n"), std::string::npos) << report;
  for (const std::string& line : c.report) EXPECT_NE(report.find(line + "\n"), std::string::npos) << line << "\n" << report;

  // Our save opens again, with nothing left out, and keeps what it kept.
  Database back(false, true);
  {
    SCOPED_TRACE("read back from our save");
    readAndCheck(back, saved, {});
  }
  const fs::path again = dir / "again.dxf";
  ASSERT_TRUE(back.saveDxf(again.string())) << back.saveError();
  Database third(false, true);
  ASSERT_TRUE(third.readDxf(again.string())) << third.readError();
}

template <class T>
T* as(const std::vector<Entity*>& all, std::size_t i) {
  return i < all.size() ? dynamic_cast<T*>(all[i]) : nullptr;
}

// Turned 10, 30 and 90 degrees (files carry degrees).
void mtextRotations(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 3u);
  const double degrees[] = {10, 30, 90};
  for (std::size_t i = 0; i < 3; ++i) {
    auto* m = as<MText>(all, i);
    ASSERT_NE(m, nullptr) << i;
    EXPECT_NEAR(m->rotation(), degrees[i] * kPi / 180, 1e-9) << i;
  }
}

// The text's own insert, height and width, not those of its columns.
void mtextColumns(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 1u);
  auto* m = as<MText>(all, 0);
  ASSERT_NE(m, nullptr);
  cadtest::expectNear(m->location(), {500, 300, 0});
  EXPECT_EQ(m->textHeight(), 5);
  EXPECT_EQ(m->width(), 50);
  EXPECT_NEAR(m->rotation(), 0, 1e-12);
}

void solidHatch(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 1u);
  auto* h = as<Hatch>(all, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->isSolidFill());
}

void oneLine(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 1u);
  EXPECT_NE(as<Line>(all, 0), nullptr);
}

// Control points (0,0) (10,20) (30,20) (40,0) weighted 1 3 3 1: the curve's
// middle is (20,18), a plain spline's (20,15).
void rationalSpline(Database&, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 1u);
  auto* s = as<Spline>(all, 0);
  ASSERT_NE(s, nullptr);
  Point3 p;
  ASSERT_EQ(s->closestPointTo({20, 30, 0}, p), Status::Ok);
  EXPECT_NEAR(p.y, 18, 0.05);
  EXPECT_NEAR(p.x, 20, 0.05);
}

// The arc dimension is kept, and so is the block of its picture.
void arcDimension(Database& d, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 1u);
  auto* f = as<ForeignEntity>(all, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->dxfType(), "ARC_DIMENSION");
  std::string block;
  for (const auto& [code, value] : f->groups())
    if (code == 2) block = value;
  ASSERT_FALSE(block.empty());
  const ObjectId id = d.blockId(block);
  ASSERT_FALSE(id.isNull()) << block;
  std::vector<Entity*> picture = entitiesOf(d, id);
  EXPECT_FALSE(picture.empty());
  for (Entity* e : picture) e->close();
}

void blockPolyline(Database& d, const std::vector<Entity*>& all) {
  ASSERT_EQ(all.size(), 1u);
  ASSERT_NE(as<BlockReference>(all, 0), nullptr);
  std::vector<Entity*> frame = entitiesOf(d, d.blockId("FRAME"));
  ASSERT_EQ(frame.size(), 1u);
  auto* p = dynamic_cast<Polyline2d*>(frame[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->numVerts(), 3u);
  for (Entity* e : frame) e->close();
}

// What follows the file's end is not read.
void damaged(Database& d, const std::vector<Entity*>& all) {
  EXPECT_TRUE(all.empty());
  std::vector<Entity*> b = entitiesOf(d, d.blockId("B"));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(dynamic_cast<Line*>(b[0]), nullptr);
  for (Entity* e : b) e->close();
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTrip,
    ::testing::Values(
        RoundTripCase{"MTextRotation", "mtext_rotation.dxf", {},
                      {"MTEXT 0,0 h=2.5 w=0 rot=10", "MTEXT 50,0 h=2.5 w=0 rot=30", "MTEXT 100,0 h=2.5 w=0 rot=90"},
                      mtextRotations},
        RoundTripCase{"MTextColumns", "mtext_columns.dxf",
                      {"1 MTEXT: columns left out: the text is kept in one column"},
                      {"MTEXT 500,300 h=5 w=50 rot=0"}, mtextColumns},
        RoundTripCase{"GradientHatch", "gradient.dxf",
                      {"1 HATCH: gradient left out: the hatch is kept as a solid fill"}, {}, solidHatch},
        RoundTripCase{"EntityTransparency", "transparency.dxf", {}, {"TRANSPARENCY LINE 0x200007f"}, oneLine},
        RoundTripCase{"RationalSpline", "rational.dxf",
                      {"1 SPLINE: weights left out: the spline is kept through points of its curve"}, {},
                      rationalSpline},
        RoundTripCase{"ArcDimension", "arc_dimension.dxf", {}, {"DIMBLOCK ARC_DIMENSION *D1 found"}, arcDimension},
        RoundTripCase{"PolylineInABlock", "block_polyline.dxf", {},
                      {"BLOCKENTITY FRAME POLYLINE owner=FRAME\nVERTICES 3 seqend=yes"}, blockPolyline},
        RoundTripCase{"TextAfterTheEnd", "damaged.dxf", {}, {"BLOCKENTITY B LINE owner=B"}, damaged}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

}  // namespace
