// The fifteen commands from qbhost scripts over an install folder holding the
// bridge, Skarnet and its libraries, and a fixture plug-in that draws the
// test drawings. Drawings, dialogs and files are kept under
// e2e-out/<test>/ in the build folder to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommandRun.h"
#include "FileBytes.h"
#include "SliceFiles.h"
#include "TestFolders.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

// Quotes one argument for the shell command line.
const auto quote = qb_test::shellQuote;

// Reads a whole file as bytes.
const auto readAll = qb_test::readBytes;

// Gives each test a fresh install folder, a slices folder, and an output folder that is kept after
// the test.
class EndToEnd : public ::testing::Test {
 protected:
  // Dunvale16 is copied as R16.x/Dunvale.so and the other four libraries go at the top of the
  // install folder. The output folder is emptied first so files from an earlier run cannot pass a
  // check. QB_REGISTRY_DIR is pointed into root_, and its previous value is saved for TearDown.
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = qb_test::runningTestFolder("skarnet_e2e");
    install_ = root_ / "安装";
    fs::create_directories(install_ / "R16.x");
    fs::copy_file(DUNVALE16_FILE, install_ / "R16.x" / "Dunvale.so");
    for (const char* file : {SKARNET_FILE, ZANTHOR_FILE, MORVASK_FILE, FIXTURE_PLUGIN})
      fs::copy_file(file, install_ / fs::path(file).filename());
    slices_ = root_ / "分片";
    fs::create_directories(slices_);
    out_ = fs::current_path() / "e2e-out" / name;
    fs::remove_all(out_);
    fs::create_directories(out_);
    if (const char* previous = getenv("QB_REGISTRY_DIR")) previousRegistry_ = previous;
    setenv("QB_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
  }
  // Restores or unsets QB_REGISTRY_DIR before root_ is removed; out_ lies under the current path
  // and is left in place.
  void TearDown() override {
    // The test process keeps its own registry store; nothing of it is left
    // in the removed folder.
    if (previousRegistry_.empty()) unsetenv("QB_REGISTRY_DIR");
    else setenv("QB_REGISTRY_DIR", previousRegistry_.c_str(), 1);
    fs::remove_all(root_);
  }

  // Runs the script; the transcript (stdout and stderr).
  std::string host(const std::string& script) {
    const fs::path file = root_ / "test.scr";
    // Written in binary mode so qbhost reads the script's bytes exactly as given.
    std::ofstream(file, std::ios::binary) << script;
    // Every path is quoted, and 2>&1 merges stderr into the captured transcript.
    const std::string command = quote(QBHOST_FILE) + " --install " + quote(install_.string()) + " --script " +
                                quote(file.string()) + " --dxf " + quote((out_ / "drawing.dxf").string()) +
                                " --png " + quote((out_ / "drawing.png").string()) + " --dialog-png " +
                                quote((out_ / "dialogs").string()) + " 2>&1";
    const qb_test::CommandResult run = qb_test::runCommand(command);
    const std::string& out = run.out;
    // Kept for the test's status checks; it stays −1 if host is never called.
    status_ = run.status;
    std::ofstream(out_ / "transcript.txt", std::ios::binary) << out;
    return out;
  }
  static bool has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

  fs::path root_, install_, slices_, out_;
  std::string previousRegistry_;
  int status_ = -1;
};

TEST_F(EndToEnd, SliceRecordedCountedAndItsSpheresCopied) {
  const std::string folder = slices_.string();
  // Draws the frame, records slice 1 in the new-slice dialog, processes bars and then spheres. The
  // expectations check name.txt, the layer file, the bar and sphere number records, and the bar
  // report against the stored data file.
  const std::string out = host(
      "qbFixtureFrame\n"
      "qbSkarnet\n"
      "dialog [7000] choose 7000 14\n"
      "dialog [7000] type 7001 4;5;6;\n"
      "dialog [7000] type 7005 " + folder + "\n"
      "dialog [7000] ok\n"
      "> select window -1000,-1000 10000,6000\n"
      "qbBarProcess\n"
      "dialog [网架分片工具：杆处理] ok\n"
      "> select window 19000,40000 80000,51000\n"
      "msgbox ok\n"
      "qbSphereProecess\n"
      "dialog ok\n"
      "> select window -3000,-21000 30000,-11000\n"
      "> point 0,-50000\n");
  EXPECT_EQ(status_, 0) << out;
  EXPECT_EQ(readAll(slices_ / "name.txt"), skarnet::nameFileBytes(L"1"));
  EXPECT_EQ(readAll(slices_ / "1.txt"), skarnet::layerFileBytes(L"4;5;6;", L"7;8;"));
  EXPECT_EQ(skarnet::numberRecords(readAll(slices_ / "bar.1")),
            (std::vector<std::wstring>{L"1", L"2", L"3", L"10", L"9", L"1", L"12345678901234567890123456789", L""}));
  EXPECT_EQ(skarnet::numberRecords(readAll(slices_ / "sphere.1")), (std::vector<std::wstring>{L"7", L"15", L"7"}));
  EXPECT_EQ(readAll(slices_ / "1_bar.txt"), readAll(fs::path(QB_TEST_DATA) / "frame_1_bar.txt"));
  EXPECT_TRUE(has(out, "messagebox: [Skarnet] 处理结果已保存：" + folder + "/1_bar.txt")) << out;
  EXPECT_TRUE(has(out, "[网架分片工具：杆处理#7001] end 1")) << out;
  for (const char* file : {"001_7000_网架分片工具：新建分片.png", "002_7001_网架分片工具：杆处理.png",
                           "003_7001_网架分片工具：球处理.png"})
    EXPECT_TRUE(fs::exists(out_ / "dialogs" / file)) << file;
  const std::string dxf = readAll(out_ / "drawing.dxf");
  // If from_gbk gives an empty text, an empty string is searched, so the check fails instead of
  // converting nothing.
  EXPECT_TRUE(has(os::from_gbk(dxf) == L"" ? "" : os::to_utf8(os::from_gbk(dxf)), "该球数量= 2"));
}

TEST_F(EndToEnd, ModelLoadedQueriedAndTabulated) {
  const std::string grid = (fs::path(QB_TEST_DATA) / "grid.txt").string();
  // Loads grid.txt, asks about the node at 1000,1000 (number 5) and one bar, then outputs tables
  // named 网架1 with scale 25 and 10 lines per table. ScalePara.xml in the install folder must hold
  // that scale and that line count.
  const std::string out = host(
      "qbLoad3D3S\n"
      "dialog path " + grid + "\n"
      "qbGetNodeInfo\n"
      "> point 1000,1000,0\n"
      "qbGetSingleBarInfo\n"
      "> select window -10,-10 1010,10\n"
      "qbGetPartInfo\n"
      "> select all\n"
      "qbOutputTables\n"
      "> string 网架1\n"
      "> real 25\n"
      "> int 10\n"
      "> point 0,-4000\n"
      "> point 3000,-4000\n"
      "> point -2000,-6500\n"
      "> point 3000,-6500\n");
  EXPECT_EQ(status_, 0) << out;
  EXPECT_TRUE(has(out, "messagebox: [杆件查询] 节点编号：5")) << out;
  EXPECT_TRUE(has(out, "截面名称:热钢管60x3.5")) << out;
  const std::string xml = readAll(install_ / "ScalePara.xml");
  EXPECT_TRUE(has(xml, "drawingScale=\"25\"")) << xml;
  EXPECT_TRUE(has(xml, "<tablelines>10</tablelines>")) << xml;
  const std::string dxf = os::to_utf8(os::from_gbk(readAll(out_ / "drawing.dxf")));
  for (const char* text : {"网架1节点编号图", "网架1杆件编号图", "网架1节点坐标表", "网架1杆件截面表", "圆管60x3.5"})
    EXPECT_TRUE(has(dxf, text)) << text;
}

TEST_F(EndToEnd, TableColumnCommands) {
  // The total of column 3 gives 6.5. Multiplying column 2 by 2 gives 12.4×2 = 24.8 → "25" and
  // −2.7×2 = −5.4 → "−5". Deleting column 1 removes its header "编号".
  const std::string out = host(
      "qbFixtureTable\n"
      "qbTableColumnTotal\n"
      "> select window 2900,-60500 4600,-62100\n"
      "> point 5000,-61000\n"
      "qbTableColumnCompute\n"
      "> select window 1400,-60100 3100,-62100\n"
      "> keyword M\n"
      "> real 2\n"
      "qbTableColumnDel\n"
      "> select window -100,-59900 4600,-62100\n"
      "> int 1\n");
  EXPECT_EQ(status_, 0) << out;
  const std::string dxf = os::to_utf8(os::from_gbk(readAll(out_ / "drawing.dxf")));
  for (const char* text : {"6.5", "25", "-5"}) EXPECT_TRUE(has(dxf, text)) << text;
  EXPECT_FALSE(has(dxf, "编号")) << "column 1 deleted";
}

TEST_F(EndToEnd, BoltAngles) {
  const std::string out = host(
      "qbFixtureBolts\n"
      "qbBoltAngle\n"
      "> select all\n");
  EXPECT_EQ(status_, 0) << out;
  const std::string dxf = os::to_utf8(os::from_gbk(readAll(out_ / "drawing.dxf")));
  for (const char* text : {"0%%d", "270%%d", "180%%d", "90%%d"}) EXPECT_TRUE(has(dxf, text)) << text;
}

TEST_F(EndToEnd, Braces) {
  const std::string out = host(
      "qbFixtureChords\n"
      "qbGenerateBraces\n"
      "> select window -1,99999 2001,102001\n"
      "> select crossing 2900,102900 3400,103100\n"
      "qbBraces\n"
      "> select window 4999,99999 7001,102001\n"
      "> real 800\n"
      "> keyword U\n");
  EXPECT_EQ(status_, 0) << out;
  std::size_t lines = 0;
  const std::string dxf = readAll(out_ / "drawing.dxf");
  // Counts LINE entities in the DXF: two chord grids of 16 lines each, 16 joining lines and 16
  // pyramid lines.
  for (std::size_t p = dxf.find("\nLINE\n"); p != std::string::npos; p = dxf.find("\nLINE\n", p + 1)) ++lines;
  EXPECT_EQ(lines, 2u * 16u + 16u + 16u);  // two chord grids, joined nodes, pyramids
}

TEST_F(EndToEnd, ViewDiagnostic) {
  // Only the view command runs; its printed vectors and matrix are matched in the transcript, and
  // the drawing must hold at least one line.
  const std::string out = host("testX\n");
  EXPECT_EQ(status_, 0) << out;
  EXPECT_TRUE(has(out, "hVec:1.000000 0.000000 0.000000\nprint: \nvecUP:0.000000 1.000000 0.000000")) << out;
  EXPECT_TRUE(has(out, "Matrix current:1.000000")) << out;
  EXPECT_TRUE(has(out, "ori:1.000000 1.000000 1.000000")) << out;
  EXPECT_TRUE(has(out, "test vec:2.000000 2.000000 0.000000")) << out;
  EXPECT_TRUE(has(readAll(out_ / "drawing.dxf"), "\nLINE\n"));
}

}  // namespace
