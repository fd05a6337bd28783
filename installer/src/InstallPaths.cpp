// Resolving paths of the install folder with links followed.
#include "InstallPaths.h"

#include <algorithm>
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

}  // namespace kestrum
