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

#include <functional>
#include <string>

#include "../PeakMemory.h"
#include "../XmlFiles.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"

namespace {

using qb_bench::XmlFile;

std::string repeated(const std::string& item, std::size_t times) {
  return "<r>" + qb_bench::repeated(item, times) + "</r>";
}

std::string baseline() { return "<r/>"; }
std::string emptyElements() { return repeated("<a/>", 499'999); }
std::string emptyNestedElements() { return repeated("<a><b/><c/><d/><e/><f/><g/><h/></a>", 62'499); }
std::string emptyAttributes() { return repeated("<a x=\"\" y=\"\" z=\"\"/>", 124'999); }
std::string emptyElementsWithinAllowance() { return repeated("<a/>", 40'000); }
std::string emptyElements60MB() { return repeated("<a/>", 15'000'000); }
std::string shippedSectionLibrary() { return qb_bench::shippedSectionLibrary(); }

// A user's section library of some 200 000 sections: the shipped library's
// groups, each holding its sections over and over.
std::string largeSectionLibrary() { return qb_bench::largeSectionLibrary(200'000); }

// The same library in GBK.
std::string largeSectionLibraryGbk() {
  std::string text = largeSectionLibrary();
  const std::string utf8 = "encoding=\"UTF-8\"";
  text.replace(text.find(utf8), utf8.size(), "encoding=\"GBK\"");
  return os::to_gbk(os::from_utf8(text));
}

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
