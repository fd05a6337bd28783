#pragma once
// The forms of a user's file that a store cannot read, made at the file's
// path for a table of cases: the store must neither hang on them nor replace
// what they hold with less.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <thread>
#include <string>
#include <vector>

namespace qb_test {

enum class Damage {
  cut_short,      // a good file without its last bytes
  wrong_root,     // well-formed, but of another kind
  fifo,           // a FIFO without writer: a blocking read never returns
  dev_zero_link,  // a link to /dev/zero: a read to the end never ends
  folder,         // a folder at the file's name
};

// Every form, for INSTANTIATE_TEST_SUITE_P.
std::vector<Damage> allDamages();
// The form's name, for the name generator.
std::string damageName(Damage damage);
// GoogleTest prints a parameter by its name.
inline void PrintTo(Damage damage, std::ostream* out) { *out << damageName(damage); }
// True for the forms a store reads bytes from (and must keep aside).
bool holdsBytes(Damage damage);

// Puts the form at `file` (whatever stood there is removed; the folder is
// made): `good` less its last 5 bytes, `otherRoot` as it is, or a FIFO, a
// link or a folder.
void makeDamaged(const std::filesystem::path& file, Damage damage, const std::string& good,
                 const std::string& otherRoot);

// What stands at `file` now, to compare before and after: the bytes of a
// regular file (not following a link), "fifo", "link to <target>", "folder".
std::string whatStandsAt(const std::filesystem::path& file);

// Guards a call that must not wait on a FIFO: when the FIFO at `file` has a
// reader still waiting after `limit`, the watchdog opens and closes its
// other end (a blocked open or read then returns) and fails the test, so a
// hang is reported instead of running forever. Harmless when `file` is no
// FIFO. Made before the guarded call; the destructor stops it.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::filesystem::path file,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
  ~FifoWatchdog();
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;
  // True when the guarded call had to be released.
  bool fired() const { return fired_; }

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool stop_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

}  // namespace qb_test
