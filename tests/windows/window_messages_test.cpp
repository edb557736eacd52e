// Messages reaching window procedures, presentation spaces, the alarm.
#include <utility>

#include "dormivue/host/sound.h"
#include "dormivue/inspect.h"
#include "recording_window.h"

namespace {

using Messages = WindowTest;

// The procedure answers WM_USER with the sum of its parameters, so 2 and 3 sent give 5, and 10 and
// 20 dispatched give 30. That proves both parameters arrive and the result travels back by either
// route.
TEST_F(Messages, SendAndDispatchCallTheProcedureWithTheirParameters) {
  RecordingWindow::answer = [](HWND, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
    return msg == WM_USER ? MRFROMLONG(LONGFROMMP(mp1) + LONGFROMMP(mp2)) : nullptr;
  };
  const HWND hwnd = create();
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER, MPFROMLONG(2), MPFROMLONG(3))), 5);

  QMSG qmsg{};
  qmsg.hwnd = hwnd;
  qmsg.msg = WM_USER;
  qmsg.mp1 = MPFROMLONG(10);
  qmsg.mp2 = MPFROMLONG(20);
  EXPECT_EQ(LONGFROMMR(WinDispatchMsg(hab, &qmsg)), 30);
  EXPECT_EQ(RecordingWindow::messagesTo(hwnd), (std::vector<ULONG>{WM_CREATE, WM_USER, WM_USER}));

  // A null message and an unknown window both give a null result.
  EXPECT_EQ(WinDispatchMsg(hab, nullptr), nullptr);
  qmsg.hwnd = 4321;
  EXPECT_EQ(WinDispatchMsg(hab, &qmsg), nullptr);
  EXPECT_EQ(WinSendMsg(4321, WM_USER, nullptr, nullptr), nullptr);
  EXPECT_EQ(WinDefWindowProc(hwnd, WM_PAINT, nullptr, nullptr), nullptr);
  WinDestroyWindow(hwnd);
}

// The space is taken in WM_CREATE and given back in WM_DESTROY, while the window still exists. A
// second release, a release of 0 and a request for a destroyed window must all fail.
TEST_F(Messages, PresentationSpaceIsObtainedAndReleasedOnce) {
  HPS fromCreate = 0;
  RecordingWindow::answer = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) -> MRESULT {
    if (msg == WM_CREATE) fromCreate = WinGetPS(hwnd);
    if (msg == WM_DESTROY) {
      EXPECT_EQ(WinReleasePS(fromCreate), TRUE);
    }
    return nullptr;
  };
  const HWND hwnd = create();
  ASSERT_NE(hwnd, 0u);
  EXPECT_NE(fromCreate, 0u);
  EXPECT_TRUE(WinDestroyWindow(hwnd));
  EXPECT_EQ(WinReleasePS(fromCreate), FALSE) << "released twice";
  EXPECT_EQ(WinReleasePS(0), FALSE);
  EXPECT_EQ(WinGetPS(hwnd), 0u) << "a destroyed window";
}

TEST_F(Messages, DestructionFreesAPresentationSpaceTheProcedureKept) {
  const HWND hwnd = create();
  const HPS hps = WinGetPS(hwnd);
  ASSERT_NE(hps, 0u);
  EXPECT_TRUE(WinDestroyWindow(hwnd));
  // The release fails because destroying the window has already freed the space, although the
  // procedure never gave it back.
  EXPECT_EQ(WinReleasePS(hps), FALSE);
}

TEST_F(Messages, AlarmPlaysItsToneThroughTheSink) {
  std::vector<std::pair<uint32_t, uint32_t>> tones;
  dv::setToneSink([&](uint32_t frequency, uint32_t ms) { tones.emplace_back(frequency, ms); });
  EXPECT_EQ(WinAlarm(HWND_DESKTOP, WA_ERROR), TRUE);
  // An unknown alarm style returns FALSE and plays nothing, which is why exactly one tone is
  // expected below.
  EXPECT_EQ(WinAlarm(HWND_DESKTOP, 99), FALSE);
  // The sink refers to the local vector, so it is removed before that vector goes out of scope.
  dv::setToneSink(nullptr);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_GT(tones[0].first, 0u);
  EXPECT_GT(tones[0].second, 0u);
}

}  // namespace
