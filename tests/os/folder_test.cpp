/*
 * Checks the folder helpers: wildcard matching without case, folder listing filtered by a pattern
 * and sorted by name, existence and folder checks, and changing the working directory. The listing
 * and directory tests work under the folder named by the QB_CONFIG_DIR environment variable, which
 * must be set before they run.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "os/file.h"
#include "os/folder.h"

namespace fs = std::filesystem;

namespace {

TEST(Wildcard, MatchesWithoutCase) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* name;
    bool match;
  };
  // In these cases "*" matches any run of characters, including none, and "?" matches exactly one.
  // A dot in the pattern must appear in the name, so "*.*" refuses a name without one.
  const Case cases[] = {
      {L"*.so", L"Zanthor.so", true},       {L"*.so", L"Zanthor.SO", true},
      {L"*.so", L"Zanthor.so.1", false},    {L"*.so", L"so", false},
      {L"*.xml", L"截面库.XML", true},       {L"*.zip", L"a.zip.bak", false},
      {L"*", L"", true},                    {L"a?c", L"abc", true},
      {L"a?c", L"ac", false},               {L"*a*b", L"xxaybab", true},
      {L"*.*", L"noext", false},            {L"Data.*", L"data.bin", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::wildcard_match(c.pattern, c.name), c.match) << c.pattern << L" " << c.name;
}

TEST(ListFolder, SortedByNameAndFilteredByPattern) {
  fs::path dir = fs::path(std::getenv("QB_CONFIG_DIR")) / "list";
  fs::remove_all(dir);
  fs::create_directories(dir / "sub.so");
  // Created out of order: the listing must not depend on creation order.
  for (const char* name : {"b.so", "A.SO", "c.xml", "a.so", "B2.so", "z.so.bak"})
    ASSERT_TRUE(os::write_file(dir / name, "x"));
  std::vector<std::string> names;
  for (const auto& p : os::list_folder(dir, L"*.so")) {
    EXPECT_EQ(p.parent_path(), dir);
    names.push_back(p.filename().string());
  }
  // The expected order is byte order, so uppercase comes first. The folder sub.so matches and is
  // listed like a file, while z.so.bak does not match.
  EXPECT_EQ(names, (std::vector<std::string>{"A.SO", "B2.so", "a.so", "b.so", "sub.so"}));
  EXPECT_TRUE(os::list_folder(dir / "missing", L"*").empty());
  EXPECT_TRUE(os::file_exists(dir / "c.xml"));
  EXPECT_FALSE(os::is_folder(dir / "c.xml"));
  EXPECT_TRUE(os::is_folder(dir / "sub.so"));
  EXPECT_FALSE(os::file_exists(dir / "nothing"));
}

TEST(CurrentDirectory, SetAndRestore) {
  fs::path before = os::current_directory();
  // canonical makes the comparison with current_directory exact even when the variable holds a
  // relative or linked path.
  fs::path dir = fs::canonical(std::getenv("QB_CONFIG_DIR"));
  ASSERT_TRUE(os::set_current_directory(dir));
  EXPECT_EQ(os::current_directory(), dir);
  EXPECT_FALSE(os::set_current_directory(dir / "missing"));
  EXPECT_EQ(os::current_directory(), dir);
  ASSERT_TRUE(os::set_current_directory(before));
}

}  // namespace
