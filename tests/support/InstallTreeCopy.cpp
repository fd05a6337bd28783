// Copies of the build's install tree.
#include "InstallTreeCopy.h"

namespace fs = std::filesystem;

namespace qb_test {

void copyInstallTree(const fs::path& to) {
  fs::create_directories(to);
  fs::copy(QB_INSTALL_DIR, to, fs::copy_options::recursive);
}

void linkInstallTree(const fs::path& to, const std::set<std::string>& copied) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(QB_INSTALL_DIR)) {
    const fs::path target = to / e.path().filename();
    if (e.path().extension() == ".so" && !copied.count(e.path().filename().string()))
      fs::create_symlink(e.path(), target);
    else
      fs::copy(e.path(), target, fs::copy_options::recursive);
  }
}

}  // namespace qb_test
