#pragma once
// A guard that keeps the build's install tree as the build laid it out while a
// test loads the built plug-in there.
#include <filesystem>
#include <set>

namespace drafting_test {

// Keeps the build's install tree as the build laid it out: the module
// archives that a plug-in start-up there writes during the test are removed
// again when the guard goes (the installer's payload packs that tree). Test
// programs run side by side: a guard holds a lock on the tree for its whole
// life, so one test's guard never removes the archives another test's
// start-up made and is reading.
class InstallTreeGuard {
public:
    InstallTreeGuard();
    ~InstallTreeGuard();
    InstallTreeGuard(const InstallTreeGuard&) = delete;
    InstallTreeGuard& operator=(const InstallTreeGuard&) = delete;

private:
    int lock_ = -1;
    std::set<std::filesystem::path> present_;
};

}  // namespace drafting_test
