/*
 * Starts the workers, hands them jobs through one queue guarded by mutex_, and drains that queue
 * before joining them.
 */
#include "recorder/worker_pool.h"

#include <sched.h>

#include <system_error>
#include <utility>

namespace host {

WorkerPool::WorkerPool(unsigned threads) {
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error& e) {
      // The workers already running are kept, and no further start is tried.
      shortfall_ = e.code().message();
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard guard(mutex_);
    ending_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::submit(std::function<void()> job) {
  // Without workers the job has finished by the time submit returns.
  if (workers_.empty()) {
    job();
    return;
  }
  {
    std::lock_guard guard(mutex_);
    jobs_.push_back(std::move(job));
  }
  queued_.notify_one();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    // Reached with an empty queue only when the pool is ending, so queued jobs still run first.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Released so that other workers and submit can use the queue while the job runs.
    lock.unlock();
    job();
    lock.lock();
  }
}

unsigned availableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace host
