// The default colour table: colour indices to RGB and back.
#pragma once

#include <cstdint>
#include <optional>

#include "dormivue/types.h"

namespace dv::raster {

// The RGB of a colour index; nothing for an index outside the table.
std::optional<uint32_t> colourOfIndex(LONG index);
// The index of an RGB value: the exact entry (CLR_WHITE for #FFFFFF and CLR_BLACK for
// #000000, never their twins CLR_BACKGROUND and CLR_NEUTRAL), else the nearest entry.
LONG indexOfColour(uint32_t rgb);

}  // namespace dv::raster
