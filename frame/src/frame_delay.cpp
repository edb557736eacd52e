// The speed setting's frame delay, and the end of every frame.
#include "frame_internal.h"

namespace frame {

ULONG frameDelay(LONG speed) {
  switch (speed) {
    case 0:
      return 70;
    case 1:
      return 50;
    case 2:
      return 30;
    case 3:
      return 10;
    default:
      return 0;
  }
}

void endFrame(LONG speed) {
  if (!pacingRequested()) DosSleep(1);
  const ULONG delay = frameDelay(speed);
  if (delay != 0) DosSleep(delay);
}

}  // namespace frame
