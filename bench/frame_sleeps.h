// Counts the drawing thread's frames from the platform's sleep observer, so that the
// count costs the run nothing: every frame of the line and star modules ends with
// exactly one DosSleep(1) when the saver runs without pacing.
#pragma once

#include <cstdint>

namespace bench {

struct FrameCount {
  uint64_t frames = 0;
  double sleepMillis = 0;  // all DosSleep(1) of those frames together, entry to return
  double firstMillis = 0;  // when the first and the last of them returned
  double lastMillis = 0;
};

// Between start and stop, the DosSleep(1) calls that return in (fromMillis, toMillis]
// of the platform clock are kept; the drawing thread is the one that made most of them.
void startCountingFrames(uint32_t expectedFrames);
FrameCount stopCountingFrames(double fromMillis, double toMillis);

}  // namespace bench
