// Reads one DXF file in a freshly started process and prints the seconds the
// read took and the peak memory it added in MB ("<seconds> <MB>"), for
// bench_dxf: a process of its own has no freed memory of earlier work for
// the read to reuse, so its peak is the read's.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_read_child FILE.dxf\n");
    return 2;
  }
  const long before = statusKb("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  cad::Database db(false, true);
  const bool ok = db.readDxf(argv[1]);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    std::fprintf(stderr, "%s\n", db.readError().c_str());
    return 1;
  }
  std::printf("%.6f %.3f\n", seconds, static_cast<double>(statusKb("VmHWM") - before) / 1024);
  return 0;
}
