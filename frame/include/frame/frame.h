// What the frame offers a module's animation; what the module supplies to the frame is
// in frame/module_definition.h.
#pragma once

#include <atomic>

#include "dormivue/platform.h"
#include "dormivue/saver_protocol.h"
#include "frame/settings_record.h"

#define IDI_MODULE 10001u
#define IDC_SPEED_LABEL 4002u

namespace frame {

// Module state: one copy per process that loads the library.
struct ModuleState {
  HMODULE moduleHandle = 0;
  HAB anchorBlock = 0;
  PCSZ profileApplication = nullptr;
  char moduleTitle[SAVER_TITLE_SIZE] = {};
  bool settingsLoaded = false;
};
extern ModuleState moduleState;

// Frame state of the running saver. The words shared between threads have one
// writer each and are read through readShared/writeShared (relaxed atomics).
struct FrameState {
  LONG screenWidth = 0;
  LONG screenHeight = 0;
  HWND saverWindow = 0;
  HPS presentationSpace = 0;
  ULONG pacingRequested = 0;
  ULONG stopRequested = 0;
  ULONG pacingStop = 0;
  TID drawingThreadId = 0;
  TID pacingThreadId = 0;
  // Whether this start created each thread: a stop waits only on threads it knows to
  // be its own (an identifier of 0 would mean any thread of the process).
  bool drawingThreadCreated = false;
  bool pacingThreadCreated = false;
};
extern FrameState frameState;

template <class T>
T readShared(T& word) {
  return std::atomic_ref<T>(word).load(std::memory_order_relaxed);
}
template <class T>
void writeShared(T& word, T value) {
  std::atomic_ref<T>(word).store(value, std::memory_order_relaxed);
}

// The drawing loop's flag test; counts as a platform call.
bool stopRequested();
// For a drawing thread that must end by itself (tessmap out of memory).
void requestStop();
bool pacingRequested();
// The host's anchor block, for a drawing thread's seed.
HAB anchorBlock();

// What a drawing thread draws on: the saver window's presentation space and the
// screen size, at least one pel each way so that random values can be reduced
// modulo it.
struct Screen {
  HPS ps;
  LONG width;
  LONG height;
};
Screen drawingScreen();
// The C library's generator, which belongs to the module; for the steps that take a
// source of non-negative pseudo-random values.
int randomValue();

// The delay that `speed` selects: 70, 50, 30, 10 ms, else none.
ULONG frameDelay(LONG speed);
// End of a frame: DosSleep(1) without pacing, then the speed's frame delay.
void endFrame(LONG speed);

// Reads one field of the module's record (any 32-bit field of MODULE_SETTINGS).
template <class T>
T setting(T& field) {
  return readShared(field);
}

}  // namespace frame
