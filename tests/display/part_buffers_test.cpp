// What a Wayland surface's two buffers hold and what the compositor is told: each
// buffer ends up as the screen's part, and the damage covers every pel that differs
// from the buffer shown before, no matter which buffer is filled.
#include "display/part_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/damage_cover.h"
#include "display/tile_set.h"
#include "dormivue/graphics.h"
#include "dormivue/host/screen.h"
#include "dormivue/window.h"

namespace {

using host::display::bandedRectangles;
using host::display::coverWithBandedRectangles;
using host::display::coverWithBoxes;
using host::display::PartBuffers;
using host::display::PelArea;
using host::display::TileSet;

bool contains(const PelArea& box, const PelArea& area) {
  return area.left >= box.left && area.top >= box.top &&
         area.left + area.columns <= box.left + box.columns &&
         area.top + area.rows <= box.top + box.rows;
}

bool covered(const std::vector<PelArea>& boxes, const PelArea& area) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const PelArea& box) { return contains(box, area); });
}

std::vector<PelArea> runsOf(const TileSet& set) {
  std::vector<PelArea> runs;
  set.eachRun([&](const PelArea& run) { runs.push_back(run); });
  return runs;
}

TEST(TileSet, GivesTheRunsOfEachTileRowClippedToTheImage) {
  TileSet set;
  set.reset(300, 10);               // 75 tiles a row: two words; the last tile row is half a tile
  set.add(PelArea{5, 1, 2, 1});     // inside one tile
  set.add(PelArea{248, 0, 20, 2});  // tiles 62-66: across the first word's end
  set.add(PelArea{296, 9, 10, 5});  // the last tile, reaching past the image
  set.add(PelArea{-8, -8, 4, 4});   // off the image: nothing
  const std::vector<PelArea> expected{{4, 0, 4, 4}, {248, 0, 20, 4}, {296, 8, 4, 2}};
  EXPECT_EQ(runsOf(set), expected);
  // The runs of one set that are in, or out of, another.
  TileSet other;
  other.reset(300, 10);
  other.add(PelArea{256, 0, 4, 4});
  std::vector<PelArea> in;
  std::vector<PelArea> out;
  TileSet::eachRun(
      set, other, [](uint64_t, uint64_t b) { return b; },
      [&](const PelArea& run) { in.push_back(run); });
  TileSet::eachRun(
      set, other, [](uint64_t, uint64_t b) { return ~b; },
      [&](const PelArea& run) { out.push_back(run); });
  EXPECT_EQ(in, (std::vector<PelArea>{{256, 0, 4, 4}}));
  const std::vector<PelArea> rest{{4, 0, 4, 4}, {248, 0, 8, 4}, {260, 0, 8, 4}, {296, 8, 4, 2}};
  EXPECT_EQ(out, rest);
  set.addAll();
  EXPECT_EQ(runsOf(set).size(), 3u) << "one run a tile row";
  set.clear();
  EXPECT_TRUE(runsOf(set).empty());
}

TEST(DamageCover, FewBoxesThatCoverEveryAreaAndKeepFarClustersApart) {
  // Two diagonal lines of small areas far apart, as a line trail leaves them.
  std::vector<PelArea> areas;
  for (int32_t i = 0; i < 40; ++i) {
    areas.push_back({100 + 4 * i, 50 + 4 * i, 4, 4});
    areas.push_back({1500 - 4 * i, 900 - 4 * i, 8, 4});
  }
  areas.push_back({7, 7, 0, 5});  // empty: dropped
  const auto boxes = coverWithBoxes(areas, 6);
  EXPECT_EQ(boxes.size(), 6u);
  for (const PelArea& a : areas) {
    if (a.columns > 0) {
      EXPECT_TRUE(covered(boxes, a)) << a.left << "," << a.top;
    }
  }
  int64_t pels = 0;
  for (const PelArea& b : boxes) pels += int64_t{b.columns} * b.rows;
  // One box around both lines would hold 1.3 million pels; a box a line, 50,000.
  EXPECT_LT(pels, 50'000);
  // Few enough already: as they are.
  const std::vector<PelArea> few{{0, 0, 4, 4}, {500, 500, 4, 4}};
  EXPECT_EQ(coverWithBoxes(few, 2), few);
  EXPECT_EQ(coverWithBoxes(few, 1), (std::vector<PelArea>{{0, 0, 504, 504}}));
}

TEST(DamageCover, RectanglesCountedAsABandedRegionHoldsThem) {
  struct Case {
    const char* what;
    std::vector<PelArea> boxes;
    size_t rectangles;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"an empty box", {{5, 5, 0, 4}}, 0},
      {"one box", {{0, 0, 10, 10}}, 1},
      {"side by side in the same rows", {{0, 0, 10, 10}, {20, 0, 10, 10}}, 2},
      {"touching in the same rows: one span", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 1},
      {"stacked with the same columns: one band", {{0, 0, 10, 10}, {0, 10, 10, 5}}, 1},
      {"the same columns with rows between", {{0, 0, 10, 10}, {0, 12, 10, 5}}, 2},
      {"one inside the other", {{0, 0, 10, 10}, {2, 2, 4, 4}}, 1},
      // Rows 0-5 hold the first, 5-10 both, 10-15 the second.
      {"overlapping in part of their rows", {{0, 0, 10, 10}, {20, 5, 10, 10}}, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(bandedRectangles(c.boxes), c.rectangles) << c.what;
}

TEST(DamageCover, BoxesWhoseRowsCutEachOtherAreJoinedUntilTheRegionIsFewRectangles) {
  // A staircase: each box shares half its rows with the next, so twenty boxes would
  // band into some forty rectangles.
  std::vector<PelArea> areas;
  for (int32_t i = 0; i < 30; ++i) areas.push_back({60 * i, 4 * i, 4, 8});
  ASSERT_GT(bandedRectangles(coverWithBoxes(areas, 20)), 20u);
  const auto boxes = coverWithBandedRectangles(areas, 20);
  EXPECT_LE(bandedRectangles(boxes), 20u);
  for (const PelArea& a : areas) EXPECT_TRUE(covered(boxes, a)) << a.left << "," << a.top;
  int64_t pels = 0;
  for (const PelArea& b : boxes) pels += int64_t{b.columns} * b.rows;
  // Their bounding box holds 1740 x 124 = 215,760 pels.
  EXPECT_LT(pels, 100'000);
}

// A 64 x 48 screen whose part from (8, 4), 40 x 32 pels, two buffers show.
class PartBuffersTest : public ::testing::Test {
 protected:
  static constexpr int32_t width = 64;
  static constexpr int32_t height = 48;
  static constexpr PelArea part{8, 4, 40, 32};

  void SetUp() override {
    ASSERT_TRUE(dv::setScreenSize(width, height));
    hps_ = dv::openScreenPresentationSpace();
    ASSERT_NE(hps_, 0u);
    fill({0, 0, width, height}, CLR_BLACK);
    dv::takeDirtyRects();
    for (auto& b : pels_) b.assign(static_cast<size_t>(part.columns) * part.rows, 0x123456);
    buffers_.place(part, width, height, {pels_[0].data(), pels_[1].data()});
  }
  void TearDown() override { dv::closeScreenPresentationSpace(hps_); }

  // Platform coordinates: y up.
  void fill(const RECTL& rect, LONG colour) { WinFillRect(hps_, &rect, colour); }

  // Fills the buffer with the screen's changes and marks it shown; the damage.
  std::vector<PelArea> show(int index) {
    buffers_.add(dv::takeDirtyRects());
    const auto damage = buffers_.fill(index);
    buffers_.shown(index);
    return damage;
  }

  // The buffer holds the screen's part, pel for pel (the unused byte aside).
  void expectHoldsTheScreen(int index) {
    std::vector<uint32_t> screen(pels_[index].size());
    dv::copyScreenRect(RECTL{part.left, height - part.top - part.rows, part.left + part.columns,
                             height - part.top},
                       screen.data(), part.columns);
    for (size_t i = 0; i < screen.size(); ++i) {
      ASSERT_EQ(pels_[index][i] & 0xFFFFFF, screen[i])
          << "buffer " << index << " at " << i % part.columns << "," << i / part.columns;
    }
  }

  HPS hps_ = 0;
  std::vector<uint32_t> pels_[PartBuffers::count];
  PartBuffers buffers_;
};

int64_t pelsOf(const std::vector<PelArea>& areas) {
  int64_t pels = 0;
  for (const PelArea& a : areas) pels += int64_t{a.columns} * a.rows;
  return pels;
}

// A white box at (12, 8) of the part, 8 x 8 pels: the screen's (20, 12), y down.
constexpr RECTL box{20, 28, 28, 36};
const std::vector<PelArea> boxTiles{{12, 8, 8, 4}, {12, 12, 8, 4}};

TEST_F(PartBuffersTest, EachFillHoldsTheScreenAndTellsOnlyWhatDiffersFromTheLastShown) {
  // Nothing shown yet: all of it.
  const auto first = show(0);
  EXPECT_EQ(pelsOf(first), int64_t{part.columns} * part.rows);
  for (const PelArea& a : first) EXPECT_TRUE(contains({0, 0, part.columns, part.rows}, a));
  expectHoldsTheScreen(0);
  // The other buffer lacked everything; the compositor is told of the box alone.
  fill(box, CLR_WHITE);
  EXPECT_EQ(show(1), boxTiles);
  expectHoldsTheScreen(1);
  // Erased: the box again, against the white that the shown buffer holds.
  fill(box, CLR_BLACK);
  EXPECT_EQ(show(0), boxTiles);
  expectHoldsTheScreen(0);
  // Black drawn where the shown buffer is black: this one turns black there too, and
  // nothing differs.
  fill(box, CLR_BLACK);
  EXPECT_TRUE(show(1).empty());
  expectHoldsTheScreen(1);
  fill(box, CLR_BLACK);
  EXPECT_TRUE(show(0).empty());
  expectHoldsTheScreen(0);
}

// A compositor that copies each buffer at once and releases it lets the client fill the
// shown one again: what turned black must still be told.
TEST_F(PartBuffersTest, TheShownBufferFilledAgainTellsWhatTurnedBlack) {
  show(0);
  const bool both[PartBuffers::count] = {true, true};
  EXPECT_EQ(buffers_.leastBehind(both), 0) << "the one shown lacks least";
  const bool onlySecond[PartBuffers::count] = {false, true};
  EXPECT_EQ(buffers_.leastBehind(onlySecond), 1);
  const bool none[PartBuffers::count] = {false, false};
  EXPECT_EQ(buffers_.leastBehind(none), -1);
  fill(box, CLR_WHITE);
  EXPECT_EQ(show(0), boxTiles);
  fill(box, CLR_BLACK);
  EXPECT_EQ(show(0), boxTiles);
  expectHoldsTheScreen(0);
  // A change off the part is nobody's.
  fill({0, 0, 4, 4}, CLR_WHITE);
  buffers_.add(dv::takeDirtyRects());
  EXPECT_FALSE(buffers_.unshown());
  buffers_.owesWholePart();
  EXPECT_TRUE(buffers_.unshown());
  EXPECT_EQ(pelsOf(show(1)), int64_t{part.columns} * part.rows);
  expectHoldsTheScreen(1);
}

}  // namespace
