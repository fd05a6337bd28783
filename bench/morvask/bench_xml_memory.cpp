// The peak memory of reading an XML file into XmlNode, for files made to take
// the most memory for their bytes (empty elements, empty attributes), one of
// more elements than the reader takes (refused), and the shipped section
// library. Each run is a new process (PeakMemory.h). Counters: the file's
// size, the growth of the peak resident set, and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../PeakMemory.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kItems = 500'000;  // the most elements and attributes read

std::string repeated(const std::string& item, std::size_t times) {
  std::string text = "<r>";
  text.reserve(item.size() * times + 8);
  for (std::size_t i = 0; i < times; ++i) text += item;
  return text + "</r>";
}

std::string emptyElements() { return repeated("<a/>", kItems - 1); }
std::string emptyNestedElements() { return repeated("<a><b/><c/><d/><e/><f/><g/><h/></a>", (kItems - 1) / 8); }
std::string emptyAttributes() { return repeated("<a x=\"\" y=\"\" z=\"\"/>", (kItems - 1) / 4); }
std::string emptyElements60MB() { return repeated("<a/>", 15'000'000); }
std::string shippedSectionLibrary() {
  std::ifstream in(QB_SOURCE_DIR "/data/Sections/截面库_GB.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_XmlPeakMemory(benchmark::State& state, const std::function<std::string()>& make,
                      bool readable) {
  char pattern[] = "/tmp/bench_xml_memory_XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  const fs::path file = folder / "file.xml";
  { std::ofstream(file, std::ios::binary) << make(); }
  const std::wstring path = os::from_utf8(file.string());
  double peak = 0;
  for (auto _ : state) {
    auto grown = qb_bench::peakGrowthMB([&] {
      XmlNode node;
      return node.ReadFile(path) == readable;
    });
    if (!grown) state.SkipWithError("the file was not read as expected");
    peak = grown.value_or(0);
  }
  const double fileMB = static_cast<double>(fs::file_size(file)) / 1e6;
  state.counters["file_MB"] = fileMB;
  state.counters["peak_MB"] = peak;
  state.counters["peak_per_file"] = peak / fileMB;
  fs::remove_all(folder);
}

#define XML_CASE(name, make, readable)                                                    \
  BENCHMARK_CAPTURE(BM_XmlPeakMemory, name, make, readable)->Iterations(1)->Unit(         \
      benchmark::kMillisecond)

XML_CASE(EmptyElements, emptyElements, true);
XML_CASE(EmptyNestedElements, emptyNestedElements, true);
XML_CASE(EmptyAttributes, emptyAttributes, true);
XML_CASE(EmptyElements60MBRefused, emptyElements60MB, false);
XML_CASE(ShippedSectionLibrary, shippedSectionLibrary, true);

}  // namespace
