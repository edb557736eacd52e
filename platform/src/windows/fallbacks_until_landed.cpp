// Weak stand-ins for services that other parts of the platform provide, so that the
// library links and the window and loader services can be exercised before those
// land. Each real definition replaces its stand-in at link time; delete this file
// once every one of them exists.
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>

#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "internal/message_queue.h"
#include "internal/presentation.h"
#include "internal/threads.h"
#include "internal/tone.h"

#define DV_FALLBACK __attribute__((weak))

namespace {

std::atomic<ULONG> nextFallbackHandle{1};
thread_local HMQ fallbackQueue = 0;
std::atomic<int32_t> fallbackWidth{640};
std::atomic<int32_t> fallbackHeight{480};

struct FallbackToneSink {
  std::mutex lock;
  std::function<void(uint32_t, uint32_t)> sink;
};

FallbackToneSink& fallbackToneSink() {
  static FallbackToneSink instance;
  return instance;
}

struct FallbackSpaces {
  std::mutex lock;
  std::set<HPS> live;
};

FallbackSpaces& fallbackSpaces() {
  static FallbackSpaces instance;
  return instance;
}

}  // namespace

namespace dv {

DV_FALLBACK int32_t screenWidth() {
  return fallbackWidth;
}
DV_FALLBACK int32_t screenHeight() {
  return fallbackHeight;
}
DV_FALLBACK bool setScreenSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  fallbackWidth = width;
  fallbackHeight = height;
  return true;
}
DV_FALLBACK std::string desktopName() {
  return "builtin";
}
DV_FALLBACK uint32_t callCostMicros() {
  return 20;
}
DV_FALLBACK uint32_t virtualStartTime() {
  return 0;
}
DV_FALLBACK ClockMode clockMode() {
  return ClockMode::real;
}
DV_FALLBACK void setToneSink(std::function<void(uint32_t, uint32_t)> sink) {
  auto& t = fallbackToneSink();
  std::lock_guard guard(t.lock);
  t.sink = std::move(sink);
}

namespace sched {
DV_FALLBACK void playTone(uint32_t frequency, uint32_t milliseconds) {
  std::function<void(uint32_t, uint32_t)> sink;
  {
    auto& t = fallbackToneSink();
    std::lock_guard guard(t.lock);
    sink = t.sink;
  }
  if (sink) sink(frequency, milliseconds);
}
}  // namespace sched

namespace msgq {
DV_FALLBACK HMQ queueOfCurrentThread() {
  return fallbackQueue;
}
}  // namespace msgq

namespace gpi {
DV_FALLBACK HPS createPresentationSpace(HWND, POINTL) {
  auto& s = fallbackSpaces();
  std::lock_guard guard(s.lock);
  const HPS hps = nextFallbackHandle++;
  s.live.insert(hps);
  return hps;
}
DV_FALLBACK bool destroyPresentationSpace(HPS hps) {
  auto& s = fallbackSpaces();
  std::lock_guard guard(s.lock);
  return s.live.erase(hps) != 0;
}
}  // namespace gpi

namespace threads {
DV_FALLBACK bool reapModuleThreads(const std::function<bool(const void*)>&) {
  return true;
}
}  // namespace threads

}  // namespace dv

DV_FALLBACK HAB WinInitialize(ULONG) {
  return 1;
}
DV_FALLBACK BOOL WinTerminate(HAB) {
  return TRUE;
}
DV_FALLBACK HMQ WinCreateMsgQueue(HAB, LONG) {
  if (fallbackQueue == 0) fallbackQueue = nextFallbackHandle++;
  return fallbackQueue;
}
DV_FALLBACK BOOL WinDestroyMsgQueue(HMQ hmq) {
  if (hmq == 0 || hmq != fallbackQueue) return FALSE;
  fallbackQueue = 0;
  return TRUE;
}
// Threads are not available until their service lands.
DV_FALLBACK APIRET DosCreateThread(PTID, PFNTHREAD, ULONG, ULONG, ULONG) {
  return ERROR_NOT_ENOUGH_MEMORY;
}
DV_FALLBACK APIRET DosWaitThread(PTID, ULONG) {
  return ERROR_INVALID_THREADID;
}
DV_FALLBACK APIRET DosSleep(ULONG milliseconds) {
  usleep(milliseconds * 1000u);
  return NO_ERROR;
}
