#include <gtest/gtest.h>

#include <cstdlib>

#include "os/file.h"
#include "os/folder.h"
#include "os/shell_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const char* name) {
  fs::path dir = fs::path(std::getenv("QB_CONFIG_DIR") ? std::getenv("QB_CONFIG_DIR") : "/tmp") /
                 "file_test" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(File, WriteReplacesAtomicallyAndReadGivesTheBytes) {
  fs::path dir = scratch("write");
  fs::path f = dir / "a.bin";
  std::string bytes("x\0y\xff\n", 5);
  ASSERT_TRUE(os::write_file(f, bytes));
  EXPECT_EQ(os::read_file(f), bytes);
  ASSERT_TRUE(os::write_file(f, "second"));
  EXPECT_EQ(os::read_file(f), "second");
  // Only the target is left: no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(File, FailuresGiveNothingAndKeepTheOldFile) {
  fs::path dir = scratch("fail");
  EXPECT_FALSE(os::read_file(dir / "missing"));
  EXPECT_FALSE(os::read_file(dir));  // a folder
  EXPECT_FALSE(os::write_file(dir / "no" / "such" / "folder.txt", "x"));
  EXPECT_FALSE(os::write_file(dir, "x"));  // the target is a folder
  EXPECT_TRUE(os::is_folder(dir));
  EXPECT_EQ(os::read_file(dir / "empty"), std::nullopt);
  ASSERT_TRUE(os::write_file(dir / "empty", ""));
  EXPECT_EQ(os::read_file(dir / "empty"), "");
}

TEST(ShellFolder, DocumentsFolderIsCreatedUnderTheShellRoot) {
  const char* root = std::getenv("QB_SHELL_ROOT");
  ASSERT_NE(root, nullptr);
  fs::remove_all(fs::path(root) / "Documents");
  fs::path docs = os::documents_folder();
  EXPECT_EQ(docs, fs::path(root) / "Documents");
  EXPECT_TRUE(fs::is_directory(docs));
}

}  // namespace
