#include "dxf_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace cad::detail {

namespace {

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

std::string upperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Whether the text holds "\U+" followed by four hex digits.
bool hasEscape(const std::string& s) {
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
  if (cp.rfind("ANSI_125", 0) == 0 && cp.size() == 9 && cp[8] >= '0' && cp[8] <= '8') return "CP" + cp.substr(5);
  if (cp == "UTF8" || cp == "UTF-8") return "UTF-8";
  if (cp == "ASCII" || cp == "ISO8859-1" || cp == "ISO_8859-1") return "ISO-8859-1";
  return {};
}

std::string charsetOfFile(const std::string& acadver, const std::string& codePage) {
  // Versions are "AC1009" ... "AC1032"; 2007 (AC1021) and later are UTF-8.
  const std::string v = upperAscii(acadver);
  if (v.size() == 6 && v.rfind("AC", 0) == 0 && v.compare(2, 4, "1021") >= 0 &&
      std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "UTF-8";
  std::string cs = charsetOfCodePage(codePage);
  return cs.empty() ? "GBK" : cs;
}

DxfTextDecoder::DxfTextDecoder(const std::string& charset)
    : gbkSource_(charset == "GBK"),
      toWide_(iconv_open("UTF-32LE", charset.c_str())),
      toGbk_(iconv_open("GBK", "UTF-32LE")) {}

DxfTextDecoder::~DxfTextDecoder() {
  if (toWide_ != kNoIconv) iconv_close(toWide_);
  if (toGbk_ != kNoIconv) iconv_close(toGbk_);
}

void DxfTextDecoder::appendGbk(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  auto it = gbk_.find(c);
  if (it == gbk_.end()) {
    std::string bytes;
    if (toGbk_ != kNoIconv && c <= 0x10FFFF) {
      char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                    static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
      char buf[8];
      char* src = in;
      char* dst = buf;
      std::size_t inLeft = 4, outLeft = sizeof buf;
      iconv(toGbk_, nullptr, nullptr, nullptr, nullptr);
      // Only double-byte characters: the one single byte above 0x7F that
      // some converters give (0x80 for the euro sign) is no GBK character
      // for other readers.
      if (iconv(toGbk_, &src, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
          dst - buf == 2)
        bytes.assign(buf, 2);
    }
    it = gbk_.emplace(c, bytes).first;
  }
  if (!it->second.empty()) {
    out += it->second;
    return;
  }
  // As UTF-16 units, each an escape.
  auto escape = [&out](unsigned unit) {
    char e[8];
    std::snprintf(e, sizeof e, "\\U+%04X", unit & 0xFFFF);
    out += e;
  };
  if (c > 0xFFFF && c <= 0x10FFFF) {
    const unsigned v = static_cast<unsigned>(c) - 0x10000;
    escape(0xD800 + (v >> 10));
    escape(0xDC00 + (v & 0x3FF));
  } else {
    escape(c > 0x10FFFF ? 0xFFFD : static_cast<unsigned>(c));
  }
}

void DxfTextDecoder::decode(std::string& text) {
  if (!valid()) return;
  const bool escapes = hasEscape(text);
  if (!escapes && (isAscii(text) || gbkSource_)) return;
  // Code points of the text.
  std::u32string cps;
  cps.reserve(text.size());
  char* src = text.data();
  std::size_t inLeft = text.size();
  iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    char32_t buf[256];
    char* dst = reinterpret_cast<char*>(buf);
    std::size_t outLeft = sizeof buf;
    const std::size_t r = iconv(toWide_, &src, &inLeft, &dst, &outLeft);
    const std::size_t n = (sizeof buf - outLeft) / 4;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(&buf[i]);
      cps.push_back(static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24)));
    }
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Not text of the charset: one byte is skipped and marked.
      cps.push_back(0xFFFD);
      ++src;
      --inLeft;
      iconv(toWide_, nullptr, nullptr, nullptr, nullptr);
    }
  }
  std::string out;
  out.reserve(text.size() + 8);
  auto hex = [&cps](std::size_t i) {
    unsigned v = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
      const char32_t c = cps[k];
      v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
  };
  auto isHexAt = [&cps](std::size_t k) { return k < cps.size() && cps[k] < 0x80 && isHex(static_cast<char>(cps[k])); };
  auto escapeAt = [&](std::size_t i) {
    return i + 6 < cps.size() && cps[i] == '\\' && (cps[i + 1] == 'U' || cps[i + 1] == 'u') && cps[i + 2] == '+' &&
           isHexAt(i + 3) && isHexAt(i + 4) && isHexAt(i + 5) && isHexAt(i + 6);
  };
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (escapeAt(i)) {
      char32_t c = hex(i + 3);
      i += 6;
      // A surrogate pair of escapes is one character.
      if (c >= 0xD800 && c < 0xDC00 && escapeAt(i + 1)) {
        const char32_t low = hex(i + 4);
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 7;
        }
      }
      appendGbk(c, out);
      continue;
    }
    appendGbk(cps[i], out);
  }
  text.swap(out);
}

bool DecodingLineBuf::readLine(std::string& line) {
  line.clear();
  for (;;) {
    if (at_ >= block_.size()) {
      block_.resize(1 << 16);
      const std::size_t n = std::fread(block_.data(), 1, block_.size(), file_);
      block_.resize(n);
      at_ = 0;
      if (n == 0) return !line.empty();
    }
    const char* begin = block_.data() + at_;
    const void* nl = std::memchr(begin, '\n', block_.size() - at_);
    if (nl) {
      const std::size_t len = static_cast<const char*>(nl) - begin;
      line.append(begin, len);
      at_ += len + 1;
      return true;
    }
    line.append(begin, block_.size() - at_);
    at_ = block_.size();
  }
}

DecodingLineBuf::int_type DecodingLineBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!readLine(line_)) return traits_type::eof();
  if (valueLine_ && decoder_) {
    const bool cr = !line_.empty() && line_.back() == '\r';
    if (cr) line_.pop_back();
    decoder_->decode(line_);
  }
  valueLine_ = !valueLine_;
  line_ += '\n';
  setg(line_.data(), line_.data(), line_.data() + line_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace cad::detail
