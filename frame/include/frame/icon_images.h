// The images of a module's icon.
#pragma once

#include <cstddef>

#include "dormivue/module.h"

namespace frame {

// One square image: side * side pels, row 0 at the top, and its hot spot. Pels of
// any other count stop the build.
template <size_t length>
consteval DvIconImage iconImage(const char (&pels)[length], USHORT hotX, USHORT hotY) {
  USHORT side = 0;
  while (static_cast<size_t>(side * side) < length - 1) ++side;
  if (static_cast<size_t>(side * side) != length - 1) throw "an icon image must be square";
  return {side, side, hotX, hotY, pels};
}

// 32 x 32 pels, every one transparent.
extern const char transparentIcon32[32 * 32 + 1];

}  // namespace frame
