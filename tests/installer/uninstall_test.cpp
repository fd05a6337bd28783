// The uninstaller: exactly what was installed goes, with the registrations;
// everything else stays; a second install works.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <future>
#include <ostream>

#include "FileSizeLimit.h"
#include "InstallerFixture.h"
#include "Journal.h"
#include "Uninstaller.h"
#include "os/codepage.h"
#include "os/folder.h"
#include "os/message_box.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

using kestrum::state;

std::wstring wideOf(const fs::path& path) { return os::from_utf8(path.string()); }

class Uninstall : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    host15_ = addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
    host16_ = addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
    spit(host15_ / "acad.rx", "/opt/other/app.so\n");
    spit(host15_ / "acad.exe", "host");
    writeToolboxPayload();
    folder_ = root_ / "安装";
    script(installActions(folder_, {0, 1}));
    script({L"click 完成"});
    ASSERT_EQ(runInstaller(), kestrum::RunResult::installed);
    ASSERT_TRUE(fs::exists(folder_ / "R15.x" / "Dunvale.so"));
    os::clear_message_box_record();
    ui::clearDialogRuns();
  }
  std::wstring demandKey() const {
    return std::wstring(kestrum::kAcadRootKey) + L"\\R16.2\\ACAD-2\\Applications\\qbKestrum";
  }
  static bool productKey() { return os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey).has_value(); }
  fs::path host15_, host16_, folder_;
};

TEST_F(Uninstall, RemovesWhatWasInstalledAndTheRegistrationsOnly) {
  spit(folder_ / "Sections" / "用户截面.xml", "user's own");  // made by the user: stays
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
  EXPECT_FALSE(fs::exists(folder_ / "Morvask.so"));
  EXPECT_FALSE(fs::exists(folder_ / "R15.x"));
  EXPECT_FALSE(fs::exists(folder_ / "R16.x"));
  EXPECT_FALSE(fs::exists(folder_ / "Installed"));
  EXPECT_FALSE(fs::exists(folder_ / "Sections" / "型钢库.xml"));
  EXPECT_EQ(slurp(folder_ / "Sections" / "用户截面.xml"), "user's own");
  EXPECT_EQ(slurp(host15_ / "acad.rx"), "/opt/other/app.so\n");
  EXPECT_EQ(slurp(host15_ / "acad.exe"), "host");
  EXPECT_TRUE(fs::exists(host15_ / "acgex15.so"));  // the host may need it for others
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, demandKey()));
  EXPECT_FALSE(productKey());
  EXPECT_TRUE(messages().empty());

  // A second install after it works.
  ui::scriptedUser().clear();
  script(installActions(folder_, {0, 1}));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
  EXPECT_TRUE(fs::exists(folder_ / "R16.x" / "Dunvale.so"));
  EXPECT_TRUE(os::RegistryKey::open(os::RegistryRoot::machine, demandKey()));
  EXPECT_EQ(slurp(host15_ / "acad.rx"), "/opt/other/app.so\n" + os::to_gbk(wide(folder_) + L"/R15.x/Dunvale.so") + "\n");
}

// The registry keys the install made on the way to its own (the vendor key
// above the product key, the host's Applications key above the demand-load
// key) go with the uninstall when nothing else is in them; a key another
// program put a value or a subkey in, or one that was there before the
// install, stays.
const std::wstring kVendorKey = L"SOFTWARE\\砺衡信息";
const std::wstring kApplicationsKey = std::wstring(kestrum::kAcadRootKey) + L"\\R16.2\\ACAD-2\\Applications";

bool keyThere(const std::wstring& path) { return os::RegistryKey::open(os::RegistryRoot::machine, path).has_value(); }
void makeKey(const std::wstring& path) { ASSERT_TRUE(os::RegistryKey::create(os::RegistryRoot::machine, path)); }
void setValue(const std::wstring& path) {
  auto key = os::RegistryKey::create(os::RegistryRoot::machine, path);
  ASSERT_TRUE(key && key->set_text(L"Other", L"another program's"));
}

struct KeyCase {
  const char* name;
  std::function<void()> beforeInstall, afterInstall;
  bool vendorStays, applicationsStays;
};

class UninstallKeys : public InstallerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UninstallKeys, TheKeysTheInstallMadeGoWhenNothingElseIsInThem) {
  const KeyCase& c = GetParam();
  addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  writeToolboxPayload();
  if (c.beforeInstall) c.beforeInstall();
  const auto before = registryKeys();
  script(installActions(root_ / "安装", {0}));
  script({L"click 完成"});
  ASSERT_EQ(runInstaller(), kestrum::RunResult::installed);
  ASSERT_TRUE(keyThere(kVendorKey) && keyThere(kApplicationsKey));
  if (c.afterInstall) c.afterInstall();
  const auto others = registryKeys();

  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
  EXPECT_EQ(keyThere(kVendorKey), c.vendorStays);
  EXPECT_EQ(keyThere(kApplicationsKey), c.applicationsStays);
  // Nothing of the install's is left, and what another program put there
  // stays as it was; with nothing of another's, the registry is as before
  // the install.
  const auto after = registryKeys();
  EXPECT_FALSE(after.count(kestrum::kProductKey));
  EXPECT_FALSE(after.count(kApplicationsKey + L"\\qbKestrum"));
  for (const auto& [key, values] : after) {
    ASSERT_TRUE(others.count(key)) << os::to_utf8(key);
    EXPECT_EQ(values, others.at(key)) << os::to_utf8(key);
  }
  if (!c.afterInstall) {
    EXPECT_EQ(after, before);
  }
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallKeys,
    ::testing::Values(
        KeyCase{"NothingElseInThem", nullptr, nullptr, false, false},
        KeyCase{"AValueOfAnotherProgramInTheVendorKey", nullptr, [] { setValue(kVendorKey); }, true, false},
        KeyCase{"AnotherProductOfTheVendor", nullptr, [] { setValue(kVendorKey + L"\\qbOther"); }, true, false},
        KeyCase{"AnotherApplicationOfTheHost", nullptr, [] { setValue(kApplicationsKey + L"\\OtherApp"); }, false,
                true},
        KeyCase{"AValueOfTheHostInItsApplicationsKey", nullptr, [] { setValue(kApplicationsKey); }, false, true},
        KeyCase{"VendorKeyThereBeforeTheInstall", [] { makeKey(kVendorKey); }, nullptr, true, false},
        KeyCase{"ApplicationsKeyThereBeforeTheInstall", [] { makeKey(kApplicationsKey); }, nullptr, false, true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(Uninstall, EmptyFoldersAreRemovedOnlyWhenTheInstallMadeThem) {
  fs::create_directories(folder_ / "用户文件夹");
  script({L"click 卸载", L"click 关闭"});
  runInstaller();
  EXPECT_FALSE(fs::exists(folder_ / "Sections"));
  EXPECT_TRUE(fs::is_directory(folder_ / "用户文件夹"));
}

TEST_F(Uninstall, ADamagedListDeletesNothingOutsideTheInstallFolder) {
  const fs::path victim = root_ / "victim.txt";
  const fs::path sibling = root_ / "安装2" / "keep.txt";
  spit(victim, "keep");
  spit(sibling, "keep");
  const std::string list = slurp(folder_ / "Installed") + os::to_gbk(wide(victim)) + "\n" +
                           os::to_gbk(wide(folder_) + L"/../victim.txt") + "\n" + os::to_gbk(wide(sibling)) +
                           "\n" + "relative.txt\n" + "/\n";
  spit(folder_ / "Installed", list);
  script({L"click 卸载", L"click 关闭"});
  runInstaller();
  EXPECT_EQ(slurp(victim), "keep");
  EXPECT_EQ(slurp(sibling), "keep");
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(Uninstall, TheFolderKeepsItsLeadingSeparators) {
  // The same tree relative to the current directory must stay untouched.
  const fs::path cwd = root_ / "cwd";
  const fs::path mirror = cwd / fs::path(folder_).relative_path();
  spit(mirror / "Morvask.so", "mirror");
  const fs::path before = fs::current_path();
  fs::current_path(cwd);
  script({L"click 卸载", L"click 关闭"});
  runInstaller();
  fs::current_path(before);
  EXPECT_EQ(slurp(mirror / "Morvask.so"), "mirror");
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(Uninstall, EveryFileFoundAndDeletedIsSuccess) {
  ASSERT_TRUE(kestrum::discoverAcadProducts());
  kestrum::CKestrumUnInstallDlg dialog;
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(dialog.runModal(), ui::kIdOk);
  EXPECT_TRUE(dialog.uninstalled() && dialog.complete());
  EXPECT_EQ(dialog.itemText(kestrum::kIdUninstallStatus), L"完成卸载!");
}

TEST_F(Uninstall, AMissingListIsReportedAndTheRestStillGoes) {
  fs::remove(folder_ / "Installed");
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstallIncomplete);
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"[提示] 可能部分文件未成功删除。"});
  EXPECT_TRUE(fs::exists(folder_ / "Morvask.so"));
  EXPECT_EQ(slurp(host15_ / "acad.rx"), "/opt/other/app.so\n");
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, demandKey()));
  EXPECT_FALSE(productKey());
}

TEST_F(Uninstall, WorksWhenTheHostKeyIsGone) {
  os::RegistryKey::remove(os::RegistryRoot::machine, kestrum::kAcadRootKey);
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_FALSE(productKey());
  EXPECT_FALSE(shown(L"获取AutoCAD信息失败"));
}

TEST_F(Uninstall, ReinstallOpensTheWizardWithThePreviousFolder) {
  script({L"check 卸载完成后重新安装", L"click 卸载", L"click 重新安装", L"click 接受", L"check 1005 #1",
          L"click 下一步", L"click 安装", L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
  ASSERT_EQ(ui::dialogRuns().size(), 2u);
  EXPECT_EQ(ui::dialogRuns()[1].id, 102);
  EXPECT_EQ(state().installFolder, wide(folder_) + L"/");
  EXPECT_TRUE(fs::exists(folder_ / "R16.x" / "Dunvale.so"));
  EXPECT_EQ(slurp(host15_ / "acad.rx"), "/opt/other/app.so\n");
}

// What a hostile or damaged install folder tries against the uninstaller:
// nothing outside the folder is deleted, and files it cannot find or delete
// make the uninstall incomplete, never "完成卸载!".
struct LeftCase {
  const char* label;
  // Changes the installed folder; gives the line added to the list.
  std::function<std::wstring(const fs::path& folder, const fs::path& outside)> prepare;
};

void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.label; }

class UninstallLeftovers : public Uninstall, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(UninstallLeftovers, AreReportedAndNothingOutsideIsTouched) {
  const fs::path outside = root_ / "elsewhere";
  spit(outside / "victim.txt", "keep");
  fs::create_directories(outside / "sub");
  const std::wstring line = GetParam().prepare(folder_, outside);
  spit(folder_ / "Installed", slurp(folder_ / "Installed") + os::to_gbk(line) + "\n");
  ASSERT_TRUE(kestrum::discoverAcadProducts());
  kestrum::CKestrumUnInstallDlg dialog;
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(dialog.runModal(), ui::kIdOk);
  EXPECT_TRUE(dialog.uninstalled());
  EXPECT_FALSE(dialog.complete());
  EXPECT_EQ(dialog.itemText(kestrum::kIdUninstallStatus), L"卸载未完成，部分文件未能删除!");
  EXPECT_EQ(slurp(outside / "victim.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(outside / "sub"));
  EXPECT_TRUE(shown(L"以下文件未找到或未能删除")) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_TRUE(shown(line));
  // The rest of the install goes all the same.
  EXPECT_FALSE(fs::exists(folder_ / "Morvask.so"));
  EXPECT_FALSE(productKey());
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, demandKey()));
}

INSTANTIATE_TEST_SUITE_P(
    Installer, UninstallLeftovers,
    ::testing::Values(
        // A folder link leading out: the listed file behind it stays.
        LeftCase{"ThroughAFolderLink",
                 [](const fs::path& folder, const fs::path& outside) {
                   fs::create_directory_symlink(outside, folder / "lnk");
                   return wideOf(folder / "lnk" / "victim.txt");
                 }},
        // An empty folder behind a link is not the installer's either.
        LeftCase{"AnEmptyFolderThroughALink",
                 [](const fs::path& folder, const fs::path& outside) {
                   fs::create_directory_symlink(outside, folder / "lnk");
                   return wideOf(folder / "lnk" / "sub" / "gone.txt");
                 }},
        // A link standing at a listed file's place: the link is not ours.
        LeftCase{"ALinkAtAListedFile",
                 [](const fs::path& folder, const fs::path& outside) {
                   fs::create_symlink(outside / "victim.txt", folder / "link.so");
                   return wideOf(folder / "link.so");
                 }},
        // A line written lossily (a character outside GBK became '?').
        LeftCase{"ALossyLine",
                 [](const fs::path& folder, const fs::path&) {
                   return wideOf(folder / "tool?box" / "a.so");
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

// A registry store that cannot be written (every write fails, as on a full
// disk): the files go, and the uninstall says the product key stayed.
TEST_F(Uninstall, AStoreThatCannotBeWrittenKeepsTheProductKeyAndSaysSo) {
  script({L"click 卸载", L"click 关闭"});
  kestrum::RunResult result;
  {
    const qb_test::FileSizeLimit full(16);
    result = runInstaller();
  }
  EXPECT_EQ(result, kestrum::RunResult::uninstallIncomplete);
  // The hosts keep the bridge (nothing could be rewritten), so the key stays with them.
  EXPECT_TRUE(shown(L"注册表项 HKEY_LOCAL_MACHINE\\SOFTWARE\\砺衡信息\\qbKestrum 已保留"))
      << os::to_utf8(messages().empty() ? L"" : messages().back());
  EXPECT_TRUE(productKey());
  EXPECT_FALSE(fs::exists(folder_ / "Morvask.so"));
}

TEST_F(Uninstall, ReinstallCancelledStillReportsTheUninstall) {
  script({L"check 卸载完成后重新安装", L"click 卸载", L"click 重新安装", L"click 取消"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalledOnly);
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_FALSE(productKey());
}

TEST_F(Uninstall, CancelBeforeUninstallingChangesNothing) {
  script({L"check 卸载完成后重新安装", L"click 取消"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::stopped);
  ASSERT_EQ(ui::dialogRuns().size(), 1u);
  EXPECT_TRUE(fs::exists(folder_ / "Morvask.so"));
  EXPECT_TRUE(productKey());
  EXPECT_TRUE(os::RegistryKey::open(os::RegistryRoot::machine, demandKey()));
}

// The user's settings survive an upgrade: a listed file changed since the
// install (same size, other bytes) stays through the uninstall and is not
// replaced by the reinstall; both say so. The other files are renewed.
TEST_F(Uninstall, AnUpgradeKeepsTheFilesTheUserChanged) {
  const fs::path settings = folder_ / "Sections" / "型钢库.xml";
  ASSERT_EQ(slurp(settings), "<sections/>");
  spit(settings, "<Sections/>");  // as long as the shipped file, other bytes
  script({L"check 卸载完成后重新安装", L"click 卸载", L"click 重新安装", L"click 接受", L"check 1005 #0",
          L"check 1005 #1", L"click 下一步", L"click 安装", L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
  EXPECT_EQ(slurp(settings), "<Sections/>");
  EXPECT_TRUE(shown(L"以下文件安装后被修改过，已保留（重新安装时也不会被替换）:\n" + wide(settings)))
      << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_TRUE(shown(L"以下文件已被修改过，保留原文件，未用新版本替换:\n" + wide(settings)));
  EXPECT_EQ(slurp(folder_ / "Morvask.so"), "library");
  // Listed again with what the payload holds, so the next uninstall keeps it too.
  EXPECT_NE(slurp(folder_ / "Installed").find(os::to_gbk(wide(settings)) + "\t11\t"), std::string::npos);

  os::clear_message_box_record();
  ui::scriptedUser().clear();
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
  EXPECT_EQ(slurp(settings), "<Sections/>");
  EXPECT_FALSE(fs::exists(folder_ / "Morvask.so"));
  EXPECT_FALSE(productKey());
  // What stays: the changed file and the list naming just it.
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(folder_)) left.push_back(fs::relative(e.path(), folder_).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Installed", "Sections", "Sections/型钢库.xml"}));
  EXPECT_EQ(kestrum::parseInstalled(slurp(folder_ / "Installed")).size(), 1u);
}

// The plug-ins' stores leave "<file>.lock" beside a file they write: it goes
// with the file, so the install folder goes too; a lock that is a link is
// removed as a name, never followed.
TEST_F(Uninstall, LockFilesBesideDeletedFilesGoWithThem) {
  spit(folder_ / "Morvask.so.lock", "");
  const fs::path outside = root_ / "outside.txt";
  spit(outside, "not ours");
  fs::create_symlink(outside, folder_ / "Sections" / "型钢库.xml.lock");
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
  EXPECT_FALSE(fs::exists(folder_ / "Morvask.so.lock"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "Sections" / "型钢库.xml.lock"));
  EXPECT_EQ(slurp(outside), "not ours");
}

TEST_F(Uninstall, ALockFileLeftByAStoreDoesNotKeepTheFolder) {
  spit(folder_ / "Sections" / "型钢库.xml.lock", "");
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
  EXPECT_FALSE(fs::exists(folder_));
}

// A list written by an older install (paths alone) still works: every file
// goes, as it always did.
TEST_F(Uninstall, AListOfTheOlderFormStillWorks) {
  std::string oldForm;
  for (const auto& f : kestrum::parseInstalled(slurp(folder_ / "Installed"))) oldForm += os::to_gbk(f.path) + "\r\n";
  spit(folder_ / "Installed", oldForm);
  spit(folder_ / "Sections" / "型钢库.xml", "changed by the user");
  script({L"click 卸载", L"click 关闭"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::uninstalled);
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_TRUE(messages().empty());
}

// Files missing after an uninstall that was stopped: each is noted at once,
// never waited on (the pause after a failed delete is long here).
TEST_F(Uninstall, MissingFilesAreNotedAtOnce) {
  for (const char* name : {"Morvask.so", "R16.x/Dunvale.so", "Sections/型钢库.xml"}) fs::remove(folder_ / name);
  state().finishPause = std::chrono::minutes(5);
  script({L"click 卸载", L"click 关闭"});
  auto run = std::async(std::launch::async, [this] { return runInstaller(); });
  ASSERT_EQ(run.wait_for(std::chrono::minutes(1)), std::future_status::ready);
  EXPECT_EQ(run.get(), kestrum::RunResult::uninstallIncomplete);
  EXPECT_TRUE(shown(L"以下文件未找到或未能删除，请手工处理:\n" + wide(folder_) + L"/Morvask.so"));
}

// A start-up list that cannot be rewritten (writes beyond its size fail, as
// on a full disk) keeps the bridge line, and so the product key stays: the
// next run offers the uninstall again and takes the line out then.
TEST_F(Uninstall, TheProductKeyStaysWhileAHostKeepsTheBridge) {
  std::string others;
  for (int i = 0; i < 4000; ++i) others += "/opt/other/app" + std::to_string(i) + ".so\n";
  const std::string bridge = os::to_gbk(wide(folder_) + L"/R15.x/Dunvale.so") + "\n";
  spit(host15_ / "acad.rx", others + bridge);
  ASSERT_GT(others.size(), 64u << 10);
  ASSERT_LT(fs::file_size(os::registry_file()), 32u << 10);
  script({L"click 卸载", L"click 关闭"});
  kestrum::RunResult result;
  {
    const qb_test::FileSizeLimit full(64u << 10);
    result = runInstaller();
  }
  EXPECT_EQ(result, kestrum::RunResult::uninstallIncomplete);
  EXPECT_TRUE(shown(L"以下AutoCAD版本中的绘匠宝加载项未能删除:\nAutoCAD 2002"));
  EXPECT_EQ(slurp(host15_ / "acad.rx"), others + bridge);
  EXPECT_TRUE(productKey());
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, demandKey()));

  ui::scriptedUser().clear();
  script({L"click 卸载", L"click 关闭"});
  runInstaller();
  EXPECT_EQ(slurp(host15_ / "acad.rx"), others);
  EXPECT_FALSE(productKey());
}

TEST(RecordedPath, OnlyPathsInsideTheFolderCount) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/inst/a/b.so", L"/inst/a/b.so"}, {L"/inst/./a", L"/inst/a"}, {L"/inst/a/../b", L"/inst/b"},
      {L"/inst/../etc/x", L""},         {L"/inst2/x", L""},          {L"/inst", L""},
      {L"/inst/", L""},                 {L"a/b", L""},               {L"/etc/passwd", L""}};
  for (const auto& [line, path] : cases)
    EXPECT_EQ(kestrum::recordedPath(L"/inst/", line).string(), os::to_utf8(path)) << os::to_utf8(line);
  EXPECT_TRUE(kestrum::recordedPath(L"inst/", L"inst/a").empty());
}

}  // namespace
