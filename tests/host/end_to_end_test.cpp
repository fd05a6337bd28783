// qbhost end to end: a copy of the bridge's release folders with the demo
// plug-in beside them, a script, and the drawing read back by an independent
// DXF reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "Startup.h"
#include "TestFolders.h"
#include "os/codepage.h"
#include "os/registry.h"

namespace fs = std::filesystem;

namespace {

using Outcome = qb_test::CommandResult;
// Every path and argument the tests hand to a command goes through this helper before it is joined
// into the command line.
const auto quote = qb_test::shellQuote;
const auto run = qb_test::runCommand;

// Uses the absolute interpreter path when it exists; otherwise the shell finds python3 on PATH.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Each test gets an install tree of its own: one Dunvale.so in each of R15.x and R16.x, the demo
// plug-in at the top, and a broken.so beside them that is plain text and not a library.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Everything a test writes goes under root_, which TearDown deletes.
    root_ = qb_test::runningTestFolder("qbhost_e2e");
    // A registry store of this test's own (qbhost inherits it), so that
    // tests running side by side do not share keys.
    setenv("QB_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    // The install folder has a Chinese name, so every --install path passed to qbhost contains
    // non-ASCII UTF-8 bytes.
    install_ = root_ / "安装";
    fs::create_directories(install_ / "R15.x");
    fs::create_directories(install_ / "R16.x");
    fs::copy_file(DUNVALE15_FILE, install_ / "R15.x" / "Dunvale.so");
    fs::copy_file(DUNVALE16_FILE, install_ / "R16.x" / "Dunvale.so");
    fs::copy_file(QB_DEMO_PLUGIN, install_ / "QbDemo.so");
    // The tests that pass --install still expect status 0 while this file is present.
    std::ofstream(install_ / "broken.so") << "not a library";
    // Runs after QB_REGISTRY_DIR is set, so it clears this test's own store. The host then sees
    // only the keys the test itself creates, as the Release tests do.
    os::RegistryKey::remove(os::RegistryRoot::machine, L"SOFTWARE");
  }
  void TearDown() override {
    // Clears the keys before the folder that holds the store is deleted.
    os::RegistryKey::remove(os::RegistryRoot::machine, L"SOFTWARE");
    fs::remove_all(root_);
  }
  // Binary mode keeps the bytes exactly as given, with no newline translation. Each call
  // overwrites the same test.scr.
  fs::path script(const std::string& text) {
    const fs::path file = root_ / "test.scr";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  // stderr is merged into stdout, so r.out holds the host's messages and errors together. args
  // must already be quoted.
  Outcome host(const std::string& args) { return run(quote(QBHOST_FILE) + " " + args + " 2>&1"); }

  fs::path root_, install_;
};

// Two runs of qbDemo. The first answers its point and text prompts with '>' lines. The second
// gives its point on the command line and answers only the text prompt.
const char kDemo[] =
    "qbDemo\n"
    "> point 0,0\n"
    "> string 门式钢架 GJ-1\n"
    "qbDemo 150,0\n"
    "> string 第二榀\n";

TEST_F(EndToEnd, DemoPluginAppendsEntitiesThatAnIndependentReaderFinds) {
  // The test does not create the out folder.
  const fs::path dxf = root_ / "out" / "demo.dxf", png = root_ / "out" / "demo.png";
  const Outcome r = host("--release 16 --install " + quote(install_.string()) + " --script " +
                     quote(script(kDemo).string()) + " --dxf " + quote(dxf.string()) + " --png " +
                     quote(png.string()));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("演示插件已加载"), std::string::npos) << r.out;
  // Each qbDemo run reports 8 entities, so the drawing should hold 16; the counts at the end add
  // up to that: 8 + 4 + 4.
  EXPECT_NE(r.out.find("门式钢架 GJ-1: 已绘制 8 个实体"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("第二榀: 已绘制 8 个实体"), std::string::npos) << r.out;

  std::ifstream picture(png, std::ios::binary);
  // The buffer is zeroed, so a missing or short file fails the comparison instead of reading
  // garbage. Bytes 1 to 3 of a PNG signature are the letters PNG.
  char signature[8] = {};
  picture.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");

  // ezdxf is optional. Without it, the host checks above have already run and the rest is skipped.
  if (run(python() + " -c 'import ezdxf' 2>/dev/null").status != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  // check_dxf.py prints one fact per line, such as "LAYER name" or "ENTITY kind layer text". The
  // searches below end in \n so that they match whole lines.
  const Outcome check = run(python() + " " + quote(QB_TEST_DATA "/check_dxf.py") + " " + quote(dxf.string()));
  ASSERT_EQ(check.status, 0) << check.out;
  const std::string& o = check.out;
  EXPECT_NE(o.find("CODEPAGE ANSI_936"), std::string::npos) << o;
  EXPECT_NE(o.find("LAYER 钢梁\n"), std::string::npos) << o;
  EXPECT_NE(o.find("LAYER 文字\n"), std::string::npos) << o;
  EXPECT_NE(o.find("STYLE qb_文字样式\n"), std::string::npos) << o;
  EXPECT_NE(o.find("ENTITY TEXT 文字 门式钢架 GJ-1\n"), std::string::npos) << o;
  EXPECT_NE(o.find("ENTITY TEXT 文字 第二榀\n"), std::string::npos) << o;
  // This text appears in neither script, so it comes from the plug-in itself.
  EXPECT_NE(o.find("ENTITY TEXT 文字 跨度 120，高度 60\n"), std::string::npos) << o;
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    // Restarting at p + 1 counts every occurrence, including overlapping ones.
    for (std::size_t p = o.find(what); p != std::string::npos; p = o.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("ENTITY LINE 钢梁"), 8u);
  EXPECT_EQ(count("ENTITY CIRCLE 钢梁"), 4u);
  EXPECT_EQ(count("ENTITY TEXT"), 4u);
}

// A text with characters GBK lacks, typed as a prompt answer and drawn by the
// plug-in, reaches the saved drawing as escapes that an independent reader
// shows as the characters typed; a typed escape stays those characters.
TEST_F(EndToEnd, CharactersGbkLacksReachTheDrawingAsThemselves) {
  const fs::path dxf = root_ / "out" / "western.dxf";
  // In the script the last word is a literal backslash followed by U+0041, typed by the user
  // rather than produced by the host.
  const Outcome r = host("--install " + quote(install_.string()) + " --script " +
                         quote(script("qbDemo\n> point 0,0\n> string Ø20 ±5° Müller 😀 \\U+0041\n").string()) +
                         " --dxf " + quote(dxf.string()));
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream drawing(dxf, std::ios::binary);
  // Reads the whole drawing as raw bytes so the escape can be searched for exactly as it is
  // stored.
  const std::string bytes((std::istreambuf_iterator<char>(drawing)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("\\U+00D820"), std::string::npos) << "Ø written as its escape";
  EXPECT_EQ(bytes.find("?20"), std::string::npos) << "never as '?'";

  if (run(python() + " -c 'import ezdxf' 2>/dev/null").status != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const Outcome check = run(python() + " " + quote(QB_TEST_DATA "/check_dxf.py") + " " + quote(dxf.string()));
  ASSERT_EQ(check.status, 0) << check.out;
  // The typed backslash sequence must come back as those same characters, not as the letter it
  // spells.
  EXPECT_NE(check.out.find("ENTITY TEXT 文字 Ø20 ±5° Müller 😀 \\U+0041\n"), std::string::npos) << check.out;
}

// Every file option takes and writes UTF-8 names as given: the script is
// read and the drawing, picture, transcript and picture folder land under
// exactly the Chinese names asked for.
TEST_F(EndToEnd, ChineseFileNamesAreUsedAsGiven) {
  // The names contain spaces as well as Chinese characters, so the quoting and the UTF-8 handling
  // are both exercised.
  const fs::path out = root_ / "输出 甲";
  const fs::path scriptFile = root_ / "脚本 门式钢架.scr";
  std::ofstream(scriptFile, std::ios::binary) << kDemo;
  const fs::path dxf = out / "图纸.dxf", png = out / "图纸.png", transcript = out / "记录.txt",
                 pictures = out / "对话框图片";
  const Outcome r = host("--release 16 --install " + quote(install_.string()) + " --script " +
                         quote(scriptFile.string()) + " --dxf " + quote(dxf.string()) + " --png " +
                         quote(png.string()) + " --transcript " + quote(transcript.string()) +
                         " --dialog-png " + quote(pictures.string()));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("第二榀: 已绘制 8 个实体"), std::string::npos) << "the script was read\n" << r.out;
  std::vector<std::string> names;
  // Byte order of the UTF-8 names puts 图 (E5 9B BE) before 对 (E5 AF B9) before 记 (E8 AE B0), which
  // gives the expected order below. The folder listing must hold exactly these four entries.
  for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"图纸.dxf", "图纸.png", "对话框图片", "记录.txt"}));
  std::ifstream drawing(dxf, std::ios::binary);
  const std::string dxfText((std::istreambuf_iterator<char>(drawing)), std::istreambuf_iterator<char>());
  EXPECT_NE(dxfText.find("ENTITIES"), std::string::npos) << "a DXF file";
  std::ifstream written(transcript, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("第二榀: 已绘制 8 个实体"), std::string::npos);
}

// The first qbDemo gets a real number where a point is asked for. The second gets its point, but
// the script ends before the text prompt. Neither draws anything.
TEST_F(EndToEnd, WrongKindOfAnswerAndExhaustedScriptCancelThePrompt) {
  const Outcome r = host("--install " + quote(install_.string()) + " --script " +
                     quote(script("qbDemo\n> real 3\nqbDemo\n> point 1,1\n").string()));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("已绘制"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cancel (script exhausted)"), std::string::npos) << r.out;
}

// No --install is given, so the bridge is found only through the demand-load key below. The
// expected R16.x path in the output shows which bridge was loaded.
TEST_F(EndToEnd, Release16LoadsTheBridgeOfItsDemandLoadKey) {
  os::RegistryKey app = *os::RegistryKey::create(
      os::RegistryRoot::machine,
      std::wstring(qbhost::kHostRootKey) + L"\\R16.2\\Product1\\Applications\\qbKestrum");
  app.set_number(L"LOADCTRLS", 2);
  // The path contains the Chinese install folder, converted from UTF-8 to the wide text the key
  // stores.
  app.set_text(L"LOADER", os::from_utf8((install_ / "R16.x" / "Dunvale.so").string()));
  const Outcome r = host("--release 16 --script " + quote(script("qbDemo 0,0\n> string 甲\n").string()));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("甲: 已绘制 8 个实体"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("R16.x/Dunvale.so"), std::string::npos) << r.out;
}

TEST_F(EndToEnd, Release15LoadsTheBridgeOfItsStartupList) {
  const fs::path hostFolder = root_ / "host15";
  fs::create_directories(hostFolder);
  os::RegistryKey product = *os::RegistryKey::create(
      os::RegistryRoot::machine, std::wstring(qbhost::kHostRootKey) + L"\\R15.0\\Product1");
  product.set_text(L"ProductName", L"host 15");
  // AcadLocation ends in a slash, and the host looks for acad.rx in that folder.
  product.set_text(L"AcadLocation", os::from_utf8(hostFolder.string()) + L"/");
  // The startup list holds the bridge path in GBK after an empty first line, and the run must
  // still find it.
  std::ofstream(hostFolder / "acad.rx", std::ios::binary)
      << "\n" << os::to_gbk(os::from_utf8((install_ / "R15.x" / "Dunvale.so").string()));
  const Outcome r = host("--release 15 --script " + quote(script("qbDemo 0,0\n> string 乙\nQBMenu\n").string()));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("乙: 已绘制 8 个实体"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("R15.x/Dunvale.so"), std::string::npos) << r.out;
}

// The first qbDemoAsk is answered by the scripted "msgbox no". The second has no scripted answer
// left and takes its default.
TEST_F(EndToEnd, MessageBoxesTakeTheScriptedAnswerOrTheirDefault) {
  const Outcome r = host("--install " + quote(install_.string()) + " --script " +
                         quote(script("qbDemoAsk\nmsgbox no\nqbDemoAsk\n").string()));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("messagebox: [提示] 继续绘制吗？ -> 7"), std::string::npos) << r.out;
  const std::size_t first = r.out.find("回答: 7");
  ASSERT_NE(first, std::string::npos) << r.out;
  // The second answer is searched for after the first, so the order of the two runs is checked
  // too.
  EXPECT_NE(r.out.find("回答: 6", first), std::string::npos) << r.out;
}

TEST_F(EndToEnd, MissingBridgeIsReported) {
  // Only a bridge path that does not exist is given; the run must end with status 1 and say it
  // cannot load the bridge.
  const Outcome r = host("--bridge " + quote((root_ / "none.so").string()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("cannot load"), std::string::npos) << r.out;
}

}  // namespace
