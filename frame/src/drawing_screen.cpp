// What the drawing threads of the line and star modules share.
#include <algorithm>
#include <cstdlib>

#include "frame/frame.h"

namespace frame {

Screen drawingScreen() {
  return {frameState.presentationSpace, std::max<LONG>(frameState.screenWidth, 1),
          std::max<LONG>(frameState.screenHeight, 1)};
}

int randomValue() {
  return std::rand();
}

}  // namespace frame
