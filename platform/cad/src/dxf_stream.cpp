// The buffered DXF text writer.
#include "dxf_stream.h"

#include <cerrno>

#include <charconv>
#include <cmath>
#include <cstring>

namespace cad::detail {

namespace {

// Bytes collected before they are handed to the file.
constexpr std::size_t kBlock = 1 << 20;

// Application names compare without ASCII case.
bool sameApp(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

DxfFileStream::DxfFileStream(const std::string& path, DL_Codes::version version)
    // An empty name leaves the base class's file stream unopened: every value
    // goes through the overrides below.
    : DL_WriterA("", version), out_(path), file_(out_.stream()) {
  buffer_.reserve(kBlock + 512);
}

DxfFileStream::DxfFileStream(DL_Codes::version version) : DL_WriterA("", version), discard_(true) {
  buffer_.reserve(kBlock + 512);
}

// Not closed: the target stays as it was (the file discards itself).
DxfFileStream::~DxfFileStream() = default;

void DxfFileStream::fail() const {
  if (!failed_ && error_ == 0) error_ = errno;
  failed_ = true;
}

int DxfFileStream::error() const { return error_ != 0 ? error_ : out_.error(); }

bool DxfFileStream::close() const {
  if (discard_) return true;
  if (file_ == nullptr) return false;
  drain();
  file_ = nullptr;
  if (failed_) {
    out_.discard();
    return false;
  }
  return out_.commit();
}

void DxfFileStream::drain() const {
  if (discard_) {
    written_ += buffer_.size();
    buffer_.clear();
    return;
  }
  if (file_ != nullptr && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    fail();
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
    fail();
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

void DxfFileStream::flushXData() const {
  const XData* data = xdata_;
  xdata_ = nullptr;
  if (data == nullptr || !xdataStarted_) return;
  bool skip = false;
  for (const auto& [code, text] : *data) {
    if (code == 1001) {
      skip = false;
      for (const std::string& app : xdataApps_)
        if (sameApp(app, text)) skip = true;
    }
    if (skip) continue;
    groupCode(code);
    value(text.data(), text.size());
  }
}

void DxfFileStream::put(int gc, const char* text, std::size_t size) const {
  if (xdata_ != nullptr) {
    if (gc == 0 && xdataStarted_) flushXData();
    else if (gc == 0) xdataStarted_ = true;
    else if (gc == 1001) xdataApps_.emplace_back(text, size);
  }
  if (marking_ && (gc == 5 || gc == 105)) {
    marked_.assign(text, size);
    marking_ = false;
  }
  if (gc == 8 && layerDue_ && paperSpace_) {
    groupCode(67);
    value("1", 1);
  }
  if (gc == 0 || gc == 8) layerDue_ = gc == 0;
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
// decimal: 1.5 -> "1.5", 2 -> "2.0", as dxflib writes them. A finite value
// those decimals do not give back exactly (1e-300, which they write as 0,
// or 0.30000000000000004) is written in the shortest form that does
// ("1e-300"), so that what a file held is saved as it was; R12 files keep
// dxflib's six decimals.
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
  if (version != DL_Codes::AC1009_MIN && std::isfinite(number)) {
    double back = 0;
    const auto read = std::from_chars(text, text + size, back);
    if (read.ec != std::errc() || back != number) {
      const auto exact = std::to_chars(text, text + sizeof text - 1, number);
      if (exact.ec == std::errc()) size = static_cast<std::size_t>(exact.ptr - text);
    }
  }
  groupCode(gc);
  value(text, size);
}

}  // namespace cad::detail
