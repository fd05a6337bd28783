/*
 * Works out which charset a DXF file's texts use and converts its value lines to the host's GBK
 * text while dxflib reads them. charsetOfFile picks UTF-8 for AC1021 and later; otherwise it maps
 * $DWGCODEPAGE through charsetOfCodePage and falls back to GBK. DxfTextDecoder turns one string
 * into wide characters, through iconv or os::from_gbk, then into host text with escapes.
 * DecodingLineBuf reads the file in 64 KiB blocks and hands dxflib one line at a time. Lines
 * alternate between code and value, starting with a code line, and only value lines are decoded or
 * held back for takeLongValue.
 */
#include "dxf_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "os/codepage.h"

namespace cad::detail {

namespace {

// The value iconv_open returns on failure; valid() and the destructor compare against it.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

std::string upperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Whether the text holds "\U+" followed by four hex digits.
bool hasEscape(const std::string& s) {
  // The bound i + 6 < size keeps all four hex digits inside the string: "\U+4E2D" has size 7, and
  // at i = 0 the test 6 < 7 passes.
  for (std::size_t i = s.find('\\'); i != std::string::npos && i + 6 < s.size(); i = s.find('\\', i + 1))
    if ((s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+' && isHex(s[i + 3]) && isHex(s[i + 4]) &&
        isHex(s[i + 5]) && isHex(s[i + 6]))
      return true;
  return false;
}

bool isAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string charsetOfCodePage(const std::string& codePage) {
  const std::string cp = upperAscii(codePage);
  if (cp == "ANSI_936" || cp == "GB2312" || cp == "GBK") return "GBK";
  if (cp == "ANSI_950" || cp == "BIG5") return "BIG5";
  if (cp == "ANSI_932" || cp == "DOS932") return "CP932";
  if (cp == "ANSI_949") return "CP949";
  if (cp == "ANSI_874") return "CP874";
  if (cp == "ANSI_1361") return "JOHAB";
  // Covers ANSI_1250 to ANSI_1258: "ANSI_1252" has size 9, cp[8] is '2', and it maps to "CP" +
  // "1252".
  if (cp.rfind("ANSI_125", 0) == 0 && cp.size() == 9 && cp[8] >= '0' && cp[8] <= '8') return "CP" + cp.substr(5);
  if (cp == "UTF8" || cp == "UTF-8") return "UTF-8";
  if (cp == "ASCII" || cp == "ISO8859-1" || cp == "ISO_8859-1") return "ISO-8859-1";
  return {};
}

std::string charsetOfFile(const std::string& acadver, const std::string& codePage) {
  // Versions are "AC1009" ... "AC1032"; 2007 (AC1021) and later are UTF-8.
  const std::string v = upperAscii(acadver);
  // Comparing as text is enough because all four characters are digits: "AC1015" falls through to
  // the code page, while "AC1032" gives UTF-8.
  if (v.size() == 6 && v.rfind("AC", 0) == 0 && v.compare(2, 4, "1021") >= 0 &&
      std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "UTF-8";
  std::string cs = charsetOfCodePage(codePage);
  return cs.empty() ? "GBK" : cs;
}

DxfTextDecoder::DxfTextDecoder(const std::string& charset)
    : gbkSource_(charset == "GBK"), toWide_(iconv_open("UTF-32LE", charset.c_str())) {}

DxfTextDecoder::~DxfTextDecoder() {
  if (toWide_ != kNoIconv) iconv_close(toWide_);
}

void DxfTextDecoder::decode(std::string& text) {
  if (!valid()) return;
  const bool escapes = hasEscape(text);
  // Without escapes there is nothing to convert: ASCII reads the same in GBK, and a GBK source is
  // already host text.
  if (!escapes && (isAscii(text) || gbkSource_)) return;
  std::wstring wide;
  if (gbkSource_) {
    wide = os::from_gbk(text);
  } else {
    wide.reserve(text.size());
    char* src = text.data();
    std::size_t inLeft = text.size();
    // Resets the converter's shift state so nothing left from the previous text affects this one.
    iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char32_t buf[256];
      char* dst = reinterpret_cast<char*>(buf);
      std::size_t outLeft = sizeof buf;
      const std::size_t r = iconv(toWide_, &src, &inLeft, &dst, &outLeft);
      const std::size_t n = (sizeof buf - outLeft) / 4;
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&buf[i]);
        // Assembled from little-endian bytes by hand, so the result does not depend on the host's
        // byte order.
        wide.push_back(static_cast<wchar_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24)));
      }
      // E2BIG only means buf is full and the loop goes on with the rest; any other failure skips
      // one byte.
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        // Not text of the charset: one byte is skipped and marked.
        wide.push_back(L'\uFFFD');
        ++src;
        --inLeft;
        iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }
  // Escapes of characters GBK holds become those characters; the others
  // stay (or become) escapes.
  text = os::to_host_text(os::decode_text_escapes(wide));
}

std::string DecodingLineBuf::takeLongValue() {
  if (long_.empty()) return {};
  std::string v = std::move(long_.front());
  long_.pop_front();
  return v;
}

bool DecodingLineBuf::readLine(std::string& line) {
  line.clear();
  for (;;) {
    if (at_ >= block_.size()) {
      block_.resize(1 << 16);
      const std::size_t n = std::fread(block_.data(), 1, block_.size(), file_);
      block_.resize(n);
      at_ = 0;
      if (!started_) {
        started_ = true;
        // The mark is looked for only in the first block read.
        if (n >= 3 && block_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
          bom_ = true;
          at_ = 3;
        }
      }
      // At end of file, a last line with no newline still counts.
      if (n == 0) return !line.empty();
    }
    const char* begin = block_.data() + at_;
    const void* nl = std::memchr(begin, '\n', block_.size() - at_);
    if (nl) {
      const std::size_t len = static_cast<const char*>(nl) - begin;
      line.append(begin, len);
      // The +1 passes over the '\n'; a '\r' before it stays in the line.
      at_ += len + 1;
      return true;
    }
    // No newline in this block: the rest is kept and the line continues in the next block.
    line.append(begin, block_.size() - at_);
    at_ = block_.size();
  }
}

DecodingLineBuf::int_type DecodingLineBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!readLine(line_)) return traits_type::eof();
  if (valueLine_ && decoder_) {
    // A trailing '\r' is dropped before decoding and is not added back.
    const bool cr = !line_.empty() && line_.back() == '\r';
    if (cr) line_.pop_back();
    decoder_->decode(line_);
  }
  // The length is measured after decoding. dxflib sees only the marker, and the full value is
  // queued in file order.
  if (valueLine_ && holdLong_ && line_.size() > kLongValue) {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    long_.push_back(std::move(line_));
    line_ = kLongMarker;
  }
  // valueLine_ starts false, so the first line is read as a code line and the next as a value
  // line.
  valueLine_ = !valueLine_;
  line_ += '\n';
  setg(line_.data(), line_.data(), line_.data() + line_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace cad::detail
