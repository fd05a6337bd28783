// Which applications the host program loads at start-up, from the forms the
// installer writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Startup.h"
#include "os/codepage.h"
#include "os/registry.h"

namespace fs = std::filesystem;

namespace {

// Each process gets its own temporary folder, and QB_REGISTRY_DIR is pointed below it. Every
// registry key a test writes therefore lands there, and TearDown removes it with the folder.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named by process id and is wiped first, so leftovers from an earlier run
    // cannot leak in.
    folder_ = fs::temp_directory_path() / ("qbhost_startup_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    setenv("QB_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }
  static os::RegistryKey product(const std::wstring& path) {
    // Creates the product key under the host root key, where findProduct looks.
    return *os::RegistryKey::create(os::RegistryRoot::machine,
                                    std::wstring(qbhost::kHostRootKey) + L"\\" + path);
  }
  fs::path folder_;
};

TEST_F(StartupTest, Release16ReadsTheDemandLoadKeysWithTheStartupFlag) {
  // This release-15 product must be ignored when release 16 is asked for.
  product(L"R15.0\\Product1").set_text(L"ProductName", L"old");
  os::RegistryKey p = product(L"R16.2\\Product1");
  p.set_text(L"ProductName", L"host");
  os::RegistryKey app = *p.create_subkey(L"Applications\\qbKestrum");
  // Only the application with LOADCTRLS 2 is expected at start-up, and the one with 4 below is
  // left out.
  app.set_number(L"LOADCTRLS", 2);
  app.set_text(L"LOADER", L"/opt/工具/R16.x/Dunvale.so");
  os::RegistryKey onDemand = *p.create_subkey(L"Applications\\other");
  onDemand.set_number(L"LOADCTRLS", 4);
  onDemand.set_text(L"LOADER", L"/opt/other.so");

  const qbhost::HostProduct found = qbhost::findProduct(16);
  EXPECT_EQ(found.keyPath, std::wstring(qbhost::kHostRootKey) + L"\\R16.2\\Product1");
  EXPECT_EQ(qbhost::startupApplications(16, found),
            std::vector<fs::path>{qbhost::widePath(L"/opt/工具/R16.x/Dunvale.so")});
  // No R17 key exists, so no product is found and keyPath stays empty.
  EXPECT_TRUE(qbhost::findProduct(17).keyPath.empty());
}

TEST_F(StartupTest, Release15ReadsTheStartupListOfItsHostFolder) {
  os::RegistryKey p = product(L"R15.0\\Product1");
  // The trailing "/ " checks that the location is trimmed before acad.rx is looked up in it.
  p.set_text(L"AcadLocation", os::from_utf8(folder_.string()) + L"/ ");
  // The installer appends a line break and the path, in code page 936.
  std::ofstream(folder_ / "acad.rx", std::ios::binary)
      << "acadapp.arx\r\n" << "\n" << os::to_gbk(L"/opt/钢结构/R15.x/Dunvale.so");
  const qbhost::HostProduct found = qbhost::findProduct(15);
  ASSERT_FALSE(found.keyPath.empty());
  EXPECT_EQ(qbhost::startupApplications(15, found),
            (std::vector<fs::path>{"acadapp.arx", qbhost::widePath(L"/opt/钢结构/R15.x/Dunvale.so")}));
}

TEST_F(StartupTest, NothingRegisteredLoadsNothing) {
  // An empty store and a missing list file give empty results rather than errors.
  EXPECT_TRUE(qbhost::startupApplications(16, qbhost::findProduct(16)).empty());
  EXPECT_TRUE(qbhost::startupApplications(15, qbhost::findProduct(15)).empty());
  EXPECT_TRUE(qbhost::readStartupList(folder_ / "missing.rx").empty());
}

}  // namespace
