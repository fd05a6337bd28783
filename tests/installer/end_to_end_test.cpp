// From install to drawing: Kestrum installs the built payload for a fake
// host of each release registered in a temporary registry store, qbhost
// starts from that registration alone and runs a command of the bridge;
// Kestrum's uninstaller then takes it all away again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "CommandRun.h"
#include "InstallerFixture.h"
#include "os/codepage.h"
#include "os/registry.h"

namespace {

using Outcome = qb_test::CommandResult;
const auto quote = qb_test::shellQuote;

// The command's output with its error output.
Outcome run(const std::string& command) { return qb_test::runCommand(command + " 2>&1"); }

class EndToEnd : public InstallerTest {
 protected:
  Outcome kestrum(const std::string& scriptText) {
    spit(root_ / "kestrum.scr", scriptText);
    return run(quote(KESTRUM_FILE) + " --script " + quote((root_ / "kestrum.scr").string()) + " --dialog-png " +
               quote((root_ / "pictures").string()));
  }
  Outcome qbhost(int release) {
    spit(root_ / "host.scr", "QBMenu\n");
    return run(quote(QBHOST_FILE) + " --release " + std::to_string(release) + " --script " +
               quote((root_ / "host.scr").string()));
  }
};

TEST_F(EndToEnd, InstallThenTheHostLoadsTheToolboxFromItsRegistration) {
  addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
  addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  const fs::path folder = root_ / "工具箱";
  const Outcome install = kestrum("dialog click 接受\n"
                                  "dialog check 1005 AutoCAD 2002\n"
                                  "dialog check 1005 AutoCAD 2006\n"
                                  "dialog click 下一步\n"
                                  "dialog type 1004 " + folder.string() + "\n"
                                  "dialog click 安装\n"
                                  "dialog click 完成\n");
  ASSERT_EQ(install.status, 0) << install.out;
  EXPECT_NE(install.out.find("end 1"), std::string::npos) << install.out;
  for (const char* picture : {"page-01-130.png", "page-02-131.png", "page-03-132.png",
                              "001_102_砺衡绘匠宝安装_V2011.09.20.png"})
    EXPECT_TRUE(fs::exists(root_ / "pictures" / picture)) << picture;

  for (int release : {15, 16}) {
    const Outcome host = qbhost(release);
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string bridge = (folder / ("R" + std::to_string(release) + ".x") / "Dunvale.so").string();
    EXPECT_NE(host.out.find("application: loaded " + bridge), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("command: QBMenu"), std::string::npos) << host.out;
    EXPECT_EQ(host.out.find("unknown command"), std::string::npos) << host.out;
  }

  // The uninstaller takes every installed file; files the plug-ins made at
  // start-up (module archives) are not the installer's and may stay.
  const std::string listed = slurp(folder / "Installed");
  ASSERT_FALSE(listed.empty());
  const Outcome uninstall = kestrum("dialog click 卸载\ndialog click 关闭\n");
  ASSERT_EQ(uninstall.status, 0) << uninstall.out;
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(fs::exists(os::to_utf8(os::from_gbk(line)))) << line;
  EXPECT_FALSE(fs::exists(folder / "R16.x"));
  EXPECT_FALSE(fs::exists(folder / "Installed"));
  for (int release : {15, 16}) {
    const Outcome host = qbhost(release);
    EXPECT_EQ(host.out.find("application: loaded"), std::string::npos) << host.out;
  }
}

// The exit status tells what happened, as installer/README.md lists them.
TEST_F(EndToEnd, ExitStatusesSayWhatHappened) {
  addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  addProduct(L"R17.0", L"ACAD-3", L"AutoCAD 2007");  // the payload has no R17.x
  const fs::path folder = root_ / "工具箱";
  const std::string toFolder = "dialog click 下一步\ndialog type 1004 " + folder.string() + "\ndialog click 安装\n";
  const std::string install = "dialog click 接受\ndialog check 1005 AutoCAD 2006\n" + toFolder;
  auto productKey = [] { return os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey).has_value(); };

  Outcome r = kestrum("dialog click 取消\n");
  EXPECT_EQ(r.status, 4) << r.out;

  // Another installer holds the folder: the install stops before it writes.
  fs::create_directories(folder);
  {
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    r = kestrum(install + "dialog click 取消\n");
    ::close(held);
  }
  EXPECT_EQ(r.status, 5) << r.out;
  EXPECT_NE(r.out.find("另一个安装或卸载程序正在使用安装文件夹"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(productKey());

  // A host that cannot be registered: the install stays, the host is named.
  r = kestrum("dialog click 接受\ndialog check 1005 AutoCAD 2006\ndialog check 1005 AutoCAD 2007\n" + toFolder +
              "dialog click 完成\n");
  EXPECT_EQ(r.status, 7) << r.out;
  EXPECT_NE(r.out.find("以下AutoCAD版本未能加载绘匠宝:\nAutoCAD 2007"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(folder / "R16.x" / "Dunvale.so"));
  EXPECT_TRUE(productKey());
  r = kestrum("dialog click 卸载\ndialog click 关闭\n");
  ASSERT_EQ(r.status, 0) << r.out;

  r = kestrum(install + "dialog click 完成\n");
  ASSERT_EQ(r.status, 0) << r.out;

  // Uninstalled, then the reinstall asked for is cancelled: the uninstall
  // happened all the same.
  r = kestrum("dialog check 卸载完成后重新安装\ndialog click 卸载\ndialog click 重新安装\ndialog click 取消\n");
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(productKey());

  // An uninstall that could not find its files.
  r = kestrum(install + "dialog click 完成\n");
  ASSERT_EQ(r.status, 0) << r.out;
  fs::remove(folder / "Installed");
  r = kestrum("dialog click 卸载\ndialog click 关闭\n");
  EXPECT_EQ(r.status, 6) << r.out;
  EXPECT_EQ(r.out.find("完成卸载!"), std::string::npos) << r.out;
  EXPECT_FALSE(productKey());
}

TEST_F(EndToEnd, AScriptWithCommandLinesIsRefused) {
  addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  const Outcome r = kestrum("qbDemo\n> point 1,2\ndialog end\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("line 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
}

}  // namespace
