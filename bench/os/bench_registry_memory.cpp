// The peak memory of reading a registry store and writing one change to it,
// for stores made to take the most memory for their bytes: empty lines, one
// key line again and again, distinct keys, a deep key, values, and a store of
// more records than the store reads (refused). Each run is a new process
// (PeakMemory.h), as a host starting on that store. Counters: the file's
// size, the growth of the peak resident set, the same for the baseline case
// (a header and one key: the start-up cost, no content), and peak_per_file,
// the peak less the baseline for each byte of the file.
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

// A header and one key: what every case reads before its content.
std::string baselineStore() { return header() + "K\tM\ta\n"; }

// A store file of `text` in a folder of its own (QB_REGISTRY_DIR), removed
// at the end.
class StoreFolder {
 public:
  explicit StoreFolder(const std::string& text) {
    char pattern[] = "/tmp/bench_registry_memory_XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv("QB_REGISTRY_DIR", folder_.c_str(), 1);
    written_ = os::write_file(os::registry_file(), text);
  }
  ~StoreFolder() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  StoreFolder(const StoreFolder&) = delete;
  StoreFolder& operator=(const StoreFolder&) = delete;
  bool written() const { return written_; }
  double size() const { return static_cast<double>(fs::file_size(os::registry_file())); }

 private:
  fs::path folder_;
  bool written_ = false;
};

// A host starting on the store: it reads it, then writes one change (the
// file is written whole). A store beyond the limit must be refused.
bool hostWork(bool readable) {
  const bool read = RegistryKey::open(RegistryRoot::machine, L"").has_value();
  if (!readable) return !read;
  auto key = RegistryKey::create(RegistryRoot::machine, L"SOFTWARE\\Bench");
  return read && key && key->set_number(L"n", 1);
}

double baselineMB() {
  static const double mb = [] {
    StoreFolder store(baselineStore());
    return qb_bench::baselineMB([] { return hostWork(true); });
  }();
  return mb;
}

// What a case's store is.
enum class Kind { baseline, readable, refused };

void BM_RegistryPeakMemory(benchmark::State& state, const std::function<std::string()>& make,
                           Kind kind) {
  const double baseline = baselineMB();  // before the case's store is made
  StoreFolder store(make());
  if (!store.written()) {
    state.SkipWithError("the store could not be written");
    return;
  }
  auto work = [&] { return hostWork(kind != Kind::refused); };
  if (kind != Kind::baseline) return qb_bench::measurePeak(state, store.size(), baseline, work);
  qb_bench::measurePeak(state, store.size(), work);
  state.counters["baseline_MB"] = baseline;  // the least of three runs
}

#define REGISTRY_CASE(name, make, kind)                                   \
  BENCHMARK_CAPTURE(BM_RegistryPeakMemory, name, make, Kind::kind)        \
      ->Iterations(1)                                                     \
      ->Unit(benchmark::kMillisecond)

REGISTRY_CASE(HeaderAndOneKeyBaseline, baselineStore, baseline);
REGISTRY_CASE(EmptyLines63MB, emptyLines, readable);
REGISTRY_CASE(OneKeyLineAgainAndAgain, repeatedKeyLine, readable);
REGISTRY_CASE(DistinctKeys, distinctKeys, readable);
REGISTRY_CASE(DeepKey, deepKey, readable);
REGISTRY_CASE(DistinctValues, distinctValues, readable);
REGISTRY_CASE(OneValueLineAgainAndAgain, repeatedValue, readable);
REGISTRY_CASE(ElevenMillionKeyLinesRefused, beyondTheLimit, refused);
REGISTRY_CASE(Usual40000Keys, usual, readable);

}  // namespace
