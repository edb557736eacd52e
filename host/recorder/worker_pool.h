// A fixed set of threads that run jobs in the order they were handed in. With no
// threads, submit runs the job itself.
//
// Under a limit on processes fewer threads may start than were asked for: the pool
// runs with those that did, and says why the rest did not.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();  // runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> job);
  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
  // Why a thread did not start; empty when all did.
  const std::string& shortfall() const { return shortfall_; }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::vector<std::thread> workers_;
  std::string shortfall_;
};

// The processors this process may run on (its affinity mask), at least 1.
unsigned availableProcessors();

}  // namespace host
