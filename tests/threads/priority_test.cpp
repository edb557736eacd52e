// DosSetPriority: what is recorded, the errors, and what reaches Linux in real time.
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform_thread.h"
#include "virtual_time_fixture.h"

namespace {

// A thread body that stays alive until it is told to stop. Its atomics make it impossible to copy,
// so spawn runs the caller's own object and setting stop there reaches the thread; the object must
// therefore outlive the thread.
struct Parked {
  std::atomic<bool> stop{false};
  // Zero means that the thread has not started yet. The Linux scheduling calls need this kernel
  // id, which is not the platform's TID.
  std::atomic<pid_t> kernelTid{0};
  void operator()() {
    kernelTid = static_cast<pid_t>(syscall(SYS_gettid));
    while (!stop.load()) DosSleep(1);
  }
};

struct Step {
  ULONG priorityClass;
  LONG delta;
  uint32_t expectedClass;
  int32_t expectedLevel;
};

TEST_F(VirtualTime, ClassAndLevelAreRecordedPerThread) {
  Parked parked;
  const TID t = spawn(parked);
  // The steps build on each other, because PRTYC_NOCHANGE works from the state the previous step
  // left. Level 31 with a delta of -31 gives 0. The time critical step with -5 is held at 0
  // instead of going negative, so the following +3 gives 3 and not -2.
  const Step steps[] = {
      {PRTYC_IDLETIME, 0, PRTYC_IDLETIME, 0},          {PRTYC_NOCHANGE, 5, PRTYC_IDLETIME, 5},
      {PRTYC_REGULAR, 31, PRTYC_REGULAR, 31},          {PRTYC_NOCHANGE, -31, PRTYC_REGULAR, 0},
      {PRTYC_TIMECRITICAL, -5, PRTYC_TIMECRITICAL, 0}, {PRTYC_NOCHANGE, 3, PRTYC_TIMECRITICAL, 3},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(DosSetPriority(PRTYS_THREAD, step.priorityClass, step.delta, t), NO_ERROR);
    dv::ThreadPriority priority;
    ASSERT_TRUE(dv::queryThreadPriority(t, priority));
    EXPECT_EQ(priority.priorityClass, step.expectedClass) << step.delta;
    EXPECT_EQ(priority.level, step.expectedLevel) << step.delta;
    // Under virtual time a priority is recorded without being passed on to Linux.
    EXPECT_FALSE(priority.applied);
  }
  // Thread 0 is the caller, and the other thread keeps its own record.
  ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 2, 0), NO_ERROR);
  dv::ThreadPriority mine;
  ASSERT_TRUE(dv::queryThreadPriority(1, mine));
  EXPECT_EQ(mine.priorityClass, PRTYC_IDLETIME);
  EXPECT_EQ(mine.level, 2);
  // The stop flag has to be set before the wait, or the parked thread would keep sleeping and the
  // wait would not return.
  parked.stop = true;
  ASSERT_EQ(waitFor(t), NO_ERROR);
}

TEST_F(VirtualTime, PriorityErrors) {
  auto quick = [] {};
  const TID ended = spawn(quick);
  // This lets the thread run to its end without being joined. Its identifier can still be waited
  // for, as the last line of the test shows, yet DosSetPriority already refuses it.
  DosSleep(1);
  // Each case has a single bad argument, so the expected error can be traced to it. The deltas 32
  // and -32 lie just outside the accepted range of -31 to 31.
  struct Case {
    ULONG scope;
    ULONG priorityClass;
    LONG delta;
    TID tid;
    APIRET expected;
  } const cases[] = {
      {PRTYS_PROCESS, PRTYC_REGULAR, 0, 0, ERROR_INVALID_SCOPE},
      {PRTYS_THREAD, 9, 0, 0, ERROR_INVALID_PCLASS},
      {PRTYS_THREAD, PRTYC_REGULAR, 32, 0, ERROR_INVALID_PRIORITY_DELTA},
      {PRTYS_THREAD, PRTYC_REGULAR, -32, 0, ERROR_INVALID_PRIORITY_DELTA},
      {PRTYS_THREAD, PRTYC_REGULAR, 0, 999, ERROR_INVALID_THREADID},
      {PRTYS_THREAD, PRTYC_REGULAR, 0, ended, ERROR_INVALID_THREADID},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosSetPriority(c.scope, c.priorityClass, c.delta, c.tid), c.expected)
        << c.scope << " " << c.priorityClass << " " << c.delta << " " << c.tid;
  }
  EXPECT_EQ(waitFor(ended), NO_ERROR);
}

class RealTimePriority : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
    ASSERT_TRUE(dv::resetPlatform());
    // getpriority may return -1 as a genuine nice value, so errno is the way to tell that from a
    // failure and has to be cleared beforehand.
    errno = 0;
    baseNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    // The loop that follows waits for the thread to publish its kernel id. With an id of 0, the
    // Linux calls below would ask about the caller instead of the parked thread.
    thread = spawn(parked);
    while (parked.kernelTid.load() == 0) DosSleep(1);
  }
  // Record-only is a platform-wide switch, so it is turned off for later tests. The thread is then
  // joined while the Parked member it runs on still exists.
  void TearDown() override {
    dv::setPrioritiesRecordOnly(false);
    parked.stop = true;
    waitFor(thread);
  }
  // EXPECT is used because the ASSERT macros return without a value and so cannot appear in a
  // function that returns one.
  dv::ThreadPriority set(ULONG priorityClass, LONG delta) {
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, priorityClass, delta, thread), NO_ERROR);
    dv::ThreadPriority priority;
    EXPECT_TRUE(dv::queryThreadPriority(thread, priority));
    return priority;
  }
  int policy() const { return sched_getscheduler(parked.kernelTid.load()); }
  int nice() const { return getpriority(PRIO_PROCESS, static_cast<id_t>(parked.kernelTid.load())); }

  Parked parked;
  TID thread = 0;
  int baseNice = 0;
};

TEST_F(RealTimePriority, AppliedToLinuxAndUndoneWherePermitted) {
  dv::setPrioritiesRecordOnly(false);
  // The first change doubles as a probe of what the process is permitted to do. If it was not
  // applied, the policy must be untouched, and the rest of the test is skipped because it depends
  // on real changes.
  if (!set(PRTYC_IDLETIME, 0).applied) {
    EXPECT_EQ(policy(), SCHED_OTHER);
    GTEST_SKIP() << "this process may not raise a thread's priority again: record only";
  }
  EXPECT_EQ(policy(), SCHED_IDLE);
  EXPECT_TRUE(set(PRTYC_REGULAR, 31).applied);
  EXPECT_EQ(policy(), SCHED_OTHER);
  // Nice values are compared with the starting one, since the test process may itself have been
  // started with a nice value other than 0. From a base of 0, regular level 31 gives -3. Time
  // critical gives either the SCHED_RR policy or a nice value of -4, depending on what is
  // permitted.
  EXPECT_EQ(nice(), baseNice - 3);
  EXPECT_TRUE(set(PRTYC_TIMECRITICAL, 0).applied);
  EXPECT_TRUE(policy() == SCHED_RR || nice() == baseNice - 4) << policy();
  // A delta of -31 reaches level 0 from whatever level came before, which brings the nice value
  // back to the base.
  EXPECT_TRUE(set(PRTYC_REGULAR, -31).applied);
  EXPECT_EQ(policy(), SCHED_OTHER);
  EXPECT_EQ(nice(), baseNice);
}

TEST_F(RealTimePriority, RecordOnlyLeavesLinuxAlone) {
  // The class must still be recorded in this mode, while applied stays false and the kernel's
  // policy and nice value keep their starting values.
  dv::setPrioritiesRecordOnly(true);
  const dv::ThreadPriority idle = set(PRTYC_IDLETIME, 0);
  EXPECT_EQ(idle.priorityClass, PRTYC_IDLETIME);
  EXPECT_FALSE(idle.applied);
  EXPECT_FALSE(set(PRTYC_TIMECRITICAL, 31).applied);
  EXPECT_EQ(policy(), SCHED_OTHER);
  EXPECT_EQ(nice(), baseNice);
}

}  // namespace
