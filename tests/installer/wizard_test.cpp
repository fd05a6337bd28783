// The setup wizard and its install worker, driven by the scripted user.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <thread>

#include "InstallerFixture.h"
#include "SetupWizard.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

using kestrum::state;

// Converts the text to UTF-16 code units and writes each unit low byte first, then high byte. For
// example, the unit 0x4E59 becomes the bytes 0x59, 0x4E. The tests use it to build licence files
// byte for byte.
std::string utf16le(const std::wstring& text) {
  std::string bytes;
  for (char16_t u : os::to_utf16(text)) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// licenceText reads only whole two-byte units. An odd last byte is dropped, a leading U+FEFF is
// not part of the shown text, and fewer than two bytes give an empty text.
TEST(Licence, TextIsTheWholeUnitsOfTheFile) {
  const std::string text = utf16le(L"许可协议");
  const std::pair<std::string, std::wstring> cases[] = {
      {text, L"许可协议"},
      {text + "\x41", L"许可协议"},  // odd length: the stray byte is not read past
      {utf16le(L"\xFEFF甲"), L"甲"},
      {std::string("\x41", 1), L""},
      {"", L""},
  };
  // The byte count names the failing case, since each case has its own length: 8, 9, 4, 1 and 0.
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(kestrum::licenceText(bytes), shown) << bytes.size();
}

// Joins the scripted user's dialog log as UTF-8, one entry per line, so a failed expectation can
// print what the dialogs did.
std::string log() {
  std::string text;
  for (const std::wstring& line : ui::dialogLog()) text += os::to_utf8(line) + "\n";
  return text;
}

// A wizard over the fixture's machine; pages and controls reachable.
class Wizard : public InstallerTest {
 protected:
  // Later tests pick products by index in the order they were added here, with AutoCAD 2006
  // second. The exe folder ends in a slash, and the ASSERT stops the test at once if discovery
  // fails.
  void SetUp() override {
    InstallerTest::SetUp();
    addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
    addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
    writeToolboxPayload();
    state().exeFolder = wide(exe_) + L"/";
    ASSERT_TRUE(kestrum::discoverAcadProducts());
  }
};

// Enter and Escape come first and leave the wizard on its first page. The script then moves
// forward and back. After the last "next", exactly one hint asks for at least one version, and the
// wizard stays on page 2 with the install button.
TEST_F(Wizard, PagesFollowTheButtonsAndEnterAndEscapeDoNothing) {
  spit(exe_ / "license.txt", utf16le(L"许可条款") + "\x01");
  kestrum::CKestrumDlg wizard;
  script({L"key enter", L"key escape", L"click 接受", L"click 下一步", L"click 上一步", L"click 接受",
          L"check 1005 AutoCAD 2006", L"click 下一步", L"end"});
  // The script ends with "end" rather than finishing the wizard, so the modal run returns cancel.
  EXPECT_EQ(wizard.runModal(), ui::kIdCancel);
  EXPECT_EQ(wizard.licencePage().itemText(kestrum::kIdText), L"许可条款");
  EXPECT_EQ(wizard.currentPage(), 2);
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"[提示] 至少选取一个AutoCAD 版本!"});
  EXPECT_EQ(wizard.folderPage().itemText(kestrum::kIdStatus), L"等待安装");
  EXPECT_EQ(wizard.itemText(kestrum::kIdNext), L"安装(&I)");
  // The scripted user reported no errors. When it does, the dialog log is printed to show where
  // the script went astray.
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0) << log();
}

TEST_F(Wizard, TheFolderTextIsTrimmedBeforeTheFolderIsMade) {
  const fs::path folder = root_ / "目标";
  kestrum::CKestrumDlg wizard;
  // As if typed with blanks around it (the script trims what it types).
  wizard.post([&] { wizard.folderPage().setItemText(kestrum::kIdText, L"  " + wide(folder) + L" \t"); });
  script({L"click 接受", L"check 1005 #1", L"click 下一步", L"click 安装", L"click 完成"});
  EXPECT_EQ(wizard.runModal(), ui::kIdOk);
  EXPECT_TRUE(fs::is_directory(folder));
  // No name in root_ contains a blank or tab, so no folder was made from the untrimmed text.
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_EQ(e.path().filename().string().find_first_of(" \t"), std::string::npos) << e.path();
  // The stored install folder is the trimmed path with a trailing slash.
  EXPECT_EQ(state().installFolder, wide(folder) + L"/");
  EXPECT_TRUE(fs::exists(folder / "Morvask.so"));
}

// A path below a regular file cannot be created. The run stops, shows the creation failure and
// clears installBusy.
TEST_F(Wizard, AFolderThatCannotBeMadeKeepsThePage) {
  spit(root_ / "file", "x");
  script(installActions(root_ / "file" / "sub", {1}));
  script({L"end"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::stopped);
  EXPECT_TRUE(shown(L"创建路径失败，请确认是否有权限创建路径或路径名称有误。"));
  EXPECT_FALSE(state().installBusy);
}

struct FailureCase {
  const char* label;
  // Any other value leaves the fixture's payload as written.
  int payload;  // 0 none, 1 one byte
  const wchar_t* message;
};

// Lets gtest print a case by its label.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }


class InstallFailures : public Wizard, public ::testing::WithParamInterface<FailureCase> {};

// A missing payload and a one-byte payload must both fail the same way. The wizard stays on the
// folder page in its waiting state, with install and back both usable again.
TEST_P(InstallFailures, AreReportedAndNeverCompleted) {
  const fs::path payload = exe_ / "data.bin";
  if (GetParam().payload == 0) fs::remove(payload);
  if (GetParam().payload == 1) spit(payload, "P");
  // Discovery runs again after the payload is changed, so it sees the altered data.bin.
  ASSERT_TRUE(kestrum::discoverAcadProducts());
  kestrum::CKestrumDlg wizard;
  // Chooses the last discovered product, which is index 1 with the fixture's two products.
  script(installActions(root_ / "inst", {static_cast<int>(state().products.size()) - 1}));
  script({L"end"});
  wizard.runModal();
  EXPECT_TRUE(shown(GetParam().message)) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_EQ(wizard.currentPage(), 2);
  EXPECT_FALSE(wizard.closingPage().isShown());
  EXPECT_EQ(wizard.folderPage().itemText(kestrum::kIdStatus), L"等待安装");
  EXPECT_EQ(wizard.itemText(kestrum::kIdNext), L"安装(&I)");
  EXPECT_TRUE(wizard.item(kestrum::kIdBack)->isEnabled());
  EXPECT_FALSE(state().installBusy);
}

// The label becomes the instance name, for example
// Installer/InstallFailures.AreReportedAndNeverCompleted/MissingPayload.
INSTANTIATE_TEST_SUITE_P(
    Installer, InstallFailures,
    ::testing::Values(FailureCase{"MissingPayload", 0, L"找不到数据文件"},
                      FailureCase{"OneBytePayload", 1, L"找不到数据文件"}),
    [](const auto& info) { return std::string(info.param.label); });

// An edit that notes every change made from another thread than the one
// that made it.
class ThreadCheckingEdit : public ui::Edit {
 public:
  // Counts every call made from a thread other than the one that built the edit, then sets the
  // text as usual.
  void setText(const std::wstring& text) override {
    if (std::this_thread::get_id() != owner_) ++foreign;
    ui::Edit::setText(text);
  }
  int foreign = 0;

 private:
  // Initialized during construction, so it holds the thread that created the edit.
  std::thread::id owner_ = std::this_thread::get_id();
};

// The status and current-file edits are replaced with counting edits before the install. The
// install runs to completion and must set their texts only from the wizard's thread.
TEST_F(Wizard, TheWorkerChangesTheWizardOnlyThroughItsThread) {
  kestrum::CKestrumDlg wizard;
  auto* status = wizard.folderPage().attach<ThreadCheckingEdit>(kestrum::kIdStatus);
  auto* file = wizard.folderPage().attach<ThreadCheckingEdit>(kestrum::kIdCurrentFile);
  ASSERT_TRUE(status && file);
  script(installActions(root_ / "inst", {1}));
  script({L"click 完成"});
  EXPECT_EQ(wizard.runModal(), ui::kIdOk);
  EXPECT_EQ(status->text(), L"完成");
  // A sum of zero means neither edit was set from the worker's thread.
  EXPECT_EQ(status->foreign + file->foreign, 0);
  EXPECT_TRUE(fs::exists(root_ / "inst" / "R16.x" / "Dunvale.so"));
}

// While installBusy is set, the close box only shows the refusal, and the following "end" closes
// with cancel. Once busy is cleared and the message record is emptied, close ends the run with no
// message.
TEST_F(Wizard, TheCloseBoxDuringAnInstallIsRefused) {
  kestrum::CKestrumDlg wizard;
  // Sets the flag directly, so no worker runs during this test.
  state().installBusy = true;
  script({L"close", L"end"});
  EXPECT_EQ(wizard.runModal(), ui::kIdCancel);
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"[提示] 正在安装，不能退出"});
  state().installBusy = false;
  os::clear_message_box_record();
  script({L"close"});
  EXPECT_EQ(wizard.runModal(), ui::kIdCancel);
  EXPECT_TRUE(messages().empty());
}

// Both Chinese and é fit code page 936, while an emoji and Hangul do not. A literal '?' in the
// path is accepted.
TEST(FolderText, FitsTheHostsCodePage) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"/opt/qbKestrum/", true},     {L"/opt/工具箱/", true},    {L"/opt/tool é box/", true},
      {L"/opt/tool😀é box/", false}, {L"/opt/한글/", false},     {L"/opt/what?/", true},
  };
  for (const auto& [folder, fits] : cases) EXPECT_EQ(kestrum::fitsCodePage936(folder), fits) << os::to_utf8(folder);
}

// A folder the hosts' lists cannot hold is refused on the folder page before
// anything is made or written.
TEST_F(Wizard, AFolderOutsideTheHostsCodePageIsRefusedOnTheFolderPage) {
  const fs::path folder = root_ / "tool😀é box";
  kestrum::CKestrumDlg wizard;
  // Chooses both products, so a refusal here must come before any host is touched.
  script(installActions(folder, {0, 1}));
  script({L"end"});
  wizard.runModal();
  EXPECT_TRUE(shown(L"安装文件夹的路径中含有AutoCAD无法识别的字符")) << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_EQ(wizard.currentPage(), 2);
  EXPECT_EQ(wizard.folderPage().itemText(kestrum::kIdStatus), L"文件夹路径含有GBK以外的字符，请另选文件夹");
  EXPECT_EQ(wizard.itemText(kestrum::kIdNext), L"安装(&I)");
  EXPECT_TRUE(wizard.item(kestrum::kIdBack)->isEnabled());
  EXPECT_FALSE(state().installBusy);
  EXPECT_FALSE(wizard.installFailed());
  // Nothing was made: no folder, no start-up list in the first host and no product key.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(hosts_ / "ACAD-1" / "acad.rx"));
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey));
}

// A host that cannot be registered does not stop the install: the hosts
// after it are registered, the files and the product key stay, and the end
// names the hosts that failed (exit status 7, the closing page).
struct HostFailureCase {
  const char* label;
  std::vector<int> chosen;                 // 0: R14 (no bridge in the payload), 1: 15, 2: 16.2
  bool startupListUnwritable;              // release 15's acad.rx is a folder
  std::vector<const wchar_t*> failed;      // named at the end
  std::vector<int> registered;             // products registered afterwards
};

void PrintTo(const HostFailureCase& c, std::ostream* os) { *os << c.label; }

// Built on InstallerTest rather than Wizard, so it adds three products of its own with R14 first.
class HostFailures : public InstallerTest, public ::testing::WithParamInterface<HostFailureCase> {};

TEST_P(HostFailures, AreNamedAndTheRestIsInstalled) {
  // The order of adding gives the indices 0, 1 and 2 that chosen and registered refer to.
  addProduct(L"R14.0", L"ACAD-0", L"AutoCAD R14");
  const fs::path host15 = addProduct(L"R15.0", L"ACAD-1", L"AutoCAD 2002");
  addProduct(L"R16.2", L"ACAD-2", L"AutoCAD 2006");
  writeToolboxPayload();
  spit(exe_ / "hz.shx", "font");
  // A file inside acad.rx makes acad.rx a folder, so release 15's start-up list cannot be written.
  if (GetParam().startupListUnwritable) spit(host15 / "acad.rx" / "keep", "x");
  const fs::path folder = root_ / "inst";
  script(installActions(folder, GetParam().chosen));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installedHostsFailed);
  EXPECT_EQ(kestrum::exitStatus(kestrum::RunResult::installedHostsFailed), 7);
  // The expected message is the header, then each failed host's name on its own line, then the
  // closing sentence. It must be the only message shown.
  std::wstring named = L"以下AutoCAD版本未能加载绘匠宝:";
  for (const wchar_t* name : GetParam().failed) named += std::wstring(L"\n") + name;
  EXPECT_TRUE(shown(named + L"\n绘匠宝的文件和其余AutoCAD版本的加载项已安装。"))
      << os::to_utf8(messages().empty() ? L"" : messages()[0]);
  EXPECT_EQ(messages().size(), 1u);
  // The install is in place.
  EXPECT_EQ(slurp(folder / "R16.x" / "Dunvale.so"), "bridge 16");
  EXPECT_TRUE(fs::exists(folder / "Installed"));
  EXPECT_TRUE(os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey));
  // The line release 15's start-up list would hold. It is searched for as GBK bytes, since that is
  // how the list is written.
  const std::wstring bridge15 = wide(folder) + L"/R15.x/Dunvale.so";
  // Release 15 counts as registered when its start-up list holds the bridge line. The other
  // releases count when their demand-load key exists under the product key path.
  for (int p = 0; p < 3; ++p) {
    const kestrum::AcadProductEntry& product = state().products[static_cast<std::size_t>(p)];
    const bool want = std::count(GetParam().registered.begin(), GetParam().registered.end(), p) > 0;
    const bool demandKey =
        os::RegistryKey::open(os::RegistryRoot::machine, product.productKeyPath + L"\\Applications\\qbKestrum").has_value();
    const bool startupLine = fs::is_regular_file(host15 / "acad.rx") &&
                             slurp(host15 / "acad.rx").find(os::to_gbk(bridge15)) != std::string::npos;
    EXPECT_EQ(p == 1 ? startupLine : demandKey, want) << os::to_utf8(product.productName);
  }
  // A failed registration leaves nothing of itself: no geometry library
  // beside a host whose start-up list could not be written.
  if (GetParam().startupListUnwritable) {
    // A failed registration leaves no geometry library behind and leaves the file inside acad.rx
    // untouched.
    EXPECT_FALSE(fs::exists(host15 / "acgex15.so"));
    EXPECT_EQ(slurp(host15 / "acad.rx" / "keep"), "x");
  }
}

// All three cases end as installedHostsFailed, including the one where every chosen host fails and
// nothing is registered.
INSTANTIATE_TEST_SUITE_P(
    Installer, HostFailures,
    ::testing::Values(HostFailureCase{"TheFirstOfThreeFails", {0, 1, 2}, false, {L"AutoCAD R14"}, {1, 2}},
                      HostFailureCase{"AStartupListThatCannotBeWritten", {1, 2}, true, {L"AutoCAD 2002"}, {2}},
                      HostFailureCase{"EveryChosenHostFails", {0, 1}, true, {L"AutoCAD R14", L"AutoCAD 2002"}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Only the second product is checked. Its Fonts folder gets txt.shx, but its own hz.shx is kept
// rather than overwritten. The unchecked host gets neither a Fonts folder nor a start-up list.
TEST_F(Wizard, OnlyCheckedProductsGetFontsAndARegistration) {
  const fs::path host1 = hosts_ / "ACAD-1", host2 = hosts_ / "ACAD-2";
  spit(exe_ / "txt.shx", "new font");
  spit(exe_ / "hz.shx", "new hz");
  spit(host2 / "Fonts" / "hz.shx", "host's own");
  script(installActions(root_ / "inst", {1}));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
  EXPECT_FALSE(fs::exists(host1 / "Fonts"));
  EXPECT_FALSE(fs::exists(host1 / "acad.rx"));
  EXPECT_EQ(slurp(host2 / "Fonts" / "txt.shx"), "new font");
  EXPECT_EQ(slurp(host2 / "Fonts" / "hz.shx"), "host's own");
  EXPECT_TRUE(os::RegistryKey::open(os::RegistryRoot::machine,
                                    state().products[1].productKeyPath + L"\\Applications\\qbKestrum"));
}

}  // namespace
