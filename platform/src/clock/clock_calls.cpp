// The timing calls: DosSleep, DosBeep, WinGetCurrentTime, DvCallPoint.
#include <atomic>
#include <mutex>

#include "clock/scheduler_state.h"
#include "dormivue/dos.h"
#include "dormivue/host/sound.h"
#include "dormivue/inspect.h"
#include "dormivue/window.h"
#include "internal/journal.h"
#include "internal/tone.h"

namespace dv::sched {
namespace {

struct ToneSink {
  std::mutex lock;
  std::function<void(uint32_t, uint32_t)> sink;
};

// Never deleted, so a thread that beeps while the process exits still finds the lock and the sink.
ToneSink& toneSink() {
  static auto* instance = new ToneSink;
  return *instance;
}

std::atomic<dv::SleepObserver> sleepObserver{nullptr};

// Runs on the thread that slept, after its sleep, and passes the clock's readings before and after
// it in microseconds.
void tellSleepObserver(ULONG milliseconds, uint64_t entry) {
  const auto observer = sleepObserver.load(std::memory_order_acquire);
  if (observer != nullptr) observer(dv::currentThreadId(), milliseconds, entry, nowMicros());
}

constexpr ULONG lowestTone = 37;
constexpr ULONG highestTone = 32767;

}  // namespace

void playTone(uint32_t frequency, uint32_t milliseconds) {
  // The sink is copied under the lock and called after its release, so a slow sink holds up no
  // other thread and a sink may itself call setToneSink.
  std::function<void(uint32_t, uint32_t)> sink;
  {
    std::lock_guard guard(toneSink().lock);
    sink = toneSink().sink;
  }
  if (sink) sink(frequency, milliseconds);
}

// Whole milliseconds, rounded down and wrapping at 32 bits: a virtual start of 5000 with the clock
// at 2999 microseconds gives 5002.
uint32_t currentTimeMillis() {
  auto& s = state();
  if (isVirtual()) return static_cast<uint32_t>(s.virtualStartMillis + nowMicros() / 1000);
  if (!s.realStartPinned) return static_cast<uint32_t>(s.realStartMillis + nowMicros() / 1000);
  const uint64_t from = s.pinnedFromMicros;
  // Until the first read pins the count, the set start is returned as it is; subtracting the
  // notYetRead marker would wrap.
  if (from == notYetRead) return s.realStartMillis;
  return static_cast<uint32_t>(s.realStartMillis + (nowMicros() - from) / 1000);
}

namespace {

// The first WinGetCurrentTime after setRealStartTime starts its count.
void pinOnFirstRead() {
  auto& s = state();
  if (isVirtual() || !s.realStartPinned) return;
  uint64_t unread = notYetRead;
  // The exchange succeeds only while the marker is still there, so of several threads reading at
  // once one sets the origin and later calls leave it alone.
  s.pinnedFromMicros.compare_exchange_strong(unread, nowMicros());
}

}  // namespace

}  // namespace dv::sched

// DosSleep(0) only gives the processor to another runnable thread.
DV_EXTERN_C APIRET DosSleep(ULONG milliseconds) {
  if (milliseconds == 0) {
    dv::sched::enterCall("DosSleep");
    const uint64_t entry = dv::sched::nowMicros();
    dv::sched::sleepMicros(0, "DosSleep");
    dv::journal::Line("DosSleep").field("ms", milliseconds);
    dv::sched::tellSleepObserver(milliseconds, entry);
    return NO_ERROR;
  }
  dv::sched::enterBlockingCall("DosSleep");
  const uint64_t entry = dv::sched::nowMicros();
  // Widened before multiplying: 5000000 ms is 5000000000 microseconds, which does not fit in 32
  // bits.
  dv::sched::sleepMicros(uint64_t{milliseconds} * 1000, "DosSleep");
  dv::journal::Line("DosSleep").field("ms", milliseconds).since(entry);
  dv::sched::tellSleepObserver(milliseconds, entry);
  return NO_ERROR;
}

// The call lasts the tone's length whatever the sink does with it.
DV_EXTERN_C APIRET DosBeep(ULONG frequency, ULONG milliseconds) {
  dv::sched::enterBlockingCall("DosBeep");
  if (frequency < dv::sched::lowestTone || frequency > dv::sched::highestTone) {
    return ERROR_INVALID_PARAMETER;
  }
  const uint64_t entry = dv::sched::nowMicros();
  dv::sched::playTone(frequency, milliseconds);
  const uint64_t end = entry + uint64_t{milliseconds} * 1000;
  const uint64_t now = dv::sched::nowMicros();
  // Only the rest of the tone is slept: if the sink took 30 ms of a 200 ms tone, 170 ms remain,
  // and a sink that overran adds no sleep.
  if (end > now) dv::sched::sleepMicros(end - now, "DosBeep");
  dv::journal::Line("DosBeep").field("frequency", frequency).field("ms", milliseconds).since(entry);
  return NO_ERROR;
}

DV_EXTERN_C void DvCallPoint(void) {
  dv::sched::enterCall("DvCallPoint");
}

DV_EXTERN_C ULONG WinGetCurrentTime(HAB) {
  dv::sched::enterCall("WinGetCurrentTime");
  dv::sched::pinOnFirstRead();
  return dv::sched::currentTimeMillis();
}

namespace dv {

// An empty function turns the sound off; a tone already started keeps its own copy of the old
// sink.
void setToneSink(std::function<void(uint32_t frequency, uint32_t milliseconds)> sink) {
  auto& t = sched::toneSink();
  std::lock_guard guard(t.lock);
  t.sink = std::move(sink);
}

void setSleepObserver(SleepObserver observer) {
  sched::sleepObserver.store(observer, std::memory_order_release);
}

}  // namespace dv
