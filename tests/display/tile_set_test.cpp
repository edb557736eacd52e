// The tiles a buffer lacks, handed out as runs of each tile row.
#include "display/tile_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::display::PelArea;
using host::display::TileSet;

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

}  // namespace
