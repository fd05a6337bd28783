// Other applications' extended data through open and save. The drawings
// come from another program (ezdxf; tests/cad/data/make_xdata_drawings.py):
// a line, a lightweight polyline, a text, an insert, a hatch, a dimension
// and a layer each carry two applications' data (every kind of group,
// nested braces, Chinese text, a handle). Our save, and our save of our
// save, are read by ezdxf (tests/cad/data/ezdxf_xdata_report.py): a clean
// audit, an APPID record for each application, each object's data as
// written, its handles (1005) naming the objects they named in the file
// although a save gives every object a new handle. Data beyond 16 KB, not
// well formed, or on objects that keep none is left out and said.
#include <cstdlib>
#include <filesystem>
#include <map>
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

struct Made {
  std::string skip;     // no ezdxf on this machine
  std::string failure;  // a drawing was not made, read, saved or read back by ezdxf
  fs::path dir;
  ~Made() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::vector<std::string> notes, limitNotes;
  std::string report, reportAgain;  // ezdxf on our save, and on our save of it
};

const Made& made() {
  static const Made m = [] {
    Made x;
    const std::string python = pythonWithEzdxf();
    if (python.empty()) {
      x.skip = "python3 with ezdxf is not available";
      return x;
    }
    x.dir = fs::temp_directory_path() / ("qbcad_xdata_" + std::to_string(::getpid()));
    fs::create_directories(x.dir);
    x.failure = runEzdxfScript(python, "make_xdata_drawings.py", {x.dir.string()}, x.dir, "the drawings were not made");
    if (!x.failure.empty()) return x;
    if (!openAndSave(x.dir / "xdata.dxf", x.dir / "saved.dxf", &x.notes) ||
        !openAndSave(x.dir / "saved.dxf", x.dir / "again.dxf") ||
        !openAndSave(x.dir / "xdata_limits.dxf", x.dir / "limits.dxf", &x.limitNotes)) {
      x.failure = "a drawing was not read and saved";
      return x;
    }
    for (auto [file, report] : {std::pair{"saved.dxf", &x.report}, std::pair{"again.dxf", &x.reportAgain}}) {
      const fs::path out = x.dir / (std::string(file) + ".txt");
      x.failure = runEzdxfScript(python, "ezdxf_xdata_report.py",
                                 {out.string(), (x.dir / "xdata.dxf").string(), (x.dir / file).string()}, x.dir,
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

// The applications each entity of a DXF file names (group 1001), by entity
// in file order: "LINE:STEELTOOL,REVIEW".
std::vector<std::string> appsByEntity(const fs::path& file) {
  std::istringstream in(readAll(file));
  std::vector<std::string> out;
  std::string code, value, section;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::atoi(code.c_str());
    if (c == 0) out.push_back(value + ":");
    else if (c == 1001 && !out.empty()) out.back() += value + ",";
  }
  return out;
}

struct Case {
  const char* kind;
  const char* app;
};

class XDataKept : public ::testing::TestWithParam<Case> {};

TEST_P(XDataKept, EzdxfFindsTheApplicationsDataAsWritten) {
  const Made& m = made();
  if (!m.skip.empty()) GTEST_SKIP() << m.skip;
  ASSERT_TRUE(m.failure.empty()) << m.failure;
  const std::string line = std::string(GetParam().kind) + " " + GetParam().app + " same";
  EXPECT_TRUE(hasLine(m.report, line)) << m.report;
  EXPECT_TRUE(hasLine(m.reportAgain, line)) << m.reportAgain;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const char* kind : {"LINE", "LWPOLYLINE", "TEXT", "INSERT", "HATCH", "DIMENSION", "LAYER"})
    for (const char* app : {"STEELTOOL", "REVIEW"}) out.push_back({kind, app});
  out.push_back({"LINE", "LINKS"});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Objects, XDataKept, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.kind) + "_" + i.param.app;
                         });

// The line's handles of other objects in our save and in our save of it:
// each names the object it named in the file, a handle of no object is 0.
struct Link {
  const char* name;
  int index;
  const char* object;  // as the report describes it
};

class XDataHandles : public ::testing::TestWithParam<Link> {};

TEST_P(XDataHandles, NameTheObjectTheyNamedInTheFile) {
  const Made& m = made();
  if (!m.skip.empty()) GTEST_SKIP() << m.skip;
  ASSERT_TRUE(m.failure.empty()) << m.failure;
  const std::string line = "link " + std::to_string(GetParam().index) + " " + GetParam().object;
  EXPECT_TRUE(hasLine(m.report, line)) << m.report;
  EXPECT_TRUE(hasLine(m.reportAgain, line)) << m.reportAgain;
}

INSTANTIATE_TEST_SUITE_P(Links, XDataHandles,
                         ::testing::Values(Link{"Layer", 0, "LAYER:BEAMS"}, Link{"Text", 1, "TEXT:梁 B1"},
                                           Link{"EntityWrittenEarlier", 2, "LWPOLYLINE:3"},
                                           Link{"NoObject", 3, "0"}),
                         [](const ::testing::TestParamInfo<Link>& i) { return std::string(i.param.name); });

// Save, open and save again: the second save is the first but for nothing.
TEST(XDataSave, SaveOfTheSaveIsTheSame) {
  const Made& m = made();
  if (!m.skip.empty()) GTEST_SKIP() << m.skip;
  ASSERT_TRUE(m.failure.empty()) << m.failure;
  EXPECT_EQ(readAll(m.dir / "saved.dxf"), readAll(m.dir / "again.dxf"));
}

TEST(XDataSave, AuditsCleanWithAnApplicationRecordForEachAndNothingSaid) {
  const Made& m = made();
  if (!m.skip.empty()) GTEST_SKIP() << m.skip;
  ASSERT_TRUE(m.failure.empty()) << m.failure;
  for (const std::string* report : {&m.report, &m.reportAgain}) {
    EXPECT_TRUE(hasLine(*report, "audit errors 0 fixes 0")) << *report;
    EXPECT_TRUE(hasLine(*report, "appid STEELTOOL yes")) << *report;
    EXPECT_TRUE(hasLine(*report, "appid REVIEW yes")) << *report;
    EXPECT_TRUE(hasLine(*report, "appid LINKS yes")) << *report;
  }
  EXPECT_TRUE(m.notes.empty()) << m.notes.front();
}

// The writer's own data (a dimension's ACAD overrides) and the kept data
// merge: every application once on each object, the kept ones after the
// object's own groups and before its attributes or vertices.
TEST(XDataSave, EachApplicationOnceOnEachObject) {
  const Made& m = made();
  if (!m.skip.empty()) GTEST_SKIP() << m.skip;
  ASSERT_TRUE(m.failure.empty()) << m.failure;
  for (const char* file : {"saved.dxf", "again.dxf"}) {
    std::map<std::string, int> kinds;
    for (const std::string& entry : appsByEntity(m.dir / file)) {
      const std::string kind = entry.substr(0, entry.find(':'));
      const std::string apps = entry.substr(entry.find(':') + 1);
      if (apps.empty()) continue;
      ++kinds[kind];
      std::istringstream in(apps);
      std::map<std::string, int> seen;
      for (std::string app; std::getline(in, app, ',');) EXPECT_EQ(++seen[app], 1) << file << ": " << entry;
      if (kind == "DIMENSION") {
        EXPECT_EQ(seen["ACAD"], 1) << file << ": " << entry;
      }
    }
    for (const char* kind : {"LINE", "LWPOLYLINE", "TEXT", "INSERT", "HATCH", "DIMENSION", "LAYER"})
      EXPECT_EQ(kinds[kind], 1) << file << ": " << kind;
  }
}

TEST(XDataRead, WhatIsLeftOutIsSaidAndTheRestKept) {
  const Made& m = made();
  if (!m.skip.empty()) GTEST_SKIP() << m.skip;
  ASSERT_TRUE(m.failure.empty()) << m.failure;
  for (const char* note : {"1 LINE: extended data of \"BIG\" left out: more than 16 KB",
                           "1 LINE: extended data of \"BROKEN\" left out: not well formed",
                           "1 LINE: extended data of \"SECOND\" left out: an object keeps at most 16 KB",
                           "1 VERTEX: extended data left out: the host keeps none for this kind",
                           "1 ATTRIB: extended data left out: the host keeps none for this kind"})
    EXPECT_NE(std::find(m.limitNotes.begin(), m.limitNotes.end(), note), m.limitNotes.end()) << note;
  // What fits is kept and saved: SMALL on the first two lines, FIRST on the third.
  std::vector<std::string> lines;
  for (const std::string& entry : appsByEntity(m.dir / "limits.dxf"))
    if (entry.rfind("LINE:", 0) == 0) lines.push_back(entry);
  EXPECT_EQ(lines, (std::vector<std::string>{"LINE:SMALL,", "LINE:SMALL,", "LINE:FIRST,"}));
}

// Extended data set by a caller: only well-formed data of at most 16 KB.
struct Refused {
  const char* name;
  XData data;
};

class XDataRefused : public CadTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(XDataRefused, EntityAndRecordRefuseIt) {
  Line line({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(line.setXData({{1001, "APP"}, {1070, "1"}}), Status::Ok);
  EXPECT_EQ(line.setXData(GetParam().data), Status::InvalidInput);
  EXPECT_EQ(line.xData(), (XData{{1001, "APP"}, {1070, "1"}}));
  LayerTableRecord layer;
  EXPECT_EQ(layer.setXData(GetParam().data), Status::InvalidInput);
  EXPECT_TRUE(layer.xData().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XDataRefused,
    ::testing::Values(Refused{"NoApplicationFirst", {{1000, "x"}}},
                      Refused{"EmptyApplicationName", {{1001, ""}, {1000, "x"}}},
                      Refused{"CodeBelowExtendedData", {{1001, "APP"}, {8, "0"}}},
                      Refused{"CodeAboveExtendedData", {{1001, "APP"}, {1072, "0"}}},
                      Refused{"BraceNotClosed", {{1001, "APP"}, {1002, "{"}}},
                      Refused{"BraceNotOpened", {{1001, "APP"}, {1002, "}"}}},
                      Refused{"BraceOtherText", {{1001, "APP"}, {1002, "("}}},
                      Refused{"BraceOpenAcrossApplications", {{1001, "A"}, {1002, "{"}, {1001, "B"}, {1002, "}"}}},
                      Refused{"Beyond16KB", {{1001, "APP"}, {1000, std::string(kMaxXDataBytes, 'x')}}}),
    [](const ::testing::TestParamInfo<Refused>& i) { return std::string(i.param.name); });

}  // namespace
