#pragma once
// Dynamic libraries: load, look up symbols, free; and the file a function or
// an address lives in. Nothing here throws.
#include <filesystem>
#include <string>

#include "QbosApi.h"

namespace os {

using LibraryHandle = void*;

// Loads a shared library by path. With `global_symbols` its symbols also
// resolve references of libraries loaded later. An empty path gives the
// program's global symbol scope. Null on failure (see last_library_error()).
QBOS_API LibraryHandle load_library(const std::filesystem::path& file, bool global_symbols = false);
// The address of `name` in `library`, or null.
QBOS_API void* find_symbol(LibraryHandle library, const char* name);
// The address of `name` when `library` itself defines it, or null. Unlike
// find_symbol it never answers with a definition from one of the library's
// dependencies (a library that links a plug-in does not export that
// plug-in's entry).
QBOS_API void* find_own_symbol(LibraryHandle library, const char* name);
// Drops one reference to `library`; false on failure or a null handle.
QBOS_API bool free_library(LibraryHandle library);
// Text of the last failure of the functions above on this thread, empty when
// there was none.
QBOS_API std::string last_library_error();

// Full path of the shared library (or program) that holds `address`; empty
// when the address belongs to no loaded file.
QBOS_API std::filesystem::path library_path_of(const void* address);

template <typename R, typename... A>
std::filesystem::path library_path_of(R (*function)(A...)) {
  return library_path_of(reinterpret_cast<const void*>(function));
}

}  // namespace os
