// qbhost starting from a user's drawing (--open): a drawing made by another
// program (ezdxf, R2018, Chinese and Western texts) is sliced and worked on
// by a tool command over a copy of the install tree, saved, and read back by
// that program with every text as it was; an unreadable drawing ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommandRun.h"
#include "FileBytes.h"
#include "InstallTreeCopy.h"
#include "TestFolders.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

const auto quote = qb_test::shellQuote;

std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

bool haveEzdxf() { return qb_test::runCommand(python() + " -c 'import ezdxf' 2>/dev/null").status == 0; }

// UTF-16LE bytes of a text, as the slice files hold it.
std::string utf16(const std::wstring& text) {
  std::string bytes;
  for (char16_t u : os::to_utf16(text)) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

class OpenDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = qb_test::runningTestFolder("qbhost_open");
    setenv("QB_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    setenv("QB_CONFIG_DIR", (root_ / "config").c_str(), 1);
    install_ = root_ / "安装";
    qb_test::copyInstallTree(install_);
  }
  void TearDown() override { fs::remove_all(root_); }

  qb_test::CommandResult host(const std::string& args, const std::string& script) {
    const fs::path file = root_ / "test.scr";
    std::ofstream(file, std::ios::binary) << script;
    return qb_test::runCommand(quote(QBHOST_FILE) + " --release 16 --install " + quote(install_.string()) +
                               " --script " + quote(file.string()) + " " + args + " 2>&1");
  }

  fs::path root_, install_;
};

TEST_F(OpenDrawing, AnotherProgramsDrawingIsSlicedWorkedOnAndSavedWithEveryText) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const fs::path drawing = root_ / "user.dxf", saved = root_ / "out" / "saved.dxf", slices = root_ / "slices";
  fs::create_directories(slices);
  ASSERT_EQ(qb_test::runCommand(python() + " " + quote(QB_TEST_DATA "/make_user_drawing.py") + " " +
                                quote(drawing.string()))
                .status,
            0);
  // A new slice whose bar layers are 4 and the drawing's 钢梁 (chosen from
  // the layers the dialog lists), then the statistics of the two texts.
  const qb_test::CommandResult r = host(
      "--open " + quote(drawing.string()) + " --dxf " + quote(saved.string()),
      "qbSkarnet\n"
      "dialog [7000] type 7001 4;\n"
      "dialog [7000] choose 7000 钢梁\n"
      "dialog [7000] type 7005 " + slices.string() + "\n"
      "dialog [7000] ok\n"
      "> select window -10,-10 200,60\n"
      "qbTextStatistics\n"
      "> select window -10,95 200,130\n"
      "> point 300,100\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(qb_test::readBytes(slices / "1.txt").substr(0, 10), utf16(L"4;钢梁;"));
  const std::string bars = qb_test::readBytes(slices / "bar.1");
  EXPECT_NE(bars.find(utf16(L"12")), std::string::npos);
  EXPECT_NE(bars.find(utf16(L"34")), std::string::npos);

  const qb_test::CommandResult check =
      qb_test::runCommand(python() + " " + quote(QB_TEST_DATA "/check_dxf.py") + " " + quote(saved.string()));
  ASSERT_EQ(check.status, 0) << check.out;
  for (const char* line : {"ENTITY TEXT 文字 钢梁 Ø20 ±5° Müller\n", "ENTITY TEXT 文字 Träger 第二跨 €\n",
                           "ENTITY TEXT 4 12\n", "ENTITY TEXT 钢梁 34\n", "ENTITY MTEXT 文字 柱脚 Ø30\n",
                           "LAYER 钢梁\n", "CODEPAGE ANSI_936\n"})
    EXPECT_NE(check.out.find(line), std::string::npos) << line << check.out;
  // The statistics lines name both texts, with their counts.
  EXPECT_NE(check.out.find("钢梁 Ø20 ±5° Müller:1\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("Träger 第二跨 €:1\n"), std::string::npos) << check.out;
}

// A drawing of nested blocks, each inserting the one below twice (ezdxf's,
// 2^24 lines when expanded), is pictured; that its picture was cut at the
// bound is said once on standard error, and the run succeeds.
TEST_F(OpenDrawing, NestedBlocksArePicturedAndTheirCutIsSaid) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  ASSERT_EQ(qb_test::runCommand(python() + " " + quote(QB_SOURCE_DIR "/tests/cad/data/make_picture_drawings.py") +
                                " " + quote(root_.string()) + " 24")
                .status,
            0);
  const fs::path png = root_ / "nested.png";
  const qb_test::CommandResult r =
      host("--open " + quote((root_ / "nested_lines.dxf").string()) + " --png " + quote(png.string()), "");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string said =
      "block \"N14\": its picture was cut at 50000 drawing operations; the nested blocks beyond are drawn as "
      "their boxes\n";
  const std::size_t at = r.out.find(said);
  EXPECT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(said, at + 1), std::string::npos) << r.out;
  EXPECT_GT(qb_test::readBytes(png).size(), 0u);
}

TEST_F(OpenDrawing, AnUnreadableDrawingEndsTheRunWithAClearMessage) {
  const fs::path damaged = root_ / "damaged.dxf";
  std::ofstream(damaged, std::ios::binary) << "  0\nSECTION\nnot a code\n";
  struct Case {
    fs::path file;
    const char* says;
  };
  for (const Case& c : {Case{damaged, "line 3 is not a group code"}, Case{root_ / "missing.dxf", "the file cannot be opened"}}) {
    SCOPED_TRACE(c.file.string());
    const qb_test::CommandResult r = host("--open " + quote(c.file.string()), "qbTextStatistics\n> cancel\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("qbhost: cannot open " + c.file.string() + ": " + c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("discipline error"), std::string::npos) << r.out;
  }
}

// What the read left out is said on opening; the rest is worked on and saved
// with the kinds the host keeps as they came. A folder is named as one; a
// save that fails says why.
TEST_F(OpenDrawing, WhatIsLeftOutOrFailsIsSaidWithItsReason) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  ASSERT_EQ(qb_test::runCommand(python() + " " + quote(QB_SOURCE_DIR "/tests/cad/data/make_kept_drawings.py") + " " +
                                quote(root_.string()))
                .status,
            0);
  const fs::path saved = root_ / "saved.dxf";
  qb_test::CommandResult r = host("--open " + quote((root_ / "long_text.dxf").string()) + " --dxf " +
                                      quote(saved.string()),
                                  "qbTextStatistics\n> cancel\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("qbhost: " + (root_ / "long_text.dxf").string() +
                       ": 1 INSERT left out: the block \"MISSING\" is not in the file\n"),
            std::string::npos)
      << r.out;

  r = host("--open " + quote((root_ / "unmodelled.dxf").string()) + " --dxf " + quote(saved.string()),
           "qbTextStatistics\n> cancel\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("left out"), std::string::npos) << r.out;
  const qb_test::CommandResult check =
      qb_test::runCommand(python() + " " + quote(QB_TEST_DATA "/check_dxf.py") + " " + quote(saved.string()));
  ASSERT_EQ(check.status, 0) << check.out;
  for (const char* kind : {"SOLID", "TRACE", "MLINE", "WIPEOUT", "TOLERANCE", "INSERT"})
    EXPECT_NE(check.out.find(std::string("ENTITY ") + kind + " 0\n"), std::string::npos) << kind << check.out;

  // Paper space and an anonymous block are kept (no insert of it is said to
  // miss its block); the entities of a second layout are said to be left out.
  r = host("--open " + quote((root_ / "spaces.dxf").string()) + " --dxf " + quote(saved.string()),
           "qbTextStatistics\n> cancel\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("qbhost: " + (root_ / "spaces.dxf").string() +
                       ": 2 entities of the layout block \"*Paper_Space0\" left out: the drawing keeps model "
                       "space and one paper space\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("INSERT left out"), std::string::npos) << r.out;

  r = host("--open " + quote(root_.string()), "qbTextStatistics\n> cancel\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("qbhost: cannot open " + root_.string() + ": it is a folder, not a file\n"), std::string::npos)
      << r.out;

  // A full disk: writes beyond 64 KiB fail (the signal that would end the
  // program is ignored, as the host's child inherits).
  const fs::path full = root_ / "full.dxf";
  r = qb_test::runCommand("trap '' XFSZ; ulimit -f 64; " + quote(QBHOST_FILE) + " --release 16 --install " +
                          quote(install_.string()) + " --open " + quote((root_ / "long_text.dxf").string()) +
                          " --dxf " + quote(full.string()) + " 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("qbhost: cannot save " + full.string() + ": File too large\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(full));
}

// Other applications' extended data on a drawing's objects is saved as it
// came (ezdxf finds it); what cannot be kept is said on opening.
TEST_F(OpenDrawing, OtherApplicationsExtendedDataIsSavedOrSaidToBeLeftOut) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  ASSERT_EQ(qb_test::runCommand(python() + " " + quote(QB_SOURCE_DIR "/tests/cad/data/make_xdata_drawings.py") +
                                " " + quote(root_.string()))
                .status,
            0);
  const fs::path drawing = root_ / "xdata.dxf", saved = root_ / "saved.dxf", report = root_ / "report.txt";
  qb_test::CommandResult r =
      host("--open " + quote(drawing.string()) + " --dxf " + quote(saved.string()), "qbTextStatistics\n> cancel\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("left out"), std::string::npos) << r.out;
  const qb_test::CommandResult check =
      qb_test::runCommand(python() + " " + quote(QB_SOURCE_DIR "/tests/cad/data/ezdxf_xdata_report.py") + " " +
                          quote(report.string()) + " " + quote(drawing.string()) + " " + quote(saved.string()));
  ASSERT_EQ(check.status, 0) << check.out;
  const std::string facts = qb_test::readBytes(report);
  EXPECT_NE(facts.find("audit errors 0 fixes 0\n"), std::string::npos) << facts;
  for (const char* kind : {"LINE", "LWPOLYLINE", "TEXT", "INSERT", "HATCH", "DIMENSION", "LAYER"})
    for (const char* app : {"STEELTOOL", "REVIEW"})
      EXPECT_NE(facts.find(std::string(kind) + " " + app + " same\n"), std::string::npos) << kind << " " << app << "\n"
                                                                                       << facts;

  r = host("--open " + quote((root_ / "xdata_limits.dxf").string()) + " --dxf " + quote(saved.string()),
           "qbTextStatistics\n> cancel\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("qbhost: " + (root_ / "xdata_limits.dxf").string() +
                       ": 1 LINE: extended data of \"BIG\" left out: more than 16 KB\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(": 1 VERTEX: extended data left out: the host keeps none for this kind\n"), std::string::npos)
      << r.out;
}

// A user's drawings opened with qbhost and saved: a mirrored detail, a
// title block with multi-line attributes, xrefs, colours, a toleranced
// dimension (tests/cad/data/make_kind_drawings.py) come back as ezdxf read
// them (every attribute it reports; tests/cad/data/ezdxf_as_read_report.py);
// what the host does not keep is named on standard error, once for each
// kind and drawing.
TEST_F(OpenDrawing, AUsersDrawingsAreSavedAsReadOrSayWhatIsNotKept) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  ASSERT_EQ(qb_test::runCommand(python() + " " + quote(QB_SOURCE_DIR "/tests/cad/data/make_kind_drawings.py") + " " +
                                quote(root_.string()))
                .status,
            0);
  const struct {
    const char* name;
    const char* said;  // what standard error names ("" nothing)
  } drawings[] = {{"mirrored_insert", ""},
                  {"title_block", ""},
                  {"colours", ""},
                  {"dimension_tolerance", ""},
                  {"xrefs", "2 external references kept as their paths: the host does not load the drawings they name"},
                  {"header_nul", "header variable $QB\\0NOTE left out: its name holds a NUL byte"}};
  for (const auto& d : drawings) {
    SCOPED_TRACE(d.name);
    const fs::path drawing = root_ / (std::string(d.name) + ".dxf"), saved = root_ / "saved.dxf";
    const qb_test::CommandResult r = qb_test::runCommand(quote(QBHOST_FILE) + " --open " + quote(drawing.string()) +
                                                         " --dxf " + quote(saved.string()) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string note = "qbhost: " + drawing.string() + ": ";
    if (*d.said) {
      const std::size_t at = r.out.find(note + d.said + "\n");
      EXPECT_NE(at, std::string::npos) << r.out;
      EXPECT_EQ(r.out.find(note, at + 1), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find(note), std::string::npos) << r.out;
    }
    const fs::path report = root_ / "report.txt";
    const qb_test::CommandResult check = qb_test::runCommand(
        python() + " " + quote(QB_SOURCE_DIR "/tests/cad/data/ezdxf_as_read_report.py") + " " +
        quote(report.string()) + " " + quote(drawing.string()) + " " + quote(saved.string()) + " " +
        quote(std::string(d.name) == "dimension_tolerance" ? "actual_measurement,line_spacing_factor,text_midpoint" : ""));
    ASSERT_EQ(check.status, 0) << check.out;
    const std::string facts = qb_test::readBytes(report);
    EXPECT_NE(facts.find("AUDIT 0 0\n"), std::string::npos) << facts;
    EXPECT_EQ(facts.find("DIFF "), std::string::npos) << facts;
  }
}

}  // namespace
