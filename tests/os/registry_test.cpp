/*
 * Tests a file-backed key and value store addressed by a root and a backslash-separated path. Each
 * test starts with the store file deleted, writes through RegistryKey objects, then checks what a
 * later open, another process or a hand-written file reads back. Names compare without regard to
 * case, while a key keeps the case it was created with.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "os/file.h"
#include "os/registry.h"

namespace fs = std::filesystem;
using os::RegistryKey;
using os::RegistryRoot;

namespace {

class Registry : public ::testing::Test {
 protected:
  // Each test starts from an empty store.
  void SetUp() override { fs::remove(os::registry_file()); }
};

TEST_F(Registry, StoreLivesUnderTheConfiguredFolder) {
  // The store's folder comes from the QB_REGISTRY_DIR environment variable, so the test run must
  // set it.
  EXPECT_EQ(os::registry_file().parent_path(), fs::path(std::getenv("QB_REGISTRY_DIR")));
}

TEST_F(Registry, KeysAndValuesSurviveInTheFileAndNamesIgnoreCase) {
  {
    // The key is made in an inner scope so that its object is gone before the reopen below, which
    // then has to read the file.
    auto key = RegistryKey::create(RegistryRoot::machine, L"SOFTWARE\\砺衡信息\\qbKestrum");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->path(), L"SOFTWARE\\砺衡信息\\qbKestrum");
    ASSERT_TRUE(key->set_text(L"InstallPath", L"/opt/quorbel\\"));
    ASSERT_TRUE(key->set_text(L"Version", L"V2011.09.20"));
    ASSERT_TRUE(key->set_number(L"LOADCTRLS", 2));
    // An empty name addresses the key's unnamed value; the tab, newline and backslash must survive
    // the trip through the file.
    ASSERT_TRUE(key->set_text(L"", L"tab\there\nnewline \\ back"));
  }
  ASSERT_TRUE(fs::exists(os::registry_file()));
  // A fresh open reads the file again.
  auto key = RegistryKey::open(RegistryRoot::machine, L"software\\砺衡信息\\QBKESTRUM\\");
  ASSERT_TRUE(key);
  // The path comes back as created, although the open used other case and a trailing backslash.
  EXPECT_EQ(key->path(), L"SOFTWARE\\砺衡信息\\qbKestrum");
  EXPECT_EQ(key->get_text(L"installpath"), L"/opt/quorbel\\");
  EXPECT_EQ(key->get_number(L"loadctrls"), 2u);
  EXPECT_EQ(key->get_text(L""), L"tab\there\nnewline \\ back");
  EXPECT_FALSE(key->get_number(L"Version"));  // wrong type
  EXPECT_FALSE(key->get_text(L"missing"));
  // Values are expected in the order they were set (InstallPath, Version, LOADCTRLS, then the
  // unnamed one), so index 2 is the number.
  auto values = key->values();
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].name, L"InstallPath");
  EXPECT_EQ(values[2].type, os::RegistryType::number);
  // The two roots are apart.
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::user, L"SOFTWARE\\砺衡信息"));
}

TEST_F(Registry, ChangesFromAnotherProcessAreSeen) {
  auto key = RegistryKey::create(RegistryRoot::user, L"Software\\SKARNET");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->set_text(L"", L"/old"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto k = RegistryKey::open(RegistryRoot::user, L"Software\\SKARNET");
    bool ok = k && k->set_text(L"", L"/slices") && k->set_number(L"count", 7) &&
              RegistryKey::create(RegistryRoot::user, L"Software\\SKARNET\\Child");
    // _exit ends the child without running the test framework's exit handlers; status 0 tells the
    // parent that every write succeeded.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The key object opened before the change sees the new values.
  EXPECT_EQ(key->get_text(L""), L"/slices");
  EXPECT_EQ(key->get_number(L"COUNT"), 7u);
  EXPECT_EQ(key->subkeys(), std::vector<std::wstring>{L"Child"});
}

TEST_F(Registry, EnumerateAndDeleteRecursively) {
  auto base = RegistryKey::create(RegistryRoot::machine, L"SOFTWARE\\Vendor\\Host");
  ASSERT_TRUE(base);
  for (const wchar_t* p : {L"R16.2\\PRODUCT-4001:804", L"r15.0\\PRODUCT-1:804", L"R16.0\\X"})
    ASSERT_TRUE(base->create_subkey(p));
  ASSERT_TRUE(base->create_subkey(L"R16.2\\PRODUCT-4001:804\\Applications\\qbKestrum"));
  // Multi-part paths create every missing level, only direct children are listed, and the order
  // ignores case, so r15.0 comes before R16.0.
  EXPECT_EQ(base->subkeys(), (std::vector<std::wstring>{L"r15.0", L"R16.0", L"R16.2"}));

  // Removal is recursive, so the key two levels down goes too. A second removal fails, and the
  // empty path, the root, cannot be removed.
  EXPECT_TRUE(base->remove_subkey(L"R16.2"));
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::machine,
                                 L"SOFTWARE\\Vendor\\Host\\R16.2\\PRODUCT-4001:804"));
  EXPECT_FALSE(base->remove_subkey(L"R16.2"));
  EXPECT_FALSE(RegistryKey::remove(RegistryRoot::machine, L""));  // the root stays

  // Values: replace of either type, delete.
  ASSERT_TRUE(base->set_text(L"v", L"text"));
  // The same name in other case replaces the text value with a number rather than adding a second
  // value.
  ASSERT_TRUE(base->set_number(L"V", 3));
  EXPECT_EQ(base->values().size(), 1u);
  EXPECT_EQ(base->get_number(L"v"), 3u);
  EXPECT_TRUE(base->remove_value(L"v"));
  EXPECT_FALSE(base->remove_value(L"v"));

  // A deleted key accepts nothing more.
  ASSERT_TRUE(RegistryKey::remove(RegistryRoot::machine, L"software\\vendor"));
  EXPECT_FALSE(base->exists());
  EXPECT_FALSE(base->set_text(L"x", L"y"));
  EXPECT_FALSE(base->create_subkey(L"again"));
  EXPECT_TRUE(base->subkeys().empty());
}

TEST_F(Registry, TextsEndAtTheirFirstZero) {
  auto key = RegistryKey::create(RegistryRoot::user, L"Software\\SKARNET");
  ASSERT_TRUE(key);
  // The 260-character buffer holds the text followed by zeros, and only the part before the first
  // zero is stored.
  std::wstring buffer(260, L'\0');
  buffer.replace(0, 7, L"/slices");
  ASSERT_TRUE(key->set_text(L"", buffer));
  EXPECT_EQ(key->get_text(L""), L"/slices");
}

TEST_F(Registry, DamagedLinesInTheFileAreSkipped) {
  fs::create_directories(os::registry_file().parent_path());
  // Lines are tab-separated: a header, a K line for the user root whose path has its backslash
  // doubled, then N and S values under that key. The number with letters, the line without tabs
  // and the S line with only two fields are dropped, while the lines around them still load.
  ASSERT_TRUE(os::write_file(os::registry_file(),
                             "quorbel-registry 1\nK\tU\tSoftware\\\\A\nN\tgood\t5\nN\tbad\tfive\n"
                             "garbage line\nS\tonly-two-fields\nS\tname\tvalue\n"));
  auto key = RegistryKey::open(RegistryRoot::user, L"Software\\A");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->get_number(L"good"), 5u);
  EXPECT_FALSE(key->get_value(L"bad"));
  EXPECT_EQ(key->get_text(L"name"), L"value");
}

}  // namespace
