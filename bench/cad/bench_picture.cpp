// Picturing a drawing of nested empty blocks, each inserting the one below
// twice (2^levels references when expanded), as a PNG: the time of the
// picture and the peak memory it adds. A block's picture is bounded in
// operations, so both stay flat as the levels grow.
#include <benchmark/benchmark.h>

#include <chrono>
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

// Starts the process's peak memory again from what it holds now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The smallest DXF file of the nest: blocks N0 .. N<levels-1>, N0 empty,
// the top one inserted into model space.
std::string nestedDxf(int levels) {
  std::string s = "0\nSECTION\n2\nBLOCKS\n";
  auto insert = [](int block, int y) {
    return "0\nINSERT\n8\n0\n2\nN" + std::to_string(block) + "\n10\n0\n20\n" + std::to_string(y) + "\n30\n0\n";
  };
  for (int i = 0; i < levels; ++i) {
    s += "0\nBLOCK\n8\n0\n2\nN" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\nN" + std::to_string(i) + "\n";
    if (i > 0) s += insert(i - 1, 0) + insert(i - 1, 1);
    s += "0\nENDBLK\n8\n0\n";
  }
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert(levels - 1, 0) + "0\nENDSEC\n0\nEOF\n";
  return s;
}

void BM_NestedBlockPicture(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const std::string file = "bench_picture_nested.dxf", png = "bench_picture_nested.png";
  std::ofstream(file) << nestedDxf(levels);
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
    const auto start = std::chrono::steady_clock::now();
    const bool drawn = db.renderPng(png, 1024, 768);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    addedMb = static_cast<double>(statusKb("VmHWM") - before) / 1024;
    if (!drawn) {
      state.SkipWithError("picture failed");
      break;
    }
  }
  std::remove(file.c_str());
  std::remove(png.c_str());
  cad::host().reset();
  state.counters["file_KB"] = static_cast<double>(nestedDxf(levels).size()) / 1024;
  state.counters["peak_added_MB"] = addedMb;
}
BENCHMARK(BM_NestedBlockPicture)->Arg(20)->Arg(22)->Arg(24)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
