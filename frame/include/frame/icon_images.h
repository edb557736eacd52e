// Icon images that more than one module uses.
#pragma once

namespace frame {

// 32 x 32 pels, every one transparent.
extern const char transparentIcon32[32 * 32 + 1];

}  // namespace frame
