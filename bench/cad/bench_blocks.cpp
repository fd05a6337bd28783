// Drawings of many blocks and deep or wide block references:
// - opening a file of n blocks, n layers and n inserts (each insert on a
//   layer of its own, each block a line): the time grows with n, not with
//   its square (names are looked up in an index, not by a walk of the
//   table). Compare the time per block of 2 000 and 16 000 blocks.
// - opening and picturing a chain of nested blocks (each inserting the one
//   below once), as deep as a file makes it.
// - picturing an array insert of 30000 x 30000 copies: cut at the picture's
//   bound within a fraction of a second.
// Timed in process CPU seconds around the work.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cad/cad.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string insert(const std::string& block, const std::string& layer, double x, double y,
                   const std::string& more = "") {
  return "0\nINSERT\n8\n" + layer + "\n2\n" + block + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
         "\n30\n0\n" + more;
}

std::string block(const std::string& name, const std::string& entities) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + entities +
         "0\nENDBLK\n8\n0\n";
}

const std::string kUnitLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";

// n layers L<i>, n blocks B<i> of a line each, n inserts of them on their layers.
std::string manyBlocksDxf(int n) {
  std::string s = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) s += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
  s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  for (int i = 0; i < n; ++i) s += block("B" + std::to_string(i), kUnitLine);
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i) s += insert("B" + std::to_string(i), "L" + std::to_string(i), i * 2.0, 0);
  return s + "0\nENDSEC\n0\nEOF\n";
}

// Blocks N0 .. N<levels-1>, N0 a line, each other inserting the one below.
std::string chainDxf(int levels) {
  std::string s = "0\nSECTION\n2\nBLOCKS\n";
  for (int i = 0; i < levels; ++i)
    s += block("N" + std::to_string(i), i == 0 ? kUnitLine : insert("N" + std::to_string(i - 1), "0", 1, 0));
  return s + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + insert("N" + std::to_string(levels - 1), "0", 0, 0) +
         "0\nENDSEC\n0\nEOF\n";
}

std::string arrayDxf(int rows, int columns) {
  return "0\nSECTION\n2\nBLOCKS\n" + block("CELL", kUnitLine) + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         insert("CELL", "0", 0, 0,
                "70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) + "\n44\n2\n45\n3\n") +
         "0\nENDSEC\n0\nEOF\n";
}

void BM_OpenManyBlocks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string file = "bench_blocks_many.dxf";
  std::ofstream(file) << manyBlocksDxf(n);
  double seconds = 0;
  for (auto _ : state) {
    cad::host().reset();
    cad::Database db(false, true);
    const double start = cpuSeconds();
    const bool read = db.readDxf(file);
    seconds = cpuSeconds() - start;
    state.SetIterationTime(seconds);
    if (!read) {
      state.SkipWithError("read failed");
      break;
    }
  }
  std::remove(file.c_str());
  cad::host().reset();
  state.counters["us_per_block"] = seconds * 1e6 / n;
}
BENCHMARK(BM_OpenManyBlocks)
    ->Arg(2000)
    ->Arg(16000)
    ->ArgName("blocks")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Open, then picture: each walks the chain with a stack of its own.
void BM_NestedChain(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const bool picture = state.range(1) != 0;
  const std::string file = "bench_blocks_chain.dxf", png = "bench_blocks_chain.png";
  std::ofstream(file) << chainDxf(levels);
  for (auto _ : state) {
    cad::host().reset();
    cad::Database db(false, true);
    double start = cpuSeconds();
    bool ok = db.readDxf(file);
    if (picture) {
      start = cpuSeconds();
      ok = ok && db.renderPng(png, 400, 300);
    }
    state.SetIterationTime(cpuSeconds() - start);
    if (!ok) {
      state.SkipWithError("read or picture failed");
      break;
    }
  }
  std::remove(file.c_str());
  std::remove(png.c_str());
  cad::host().reset();
}
BENCHMARK(BM_NestedChain)
    ->ArgsProduct({{7000, 30000}, {0, 1}})
    ->ArgNames({"levels", "picture"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_HugeArrayPicture(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::string file = "bench_blocks_array.dxf", png = "bench_blocks_array.png";
  std::ofstream(file) << arrayDxf(side, side);
  for (auto _ : state) {
    cad::host().reset();
    cad::Database db(false, true);
    if (!db.readDxf(file)) {
      state.SkipWithError("read failed");
      break;
    }
    const double start = cpuSeconds();
    const bool drawn = db.renderPng(png, 1024, 768);
    state.SetIterationTime(cpuSeconds() - start);
    if (!drawn) {
      state.SkipWithError("picture failed");
      break;
    }
  }
  std::remove(file.c_str());
  std::remove(png.c_str());
  cad::host().reset();
}
BENCHMARK(BM_HugeArrayPicture)
    ->Arg(1000)
    ->Arg(30000)
    ->ArgName("side")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
