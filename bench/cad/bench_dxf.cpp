// Saving a drawing of 100k lines and 100k texts as DXF; beside it ezdxf saving
// the same entities (a Python helper, timed in CPU seconds inside the helper).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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
  for (auto _ : state) {
    if (!db->saveDxf(file)) state.SkipWithError("save failed");
  }
  std::remove(file.c_str());
  cad::host().reset();
  state.counters["entities"] = 2 * kCount;
}
BENCHMARK(BM_SaveLinesAndTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EzdxfSaveLinesAndTexts(benchmark::State& state) {
  const std::string file = "bench_dxf_ezdxf.dxf";
  std::string command = "/usr/bin/python3 " QB_SOURCE_DIR "/bench/cad/ezdxf_save.py " +
                        std::to_string(kCount) + " " + file;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) {
      if (pipe != nullptr) pclose(pipe);
      state.SkipWithError("ezdxf helper failed");
      break;
    }
    pclose(pipe);
    state.SetIterationTime(seconds);
  }
  std::remove(file.c_str());
  state.counters["entities"] = 2 * kCount;
}
BENCHMARK(BM_EzdxfSaveLinesAndTexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
