// The peak memory of reading a registry store and writing one change to it,
// for stores made to take the most memory for their bytes: empty lines, one
// key line again and again, distinct keys, a deep key, values, and a store of
// more records than the store reads (refused). Each run is a new process
// (PeakMemory.h), as a host starting on that store. Counters: the file's
// size, the growth of the peak resident set, and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../PeakMemory.h"
#include "os/file.h"
#include "os/registry.h"

namespace fs = std::filesystem;
using os::RegistryKey;
using os::RegistryRoot;

namespace {

constexpr std::size_t kRecords = 500'000;  // the most the store reads

std::string header() { return "quorbel-registry 1\n"; }

std::string repeated(std::string text, const std::string& line, std::size_t times) {
  text.reserve(text.size() + line.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += line;
  return text;
}

std::string emptyLines() { return repeated(header(), "\n", (std::size_t(63) << 20)); }
// A key and its key lines, up to the limit.
std::string repeatedKeyLine() { return repeated(header(), "K\tM\ta\n", kRecords - 1); }
// Keys of one line each: a key and its key line.
std::string distinctKeys() {
  std::string text = header();
  for (std::size_t i = 0; i < kRecords / 2 - 1; ++i) text += "K\tM\t" + std::to_string(i) + "\n";
  return text;
}
// One key line of a key below keys below keys...
std::string deepKey() {
  std::string text = repeated(header() + "K\tM\ta", "\\\\a", kRecords - 2);
  return text + "\n";
}
std::string distinctValues() {
  std::string text = header() + "K\tM\ta\n";
  for (std::size_t i = 0; i < kRecords - 2; ++i) text += "S\t" + std::to_string(i) + "\t\n";
  return text;
}
std::string repeatedValue() { return repeated(header() + "K\tM\ta\n", "S\t\t\n", kRecords - 2); }
// 11 million key lines: more records than the store reads.
std::string beyondTheLimit() { return repeated(header(), "K\tM\ta\n", 11'000'000); }
// A store as programs leave it: keys of a few levels with a value each.
std::string usual() {
  std::string text = header();
  for (int i = 0; i < 40000; ++i) {
    text += "K\tM\tSOFTWARE\\\\Classes\\\\Key" + std::to_string(i) + "\n";
    text += "S\tData\tvalue of another program " + std::to_string(i) + "\n";
  }
  return text;
}

void BM_RegistryPeakMemory(benchmark::State& state, const std::function<std::string()>& make,
                           bool readable) {
  char pattern[] = "/tmp/bench_registry_memory_XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  setenv("QB_REGISTRY_DIR", folder.c_str(), 1);
  const fs::path file = os::registry_file();
  if (!os::write_file(file, make())) state.SkipWithError("the store could not be written");
  double peak = 0;
  for (auto _ : state) {
    auto grown = qb_bench::peakGrowthMB([&] {
      // Read, then one change written (the file is written whole).
      const bool read = RegistryKey::open(RegistryRoot::machine, L"").has_value();
      if (!readable) return !read;
      auto key = RegistryKey::create(RegistryRoot::machine, L"SOFTWARE\\Bench");
      return read && key && key->set_number(L"n", 1);
    });
    if (!grown) state.SkipWithError("the store was not read as expected");
    peak = grown.value_or(0);
  }
  const double fileMB = static_cast<double>(fs::file_size(file)) / 1e6;
  state.counters["file_MB"] = fileMB;
  state.counters["peak_MB"] = peak;
  state.counters["peak_per_file"] = peak / fileMB;
  fs::remove_all(folder);
}

#define REGISTRY_CASE(name, make, readable)                               \
  BENCHMARK_CAPTURE(BM_RegistryPeakMemory, name, make, readable)          \
      ->Iterations(1)                                                     \
      ->Unit(benchmark::kMillisecond)

REGISTRY_CASE(EmptyLines63MB, emptyLines, true);
REGISTRY_CASE(OneKeyLineAgainAndAgain, repeatedKeyLine, true);
REGISTRY_CASE(DistinctKeys, distinctKeys, true);
REGISTRY_CASE(DeepKey, deepKey, true);
REGISTRY_CASE(DistinctValues, distinctValues, true);
REGISTRY_CASE(OneValueLineAgainAndAgain, repeatedValue, true);
REGISTRY_CASE(ElevenMillionKeyLinesRefused, beyondTheLimit, false);
REGISTRY_CASE(Usual40000Keys, usual, true);

}  // namespace
