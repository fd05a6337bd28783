#pragma once
// Files a user owns are replaced whole or not at all: written to a temporary
// file in the same folder, which is renamed over the target once every
// write, the flush and the close succeeded.
#include <cstdio>
#include <string>

namespace cad::detail {

// A new file beside `path` (same folder, a unique hidden name), open for
// writing; null when it cannot be made. `temp` receives its name.
std::FILE* openTempBeside(const std::string& path, std::string& temp);
// Flushes, syncs and closes the temporary file and renames it over `path`;
// on any failure the temporary file is removed and `path` is untouched.
bool commitTemp(std::FILE* file, const std::string& temp, const std::string& path);
// Closes and removes a temporary file that is not to be used.
void discardTemp(std::FILE* file, const std::string& temp);

}  // namespace cad::detail
