/*
 * Records the DosSleep(1) calls reported by the platform's sleep observer, then reduces them to
 * one thread's frames. startCountingFrames empties the list before it installs keepFrameSleep;
 * stopCountingFrames removes the observer before it takes the list and filters it. The list is
 * shared between them, so sleepsLock guards each access.
 */
#include "frame_sleeps.h"

#include <map>
#include <mutex>
#include <vector>

#include "dormivue/inspect.h"

namespace bench {
namespace {

struct Sleep {
  TID tid;
  uint64_t entered;
  uint64_t returned;
};

std::mutex sleepsLock;
std::vector<Sleep> sleeps;

void keepFrameSleep(TID tid, ULONG milliseconds, uint64_t entered, uint64_t returned) {
  if (milliseconds != 1) return;
  std::lock_guard guard(sleepsLock);
  sleeps.push_back({tid, entered, returned});
}

// Counts over the whole recording, not just the window. A tie goes to the lowest tid, because the
// map is ordered and only a larger count replaces; an empty list gives 0.
TID busiestThread(const std::vector<Sleep>& all) {
  std::map<TID, uint64_t> counts;
  for (const Sleep& sleep : all) ++counts[sleep.tid];
  TID busiest = 0;
  uint64_t most = 0;
  for (const auto& [tid, count] : counts) {
    if (count > most) busiest = tid, most = count;
  }
  return busiest;
}

}  // namespace

void startCountingFrames(uint32_t expectedFrames) {
  {
    std::lock_guard guard(sleepsLock);
    sleeps.clear();
    // Room up front, so that the drawing thread does not grow the list mid-run.
    sleeps.reserve(expectedFrames);
  }
  dv::setSleepObserver(keepFrameSleep);
}

FrameCount stopCountingFrames(double fromMillis, double toMillis) {
  dv::setSleepObserver(nullptr);
  std::vector<Sleep> all;
  {
    std::lock_guard guard(sleepsLock);
    all.swap(sleeps);
  }
  const TID drawing = busiestThread(all);
  FrameCount out;
  for (const Sleep& sleep : all) {
    // Microseconds to milliseconds: a return at 1,234,500 becomes 1234.5.
    const double t = static_cast<double>(sleep.returned) / 1000.0;
    if (sleep.tid != drawing || t <= fromMillis || t > toMillis) continue;
    if (out.frames++ == 0) out.firstMillis = t;
    out.lastMillis = t;
    out.sleepMillis += static_cast<double>(sleep.returned - sleep.entered) / 1000.0;
  }
  return out;
}

}  // namespace bench
