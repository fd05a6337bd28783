#pragma once
// An exclusive lock that processes writing the same store honour.
#include <filesystem>

#include "QbosApi.h"

namespace os {

// An exclusive advisory lock (flock) on a lock file, held from construction
// to destruction. The lock file is made when missing (0644 less the umask)
// and is never a way out of its folder: a symbolic link at its name (a
// dangling one too) is not followed, and a link, a FIFO, a device or a
// folder there is refused, with a notice (os/notice.h), as is a lock file
// that cannot be made or opened. A wait interrupted by a signal goes on.
// Who gets no lock writes nothing.
class QBOS_API FileLock {
 public:
  explicit FileLock(std::filesystem::path file);
  ~FileLock();  // releases the lock
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool locked() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

}  // namespace os
