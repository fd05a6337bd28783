#pragma once
// The peak memory a piece of work takes, measured in a child process forked
// for it, so that every run starts from a fresh heap: the growth of the
// child's peak resident set (getrusage) from the start of the work to its end.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace qb_bench {

// Megabytes (10^6 bytes) by which the peak resident set grew while `work`
// ran in a child process; nullopt when the child could not be run or failed.
inline std::optional<double> peakGrowthMB(const std::function<bool()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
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

}  // namespace qb_bench
