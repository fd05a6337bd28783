#pragma once
// A buffered DXF text writer over dxflib's writer interface.
#include <dl_writer_ascii.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "os/file.h"

namespace cad::detail {

// Writes the same bytes as dxflib's DL_WriterA, but collects them in a buffer
// and hands them to the file in large blocks instead of flushing after each
// value. It is a DL_WriterA so that everything written through dxflib's
// DL_Dxf works unchanged; the base class's own file stays unopened.
// The bytes go to a temporary file beside the target, which replaces the
// target only when every byte was written: a failed save leaves the old
// file whole.
class DxfFileStream : public DL_WriterA {
 public:
  DxfFileStream(const std::string& path, DL_Codes::version version);
  // A stream that writes no file: it counts the bytes and hands out the
  // handles a real save would (a save's first pass, which learns the
  // handle each object will have).
  explicit DxfFileStream(DL_Codes::version version);
  ~DxfFileStream() override;
  DxfFileStream(const DxfFileStream&) = delete;
  DxfFileStream& operator=(const DxfFileStream&) = delete;

  // False when the file could not be created.
  bool isOpen() const { return file_ != nullptr || discard_; }
  // Writes out what is buffered, closes the file and puts it in place of
  // the target; further values are dropped. True when every byte reached
  // the file; else the target is left as it was.
  bool close() const;
  // The errno of the first failure to create, write or place the file (0
  // when none).
  int error() const;
  // Bytes written so far (the offset of the next value's group code).
  std::size_t offset() const { return written_ + buffer_.size(); }
  // Overwrites bytes written before, at an offset from offset().
  void patch(std::size_t at, const std::string& bytes) const;
  // While on, every object written gets its owner (group 330) after its
  // handle: the dictionary that lists it, or 0 for the root dictionary.
  void trackOwners(bool on) const { trackOwners_ = on; }
  // While on, every entity written is marked as paper space's: group 67
  // (value 1) before its layer.
  void markPaperSpace(bool on) const { paperSpace_ = on; }

  // Extended data kept for the object about to be written: its groups go
  // out after the object's own, before the next group 0 that follows the
  // object's first (its attributes, vertices or the next object) or at
  // flushXData. An application the object already wrote data of is passed
  // by (the writer's own data comes first, never twice). Null: none.
  // (The groups as cad::XData holds them.)
  using XData = std::vector<std::pair<int, std::string>>;
  void keepXData(const XData* data) const {
    xdata_ = data;
    xdataStarted_ = false;
    xdataApps_.clear();
  }
  void flushXData() const;
  // The handle (group 5, or 105 of a dimension style) of the first object
  // written after markHandle ("" when none was written yet).
  void markHandle() const {
    marked_.clear();
    marking_ = true;
  }
  const std::string& markedHandle() const { return marked_; }

  void dxfReal(int gc, double value) const override;
  void dxfInt(int gc, int value) const override;
  void dxfHex(int gc, int value) const override;
  void dxfString(int gc, const char* value) const override;
  void dxfString(int gc, const std::string& value) const override;

 private:
  void put(int gc, const char* text, std::size_t size) const;
  void groupCode(int gc) const;
  void value(const char* text, std::size_t size) const;
  void drain() const;
  void fail() const;  // notes errno of the first failure

  mutable os::AtomicFile out_;
  mutable std::FILE* file_ = nullptr;
  mutable std::string buffer_;
  mutable std::size_t written_ = 0;
  bool discard_ = false;
  mutable bool marking_ = false;
  mutable std::string marked_;
  mutable bool failed_ = false;
  mutable int error_ = 0;
  mutable bool trackOwners_ = false;
  mutable bool paperSpace_ = false;
  mutable bool layerDue_ = false;  // no layer written yet since the last group 0
  mutable std::string objectType_, objectHandle_;
  mutable std::map<std::string, std::string> owners_;
  mutable const XData* xdata_ = nullptr;
  mutable bool xdataStarted_ = false;  // the object's first group 0 is written
  mutable std::vector<std::string> xdataApps_;  // applications the object wrote itself  // handle -> owner's handle
};

}  // namespace cad::detail
