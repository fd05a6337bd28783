// One installer at a time in an install folder: while another holds the
// folder, a second install or uninstall says so and changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <ostream>

#include "FileBytes.h"
#include "InstallerFixture.h"
#include "os/codepage.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

// Every file below the folders, with its bytes.
std::map<std::string, std::string> snapshot(const std::vector<fs::path>& folders) {
  std::map<std::string, std::string> seen;
  for (const fs::path& folder : folders) {
    if (!fs::exists(folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      seen[e.path().string()] = e.is_regular_file() ? qb_test::readBytes(e.path()) : "/";
  }
  return seen;
}

struct LockCase {
  const char* label;
  bool installedBefore;  // the second run is then the uninstaller
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.label; }

class FolderLocks : public InstallerTest, public ::testing::WithParamInterface<LockCase> {
 protected:
  // Holds the folder as another installer's worker would (the lock belongs
  // to this open file, as it would to the other process).
  void holdFolder(const fs::path& folder) {
    held_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held_, 0);
    ASSERT_EQ(::flock(held_, LOCK_EX | LOCK_NB), 0);
  }
  void release() {
    if (held_ >= 0) ::close(held_);
    held_ = -1;
  }
  void TearDown() override {
    release();
    InstallerTest::TearDown();
  }
  int held_ = -1;
};

TEST_P(FolderLocks, ASecondRunChangesNothingWhileTheFolderIsHeld) {
  addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
  addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  spit(hosts_ / "ACAD-1" / "acad.rx", "/opt/other/app.so\n");
  writeToolboxPayload();
  const fs::path folder = root_ / "inst";
  if (GetParam().installedBefore) {
    script(installActions(folder, {0, 1}));
    script({L"click 完成"});
    ASSERT_EQ(runInstaller(), kestrum::RunResult::installed);
  }
  spit(folder / "good.txt", "the user's");
  spit(folder / "Morvask.so", "the first installer's");
  const auto before = snapshot({folder, hosts_, root_ / "registry"});
  holdFolder(folder);

  const std::vector<std::wstring> again =
      GetParam().installedBefore ? std::vector<std::wstring>{L"click 卸载", L"click 取消"} : installActions(folder, {0, 1});
  script(again);
  if (!GetParam().installedBefore) script({L"end"});
  EXPECT_EQ(runInstaller(),
            GetParam().installedBefore ? kestrum::RunResult::stopped : kestrum::RunResult::installFailed);
  EXPECT_TRUE(shown(L"另一个安装或卸载程序正在使用安装文件夹:\n" + wide(folder) + L"/"))
      << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(snapshot({folder, hosts_, root_ / "registry"}), before);

  // Once the other one is done, the same run works.
  release();
  ui::scriptedUser().clear();
  script(again);
  if (GetParam().installedBefore) {
    EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
    EXPECT_FALSE(fs::exists(folder / "R16.x"));
  } else {
    script({L"click 完成"});
    EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
    EXPECT_EQ(slurp(folder / "Morvask.so"), "library");
  }
  EXPECT_EQ(slurp(folder / "good.txt"), "the user's");
}

INSTANTIATE_TEST_SUITE_P(Installer, FolderLocks,
                         ::testing::Values(LockCase{"Install", false}, LockCase{"Uninstall", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
