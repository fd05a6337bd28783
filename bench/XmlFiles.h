#pragma once
// XML files for the memory benchmarks: a file in a temporary folder of its
// own, a section library written like the shipped one and enlarged, and the
// densest content the XML reader still reads for its size.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "morvask/XmlNode.h"
#include "os/codepage.h"

namespace qb_bench {

// A file of `text` at `name` (which may hold folders) in a temporary folder,
// removed with the folder at the end.
class XmlFile {
 public:
  explicit XmlFile(const std::string& text, const std::string& name = "file.xml") {
    char pattern[] = "/tmp/bench_xml_XXXXXX";
    folder_ = ::mkdtemp(pattern);
    file_ = folder_ / std::filesystem::path(name);
    std::filesystem::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << text;
    path_ = os::from_utf8(file_.string());
  }
  ~XmlFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  XmlFile(const XmlFile&) = delete;
  XmlFile& operator=(const XmlFile&) = delete;
  const std::filesystem::path& folder() const { return folder_; }
  const std::wstring& path() const { return path_; }
  const std::filesystem::path& file() const { return file_; }
  double size() const { return static_cast<double>(std::filesystem::file_size(file_)); }

 private:
  std::filesystem::path folder_, file_;
  std::wstring path_;
};

inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string shippedSectionLibrary() {
  return fileText(std::filesystem::path(QB_SOURCE_DIR) / "data" / "Sections" / "截面库_GB.xml");
}

// A user's section library of some `count` sections under the root element
// `root`: the shipped library's groups, each holding its sections over and
// over.
inline std::string largeSectionLibrary(std::size_t count, const std::string& root = "自定义") {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  std::size_t sections = 0;
  std::istringstream in(shippedSectionLibrary());
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("    <section", 0) == 0 && !groups.empty()) {
      groups.back().second.push_back(line);
      ++sections;
    } else if (line.rfind("  <", 0) == 0 && line.rfind("  </", 0) != 0) {
      groups.emplace_back(line.substr(3, line.size() - 4), std::vector<std::string>{});
    }
  }
  const std::size_t copies = sections == 0 ? 0 : count / sections;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
  for (const auto& [group, lines] : groups) {
    text += "  <" + group + ">\n";
    for (std::size_t i = 0; i < copies; ++i)
      for (const std::string& line : lines) text += line + "\n";
    text += "  </" + group + ">\n";
  }
  return text + "</" + root + ">\n";
}

// `item` `times` over.
inline std::string repeated(const std::string& item, std::size_t times) {
  std::string text;
  text.reserve(item.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += item;
  return text;
}

// `head`, a comment of `padding` bytes, `body` and `tail`: a comment takes
// no memory in the tree, only bytes of the file.
inline std::string padded(const std::string& head, const std::string& body, const std::string& tail,
                          std::size_t padding) {
  return head + "<!--" + std::string(padding, ' ') + "-->" + body + tail;
}

// The document `head` `body` `tail` with the shortest comment that lets the
// reader read it: the most elements and attributes the reader accepts for a
// file's size (its limit, within a percent).
inline std::string atReaderLimit(const std::string& head, const std::string& body, const std::string& tail) {
  auto reads = [&](std::size_t padding) {
    XmlFile file(padded(head, body, tail, padding));
    XmlNode node;
    return node.ReadFile(file.path());
  };
  std::size_t low = 0, high = body.size() + 1;
  while (!reads(high)) high *= 2;
  while (high - low > std::max<std::size_t>(high / 100, 1)) {
    const std::size_t middle = low + (high - low) / 2;
    (reads(middle) ? high : low) = middle;
  }
  return padded(head, body, tail, high);
}

}  // namespace qb_bench
