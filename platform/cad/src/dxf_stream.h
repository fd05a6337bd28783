#pragma once
// A buffered DXF text writer over dxflib's writer interface.
#include <dl_writer_ascii.h>

#include <cstdio>
#include <string>

namespace cad::detail {

// Writes the same bytes as dxflib's DL_WriterA, but collects them in a buffer
// and hands them to the file in large blocks instead of flushing after each
// value. It is a DL_WriterA so that everything written through dxflib's
// DL_Dxf works unchanged; the base class's own file stays unopened.
class DxfFileStream : public DL_WriterA {
 public:
  DxfFileStream(const std::string& path, DL_Codes::version version);
  ~DxfFileStream() override;
  DxfFileStream(const DxfFileStream&) = delete;
  DxfFileStream& operator=(const DxfFileStream&) = delete;

  // False when the file could not be created.
  bool isOpen() const { return file_ != nullptr; }
  // Writes out what is buffered and closes the file; further values are
  // dropped. True when every byte reached the file.
  bool close() const;

  void dxfReal(int gc, double value) const override;
  void dxfInt(int gc, int value) const override;
  void dxfHex(int gc, int value) const override;
  void dxfString(int gc, const char* value) const override;
  void dxfString(int gc, const std::string& value) const override;

 private:
  void groupCode(int gc) const;
  void value(const char* text, std::size_t size) const;
  void drain() const;

  mutable std::FILE* file_ = nullptr;
  mutable std::string buffer_;
  mutable bool failed_ = false;
};

}  // namespace cad::detail
