// The payload: entry names that stay inside the install folder, the archive
// read from memory, and what the install worker makes of it.
#include <gtest/gtest.h>

#include <ostream>

#include "InstallerFixture.h"
#include "os/codepage.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

struct EntryCase {
  const char* label;
  const wchar_t* name;
  const wchar_t* safe;  // null: refused
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }


class EntryNames : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryNames, StayInsideTheInstallFolder) {
  const auto safe = kestrum::safeEntryName(GetParam().name);
  if (!GetParam().safe) {
    EXPECT_FALSE(safe) << os::to_utf8(*safe);
  } else {
    ASSERT_TRUE(safe);
    EXPECT_EQ(*safe, GetParam().safe);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Installer, EntryNames,
    ::testing::Values(EntryCase{"Plain", L"a/b.dll", L"a/b.dll"}, EntryCase{"Folder", L"a/", L"a/"},
                      EntryCase{"DotParts", L"./a/./b", L"a/b"},
                      EntryCase{"InnerDots", L"a/..b/c..", L"a/..b/c.."},
                      EntryCase{"Parent", L"../x", nullptr}, EntryCase{"DeepParent", L"a/../../x", nullptr},
                      EntryCase{"ParentInside", L"a/../x", nullptr},
                      EntryCase{"BackslashParent", L"a\\..\\..\\x", nullptr},
                      EntryCase{"Absolute", L"/etc/passwd", nullptr},
                      EntryCase{"Unc", L"\\\\server\\share\\x", nullptr},
                      EntryCase{"Drive", L"C:/x", nullptr}, EntryCase{"DriveRelative", L"c:x", nullptr},
                      EntryCase{"Empty", L"", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InstallerTest, PayloadEntriesReadBackStoredAndDeflated) {
  for (int level : {0, 6}) {
    writePayload({{"a/", ""}, {"a/钢.xml", std::string(5000, 'x')}}, level);
    kestrum::Payload p;
    ASSERT_TRUE(p.open(slurp(exe_ / "data.bin")));
    int n = 0;
    ASSERT_TRUE(p.count(n));
    ASSERT_EQ(n, 2);
    std::wstring name;
    ASSERT_TRUE(p.entryName(1, name));
    EXPECT_EQ(name, L"a/钢.xml");
    ASSERT_TRUE(p.extract(1, root_ / "out" / "x.xml"));
    EXPECT_EQ(slurp(root_ / "out" / "x.xml"), std::string(5000, 'x'));
    EXPECT_FALSE(p.entryName(2, name));
  }
  kestrum::Payload junk;
  EXPECT_FALSE(junk.open("not a zip archive"));
}

TEST_F(InstallerTest, InstallUnpacksFilesAndListsThemInArchiveOrder) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  writePayload({{"R16.x/", ""}, {"R16.x/Dunvale.so", "b"}, {"a/", ""}, {"a/b.dll", "bb"}, {"c.xml", "c"}});
  const fs::path folder = root_ / "安装 目录";
  fs::create_directories(folder);
  spit(folder / "c.xml", "old");
  fs::permissions(folder / "c.xml", fs::perms::owner_read);  // read-only: still replaced
  script(installActions(folder, {0}));
  script({L"click 完成"});
  EXPECT_EQ(runInstaller(), kestrum::RunResult::installed);
  EXPECT_EQ(slurp(folder / "a" / "b.dll"), "bb");
  EXPECT_EQ(slurp(folder / "c.xml"), "c");
  const std::string f = os::to_gbk(wide(folder));
  EXPECT_EQ(slurp(folder / "Installed"), f + "/R16.x/Dunvale.so\n" + f + "/a/b.dll\n" + f + "/c.xml\n");
  auto key = os::RegistryKey::open(os::RegistryRoot::machine, kestrum::kProductKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->get_text(L"InstallPath"), wide(folder) + L"/");
  EXPECT_EQ(key->get_text(L"Version"), L"V2011.09.20");
  EXPECT_TRUE(messages().empty()) << os::to_utf8(messages()[0]);
}

TEST_F(InstallerTest, EntriesLeavingTheInstallFolderAreRefusedAndReported) {
  addProduct(L"R16.2", L"ACAD-1", L"AutoCAD 2006");
  const fs::path folder = root_ / "deep" / "inst";
  writePayload({{"../escape.txt", "x"},
                {"../../escape2.txt", "x"},
                {(root_ / "absolute.txt").string(), "x"},
                {"C:/drive.txt", "x"},
                {"R16.x/Dunvale.so", "b"},
                {"ok.txt", "ok"}});
  script(installActions(folder, {0}));
  script({L"click 完成"});
  runInstaller();
  EXPECT_FALSE(fs::exists(root_ / "deep" / "escape.txt"));
  EXPECT_FALSE(fs::exists(root_ / "escape2.txt"));
  EXPECT_FALSE(fs::exists(root_ / "absolute.txt"));
  EXPECT_EQ(slurp(folder / "ok.txt"), "ok");
  EXPECT_TRUE(shown(L"../escape.txt"));
  EXPECT_TRUE(shown(L"C:/drive.txt"));
  // Only what was unpacked is listed.
  const std::string f = os::to_gbk(wide(folder));
  EXPECT_EQ(slurp(folder / "Installed"), f + "/R16.x/Dunvale.so\n" + f + "/ok.txt\n");
}

}  // namespace
