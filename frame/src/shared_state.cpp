// The module and frame state, and the words that the threads share.
#include "frame_internal.h"

namespace frame {

ModuleState moduleState;
FrameState frameState;

bool stopRequested() {
  // A drawing loop that never sleeps still reaches a switch point of the virtual clock.
  DvCallPoint();
  return readShared(frameState.stopRequested) != 0;
}

void requestStop() {
  writeShared(frameState.stopRequested, ULONG{1});
}

bool pacingRequested() {
  return readShared(frameState.pacingRequested) != 0;
}

HAB anchorBlock() {
  return readShared(moduleState.anchorBlock);
}

}  // namespace frame
