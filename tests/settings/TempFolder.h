#pragma once
// A fresh folder under the temporary folder, removed with its contents, and
// files read and written whole (the shared test helpers).
#include <filesystem>
#include <string>

#include "FileBytes.h"
#include "TestFolders.h"

using qb_test::TempFolder;

inline std::string ReadBytes(const std::filesystem::path& file) { return qb_test::readBytes(file); }

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  qb_test::writeBytes(file, bytes);
}
