// Saving a drawing of 100k lines and 100k texts as DXF; beside it ezdxf saving
// the same entities (a Python helper that builds the drawing before its timer,
// as ours is filled before ours). Both sides are timed in process CPU seconds
// around the save (AnchorTiming.h); the anchor's benchmark prints the ratio of
// the medians (project_per_anchor).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../AnchorTiming.h"
#include "cad/cad.h"

namespace {

constexpr int kCount = 100000;

void fill(cad::Database& db) {
  cad::BlockTableRecord* ms = nullptr;
  db.openAs(db.modelSpaceId(), cad::OpenMode::Write, ms);
  for (int i = 0; i < kCount; ++i) {
    double x = i * 1.234567, y = i * 0.5;
    auto* line = new cad::Line({x, y, 0}, {x + 10.25, y + 3.125, 0});
    ms->append(line);
    line->close();
    auto* text = new cad::Text({x, y - 1, 0}, "Text " + std::to_string(i), cad::ObjectId(), 2.5, 0);
    ms->append(text);
    text->close();
  }
  ms->close();
}

void BM_SaveLinesAndTexts(benchmark::State& state) {
  cad::host().reset();
  cad::Database* db = cad::host().workingDatabase();
  fill(*db);
  const std::string file = "bench_dxf_project.dxf";
  bool saved = true;
  bench_anchor::timeProject(state, "save", [&] { saved = db->saveDxf(file) && saved; });
  if (!saved) state.SkipWithError("save failed");
  std::remove(file.c_str());
  cad::host().reset();
  state.counters["entities"] = 2 * kCount;
}
BENCHMARK(BM_SaveLinesAndTexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_EzdxfSaveLinesAndTexts(benchmark::State& state) {
  const std::string file = "bench_dxf_ezdxf.dxf";
  // Three saves inside the helper's process, one process.
  std::string command = "/usr/bin/python3 " QB_SOURCE_DIR "/bench/cad/ezdxf_save.py " +
                        std::to_string(kCount) + " " + file + " 3";
  bench_anchor::timeAnchor(state, "save", command, [](long) {});
  std::remove(file.c_str());
  state.counters["entities"] = 2 * kCount;
}
BENCHMARK(BM_EzdxfSaveLinesAndTexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
