/*
 * Checks os::FileLock, which holds an exclusive lock on a named file for as long as it lives: the
 * file is made if missing, the lock is taken again from an existing file, and it is let go on
 * destruction. heldElsewhere probes the lock from outside with its own non-blocking flock on a
 * fresh descriptor. When the name is taken by a link, fifo or folder, no lock is taken: locked()
 * gives false, and noticeSaid finds the notice that names the file.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "TestFolders.h"
#include "os/file_lock.h"
#include "os/notice.h"

namespace fs = std::filesystem;

namespace {

// A notice counts only when it names this lock file's path and also holds the given words, so
// notices about other files never match.
bool noticeSaid(const fs::path& lock, const std::string& part) {
  for (const std::string& n : os::notice_record())
    if (n.find(lock.string()) != std::string::npos && n.find(part) != std::string::npos) return true;
  return false;
}

// True when another open file description of `file` cannot take the lock now.
bool heldElsewhere(const fs::path& file) {
  // A fresh open gives a separate open file description, so flock conflicts with the lock even
  // within this process. A file that cannot be opened counts as not held.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Only EWOULDBLOCK means another holder; any other flock failure counts as free.
  const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return busy;
}

TEST(FileLock, IsMadeHeldAndReleased) {
  qb_test::TempFolder folder;
  const fs::path file = folder.path() / "store.lock";
  {
    const os::FileLock lock(file);
    ASSERT_TRUE(lock.locked());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_TRUE(heldElsewhere(file));
  }
  EXPECT_FALSE(heldElsewhere(file));
  const os::FileLock again(file);  // an existing lock file is taken as it is
  EXPECT_TRUE(again.locked());
}

TEST(FileLock, WaitsForTheHolderInAnotherProcess) {
  qb_test::TempFolder folder;
  const fs::path file = folder.path() / "store.lock";
  const fs::path mark = folder.path() / "mark";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child takes the lock first and reports it through the pipe; the parent's lock can only be
  // had once the child exits and so lets it go.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const os::FileLock lock(file);
    // Reporting '0' on failure lets the parent tell a child that holds no lock from one that does.
    char c = lock.locked() ? '1' : '0';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::usleep(200000);
    // Written while the lock is held: the parent sees it once it has the lock.
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::_exit(fd >= 0 ? 0 : 1);
  }
  ::close(ready[1]);
  char c = 0;
  // Blocking on the pipe makes sure the child holds the lock before the parent asks for it.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(c, '1');
  {
    const os::FileLock lock(file);
    EXPECT_TRUE(lock.locked());
    // The child makes mark only after holding the lock for 0.2 s, so mark exists here only if the
    // parent's lock waited for the child.
    EXPECT_TRUE(fs::exists(mark)) << "the lock was taken before the holder let it go";
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Whatever else stands at the lock file's name is refused with a notice and
// left as it was; nothing is made through a link.
TEST(FileLock, RefusesWhatIsNoRegularFile) {
  qb_test::TempFolder folder;
  const fs::path outside = folder.path() / "outside";
  fs::create_directory(outside);
  fs::create_directory(folder.path() / "in");

  // The dangling link points at outside/made; following it would make a file outside the lock's
  // folder.
  const fs::path dangling = folder.path() / "in" / "dangling.lock";
  fs::create_symlink(outside / "made", dangling);
  const fs::path linked = folder.path() / "in" / "linked.lock";
  fs::create_symlink(outside / "existing", linked);
  { std::FILE* f = std::fopen((outside / "existing").c_str(), "w"); std::fclose(f); }
  const fs::path fifo = folder.path() / "in" / "fifo.lock";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const fs::path dir = folder.path() / "in" / "dir.lock";
  fs::create_directory(dir);

  struct Case {
    fs::path file;
    const char* said;
  };
  for (const Case& c : {Case{dangling, "symbolic link"}, Case{linked, "symbolic link"},
                        Case{fifo, "not a regular file"}, Case{dir, "not a regular file"}}) {
    SCOPED_TRACE(c.file.string());
    const os::FileLock lock(c.file);
    EXPECT_FALSE(lock.locked());
    EXPECT_TRUE(noticeSaid(c.file, c.said));
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "made"))) << "made through a dangling link";
  // The real file behind the link must not have been locked through it.
  EXPECT_FALSE(heldElsewhere(outside / "existing"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
