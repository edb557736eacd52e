// A picture of the three lock lights, for recordings of a saver that shows nothing
// else: Caps Lock, Scroll Lock and Num Lock from left to right, as round lamps on dark
// grey with the letters C, S and N beneath.
#pragma once

#include <cstdint>

#include "dormivue/host/lights.h"
#include "dormivue/host/picture.h"

namespace host::leds {

constexpr int32_t lightStripWidth = 96;
constexpr int32_t lightStripHeight = 32;

// Lamp colours: green for Caps and Num Lock, amber for Scroll Lock, grey when off.
constexpr uint32_t stripBackground = 0x202020;
constexpr uint32_t lampGreen = 0x30E040;
constexpr uint32_t lampAmber = 0xFFB020;
constexpr uint32_t lampOff = 0x3C3C3C;
constexpr uint32_t stripLetter = 0xC8C8C8;

// Any size of at least 24 x 16 pels; smaller sizes give an empty picture.
dv::Picture drawLightStrip(const dv::LightState& lights, int32_t width = lightStripWidth,
                           int32_t height = lightStripHeight);

}  // namespace host::leds
