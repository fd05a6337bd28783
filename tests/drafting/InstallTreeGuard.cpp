// The install-tree guard: removes the module archives a test's start-up wrote.
#include "InstallTreeGuard.h"

#include <system_error>
#include <vector>

namespace drafting_test {

namespace {

std::filesystem::path installedModules() { return std::filesystem::path(QB_INSTALL_DIR) / "Modules"; }

}  // namespace

InstallTreeGuard::InstallTreeGuard() {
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
}

}  // namespace drafting_test
