// The registry store's file: lines of other programs kept byte for byte,
// hostile files (deep keys, non-regular files, damaged or newer files), the
// real registry's limits and writers of several processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/file.h"
#include "os/notice.h"
#include "os/registry.h"

namespace fs = std::filesystem;
using os::RegistryKey;
using os::RegistryRoot;

namespace {

// Fixture files are read from the registry folder of the test data directory, whose path the
// QB_TEST_DATA macro supplies.
const fs::path kData = fs::path(QB_TEST_DATA) / "registry";

// An unreadable or missing file gives a marker text instead of failing, so a byte comparison
// reports it as a mismatch.
std::string bytesOf(const fs::path& file) {
  auto bytes = os::read_file(file);
  return bytes ? *bytes : std::string("<unreadable>");
}

// True when any recorded notice contains part. The record is cleared in SetUp, so only this test's
// notices count.
bool noticeSaid(const std::string& part) {
  for (const std::string& n : os::notice_record())
    if (n.find(part) != std::string::npos) return true;
  return false;
}

// Each test starts from an empty store folder.
class RegistryStore : public ::testing::Test {
 protected:
  // The store folder is the parent of registry_file, so removing it drops the file, its lock and
  // any copies kept aside. The error_code overload keeps a missing folder from throwing.
  void SetUp() override {
    folder = os::registry_file().parent_path();
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    os::clear_notice_record();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // Overwrites whatever store file is there with a copy of the named fixture.
  void useFixture(const char* name) {
    fs::copy_file(kData / name, os::registry_file(), fs::copy_options::overwrite_existing);
  }
  fs::path folder;
};

// ---- lines that are not ours ----------------------------------------------

struct KeepCase {
  // change makes one write through the registry API and returns its success. expected maps the
  // fixture's text to the exact bytes that must follow.
  const char* name;
  std::function<bool()> change;
  // The fixture's text with this change made (lines changed, added, removed).
  std::function<std::string(std::string)> expected;
};

// Only the first occurrence is replaced. When from is missing, the result is a marker that can
// never equal a file, so a fixture without the expected line fails the test.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) return "<" + from + " not in the fixture>";
  return text.replace(at, from.size(), to);
}

class KeepsForeignLines : public RegistryStore, public ::testing::WithParamInterface<KeepCase> {};

// The whole file is compared byte for byte, so any rewriting of lines outside the change fails,
// even of spacing or order.
TEST_P(KeepsForeignLines, OnlyTheLinesOfTheChangeDiffer) {
  useFixture("foreign.txt");
  const std::string before = bytesOf(os::registry_file());
  ASSERT_TRUE(GetParam().change());
  EXPECT_EQ(bytesOf(os::registry_file()), GetParam().expected(before));
}

// Opens a key under the machine root. The cases dereference the result, so the fixture must hold
// each key they name.
auto key(const wchar_t* path) { return RegistryKey::open(RegistryRoot::machine, path); }

INSTANTIATE_TEST_SUITE_P(
    Registry, KeepsForeignLines,
    ::testing::Values(
        KeepCase{"NewValueInAnotherProgramsKey",
                 [] { return key(L"SOFTWARE\\Other")->set_text(L"added", L"x"); },
                 [](std::string t) {
                   // A new value is inserted right after the key's existing count line, not
                   // appended to the end of the file.
                   return replaced(t, "N\tcount\t7\n", "N\tcount\t7\nS\tadded\tx\n");
                 }},
        KeepCase{"ChangedValueBesideForeignLines",
                 [] { return key(L"software\\other")->set_number(L"COUNT", 8); },
                 [](std::string t) { return replaced(t, "N\tcount\t7\n", "N\tcount\t8\n"); }},
        KeepCase{"ChangedValueOfOurKey",
                 [] { return key(L"SOFTWARE\\Ours")->set_text(L"InstallPath", L"/opt/new/"); },
                 [](std::string t) { return replaced(t, "/opt/old/", "/opt/new/"); }},
        KeepCase{"NewKeyAtTheEnd",
                 [] {
                   // A key absent from the file is appended as a new key line after a blank line.
                   // Each backslash of the path is doubled in the file.
                   return RegistryKey::create(RegistryRoot::machine, L"SOFTWARE\\New\\Sub")
                       .has_value();
                 },
                 [](std::string t) { return t + "\nK\tM\tSOFTWARE\\\\New\\\\Sub\n"; }},
        KeepCase{"RemovedKeyTakesOnlyItsBlock",
                 [] { return RegistryKey::remove(RegistryRoot::machine, L"SOFTWARE\\Ours"); },
                 [](std::string t) {
                   // Removing a key takes out its key line and its value line and leaves the rest
                   // of the file unchanged.
                   return replaced(t, "K\tM\tSOFTWARE\\\\Ours\nS\tInstallPath\t/opt/old/\n", "");
                 }},
        KeepCase{"RemovedValue",
                 [] { return key(L"SOFTWARE\\Other")->remove_value(L"count"); },
                 [](std::string t) { return replaced(t, "N\tcount\t7\n", ""); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines the reader cannot accept, such as a number out of range, make only those values absent,
// and the key stays readable. The crlf value reads without its carriage return.
TEST_F(RegistryStore, ForeignLinesReadAsNothingAndSettingAValueWritesNothingWhenUnchanged) {
  useFixture("foreign.txt");
  auto other = key(L"SOFTWARE\\Other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->get_number(L"count"), 7u);
  EXPECT_FALSE(other->get_value(L"huge"));  // out of range: not a value
  EXPECT_FALSE(other->get_value(L"four"));
  EXPECT_EQ(other->get_text(L"crlf"), L"line");
  EXPECT_FALSE(key(L"orphan"));
  // The inode number is compared because writing a new file and renaming it over the store would
  // change it. Setting a value to what it already holds must leave the file untouched.
  struct stat before {}, after {};
  ASSERT_EQ(::stat(os::registry_file().c_str(), &before), 0);
  ASSERT_TRUE(other->set_number(L"count", 7));
  ASSERT_EQ(::stat(os::registry_file().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
}

// The fixture's header names a later format. Values still read, but every write is refused with a
// notice, and the file's bytes stay the same.
TEST_F(RegistryStore, AFileOfANewerFormatIsReadButNeverWritten) {
  useFixture("newer.txt");
  const std::string before = bytesOf(os::registry_file());
  auto ours = key(L"SOFTWARE\\Ours");
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours->get_text(L"InstallPath"), L"/opt/old/");
  EXPECT_FALSE(ours->set_text(L"InstallPath", L"/opt/new/"));
  EXPECT_FALSE(RegistryKey::create(RegistryRoot::user, L"Software\\New"));
  EXPECT_EQ(bytesOf(os::registry_file()), before);
  EXPECT_TRUE(noticeSaid("newer version"));
  // The refused change is not kept in memory either.
  EXPECT_EQ(ours->get_text(L"InstallPath"), L"/opt/old/");
}

// A file without the header line is treated as damaged. The first write copies it aside as
// registry.txt.damaged, then adds the header in front of the old lines. The second write makes no
// second copy and gives no second notice.
TEST_F(RegistryStore, AFileWithoutHeaderIsKeptAsideOnceAndItsLinesStay) {
  useFixture("no_header.txt");
  const std::string before = bytesOf(os::registry_file());
  auto a = RegistryKey::open(RegistryRoot::user, L"Software\\A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->get_text(L"v"), L"kept");
  ASSERT_TRUE(a->set_number(L"n", 1));
  ASSERT_TRUE(a->set_number(L"n", 2));
  const fs::path kept = folder / "registry.txt.damaged";
  EXPECT_EQ(bytesOf(kept), before);
  EXPECT_FALSE(fs::exists(folder / "registry.txt.damaged-2"));
  // The second set_number rewrote the line of the first, so a single line holding 2 follows the
  // original lines.
  EXPECT_EQ(bytesOf(os::registry_file()), "quorbel-registry 1\n" + before + "N\tn\t2\n");
  EXPECT_EQ(os::notice_record().size(), 1u);
  EXPECT_TRUE(noticeSaid(kept.string()));
}

// ---- line breaks and the byte-order mark ------------------------------------

struct FormCase {
  const char* name;
  std::string before;  // the file
  std::string after;   // the file after the changes of the test
  bool damaged;        // without header: kept aside, then a header added
};

class KeepsTheFilesForm : public RegistryStore, public ::testing::WithParamInterface<FormCase> {};

// A changed line keeps its line break, lines made here take the break of the
// file's first line, and a byte-order mark stays where it is.
TEST_P(KeepsTheFilesForm, LinesMadeOrChangedFollowTheFile) {
  // The file is written directly rather than copied from a fixture, so each case controls every
  // byte, including line breaks and the mark.
  ASSERT_TRUE(os::write_file(os::registry_file(), GetParam().before));
  auto a = key(L"A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->get_text(L"v"), L"old");
  ASSERT_TRUE(a->set_text(L"v", L"new"));
  ASSERT_TRUE(a->set_number(L"n", 1));
  // B is a new key, so its line takes the break of the file's first line, while the changed line
  // of A keeps its own break.
  ASSERT_TRUE(RegistryKey::create(RegistryRoot::machine, L"B"));
  EXPECT_EQ(bytesOf(os::registry_file()), GetParam().after);
  const fs::path kept = folder / "registry.txt.damaged";
  if (GetParam().damaged) {
    EXPECT_EQ(bytesOf(kept), GetParam().before);
  } else {
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(os::notice_record().empty());
  }
}

// The mark used by the ByteOrderMark cases, which must stay in front of everything else in the
// file.
const std::string kMark = "\xEF\xBB\xBF";

// In OneCrlfLineInAnLfFile the changed line keeps its CRLF, the added value takes the LF of the
// first line, and the file's blank last line stays in front of the new key B. In
// ByteOrderMarkWithoutHeader the header is added after the mark, not before it.
INSTANTIATE_TEST_SUITE_P(
    Registry, KeepsTheFilesForm,
    ::testing::Values(
        FormCase{"Crlf", "quorbel-registry 1\r\nK\tM\tA\r\nS\tv\told\r\n",
                 "quorbel-registry 1\r\nK\tM\tA\r\nS\tv\tnew\r\nN\tn\t1\r\nK\tM\tB\r\n", false},
        FormCase{"CrlfLastLineWithoutBreak", "quorbel-registry 1\r\nK\tM\tA\r\nS\tv\told",
                 "quorbel-registry 1\r\nK\tM\tA\r\nS\tv\tnew\r\nN\tn\t1\r\nK\tM\tB\r\n", false},
        FormCase{"OneCrlfLineInAnLfFile", "quorbel-registry 1\nK\tM\tA\nS\tv\told\r\n\n",
                 "quorbel-registry 1\nK\tM\tA\nS\tv\tnew\r\nN\tn\t1\n\nK\tM\tB\n", false},
        FormCase{"ByteOrderMark", kMark + "quorbel-registry 1\nK\tM\tA\nS\tv\told\n",
                 kMark + "quorbel-registry 1\nK\tM\tA\nS\tv\tnew\nN\tn\t1\nK\tM\tB\n", false},
        FormCase{"ByteOrderMarkAndCrlf", kMark + "quorbel-registry 1\r\nK\tM\tA\r\nS\tv\told\r\n",
                 kMark + "quorbel-registry 1\r\nK\tM\tA\r\nS\tv\tnew\r\nN\tn\t1\r\nK\tM\tB\r\n",
                 false},
        FormCase{"ByteOrderMarkWithoutHeader", kMark + "K\tM\tA\r\nS\tv\told\r\n",
                 kMark + "quorbel-registry 1\r\nK\tM\tA\r\nS\tv\tnew\r\nN\tn\t1\r\nK\tM\tB\r\n",
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stores of many lines ------------------------------------------------------

// Lines of other programs, however many, cost no memory of their own and stay
// byte for byte around the lines of a change.
TEST_F(RegistryStore, ManyForeignLinesStayAroundAChange) {
  // Each run of 200000 blank lines is one byte per line, so the test covers a very large number of
  // foreign lines. Comment lines with mixed breaks sit inside A's block and must survive the
  // change.
  const std::string blank(200000, '\n');
  const std::string comments = "# one\r\n\n# two\n";
  const std::string before = "quorbel-registry 1\n" + blank + "K\tM\tA\n" + comments +
                             "S\tv\told\n" + blank + "K\tQ\tforeign\n" + blank;
  ASSERT_TRUE(os::write_file(os::registry_file(), before));
  auto a = key(L"A");
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->set_text(L"v", L"new"));
  ASSERT_TRUE(a->set_text(L"w", L"added"));
  // The added value w goes right after v, inside A's block, not after the blank lines that follow
  // it.
  EXPECT_EQ(bytesOf(os::registry_file()),
            "quorbel-registry 1\n" + blank + "K\tM\tA\n" + comments + "S\tv\tnew\nS\tw\tadded\n" +
                blank + "K\tQ\tforeign\n" + blank);
  ASSERT_TRUE(RegistryKey::remove(RegistryRoot::machine, L"A"));
  // Removing A drops its block from its key line up to the next key line. That block holds the
  // comments, both values and the second run of blank lines. The first run, before A's key line,
  // stays.
  EXPECT_EQ(bytesOf(os::registry_file()), "quorbel-registry 1\n" + blank + "K\tQ\tforeign\n" + blank);
}

// A value set on several lines (of several key lines of its key, its name in
// another case) is what its last line says, under the name it was first
// stored with; a change rewrites that line only, a deletion takes them all. A
// key that stood in the file only through a deleted subkey's path gets a line.
TEST_F(RegistryStore, AValueOfSeveralLinesAndAKeyImpliedByADeletedOne) {
  // Soft\\Vendor\\App appears on two key lines that differ only in case, and their values merge
  // into one key.
  const std::string before =
      "quorbel-registry 1\n"
      "K\tM\tSoft\\\\Vendor\\\\App\nS\tName\tfirst\nN\tcount\t1\n"
      "K\tM\tSoft\\\\Other\nS\tNAME\tother\n"
      "K\tM\tsoft\\\\vendor\\\\APP\nS\tname\tthird\n";
  ASSERT_TRUE(os::write_file(os::registry_file(), before));
  auto app = key(L"Soft\\Vendor\\App");
  ASSERT_TRUE(app);
  // The last line that sets a name wins, here third from the second key line.
  EXPECT_EQ(app->get_text(L"NAME"), L"third");
  auto values = app->values();
  ASSERT_EQ(values.size(), 2u);
  // The name keeps the spelling of its first line, Name, even though the winning text comes from
  // the line spelled name.
  EXPECT_EQ(values[0].name, L"Name");
  EXPECT_EQ(values[0].text, L"third");
  EXPECT_EQ(values[1].name, L"count");
  EXPECT_EQ(key(L"Soft\\Other")->get_text(L"name"), L"other");

  // Setting the value through another case rewrites only its last line, and writes it under the
  // stored spelling Name.
  ASSERT_TRUE(app->set_text(L"name", L"fourth"));
  EXPECT_EQ(bytesOf(os::registry_file()),
            replaced(before, "S\tname\tthird\n", "S\tName\tfourth\n"));
  EXPECT_EQ(app->values()[0].name, L"Name");
  // Removing the value deletes every line that set it, in both key blocks.
  ASSERT_TRUE(app->remove_value(L"NAME"));
  EXPECT_FALSE(app->get_value(L"Name"));
  EXPECT_EQ(bytesOf(os::registry_file()),
            replaced(replaced(before, "S\tname\tthird\n", ""), "S\tName\tfirst\n", ""));

  // After App goes, Soft\\Vendor has no key line of its own, so a line for it is appended to keep
  // it as a key. Both App key lines and the count line go with App.
  ASSERT_TRUE(RegistryKey::remove(RegistryRoot::machine, L"SOFT\\VENDOR\\APP"));
  EXPECT_EQ(bytesOf(os::registry_file()),
            "quorbel-registry 1\nK\tM\tSoft\\\\Other\nS\tNAME\tother\nK\tM\tSoft\\\\Vendor\n");
  EXPECT_EQ(key(L"Soft")->subkeys(), (std::vector<std::wstring>{L"Other", L"Vendor"}));
  // The reported path keeps the stored spelling, not the spelling it was opened with.
  EXPECT_EQ(key(L"soft\\vendor")->path(), L"Soft\\Vendor");
}

// The store read once is kept through the writes of this process: among
// many keys and values, each is still found without case after keys were
// deleted and values added, and the file holds exactly what was changed.
TEST_F(RegistryStore, ManyKeysAndValuesStayFoundThroughChanges) {
  // Of 1000 apps, the four with i % 250 == 3 are removed. Six get an added value: those with i %
  // 200 == 7, plus the last app. Every lookup uses a different case from the file.
  constexpr int kApps = 1000;
  auto app = [](int i) { return std::to_string(i); };
  auto lines = [&](int i, bool added) {
    std::string l = "K\tU\tApps\\\\App" + app(i) + "\nS\tPath\t/opt/" + app(i) + "\nN\tSize\t" +
                    app(i) + "\n";
    return added ? l + "S\tAdded\tx" + app(i) + "\n" : l;
  };
  auto removed = [](int i) { return i % 250 == 3; };
  auto added = [](int i) { return i % 200 == 7 || i == kApps - 1; };
  std::string text = "quorbel-registry 1\n";
  for (int i = 0; i < kApps; ++i) text += lines(i, false);
  ASSERT_TRUE(os::write_file(os::registry_file(), text));

  auto apps = RegistryKey::open(RegistryRoot::user, L"APPS");
  ASSERT_TRUE(apps);
  // Writes and removals interleave in index order on one store, so each lookup follows earlier
  // changes.
  for (int i = 0; i < kApps; ++i) {
    if (added(i)) {
      auto a = apps->open_subkey(L"app" + std::to_wstring(i));
      ASSERT_TRUE(a && a->set_text(L"Added", L"x" + std::to_wstring(i))) << i;
    }
    if (removed(i)) {
      ASSERT_TRUE(apps->remove_subkey(L"APP" + std::to_wstring(i))) << i;
    }
  }

  std::string expected = "quorbel-registry 1\n";
  int left = 0;
  for (int i = 0; i < kApps; ++i) {
    const std::wstring name = L"App" + std::to_wstring(i);
    auto a = RegistryKey::open(RegistryRoot::user, L"apps\\" + name);
    if (removed(i)) {
      EXPECT_FALSE(a) << i;
      continue;
    }
    ++left;
    // Surviving apps keep their three lines in order, and any added value follows right after
    // them. Removed apps leave no line, so 996 apps remain.
    expected += lines(i, added(i));
    ASSERT_TRUE(a) << i;
    EXPECT_EQ(a->path(), L"Apps\\" + name);
    EXPECT_EQ(a->get_text(L"PATH"), L"/opt/" + std::to_wstring(i));
    // Size was stored on N lines and reads back as a 32-bit number.
    EXPECT_EQ(a->get_number(L"size"), static_cast<std::uint32_t>(i));
    EXPECT_EQ(a->get_text(L"ADDED"),
              added(i) ? std::optional<std::wstring>(L"x" + std::to_wstring(i)) : std::nullopt);
  }
  EXPECT_EQ(apps->subkeys().size(), static_cast<std::size_t>(left));
  EXPECT_EQ(bytesOf(os::registry_file()), expected);
}

// Each key, key line and value takes memory of its own: a store of more of
// them than 500 000 is refused like one too large.
TEST_F(RegistryStore, AStoreOfMoreKeysAndValuesThanTheLimitIsRefused) {
  auto store = [](std::size_t keyLines) {
    std::string text = "quorbel-registry 1\n";
    // Each key line is six bytes, so one reserve covers the whole text.
    text.reserve(text.size() + keyLines * 6);
    for (std::size_t i = 0; i < keyLines; ++i) text += "K\tM\ta\n";
    return text;
  };
  // The key "a" and its key lines.
  ASSERT_TRUE(os::write_file(os::registry_file(), store(499'999)));
  // The limit counts the key a together with each of its key lines. 499999 lines plus the key make
  // 500000 and are accepted, while 500000 lines plus the key go past the limit.
  EXPECT_TRUE(key(L"a"));
  EXPECT_TRUE(os::notice_record().empty());
  ASSERT_TRUE(os::write_file(os::registry_file(), store(500'000)));
  const std::string before = bytesOf(os::registry_file());
  EXPECT_FALSE(key(L"a"));
  // A refused store also blocks creating keys, and the file is left byte for byte as it was.
  EXPECT_FALSE(RegistryKey::create(RegistryRoot::machine, L"b"));
  EXPECT_TRUE(noticeSaid("holds more than 500000 keys and values"));
  EXPECT_EQ(bytesOf(os::registry_file()), before);
}

// ---- files that are no store ----------------------------------------------

struct HostileCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  // A part of the text that the refusal's notice must contain.
  const char* said;
};

class RefusesHostileStore : public RegistryStore,
                            public ::testing::WithParamInterface<HostileCase> {};

// Open and create must both fail. The file's type is read without following links and must stay
// the same, so no write replaced the fifo, link or folder.
TEST_P(RefusesHostileStore, NothingIsReadOrWrittenAndItStaysAsItWas) {
  const fs::path file = os::registry_file();
  GetParam().make(file);
  const auto type = fs::symlink_status(file).type();
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::machine, L""));
  EXPECT_FALSE(RegistryKey::create(RegistryRoot::machine, L"SOFTWARE\\X"));
  EXPECT_EQ(fs::symlink_status(file).type(), type);
  EXPECT_TRUE(noticeSaid(GetParam().said));
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RefusesHostileStore,
    ::testing::Values(
        HostileCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); },
                    "not a regular file"},
        HostileCase{"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                    "not a regular file"},
        HostileCase{"Folder", [](const fs::path& f) { fs::create_directory(f); },
                    "not a regular file"},
        HostileCase{"LargerThan64MB",
                    [](const fs::path& f) {
                      // The header alone would be valid, so only the size, one byte past 64 MB,
                      // causes the refusal.
                      std::ofstream(f) << "quorbel-registry 1\n";
                      fs::resize_file(f, (std::uintmax_t(64) << 20) + 1);  // sparse
                    },
                    "larger than 64 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- deep keys -------------------------------------------------------------

class DeepStore : public RegistryStore, public ::testing::WithParamInterface<int> {};

// One key line of `levels` levels, a value at the bottom.
TEST_P(DeepStore, IsReadAndAWriteAddsOnlyItsLine) {
  // Builds a path of levels levels, with doubled backslashes in the file and single ones in the
  // wide path. Both counts are far past the 512 levels allowed for new keys, yet the file must
  // still be read.
  const int levels = GetParam();
  std::string path;
  std::wstring widePath;
  for (int i = 0; i < levels; ++i) {
    path += i ? "\\\\k" : "k";
    widePath += i ? L"\\k" : L"k";
  }
  ASSERT_TRUE(os::write_file(os::registry_file(),
                             "quorbel-registry 1\nK\tU\t" + path + "\nS\tv\tbottom\n"));
  const auto before = fs::file_size(os::registry_file());
  auto bottom = RegistryKey::open(RegistryRoot::user, widePath);
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom->get_text(L"v"), L"bottom");
  auto top = RegistryKey::open(RegistryRoot::user, L"k");
  ASSERT_TRUE(top);
  ASSERT_TRUE(top->set_text(L"w", L"top"));
  // k existed only as an ancestor in the path, so the write adds a key line for it and its value
  // line, and nothing else.
  EXPECT_EQ(fs::file_size(os::registry_file()), before + std::string("K\tU\tk\nS\tw\ttop\n").size());
  // Replacing the file frees the deep store read before.
  ASSERT_TRUE(os::write_file(os::registry_file(), "quorbel-registry 1\n"));
  // The store is read again after the file changes, so k no longer exists.
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::user, L"k"));
}

INSTANTIATE_TEST_SUITE_P(Registry, DeepStore, ::testing::Values(3000, 40000),
                         [](const auto& info) { return std::to_string(info.param) + "Levels"; });

// ---- the real registry's limits ---------------------------------------------

struct LimitCase {
  const char* name;
  std::wstring path;
  bool accepted;
};

std::wstring levels(int n) {
  std::wstring p;
  for (int i = 0; i < n; ++i) p += i ? L"\\k" : L"k";
  return p;
}

class RegistryLimits : public RegistryStore, public ::testing::WithParamInterface<LimitCase> {};

// Each case starts from an empty folder, so a refused key must give a notice and make no file at
// all.
TEST_P(RegistryLimits, KeysBeyondThemAreRefusedWithANotice) {
  auto made = RegistryKey::create(RegistryRoot::user, GetParam().path);
  EXPECT_EQ(made.has_value(), GetParam().accepted);
  EXPECT_EQ(RegistryKey::open(RegistryRoot::user, GetParam().path).has_value(),
            GetParam().accepted);
  EXPECT_EQ(os::notice_record().empty(), GetParam().accepted);
  if (!GetParam().accepted) {
    EXPECT_FALSE(fs::exists(os::registry_file()));
  }
}

// Names are limited to 255 units and paths to 512 levels. A character beyond U+FFFF takes two
// units, so 128 of them make 256 units and are refused, while 127 make 254 and are accepted.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryLimits,
    ::testing::Values(LimitCase{"Name255", L"Software\\" + std::wstring(255, L'n'), true},
                      LimitCase{"Name256", L"Software\\" + std::wstring(256, L'n'), false},
                      // Characters beyond U+FFFF count twice, as on Windows.
                      LimitCase{"Name128Supplementary", std::wstring(128, L'\U00020000'), false},
                      LimitCase{"Name127Supplementary", std::wstring(127, L'\U00020000'), true},
                      LimitCase{"Depth512", levels(512), true},
                      LimitCase{"Depth513", levels(513), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits apply to new keys only. A 600-level key already in the file accepts values, but a
// subkey below it is refused.
TEST_F(RegistryStore, AnExistingKeyDeeperThanTheLimitCanStillBeWritten) {
  std::string path;
  for (int i = 0; i < 600; ++i) path += i ? "\\\\k" : "k";
  ASSERT_TRUE(os::write_file(os::registry_file(), "quorbel-registry 1\nK\tU\t" + path + "\n"));
  auto deep = RegistryKey::open(RegistryRoot::user, levels(600));
  ASSERT_TRUE(deep);
  EXPECT_TRUE(deep->set_number(L"n", 1));
  EXPECT_FALSE(deep->create_subkey(L"below"));  // 601 levels: a new key
}

// ---- several writers ---------------------------------------------------------

TEST_F(RegistryStore, WritersOfSeveralProcessesKeepEachOthersLines) {
  // Four forked children each create 40 keys with a value. All 160 keys must survive, so no
  // writer's change may overwrite another's.
  constexpr int kWriters = 4, kKeys = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        auto key = RegistryKey::create(RegistryRoot::user, L"Software\\W" + std::to_wstring(w) +
                                                               L"\\K" + std::to_wstring(k));
        ok = ok && key && key->set_number(L"n", static_cast<std::uint32_t>(k));
      }
      // _exit leaves the child without running the parent's gtest teardown or atexit handlers, and
      // its exit code carries the result.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    auto writer = RegistryKey::open(RegistryRoot::user, L"Software\\W" + std::to_wstring(w));
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->subkeys().size(), static_cast<size_t>(kKeys));
  }
}

// A lock file that cannot be taken (a folder, a link: never followed, even
// when it dangles) stops every change; reading goes on.
TEST_F(RegistryStore, NoWriteWithoutTheLock) {
  // A folder beside the store folder, used to detect anything created through a linked lock.
  const fs::path outside = folder.parent_path() / (folder.filename().string() + "-outside");
  fs::remove_all(outside);
  fs::create_directories(outside);
  // Two ways to make the lock impossible to take: a folder at the lock's path, and a dangling link
  // to a file inside outside.
  const std::function<void(const fs::path&)> takers[] = {
      [](const fs::path& lock) { fs::create_directory(lock); },
      [&](const fs::path& lock) { fs::create_symlink(outside / "made.lock", lock); },
  };
  for (const auto& take : takers) {
    // Each round first creates the key while the lock can still be taken, so the file exists
    // before the lock is blocked.
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::user, L"Software\\A"));
    const std::string before = bytesOf(os::registry_file());
    fs::remove_all(folder / "registry.lock");
    take(folder / "registry.lock");
    os::clear_notice_record();
    auto a = RegistryKey::open(RegistryRoot::user, L"Software\\A");
    ASSERT_TRUE(a);  // reading goes on
    EXPECT_FALSE(a->set_text(L"v", L"x"));
    EXPECT_EQ(bytesOf(os::registry_file()), before);
    EXPECT_TRUE(noticeSaid("registry.lock"));
    // The refused value is not kept in memory either.
    EXPECT_FALSE(a->get_value(L"v"));
    fs::remove_all(folder / "registry.lock");
  }
  EXPECT_TRUE(fs::is_empty(outside)) << "nothing is made through the link";
  fs::remove_all(outside);
}

// Each round rewrites the file with only the name letter changed, so its size stays the same.
// Every open must still see the new key.
TEST_F(RegistryStore, AFileReplacedByTheSameSizeAtOnceIsReadAgain) {
  for (char c : std::string("abcdefgh")) {
    const std::string name(1, c);
    ASSERT_TRUE(os::write_file(os::registry_file(), "quorbel-registry 1\nK\tU\t" + name + "\n"));
    EXPECT_EQ(RegistryKey::open(RegistryRoot::user, L"")->subkeys(),
              std::vector<std::wstring>{std::wstring(1, static_cast<wchar_t>(c))});
  }
}

}  // namespace
