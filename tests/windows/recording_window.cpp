/*
 * Messages sent to the test class are appended to a static log and then answered by the test's own
 * function, or by the default procedure when none is set. Both are static because a window
 * procedure is a plain function with no fixture to reach, so SetUp clears them before each test.
 */
#include "recording_window.h"

std::vector<Delivered> RecordingWindow::delivered;
std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM)> RecordingWindow::answer;

MRESULT RecordingWindow::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Recording comes before answering, so messages that the answer itself sends are logged after
  // the one that caused them.
  delivered.push_back(Delivered{hwnd, msg, mp1, mp2});
  return answer ? answer(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<ULONG> RecordingWindow::messagesTo(HWND hwnd) {
  std::vector<ULONG> messages;
  for (const auto& d : delivered) {
    if (d.hwnd == hwnd) messages.push_back(d.msg);
  }
  return messages;
}

void WindowTest::SetUp() {
  RecordingWindow::delivered.clear();
  RecordingWindow::answer = nullptr;
  dv::clearFaults();
  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_NE(hmq, 0u);
  ASSERT_EQ(WinRegisterClass(hab, className, RecordingWindow::procedure, 0, 0), TRUE);
}

void WindowTest::TearDown() {
  // The answer may capture locals of the test body, which are gone by now, so it is dropped before
  // anything is torn down.
  RecordingWindow::answer = nullptr;
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

HWND WindowTest::create(HWND parent, ULONG id) {
  return WinCreateWindow(parent, className, nullptr, WS_VISIBLE, 0, 0, 100, 50, HWND_DESKTOP,
                         HWND_TOP, id, nullptr, nullptr);
}
