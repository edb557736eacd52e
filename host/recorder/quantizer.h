// A median-cut colour quantizer: deterministic and single-threaded, so that a GIF
// palette depends on nothing but the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// At most `maxColours` colours (0x00RRGGBB) that stand for `pels`, leaving out the
// colours of `fixed` (which the palette holds anyway). A picture with few enough
// colours gets them exactly.
std::vector<uint32_t> quantizeColours(const std::vector<uint32_t>& pels, size_t maxColours,
                                      const std::vector<uint32_t>& fixed);

}  // namespace host
