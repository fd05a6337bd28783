#pragma once
// Where a path of the install folder really leads: its parent is resolved
// with links followed, so neither a ".." nor a link inside the folder takes a
// write or a delete outside it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrum {

// True when `path` lies strictly below `folder` (both absolute and normal;
// compared part by part).
bool liesInside(const std::filesystem::path& folder, const std::filesystem::path& path);

// The install folder with every link followed, as far as it exists (the rest
// appended as written); empty when it cannot be resolved.
std::filesystem::path resolvedFolder(const std::filesystem::path& folder);

// `path`, a file or folder lexically below the install folder, as the file
// system reaches it: its parent resolved with links followed, then its own
// name (a link there is the link itself, never followed). Nothing when that
// lies outside `resolved` (resolvedFolder of the install folder) or cannot
// be resolved.
std::optional<std::filesystem::path> reachInside(const std::filesystem::path& resolved,
                                                 const std::filesystem::path& path);

// True when the system cannot reach `path`, or a name the installer puts
// beside it (a temporary file, a kept copy), for its length: the whole path
// near PATH_MAX or one of its names above NAME_MAX.
bool pathTooLong(const std::filesystem::path& path);

// Moves what stands at `place` (a file or a link, never followed) aside in
// its own folder, under a new name that replaces nothing
// (".kestrum-kept-<pid>-<n>"); the name it got, nothing when it could not be
// moved. `before`, when given, is told each name before the move is tried
// (`retry` when an earlier name was taken meanwhile); false from it stops.
std::optional<std::filesystem::path> moveAside(
    const std::filesystem::path& place,
    const std::function<bool(const std::filesystem::path& kept, bool retry)>& before = nullptr);
// Puts a file moved aside back at `place`; false when something stands there
// now or the move fails.
bool moveBack(const std::filesystem::path& kept, const std::filesystem::path& place);
// The start of the names moved-aside files get.
inline constexpr const char* kKeptPrefix = ".kestrum-kept-";

// An exclusive advisory lock (flock) on the install folder itself, held while
// an installer or uninstaller works in it, so a second one never works in the
// same folder at once. The system releases it when the process ends, however
// it ends; nothing is left in the folder.
class FolderLock {
 public:
  enum class Result { locked, busy, unavailable };
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Takes the lock without waiting: busy when another holds it, unavailable
  // when the folder cannot be opened.
  Result lock(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
};

}  // namespace kestrum
