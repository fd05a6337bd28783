/*
 * Wraps the POSIX dynamic loader to load and unload libraries, look up symbols, and find which
 * loaded object holds an address. Loading, lookup and unloading record their outcome in a
 * per-thread message that last_library_error returns. Every function catches exceptions and
 * returns an empty result instead.
 */
#include "os/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

namespace os {

namespace {
// Per thread, so concurrent callers never overwrite each other's message; emptied after a
// successful call.
thread_local std::string t_lastError;

// dlerror can return null when no error is pending, hence the fallback text.
void noteError() {
  const char* e = dlerror();
  t_lastError = e ? e : "unknown error";
}
}  // namespace

LibraryHandle load_library(const std::filesystem::path& file, bool global_symbols) {
  try {
    // Clears any pending loader error so noteError reports only this dlopen's failure.
    dlerror();
    // An empty path passes null, which dlopen answers with the main program's handle. RTLD_NOW
    // resolves every symbol now, so unresolved ones fail here rather than at first use.
    void* h = dlopen(file.empty() ? nullptr : file.c_str(), RTLD_NOW | (global_symbols ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!h)
      noteError();
    else
      t_lastError.clear();
    return h;
  } catch (...) {
    return nullptr;
  }
}

void* find_symbol(LibraryHandle library, const char* name) {
  try {
    if (!library || !name) {
      t_lastError = "null library or symbol name";
      return nullptr;
    }
    dlerror();
    void* p = dlsym(library, name);
    if (!p)
      noteError();
    else
      t_lastError.clear();
    return p;
  } catch (...) {
    return nullptr;
  }
}

void* find_own_symbol(LibraryHandle library, const char* name) {
  try {
    // dlsym also searches the library's dependencies, so a hit may lie in another object.
    void* p = find_symbol(library, name);
    if (!p) return nullptr;
    // The object that holds the definition against the library's own: both
    // as the dynamic linker's entries, so no path comparison is needed.
    struct link_map* own = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || !own) {
      noteError();
      return nullptr;
    }
    Dl_info info{};
    struct link_map* holder = nullptr;
    if (dladdr1(p, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own) {
      t_lastError = std::string(name) + ": defined outside the library";
      return nullptr;
    }
    return p;
  } catch (...) {
    return nullptr;
  }
}

bool free_library(LibraryHandle library) {
  try {
    if (!library) {
      t_lastError = "null library";
      return false;
    }
    dlerror();
    if (dlclose(library) != 0) {
      noteError();
      return false;
    }
    t_lastError.clear();
    return true;
  } catch (...) {
    return false;
  }
}

std::string last_library_error() {
  try {
    return t_lastError;
  } catch (...) {
    return {};
  }
}

std::filesystem::path library_path_of(const void* address) {
  try {
    Dl_info info{};
    // Returns an empty path for a null address or one inside no loaded object.
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    // weakly_canonical resolves the parts that exist; on error the loader's name is returned
    // unchanged.
    std::filesystem::path p = std::filesystem::weakly_canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname) : p;
  } catch (...) {
    return {};
  }
}

}  // namespace os
