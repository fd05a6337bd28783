// The flat exports of the built Vantrel.so: looked up by their plain names,
// reading Vantrel.xml from the library's own folder.
#include <filesystem>

#include <gtest/gtest.h>
#include <morvask/XmlNode.h>
#include <os/codepage.h>
#include <os/dynamic_library.h>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

using GetVantrelFn = XmlNode* (*)();
using ShowVantrelDlgFn = int (*)();

// A loaded copy of the library with its two exports.
class LoadedVantrel {
 public:
  explicit LoadedVantrel(const fs::path& file) : handle_(os::load_library(file)) {
    if (!handle_) return;
    get = reinterpret_cast<GetVantrelFn>(os::find_symbol(handle_, "GetVantrel"));
    show = reinterpret_cast<ShowVantrelDlgFn>(os::find_symbol(handle_, "ShowVantrelDlg"));
  }
  ~LoadedVantrel() {
    if (handle_) os::free_library(handle_);
  }
  LoadedVantrel(const LoadedVantrel&) = delete;
  LoadedVantrel& operator=(const LoadedVantrel&) = delete;

  os::LibraryHandle handle() const { return handle_; }

  GetVantrelFn get = nullptr;
  ShowVantrelDlgFn show = nullptr;

 private:
  os::LibraryHandle handle_;
};

}  // namespace

TEST(VantrelLibrary, ExportsReadTheShippedFileBesideTheInstalledLibrary) {
  const fs::path library = fs::path(QB_INSTALL_DIR) / "Vantrel.so";
  ASSERT_TRUE(fs::exists(fs::path(QB_INSTALL_DIR) / "Vantrel.xml"));
  LoadedVantrel vantrel(library);
  ASSERT_TRUE(vantrel.handle()) << os::last_library_error();
  ASSERT_TRUE(vantrel.get);
  ASSERT_TRUE(vantrel.show);
  // Only the flat exports leave the library.
  EXPECT_EQ(os::find_symbol(vantrel.handle(), "_ZN7vantrel12SettingsNodeEv"), nullptr);

  XmlNode shipped;
  ASSERT_TRUE(shipped.ReadFile(os::from_utf8(VANTREL_DATA_FILE)));

  XmlNode* node = vantrel.get();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(vantrel.get(), node);
  EXPECT_EQ(node->GetContent(), shipped.GetContent());

  // Without a scripted user the dialog ends as cancelled; the node stays as it was.
  EXPECT_EQ(vantrel.show(), 2);
  EXPECT_EQ(node->GetContent(), shipped.GetContent());
}

TEST(VantrelLibrary, MissingFileGivesTheSameEmptyNodeUntilTheFileAppears) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  fs::copy_file(VANTREL_LIBRARY, temp.path() / "Vantrel.so");
  LoadedVantrel vantrel(temp.path() / "Vantrel.so");
  ASSERT_TRUE(vantrel.handle()) << os::last_library_error();
  ASSERT_TRUE(vantrel.get);

  XmlNode* node = vantrel.get();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->children.empty());
  EXPECT_EQ(node->GetProperty(L"drawingScale"), L"");
  EXPECT_EQ(vantrel.get(), node);
  EXPECT_TRUE(node->children.empty());

  fs::copy_file(fs::path(QB_TEST_DATA) / "settings.xml", temp.path() / "Vantrel.xml");
  EXPECT_EQ(vantrel.get(), node);
  EXPECT_EQ(node->GetProperty(L"drawingScale"), L"50");
  EXPECT_EQ(node->children.size(), 3u);

  // Once it holds categories the node is not read again in this process.
  WriteBytes(temp.path() / "Vantrel.xml", "<s drawingScale=\"1\"><c name=\"x\"/></s>");
  EXPECT_EQ(vantrel.get(), node);
  EXPECT_EQ(node->GetProperty(L"drawingScale"), L"50");
}
