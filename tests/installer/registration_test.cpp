// Host registration: the start-up list of release 15, the demand-load keys
// of later releases, and their removal; read back as the host reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "DamagedFile.h"
#include "InstallerFixture.h"
#include "Journal.h"
#include "Registration.h"
#include "Startup.h"
#include "os/codepage.h"
#include "os/registry.h"

namespace {

using kestrum::AcadProductEntry;

class Registration : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    install_ = root_ / "安装";
    for (const char* release : {"R15.x", "R16.x"}) spit(install_ / release / "Dunvale.so", "bridge");
    spit(install_ / "R15.x" / "acgex15.so", "geometry");
    folder_ = wide(install_) + L"/";
  }
  AcadProductEntry product(const std::wstring& release, const std::wstring& key) {
    const fs::path host = hosts_ / os::to_utf8(key);
    fs::create_directories(host);
    return {L"AutoCAD " + release, release, wide(host) + L"/",
            std::wstring(kestrum::kAcadRootKey) + L"\\R" + release + L"\\" + key};
  }
  fs::path install_;
  std::wstring folder_;
};

TEST_F(Registration, LaterReleasesGetTheDemandLoadKeyTheHostReads) {
  const AcadProductEntry p = product(L"16.2", L"ACAD-4001");
  ASSERT_TRUE(kestrum::registerBridge(folder_, p));
  auto key = os::RegistryKey::open(os::RegistryRoot::machine, p.productKeyPath + L"\\Applications\\qbKestrum");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->get_number(L"LOADCTRLS"), 2u);
  EXPECT_EQ(key->get_text(L"LOADER"), folder_ + L"R16.x/Dunvale.so");
  EXPECT_EQ(key->get_text(L"DESCRIPTION"), L"砺衡绘匠宝 V2011.06.06");
  EXPECT_EQ(qbhost::demandLoadApplications(p.productKeyPath),
            std::vector<fs::path>{install_ / "R16.x" / "Dunvale.so"});
}

TEST_F(Registration, Release15GetsItsStartupLineOnceAndTheGeometryLibrary) {
  const AcadProductEntry p = product(L"15", L"ACAD-1");
  const fs::path host = hosts_ / "ACAD-1";
  spit(host / "acad.rx", os::to_gbk(L"/opt/其他/other.so"));
  ASSERT_TRUE(kestrum::registerBridge(folder_, p));
  ASSERT_TRUE(kestrum::registerBridge(folder_, p));
  const std::string line = os::to_gbk(folder_ + L"R15.x/Dunvale.so");
  EXPECT_EQ(slurp(host / "acad.rx"), os::to_gbk(L"/opt/其他/other.so") + "\n" + line + "\n");
  EXPECT_EQ(slurp(host / "acgex15.so"), "geometry");
  // The host reads the list in code page 936, install folder name included.
  EXPECT_EQ(qbhost::readStartupList(host / "acad.rx"),
            (std::vector<fs::path>{"/opt/其他/other.so", install_ / "R15.x" / "Dunvale.so"}));
}

TEST_F(Registration, ReleaseCasesOfTheStartupList) {
  struct Case {
    const wchar_t* release;
    bool geometryCopied;
    bool registered;
  };
  const Case cases[] = {{L"15", true, true}, {L"15.1", false, true}, {L"17", false, false}};
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring key = L"P" + std::to_wstring(n++);
    const AcadProductEntry p = product(c.release, key);
    const fs::path host = hosts_ / os::to_utf8(key);
    EXPECT_EQ(kestrum::registerBridge(folder_, p), c.registered) << os::to_utf8(c.release);
    EXPECT_EQ(fs::exists(host / "acgex15.so"), c.geometryCopied) << os::to_utf8(c.release);
    EXPECT_EQ(fs::exists(host / "acad.rx"), c.registered && kestrum::textToInt(c.release) == 15);
    EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, p.productKeyPath));
  }
}

TEST_F(Registration, ALineInOtherLetterCaseIsNotTheBridge) {
  const AcadProductEntry p = product(L"15", L"ACAD-1");
  const fs::path host = hosts_ / "ACAD-1";
  std::wstring upper = folder_ + L"R15.X/DUNVALE.SO";
  spit(host / "acad.rx", os::to_gbk(upper));
  ASSERT_TRUE(kestrum::registerBridge(folder_, p));
  EXPECT_EQ(slurp(host / "acad.rx"), os::to_gbk(upper) + "\n" + os::to_gbk(folder_ + L"R15.x/Dunvale.so") + "\n");
}

TEST_F(Registration, UnregisteringKeepsTheOtherApplicationsOfTheStartupList) {
  const AcadProductEntry p15 = product(L"15", L"ACAD-1");
  const AcadProductEntry p16 = product(L"16.2", L"ACAD-2");
  kestrum::state().products = {p15, p16};
  const fs::path list = hosts_ / "ACAD-1" / "acad.rx";
  spit(list, os::to_gbk(L"/opt/甲/first.so\r\n\n" + folder_ + L"R15.X/DUNVALE.SO  \n/opt/乙/second.so"));
  ASSERT_TRUE(kestrum::registerBridge(folder_, p16));
  kestrum::unregisterBridge();
  EXPECT_EQ(slurp(list), os::to_gbk(L"/opt/甲/first.so\r\n/opt/乙/second.so"));
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, p16.productKeyPath + L"\\Applications\\qbKestrum"));
  EXPECT_TRUE(os::RegistryKey::open(os::RegistryRoot::machine, p16.productKeyPath + L"\\Applications"));
}

TEST_F(Registration, AStartupListIsRewrittenOnlyWhenTheBridgeLineWasDropped) {
  const AcadProductEntry p15 = product(L"15", L"ACAD-1");
  kestrum::state().products = {p15};
  const fs::path list = hosts_ / "ACAD-1" / "acad.rx";
  const std::string other = "/opt/a.so\r\n\n/opt/b.so";
  spit(list, other);
  kestrum::unregisterBridge();
  EXPECT_EQ(slurp(list), other);

  // A list that cannot be read (here a folder of that name) is left alone.
  fs::remove(list);
  fs::create_directories(list);
  spit(list / "keep.so", "x");
  kestrum::unregisterBridge();
  EXPECT_TRUE(fs::is_directory(list));
  EXPECT_TRUE(fs::exists(list / "keep.so"));
}

// Another program appending to the list after an install starts a line of
// its own, and the uninstaller then finds the bridge line and keeps theirs.
TEST_F(Registration, AnotherProgramsLineAfterOursStaysItsOwn) {
  const AcadProductEntry p = product(L"15", L"ACAD-1");
  kestrum::state().products = {p};
  const fs::path list = hosts_ / "ACAD-1" / "acad.rx";
  ASSERT_TRUE(kestrum::registerBridge(folder_, p));
  std::ofstream(list, std::ios::binary | std::ios::app) << "/opt/other/app.so\n";
  EXPECT_EQ(qbhost::readStartupList(list),
            (std::vector<fs::path>{install_ / "R15.x" / "Dunvale.so", "/opt/other/app.so"}));
  kestrum::unregisterBridge();
  EXPECT_EQ(slurp(list), "/opt/other/app.so\n");
}

struct ListCase {
  const char* label;
  const char* before;
  const char* appended;  // with "B" appended
  const char* without;   // with "B" appended, then the bridge lines dropped
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class StartupLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(StartupLists, KeepEveryOtherLineAndItsEnd) {
  const std::string bridge = "/i/R15.x/Dunvale.so";
  const std::string appended = kestrum::withLineAppended(GetParam().before, bridge);
  std::string expected = GetParam().appended;
  for (std::size_t at; (at = expected.find('B')) != std::string::npos;) expected.replace(at, 1, bridge);
  EXPECT_EQ(appended, expected);
  EXPECT_EQ(kestrum::withoutBridgeLines(appended).value_or("(unchanged)"), GetParam().without);
  EXPECT_FALSE(kestrum::withoutBridgeLines(GetParam().before).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Installer, StartupLists,
    ::testing::Values(ListCase{"Empty", "", "B\n", ""},
                      ListCase{"EndsWithABreak", "a\n", "a\nB\n", "a\n"},
                      ListCase{"LastLineWithoutBreak", "a", "a\nB\n", "a\n"},
                      ListCase{"CrLf", "a\r\nb\r\n", "a\r\nb\r\nB\r\n", "a\r\nb\r\n"},
                      ListCase{"CrLfWithoutLastBreak", "a\r\nb", "a\r\nb\r\nB\r\n", "a\r\nb\r\n"},
                      ListCase{"MixedEndsKept", "a\r\n\nb\n", "a\r\n\nb\nB\r\n", "a\r\nb\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// A registration that fails half-way, or is taken back, leaves the host as
// it was.
TEST_F(Registration, UndoLeavesTheHostAsItWas) {
  const AcadProductEntry p15 = product(L"15", L"ACAD-1");
  const AcadProductEntry p16 = product(L"16.2", L"ACAD-2");
  const fs::path list = hosts_ / "ACAD-1" / "acad.rx";
  spit(list, "a\r\nb");
  kestrum::Journal journal;
  ASSERT_TRUE(kestrum::registerBridge(folder_, p15, &journal));
  ASSERT_TRUE(kestrum::registerBridge(folder_, p16, &journal));
  EXPECT_TRUE(journal.takeBack().empty());
  EXPECT_EQ(slurp(list), "a\r\nb");
  EXPECT_FALSE(fs::exists(hosts_ / "ACAD-1" / "acgex15.so"));
  EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, p16.productKeyPath + L"\\Applications\\qbKestrum"));

  // Without a list before, the list made goes again.
  fs::remove(list);
  ASSERT_TRUE(kestrum::registerBridge(folder_, p15, &journal));
  EXPECT_TRUE(journal.takeBack().empty());
  EXPECT_FALSE(fs::exists(list));

  // A list another program changed since keeps that change: only the line
  // the registration added goes.
  spit(list, "a\r\n");
  ASSERT_TRUE(kestrum::registerBridge(folder_, p15, &journal));
  spit(list, slurp(list) + "c\r\n");
  EXPECT_TRUE(journal.takeBack().empty());
  EXPECT_EQ(slurp(list), "a\r\nc\r\n");
}

// A host folder is never made: a host whose folder is gone, or whose
// AcadLocation is no usable text, is not registered and nothing is written
// for it.
TEST_F(Registration, AHostFolderThatIsNotThereIsNeverMade) {
  for (const std::wstring& release : {std::wstring(L"15"), std::wstring(L"16.2")}) {
    AcadProductEntry gone = product(release, L"ACAD-gone");
    fs::remove_all(hosts_ / "ACAD-gone");
    AcadProductEntry broken = product(release, L"ACAD-broken");
    broken.hostFolder = wide(hosts_) + L"/ACAD-broken\uFFFD/";
    AcadProductEntry relative = product(release, L"ACAD-relative");
    relative.hostFolder = L"hosts/ACAD-relative/";
    for (const AcadProductEntry& p : {gone, broken, relative}) {
      kestrum::Journal journal;
      EXPECT_FALSE(kestrum::registerBridge(folder_, p, &journal)) << os::to_utf8(p.hostFolder);
      EXPECT_EQ(journal.size(), 0u);
      EXPECT_FALSE(os::RegistryKey::open(os::RegistryRoot::machine, p.productKeyPath + L"\\Applications\\qbKestrum"));
    }
    EXPECT_FALSE(fs::exists(hosts_ / "ACAD-gone"));
  }
}

// A start-up list that is no regular file (a FIFO nobody writes, a link to
// /dev/zero, a folder) is neither read nor replaced: registering the host
// fails at once instead of waiting or reading without end, and taking the
// bridge out leaves it as it stands.
class UnreadableStartupList : public Registration, public ::testing::WithParamInterface<qb_test::Damage> {};

TEST_P(UnreadableStartupList, IsNeitherWaitedOnNorReplaced) {
  const AcadProductEntry p15 = product(L"15", L"ACAD-1");
  kestrum::state().products = {p15};
  const fs::path list = hosts_ / "ACAD-1" / "acad.rx";
  qb_test::makeDamaged(list, GetParam(), "/opt/a.so\n", "");
  const std::string before = qb_test::whatStandsAt(list);
  {
    qb_test::FifoWatchdog watchdog(list);
    kestrum::Journal journal;
    EXPECT_FALSE(kestrum::registerBridge(folder_, p15, &journal));
    EXPECT_TRUE(journal.takeBack().empty());
    kestrum::unregisterBridge();
    EXPECT_FALSE(watchdog.fired());
  }
  EXPECT_EQ(qb_test::whatStandsAt(list), before);
}

INSTANTIATE_TEST_SUITE_P(Forms, UnreadableStartupList,
                         ::testing::Values(qb_test::Damage::fifo, qb_test::Damage::dev_zero_link,
                                           qb_test::Damage::folder),
                         [](const auto& info) { return qb_test::damageName(info.param); });

}  // namespace
