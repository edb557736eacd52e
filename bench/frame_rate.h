// Frames per second of a running module in real time, against what its sleeps allow.
#pragma once

#include <cstdint>
#include <string>

#include "timed_module.h"

namespace bench {

struct FrameRate {
  uint64_t frames = 0;
  double seconds = 0;
  double fps = 0;
  double idealFps = 0;      // with drawing that took no time
  double meanSleepMs = 0;   // how long one DosSleep(1) really lasted
  double meanOtherMs = 0;   // the rest of a frame: drawing and the speed's delay
  std::string settingsHex;  // the record the module ran with
};

bool measureFrameRate(const TimingPlatform& platform, const ModuleChoice& choice, double seconds,
                      FrameRate& out, std::string& error);

}  // namespace bench
