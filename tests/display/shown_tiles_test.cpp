// What the X presenter remembers of the window: only tiles it has sent all black count,
// so that an area may be left out only where the window already shows it black.
#include "display/shown_tiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::display::ShownTiles;

// A 10 x 6 image (its last tile column and row are partial), black but for one pel.
struct Image {
  static constexpr int32_t width = 10;
  static constexpr int32_t height = 6;
  static constexpr size_t stride = 12;  // wider than the image, as an X image may be
  std::vector<uint32_t> pels = std::vector<uint32_t>(stride * height, 0);
  void set(int32_t x, int32_t y, uint32_t rgb) { pels[static_cast<size_t>(y) * stride + x] = rgb; }
};

TEST(ShownTiles, OnlyTilesSentAllBlackCountAsShownBlack) {
  Image image;
  image.set(5, 1, 0xFFFFFF);    // in the tile of columns 4-7, rows 0-3
  image.set(11, 2, 0xFFFFFF);   // past the image's width: never looked at
  image.set(9, 5, 0xFF000000);  // a top byte only: still black
  ShownTiles shown;
  shown.forget(Image::width, Image::height);
  const ShownTiles::Area all{0, 0, Image::width, Image::height};
  EXPECT_FALSE(shown.shownBlack(all)) << "nothing is known before a send";
  shown.noteSent(image.pels.data(), Image::stride, all);
  const struct {
    ShownTiles::Area area;
    bool black;
  } cases[] = {
      {{0, 0, 4, 4}, true},   {{1, 1, 2, 2}, true},  // inside a black tile
      {{4, 0, 1, 1}, false},   // a black pel of the tile that holds the white one
      {{3, 0, 2, 1}, false},   // reaches into that tile
      {{8, 4, 2, 2}, true},    // the partial corner tile
      {{0, 4, 10, 2}, true},   // the partial bottom row of tiles
      {{-5, -5, 4, 4}, true},  // off the image: nothing to send
      {all, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown.shownBlack(c.area), c.black)
        << c.area.left << "," << c.area.top << " " << c.area.columns << "x" << c.area.rows;
  }
  // Sending the tile again once it is black makes it known black; sending a star into
  // a black tile makes it unknown again.
  image.set(5, 1, 0);
  shown.noteSent(image.pels.data(), Image::stride, {5, 1, 1, 1});
  EXPECT_TRUE(shown.shownBlack(all));
  image.set(2, 5, 0x0000FF);
  shown.noteSent(image.pels.data(), Image::stride, {2, 5, 1, 1});
  EXPECT_FALSE(shown.shownBlack({0, 4, 4, 2}));
  EXPECT_TRUE(shown.shownBlack({4, 4, 6, 2}));
  shown.forget(Image::width, Image::height);
  EXPECT_FALSE(shown.shownBlack({0, 0, 4, 4})) << "an exposure forgets what was shown";
}

// Tiles copied whole from another image are known as that image's are, black or not,
// and the tiles outside the copy keep what they were.
TEST(ShownTiles, CopiedTilesAreKnownAsInTheImageTheyCameFrom) {
  Image from;
  from.set(1, 1, 0xFFFFFF);  // the first tile is not black there
  from.set(9, 1, 0xFFFFFF);  // nor the third, which is not copied
  ShownTiles source;
  source.forget(Image::width, Image::height);
  const ShownTiles::Area all{0, 0, Image::width, Image::height};
  source.noteSent(from.pels.data(), Image::stride, all);
  Image to;
  to.set(5, 1, 0xFFFFFF);  // the second tile is not black here
  ShownTiles copy;
  copy.forget(Image::width, Image::height);
  copy.noteSent(to.pels.data(), Image::stride, all);
  copy.noteCopied(source, {0, 0, 8, 4});
  EXPECT_FALSE(copy.shownBlack({0, 0, 4, 4})) << "not black where it came from";
  EXPECT_TRUE(copy.shownBlack({4, 0, 4, 4})) << "black where it came from";
  EXPECT_TRUE(copy.shownBlack({8, 0, 2, 6})) << "not copied: as it was";
}

}  // namespace
