// The peak memory of reading an XML file into XmlNode: files made to take the
// most memory for their bytes (empty elements, empty attributes), refused at
// 2 MB and at 60 MB, and read when they fit in the reader's fixed allowance;
// the shipped section library and a section library of some 200 000 sections
// written like it (30 MB; in UTF-8 and in GBK). Each run is a new process (PeakMemory.h).
// Counters: file_MB, the file's size; peak_MB, the growth of the peak
// resident set while the file is read; peak_per_file, (peak_MB - the
// baseline's peak_MB) / file_MB. The baseline reads a one-element document
// <r/>: its peak is what every read costs however small the file (libxml2's
// and our code pages touched, first allocations), not what the content takes.
// Goal: every case that reads within ten times its file (beyond the reader's
// allowance of 4 MB, which only small files fill); refused cases low.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../PeakMemory.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

std::string repeated(const std::string& item, std::size_t times) {
  std::string text = "<r>";
  text.reserve(item.size() * times + 8);
  for (std::size_t i = 0; i < times; ++i) text += item;
  return text + "</r>";
}

std::string baseline() { return "<r/>"; }
std::string emptyElements() { return repeated("<a/>", 499'999); }
std::string emptyNestedElements() { return repeated("<a><b/><c/><d/><e/><f/><g/><h/></a>", 62'499); }
std::string emptyAttributes() { return repeated("<a x=\"\" y=\"\" z=\"\"/>", 124'999); }
std::string emptyElementsWithinAllowance() { return repeated("<a/>", 40'000); }
std::string emptyElements60MB() { return repeated("<a/>", 15'000'000); }
std::string shippedSectionLibrary() {
  std::ifstream in(QB_SOURCE_DIR "/data/Sections/截面库_GB.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A user's section library of some 200 000 sections: the shipped library's
// groups, each holding its sections over and over.
std::string largeSectionLibrary() {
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
  const std::size_t copies = sections == 0 ? 0 : 200'000 / sections;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<自定义>\n";
  for (const auto& [group, lines] : groups) {
    text += "  <" + group + ">\n";
    for (std::size_t i = 0; i < copies; ++i)
      for (const std::string& line : lines) text += line + "\n";
    text += "  </" + group + ">\n";
  }
  return text + "</自定义>\n";
}

// The same library in GBK.
std::string largeSectionLibraryGbk() {
  std::string text = largeSectionLibrary();
  const std::string utf8 = "encoding=\"UTF-8\"";
  text.replace(text.find(utf8), utf8.size(), "encoding=\"GBK\"");
  return os::to_gbk(os::from_utf8(text));
}

// An XML file of `text` in a folder of its own, removed at the end.
class XmlFile {
 public:
  explicit XmlFile(const std::string& text) {
    char pattern[] = "/tmp/bench_xml_memory_XXXXXX";
    folder_ = mkdtemp(pattern);
    std::ofstream(folder_ / "file.xml", std::ios::binary) << text;
    path_ = os::from_utf8((folder_ / "file.xml").string());
  }
  ~XmlFile() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  XmlFile(const XmlFile&) = delete;
  XmlFile& operator=(const XmlFile&) = delete;
  const std::wstring& path() const { return path_; }
  double size() const { return static_cast<double>(fs::file_size(folder_ / "file.xml")); }

 private:
  fs::path folder_;
  std::wstring path_;
};

bool readsAsExpected(const std::wstring& path, bool readable) {
  XmlNode node;
  return node.ReadFile(path) == readable;
}

double baselineMB() {
  static const double mb = [] {
    XmlFile file(baseline());
    return qb_bench::baselineMB([&] { return readsAsExpected(file.path(), true); });
  }();
  return mb;
}

// What a case's file is.
enum class Kind { baseline, readable, refused };

void BM_XmlPeakMemory(benchmark::State& state, const std::function<std::string()>& make, Kind kind) {
  const double baseline = baselineMB();  // before the case's file is made
  XmlFile file(make());
  auto work = [&] { return readsAsExpected(file.path(), kind != Kind::refused); };
  if (kind != Kind::baseline) return qb_bench::measurePeak(state, file.size(), baseline, work);
  qb_bench::measurePeak(state, file.size(), work);
  state.counters["baseline_MB"] = baseline;  // the least of three runs
}

#define XML_CASE(name, make, kind) \
  BENCHMARK_CAPTURE(BM_XmlPeakMemory, name, make, Kind::kind)->Iterations(1)->Unit(benchmark::kMillisecond)

XML_CASE(Baseline, baseline, baseline);
XML_CASE(EmptyElementsRefused, emptyElements, refused);
XML_CASE(EmptyNestedElementsRefused, emptyNestedElements, refused);
XML_CASE(EmptyAttributesRefused, emptyAttributes, refused);
XML_CASE(EmptyElements60MBRefused, emptyElements60MB, refused);
XML_CASE(EmptyElementsWithinAllowance, emptyElementsWithinAllowance, readable);
XML_CASE(ShippedSectionLibrary, shippedSectionLibrary, readable);
XML_CASE(SectionLibrary200kSections, largeSectionLibrary, readable);
XML_CASE(SectionLibrary200kSectionsGbk, largeSectionLibraryGbk, readable);

}  // namespace
