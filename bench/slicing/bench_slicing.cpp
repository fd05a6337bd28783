// Reading a 3D3S text export of 100 000 bars into the model store, next to a
// plain read of the same file (read in one piece, every line break found),
// a getline pass and the tests' reference reader.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BarIndex.h"
#include "Commands.h"
#include "Model3D3S.h"
#include "ReferenceReader.h"
#include "os/codepage.h"

namespace {

// A double-layer grid: upper chord n x n nodes, lower chord (n-1) x (n-1),
// chords and web bars; every element with its own DES and LAYER line.
// The generated file, removed when the program ends.
struct TempFile {
  std::filesystem::path path;
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::filesystem::path& exportFile() {
  static const TempFile file{[] {
    const std::filesystem::path f =
        std::filesystem::temp_directory_path() / ("bench_3d3s_" + std::to_string(getpid()) + ".txt");
    std::string s = "BEGIN_SEC\n1\n1 " + os::to_gbk(L"热钢管60x3.5") + " Q235\n2 " +
                    os::to_gbk(L"热钢管76x4") + " Q235\nEND_SEC\n";
    const int n = 130;
    auto up = [&](int i, int j) { return 1 + i + n * j; };
    auto low = [&](int i, int j) { return 1 + n * n + i + (n - 1) * j; };
    char line[160];
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "N %d %.3f %.3f %.3f\n", up(i, j), 3000.0 * i, 3000.0 * j, 0.0);
        s += line;
      }
    for (int j = 0; j < n - 1; ++j)
      for (int i = 0; i < n - 1; ++i) {
        std::snprintf(line, sizeof line, "N %d %.3f %.3f %.3f\n", low(i, j), 3000.0 * i + 1500,
                      3000.0 * j + 1500, -2500.0);
        s += line;
      }
    int id = 0;
    const std::string layers[3] = {os::to_gbk(L"上弦"), os::to_gbk(L"下弦"), os::to_gbk(L"腹杆")};
    auto element = [&](int a, int b, int kind) {
      ++id;
      std::snprintf(line, sizeof line, "E %d %d %d\nDES %d 1 %d\nLAYER %d ", id, a, b, id, kind == 2 ? 2 : 1, id);
      s += line;
      s += layers[kind];
      s += "\n";
    };
    for (int j = 0; j < n && id < 100000; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        element(up(i, j), up(i + 1, j), 0);
        element(up(j, i), up(j, i + 1), 0);
      }
    for (int j = 0; j < n - 1 && id < 100000; ++j)
      for (int i = 0; i < n - 1 && id < 100000; ++i)
        for (int k = 0; k < 4 && id < 100000; ++k) element(low(i, j), up(i + k % 2, j + k / 2), 2);
    std::ofstream(f, std::ios::binary) << s;
    return f;
  }()};
  return file.path;
}

// The anchor: the file read in one piece and every line break found, the
// least any line reader has to do.
void BM_PlainRead(benchmark::State& state) {
  const auto& file = exportFile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string content(static_cast<std::size_t>(std::filesystem::file_size(file)), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t lines = 0;
    const char* p = content.data();
    const char* end = p + content.size();
    while (p != end) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      ++lines;
      p = nl ? static_cast<const char*>(nl) + 1 : end;
    }
    benchmark::DoNotOptimize(lines);
    bytes += content.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: a line-by-line read into a string per line.
void BM_PlainReadGetline(benchmark::State& state) {
  const auto& file = exportFile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
    bytes += std::filesystem::file_size(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainReadGetline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Read3D3S(benchmark::State& state) {
  const auto& file = exportFile();
  std::size_t bytes = 0;
  skarnet::ModelStore model;
  for (auto _ : state) {
    auto content = skarnet::readExportBytes(file);
    skarnet::read3D3S(*content, model);
    benchmark::DoNotOptimize(model.bars.size());
    bytes += content->size();
  }
  state.counters["bars"] = static_cast<double>(model.bars.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Read3D3S)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader on the calling thread alone (the file read as one part).
void BM_Read3D3SOneThread(benchmark::State& state) {
  const auto& file = exportFile();
  std::size_t bytes = 0;
  skarnet::ModelStore model;
  for (auto _ : state) {
    auto content = skarnet::readExportBytes(file);
    skarnet::read3D3S(*content, model, 1);
    benchmark::DoNotOptimize(model.bars.size());
    bytes += content->size();
  }
  state.counters["bars"] = static_cast<double>(model.bars.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Read3D3SOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same read by the tests' reference reader (each line cut out first).
void BM_Read3D3SReference(benchmark::State& state) {
  const auto& file = exportFile();
  std::size_t bytes = 0;
  skarnet::ModelStore model;
  for (auto _ : state) {
    auto content = skarnet::readExportBytes(file);
    slicing_test::referenceRead3D3S(*content, model);
    benchmark::DoNotOptimize(model.bars.size());
    bytes += content->size();
  }
  state.counters["bars"] = static_cast<double>(model.bars.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Read3D3SReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The code page check of qbLoad3D3S before anything is drawn (the lines
// beyond ASCII decoded), beside the read itself.
void BM_CodePageCheck(benchmark::State& state) {
  auto content = skarnet::readExportBytes(exportFile());
  std::size_t invalid = 0;
  for (auto _ : state) {
    invalid = skarnet::invalidGbkSequences(*content);
    benchmark::DoNotOptimize(invalid);
  }
  if (invalid != 0) state.SkipWithError("the export should decode");
  state.SetBytesProcessed(static_cast<std::int64_t>(content->size() * state.iterations()));
}
BENCHMARK(BM_CodePageCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

// qbGetPartInfo's search for the bar of each selected line, with every bar
// of the 100 000 selected (half of them drawn the other way round): the
// index is built and every line found. Searching all bars for every line
// took seconds; the index takes a small part of a second.
void BM_PartInfoLookup(benchmark::State& state) {
  skarnet::ModelStore model;
  auto content = skarnet::readExportBytes(exportFile());
  skarnet::read3D3S(*content, model);
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    const skarnet::BarEndIndex index(model.bars);
    bool flip = false;
    for (const auto& [id, bar] : model.bars) {
      const double* s = (flip ? bar.secondPoint : bar.firstPoint).data();
      const double* e = (flip ? bar.firstPoint : bar.secondPoint).data();
      flip = !flip;
      if (index.find(s, e)) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  if (found != model.bars.size()) state.SkipWithError("a bar was not found");
  state.counters["bars"] = static_cast<double>(model.bars.size());
}
BENCHMARK(BM_PartInfoLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
