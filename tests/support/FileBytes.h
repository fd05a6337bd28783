#pragma once
// Files read and written whole, as bytes.
#include <filesystem>
#include <string>

namespace qb_test {

// The file's bytes; empty when it cannot be read.
std::string readBytes(const std::filesystem::path& file);

// Replaces the file with the bytes, making its folder first when missing.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace qb_test
