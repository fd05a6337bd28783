// Picturing a drawing of nested blocks, each inserting the one below twice
// (2^levels references when expanded), as a PNG: the time of the picture and
// the peak memory it adds. The innermost block is empty, or holds one line
// (then the pictures of the outer blocks are cut at their bound). A block's
// picture is bounded in operations, so time and memory grow no faster than
// the number of blocks. Timed in process CPU seconds around the picture.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cad/cad.h"

namespace {

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"), -1 when missing.
long statusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// The process's CPU seconds (robust against a loaded machine).
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Starts the process's peak memory again from what it holds now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The smallest DXF file of the nest: blocks N0 .. N<levels-1>, N0 empty or
// with a line, the top one inserted into model space.
std::string nestedDxf(int levels, bool line) {
  std::string s = "0\nSECTION\n2\nBLOCKS\n";
  auto insert = [](int block, int y) {
    return "0\nINSERT\n8\n0\n2\nN" + std::to_string(block) + "\n10\n0\n20\n" + std::to_string(y) + "\n30\n0\n";
  };
  for (int i = 0; i < levels; ++i) {
    s += "0\nBLOCK\n8\n0\n2\nN" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\nN" + std::to_string(i) + "\n";
    if (i > 0) s += insert(i - 1, 0) + insert(i - 1, 1);
    else if (line) s += "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    s += "0\nENDBLK\n8\n0\n";
  }
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert(levels - 1, 0) + "0\nENDSEC\n0\nEOF\n";
  return s;
}

void BM_NestedBlockPicture(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const bool line = state.range(1) != 0;
  const std::string file = "bench_picture_nested.dxf", png = "bench_picture_nested.png";
  std::ofstream(file) << nestedDxf(levels, line);
  double addedMb = 0;
  for (auto _ : state) {
    cad::host().reset();
    cad::Database db(false, true);
    if (!db.readDxf(file)) {
      state.SkipWithError("read failed");
      break;
    }
    resetPeak();
    const long before = statusKb("VmRSS");
    const double start = cpuSeconds();
    const bool drawn = db.renderPng(png, 1024, 768);
    state.SetIterationTime(cpuSeconds() - start);
    addedMb = static_cast<double>(statusKb("VmHWM") - before) / 1024;
    if (!drawn) {
      state.SkipWithError("picture failed");
      break;
    }
  }
  std::remove(file.c_str());
  std::remove(png.c_str());
  cad::host().reset();
  state.counters["file_KB"] = static_cast<double>(nestedDxf(levels, line).size()) / 1024;
  state.counters["peak_added_MB"] = addedMb;
}
BENCHMARK(BM_NestedBlockPicture)
    ->ArgsProduct({{20, 22, 24, 30}, {0, 1}})
    ->ArgNames({"levels", "line"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
