// The screen: size, desktop pictures, copies top row first.
#include <algorithm>
#include <vector>

#include "dormivue/host/screen.h"
#include "screen_fixture.h"

namespace {

TEST_F(ScreenTest, ImpossibleSizesAreRefusedAndTheScreenStays) {
  for (const auto& [w, h] :
       {std::pair{0, 10}, std::pair{10, -1}, std::pair{100000, 10}, std::pair{16384, 16384}}) {
    EXPECT_FALSE(dv::setScreenSize(w, h)) << w << "x" << h;
  }
  EXPECT_EQ(dv::screenWidth(), width);
  EXPECT_EQ(dv::screenHeight(), height);
}

// Screens of 2 MiB and more live on large pages, smaller ones on the heap: sizes on both
// sides of that line, and back and forth across it, keep every pel to its corners.
TEST_F(ScreenTest, EverySizeDrawsToItsCornersAcrossResizes) {
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{40, 30}, std::pair{1024, 512},
                             std::pair{1023, 512}, std::pair{1021, 1031}, std::pair{1920, 1080}}) {
    ASSERT_TRUE(dv::setScreenSize(w, h)) << w << "x" << h;
    const RECTL bottomLeft{0, 0, 1, 1};
    const RECTL topRight{w - 1, h - 1, w, h};
    WinFillRect(hps, &bottomLeft, CLR_RED);
    WinFillRect(hps, &topRight, CLR_BLUE);
    EXPECT_EQ(dv::readPixel(0, 0), 0xFF0000u) << w << "x" << h;
    EXPECT_EQ(dv::readPixel(w - 1, h - 1), 0x0000FFu) << w << "x" << h;
  }
  ASSERT_TRUE(dv::setScreenSize(width, height));
}

TEST_F(ScreenTest, BuiltinDesktopIsTheSameEveryTimeAndNotFlat) {
  dv::useBuiltinDesktop();
  EXPECT_EQ(dv::desktopName(), "built-in");
  dv::Picture first;
  dv::copyScreen(first);
  ASSERT_TRUE(dv::setScreenSize(width, height));
  dv::Picture second;
  dv::copyScreen(second);
  EXPECT_EQ(first.rgb, second.rgb);
  std::sort(first.rgb.begin(), first.rgb.end());
  EXPECT_GT(std::unique(first.rgb.begin(), first.rgb.end()) - first.rgb.begin(), 8);
}

// A 2x1 picture on a 40x30 screen is scaled to 60x30 and its middle 40 columns
// shown: the left half of the screen takes the left pel, the right half the right.
TEST_F(ScreenTest, DesktopPictureFillsTheScreenCentred) {
  dv::setDesktopPicture(dv::Picture{2, 1, {0xFF0000, 0x0000FF}}, "halves");
  EXPECT_EQ(dv::desktopName(), "halves");
  for (int32_t y : {0, 29}) {
    EXPECT_EQ(dv::readPixel(0, y), 0xFF0000u);
    EXPECT_EQ(dv::readPixel(19, y), 0xFF0000u);
    EXPECT_EQ(dv::readPixel(20, y), 0x0000FFu);
    EXPECT_EQ(dv::readPixel(39, y), 0x0000FFu);
  }
  dv::setDesktopPicture(dv::Picture{1, 2, {0x00FF00, 0xFFFF00}}, "top and bottom");
  EXPECT_EQ(dv::readPixel(5, 29), 0x00FF00u) << "row 0 of a picture is the top";
  EXPECT_EQ(dv::readPixel(5, 0), 0xFFFF00u);
  dv::useBuiltinDesktop();
}

TEST_F(ScreenTest, UnusablePictureFallsBackToTheBuiltinDesktop) {
  dv::setDesktopPicture(dv::Picture{4, 4, {1, 2, 3}}, "broken");
  EXPECT_EQ(dv::desktopName(), "built-in");
  dv::setDesktopPicture(dv::Picture{-1, 4, {}}, "broken");
  EXPECT_EQ(dv::desktopName(), "built-in");
}

TEST_F(ScreenTest, CopiesComeTopRowFirst) {
  const RECTL bottomLeft{0, 0, 1, 1};
  WinFillRect(hps, &bottomLeft, CLR_RED);
  const RECTL topRight{39, 29, 40, 30};
  WinFillRect(hps, &topRight, CLR_BLUE);

  dv::Picture shot;
  dv::copyScreen(shot);
  ASSERT_EQ(shot.width, width);
  ASSERT_EQ(shot.height, height);
  EXPECT_EQ(shot.rgb[39], 0x0000FFu);
  EXPECT_EQ(shot.rgb[29 * 40], 0xFF0000u);

  // A rectangle reaching past the screen keeps its own layout; outside pels stay as given.
  std::vector<uint32_t> part(4 * 3, 0xABCDEF);
  dv::copyScreenRect(RECTL{38, 28, 42, 31}, part.data(), 4);
  EXPECT_EQ(part[0], 0xABCDEFu);  // row y = 30 lies above the screen
  EXPECT_EQ(part[4 + 1], 0x0000FFu);
  EXPECT_EQ(part[4 + 0], 0u);
  EXPECT_EQ(part[4 + 2], 0xABCDEFu);
}

// A copy asked to be left out where the screen is black is left out only there; the
// others of the same call are made as usual.
TEST_F(ScreenTest, ACopyUnlessBlackIsLeftOutOnlyWhereEveryPelIsBlack) {
  const RECTL all{0, 0, width, height};
  WinFillRect(hps, &all, CLR_BLACK);
  const RECTL star{10, 10, 12, 12};
  WinFillRect(hps, &star, CLR_WHITE);
  constexpr uint32_t untouched = 0xABCDEF;
  std::vector<uint32_t> out(4 * 4 * 4, untouched);
  std::vector<dv::ScreenCopy> copies{
      {RECTL{0, 0, 4, 4}, out.data(), true},            // black: left out
      {RECTL{8, 8, 12, 12}, out.data() + 16, true},     // holds the star: copied
      {RECTL{0, 0, 4, 4}, out.data() + 32, false},      // black, but not asked: copied
      {RECTL{-8, -8, -4, -4}, out.data() + 48, true}};  // off the screen: nothing to copy
  dv::copyScreenRects(copies, 4);
  EXPECT_TRUE(copies[0].leftOut);
  EXPECT_FALSE(copies[1].leftOut);
  EXPECT_FALSE(copies[2].leftOut);
  EXPECT_TRUE(copies[3].leftOut);
  EXPECT_EQ(out[0], untouched);
  EXPECT_EQ(out[16 + 2], 0xFFFFFFu) << "the star's top row is the copy's first";
  EXPECT_EQ(out[32], 0u);
  EXPECT_EQ(out[48], untouched);
}

// Pels lent to the host hold the screen top row first; the drawing goes on there and,
// once they are taken back, in the screen's own memory again, pel for pel the same.
TEST_F(ScreenTest, LentPelsHoldTheScreenTopRowFirstUntilTakenBack) {
  // Lines of every slope and direction, whole rows and parts of rows: what the drawing
  // paths do with a row's place in memory.
  const auto drawFigures = [&] {
    const RECTL wholeRows{0, 3, width, 7};
    WinFillRect(hps, &wholeRows, CLR_RED);
    const RECTL part{5, 20, 9, 29};
    WinFillRect(hps, &part, CLR_BLUE);
    const RECTL corner{39, 29, 40, 30};
    WinFillRect(hps, &corner, CLR_YELLOW);
    for (const auto& [from, to] :
         {std::pair{POINTL{0, 0}, POINTL{39, 29}}, std::pair{POINTL{39, 0}, POINTL{0, 29}},
          std::pair{POINTL{2, 28}, POINTL{30, 25}}, std::pair{POINTL{12, 2}, POINTL{14, 27}},
          std::pair{POINTL{20, 1}, POINTL{20, 28}}}) {
      line(from, to, CLR_GREEN);
    }
  };
  drawFigures();
  dv::Picture drawnAtHome;
  dv::copyScreen(drawnAtHome);
  blank();
  const RECTL mark{1, 0, 2, 1};
  WinFillRect(hps, &mark, CLR_WHITE);
  std::vector<uint32_t> lent(static_cast<size_t>(width) * height, 0xABCDEF);
  EXPECT_FALSE(dv::lendScreenPels(lent.data(), width - 1, height)) << "not the screen's size";
  EXPECT_FALSE(dv::lendScreenPels(nullptr, width, height));
  EXPECT_FALSE(dv::screenPelsLentTo(lent.data()));
  ASSERT_TRUE(dv::lendScreenPels(lent.data(), width, height));
  EXPECT_TRUE(dv::screenPelsLentTo(lent.data()));
  EXPECT_EQ(lent[static_cast<size_t>(height - 1) * width + 1], 0xFFFFFFu) << "moved as it was";
  EXPECT_EQ(lent[0], 0u);
  blank();
  drawFigures();
  EXPECT_EQ(lent, drawnAtHome.rgb);
  dv::Picture drawnLent;
  dv::copyScreen(drawnLent);
  EXPECT_EQ(drawnLent.rgb, drawnAtHome.rgb);
  std::vector<uint32_t> corner(1);
  dv::copyScreenRect(RECTL{width - 1, height - 1, width, height}, corner.data(), 1);
  EXPECT_EQ(corner[0], lent[static_cast<size_t>(width) - 1])
      << "the top right pel, read from the lent rows";
  dv::takeScreenPelsBack(nullptr);  // not lent: nothing
  EXPECT_TRUE(dv::screenPelsLentTo(lent.data()));
  dv::takeScreenPelsBack(lent.data());
  EXPECT_FALSE(dv::screenPelsLentTo(lent.data()));
  std::fill(lent.begin(), lent.end(), 0xABCDEF);
  dv::Picture back;
  dv::copyScreen(back);
  EXPECT_EQ(back.rgb, drawnAtHome.rgb) << "taken back as they were";
  WinFillRect(hps, &mark, CLR_WHITE);
  EXPECT_EQ(lent[static_cast<size_t>(height - 1) * width + 1], 0xABCDEFu) << "no longer drawn into";
  // A new size ends a lending: the screen draws into memory of its own again.
  ASSERT_TRUE(dv::lendScreenPels(lent.data(), width, height));
  ASSERT_TRUE(dv::setScreenSize(width, height));
  EXPECT_FALSE(dv::screenPelsLentTo(lent.data()));
  std::fill(lent.begin(), lent.end(), 0xABCDEF);
  WinFillRect(hps, &mark, CLR_WHITE);
  EXPECT_EQ(dv::readPixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(lent[static_cast<size_t>(height - 1) * width + 1], 0xABCDEFu);
}

// Rows of a desktop of the screen's size go straight on it, the first row at the top,
// lent pels or not; nothing of them is kept for a later repaint.
TEST_F(ScreenTest, DesktopRowsGoOnTheScreenTopRowFirstAndNoPictureIsKept) {
  const std::vector<uint32_t> red(static_cast<size_t>(width) * 2, 0xFFFF0000);  // top byte: dropped
  const std::vector<uint32_t> blue(static_cast<size_t>(width), 0x0000FF);
  EXPECT_FALSE(dv::paintDesktopRows("off", height - 1, 2, red.data())) << "past the bottom";
  EXPECT_FALSE(dv::paintDesktopRows("off", -1, 1, blue.data()));
  EXPECT_FALSE(dv::paintDesktopRows("off", 0, 0, blue.data()));
  EXPECT_EQ(dv::readPixel(0, height - 1), 0u) << "nothing painted";
  ASSERT_TRUE(dv::paintDesktopRows("captured", 0, 2, red.data()));
  EXPECT_EQ(dv::desktopName(), "captured");
  EXPECT_EQ(dv::readPixel(0, height - 1), 0xFF0000u);
  EXPECT_EQ(dv::readPixel(width - 1, height - 2), 0xFF0000u);
  EXPECT_EQ(dv::readPixel(0, height - 3), 0u);
  const auto dirty = dv::takeDirtyRects();
  ASSERT_FALSE(dirty.empty());
  EXPECT_EQ(dirty.front().yTop, height) << "the rows painted are to be shown";
  std::vector<uint32_t> lent(static_cast<size_t>(width) * height, 0);
  ASSERT_TRUE(dv::lendScreenPels(lent.data(), width, height));
  ASSERT_TRUE(dv::paintDesktopRows("captured", height - 1, 1, blue.data()));
  EXPECT_EQ(lent[static_cast<size_t>(height - 1) * width], 0x0000FFu) << "the bottom row";
  dv::takeScreenPelsBack(lent.data());
  // A new size repaints: the built-in desktop, as after releaseDesktopPicture.
  dv::Picture builtin;
  dv::useBuiltinDesktop();
  dv::copyScreen(builtin);
  ASSERT_TRUE(dv::paintDesktopRows("captured", 0, 2, red.data()));
  ASSERT_TRUE(dv::setScreenSize(width, height));
  dv::Picture repainted;
  dv::copyScreen(repainted);
  EXPECT_EQ(repainted.rgb, builtin.rgb);
}

TEST_F(ScreenTest, PresentationSpacesAreSeparate) {
  const HPS other = dv::openScreenPresentationSpace();
  ASSERT_NE(other, hps);
  GpiSetColor(other, CLR_RED);
  line({1, 1}, {1, 1}, CLR_BLUE);
  const POINTL p{2, 2};
  GpiMove(other, &p);
  GpiLine(other, &p);
  EXPECT_EQ(dv::readPixel(1, 1), 0x0000FFu);
  EXPECT_EQ(dv::readPixel(2, 2), 0xFF0000u);
  dv::closeScreenPresentationSpace(other);
  EXPECT_EQ(GpiLine(other, &p), GPI_ERROR);
}

}  // namespace
