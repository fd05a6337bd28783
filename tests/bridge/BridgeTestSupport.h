#pragma once
// Shared helpers of the bridge tests: a fresh host per test, the command-line
// output as wide texts, temporary folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bridge_test {

// Resets the host (one new drawing, empty transcript, no commands) and fills
// the bridge's globals.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Every command-line print since the reset, as wide texts.
  static std::vector<std::wstring> prints();
  // Every prompt shown since the reset, as wide texts.
  static std::vector<std::wstring> prompts();
  // Queues scripted answers in their text form ("point 1,2", "string 文字" ...).
  static void answer(const std::vector<std::wstring>& answers);
};

// A fresh folder, removed with everything in it when the object goes.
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

}  // namespace bridge_test
