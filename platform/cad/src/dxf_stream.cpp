// The buffered DXF text writer.
#include "dxf_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

namespace cad::detail {

namespace {

// Bytes collected before they are handed to the file.
constexpr std::size_t kBlock = 1 << 20;

}  // namespace

std::FILE* openTempBeside(const std::string& path, std::string& temp) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return nullptr;
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = folder + "." + name + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rd());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (std::FILE* f = ::fdopen(fd, "wb")) return f;
      ::close(fd);
      ::unlink(temp.c_str());
      return nullptr;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool commitTemp(std::FILE* file, const std::string& temp, const std::string& path) {
  if (file == nullptr) return false;
  bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  ok = std::fclose(file) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

void discardTemp(std::FILE* file, const std::string& temp) {
  if (file != nullptr) std::fclose(file);
  ::unlink(temp.c_str());
}

DxfFileStream::DxfFileStream(const std::string& path, DL_Codes::version version)
    // An empty name leaves the base class's file stream unopened: every value
    // goes through the overrides below.
    : DL_WriterA("", version), path_(path), file_(openTempBeside(path, temp_)) {
  buffer_.reserve(kBlock + 512);
}

DxfFileStream::~DxfFileStream() {
  // Not closed: the target stays as it was.
  if (file_ != nullptr) {
    std::fclose(file_);
    ::unlink(temp_.c_str());
  }
}

bool DxfFileStream::close() const {
  if (file_ == nullptr) return false;
  drain();
  std::FILE* f = file_;
  file_ = nullptr;
  if (failed_) {
    std::fclose(f);
    ::unlink(temp_.c_str());
    return false;
  }
  return commitTemp(f, temp_, path_);
}

void DxfFileStream::drain() const {
  if (file_ != nullptr && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    failed_ = true;
  written_ += buffer_.size();
  buffer_.clear();
}

void DxfFileStream::patch(std::size_t at, const std::string& bytes) const {
  if (file_ == nullptr) return;
  if (at >= written_) {
    if (at - written_ + bytes.size() <= buffer_.size()) buffer_.replace(at - written_, bytes.size(), bytes);
    else failed_ = true;
    return;
  }
  // Already in the file: written in place, then back to the end.
  if (at + bytes.size() > written_ || std::fflush(file_) != 0 ||
      std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0 ||
      std::fseek(file_, 0, SEEK_END) != 0)
    failed_ = true;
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
  put(gc, text, std::strlen(text));
}

void DxfFileStream::dxfString(int gc, const std::string& text) const { put(gc, text.data(), text.size()); }

void DxfFileStream::put(int gc, const char* text, std::size_t size) const {
  groupCode(gc);
  value(text, size);
  if (!trackOwners_) return;
  const std::string v(text, size);
  if (gc == 0) {
    objectType_ = v;
    objectHandle_.clear();
  } else if (gc == 5 && objectHandle_.empty()) {
    objectHandle_ = v;
    auto it = owners_.find(v);
    const std::string owner = it == owners_.end() ? "0" : it->second;
    groupCode(330);
    value(owner.data(), owner.size());
  } else if ((gc == 350 || gc == 360) && (objectType_ == "DICTIONARY" || objectType_ == "ACDBDICTIONARYWDFLT")) {
    owners_.emplace(v, objectHandle_);
  }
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
