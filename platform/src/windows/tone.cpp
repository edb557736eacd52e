#include "internal/tone.h"

#include <mutex>

namespace dv::tone {
namespace {

struct SinkSlot {
  std::mutex lock;
  Sink sink;
};

SinkSlot& slot() {
  static SinkSlot instance;
  return instance;
}

}  // namespace

void setSink(Sink sink) {
  auto& s = slot();
  std::lock_guard guard(s.lock);
  s.sink = std::move(sink);
}

void play(uint32_t frequency, uint32_t milliseconds) {
  Sink sink;
  {
    auto& s = slot();
    std::lock_guard guard(s.lock);
    sink = s.sink;
  }
  // Called unlocked: a sink may take its time without stalling other callers.
  if (sink) sink(frequency, milliseconds);
}

}  // namespace dv::tone
