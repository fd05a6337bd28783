// Copies of the build's install tree.
#include "InstallTreeCopy.h"

namespace fs = std::filesystem;

namespace qb_test {

namespace {

// Module archives are made by a plug-in's start-up beside its modules, and
// tests that start a plug-in in the build's tree make and remove them while
// other tests copy the tree: a copy leaves them out (a copied tree's start-up
// makes its own) and passes over a file that vanished meanwhile.
bool madeAtStartUp(const fs::path& file) { return file.extension() == ".qbb"; }

void copyEntry(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) {
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from))
      if (!madeAtStartUp(e.path())) copyEntry(e.path(), to / e.path().filename());
    return;
  }
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && fs::exists(from))
    throw fs::filesystem_error("cannot copy", from, to, ec);
}

}  // namespace

void copyInstallTree(const fs::path& to) {
  fs::create_directories(to);
  copyEntry(QB_INSTALL_DIR, to);
}

void linkInstallTree(const fs::path& to, const std::set<std::string>& copied) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(QB_INSTALL_DIR)) {
    const fs::path target = to / e.path().filename();
    if (e.path().extension() == ".so" && !copied.count(e.path().filename().string()))
      fs::create_symlink(e.path(), target);
    else if (!madeAtStartUp(e.path()))
      copyEntry(e.path(), target);
  }
}

}  // namespace qb_test
