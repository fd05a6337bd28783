#pragma once
// Shared helpers of the bridge tests: point checks, a fresh host per test, the
// command-line output as wide texts, temporary folders, the export check of
// both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "TestFolders.h"

namespace bridge_test {

constexpr double kEps = 1e-9;
constexpr double kPi = 3.141592653589793;

// Expects the three coordinates of p near (x, y, z).
inline void expectPoint(const double* p, double x, double y, double z, double eps = kEps) {
  EXPECT_NEAR(p[0], x, eps);
  EXPECT_NEAR(p[1], y, eps);
  EXPECT_NEAR(p[2], z, eps);
}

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

using qb_test::TempFolder;

// The names a library file defines in its dynamic symbol table.
std::set<std::string> dynamicSymbols(const char* library);

// Expects both built bridge libraries (release 16 and 15) to export every
// name unmangled, each defined in the library itself.
void expectBothBuildsExport(std::span<const char* const> names);

}  // namespace bridge_test
