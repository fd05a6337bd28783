// Files read and written whole, as bytes.
#include "FileBytes.h"

#include <fstream>
#include <iterator>

namespace qb_test {

// A file that cannot be opened gives an empty stream, so its result matches an empty file.
std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Neither a failed folder creation nor a failed write is reported.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace qb_test
