// Resolving paths of the install folder with links followed.
#include "InstallPaths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <system_error>
#include <vector>

namespace kestrum {

namespace fs = std::filesystem;

namespace {

// The named parts of a path ("/" and empty parts left out).
std::vector<fs::path> partsOf(const fs::path& path) {
  std::vector<fs::path> parts;
  for (const auto& part : path)
    if (!part.empty() && part != "/") parts.push_back(part);
  return parts;
}

}  // namespace

bool liesInside(const fs::path& folder, const fs::path& path) {
  const auto f = partsOf(folder), p = partsOf(path);
  return p.size() > f.size() && std::equal(f.begin(), f.end(), p.begin());
}

fs::path resolvedFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(folder, ec);
  if (ec || !resolved.is_absolute()) return {};
  return resolved;
}

std::optional<fs::path> reachInside(const fs::path& resolved, const fs::path& path) {
  if (resolved.empty()) return std::nullopt;
  fs::path lexical = path.lexically_normal();
  if (!lexical.has_filename()) lexical = lexical.parent_path();  // a folder's trailing '/'
  const fs::path name = lexical.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::error_code ec;
  const fs::path parent = fs::weakly_canonical(lexical.parent_path(), ec);
  if (ec) return std::nullopt;
  const fs::path reached = parent / name;
  if (!liesInside(resolved, reached)) return std::nullopt;
  return reached;
}

namespace {

// Room kept for the longest name the installer puts beside a path: the
// temporary file of a write (".<name>.tmp<pid>-<n>") or a kept copy.
constexpr std::size_t kReserve = 64;

// Renames without replacing what stands at `to`; where the file system
// cannot do that, a hard link (which never replaces) and the old name's
// removal.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  ::unlink(to.c_str());
  return false;
}

}  // namespace

bool pathTooLong(const fs::path& path) {
  if (path.native().size() + kReserve >= PATH_MAX) return true;
  for (const auto& part : path)
    if (part.native().size() > NAME_MAX) return true;
  return false;
}

std::optional<fs::path> moveAside(const fs::path& place,
                                  const std::function<bool(const fs::path& kept, bool retry)>& before) {
  static std::atomic<unsigned long> counter{0};
  for (int attempt = 0; attempt < 64; ++attempt) {
    const fs::path kept = place.parent_path() / (std::string(kKeptPrefix) + std::to_string(::getpid()) + "-" +
                                                 std::to_string(++counter));
    if (before && !before(kept, attempt > 0)) return std::nullopt;
    if (renameNoReplace(place, kept)) return kept;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool moveBack(const fs::path& kept, const fs::path& place) { return renameNoReplace(kept, place); }

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

FolderLock::Result FolderLock::lock(const fs::path& folder) {
  if (fd_ >= 0) return Result::locked;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result::unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Result::busy : Result::unavailable;
  }
  fd_ = fd;
  return Result::locked;
}

}  // namespace kestrum
