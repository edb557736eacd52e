// Counts the drawing thread's frames in a journal: every frame of the line and star
// modules ends with exactly one DosSleep(1) when the saver runs without pacing.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct FrameCount {
  uint64_t frames = 0;
  double sleepMillis = 0;  // all DosSleep(1) of those frames together, entry to return
  double firstMillis = 0;  // when the first and the last of them returned
  double lastMillis = 0;
};

// Frames whose DosSleep(1) returned in (fromMillis, toMillis] of the platform clock.
bool countFrames(const std::string& journalPath, double fromMillis, double toMillis,
                 FrameCount& out, std::string& error);

}  // namespace bench
