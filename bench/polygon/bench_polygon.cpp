// Loop finding on a grid of n x n unit cells, segments added and loops found,
// as n grows; beside it shapely's polygonize on the same segments (a Python
// helper, its LineStrings made before its timer as our segments are made
// before ours). Both sides are timed in process CPU seconds around the work
// (AnchorTiming.h); every size runs three times at least, and the anchor's
// benchmark prints the ratio of the medians (project_per_anchor).
//
// The growth exponent over 32^2...256^2 cells is log(t(256) / t(32)) / log(64).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../AnchorTiming.h"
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
  bench_anchor::timeProject(state, "grid" + std::to_string(n), [&] {
    g_cells = 0;
    PolygonSetHandle set = PolygonSetCreate();
    for (const Segment& s : segments) PolygonSetAddEdge(set, s.x1, s.y1, 0, s.x2, s.y2, 0, 0, 0);
    PolygonSetGetPolygon(set, &countCells);
    PolygonSetDelete(set);
    benchmark::DoNotOptimize(g_cells);
  });
  if (g_cells != n * n) state.SkipWithError("wrong number of cells");
  state.counters["cells"] = n * n;
}
BENCHMARK(BM_GridBuildAndLoops)
    ->RangeMultiplier(2)
    ->Range(32, 256)
    ->UseManualTime()
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ShapelyPolygonize(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::string file = "bench_polygon_grid_" + std::to_string(n) + ".txt";
  {
    std::ofstream out(file);
    for (const Segment& s : gridSegments(n))
      out << s.x1 << ' ' << s.y1 << ' ' << s.x2 << ' ' << s.y2 << '\n';
  }
  // Three repetitions inside the helper's process, one process.
  std::string command =
      "/usr/bin/python3 " QB_SOURCE_DIR "/bench/polygon/polygonize_shapely.py " + file + " 3";
  long faces = 0;
  bench_anchor::timeAnchor(state, "grid" + std::to_string(n), command,
                           [&](long found) { faces = found; });
  std::remove(file.c_str());
  if (faces != static_cast<long>(n) * n) state.SkipWithError("shapely found another number of faces");
  state.counters["cells"] = n * n;
}
BENCHMARK(BM_ShapelyPolygonize)
    ->RangeMultiplier(2)
    ->Range(32, 256)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
