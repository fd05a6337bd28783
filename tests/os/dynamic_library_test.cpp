/*
 * Checks the os layer's dynamic-library calls against the plug-in named by OS_TEST_PLUGIN: loading
 * it, looking up symbols, finding which library file holds a function, and freeing it. Every load
 * in these tests is paired with a free_library. Failures come back as a null handle, false or an
 * empty path, with a message left in last_library_error, and are never thrown.
 */
#include <gtest/gtest.h>

#include "os/codepage.h"
#include "os/dynamic_library.h"

namespace {

TEST(DynamicLibrary, LoadLookUpAndFree) {
  os::LibraryHandle lib = os::load_library(OS_TEST_PLUGIN);
  ASSERT_NE(lib, nullptr) << os::last_library_error();
  // The plug-in's exported function is called through a cast pointer, so the expected 42 shows
  // that the right symbol in the right library was found.
  auto answer = reinterpret_cast<int (*)()>(os::find_symbol(lib, "os_test_plugin_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // The library a function lives in.
  EXPECT_EQ(os::library_path_of(answer), std::filesystem::canonical(OS_TEST_PLUGIN));
  // A failed lookup must give null and also leave a non-empty message behind.
  EXPECT_EQ(os::find_symbol(lib, "no_such_symbol"), nullptr);
  EXPECT_FALSE(os::last_library_error().empty());
  EXPECT_TRUE(os::free_library(lib));
}

// find_own_symbol answers with the library's own definitions; the
// dependency case (a library linking a plug-in) is in the bridge's loader
// tests, with fixtures built for it.
TEST(DynamicLibrary, OwnSymbolsOnly) {
  os::LibraryHandle lib = os::load_library(OS_TEST_PLUGIN);
  ASSERT_NE(lib, nullptr) << os::last_library_error();
  EXPECT_EQ(os::find_own_symbol(lib, "os_test_plugin_answer"), os::find_symbol(lib, "os_test_plugin_answer"));
  EXPECT_NE(os::find_own_symbol(lib, "os_test_plugin_answer"), nullptr);
  EXPECT_EQ(os::find_own_symbol(lib, "no_such_symbol"), nullptr);
  EXPECT_EQ(os::find_own_symbol(nullptr, "x"), nullptr);
  EXPECT_TRUE(os::free_library(lib));
}

TEST(DynamicLibrary, GlobalScopeMakesSymbolsVisibleToLaterLookups) {
  // An empty path gives the program's own scope. Lookups through it find the plug-in's symbol only
  // in the round where the plug-in was loaded with global set; the false round runs first, before
  // any global load.
  os::LibraryHandle self = os::load_library("");  // the program's own scope
  ASSERT_NE(self, nullptr);
  for (bool global : {false, true}) {
    os::LibraryHandle lib = os::load_library(OS_TEST_PLUGIN, global);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(os::find_symbol(self, "os_test_plugin_answer") != nullptr, global);
    os::free_library(lib);
  }
  os::free_library(self);
}

TEST(DynamicLibrary, FailuresAreReportedNotThrown) {
  EXPECT_EQ(os::load_library("/nonexistent/lib.so"), nullptr);
  EXPECT_NE(os::last_library_error().find("lib.so"), std::string::npos);
  EXPECT_EQ(os::find_symbol(nullptr, "x"), nullptr);
  EXPECT_FALSE(os::free_library(nullptr));
  EXPECT_TRUE(os::library_path_of(nullptr).empty());
}

TEST(DynamicLibrary, PathOfAFunctionInTheOsLayer) {
  // library_path_of is compared with canonical paths, so it gives the resolved file the function
  // lives in.
  std::filesystem::path p = os::library_path_of(&os::from_utf8);
  EXPECT_EQ(p.filename(), "qbos.so");
  EXPECT_EQ(p.parent_path(), std::filesystem::canonical(QB_SYSTEM_DIR));
}

}  // namespace
