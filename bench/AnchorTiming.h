#pragma once
// Timing shared by the benchmarks that stand beside an anchor in another
// process (a Python helper): both sides are timed by the CPU time of their
// process around the work alone, the project here with
// CLOCK_PROCESS_CPUTIME_ID (reported as manual time), the helper with
// time.process_time() around the same work, repeated inside its process.
// The project's times per case are kept so that the anchor's benchmark can
// print the ratio (project / anchor, medians) of the same run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_anchor {

// CPU seconds of this process so far.
inline double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The project's CPU seconds per iteration, by case, over the run.
inline std::map<std::string, std::vector<double>>& projectTimes() {
  static std::map<std::string, std::vector<double>> times;
  return times;
}

// Runs work once per iteration, timed by the process CPU clock, and keeps
// the times under key. The benchmark must use UseManualTime().
template <typename Work>
void timeProject(benchmark::State& state, const std::string& key, Work&& work) {
  for (auto _ : state) {
    const double start = processCpuSeconds();
    work();
    const double seconds = processCpuSeconds() - start;
    state.SetIterationTime(seconds);
    projectTimes()[key].push_back(seconds);
  }
}

// Runs the helper command once per iteration; it prints the CPU seconds of
// each of its repetitions on a line of its own (a line "check <n>" is
// handed to check). The iteration's time is the median of the
// repetitions; counters give the anchor's median and, when the project's
// case ran before in this run, the ratio of the medians.
template <typename Check>
void timeAnchor(benchmark::State& state, const std::string& key, const std::string& command,
                Check&& check) {
  std::vector<double> all;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<double> seconds;
    char line[256];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
      double value = 0;
      long number = 0;
      if (std::sscanf(line, "check %ld", &number) == 1) check(number);
      else if (std::sscanf(line, "%lf", &value) == 1) seconds.push_back(value);
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    if (status != 0 || seconds.empty()) {
      state.SkipWithError("anchor helper failed");
      return;
    }
    state.SetIterationTime(median(seconds));
    all.insert(all.end(), seconds.begin(), seconds.end());
  }
  const double anchor = median(all);
  state.counters["anchor_ms"] = anchor * 1e3;
  state.counters["anchor_runs"] = static_cast<double>(all.size());
  auto project = projectTimes().find(key);
  if (project != projectTimes().end() && !project->second.empty() && anchor > 0) {
    state.counters["project_ms"] = median(project->second) * 1e3;
    state.counters["project_per_anchor"] = median(project->second) / anchor;
  }
}

}  // namespace bench_anchor
