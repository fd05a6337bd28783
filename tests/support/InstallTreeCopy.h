#pragma once
// Copies of the build's install tree for runs that write into it (plug-ins
// write module archives beside themselves at start-up), so the tree the
// build laid out stays as the installer packs it.
#include <filesystem>
#include <set>
#include <string>

namespace qb_test {

// Copies the whole install tree into `to` (created when missing).
void copyInstallTree(const std::filesystem::path& to);

// Lays the install tree out in `to` (created when missing): its libraries
// as symbolic links to the build's files, except those named in `copied`,
// which are copied like every folder and data file.
void linkInstallTree(const std::filesystem::path& to, const std::set<std::string>& copied);

}  // namespace qb_test
