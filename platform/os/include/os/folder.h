#pragma once
// Folders: wildcard listing, existence tests, the current directory.
#include <filesystem>
#include <string_view>
#include <vector>

#include "QbosApi.h"

namespace os {

// True when `name` matches `pattern`: '*' stands for any run of characters,
// '?' for one; letters compare without case.
QBOS_API bool wildcard_match(std::wstring_view pattern, std::wstring_view name);

// The entries of `folder` (files and subfolders, without "." and "..") whose
// names match `pattern`, as full paths sorted by file name (byte order of the
// UTF-8 names), so the order is the same on every machine. Empty when the
// folder cannot be read.
QBOS_API std::vector<std::filesystem::path> list_folder(const std::filesystem::path& folder,
                                                        std::wstring_view pattern);

QBOS_API bool file_exists(const std::filesystem::path& path);  // file or folder
QBOS_API bool is_folder(const std::filesystem::path& path);

// The current directory; empty when it cannot be read.
QBOS_API std::filesystem::path current_directory();
QBOS_API bool set_current_directory(const std::filesystem::path& folder);

}  // namespace os
