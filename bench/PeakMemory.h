#pragma once
// The peak memory a piece of work takes, measured in a child process forked
// for it, so that every run starts from a fresh heap: the growth of the
// child's peak resident set (getrusage) from the start of the work to its end.
// The parent gives the memory it freed back to the system first, so that the
// child cannot reuse it without its use counting.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace qb_bench {

// Megabytes (10^6 bytes) by which the peak resident set grew while `work`
// ran in a child process; nullopt when the child could not be run or failed.
inline std::optional<double> peakGrowthMB(const std::function<bool()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  ::malloc_trim(0);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const bool ok = work();
    ::getrusage(RUSAGE_SELF, &after);
    const long kb = ok ? after.ru_maxrss - before.ru_maxrss : -1;
    const bool sent = ::write(fds[1], &kb, sizeof kb) == static_cast<ssize_t>(sizeof kb);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  long kb = -1;
  const bool got = ::read(fds[0], &kb, sizeof kb) == static_cast<ssize_t>(sizeof kb);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!got || kb < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return static_cast<double>(kb) * 1024 / 1e6;
}

// The start-up cost of a kind of work, which has nothing to do with the
// content it reads (code pages of the libraries it touches, their first
// allocations): the smallest growth of three runs of `work` on a file of
// next to no content; 0 when none ran.
inline double baselineMB(const std::function<bool()>& work) {
  std::optional<double> least;
  for (int i = 0; i < 3; ++i)
    if (auto grown = peakGrowthMB(work)) least = std::min(least.value_or(*grown), *grown);
  return least.value_or(0);
}

// Runs `work` on a file of `fileBytes` bytes at each iteration of `state`
// (peakGrowthMB) and sets the counters file_MB and peak_MB (the growth of
// the peak resident set, start-up cost included).
inline void measurePeak(benchmark::State& state, double fileBytes,
                        const std::function<bool()>& work) {
  double peak = 0;
  for (auto _ : state) {
    auto grown = peakGrowthMB(work);
    if (!grown) state.SkipWithError("the work failed in its child process");
    peak = grown.value_or(0);
  }
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["peak_MB"] = peak;
}

// The same, and the counters baseline_MB (the start-up cost, baselineMB)
// and peak_per_file, the peak the content takes for each byte of the file:
// (peak_MB - baseline_MB) / file_MB.
inline void measurePeak(benchmark::State& state, double fileBytes, double baseline,
                        const std::function<bool()>& work) {
  measurePeak(state, fileBytes, work);
  const double fileMB = fileBytes / 1e6;
  state.counters["baseline_MB"] = baseline;
  state.counters["peak_per_file"] =
      fileMB > 0 ? (state.counters["peak_MB"].value - baseline) / fileMB : 0;
}

}  // namespace qb_bench
