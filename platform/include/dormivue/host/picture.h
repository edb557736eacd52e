// A picture as the host hands it to the platform and takes it back: desktops, frames,
// captures.
#pragma once

#include <cstdint>
#include <vector>

namespace dv {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, row 0 at the top
};

}  // namespace dv
