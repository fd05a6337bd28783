#include "os/file.h"

#include "os/notice.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <utility>

namespace os {

namespace fs = std::filesystem;

std::optional<std::string> read_file(const fs::path& file) {
  try {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

namespace {
std::optional<FileStamp> stampOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; };
  return FileStamp{static_cast<std::uintmax_t>(st.st_dev), static_cast<std::uintmax_t>(st.st_ino),
                   static_cast<std::uintmax_t>(st.st_size), ns(st.st_mtim)};
}
}  // namespace

std::optional<FileStamp> file_stamp(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

std::optional<FileStamp> file_stamp(std::FILE* open) {
  struct stat st {};
  if (open == nullptr || std::fflush(open) != 0 || ::fstat(::fileno(open), &st) != 0) return std::nullopt;
  return stampOf(st);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

RegularRead RegularFile::open(const fs::path& file, std::size_t limit) {
  if (fd_ >= 0) ::close(fd_);
  size_ = 0;
  fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return errno == ENOENT ? RegularRead::missing : RegularRead::failed;
  struct stat st {};
  RegularRead result = RegularRead::ok;
  if (::fstat(fd_, &st) != 0)
    result = RegularRead::failed;
  else if (!S_ISREG(st.st_mode))
    result = RegularRead::not_regular;
  else if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit)
    result = RegularRead::too_large;
  if (result != RegularRead::ok) {
    ::close(fd_);
    fd_ = -1;
    return result;
  }
  size_ = static_cast<std::size_t>(st.st_size);
  return RegularRead::ok;
}

std::ptrdiff_t RegularFile::read_at(std::uintmax_t offset, char* into, std::size_t count) {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

RegularRead read_regular_file(const fs::path& file, std::string& bytes, std::size_t limit) {
  bytes.clear();
  RegularFile in;
  if (const RegularRead opened = in.open(file, limit); opened != RegularRead::ok) return opened;
  try {
    bytes.reserve(in.size());
    char buffer[1 << 16];
    for (;;) {
      const std::ptrdiff_t n = in.read_at(bytes.size(), buffer, sizeof buffer);
      if (n < 0) {
        bytes.clear();
        return RegularRead::failed;
      }
      if (n == 0) return RegularRead::ok;
      if (bytes.size() + static_cast<std::size_t>(n) > limit) {
        bytes.clear();
        return RegularRead::too_large;
      }
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  } catch (...) {
    bytes.clear();
    return RegularRead::failed;
  }
}

namespace {

// Whether `kept` already holds what `file` holds: a second name of the same
// file, or a copy with the same bytes. `copy` is `file`'s content, read here
// at the first need.
bool alreadyKept(const fs::path& file, const fs::path& kept, std::optional<std::string>& copy) {
  struct stat a {}, b {};
  if (::stat(file.c_str(), &a) != 0 || ::lstat(kept.c_str(), &b) != 0 || !S_ISREG(b.st_mode))
    return false;
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  if (a.st_size != b.st_size) return false;
  if (!copy) {
    std::string bytes;
    if (read_regular_file(file, bytes, static_cast<std::size_t>(-1)) != RegularRead::ok)
      return false;
    copy = std::move(bytes);
  }
  std::string other;
  return read_regular_file(kept, other, copy->size()) == RegularRead::ok && other == *copy;
}

}  // namespace

std::optional<fs::path> keep_aside(const fs::path& file) {
  try {
    std::optional<std::string> copy;  // read once, only when needed
    for (int n = 1; n <= 1000; ++n) {
      fs::path kept = file;
      kept += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
      // A second name of the file the link leads to: replacing `file` later
      // puts a new file there and leaves this one whole.
      if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return kept;
      // Kept before (a write after it failed): kept once, not again.
      if (errno == EEXIST) {
        if (alreadyKept(file, kept, copy)) return kept;
        continue;
      }
      if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
      // No second names here (or not allowed): a copy, made under a new name.
      if (!copy) {
        std::string bytes;
        if (read_regular_file(file, bytes, static_cast<std::size_t>(-1)) != RegularRead::ok)
          return std::nullopt;
        copy = std::move(bytes);
      }
      const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) {
          if (alreadyKept(file, kept, copy)) return kept;
          continue;
        }
        return std::nullopt;
      }
      std::size_t done = 0;
      bool ok = true;
      while (ok && done < copy->size()) {
        const ssize_t w = ::write(fd, copy->data() + done, copy->size() - done);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += static_cast<std::size_t>(w);
      }
      ok = ok && ::fsync(fd) == 0;
      ok = ::close(fd) == 0 && ok;
      if (ok) return kept;
      ::unlink(kept.c_str());
      return std::nullopt;
    }
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

namespace {

// Links followed before giving up, as the system does.
constexpr int kMaxLinks = 40;

// The file a write to `path` lands in: `path` itself, or (`follow`) the final
// target of the chain of symbolic links it starts. `found` tells whether that
// file exists and `st` describes it. False (errno set) when it cannot be told.
bool resolveTarget(fs::path& path, bool follow, bool& found, struct stat& st) {
  for (int links = 0;; ++links) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      found = false;
      return true;
    }
    if (!follow || !S_ISLNK(st.st_mode)) {
      found = true;
      return true;
    }
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= to.size()) {  // the link changed under us
      errno = ENAMETOOLONG;
      return false;
    }
    to.resize(static_cast<std::size_t>(n));
    const fs::path next(to);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

}  // namespace

namespace {

// The prefix of AtomicFile's temporary names for a target of this name.
std::string temporaryPrefix(const fs::path& target) {
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".tmp";
  return prefix;
}

// The writer's process id when `name` is one of the temporary names with
// this prefix, `<prefix><pid>-<n>` in decimal digits, else 0.
pid_t temporaryWriter(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  const std::string_view rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9 || rest[0] == '0')
    return 0;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) pid = pid * 10 + (rest[i] - '0');
  return pid;
}

// Whether no process of this id runs (one that cannot be signalled runs).
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::size_t remove_abandoned_temporaries(const fs::path& target) {
  try {
    if (target.filename().empty()) return 0;
    const std::string prefix = temporaryPrefix(target);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    const int at = ::dirfd(dir);
    const pid_t self = ::getpid();
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const pid_t writer = temporaryWriter(entry->d_name, prefix);
      if (writer <= 0 || writer == self || !processGone(writer)) continue;
      // Opened without following a link or waiting on a FIFO; only a
      // regular file that no writer holds locked is removed, and only while
      // its name still names it.
      const int fd = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) continue;
      struct stat opened {}, named {};
      if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
          ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
          named.st_ino == opened.st_ino && ::unlinkat(at, entry->d_name, 0) == 0)
        ++removed;
      ::close(fd);
    }
    ::closedir(dir);
    return removed;
  } catch (...) {
    return 0;
  }
}

AtomicFile::AtomicFile(const fs::path& target, Existing existing) {
  try {
    if (target.filename().empty()) {
      fail(EISDIR);
      return;
    }
    target_ = target;
    bool found = false;
    struct stat st {};
    if (!resolveTarget(target_, existing == Existing::follow, found, st)) {
      fail(errno);
      return;
    }
    if ((found && S_ISDIR(st.st_mode)) || target_.filename().empty()) {
      fail(EISDIR);
      return;
    }
    // A link, device or FIFO to be replaced is treated as no file at all.
    if (found && !S_ISREG(st.st_mode) && existing == Existing::replace) found = false;
    int fd = -1;
    if (found && !S_ISREG(st.st_mode)) {
      // A device or FIFO: renaming over it would put a plain file in its
      // place, so it is written in place.
      fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) {
        fail(errno);
        return;
      }
    } else {
      // What writers killed before left of this target goes first.
      remove_abandoned_temporaries(target_);
      // A unique temporary name beside the target, so the rename stays on
      // one file system.
      // Appended piece by piece: "literal" + std::string trips a false
      // -Wrestrict of GCC 12 at -O3.
      std::string name = temporaryPrefix(target_);
      name += std::to_string(::getpid());
      name += '-';
      std::random_device rd;
      for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp_ = target_.parent_path() / (name + std::to_string(rd()));
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, found ? 0600 : 0644);
        if (fd < 0 && errno != EEXIST) break;
      }
      if (fd < 0) {
        const int e = errno;
        temp_.clear();
        fail(e);
        return;
      }
      // Locked while it is ours, so that no other writer's clean-up takes
      // it for one left by a killed writer (its lock goes with the process).
      lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (lock_ >= 0) ::close(std::exchange(lock_, -1));
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        fail(e);
        return;
      }
      if (found) {
        // The replacement keeps the old file's owner where that is allowed
        // (it is not for an ordinary user) and its permission bits, set after
        // the owner; set-user/group-id bits are not carried over to bytes
        // they were never given for.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
          // Not the owner's to give: the file stays the writer's.
        }
        if (::fchmod(fd, st.st_mode & 01777) != 0) {
          const int e = errno;
          ::close(fd);
          ::unlink(temp_.c_str());
          temp_.clear();
          unlock();
          fail(e);
          return;
        }
      }
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int e = errno;
      ::close(fd);
      if (!temp_.empty()) ::unlink(temp_.c_str());
      temp_.clear();
      unlock();
      fail(e);
    }
  } catch (...) {
    discard();
    fail(ENOMEM);
  }
}

AtomicFile::~AtomicFile() { discard(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      file_(std::exchange(other.file_, nullptr)),
      lock_(std::exchange(other.lock_, -1)),
      finished_(std::exchange(other.finished_, false)),
      error_(other.error_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, {});
    file_ = std::exchange(other.file_, nullptr);
    lock_ = std::exchange(other.lock_, -1);
    finished_ = std::exchange(other.finished_, false);
    error_ = other.error_;
  }
  return *this;
}

void AtomicFile::unlock() {
  if (lock_ >= 0) ::close(std::exchange(lock_, -1));
}

void AtomicFile::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool AtomicFile::write(std::string_view bytes) {
  if (file_ == nullptr) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
  fail(errno);
  discard();
  return false;
}

bool AtomicFile::finish() {
  if (finished_) return true;
  if (file_ == nullptr) {
    fail(EBADF);
    return false;
  }
  std::FILE* f = std::exchange(file_, nullptr);
  bool ok = true;
  auto check = [&](bool step) {
    if (ok && !step) {
      fail(errno);
      ok = false;
    }
  };
  // The error mark catches a write through stream() that failed unnoticed:
  // the flush of the emptied buffer would succeed.
  if (std::ferror(f)) {
    fail(EIO);
    ok = false;
  }
  check(std::fflush(f) == 0);
  // A device or FIFO cannot be synced; what matters there is that every
  // byte was handed over.
  check(!temp_.empty() ? ::fsync(::fileno(f)) == 0 : true);
  check(std::fclose(f) == 0);
  if (!ok) {
    discard();
    return false;
  }
  finished_ = true;
  return true;
}

bool AtomicFile::place() {
  if (!finished_) return false;
  finished_ = false;
  if (temp_.empty()) return true;  // written in place
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(errno);
    ::unlink(temp_.c_str());
    temp_.clear();
    unlock();
    return false;
  }
  temp_.clear();
  unlock();
  return true;
}

bool AtomicFile::commit() { return finish() && place(); }

void AtomicFile::discard() {
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  unlock();
  finished_ = false;
}

bool commit_together(std::span<AtomicFile> files, std::size_t* failed) {
  auto failAt = [&](std::size_t i) {
    if (failed != nullptr) *failed = i;
    for (AtomicFile& f : files) f.discard();
    return false;
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!files[i].finish()) return failAt(i);
  // Last to first: the first file changes only when all others have.
  for (std::size_t i = files.size(); i-- > 0;)
    if (!files[i].place()) return failAt(i);
  return true;
}

bool write_file(const fs::path& file, std::string_view bytes, Existing existing) {
  try {
    AtomicFile out(file, existing);
    return out.write(bytes) && out.commit();
  } catch (...) {
    return false;
  }
}

StoreFile::StoreFile(fs::path file, std::string what, std::size_t limit, Say say)
    : file_(std::move(file)), what_(std::move(what)), limit_(limit), say_(std::move(say)) {}

void StoreFile::say(Event event, const std::string& text) {
  if (notice(text) && say_) {
    try {
      say_(event, file_, kept_);
    } catch (...) {
      // the message is lost, the store's work is not
    }
  }
}

StoreFile::State StoreFile::look() {
  const std::string name = what_ + " " + file_.string();
  const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return state_ = State::missing;
    say(Event::refused, name + " cannot be opened (" + std::to_string(errno) +
                            "); it is neither read nor written");
    return state_ = State::refused;
  }
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!statted || !S_ISREG(st.st_mode)) {
    say(Event::refused, name + " is not a regular file; it is neither read nor written");
    return state_ = State::refused;
  }
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit_) {
    say(Event::refused, name + " is larger than " + std::to_string(limit_) +
                            " bytes; it is neither read nor written");
    return state_ = State::refused;
  }
  return state_ = State::readable;
}

void StoreFile::damaged() {
  std::error_code ec;
  // An empty file holds nothing to keep.
  if (state_ == State::readable && fs::file_size(file_, ec) > 0 && !ec) damaged_ = true;
}

bool StoreFile::prepare_write() {
  try {
    const std::string name = what_ + " " + file_.string();
    if (look() == State::refused) return false;
    if (!damaged_) return true;
    if (state_ == State::missing) {  // gone since: nothing left to keep
      damaged_ = false;
      return true;
    }
    auto kept = keep_aside(file_);
    if (!kept) {
      say(Event::not_kept, name + " could not be read and cannot be kept aside; it is not replaced");
      return false;
    }
    kept_ = *kept;
    damaged_ = false;
    say(Event::kept_aside,
        name + " could not be read; it is kept as " + kept_.string() + " and a new one is written");
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace os
