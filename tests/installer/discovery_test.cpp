// Host discovery, the release numbers and the start-up decision.
#include <gtest/gtest.h>

#include <ostream>

#include "InstallerFixture.h"
#include "Startup.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

using kestrum::state;

TEST(ReleaseNumber, FormatsWithoutTrailingZeros) {
  // The fraction is shown only when it is not zero, e.g. 15.0 gives "15" and 16.25 gives "16.25".
  // Zeros before the point stay, so 100 gives "100".
  const std::pair<double, const wchar_t*> cases[] = {
      {15.0, L"15"}, {16.2, L"16.2"}, {17, L"17"}, {16.25, L"16.25"}, {100, L"100"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(kestrum::formatReleaseNumber(number), text) << number;
}

TEST(ReleaseNumber, TextToIntTakesTheLeadingNumber) {
  const std::pair<const wchar_t*, int> cases[] = {
      {L"16.2", 16}, {L"15", 15}, {L"-3x", -3}, {L"+7", 7}, {L"abc", 0}, {L"", 0}};
  for (const auto& [text, number] : cases) EXPECT_EQ(kestrum::textToInt(text), number);
}

TEST(ReleaseNumber, TheInstallerReadsTheRootKeyTheHostReads) {
  // STREQ compares the contents: the installer writes below the same root key that the host reads.
  EXPECT_STREQ(kestrum::kAcadRootKey, qbhost::kHostRootKey);
}

struct ReleaseKeyCase {
  const char* label;
  const wchar_t* key;
  // A null release means discovery is expected to skip the key entirely.
  const wchar_t* release;  // null: skipped
};

// Lets gtest print a failing case by its label instead of the struct's bytes.
void PrintTo(const ReleaseKeyCase& c, std::ostream* os) { *os << c.label; }


class ReleaseKeys : public InstallerTest, public ::testing::WithParamInterface<ReleaseKeyCase> {};

// A key counts only as 'R' plus a number with nothing after it, though a leading blank is
// tolerated. Discovery still returns true when it finds nothing, as long as the root key exists.
TEST_P(ReleaseKeys, OnlyRAndARealNumberNameARelease) {
  addProduct(GetParam().key, L"ACAD-1", L"AutoCAD");
  ASSERT_TRUE(kestrum::discoverAcadProducts());
  if (!GetParam().release) {
    EXPECT_TRUE(state().products.empty());
    return;
  }
  ASSERT_EQ(state().products.size(), 1u);
  EXPECT_EQ(state().products[0].releaseText, GetParam().release);
  // The product path keeps the release key as written, blank included.
  EXPECT_EQ(state().products[0].productKeyPath,
            std::wstring(kestrum::kAcadRootKey) + L"\\" + GetParam().key + L"\\ACAD-1");
}

// The label becomes the test name suffix, e.g. ReleaseKeys.OnlyRAndARealNumberNameARelease/R16_2.
INSTANTIATE_TEST_SUITE_P(
    Installer, ReleaseKeys,
    ::testing::Values(ReleaseKeyCase{"R16_2", L"R16.2", L"16.2"}, ReleaseKeyCase{"R15_0", L"R15.0", L"15"},
                      ReleaseKeyCase{"R17", L"R17", L"17"}, ReleaseKeyCase{"LeadingBlank", L" R16.1", L"16.1"},
                      ReleaseKeyCase{"TrailingWord", L"R16.2 x", nullptr},
                      ReleaseKeyCase{"TrailingLetter", L"R15.0x", nullptr},
                      ReleaseKeyCase{"NoLetter", L"15.0", nullptr}, ReleaseKeyCase{"Other", L"Settings", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InstallerTest, ProductsNeedANameAndATextLocation) {
  // A has no ProductName and B's AcadLocation is made a number below. Both are dropped, leaving
  // only C.
  addProduct(L"R16.2", L"A-NoName", L"");
  addProduct(L"R16.2", L"B-Number", L"Numbered");
  os::RegistryKey::open(os::RegistryRoot::machine, std::wstring(kestrum::kAcadRootKey) + L"\\R16.2\\B-Number")
      ->set_number(L"AcadLocation", 3);
  addProduct(L"R16.2", L"C-Good", L"AutoCAD 2006");
  ASSERT_TRUE(kestrum::discoverAcadProducts());
  ASSERT_EQ(state().products.size(), 1u);
  EXPECT_EQ(state().products[0].productName, L"AutoCAD 2006");
}

TEST_F(InstallerTest, HostFoldersAreTrimmedAndEndInOneSlash) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/opt/acad", L"/opt/acad/"}, {L"/opt/acad/", L"/opt/acad/"}, {L"  /opt/acad \t", L"/opt/acad/"}};
  int n = 0;
  for (const auto& [location, folder] : cases) {
    const std::wstring key = std::wstring(kestrum::kAcadRootKey) + L"\\R16.2\\P" + std::to_wstring(n++);
    auto k = os::RegistryKey::create(os::RegistryRoot::machine, key);
    k->set_text(L"ProductName", key);
    k->set_text(L"AcadLocation", location);
  }
  ASSERT_TRUE(kestrum::discoverAcadProducts());
  ASSERT_EQ(state().products.size(), 3u);
  // The test expects products in the order P0, P1, P2, matching the cases.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(state().products[i].hostFolder, cases[i].second);
}

TEST_F(InstallerTest, WithoutTheHostRootKeyTheProgramEnds) {
  // With no root key at all, discovery fails and the run stops after one message, before any
  // dialog.
  EXPECT_FALSE(kestrum::discoverAcadProducts());
  EXPECT_EQ(runInstaller(), kestrum::RunResult::stopped);
  EXPECT_TRUE(shown(L"获取AutoCAD信息失败，安装退出!"));
  EXPECT_TRUE(ui::dialogRuns().empty());
}

TEST_F(InstallerTest, WithoutProductsTheProgramEndsUnlessAnInstallIsRegistered) {
  // The root exists and holds only an empty release key, so no product is found.
  os::RegistryKey::create(os::RegistryRoot::machine, std::wstring(kestrum::kAcadRootKey) + L"\\R16.2");
  EXPECT_EQ(runInstaller(), kestrum::RunResult::stopped);
  EXPECT_TRUE(shown(L"出现错误，可能是未安装AutoCAD!"));
  EXPECT_TRUE(ui::dialogRuns().empty());

  // Blanks only: no install.
  os::RegistryKey::create(os::RegistryRoot::machine, kestrum::kProductKey)->set_text(L"InstallPath", L"   ");
  // An InstallPath of blanks reads as empty, so it counts as no install and the run still stops.
  EXPECT_EQ(kestrum::readInstallInfo(), L"");
  EXPECT_EQ(runInstaller(), kestrum::RunResult::stopped);
  EXPECT_TRUE(ui::dialogRuns().empty());

  os::RegistryKey::create(os::RegistryRoot::machine, kestrum::kProductKey)
      ->set_text(L"InstallPath", wide(root_ / "gone") + L"/");
  runInstaller();
  ASSERT_EQ(ui::dialogRuns().size(), 1u);
  EXPECT_EQ(ui::dialogRuns()[0].id, 134);
}

}  // namespace
