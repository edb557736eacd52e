// The pacing thread: the drawing thread runs at regular priority for 100 ms and at
// idle-time priority for 400 ms, over and over, until the saver stops.
#include "frame_internal.h"

namespace frame {
namespace {

bool pacingStopRequested() {
  return readShared(frameState.pacingStop) != 0;
}

void setDrawingPriority(ULONG priorityClass) {
  DosSetPriority(PRTYS_THREAD, priorityClass, 0, frameState.drawingThreadId);
}

}  // namespace

void pacingLoop(ULONG) {
  DosSetPriority(PRTYS_THREAD, PRTYC_TIMECRITICAL, 0, 0);
  while (!pacingStopRequested()) {
    setDrawingPriority(PRTYC_REGULAR);
    DosSleep(100);
    setDrawingPriority(PRTYC_IDLETIME);
    for (int slice = 0; slice < 4; ++slice) {
      if (pacingStopRequested()) return;
      DosSleep(100);
    }
  }
}

}  // namespace frame
