// qbShowSectionDlg in qbhost over the install tree, as a user runs it: two
// starts sharing one documents folder and one registry store.
#include <gtest/gtest.h>

#include <string>

#include "CommandRun.h"
#include "FileBytes.h"
#include "InstallTreeCopy.h"
#include "StdSectionsTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct HostRun {
  int status = -1;
  std::string transcript;
};

// A copy of the install tree under the run's folder: the plug-ins write
// beside themselves at start-up (module archives), and the tree the build
// laid out stays as the installer packs it.
fs::path installCopy(const fs::path& root) {
  const fs::path copy = root / "install";
  if (!fs::exists(copy)) qb_test::copyInstallTree(copy);
  return copy;
}

HostRun runHost(const fs::path& root, int release, const std::string& script, const fs::path& pictures) {
  using qb_test::shellQuote;
  const std::string install = installCopy(root).string();
  const qb_test::CommandResult run = qb_test::runCommand(
      qb_test::hostEnvironment(root) + shellQuote(QBHOST_FILE) + " --release " + std::to_string(release) +
      " --install " + shellQuote(install) + " --script " + shellQuote(QB_TEST_DATA "/" + script) + " --dialog-png " +
      shellQuote(pictures.string()) + " 2>&1");
  return {run.status, run.out};
}

const auto readFile = qb_test::readBytes;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class EndToEnd : public ::testing::TestWithParam<int> {};

// Release 16 frees the library right after the unload message, release 15 at
// the end of the process: both keep the user's sections.
TEST_P(EndToEnd, UserSectionIsSavedAtUnloadAndReadBackAtTheNextStart) {
  const int release = GetParam();
  const fs::path root = rostemi_test::scratchFolder("host_runs");
  const fs::path library = root / "shell" / "Documents" / "QuorbelInfo" / "Sections" / "截面库_自定义.xml";

  const HostRun first = runHost(root, release, "first_start.scr", root / "pictures1");
  ASSERT_EQ(first.status, 0) << first.transcript;
  EXPECT_FALSE(has(first.transcript, "script error")) << first.transcript;
  EXPECT_TRUE(has(first.transcript, "[截面特性#2002] open")) << first.transcript;
  EXPECT_TRUE(has(first.transcript, "输入终点:")) << first.transcript;
  EXPECT_TRUE(has(first.transcript, "选择曲线:")) << first.transcript;
  EXPECT_FALSE(has(first.transcript, "形成实体失败")) << first.transcript;
  EXPECT_TRUE(has(readFile(library), "name=\"60x120\"")) << readFile(library);
  EXPECT_TRUE(fs::exists(root / "pictures1" / "002_2002_截面特性.png"));

  const HostRun next = runHost(root, release, "next_start.scr", root / "pictures2");
  ASSERT_EQ(next.status, 0) << next.transcript;
  // Choosing 60x120 works only when the section was read back.
  EXPECT_FALSE(has(next.transcript, "script error")) << next.transcript;
  EXPECT_FALSE(has(readFile(library), "60x120")) << readFile(library);
}

INSTANTIATE_TEST_SUITE_P(Releases, EndToEnd, ::testing::Values(15, 16),
                         [](const auto& info) { return "Release" + std::to_string(info.param); });

// A damaged custom library is named at start-up and again at "+"; it is left
// byte for byte, and the section added goes to the side file named.
TEST_P(EndToEnd, DamagedCustomLibraryIsToldAndKept) {
  const int release = GetParam();
  const fs::path root = rostemi_test::scratchFolder("host_damaged");
  const fs::path sections = root / "shell" / "Documents" / "QuorbelInfo" / "Sections";
  const fs::path library = sections / "截面库_自定义.xml";
  const std::string damaged = "<自定义><矩形><section name='mine' type='矩形'><b>1</b>";
  fs::create_directories(sections);
  qb_test::writeBytes(library, damaged);

  const HostRun run = runHost(root, release, "damaged_library.scr", root / "pictures");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_FALSE(has(run.transcript, "script error")) << run.transcript;
  std::size_t told = 0;
  for (std::size_t at = run.transcript.find("无法读取（文件已损坏"); at != std::string::npos;
       at = run.transcript.find("无法读取（文件已损坏", at + 1))
    ++told;
  EXPECT_EQ(told, 2u) << "at start-up and at +: " << run.transcript;
  EXPECT_TRUE(has(run.transcript, "截面库_自定义_新增.xml")) << run.transcript;
  EXPECT_EQ(readFile(library), damaged);
  EXPECT_TRUE(has(readFile(sections / "截面库_自定义_新增.xml"), "name=\"70x140\""));
}

// A custom library in a layout of its own (sections directly under the root,
// a value with its unit) that a run only looked at is left byte for byte
// at unload.
TEST_P(EndToEnd, ACustomLibraryOnlyLookedAtIsLeftAsItWas) {
  const int release = GetParam();
  const fs::path root = rostemi_test::scratchFolder("host_look_only");
  const fs::path sections = root / "shell" / "Documents" / "QuorbelInfo" / "Sections";
  const std::string mine = readFile(fs::path(QB_TEST_DATA) / "custom_under_root.xml");
  fs::create_directories(sections);
  qb_test::writeBytes(sections / "截面库_自定义.xml", mine);

  const HostRun run = runHost(root, release, "look_only.scr", root / "pictures");
  ASSERT_EQ(run.status, 0) << run.transcript;
  EXPECT_FALSE(has(run.transcript, "script error")) << run.transcript;
  EXPECT_EQ(readFile(sections / "截面库_自定义.xml"), mine);
  EXPECT_FALSE(fs::exists(sections / "截面库_自定义_新增.xml"));
}
