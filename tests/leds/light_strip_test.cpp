/*
 * Draws the strip of three lamps with drawLightStrip and checks single pels of the picture: lamp
 * colours at the centres, letters by their shape, and the behaviour at other sizes. The helpers
 * split the picture into three equal cells, in the order caps, scroll, num.
 */
#include "light_strip.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using dv::LightState;
using namespace host::leds;

// Pels are stored row by row. Nothing checks the range here, so tests assert the picture's size
// first.
uint32_t at(const dv::Picture& p, int x, int y) {
  return p.rgb[static_cast<size_t>(y * p.width + x)];
}

// The letter pels of one cell, as a set of positions relative to the cell.
std::set<std::pair<int, int>> letterOf(const dv::Picture& p, int cell) {
  std::set<std::pair<int, int>> pels;
  const int width = p.width / 3;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (at(p, cell * width + x, y) == stripLetter) pels.insert({x, y});
    }
  }
  return pels;
}

TEST(LightStrip, EachLampShowsItsLight) {
  const uint32_t onColour[3] = {lampGreen, lampAmber, lampGreen};
  // Runs through all eight combinations, with bit 0 for caps, bit 1 for scroll and bit 2 for num;
  // 5 lights caps and num.
  for (int bits = 0; bits < 8; ++bits) {
    const LightState lights{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    const dv::Picture p = drawLightStrip(lights);
    ASSERT_EQ(p.width, lightStripWidth);
    ASSERT_EQ(p.height, lightStripHeight);
    ASSERT_EQ(p.rgb.size(), static_cast<size_t>(p.width * p.height));
    const bool on[3] = {lights.caps, lights.scroll, lights.num};
    for (int i = 0; i < 3; ++i) {
      // Lamp centres are at x 16, 48 and 80.
      const int centreX = 32 * i + 16;
      EXPECT_EQ(at(p, centreX, 11), on[i] ? onColour[i] : lampOff)
          << "bits " << bits << " lamp " << i;
    }
    EXPECT_EQ(at(p, 0, 0), stripBackground);
  }
}

TEST(LightStrip, LettersTellTheLampsApart) {
  const dv::Picture p = drawLightStrip(LightState{});
  const auto c = letterOf(p, 0), s = letterOf(p, 1), n = letterOf(p, 2);
  EXPECT_FALSE(c.empty());
  EXPECT_NE(c, s);
  EXPECT_NE(s, n);
  EXPECT_NE(c, n);
  // The letters lie below the lamps.
  for (const auto& [x, y] : c) EXPECT_GT(y, 20);
}

TEST(LightStrip, OtherSizesScaleAndTinyOnesAreEmpty) {
  const dv::Picture big = drawLightStrip(LightState{false, true, false}, 192, 64);
  ASSERT_EQ(big.rgb.size(), 192u * 64u);
  // Twice the scroll lamp's centre of (48, 11), since both sides are doubled.
  EXPECT_EQ(at(big, 96, 22), lampAmber);
  EXPECT_FALSE(letterOf(big, 2).empty());
  EXPECT_TRUE(drawLightStrip(LightState{}, 10, 10).rgb.empty());
  EXPECT_TRUE(drawLightStrip(LightState{}, -5, 40).rgb.empty());
}

}  // namespace
