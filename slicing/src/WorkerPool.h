#pragma once
// Threads kept from one run to the next that share out the numbered tasks
// of a run with the calling thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace skarnet {

// Runs tasks 0..count-1 of a run on its threads and on the calling thread.
// Each task is taken by whichever thread asks first, the caller included,
// so a thread the system does not run for a while leaves its share to the
// others: a run never waits for a thread that has not started, only for
// tasks already under way. Runs are one at a time; a run asked for while
// another is going on (from another thread) runs on its caller alone, as
// it does without threads.
class WorkerPool {
 public:
  // The pool of the process: one thread less than the hardware has, at
  // most kMaxThreads - 1; started on first use.
  static WorkerPool& shared() {
    static WorkerPool pool(std::min<unsigned>(std::max(std::thread::hardware_concurrency(), 1u), kMaxThreads) - 1);
    return pool;
  }

  static constexpr unsigned kMaxThreads = 8;

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  ~WorkerPool() {
    stop_.store(true);
    wake_.fetch_add(1);
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // The threads a run may use, the caller's included.
  std::size_t threads() const { return threads_.size() + 1; }

  // Runs task(k) for every k in [0, count); returns when all have run. An
  // exception of a task is thrown again here (the first of them).
  template <typename Task>
  void run(std::size_t count, Task&& task) {
    run(count, task, [] {});
  }

  // The same, the calling thread first doing `own` (while the pool's
  // threads take tasks) and then taking the tasks no other thread has taken.
  template <typename Task, typename Own>
  void run(std::size_t count, Task&& task, Own&& own) {
    std::unique_lock<std::mutex> lock(runMutex_, std::try_to_lock);
    if (!lock || threads_.empty() || count == 0 || count > kMaxTasks) {
      own();
      for (std::size_t k = 0; k < count; ++k) task(k);
      return;
    }
    failure_ = nullptr;
    Call<Task> call(task);
    call_.store(&call, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    generation_ = (generation_ + 1) & kGenerationMask;
    ticket_.store(generation_ << kGenerationShift | static_cast<std::uint64_t>(count) << kCountShift,
                  std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    std::exception_ptr ownFailure;
    try {
      own();
    } catch (...) {
      // The tasks use the caller's data: they are waited for all the same.
      ownFailure = std::current_exception();
    }
    while (takeOne()) {
    }
    // Only tasks under way on other threads are left.
    for (std::size_t d; (d = done_.load(std::memory_order_acquire)) != count;) done_.wait(d);
    if (ownFailure) std::rethrow_exception(ownFailure);
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // A ticket: the run's generation, its task count and the next task to take.
  static constexpr int kCountShift = 20;
  static constexpr int kGenerationShift = 40;
  static constexpr std::uint64_t kTaskMask = (std::uint64_t{1} << kCountShift) - 1;
  static constexpr std::uint64_t kGenerationMask = (std::uint64_t{1} << 24) - 1;
  static constexpr std::size_t kMaxTasks = kTaskMask;

  struct CallBase {
    virtual void operator()(std::size_t k) = 0;

   protected:
    ~CallBase() = default;
  };
  template <typename Task>
  struct Call final : CallBase {
    explicit Call(Task& t) : task(t) {}
    void operator()(std::size_t k) override { task(k); }
    Task& task;
  };

  explicit WorkerPool(unsigned workers) {
    try {
      for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer threads: the runs share out among those there are.
    }
  }

  void work() {
    unsigned seen = 0;
    for (;;) {
      wake_.wait(seen, std::memory_order_acquire);
      seen = wake_.load(std::memory_order_acquire);
      if (stop_.load()) return;
      while (takeOne()) {
      }
    }
  }

  // Takes the next task of the current run and runs it; false when none is left.
  bool takeOne() {
    std::uint64_t t = ticket_.load(std::memory_order_acquire);
    do {
      if ((t & kTaskMask) >= ((t >> kCountShift) & kTaskMask)) return false;
    } while (!ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire));
    // The run cannot end (and its call change) before this task is done.
    const std::size_t count = (t >> kCountShift) & kTaskMask;
    try {
      (*call_.load(std::memory_order_relaxed))(t & kTaskMask);
    } catch (...) {
      std::lock_guard<std::mutex> guard(failureMutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_all();
    return true;
  }

  std::vector<std::thread> threads_;
  std::mutex runMutex_;
  std::uint64_t generation_ = 0;  // of the last run, changed under runMutex_
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<CallBase*> call_{nullptr};
  std::atomic<std::size_t> done_{0};
  std::atomic<unsigned> wake_{0};
  std::atomic<bool> stop_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
};

}  // namespace skarnet
