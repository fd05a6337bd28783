#pragma once
// Texts of DXF files and the host's GBK: the charset a file's texts are in,
// and their conversion to GBK, where a character GBK cannot hold is kept as
// the escape \U+XXXX that CAD programs read as that character.
#include <iconv.h>

#include <cstdio>
#include <deque>
#include <istream>
#include <streambuf>
#include <string>

namespace cad::detail {

// The iconv name of a $DWGCODEPAGE value (ANSI_936, ANSI_1252, ...); "" when
// it is not known.
std::string charsetOfCodePage(const std::string& codePage);

// The charset of a file's texts: UTF-8 from AC1021 (2007) on, else its code
// page ($DWGCODEPAGE, the host's own when missing or unknown).
std::string charsetOfFile(const std::string& acadver, const std::string& codePage);

// Converts texts of one charset to the host's drawing texts (GBK with
// escapes, os::to_host_text). Escapes \U+XXXX of characters GBK holds become
// those characters; characters GBK cannot hold become escapes (UTF-16 units,
// as the Windows host writes them); bytes that are not text of the charset
// become \U+FFFD.
class DxfTextDecoder {
 public:
  explicit DxfTextDecoder(const std::string& charset);
  ~DxfTextDecoder();
  DxfTextDecoder(const DxfTextDecoder&) = delete;
  DxfTextDecoder& operator=(const DxfTextDecoder&) = delete;

  // False when iconv does not know the charset (texts then pass unchanged).
  bool valid() const { return toWide_ != reinterpret_cast<iconv_t>(-1); }
  // The text in GBK, in place.
  void decode(std::string& text);

 private:
  bool gbkSource_;
  iconv_t toWide_;
};

// A stream of a DXF file for dxflib: the file's lines as they are, but every
// value line converted to GBK by the decoder (code lines and values
// alternate). A UTF-8 byte-order mark before the first line is skipped.
// Reads the file in large blocks; holds one line at a time.
//
// dxflib cuts every line at 1023 bytes. With `holdLongValues`, a value line
// longer than kLongValue is handed on as kLongMarker and kept whole here, to
// be taken back (takeLongValue, in file order) by whoever reads the groups.
class DecodingLineBuf : public std::streambuf {
 public:
  DecodingLineBuf(std::FILE* file, DxfTextDecoder* decoder, bool holdLongValues = false)
      : file_(file), decoder_(decoder), holdLong_(holdLongValues) {}

  static constexpr std::size_t kLongValue = 1000;
  static constexpr const char* kLongMarker = "\x01qbcad-long-value\x01";
  // The next long value held back ("" when none is left).
  std::string takeLongValue();
  // Whether the file began with a UTF-8 byte-order mark (known once the
  // first line was read).
  bool hadByteOrderMark() const { return bom_; }

 protected:
  int_type underflow() override;

 private:
  bool readLine(std::string& line);

  std::FILE* file_;
  DxfTextDecoder* decoder_;  // null: lines pass unchanged
  std::string block_;
  std::size_t at_ = 0;
  std::string line_;
  bool valueLine_ = false;
  bool holdLong_;
  bool started_ = false, bom_ = false;
  std::deque<std::string> long_;
};

}  // namespace cad::detail
