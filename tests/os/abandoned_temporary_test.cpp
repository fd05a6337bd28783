// Temporary files that a killed write left beside a store's file: the next
// write of that file removes those whose writer is gone, and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "TestFolders.h"
#include "os/file.h"

namespace fs = std::filesystem;

namespace {

// The id of a process that ran and is gone.
pid_t goneProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

std::vector<std::string> temporariesOf(const fs::path& folder, const std::string& target) {
  std::vector<std::string> names;
  const std::string prefix = "." + target + ".tmp";
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// A save killed while it wrote (4 MB, the size of a large settings file)
// leaves its temporary file; the next write of the store removes it and
// puts its own file in place.
TEST(AbandonedTemporary, AKilledWritersFileGoesWithTheNextWrite) {
  qb_test::TempFolder folder;
  const fs::path target = folder.path() / "settings.xml";
  qb_test::writeBytes(target, "<settings/>\n");
  std::fflush(nullptr);
  const pid_t writer = ::fork();
  if (writer == 0) {
    os::AtomicFile out(target);
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 4; ++i) out.write(piece);
    std::fflush(out.stream());
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> left = temporariesOf(folder.path(), "settings.xml");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".settings.xml.tmp" + std::to_string(writer) + "-", 0), 0u) << left[0];
  EXPECT_EQ(fs::file_size(folder.path() / left[0]), 4u << 20);

  ASSERT_TRUE(os::write_file(target, "<settings a=\"1\"/>\n"));
  EXPECT_TRUE(temporariesOf(folder.path(), "settings.xml").empty());
  EXPECT_EQ(qb_test::readBytes(target), "<settings a=\"1\"/>\n");
}

// What stands beside the store and must stay: another name, a live writer's
// file, a name whose process id now runs, a file a writer holds locked (a
// writer whose process this one cannot see), and anything but a regular
// file (a link is not followed).
struct Kept {
  const char* what;
  // Makes the thing in the folder; gives its name.
  std::function<std::string(const fs::path& folder, pid_t gone)> make;
};

void PrintTo(const Kept& kept, std::ostream* out) { *out << kept.what; }

std::string regular(const fs::path& folder, const std::string& name) {
  qb_test::writeBytes(folder / name, "left by another writer");
  return name;
}

std::string named(pid_t pid, const char* rest = "-7") {
  return ".settings.xml.tmp" + std::to_string(pid) + rest;
}

std::vector<Kept> keptCases() {
  return {
      {"AnotherStoresFile", [](const fs::path& f, pid_t gone) { return regular(f, ".other.xml.tmp" + std::to_string(gone) + "-7"); }},
      {"TheStoreItself", [](const fs::path& f, pid_t gone) { return regular(f, "settings.xml.tmp" + std::to_string(gone) + "-7"); }},
      {"LetterCase", [](const fs::path& f, pid_t gone) { return regular(f, ".Settings.xml.tmp" + std::to_string(gone) + "-7"); }},
      {"NoNumber", [](const fs::path& f, pid_t gone) { return regular(f, named(gone, "-")); }},
      {"NoDash", [](const fs::path& f, pid_t gone) { return regular(f, named(gone, "")); }},
      {"MoreAfter", [](const fs::path& f, pid_t gone) { return regular(f, named(gone, "-7.damaged")); }},
      {"LetterInNumber", [](const fs::path& f, pid_t gone) { return regular(f, named(gone, "-7x")); }},
      {"LeadingZero", [](const fs::path& f, pid_t gone) { return regular(f, ".settings.xml.tmp0" + std::to_string(gone) + "-7"); }},
      {"ALockFileOfTheStore", [](const fs::path& f, pid_t gone) { return regular(f, ".settings.xml.lock.tmp" + std::to_string(gone) + "-7"); }},
      {"ALiveProcessesId", [](const fs::path& f, pid_t) { return regular(f, named(::getppid())); }},
      {"ThisProcessesId", [](const fs::path& f, pid_t) { return regular(f, named(::getpid())); }},
      {"ALink", [](const fs::path& f, pid_t gone) {
         qb_test::writeBytes(f / "elsewhere", "the link's target");
         fs::create_symlink(f / "elsewhere", f / named(gone));
         return named(gone);
       }},
      {"ADanglingLink", [](const fs::path& f, pid_t gone) {
         fs::create_symlink(f / "missing", f / named(gone));
         return named(gone);
       }},
      {"AFolder", [](const fs::path& f, pid_t gone) {
         fs::create_directory(f / named(gone));
         return named(gone);
       }},
      {"AFifo", [](const fs::path& f, pid_t gone) {
         ::mkfifo((f / named(gone)).c_str(), 0600);
         return named(gone);
       }},
  };
}

class AbandonedTemporaryKept : public ::testing::TestWithParam<Kept> {};

TEST_P(AbandonedTemporaryKept, StaysThroughTheNextWrite) {
  qb_test::TempFolder folder;
  const fs::path target = folder.path() / "settings.xml";
  const pid_t gone = goneProcess();
  const std::string name = GetParam().make(folder.path(), gone);
  // Beside it, one that goes: the clean-up ran.
  const std::string abandoned = regular(folder.path(), named(gone, "-8"));
  struct stat before {};
  ASSERT_EQ(::lstat((folder.path() / name).c_str(), &before), 0);
  ASSERT_TRUE(os::write_file(target, "<settings/>\n"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() / abandoned)));
  struct stat after {};
  ASSERT_EQ(::lstat((folder.path() / name).c_str(), &after), 0) << name;
  EXPECT_EQ(after.st_ino, before.st_ino);
  if (fs::exists(folder.path() / "elsewhere")) {
    EXPECT_EQ(qb_test::readBytes(folder.path() / "elsewhere"), "the link's target");
  }
}

INSTANTIATE_TEST_SUITE_P(File, AbandonedTemporaryKept, ::testing::ValuesIn(keptCases()),
                         [](const ::testing::TestParamInfo<Kept>& info) { return std::string(info.param.what); });

// A writer in another process that is still writing keeps its file, and
// puts it in place afterwards; so does one in this process.
TEST(AbandonedTemporary, ALiveWritersFileStays) {
  qb_test::TempFolder folder;
  const fs::path target = folder.path() / "settings.xml";
  int ready[2], finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  std::fflush(nullptr);
  const pid_t writer = ::fork();
  if (writer == 0) {
    bool ok = false;
    {
      os::AtomicFile out(target);
      out.write("<settings from=\"writer\"/>\n");
      std::fflush(out.stream());
      char c = 1;
      ok = ::write(ready[1], &c, 1) == 1 && ::read(finish[0], &c, 1) == 1 && out.commit();
    }
    ::_exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  {
    os::AtomicFile ours(target);  // this process's own, open meanwhile
    ASSERT_TRUE(ours.is_open());
    ASSERT_TRUE(os::write_file(target, "<settings from=\"test\"/>\n"));
    EXPECT_EQ(temporariesOf(folder.path(), "settings.xml").size(), 2u);
    EXPECT_TRUE(fs::exists(ours.temp_path()));
  }
  ASSERT_EQ(::write(finish[1], &c, 1), 1);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(qb_test::readBytes(target), "<settings from=\"writer\"/>\n");
  EXPECT_TRUE(temporariesOf(folder.path(), "settings.xml").empty());
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
}

// A file named for a process this one sees gone, but locked: a writer of
// another process namespace (or machine) holds it, and it stays.
TEST(AbandonedTemporary, ALockedFileOfAGoneIdStays) {
  qb_test::TempFolder folder;
  const fs::path target = folder.path() / "settings.xml";
  const std::string name = regular(folder.path(), named(goneProcess()));
  const int fd = ::open((folder.path() / name).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(os::write_file(target, "<settings/>\n"));
  EXPECT_TRUE(fs::exists(folder.path() / name));
  ::close(fd);
  EXPECT_EQ(os::remove_abandoned_temporaries(target), 1u);
  EXPECT_FALSE(fs::exists(folder.path() / name));
}

// Through a link, the files beside the file it leads to are the store's.
TEST(AbandonedTemporary, ALinkedStoresFilesAreBesideItsTarget) {
  qb_test::TempFolder folder;
  fs::create_directory(folder.path() / "real");
  qb_test::writeBytes(folder.path() / "real" / "settings.xml", "<settings/>\n");
  fs::create_symlink("real/settings.xml", folder.path() / "settings.xml");
  const pid_t gone = goneProcess();
  regular(folder.path() / "real", named(gone));
  ASSERT_TRUE(os::write_file(folder.path() / "settings.xml", "<settings a=\"1\"/>\n"));
  EXPECT_TRUE(temporariesOf(folder.path() / "real", "settings.xml").empty());
  EXPECT_TRUE(fs::is_symlink(folder.path() / "settings.xml"));
}

}  // namespace
