// run's own nice value: raised to the floor asked for, never lowered. Each case runs in
// a child process, since an unprivileged process cannot take a raised value back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "nice_value.h"

namespace {

int niceNow() {
  return getpriority(PRIO_PROCESS, 0);
}

// Exits with the nice value the process ends up with, after starting from `start`.
[[noreturn]] void exitWithNiceAfter(int start, int floor) {
  if (setpriority(PRIO_PROCESS, 0, start) != 0) std::_Exit(100);
  std::string error;
  if (!host::niceAtLeast(floor, error)) std::_Exit(101);
  std::_Exit(niceNow());
}

TEST(NiceValue, RaisedToTheFloorButNeverLowered) {
  if (niceNow() > 3) GTEST_SKIP() << "the test process already runs at nice " << niceNow();
  struct Case {
    int start;
    int floor;
    int expected;
  };
  for (const Case c : {Case{3, 10, 10}, Case{12, 10, 12}, Case{10, 10, 10}, Case{3, 19, 19}}) {
    EXPECT_EXIT(exitWithNiceAfter(c.start, c.floor), ::testing::ExitedWithCode(c.expected), "")
        << "from " << c.start << " with floor " << c.floor;
  }
}

}  // namespace
