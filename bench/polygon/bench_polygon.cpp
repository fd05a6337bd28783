// Loop finding on a grid of n x n unit cells, segments added and loops found,
// as n grows; beside it shapely's polygonize on the same segments (a Python
// helper run per iteration, timed in CPU seconds inside the helper).
//
// The growth exponent over 32^2...256^2 cells is log(t(256) / t(32)) / log(64).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PolygonLoops.h"

namespace {

struct Segment {
  double x1, y1, x2, y2;
};

std::vector<Segment> gridSegments(int n) {
  std::vector<Segment> out;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i) out.push_back({double(i), double(j), double(i + 1), double(j)});
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j < n; ++j) out.push_back({double(i), double(j), double(i), double(j + 1)});
  return out;
}

int g_cells = 0;
void countCells(int event, double, double, double, int) {
  if (event == 0) ++g_cells;
}

void BM_GridBuildAndLoops(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<Segment> segments = gridSegments(n);
  for (auto _ : state) {
    g_cells = 0;
    PolygonSetHandle set = PolygonSetCreate();
    for (const Segment& s : segments) PolygonSetAddEdge(set, s.x1, s.y1, 0, s.x2, s.y2, 0, 0, 0);
    PolygonSetGetPolygon(set, &countCells);
    PolygonSetDelete(set);
    benchmark::DoNotOptimize(g_cells);
  }
  if (g_cells != n * n) state.SkipWithError("wrong number of cells");
  state.counters["cells"] = n * n;
}
BENCHMARK(BM_GridBuildAndLoops)
    ->RangeMultiplier(2)
    ->Range(32, 256)
    ->Unit(benchmark::kMillisecond);

void BM_ShapelyPolygonize(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::string file = "bench_polygon_grid_" + std::to_string(n) + ".txt";
  {
    std::ofstream out(file);
    for (const Segment& s : gridSegments(n))
      out << s.x1 << ' ' << s.y1 << ' ' << s.x2 << ' ' << s.y2 << '\n';
  }
  std::string command =
      "/usr/bin/python3 " QB_SOURCE_DIR "/bench/polygon/polygonize_shapely.py " + file;
  int faces = 0;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%lf %d", &seconds, &faces) != 2) {
      if (pipe != nullptr) pclose(pipe);
      state.SkipWithError("shapely helper failed");
      break;
    }
    pclose(pipe);
    state.SetIterationTime(seconds);
  }
  std::remove(file.c_str());
  if (faces != n * n) state.SkipWithError("shapely found another number of faces");
  state.counters["cells"] = n * n;
}
BENCHMARK(BM_ShapelyPolygonize)
    ->RangeMultiplier(2)
    ->Range(32, 256)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
