// What a Wayland surface's two buffers hold and what the compositor is told: each
// buffer ends up as the screen's part, and the damage covers every pel that differs
// from the buffer shown before, no matter which buffer is filled.
#include "display/part_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dormivue/graphics.h"
#include "dormivue/host/screen.h"
#include "dormivue/window.h"
#include "pel_areas.h"

namespace {

using dvtest::contains;
using dvtest::pelsOf;
using host::display::PartBuffers;
using host::display::PelArea;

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
