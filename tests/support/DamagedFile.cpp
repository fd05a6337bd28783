/*
 * Builds each form of damage at a file's path and reports what stands there afterwards, so a test
 * can make a damaged file, run a store against it and compare before and after. makeDamaged first
 * clears the path and makes its parent folder; the two byte forms go through writeBytes.
 * FifoWatchdog runs a thread that waits out the limit and then keeps opening the FIFO's write end
 * without blocking, which releases a reader stuck on it, until the destructor sets stop_ under the
 * mutex, notifies and joins.
 */
#include "DamagedFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBytes.h"

namespace fs = std::filesystem;

namespace qb_test {

std::vector<Damage> allDamages() {
  return {Damage::cut_short, Damage::wrong_root, Damage::fifo, Damage::dev_zero_link, Damage::folder};
}

std::string damageName(Damage damage) {
  switch (damage) {
    case Damage::cut_short: return "CutShort";
    case Damage::wrong_root: return "WrongRoot";
    case Damage::fifo: return "Fifo";
    case Damage::dev_zero_link: return "LinkToDevZero";
    case Damage::folder: return "Folder";
  }
  // Reached only for a value outside the enumerators, since every case of the switch returns.
  return "Unknown";
}

bool holdsBytes(Damage damage) { return damage == Damage::cut_short || damage == Damage::wrong_root; }

void makeDamaged(const fs::path& file, Damage damage, const std::string& good, const std::string& otherRoot) {
  std::error_code ec;
  // Clearing first lets a form be made at a path that held another form, a folder included.
  fs::remove_all(file, ec);
  fs::create_directories(file.parent_path(), ec);
  switch (damage) {
    case Damage::cut_short:
      // The cut needs more than 5 bytes so something is left; a failed ASSERT returns only from
      // this void helper, so the caller must check for a fatal failure.
      ASSERT_GT(good.size(), 5u);
      writeBytes(file, good.substr(0, good.size() - 5));
      break;
    case Damage::wrong_root:
      writeBytes(file, otherRoot);
      break;
    case Damage::fifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      break;
    case Damage::dev_zero_link:
      fs::create_symlink("/dev/zero", file, ec);
      ASSERT_FALSE(ec) << ec.message();
      break;
    case Damage::folder:
      fs::create_directories(file / "inside", ec);
      ASSERT_FALSE(ec) << ec.message();
      break;
  }
}

std::string whatStandsAt(const fs::path& file) {
  std::error_code ec;
  // symlink_status does not follow a link, so a link to /dev/zero is named rather than read
  // endlessly, and a FIFO is named rather than opened.
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || !fs::exists(st)) return "missing";
  if (fs::is_symlink(st)) return "link to " + fs::read_symlink(file, ec).string();
  if (fs::is_fifo(st)) return "fifo";
  if (fs::is_directory(st)) return "folder";
  return readBytes(file);
}

FifoWatchdog::FifoWatchdog(fs::path file, std::chrono::milliseconds limit) : file_(std::move(file)) {
  thread_ = std::thread([this, limit] {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns without touching the FIFO when stop_ is set before the limit runs out.
    if (done_.wait_for(lock, limit, [this] { return stop_; })) return;
    // Still running: release a reader waiting for a writer, until stopped.
    do {
      std::error_code ec;
      // A continue in a do-while goes to the condition, so a missing or replaced file just waits
      // another 50 ms.
      if (!fs::is_fifo(fs::symlink_status(file_, ec))) continue;
      // Without a waiting reader this open fails (ENXIO) and nothing happens.
      const int fd = ::open(file_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      ::close(fd);
      // exchange makes the failure be reported once, however many times a reader is released.
      if (!fired_.exchange(true)) ADD_FAILURE() << file_ << ": the call waited for the FIFO's writer";
    } while (!done_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; }));
  });
}

FifoWatchdog::~FifoWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the thread's predicate cannot miss it between its check and its wait.
    stop_ = true;
  }
  done_.notify_all();
  thread_.join();
}

}  // namespace qb_test
