// The time the XML reader takes for the attributes of one element. libxml2
// checks each attribute of a start tag against every one before it, so one
// element of n attributes took time in n squared (100 000 attributes 8 s,
// 400 000 minutes); the reader now refuses an element of more than 1024
// attributes after its look over the markup, before libxml2 parses it.
// Cases: one element of n attributes (refused), and n attributes in
// elements of 1024 each, the most that reads (read). Goal: eight times the
// attributes take about eight times the time in both.
// Counters: attributes, file_MB.
#include <benchmark/benchmark.h>

#include <string>

#include "../XmlFiles.h"
#include "morvask/XmlNode.h"
#include "os/notice.h"

namespace {

// Attributes a0="abcd" a1="abcd" ... numbered from 0 within each element: the
// files of both sizes are over 1 MB, after which the reader hands the
// memory its parse let go back to the system (both cases then pay alike
// for touching fresh pages).
std::string elements(std::size_t attributes, std::size_t perElement) {
  std::string text = "<r>";
  text.reserve(attributes * 12);
  for (std::size_t done = 0; done < attributes;) {
    text += "<e";
    for (std::size_t i = 0; i < perElement && done < attributes; ++i, ++done) {
      text += " a";
      text += std::to_string(i);
      text += "=\"abcd\"";
    }
    text += "/>";
  }
  text += "</r>";
  return text;
}

void run(benchmark::State& state, std::size_t perElement, bool readable) {
  const auto attributes = static_cast<std::size_t>(state.range(0));
  qb_bench::XmlFile file(elements(attributes, perElement == 0 ? attributes : perElement));
  for (auto _ : state) {
    XmlNode node;
    if (node.ReadFile(file.path()) != readable) state.SkipWithError("read not as expected");
    benchmark::DoNotOptimize(node);
  }
  os::clear_notice_record();
  state.counters["attributes"] = static_cast<double>(attributes);
  state.counters["file_MB"] = file.size() / (1 << 20);
}

void BM_OneElementOfManyAttributes(benchmark::State& state) { run(state, 0, false); }
void BM_ElementsOf1024Attributes(benchmark::State& state) { run(state, 1024, true); }

BENCHMARK(BM_OneElementOfManyAttributes)->Arg(100'000)->Arg(800'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementsOf1024Attributes)->Arg(100'000)->Arg(800'000)->Unit(benchmark::kMillisecond);

}  // namespace
