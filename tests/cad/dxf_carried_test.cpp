// What the host does not model but carries through open and save, and what
// it can neither model nor carry, said. The drawings come from another
// program (ezdxf; tests/cad/data/make_carried_drawings.py): header
// variables the writer does not set itself, UCS, VIEW and named VPORT
// records, a group, a dictionary with an extended record, a line's
// extension dictionary, and an R2018 solid whose ACIS data is binary. Our
// save, and our save of our save, are read by ezdxf
// (tests/cad/data/ezdxf_carried_report.py): a clean audit, the variables
// and records as the drawing had them.
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "fixture.h"

using namespace cad;
using cadtest::openAndSave;
using cadtest::pythonWithEzdxf;
using cadtest::readAll;
using cadtest::runEzdxfScript;
namespace fs = std::filesystem;

namespace {

struct Made {
  std::string skip;     // no ezdxf on this machine
  std::string failure;  // a drawing was not made, read, saved or read back by ezdxf
  fs::path dir;
  ~Made() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::vector<std::string> notes, notesAgain, solidNotes;
  std::string report, reportAgain, solidReport;  // ezdxf on our saves
};

const Made& made() {
  static const Made m = [] {
    Made x;
    const std::string python = pythonWithEzdxf();
    if (python.empty()) {
      x.skip = "python3 with ezdxf is not available";
      return x;
    }
    x.dir = fs::temp_directory_path() / ("qbcad_carried_" + std::to_string(::getpid()));
    fs::create_directories(x.dir);
    x.failure = runEzdxfScript(python, "make_carried_drawings.py", {x.dir.string()}, x.dir, "the drawings were not made");
    if (!x.failure.empty()) return x;
    if (!openAndSave(x.dir / "carried.dxf", x.dir / "saved.dxf", &x.notes) ||
        !openAndSave(x.dir / "saved.dxf", x.dir / "again.dxf", &x.notesAgain) ||
        !openAndSave(x.dir / "solid2018.dxf", x.dir / "solid.dxf", &x.solidNotes) ||
        !openAndSave(x.dir / "solid.dxf", x.dir / "solid_again.dxf")) {
      x.failure = "a drawing was not read and saved";
      return x;
    }
    for (auto [file, report] : {std::pair{"saved.dxf", &x.report}, std::pair{"again.dxf", &x.reportAgain},
                                std::pair{"solid.dxf", &x.solidReport}}) {
      const fs::path out = x.dir / (std::string(file) + ".txt");
      x.failure = runEzdxfScript(python, "ezdxf_carried_report.py", {out.string(), (x.dir / file).string()}, x.dir,
                                 "ezdxf did not read our save");
      if (!x.failure.empty()) return x;
      *report = readAll(out);
    }
    host().reset();
    return x;
  }();
  return m;
}

bool hasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

#define SKIP_OR_FAIL()                                  \
  do {                                                  \
    if (!made().skip.empty()) GTEST_SKIP() << made().skip; \
    ASSERT_EQ(made().failure, "");                      \
  } while (0)

// Header variables and UCS, VIEW and named VPORT records come through a
// save and a save of that save as the drawing had them; ezdxf's audit finds
// nothing to fix.
TEST(DxfCarried, HeaderVariablesAndTableRecordsSurviveSaves) {
  SKIP_OR_FAIL();
  const char* expected[] = {
      "audit errors 0 fixes 0", "$PDMODE 35", "$PDSIZE 2.5", "$ANGBASE 90", "$ANGDIR 1", "$LUNITS 4", "$LUPREC 3",
      "$AUPREC 2", "$MEASUREMENT 1", "$MIRRTEXT 1", "$ATTMODE 2", "$PSLTSCALE 0", "$LIMMAX 420,297",
      "$PROJECTNAME Steel Hall 3", "$CELWEIGHT 25", "UCS BEAMS origin 100,200,0 xaxis 0,1,0",
      "VIEW DETAIL center 50,60,0 height 120 width 160", "VPORT TWO center 10,20,0 height 300", "ENTITY LINE",
      "ENTITY CIRCLE"};
  for (const std::string* report : {&made().report, &made().reportAgain})
    for (const char* line : expected) EXPECT_TRUE(hasLine(*report, line)) << line << "\n" << *report;
  // Our save carries nothing it would have to leave out when read again.
  EXPECT_EQ(made().notesAgain, std::vector<std::string>{});
}

// What the host neither models nor carries is said, one line for each
// kind: the group, the
// extended records, the line's extension dictionary; the rest is read.
TEST(DxfCarried, WhatIsNotCarriedIsSaid) {
  SKIP_OR_FAIL();
  const std::vector<std::string> notes = {
      "1 extension dictionaries of entities left out: the host keeps no objects for entities",
      "1 GROUP left out: the host keeps no groups",
      "2 XRECORD left out: the host keeps no extended records"};
  EXPECT_EQ(made().notes, notes);
}

// A solid of an R2018 file, whose ACIS data is binary in its own section,
// is kept without it and that is said; so is the current material, which
// names a material of the file (the default one, ByLayer, goes unsaid:
// readers take it without the variable). The save is clean for ezdxf.
TEST(DxfCarried, BinaryAcisDataIsSaidToBeLeftOut) {
  SKIP_OR_FAIL();
  const std::vector<std::string> notes = {
      "1 3DSOLID: ACIS data left out: the file holds it in binary, which a saved file cannot hold",
      "header variable $CMATERIAL left out: it names an object the host does not keep"};
  EXPECT_EQ(made().solidNotes, notes);
  EXPECT_TRUE(hasLine(made().solidReport, "audit errors 0 fixes 0")) << made().solidReport;
  EXPECT_TRUE(hasLine(made().solidReport, "ENTITY 3DSOLID")) << made().solidReport;
}

}  // namespace
