// The desktop's colours for the GIF palette: deterministic, and exact where it can be.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "recorder/palette.h"
#include "recorder/quantizer.h"

namespace {

// A picture full of colours, from a fixed generator so that every run sees the same.
std::vector<uint32_t> noisyPicture(size_t pels, uint32_t seed) {
  std::vector<uint32_t> picture(pels);
  uint32_t state = seed;
  for (uint32_t& pel : picture) {
    state = state * 1664525u + 1013904223u;
    pel = (state >> 8) & 0xFFFFFF;
  }
  return picture;
}

TEST(Quantizer, GivesTheSameColoursWhateverTheOrderOfThePels) {
  std::vector<uint32_t> picture = noisyPicture(100000, 7);
  const auto first = host::quantizeColours(picture, 240, host::tableColours());
  EXPECT_EQ(first, host::quantizeColours(picture, 240, host::tableColours()));
  std::reverse(picture.begin(), picture.end());
  std::rotate(picture.begin(), picture.begin() + 12345, picture.end());
  EXPECT_EQ(first, host::quantizeColours(picture, 240, host::tableColours()));
  EXPECT_EQ(first.size(), 240u);
}

TEST(Quantizer, KeepsTheColoursOfAPictureThatHasFewEnough) {
  std::vector<uint32_t> picture;
  for (uint32_t i = 0; i < 200; ++i) picture.insert(picture.end(), i + 1, 0x010203 * (i + 1));
  picture.insert(picture.end(), 50, 0xFF0000);  // a table colour: not taken again
  const auto colours = host::quantizeColours(picture, 240, host::tableColours());
  ASSERT_EQ(colours.size(), 200u);
  const std::set<uint32_t> taken(colours.begin(), colours.end());
  for (uint32_t i = 0; i < 200; ++i) EXPECT_TRUE(taken.count(0x010203 * (i + 1))) << i;
  EXPECT_FALSE(taken.count(0xFF0000));
}

TEST(Quantizer, ServesTwoColourAreasWithTheirOwnColours) {
  // Half dark blue-grey, half light sand, with a little noise around each.
  std::vector<uint32_t> picture;
  for (uint32_t i = 0; i < 5000; ++i) {
    picture.push_back(0x203040 + (i % 5) * 0x010101);
    picture.push_back(0xD0C090 + (i % 7) * 0x010101);
  }
  const auto colours = host::quantizeColours(picture, 2, {});
  ASSERT_EQ(colours.size(), 2u);
  const auto [dark, light] = std::minmax(colours[0], colours[1]);
  EXPECT_EQ(dark & 0xF0F0F0, 0x203040u);
  EXPECT_EQ(light & 0xF0F0F0, 0xD0C090u);
}

TEST(Palette, MapsEveryTableColourToItsOwnEntry) {
  host::ColourMapper mapper(host::buildPalette(noisyPicture(20000, 3)));
  const auto& table = host::tableColours();
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(mapper.indexOf(table[i]), i);
  EXPECT_EQ(mapper.palette().size(), host::paletteSize);
}

}  // namespace
