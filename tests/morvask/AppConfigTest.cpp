// The settings store: defaults, each type, values kept across runs (separate
// processes), the file's place and its replacement as a whole.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Morvask.h"
#include "UnstorableText.h"
#include "os/file.h"
#include "os/notice.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a settings folder of its own.
class AppConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("QB_CONFIG_DIR");
    hadPrevious = previous != nullptr;
    if (hadPrevious) previousDir = previous;
    char pattern[] = "/tmp/morvask_config_XXXXXX";
    folder = mkdtemp(pattern);
    folder /= "nested";  // created by the first write
    setenv("QB_CONFIG_DIR", folder.c_str(), 1);
    os::clear_notice_record();
  }
  void TearDown() override {
    if (hadPrevious)
      setenv("QB_CONFIG_DIR", previousDir.c_str(), 1);
    else
      unsetenv("QB_CONFIG_DIR");
    std::error_code ec;
    fs::remove_all(folder.parent_path(), ec);
  }

  // Runs body in a child process (a separate run of the program) and
  // returns its exit code. The child ends as a program does, through exit(),
  // so the store writes what is pending as the process ends.
  static int inChildProcess(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) std::exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder;
  bool hadPrevious = false;
  std::string previousDir;
};

TEST_F(AppConfig, ReadsGiveTheDefaultWhenNothingWasWritten) {
  EXPECT_EQ(AppConfigReadBoolean(L"s", L"k", true), true);
  EXPECT_EQ(AppConfigReadInt(L"s", L"k", -5), -5);
  EXPECT_EQ(AppConfigReadDouble(L"s", L"k", 2.5), 2.5);
  EXPECT_EQ(AppConfigReadString(L"s", L"k", L"default"), L"default");
  EXPECT_FALSE(fs::exists(folder));  // reading creates nothing
}

TEST_F(AppConfig, EachTypeReadsBackExactly) {
  const std::wstring text = L"直梯 \"quoted\" & <tag>\nsecond line\t";
  ASSERT_TRUE(AppConfigWriteBoolean(L"模块", L"flag", true));
  ASSERT_TRUE(AppConfigWriteInt(L"模块", L"count", -123456));
  ASSERT_TRUE(AppConfigWriteDouble(L"模块", L"tenth", 0.1));
  ASSERT_TRUE(AppConfigWriteDouble(L"模块", L"tiny", 1e-300));
  ASSERT_TRUE(AppConfigWriteString(L"模块", L"text", text));
  ASSERT_TRUE(AppConfigWriteString(L"模块", L"empty", L""));
  ASSERT_TRUE(AppConfigWriteInt(L"other", L"count", 7));

  EXPECT_EQ(AppConfigReadBoolean(L"模块", L"flag", false), true);
  EXPECT_EQ(AppConfigReadInt(L"模块", L"count", 0), -123456);
  EXPECT_EQ(AppConfigReadDouble(L"模块", L"tenth", 0), 0.1);
  EXPECT_EQ(AppConfigReadDouble(L"模块", L"tiny", 0), 1e-300);
  EXPECT_EQ(AppConfigReadString(L"模块", L"text", L""), text);
  EXPECT_EQ(AppConfigReadString(L"模块", L"empty", L"default"), L"");
  EXPECT_EQ(AppConfigReadInt(L"other", L"count", 0), 7);
  EXPECT_EQ(AppConfigReadInt(L"missing", L"count", 3), 3);

  // A later write replaces the value; keys compare exactly.
  ASSERT_TRUE(AppConfigWriteBoolean(L"模块", L"flag", false));
  EXPECT_EQ(AppConfigReadBoolean(L"模块", L"flag", true), false);
  EXPECT_EQ(AppConfigReadInt(L"模块", L"Count", 99), 99);

  // A stored text that is no number of the asked type reads as the default.
  EXPECT_EQ(AppConfigReadInt(L"模块", L"text", 11), 11);
  EXPECT_EQ(AppConfigReadDouble(L"模块", L"text", 1.5), 1.5);
  EXPECT_EQ(AppConfigReadBoolean(L"模块", L"text", true), true);
  EXPECT_EQ(AppConfigReadDouble(L"模块", L"count", 0), -123456.0);
}

TEST_F(AppConfig, ValuesSurviveFromOneRunToTheNext) {
  // First run writes, second run reads, third run changes one value.
  ASSERT_EQ(inChildProcess([] {
              bool ok = AppConfigWriteInt(L"直梯", L"count", 42) &&
                        AppConfigWriteDouble(L"直梯", L"h", 2.3) &&
                        AppConfigWriteString(L"直梯", L"name", L"踏步") &&
                        AppConfigWriteBoolean(L"直梯", L"flag", true);
              return ok ? 0 : 1;
            }),
            0);
  ASSERT_EQ(inChildProcess([] {
              bool ok = AppConfigReadInt(L"直梯", L"count", 0) == 42 &&
                        AppConfigReadDouble(L"直梯", L"h", 0) == 2.3 &&
                        AppConfigReadString(L"直梯", L"name", L"") == L"踏步" &&
                        AppConfigReadBoolean(L"直梯", L"flag", false);
              return ok ? 0 : 1;
            }),
            0);
  // This process read the store before; it sees what the other run wrote.
  EXPECT_EQ(AppConfigReadInt(L"直梯", L"count", 0), 42);
  ASSERT_EQ(inChildProcess([] { return AppConfigWriteInt(L"直梯", L"count", 43) ? 0 : 1; }), 0);
  EXPECT_EQ(AppConfigReadInt(L"直梯", L"count", 0), 43);
  EXPECT_EQ(AppConfigReadString(L"直梯", L"name", L""), L"踏步");
}

TEST_F(AppConfig, OneFileInTheConfiguredFolderReplacedAsAWhole) {
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"k", 1));
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"k2", 2));
  fs::path file = folder / "settings.xml";
  ASSERT_TRUE(AppConfigFlush());
  ASSERT_TRUE(fs::exists(file));
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "settings.xml" || name == "settings.xml.lock") << name;  // no temporary left
  }
  XmlNode root;
  ASSERT_TRUE(root.ReadFile(file.wstring()));
  EXPECT_EQ(root.name, L"settings");

  // A damaged file reads as empty; the next write starts it anew (the
  // damaged one kept aside).
  fs::resize_file(file, 20);
  EXPECT_EQ(AppConfigReadInt(L"s", L"k", -1), -1);
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"k3", 3));
  EXPECT_EQ(AppConfigReadInt(L"s", L"k3", 0), 3);

  // Another folder, another store; changes pending for one folder go into
  // that folder's file.
  fs::path second = folder.parent_path() / "second";
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"k4", 4));
  setenv("QB_CONFIG_DIR", second.c_str(), 1);
  EXPECT_EQ(AppConfigReadInt(L"s", L"k3", -1), -1);
  EXPECT_EQ(AppConfigReadInt(L"s", L"k4", -1), -1);
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"k3", 30));
  setenv("QB_CONFIG_DIR", folder.c_str(), 1);
  EXPECT_EQ(AppConfigReadInt(L"s", L"k3", 0), 3);
  EXPECT_EQ(AppConfigReadInt(L"s", L"k4", 0), 4);
  setenv("QB_CONFIG_DIR", second.c_str(), 1);
  EXPECT_EQ(AppConfigReadInt(L"s", L"k3", 0), 30);
}

// The file is written once per batch of changes (a batch ends at the next
// read, at a flush, or when the process ends) and not at all for writes that
// change nothing; a value written stays readable at once.
TEST_F(AppConfig, TheFileIsWrittenOncePerBatchOfChanges) {
  const fs::path file = folder / "settings.xml";
  const int before = AppConfigFileWrites();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(AppConfigWriteInt(L"batch", L"k" + std::to_wstring(i), i));
  EXPECT_FALSE(fs::exists(file)) << "nothing written in the middle of a batch";
  EXPECT_EQ(AppConfigReadInt(L"batch", L"k7", -1), 7);  // ends the batch
  EXPECT_EQ(AppConfigFileWrites(), before + 1);
  ASSERT_TRUE(fs::exists(file));
  const auto stamp = fs::last_write_time(file);

  // The same values again: nothing to write.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(AppConfigWriteInt(L"batch", L"k" + std::to_wstring(i), i));
  EXPECT_EQ(AppConfigReadInt(L"batch", L"k0", -1), 0);
  EXPECT_TRUE(AppConfigFlush());
  EXPECT_EQ(AppConfigFileWrites(), before + 1);
  EXPECT_EQ(fs::last_write_time(file), stamp);

  // A value changed and changed back within one batch is still one write.
  ASSERT_TRUE(AppConfigWriteString(L"batch", L"text", L"a"));
  ASSERT_TRUE(AppConfigWriteString(L"batch", L"text", L"b"));
  EXPECT_TRUE(AppConfigFlush());
  EXPECT_EQ(AppConfigFileWrites(), before + 2);

  // Another run changed the file meanwhile: a pending change goes in beside
  // its change.
  ASSERT_TRUE(AppConfigWriteInt(L"batch", L"mine", 1));
  ASSERT_EQ(inChildProcess([] { return AppConfigWriteInt(L"batch", L"theirs", 2) ? 0 : 1; }), 0);
  EXPECT_TRUE(AppConfigFlush());
  ASSERT_EQ(inChildProcess([] {
              return AppConfigReadInt(L"batch", L"mine", 0) == 1 && AppConfigReadInt(L"batch", L"theirs", 0) == 2 &&
                             AppConfigReadString(L"batch", L"text", L"") == L"b"
                         ? 0
                         : 1;
            }),
            0);
}

// A file that cannot be written (here: a file size limit) is reported by
// the flush and the writes after it; the old file stays whole and the values
// are written once that is possible again.
TEST_F(AppConfig, AFailedWriteIsReportedAndTriedAgain) {
  ASSERT_TRUE(AppConfigWriteString(L"s", L"first", L"1"));
  ASSERT_TRUE(AppConfigFlush());
  const fs::path file = folder / "settings.xml";
  const auto size = fs::file_size(file);
  {
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limited);
    ASSERT_TRUE(AppConfigWriteString(L"s", L"second", std::wstring(200, L'x')));
    const bool flushed = AppConfigFlush();
    const bool nextWrite = AppConfigWriteString(L"s", L"third", L"3");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(flushed);
    EXPECT_FALSE(nextWrite);
  }
  EXPECT_EQ(fs::file_size(file), size) << "the old file stays whole";
  EXPECT_EQ(AppConfigReadString(L"s", L"second", L""), std::wstring(200, L'x'));  // written now
  EXPECT_TRUE(AppConfigFlush());
  ASSERT_EQ(inChildProcess([] { return AppConfigReadString(L"s", L"third", L"") == L"3" ? 0 : 1; }), 0);
}

// A lock file that is a link (here dangling, out of the folder) is never
// followed: nothing is written unlocked, nothing is made where it points, and
// the values are written once the lock can be taken.
TEST_F(AppConfig, ALockFileThatIsALinkStopsTheWrite) {
  ASSERT_TRUE(AppConfigWriteString(L"s", L"first", L"1"));
  ASSERT_TRUE(AppConfigFlush());
  const fs::path file = folder / "settings.xml";
  const fs::path lock = folder / "settings.xml.lock";
  const fs::path outside = folder.parent_path() / "outside.lock";
  fs::remove(lock);
  fs::create_symlink(outside, lock);
  const auto before = os::read_file(file);
  ASSERT_TRUE(AppConfigWriteString(L"s", L"second", L"2"));
  EXPECT_FALSE(AppConfigFlush());
  EXPECT_EQ(os::read_file(file), before);
  EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
  bool said = false;
  for (const std::string& n : os::notice_record()) said = said || n.find(lock.string()) != std::string::npos;
  EXPECT_TRUE(said);
  fs::remove(lock);
  EXPECT_TRUE(AppConfigFlush());
  ASSERT_EQ(inChildProcess([] { return AppConfigReadString(L"s", L"second", L"") == L"2" ? 0 : 1; }), 0);
}

// ---- files the store cannot read ---------------------------------------------

std::string bytesOf(const fs::path& file) {
  auto bytes = os::read_file(file);
  return bytes ? *bytes : std::string("<unreadable>");
}

std::vector<std::string> noticesAbout(const fs::path& file) {
  std::vector<std::string> out;
  for (const std::string& n : os::notice_record())
    if (n.find(file.string()) != std::string::npos) out.push_back(n);
  return out;
}

class DamagedSettings : public AppConfig, public ::testing::WithParamInterface<const char*> {};

// The damaged file is kept aside once, with one notice; the new file holds
// what was written since.
TEST_P(DamagedSettings, AreKeptAsideOnceBeforeTheNextWrite) {
  const fs::path file = folder / "settings.xml";
  fs::create_directories(folder);
  fs::copy_file(fs::path(QB_TEST_DATA) / "settings" / GetParam(), file);
  const std::string before = bytesOf(file);
  EXPECT_EQ(AppConfigReadInt(L"直梯", L"count", -1), -1);
  ASSERT_TRUE(AppConfigWriteInt(L"直梯", L"count", 43));
  ASSERT_TRUE(AppConfigFlush());
  ASSERT_TRUE(AppConfigWriteInt(L"直梯", L"count", 44));
  ASSERT_TRUE(AppConfigFlush());
  EXPECT_EQ(bytesOf(folder / "settings.xml.damaged"), before);
  EXPECT_FALSE(fs::exists(folder / "settings.xml.damaged-2"));
  EXPECT_EQ(noticesAbout(file).size(), 1u);
  EXPECT_EQ(AppConfigReadInt(L"直梯", L"count", -1), 44);
}

INSTANTIATE_TEST_SUITE_P(AppConfig, DamagedSettings,
                         ::testing::Values("truncated.xml", "other_root.xml"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.')) == "truncated" ? "Truncated"
                                                                               : "AnotherRoot";
                         });

// The file is written element by element: the same document the settings
// would make as a tree of XML nodes, byte for byte, whatever the texts hold
// (markup characters, line ends, tabs, quotes, empty texts), a section
// without entries kept; another run reads each value back.
TEST_F(AppConfig, TheFileIsTheDocumentOfTheValuesWhateverTheirTexts) {
  const fs::path file = folder / "settings.xml";
  fs::create_directories(folder);
  {
    XmlNode start(L"settings");
    start.children.emplace_back(L"section").SetProperty(L"name", L"kept");
    XmlNode& other = start.children.emplace_back(L"section");
    other.SetProperty(L"name", L"a&b");
    XmlNode& entry = other.children.emplace_back(L"entry");
    entry.SetProperty(L"key", L"k");
    entry.SetProperty(L"value", L"v");
    ASSERT_TRUE(start.Save(file.wstring()));
  }
  const std::wstring section = L"x<y> \"段\"";
  const std::wstring key = L"\"q\"\t\n&";
  const std::wstring value = L"v & <w>\r\n值";
  ASSERT_TRUE(AppConfigWriteString(section, key, value));
  ASSERT_TRUE(AppConfigWriteString(L"", L"", L""));
  ASSERT_TRUE(AppConfigWriteString(L"a&b", L"k2", L"]]>"));
  ASSERT_TRUE(AppConfigFlush());

  // The sections and entries in the order of their names.
  XmlNode expected(L"settings");
  auto addSection = [&](const std::wstring& name) -> XmlNode& {
    XmlNode& s = expected.children.emplace_back(L"section");
    s.SetProperty(L"name", name);
    return s;
  };
  auto addEntry = [](XmlNode& s, const std::wstring& k, const std::wstring& v) {
    XmlNode& e = s.children.emplace_back(L"entry");
    e.SetProperty(L"key", k);
    e.SetProperty(L"value", v);
  };
  addEntry(addSection(L""), L"", L"");
  XmlNode& ab = addSection(L"a&b");
  addEntry(ab, L"k", L"v");
  addEntry(ab, L"k2", L"]]>");
  addSection(L"kept");
  addEntry(addSection(section), key, value);
  const fs::path made = folder / "expected.xml";
  ASSERT_TRUE(expected.Save(made.wstring()));
  EXPECT_EQ(bytesOf(file), bytesOf(made));

  // Another run merges a value of its own into the file; this one reads the
  // file again and finds every value as written.
  ASSERT_EQ(inChildProcess([] { return AppConfigWriteString(L"other", L"k", L"1") && AppConfigFlush() ? 0 : 1; }), 0);
  EXPECT_EQ(AppConfigReadString(L"other", L"k", L""), L"1");
  EXPECT_EQ(AppConfigReadString(section, key, L"-"), value);
  EXPECT_EQ(AppConfigReadString(L"", L"", L"-"), L"");
  EXPECT_EQ(AppConfigReadString(L"a&b", L"k2", L""), L"]]>");
  EXPECT_EQ(AppConfigReadString(L"a&b", L"k", L""), L"v");
}

TEST_F(AppConfig, AFileThatLostItsLastBytesKeepsTheUsersValuesAside) {
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"a", 1));
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"b", 2));
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"c", 3));
  ASSERT_TRUE(AppConfigFlush());
  const fs::path file = folder / "settings.xml";
  fs::resize_file(file, fs::file_size(file) - 5);
  const std::string damaged = bytesOf(file);
  ASSERT_TRUE(AppConfigWriteInt(L"s", L"d", 4));
  ASSERT_TRUE(AppConfigFlush());
  EXPECT_EQ(bytesOf(folder / "settings.xml.damaged"), damaged);
  for (const char* key : {"a\" value=\"1", "b\" value=\"2", "c\" value=\"3"})
    EXPECT_NE(damaged.find(key), std::string::npos) << key;
  EXPECT_EQ(AppConfigReadInt(L"s", L"d", 0), 4);
  ASSERT_EQ(noticesAbout(file).size(), 1u);
  EXPECT_NE(noticesAbout(file)[0].find("settings.xml.damaged"), std::string::npos);
}

struct NotAFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

class SettingsNotAFile : public AppConfig, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(SettingsNotAFile, IsNeitherReadNorWritten) {
  const fs::path file = folder / "settings.xml";
  fs::create_directories(folder);
  GetParam().make(file);
  const auto type = fs::symlink_status(file).type();
  EXPECT_EQ(AppConfigReadInt(L"s", L"k", -1), -1);
  AppConfigWriteInt(L"s", L"k", 1);
  EXPECT_FALSE(AppConfigFlush());
  EXPECT_EQ(fs::symlink_status(file).type(), type);
  EXPECT_EQ(noticesAbout(file).size(), 1u);
  // The value waits and is written once a file can be.
  fs::remove(file);
  EXPECT_TRUE(AppConfigFlush());
  EXPECT_EQ(AppConfigReadInt(L"s", L"k", -1), 1);
}

INSTANTIATE_TEST_SUITE_P(
    AppConfig, SettingsNotAFile,
    ::testing::Values(
        NotAFile{"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
        NotAFile{"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        NotAFile{"Folder", [](const fs::path& f) { fs::create_directory(f); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A value holding a character XML cannot hold (a vertical tab pasted into
// the expression dialog): the file is still one the store reads, another
// run's values stay, the value is kept less the character, and nothing is
// kept aside as damaged.
class UnstorableSetting : public AppConfig, public ::testing::WithParamInterface<qb_test::Unstorable> {};

TEST_P(UnstorableSetting, LeavesTheFileReadableWithTheOtherValues) {
  const fs::path file = folder / "settings.xml";
  ASSERT_EQ(inChildProcess([] { return AppConfigWriteString(L"铰接柱脚", L"mark", L"GJZ-7") && AppConfigFlush() ? 0 : 1; }),
            0);
  ASSERT_TRUE(AppConfigWriteString(L"CExpressionEvalDlg", L"Expr", qb_test::withUnstorable(L"1+2", GetParam())));
  ASSERT_TRUE(AppConfigFlush());
  XmlNode read;
  EXPECT_TRUE(read.ReadFile(file.wstring()));
  ASSERT_EQ(inChildProcess([] {
              return AppConfigReadString(L"铰接柱脚", L"mark", L"") == L"GJZ-7" &&
                             AppConfigReadString(L"CExpressionEvalDlg", L"Expr", L"") == L"1+2" &&
                             AppConfigWriteInt(L"铰接柱脚", L"count", 2) && AppConfigFlush()
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_EQ(AppConfigReadString(L"铰接柱脚", L"mark", L""), L"GJZ-7");
  EXPECT_EQ(AppConfigReadInt(L"铰接柱脚", L"count", 0), 2);
  EXPECT_FALSE(fs::exists(folder / "settings.xml.damaged"));
  bool said = false;
  for (const std::string& line : os::notice_record())
    said = said || (line.find(file.string()) != std::string::npos && line.find("1 character") != std::string::npos);
  EXPECT_TRUE(said);
}

INSTANTIATE_TEST_SUITE_P(AppConfig, UnstorableSetting, ::testing::ValuesIn(qb_test::allUnstorables()),
                         [](const auto& info) { return qb_test::unstorableName(info.param); });

}  // namespace
