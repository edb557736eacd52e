// The full-screen saver window, the start of its threads and the stop sequence.
#include "frame_internal.h"

namespace frame {
namespace {

constexpr unsigned drawingStackSize = 32000;
constexpr ULONG pacingStackSize = 1000;

void startDrawingThread() {
  DvSetNextThreadRole("drawing");
  const int tid = _beginthread(moduleDefinition.drawingThread, nullptr, drawingStackSize, nullptr);
  frameState.drawingThreadCreated = tid > 0;
  frameState.drawingThreadId = tid > 0 ? static_cast<TID>(tid) : 0;
}

void startPacingThread() {
  writeShared(frameState.pacingStop, ULONG{0});
  DvSetNextThreadRole("pacing");
  TID tid = 0;
  const APIRET rc = DosCreateThread(&tid, pacingLoop, 0, STACK_COMMITTED, pacingStackSize);
  frameState.pacingThreadCreated = rc == NO_ERROR && tid != 0;
  frameState.pacingThreadId = frameState.pacingThreadCreated ? tid : 0;
}

void onCreate(HWND window) {
  writeShared(frameState.stopRequested, ULONG{0});
  frameState.saverWindow = window;
  frameState.presentationSpace = WinGetPS(window);
  startDrawingThread();
  // Pacing a thread that does not exist would change the priority of whichever
  // thread identifier 0 stands for.
  if (pacingRequested() && frameState.drawingThreadCreated) startPacingThread();
}

void stopPacingThread() {
  writeShared(frameState.pacingStop, ULONG{1});
  if (frameState.pacingThreadCreated) {
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, frameState.pacingThreadId);
  }
  if (frameState.drawingThreadCreated) {
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 0, frameState.drawingThreadId);
  }
  if (frameState.pacingThreadCreated) {
    TID tid = frameState.pacingThreadId;
    DosWaitThread(&tid, DCWW_WAIT);
    frameState.pacingThreadCreated = false;
  }
}

// The result of the last wait; ERROR_INVALID_THREADID when this start left no
// drawing thread to wait for.
APIRET stopDrawingThread() {
  writeShared(frameState.stopRequested, ULONG{1});
  if (!frameState.drawingThreadCreated) return ERROR_INVALID_THREADID;
  TID tid = frameState.drawingThreadId;
  APIRET result = DosWaitThread(&tid, DCWW_NOWAIT);
  if (result == ERROR_THREAD_NOT_TERMINATED) {
    // The pacing thread's last pass may have left it at idle time.
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, PRTYD_MAXIMUM, frameState.drawingThreadId);
    tid = frameState.drawingThreadId;
    result = DosWaitThread(&tid, DCWW_WAIT);
  }
  frameState.drawingThreadCreated = false;
  return result;
}

APIRET stopThreads() {
  if (pacingRequested()) stopPacingThread();
  return stopDrawingThread();
}

}  // namespace

bool saverRunning() {
  return frameState.saverWindow != 0 || frameState.drawingThreadCreated;
}

HWND startSaver(ULONG pacingWord) {
  writeShared(frameState.pacingRequested, pacingWord);
  frameState.screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  frameState.screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  WinRegisterClass(moduleState.anchorBlock, moduleState.moduleTitle, saverWindowProc, 0, 0);
  const HWND window = WinCreateWindow(HWND_DESKTOP, moduleState.moduleTitle, nullptr, WS_VISIBLE, 0,
                                      0, frameState.screenWidth, frameState.screenHeight,
                                      HWND_DESKTOP, HWND_TOP, 0, nullptr, nullptr);
  frameState.saverWindow = window;
  // A creation that failed after WM_CREATE leaves no window to stop later.
  if (window == 0 && frameState.drawingThreadCreated) stopThreads();
  return window;
}

SAVERRESULT stopSaver() {
  const APIRET waitResult = stopThreads();
  if (frameState.saverWindow == 0) return waitResult;
  WinSetWindowPos(frameState.saverWindow, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  const BOOL destroyed = WinDestroyWindow(frameState.saverWindow);
  frameState.saverWindow = 0;
  return destroyed;
}

MRESULT saverWindowProc(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_CREATE:
      onCreate(window);
      return nullptr;
    case WM_DESTROY:
      WinReleasePS(frameState.presentationSpace);
      frameState.presentationSpace = 0;
      return WinDefWindowProc(window, message, mp1, mp2);
    default:
      // The window never draws: the drawing thread owns the screen.
      return WinDefWindowProc(window, message, mp1, mp2);
  }
}

}  // namespace frame
