#pragma once
// Reading a module archive (*.qbb: a ZIP archive with every byte at an even
// offset complemented) entry by entry, with the same size checks the
// interpreter applies to the archives of referenced modules.
#include <filesystem>
#include <string>
#include <vector>

#include "BrivaneApi.h"

struct BRIVANE_API ModuleArchiveEntry {
    std::wstring name;    // the entry's name (stored in GBK)
    std::string bytes;    // the inflated content (a module file in UTF-8)
    bool empty = false;   // uncompressed size 0 (a folder entry of a ZIP tool)
    bool folder = false;  // the name ends with a separator
    bool damaged = false; // implausible size or not inflatable: bytes stay empty
};

// Reads the archive's entries in index order. False when the file cannot be
// read or is no ZIP archive after unscrambling. An entry whose declared size
// its data cannot give, that does not inflate, or that would take the
// archive's entries past the size limit of one module file, is listed as
// damaged without any buffer of its declared size being made.
BRIVANE_API bool ReadModuleArchive(const std::filesystem::path& file,
                                   std::vector<ModuleArchiveEntry>& entries);
