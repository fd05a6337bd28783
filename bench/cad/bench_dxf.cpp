// Saving a drawing of 100k lines and 100k texts as DXF; beside it ezdxf saving
// the same entities (a Python helper that builds the drawing before its timer,
// as ours is filled before ours). Both sides are timed in process CPU seconds
// around the save (AnchorTiming.h); the anchor's benchmark prints the ratio of
// the medians (project_per_anchor).
// Reading a file of about 36 MB in a freshly started process (dxf_read_child):
// the time, and the peak memory the read adds beside the file's size (the
// target: at most twice the file); likewise files ezdxf writes.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Reads `file` in a freshly started process each iteration (a forked one
// would reuse memory this program freed, and show a fraction of the read's
// peak): the read's time and the peak memory it adds, beside the file's size.
// The file is removed after.
void timeReadInChild(benchmark::State& state, const std::string& file) {
  std::ifstream sized(file, std::ios::binary | std::ios::ate);
  const double fileMb = static_cast<double>(sized.tellg()) / (1 << 20);
  double addedMb = 0;
  for (auto _ : state) {
    const std::string command = std::string("'") + QB_DXF_READ_CHILD + "' '" + file + "'";
    std::FILE* child = popen(command.c_str(), "r");
    double seconds = -1, mb = 0;
    if (child) {
      if (std::fscanf(child, "%lf %lf", &seconds, &mb) != 2) seconds = -1;
      if (pclose(child) != 0) seconds = -1;
    }
    if (seconds < 0) {
      state.SkipWithError("read failed");
      break;
    }
    state.SetIterationTime(seconds);
    addedMb = mb;
  }
  std::remove(file.c_str());
  state.counters["file_MB"] = fileMb;
  state.counters["peak_added_MB"] = addedMb;
  state.counters["peak_per_file_size"] = fileMb > 0 ? addedMb / fileMb : 0;
}

void BM_ReadLargeFile(benchmark::State& state) {
  // 100k lines and 100k texts: about 36 MB. Made in a child process, so
  // that the memory of making it is not there for the reads to reuse.
  const std::string file = "bench_dxf_large.dxf";
  if (const pid_t maker = fork(); maker == 0) {
    cad::host().reset();
    fill(*cad::host().workingDatabase());
    _exit(cad::host().workingDatabase()->saveDxf(file) ? 0 : 1);
  } else {
    int status = 0;
    waitpid(maker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("save failed");
  }
  timeReadInChild(state, file);
}
BENCHMARK(BM_ReadLargeFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The read of files other programs write: 200k entities (lines and texts)
// written by ezdxf as R2018 (handles, owners and subclass markers: fewer
// bytes an entity than ours) and as R2000 in code page ANSI_936 with
// Chinese texts. The peak is measured as above.
void BM_ReadEzdxfFile(benchmark::State& state) {
  const bool gbk = state.range(0) != 0;
  const std::string file = gbk ? "bench_dxf_ezdxf_gbk.dxf" : "bench_dxf_ezdxf_2018.dxf";
  const std::string make = "/usr/bin/python3 " QB_SOURCE_DIR "/bench/cad/ezdxf_drawing.py " +
                           std::string(gbk ? "R2000" : "R2018") + " 200000 " + file + (gbk ? " gbk" : "");
  if (std::system(make.c_str()) != 0) {
    state.SkipWithError("ezdxf could not write the file");
    return;
  }
  timeReadInChild(state, file);
}
BENCHMARK(BM_ReadEzdxfFile)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("r2000_gbk")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace
