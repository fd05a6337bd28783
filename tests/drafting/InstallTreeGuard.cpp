// The install-tree guard: removes the module archives a test's start-up wrote.
#include "InstallTreeGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace drafting_test {

namespace {

std::filesystem::path installedModules() { return std::filesystem::path(QB_INSTALL_DIR) / "Modules"; }

// Beside the tree, not in it: the installer packs every file of the tree.
std::filesystem::path lockFile() {
    return std::filesystem::path(QB_INSTALL_DIR).parent_path() / "install-tree.lock";
}

}  // namespace

InstallTreeGuard::InstallTreeGuard() {
    lock_ = ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_ >= 0)
        while (::flock(lock_, LOCK_EX) != 0 && errno == EINTR) {
        }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(installedModules(), ec))
        if (e.path().extension() == ".qbb") present_.insert(e.path());
}

InstallTreeGuard::~InstallTreeGuard() {
    std::error_code ec;
    std::vector<std::filesystem::path> made;
    for (const auto& e : std::filesystem::directory_iterator(installedModules(), ec))
        if (e.path().extension() == ".qbb" && !present_.count(e.path())) made.push_back(e.path());
    for (const auto& file : made) std::filesystem::remove(file, ec);
    if (lock_ >= 0) ::close(lock_);  // releases the lock
}

}  // namespace drafting_test
