// A message posted by one thread wakes another blocked in WinGetMsg, in both modes.
#include "platform_thread.h"
#include "virtual_time_fixture.h"

namespace {

MRESULT objectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class CrossThreadQueue : public ::testing::TestWithParam<dv::ClockMode> {
 protected:
  // The mode is chosen before the reset, so the reset runs under the clock that the test will use.
  void SetUp() override {
    ASSERT_TRUE(dv::setClockMode(GetParam()));
    ASSERT_TRUE(dv::resetPlatform());
  }
  // The clock mode is process-wide, so it goes back to real time for whichever suite runs next.
  void TearDown() override { dv::setClockMode(dv::ClockMode::real); }
};

TEST_P(CrossThreadQueue, PostWakesTheBlockedReceiver) {
  const HAB hab = WinInitialize(0);
  ASSERT_NE(WinCreateMsgQueue(hab, 0), 0u);
  ASSERT_EQ(WinRegisterClass(hab, "QueueTest", objectProc, 0, 0), TRUE);
  const HWND window = WinCreateWindow(HWND_OBJECT, "QueueTest", nullptr, 0, 0, 0, 0, 0, HWND_OBJECT,
                                      HWND_BOTTOM, 1, nullptr, nullptr);
  ASSERT_NE(window, 0u);
  // The sleep gives the receiver time to block in WinGetMsg before anything is posted, which makes
  // this a test of waking rather than of finding a message already queued. Under virtual time it
  // also fixes the time stamp at exactly 5.
  auto poster = [window] {
    DosSleep(5);
    WinPostMsg(window, WM_USER, MPFROMLONG(42), nullptr);
    WinPostMsg(window, WM_QUIT, nullptr, nullptr);
  };
  const TID t = spawn(poster);
  QMSG message;
  ASSERT_EQ(WinGetMsg(hab, &message, 0, 0, 0), TRUE);
  EXPECT_EQ(message.msg, WM_USER);
  EXPECT_EQ(LONGFROMMP(message.mp1), 42);
  EXPECT_EQ(message.hwnd, window);
  if (GetParam() == dv::ClockMode::virtualTime) {
    // The receiver blocked well within the first millisecond; the poster slept 5 ms.
    EXPECT_EQ(message.time, 5u);
  }
  // WM_QUIT was posted second, so it is still queued after WM_USER is taken, and WinGetMsg reports
  // it by returning FALSE.
  EXPECT_EQ(WinGetMsg(hab, &message, 0, 0, 0), FALSE);
  // Joining the poster first ensures that it has finished with the window handle before the window
  // is destroyed.
  EXPECT_EQ(waitFor(t), NO_ERROR);
  WinDestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(BothClocks, CrossThreadQueue,
                         ::testing::Values(dv::ClockMode::real, dv::ClockMode::virtualTime),
                         [](const auto& info) {
                           return info.param == dv::ClockMode::real ? "real" : "virtual";
                         });

}  // namespace
