/*
 * Takes an exclusive flock on a lock file, creating the file if absent, and holds the lock for the
 * object's lifetime. The destructor releases it by closing the descriptor. Symbolic links, devices
 * and other non-regular files are refused with a notice rather than followed or opened, and fd_ is
 * assigned only once the lock is held.
 */
#include "os/file_lock.h"

#include "os/notice.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace os {

namespace {

void refuse(const std::filesystem::path& file, const std::string& why) {
  notice("lock file " + file.string() + why + "; the lock is not taken");
}

bool is_link(const std::filesystem::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

FileLock::FileLock(std::filesystem::path file) : file_(std::move(file)) {
  // Looked at first, so that a device is never opened; looked at again
  // through the descriptor for what may have taken its place since.
  struct stat st {};
  if (::lstat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    refuse(file_, S_ISLNK(st.st_mode) ? " is a symbolic link, not followed" : " is not a regular file");
    return;
  }
  // O_NOFOLLOW makes a link put in place after the lstat check fail with ELOOP. O_NONBLOCK keeps a
  // FIFO put there from blocking the open.
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    const int error = errno;
    // A fresh lstat catches a link even when open failed with another error.
    if (error == ELOOP || is_link(file_))
      refuse(file_, " is a symbolic link, not followed");
    else
      refuse(file_, std::string(" cannot be opened (") + std::strerror(error) + ")");
    return;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refuse(file_, " is not a regular file");
    return;
  }
  int rc;
  // Blocks until any other holder lets go; a signal interrupting the wait restarts it.
  while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const int error = errno;
    ::close(fd);
    refuse(file_, std::string(" cannot be locked (") + std::strerror(error) + ")");
    return;
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace os
