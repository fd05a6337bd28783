/*
 * Finds a root folder from QB_SHELL_ROOT, then HOME, and gives back a Documents folder under it,
 * creating it when needed; both functions return an empty path instead of throwing.
 */
#include "os/shell_folder.h"

#include <cstdlib>

namespace os {

namespace fs = std::filesystem;

fs::path shell_root() {
  try {
    if (const char* root = std::getenv("QB_SHELL_ROOT"); root && *root) return fs::path(root);
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
    return {};
  } catch (...) {
    return {};
  }
}

fs::path documents_folder() {
  try {
    fs::path root = shell_root();
    if (root.empty()) return {};
    fs::path documents = root / "Documents";
    std::error_code ec;
    fs::create_directories(documents, ec);
    // The result of create_directories is not checked; only this test decides, so a Documents
    // folder that already exists is still returned.
    if (!fs::is_directory(documents, ec)) return {};
    return documents;
  } catch (...) {
    return {};
  }
}

}  // namespace os
