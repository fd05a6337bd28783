#pragma once
// Temporary folders of a test process: a fresh one per object, or one named
// after the running test.
#include <filesystem>
#include <string>

namespace qb_test {

// A fresh empty folder under the system's temporary folder, named after the
// test program, the process and a counter; removed with everything in it
// when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// <temporary folder>/<prefix>_<process>_<running test's name>, emptied and
// created ("/" of a parameterised test's name becomes "_"). The caller
// removes it.
std::filesystem::path runningTestFolder(const std::string& prefix);

}  // namespace qb_test
