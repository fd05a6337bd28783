#pragma once
// Where a path of the install folder really leads: its parent is resolved
// with links followed, so neither a ".." nor a link inside the folder takes a
// write or a delete outside it.
#include <filesystem>
#include <optional>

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

}  // namespace kestrum
