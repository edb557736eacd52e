// DosWaitThread and the thread start and end: results, the any-thread wait, _endthread.
#include <atomic>
#include <functional>
#include <string>

#include "platform_thread.h"
#include "virtual_time_fixture.h"

namespace {

struct WaitCase {
  const char* name;
  // Gives the identifier to wait for; may start threads.
  std::function<TID()> target;
  ULONG option;
  APIRET expected;
};

// Shared by every thread that runs parked, so one store lets all of them end.
std::atomic<bool> release{false};
void parked(ULONG) {
  while (!release.load()) DosSleep(10);
}
void quick(ULONG) {}

TID started(PFNTHREAD start) {
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(&tid, start, 0, 0, 4096), NO_ERROR);
  return tid;
}

// The 1 ms sleep yields to the new thread, which has nothing to do and ends at once. It is
// deliberately left unjoined, so its result can still be collected.
TID ended() {
  const TID tid = started(quick);
  DosSleep(1);
  return tid;
}

TEST_F(VirtualTime, WaitResults) {
  const WaitCase cases[] = {
      {"alive, no wait", [] { return started(parked); }, DCWW_NOWAIT, ERROR_THREAD_NOT_TERMINATED},
      {"ended, no wait", ended, DCWW_NOWAIT, NO_ERROR},
      {"ended, wait", ended, DCWW_WAIT, NO_ERROR},
      {"running, wait", [] { return started(quick); }, DCWW_WAIT, NO_ERROR},
      {"already joined",
       [] {
         // The first wait uses up the thread's identifier, so the wait under test finds nothing to
         // join.
         TID tid = ended();
         DosWaitThread(&tid, DCWW_WAIT);
         return tid;
       },
       DCWW_WAIT, ERROR_INVALID_THREADID},
      {"never created", [] { return TID{999}; }, DCWW_WAIT, ERROR_INVALID_THREADID},
      {"itself", [] { return dv::currentThreadId(); }, DCWW_WAIT, ERROR_INVALID_THREADID},
      {"bad option", [] { return started(quick); }, 7, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // The flag is cleared before the target is made, because the target may start a parked thread
    // that has to be alive during the wait.
    release = false;
    TID tid = c.target();
    EXPECT_EQ(DosWaitThread(&tid, c.option), c.expected) << c.name;
    // Parked threads must be released before the draining loop, or its blocking wait would not
    // return. The loop collects whatever the case left over, so the next one starts without
    // children. The variable goes back to 0 each time because the call overwrites it with the
    // thread it found, and 0 is what asks for any thread.
    release = true;
    TID any = 0;
    while (DosWaitThread(&any, DCWW_WAIT) == NO_ERROR) any = 0;
  }
  EXPECT_EQ(DosWaitThread(nullptr, DCWW_WAIT), ERROR_INVALID_PARAMETER);
}

// The threads are created in the opposite order to the one they end in: a sleeps 10 ms and b 5 ms,
// so b must be returned first. A result in creation order would fail.
TEST_F(VirtualTime, WaitForAnyThreadTakesThemInTheOrderTheyEnd) {
  auto late = [] { DosSleep(10); };
  auto early = [] { DosSleep(5); };
  const TID a = spawn(late);
  const TID b = spawn(early);
  TID any = 0;
  EXPECT_EQ(DosWaitThread(&any, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
  // An unsuccessful poll leaves the caller's 0 in place, so the variable can be used again for an
  // any-thread wait.
  EXPECT_EQ(any, 0u);
  ASSERT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(any, b);
  any = 0;
  ASSERT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
  EXPECT_EQ(any, a);
  any = 0;
  // With both threads collected there is nothing left to wait for, so the call returns an error
  // instead of blocking.
  EXPECT_EQ(DosWaitThread(&any, DCWW_WAIT), ERROR_INVALID_THREADID);
}

TEST_F(VirtualTime, ChildIsRegisteredBeforeCreationReturnsAndRunsOnlyWhenTheCreatorYields) {
  std::atomic<bool> ran{false};
  auto child = [&ran] { ran = true; };
  const TID t = spawn(child);
  EXPECT_EQ(dv::liveThreads(), (std::vector<TID>{1, t}));
  // A call point alone does not hand control to the child under virtual time. The child first runs
  // when the creator blocks in waitFor.
  DvCallPoint();
  EXPECT_FALSE(ran.load());
  ASSERT_EQ(waitFor(t), NO_ERROR);
  EXPECT_TRUE(ran.load());
}

// Its destructor is the evidence that the stack frame was unwound and not just abandoned.
struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

TEST_F(VirtualTime, EndThreadEndsTheCallerAndUnwindsItsFrames) {
  bool unwound = false;
  bool pastEnd = false;
  // The lambda and the locals it captures by reference stay valid because the test waits for the
  // thread before it looks at the flags.
  auto body = [&] {
    Unwound guard{&unwound};
    _endthread();
    pastEnd = true;
  };
  const TID t = spawn(body);
  ASSERT_EQ(waitFor(t), NO_ERROR);
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(pastEnd);
  EXPECT_EQ(dv::liveThreads(), std::vector<TID>{1});
}

TEST_F(VirtualTime, CreationRejectsWhatCouldNeverRun) {
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(&tid, nullptr, 0, 0, 4096), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&tid, quick, 0, CREATE_SUSPENDED, 4096), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(nullptr, quick, 0, 0, 4096), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(_beginthread(nullptr, nullptr, 4096, nullptr), -1);
  // The rejected calls must not leave a half-created thread behind, so the test thread is still
  // the only live one.
  EXPECT_EQ(dv::liveThreads(), std::vector<TID>{1});
}

TEST(RealTimeThreads, WaitAndEndWorkInRealTimeToo) {
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
  ASSERT_TRUE(dv::resetPlatform());
  std::atomic<int> count{0};
  auto body = [&count] {
    DosSleep(1);
    ++count;
  };
  const TID a = spawn(body);
  const TID b = spawn(body);
  EXPECT_EQ(waitFor(a), NO_ERROR);
  EXPECT_EQ(waitFor(b), NO_ERROR);
  EXPECT_EQ(count.load(), 2);
  // Joining uses up the identifier in real time as well, so a second wait on the same thread is an
  // error.
  EXPECT_EQ(waitFor(a), ERROR_INVALID_THREADID);
}

}  // namespace
