// Temporary folders of a test process.
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qb_test {

TempFolder::TempFolder() {
  // One counter shared by every object, atomic across threads, so folders made in one process get
  // distinct names.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() / (std::string(program_invocation_short_name) + "_" +
                                                    std::to_string(getpid()) + "_" + std::to_string(counter++));
  // Clears anything left by an earlier process that had the same pid.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path runningTestFolder(const std::string& prefix) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // A "/" in a parameterised test's name would otherwise add a folder level.
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(getpid()) + "_" + name);
  // Unlike TempFolder, nothing removes this folder when the test ends.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace qb_test
