// What the clean-up of killed writers' temporary files costs a store's
// write: the look over the store's folder (remove_abandoned_temporaries)
// among N other files, and a whole small write (AtomicFile: clean-up,
// temporary file, sync, rename) in such a folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/file.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder holding `files` small files of other names.
fs::path folderWith(int files) {
  char pattern[] = "/tmp/bench_atomic_XXXXXX";
  const fs::path folder = ::mkdtemp(pattern);
  for (int i = 0; i < files; ++i) std::ofstream(folder / ("drawing" + std::to_string(i) + ".dxf")) << i;
  return folder;
}

void BM_LookForAbandonedTemporaries(benchmark::State& state) {
  const fs::path folder = folderWith(static_cast<int>(state.range(0)));
  const fs::path target = folder / "settings.xml";
  for (auto _ : state) benchmark::DoNotOptimize(os::remove_abandoned_temporaries(target));
  fs::remove_all(folder);
}
BENCHMARK(BM_LookForAbandonedTemporaries)->Arg(0)->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_WriteSmallStoreFile(benchmark::State& state) {
  const fs::path folder = folderWith(static_cast<int>(state.range(0)));
  const fs::path target = folder / "settings.xml";
  const std::string bytes(4096, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(os::write_file(target, bytes));
  fs::remove_all(folder);
}
BENCHMARK(BM_WriteSmallStoreFile)->Arg(0)->Arg(2000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
