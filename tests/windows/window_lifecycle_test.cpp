// Creating and destroying windows: WM_CREATE and WM_DESTROY, failures, children.
#include <thread>

#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "recording_window.h"

namespace {

using Lifecycle = WindowTest;

// The procedure sends its own window a message while WM_CREATE is still being handled. The answer
// 7 shows that the handle already works at that point, and the recorded order shows WM_USER
// arriving after WM_CREATE.
TEST_F(Lifecycle, WmCreateArrivesDuringTheCallWithTheNewHandle) {
  HWND seenInCreate = 0;
  MRESULT sentDuringCreate = nullptr;
  RecordingWindow::answer = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) -> MRESULT {
    if (msg == WM_CREATE) {
      seenInCreate = hwnd;
      // The window is usable before WinCreateWindow returns.
      sentDuringCreate = WinSendMsg(hwnd, WM_USER, nullptr, nullptr);
    }
    return msg == WM_USER ? MRFROMLONG(7) : nullptr;
  };
  const HWND hwnd = create();
  ASSERT_NE(hwnd, 0u);
  // HWND_BOTTOM serves as the upper end of the reserved handle values, so a real window must lie
  // above it.
  EXPECT_GT(hwnd, HWND_BOTTOM);
  EXPECT_EQ(seenInCreate, hwnd);
  EXPECT_EQ(LONGFROMMR(sentDuringCreate), 7);
  EXPECT_EQ(RecordingWindow::messagesTo(hwnd), (std::vector<ULONG>{WM_CREATE, WM_USER}));
  EXPECT_TRUE(WinDestroyWindow(hwnd));
}

TEST_F(Lifecycle, HandlesAreDistinctAndAvoidTheReservedOnes) {
  const HWND first = create();
  const HWND second = create();
  EXPECT_GT(first, HWND_BOTTOM);
  EXPECT_GT(second, HWND_BOTTOM);
  EXPECT_NE(first, second);
  WinDestroyWindow(first);
  WinDestroyWindow(second);
}

// Each case must yield handle 0, and the messages recorded tell how far creation got: an unknown
// class or an injected fault stops it before the procedure is called at all.
TEST_F(Lifecycle, CreationFailsAndReturnsZero) {
  struct Case {
    const char* what;
    const char* className;
    bool injectFault;
    bool refuseCreate;
    std::vector<ULONG> expectedMessages;
  };
  const Case cases[] = {
      {"unknown class", "NoSuchClass", false, false, {}},
      {"injected fault", className, true, false, {}},
      // A refused creation is still destroyed, so the procedure can undo its WM_CREATE.
      {"WM_CREATE refuses", className, false, true, {WM_CREATE, WM_DESTROY}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The record is shared by all cases, so it is emptied to keep one case's messages out of the
    // next comparison.
    RecordingWindow::delivered.clear();
    if (c.injectFault) dv::injectFault(dv::Fault::windowCreate);
    RecordingWindow::answer = [&](HWND, ULONG msg, MPARAM, MPARAM) -> MRESULT {
      // A nonzero answer to WM_CREATE refuses the window; null lets creation go on.
      return msg == WM_CREATE && c.refuseCreate ? MRFROMLONG(TRUE) : nullptr;
    };
    const HWND hwnd = WinCreateWindow(HWND_DESKTOP, c.className, nullptr, 0, 0, 0, 10, 10,
                                      HWND_DESKTOP, HWND_TOP, 0, nullptr, nullptr);
    EXPECT_EQ(hwnd, 0u);
    std::vector<ULONG> messages;
    for (const auto& d : RecordingWindow::delivered) messages.push_back(d.msg);
    EXPECT_EQ(messages, c.expectedMessages);
  }
  // The fault was consumed: the next creation succeeds.
  RecordingWindow::answer = nullptr;
  const HWND hwnd = create();
  EXPECT_NE(hwnd, 0u);
  WinDestroyWindow(hwnd);
}

// The queue made for the fixture belongs to the test's own thread, so a new thread starts without
// one. The handle starts at 1 so that the final 0 must have come from create, and the join makes
// it safe to read.
TEST_F(Lifecycle, ThreadWithoutMessageQueueCannotCreate) {
  HWND hwnd = 1;
  std::thread([&] { hwnd = create(); }).join();
  EXPECT_EQ(hwnd, 0u);
  EXPECT_TRUE(RecordingWindow::delivered.empty());
}

// Destroying the window again from within its own WM_DESTROY must return FALSE and must not send a
// second WM_DESTROY. The flag starts as TRUE, so it also shows that the nested call took place.
TEST_F(Lifecycle, DestroySendsWmDestroyOnceAndForgetsTheWindow) {
  BOOL nested = TRUE;
  RecordingWindow::answer = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) -> MRESULT {
    if (msg == WM_DESTROY) nested = WinDestroyWindow(hwnd);
    return nullptr;
  };
  const HWND hwnd = create();
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(WinDestroyWindow(hwnd), TRUE);
  EXPECT_EQ(nested, FALSE);
  EXPECT_EQ(WinDestroyWindow(hwnd), FALSE);
  // A null result alone would prove little, since the procedure answers null to everything; the
  // message list below shows that WM_USER never reached it.
  EXPECT_EQ(WinSendMsg(hwnd, WM_USER, nullptr, nullptr), nullptr);
  EXPECT_EQ(RecordingWindow::messagesTo(hwnd), (std::vector<ULONG>{WM_CREATE, WM_DESTROY}));
  EXPECT_EQ(WinDestroyWindow(12345), FALSE);
}

// An id is looked up among the direct children of the given window, so the desktop does not find
// 42, which sits one level further down.
TEST_F(Lifecycle, ChildrenAreFoundByIdAndDestroyedWithTheirParent) {
  const HWND parent = create();
  const HWND child = create(parent, 42);
  ASSERT_NE(child, 0u);
  EXPECT_EQ(WinWindowFromID(parent, 42), child);
  EXPECT_EQ(WinWindowFromID(parent, 43), 0u);
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 42), 0u);
  EXPECT_EQ(create(9999, 1), 0u) << "an unknown parent";

  // Drops the two WM_CREATE messages, leaving just the WM_DESTROY pair, which must reach the
  // parent before the child.
  RecordingWindow::delivered.clear();
  EXPECT_TRUE(WinDestroyWindow(parent));
  ASSERT_EQ(RecordingWindow::delivered.size(), 2u);
  EXPECT_EQ(RecordingWindow::delivered[0].hwnd, parent);
  EXPECT_EQ(RecordingWindow::delivered[1].hwnd, child);
  EXPECT_EQ(WinWindowFromID(parent, 42), 0u);
}

TEST_F(Lifecycle, ReRegisteringAClassReplacesItsProcedure) {
  // The counter is static because a lambda that converts to a plain function pointer cannot
  // capture a local variable.
  static int replacementCreates = 0;
  const PFNWP replacement = [](HWND, ULONG msg, MPARAM, MPARAM) -> MRESULT {
    if (msg == WM_CREATE) ++replacementCreates;
    return nullptr;
  };
  ASSERT_TRUE(WinRegisterClass(hab, className, replacement, 0, 0));
  const HWND hwnd = create();
  EXPECT_EQ(replacementCreates, 1);
  // The recording procedure received nothing, so the new window uses the replacement alone.
  EXPECT_TRUE(RecordingWindow::delivered.empty());
  WinDestroyWindow(hwnd);
  // Registration needs a name that is neither null nor empty, and a procedure.
  EXPECT_EQ(WinRegisterClass(hab, nullptr, replacement, 0, 0), FALSE);
  EXPECT_EQ(WinRegisterClass(hab, "", replacement, 0, 0), FALSE);
  EXPECT_EQ(WinRegisterClass(hab, "NoProcedure", nullptr, 0, 0), FALSE);
}

TEST_F(Lifecycle, PositionAndTextApplyToKnownWindowsOnly) {
  const HWND hwnd = create();
  const HWND other = create();
  EXPECT_TRUE(WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
  EXPECT_TRUE(WinSetWindowPos(hwnd, other, 0, 0, 0, 0, SWP_ZORDER));
  // A window can be placed behind another one but not behind itself.
  EXPECT_FALSE(WinSetWindowPos(hwnd, hwnd, 0, 0, 0, 0, SWP_ZORDER));
  // Without SWP_ZORDER the 0 given as the window to insert behind does not make the call fail.
  EXPECT_TRUE(WinSetWindowPos(hwnd, 0, 10, 20, 30, 40, SWP_MOVE | SWP_SIZE));
  EXPECT_FALSE(WinSetWindowPos(777, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
  EXPECT_TRUE(WinSetWindowText(hwnd, "text"));
  EXPECT_FALSE(WinSetWindowText(777, "text"));
  WinDestroyWindow(hwnd);
  WinDestroyWindow(other);
}

TEST_F(Lifecycle, ScreenSizeComesFromTheScreen) {
  // Width and height differ, so swapping the two values would be noticed.
  ASSERT_TRUE(dv::setScreenSize(320, 200));
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 320);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 200);
  // An unknown system value reads as 0.
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, 9999), 0);
}

}  // namespace
