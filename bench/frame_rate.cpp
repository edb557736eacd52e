#include "frame_rate.h"

#include <chrono>
#include <thread>

#include "dormivue/host/clock.h"
#include "dormivue/inspect.h"
#include "frame_sleeps.h"

namespace bench {
namespace {

// The frame's speed delays (70, 50, 30, 10 ms for speeds 0 to 3) after the 1 ms yield.
double idealFrameRate(int32_t speed) {
  static constexpr double delays[] = {70, 50, 30, 10};
  const double delay = speed >= 0 && speed < 4 ? delays[speed] : 0;
  return 1000.0 / (1.0 + delay);
}

double millisNow() {
  return static_cast<double>(dv::elapsedMicros()) / 1000.0;
}

}  // namespace

bool measureFrameRate(const TimingPlatform& platform, const ModuleChoice& choice, double seconds,
                      FrameRate& out, std::string& error) {
  auto module = loadTimedModule(platform, choice, out.settingsHex, error);
  if (!module) return false;
  // A frame lasts at least 1 ms.
  startCountingFrames(static_cast<uint32_t>(seconds * 1000) + 1000);
  if (module->start(0) == 0) {
    stopCountingFrames(0, 0);
    error = choice.module + " could not start";
    return false;
  }
  const double from = millisNow();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double to = millisNow();
  module->stop();
  module.reset();

  const FrameCount count = stopCountingFrames(from, to);
  out.frames = count.frames;
  out.seconds = (to - from) / 1000.0;
  out.idealFps = idealFrameRate(choice.speed.value_or(4));
  // From the end of the first frame to the end of the last: whole frame periods only,
  // so that a slow speed's few frames are not rounded by where the window falls.
  if (count.frames < 2 || count.lastMillis <= count.firstMillis) {
    error = "too few frames in " + std::to_string(out.seconds) + " s to tell a rate";
    return false;
  }
  const double periodMs =
      (count.lastMillis - count.firstMillis) / static_cast<double>(count.frames - 1);
  out.fps = 1000.0 / periodMs;
  out.meanSleepMs = count.sleepMillis / static_cast<double>(count.frames);
  out.meanOtherMs = periodMs - out.meanSleepMs;
  return true;
}

}  // namespace bench
