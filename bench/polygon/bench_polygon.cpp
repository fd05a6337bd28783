// Cost of loop finding on a grid of n x n unit cells as n grows. Vertex lookup,
// pair counts and the minimal-loop filter are plain linear searches, so the
// time grows with the square of the number of cells (reported as N = cells).
#include <benchmark/benchmark.h>

#include "PolygonLoops.h"

namespace {

int g_cells = 0;
void countCells(int event, double, double, double, int) {
  if (event == 0) ++g_cells;
}

void addGrid(PolygonSetHandle set, int n) {
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i) PolygonSetAddEdge(set, i, j, 0, i + 1, j, 0, 0, 0);
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j < n; ++j) PolygonSetAddEdge(set, i, j, 0, i, j + 1, 0, 0, 0);
}

void BM_GridLoops(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  PolygonSetHandle set = PolygonSetCreate();
  addGrid(set, n);
  for (auto _ : state) {
    g_cells = 0;
    PolygonSetGetPolygon(set, &countCells);
    benchmark::DoNotOptimize(g_cells);
  }
  if (g_cells != n * n) state.SkipWithError("wrong number of cells");
  state.counters["cells"] = n * n;
  state.SetComplexityN(n * n);
  PolygonSetDelete(set);
}
BENCHMARK(BM_GridLoops)->RangeMultiplier(2)->Range(2, 64)->Complexity()->Unit(benchmark::kMillisecond);

void BM_GridBuild(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    PolygonSetHandle set = PolygonSetCreate();
    addGrid(set, n);
    PolygonSetDelete(set);
  }
  state.SetComplexityN(n * n);
}
BENCHMARK(BM_GridBuild)->RangeMultiplier(2)->Range(2, 64)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
