// The built-in arrow blocks a save writes for arrows the drawing names but
// holds no block of. The drawing comes from another program (ezdxf, an R12
// file whose dimension styles name every built-in arrow; made by
// tests/cad/data/make_kept_drawings.py); our save of it is read by ezdxf
// (tests/cad/data/ezdxf_arrow_report.py): a clean audit, each block in the
// shape the pictures draw (unit size, the tip at the origin, the arrow
// lying along -x), the styles naming those blocks.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::openAndSave;
using cadtest::runEzdxfScript;
using cadtest::pythonWithEzdxf;
using cadtest::readAll;
namespace fs = std::filesystem;

namespace {

// ezdxf's file, our save of it, ezdxf's report on the save: made once.
struct Arrows {
  std::string skip;     // no ezdxf on this machine
  std::string failure;  // a drawing was not made, read, saved or read back by ezdxf
  fs::path dir, drawing, saved;
  std::vector<std::string> notes;
  std::string report;
};

fs::path workDir() { return fs::temp_directory_path() / ("qbcad_arrow_blocks_" + std::to_string(::getpid())); }

const Arrows& arrows() {
  static const Arrows made = [] {
    Arrows x;
    const std::string python = pythonWithEzdxf();
    if (python.empty()) {
      x.skip = "python3 with ezdxf is not available";
      return x;
    }
    x.dir = workDir();
    fs::create_directories(x.dir);
    x.failure = runEzdxfScript(python, "make_kept_drawings.py", {x.dir.string()}, x.dir, "the drawing was not made");
    if (!x.failure.empty()) return x;
    x.drawing = x.dir / "arrows.dxf";
    x.saved = x.dir / "saved.dxf";
    if (!openAndSave(x.drawing, x.saved, &x.notes)) {
      x.failure = "the drawing was not read and saved";
      return x;
    }
    host().reset();
    x.failure = runEzdxfScript(python, "ezdxf_arrow_report.py", {(x.dir / "report.txt").string(), x.saved.string()},
                               x.dir, "ezdxf did not read our save");
    x.report = readAll(x.dir / "report.txt");
    return x;
  }();
  return made;
}

class ArrowsCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(workDir(), ec);
  }
};
[[maybe_unused]] const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ArrowsCleanup);

// One arrow: its block's entities as ezdxf reads them (in order; a polyline
// ":closed" when closed, ":wide" with a width), whether it fills an area,
// and the extents of what it draws (a polyline's width included).
struct ArrowCase {
  const char* block;
  const char* style;  // the dimension style naming it, and where
  const char* slot;
  const char* kinds;
  bool filled;
  double x0, y0, x1, y1;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.block; }

// Half the width of a closed arrow, of the 30 and 90 degree open arrows and
// of the datum triangle; the integral's arc radius; the architectural
// tick's stroke (0.15 wide) beyond its ends on either axis.
const double kClosed = 1.0 / 6;
const double kOpen30 = std::tan(kPi / 12);
const double kDatum = std::tan(kPi / 6);
const double kIntegral = std::sqrt(0.125);
const double kTick = 0.5 + 0.075 / std::sqrt(2.0);

class ArrowBlocks : public CadTest, public ::testing::WithParamInterface<ArrowCase> {
 protected:
  void SetUp() override {
    CadTest::SetUp();
    if (!arrows().skip.empty()) GTEST_SKIP() << arrows().skip;
    ASSERT_TRUE(arrows().failure.empty()) << arrows().failure;
  }
};

TEST_P(ArrowBlocks, AreWrittenInTheirOwnShape) {
  const ArrowCase& c = GetParam();
  const Arrows& x = arrows();
  EXPECT_TRUE(x.notes.empty()) << x.notes.front();
  EXPECT_NE(x.report.find("AUDIT 0 0\n"), std::string::npos) << x.report.substr(0, 400);

  // The block, as ezdxf reads it.
  const std::string head = std::string("BLOCK ") + c.block + " ";
  const std::size_t at = x.report.find(head);
  ASSERT_NE(at, std::string::npos) << x.report;
  const std::string line = x.report.substr(at + head.size(), x.report.find('\n', at) - at - head.size());
  std::istringstream words(line);
  std::string kinds, filled;
  words >> kinds >> filled;
  EXPECT_EQ(kinds, std::string("kinds=") + c.kinds);
  EXPECT_EQ(filled, c.filled ? "filled=1" : "filled=0");
  const std::string extents = line.substr(line.find("extents=") + 8);
  if (std::string(c.kinds).empty()) {
    EXPECT_EQ(extents, "none");
  } else {
    std::istringstream numbers(extents);
    const double want[4] = {c.x0, c.y0, c.x1, c.y1};
    for (double w : want) {
      double v = NAN;
      numbers >> v;
      EXPECT_NEAR(v, w, 1e-5) << "extents " << extents;
    }
  }

  // The style points at that block (by handle).
  EXPECT_NE(x.report.find(std::string("DIMSTYLE ") + c.style + " " + c.slot + " " + c.block + "\n"),
            std::string::npos)
      << x.report;

  // Read back by us, the style keeps the arrow's name and the block is the drawing's.
  Database back(false, true);
  ASSERT_TRUE(back.readDxf(x.saved.string())) << back.readError();
  EXPECT_FALSE(back.blockId(c.block).isNull());
  DimStyleTableRecord* style = nullptr;
  ASSERT_EQ(back.openAs(back.dimStyleId(c.style), OpenMode::Read, style), Status::Ok);
  const DimVar var = std::string(c.slot) == "dimblk" ? DimVar::DIMBLK
                     : std::string(c.slot) == "dimblk1" ? DimVar::DIMBLK1
                                                        : DimVar::DIMBLK2;
  EXPECT_EQ(style->values().text(var), c.block);
  style->close();
}

INSTANTIATE_TEST_SUITE_P(
    BuiltIn, ArrowBlocks,
    ::testing::Values(
        ArrowCase{"_CLOSEDFILLED", "ARROWS0", "dimblk", "SOLID", true, -1, -kClosed, 0, kClosed},
        ArrowCase{"_CLOSEDBLANK", "ARROWS0", "dimblk1", "LWPOLYLINE:closed", false, -1, -kClosed, 0, kClosed},
        ArrowCase{"_CLOSED", "ARROWS0", "dimblk2", "LWPOLYLINE:closed,LINE", false, -1, -kClosed, 0, kClosed},
        ArrowCase{"_DOT", "ARROWS1", "dimblk", "LWPOLYLINE:closed:wide,LINE", true, -1, -0.5, 0.5, 0.5},
        ArrowCase{"_DOTSMALL", "ARROWS1", "dimblk1", "LWPOLYLINE:closed:wide", true, -0.125, -0.125, 0.125, 0.125},
        ArrowCase{"_DOTBLANK", "ARROWS1", "dimblk2", "CIRCLE,LINE", false, -1, -0.5, 0.5, 0.5},
        ArrowCase{"_SMALL", "ARROWS2", "dimblk", "CIRCLE", false, -0.25, -0.25, 0.25, 0.25},
        ArrowCase{"_ORIGIN", "ARROWS2", "dimblk1", "CIRCLE,LINE", false, -1, -0.5, 0.5, 0.5},
        ArrowCase{"_ORIGIN2", "ARROWS2", "dimblk2", "CIRCLE,CIRCLE,LINE", false, -1, -0.5, 0.5, 0.5},
        ArrowCase{"_OPEN", "ARROWS3", "dimblk", "LWPOLYLINE,LINE", false, -1, -kClosed, 0, kClosed},
        ArrowCase{"_OPEN30", "ARROWS3", "dimblk1", "LWPOLYLINE,LINE", false, -1, -kOpen30, 0, kOpen30},
        ArrowCase{"_OPEN90", "ARROWS3", "dimblk2", "LWPOLYLINE,LINE", false, -1, -1, 0, 1},
        ArrowCase{"_OBLIQUE", "ARROWS4", "dimblk", "LINE", false, -0.5, -0.5, 0.5, 0.5},
        ArrowCase{"_ARCHTICK", "ARROWS4", "dimblk1", "LWPOLYLINE:wide", true, -kTick, -kTick, kTick, kTick},
        ArrowCase{"_BOXFILLED", "ARROWS4", "dimblk2", "SOLID,LINE", true, -1, -0.5, 0.5, 0.5},
        ArrowCase{"_BOXBLANK", "ARROWS5", "dimblk", "LWPOLYLINE:closed,LINE", false, -1, -0.5, 0.5, 0.5},
        ArrowCase{"_DATUMFILLED", "ARROWS5", "dimblk1", "SOLID", true, -1, -kDatum, 0, kDatum},
        ArrowCase{"_DATUMBLANK", "ARROWS5", "dimblk2", "LWPOLYLINE:closed", false, -1, -kDatum, 0, kDatum},
        ArrowCase{"_INTEGRAL", "ARROWS6", "dimblk", "ARC,ARC", false, -kIntegral, -kIntegral, kIntegral, kIntegral},
        ArrowCase{"_NONE", "ARROWS6", "dimblk1", "", false, 0, 0, 0, 0},
        // A name of no built-in arrow and no block: a closed filled one.
        ArrowCase{"_MYARROW", "ARROWS6", "dimblk2", "SOLID", true, -1, -kClosed, 0, kClosed}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.block).substr(1); });

}  // namespace
