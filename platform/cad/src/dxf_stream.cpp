// The buffered DXF text writer.
#include "dxf_stream.h"

#include <charconv>
#include <cstring>

namespace cad::detail {

namespace {

// Bytes collected before they are handed to the file.
constexpr std::size_t kBlock = 1 << 20;

}  // namespace

DxfFileStream::DxfFileStream(const std::string& path, DL_Codes::version version)
    // An empty name leaves the base class's file stream unopened: every value
    // goes through the overrides below.
    : DL_WriterA("", version), file_(std::fopen(path.c_str(), "wb")) {
  buffer_.reserve(kBlock + 512);
}

DxfFileStream::~DxfFileStream() { close(); }

bool DxfFileStream::close() const {
  if (file_ == nullptr) return false;
  drain();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

void DxfFileStream::drain() const {
  if (file_ != nullptr && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    failed_ = true;
  buffer_.clear();
}

// The group code right-aligned in three columns, then a line end.
void DxfFileStream::groupCode(int gc) const {
  if (gc < 10) buffer_ += "  ";
  else if (gc < 100) buffer_ += ' ';
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, gc).ptr;
  buffer_.append(digits, end);
  buffer_ += '\n';
}

void DxfFileStream::value(const char* text, std::size_t size) const {
  buffer_.append(text, size);
  buffer_ += '\n';
  if (buffer_.size() >= kBlock) drain();
}

void DxfFileStream::dxfString(int gc, const char* text) const {
  if (text == nullptr) return;
  groupCode(gc);
  value(text, std::strlen(text));
}

void DxfFileStream::dxfString(int gc, const std::string& text) const {
  groupCode(gc);
  value(text.data(), text.size());
}

void DxfFileStream::dxfInt(int gc, int number) const {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  groupCode(gc);
  value(digits, static_cast<std::size_t>(end - digits));
}

void DxfFileStream::dxfHex(int gc, int number) const {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(number));
  dxfString(gc, digits);
}

// Sixteen decimals (six for R12), then trailing zeros cut away down to one
// decimal: 1.5 -> "1.5", 2 -> "2.0".
void DxfFileStream::dxfReal(int gc, double number) const {
  char text[400];
  int precision = version == DL_Codes::AC1009_MIN ? 6 : 16;
  auto result = std::to_chars(text, text + sizeof text - 1, number, std::chars_format::fixed,
                              precision);
  std::size_t size = result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text) : 0;
  if (size == 0) size = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.*f", precision, number));
  const char* dot = static_cast<const char*>(std::memchr(text, '.', size));
  if (dot != nullptr) {
    std::size_t keep = static_cast<std::size_t>(dot - text) + 2;
    for (std::size_t i = keep; i < size; ++i)
      if (text[i] != '0') keep = i + 1;
    if (keep < size) size = keep;
  }
  groupCode(gc);
  value(text, size);
}

}  // namespace cad::detail
