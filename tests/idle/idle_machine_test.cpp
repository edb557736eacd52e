// The daemon's decisions on given times: when the saver starts, stops, is killed or
// started again, and when the outputs go off and on.
#include <gtest/gtest.h>

#include <functional>

#include "idle/idle_machine.h"

namespace {

using host::idle::Action;
using host::idle::IdleMachine;
using host::idle::MachineTimes;
using host::idle::Millis;
using host::idle::SaverEnd;

// Checks the idle machine's decisions with no clock, process or display: each call hands it a time
// in milliseconds and gives back the actions to take. The first test is a table in which a case is
// a sequence of steps, each pairing one call with the exact actions expected from it, in order.
// The steps of a case share one machine, so a result depends on the steps before it, while each
// case starts with a new machine. The second test follows the deadline that the machine names
// between such calls.
constexpr Action start{Action::startSaver, {}};
constexpr Action stop{Action::stopSaver, {}};
constexpr Action kill{Action::killSaver, {}};
constexpr Action lights{Action::restoreLights, {}};
constexpr Action off{Action::powerOff, {}};
constexpr Action on{Action::powerOn, {}};
constexpr Action finish{Action::finish, {}};
Action report(const char* text) {
  return {Action::report, text};
}

using Step = std::function<std::vector<Action>(IdleMachine&)>;
// Like the other step builders, this calls nothing yet: it returns a closure that the test runs
// later on the case's machine. The time is captured by value, since the builder has returned by
// then.
Step idleAt(long ms) {
  return [ms](IdleMachine& m) { return m.desktopIdle(Millis(ms)); };
}
Step activeAt(long ms) {
  return [ms](IdleMachine& m) { return m.desktopActive(Millis(ms)); };
}
// The detail shows only in the reports of failed savers, after "the saver ", so other ends can
// leave the default.
Step endedAt(long ms, SaverEnd end, std::string detail = "ended with status 1") {
  return [=](IdleMachine& m) { return m.saverEnded(Millis(ms), end, detail); };
}
Step stopAt(long ms) {
  return [ms](IdleMachine& m) { return m.stopRequested(Millis(ms)); };
}
// Lets the clock reach a time with no other event. Cases use it just before a deadline, where
// nothing may happen, and again on it.
Step timeAt(long ms) {
  return [ms](IdleMachine& m) { return m.timeReached(Millis(ms)); };
}

// An empty action list is an expectation too: the machine must then answer with nothing.
struct Case {
  const char* name;
  MachineTimes times;
  std::vector<std::pair<Step, std::vector<Action>>> steps;
};

// With these defaults the cases expect a kill 5 s after the stop, a first retry pause of 10 s and
// a longest one of 600 s. Changing a default means changing the times and texts in the table.
const MachineTimes plain{};
// The first time is how long a saver shows before the outputs go off: a start at 0 gives powerOff
// at 60000, not at 59999.
const MachineTimes offAfterMinute{Millis(60000)};

// In the longest case, failures at 0, 10000, 30000, 70000, 150000 and 310000 ms give pauses of 10,
// 20, 40, 80, 160 and 320 s. The failure at 630000 would give 640 s and is held to 600. Input at
// 640000 cancels that retry, so its time, 1230000, brings nothing, and the next idle period begins
// at 10 s again.
TEST(IdleMachine, FollowsTheDesktopTheSaverAndTheClock) {
  // Order inside a step counts: outputs go on before the saver is stopped, and a report comes
  // before the lights. The outputs come on only if they went off: a saver started at 80000 and
  // stopped at 100000 showed for 20 s, so only the stop is expected. Idle during a stop is
  // remembered, and the start comes from saverEnded, so two savers do not overlap.
  const Case cases[] = {
      {"idle starts it, input stops it, the next idle period starts it again",
       plain,
       {{idleAt(0), {start}},
        {activeAt(10), {stop}},
        {endedAt(20, SaverEnd::stopped), {}},
        {idleAt(30), {start}}}},
      {"a saver that stopped on input waits for a new idle period",
       plain,
       {{idleAt(0), {start}},
        {endedAt(5, SaverEnd::byInput), {}},
        {timeAt(100000), {}},
        {activeAt(6), {}},
        {idleAt(7), {start}}}},
      {"a hung saver is killed 5 s after SIGTERM and the lights are put back",
       plain,
       {{idleAt(0), {start}},
        {activeAt(1000), {stop}},
        {timeAt(5999), {}},
        {timeAt(6000), {kill}},
        {endedAt(6001, SaverEnd::killed),
         {report("the saver did not stop within 5 s of SIGTERM and was killed"), lights}}}},
      {"a failed saver is reported and started again, the pause doubling",
       plain,
       {{idleAt(0), {start}},
        {endedAt(100, SaverEnd::failed),
         {report("the saver ended with status 1; it starts again in 10 s if the desktop stays "
                 "idle"),
          lights}},
        {timeAt(10099), {}},
        {timeAt(10100), {start}},
        {endedAt(10200, SaverEnd::failed, "was killed by signal 11 (Segmentation fault)"),
         {report("the saver was killed by signal 11 (Segmentation fault); it starts again in 20 "
                 "s if the desktop stays idle"),
          lights}},
        {timeAt(30200), {start}}}},
      {"the pause stops growing at ten minutes and input ends the retries",
       plain,
       {{idleAt(0), {start}},
        {endedAt(0, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 10 s if the desktop stays idle"),
          lights}},
        {timeAt(10000), {start}},
        {endedAt(10000, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 20 s if the desktop stays idle"),
          lights}},
        {timeAt(30000), {start}},
        {endedAt(30000, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 40 s if the desktop stays idle"),
          lights}},
        {timeAt(70000), {start}},
        {endedAt(70000, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 80 s if the desktop stays idle"),
          lights}},
        {timeAt(150000), {start}},
        {endedAt(150000, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 160 s if the desktop stays idle"),
          lights}},
        {timeAt(310000), {start}},
        {endedAt(310000, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 320 s if the desktop stays idle"),
          lights}},
        {timeAt(630000), {start}},
        {endedAt(630000, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 600 s if the desktop stays idle"),
          lights}},
        {activeAt(640000), {}},
        {timeAt(1230000), {}},
        {idleAt(1300000), {start}},
        {endedAt(1300000, SaverEnd::failed),
         {report(
              "the saver ended with status 1; it starts again in 10 s if the desktop stays idle"),
          lights}}}},
      {"the outputs go off after the saver showed a minute and on at input",
       offAfterMinute,
       {{idleAt(0), {start}},
        {timeAt(59999), {}},
        {timeAt(60000), {off}},
        {activeAt(70000), {on, stop}},
        {endedAt(70001, SaverEnd::stopped), {}},
        {idleAt(80000), {start}},
        {activeAt(100000), {stop}}}},
      {"the saver stopping on input turns the outputs on",
       offAfterMinute,
       {{idleAt(0), {start}}, {timeAt(60000), {off}}, {endedAt(61000, SaverEnd::byInput), {on}}}},
      {"a stop during a saver ends it, then the daemon, the outputs on",
       offAfterMinute,
       {{idleAt(0), {start}},
        {timeAt(60000), {off}},
        {stopAt(61000), {stop}},
        {idleAt(61001), {}},
        {endedAt(61002, SaverEnd::stopped), {on, finish}}}},
      {"a stop with no saver ends at once; a second stop adds nothing",
       plain,
       {{stopAt(0), {finish}}, {stopAt(1), {}}, {idleAt(2), {}}}},
      {"idle again while the saver stops starts the next one once it has ended",
       plain,
       {{idleAt(0), {start}},
        {activeAt(10), {stop}},
        {idleAt(20), {}},
        {endedAt(30, SaverEnd::stopped), {start}}}},
      {"a saver that fails after a stop is reported, not started again",
       plain,
       {{idleAt(0), {start}},
        {activeAt(10), {stop}},
        {endedAt(30, SaverEnd::failed), {report("the saver ended with status 1"), lights}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case, so that no pause, deadline or stop request carries over from
    // the last.
    IdleMachine machine(c.times);
    size_t index = 0;
    for (const auto& [step, expected] : c.steps) {
      // Steps are numbered from 0, so "step 3" in a failure is the fourth pair of its case.
      SCOPED_TRACE("step " + std::to_string(index++));
      // A mismatch does not end the case. The machine may be in another state from there on, so
      // the first failing step is the one to read.
      EXPECT_EQ(step(machine), expected);
    }
  }
}

TEST(IdleMachine, NamesTheNextTimeItWaitsFor) {
  IdleMachine machine(offAfterMinute);
  // With no saver running there is nothing to time, and the deadline is empty rather than zero.
  EXPECT_FALSE(machine.nextDeadline());
  machine.desktopIdle(Millis(1000));
  // The saver started at 1000, and the outputs go off 60000 ms later.
  EXPECT_EQ(machine.nextDeadline(), Millis(61000));
  machine.desktopActive(Millis(2000));
  // The stop at 2000 replaces the outputs' deadline with the one for the kill, 5000 ms later.
  EXPECT_EQ(machine.nextDeadline(), Millis(7000));
  machine.saverEnded(Millis(2500), SaverEnd::stopped, "");
  // The saver ended in time, so the kill's deadline must go with it; one left behind would wake
  // the loop for nothing.
  EXPECT_FALSE(machine.nextDeadline());
}

}  // namespace
