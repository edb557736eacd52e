// The rules of the star flight: launches, moves, the off-screen test and the order of
// launches.
#include "star_flight_steps.h"

#include <gtest/gtest.h>

#include "scripted_random.h"

namespace space {
namespace {

// Calls the step functions of the star flight directly, with scripted random numbers and no
// screen, so every launch, move, size and limit is checked against exact values. The early tests
// work on single stars; the Field tests call advanceLaunchSlot and then findRelaunch, as at the
// end of a frame, and follow the launch slot through the StarField. On this 640x480 screen the
// centre is (320, 240), on which the expected coordinates rest.
constexpr LONG W = 640;
constexpr LONG H = 480;

TEST(Launch, StartsInTheMiddleTenth) {
  // The values follow 288 + (r1 % 640) / 10 and 216 + (r2 % 480) / 10 in whole numbers: 639 gives
  // 288 + 63 = 351, while 640 wraps round to 288.
  const struct {
    int r1, r2;
    LONG x, y;
  } cases[] = {{0, 0, 288, 216},
               {639, 479, 351, 263},
               {640, 480, 288, 216},
               {2147483647, 7, 300, 216},
               {325, 245, 320, 240}};
  for (const auto& c : cases) {
    Star s{};
    ScriptedRandom draw({c.r1, c.r2});
    launchStar(s, W, H, draw);
    EXPECT_EQ(s.x, c.x) << c.r1;
    EXPECT_EQ(s.y, c.y) << c.r2;
    EXPECT_EQ(s.age, 1);
  }
}

TEST(Launch, DirectionHasLengthTwoOrIsTheNearOffset) {
  // An offset is divided by half its length: (3, 4) has length 5 and becomes (1.2, 1.6). Offsets
  // shorter than two pels stay as they are, except that the centre gets (1, 0), without which its
  // star would never move.
  const struct {
    LONG offsetX, offsetY;
    float dx, dy;
  } cases[] = {
      {3, 4, 3.0f / 2.5f, 4.0f / 2.5f},
      {-3, -4, -3.0f / 2.5f, -4.0f / 2.5f},
      {2, 0, 2.0f, 0.0f},
      {0, -2, 0.0f, -2.0f},
      {0, 0, 1.0f, 0.0f},
      {1, 0, 1.0f, 0.0f},
      {0, -1, 0.0f, -1.0f},
      {1, 1, 1.0f, 1.0f},
      {-1, -1, -1.0f, -1.0f},
      {31, -24, 31.0f / (std::sqrt(31.0f * 31.0f + 24.0f * 24.0f) / 2.0f),
       -24.0f / (std::sqrt(31.0f * 31.0f + 24.0f * 24.0f) / 2.0f)},
  };
  for (const auto& c : cases) {
    Star s{W / 2 + c.offsetX, H / 2 + c.offsetY, 0, 0, 1};
    aimStar(s, W, H);
    EXPECT_EQ(s.dx, c.dx) << c.offsetX << "," << c.offsetY;
    EXPECT_EQ(s.dy, c.dy) << c.offsetX << "," << c.offsetY;
  }
}

TEST(Launch, TheLengthIsTwoFromTwoPelsOut) {
  // These ranges are all the offsets a launch can give: 288 - 320 = -32 up to 351 - 320 = 31, and
  // 216 - 240 = -24 up to 263 - 240 = 23.
  for (LONG ox = -32; ox <= 31; ++ox) {
    for (LONG oy = -24; oy <= 23; ++oy) {
      // Leaves out the nine offsets nearest the centre, whose direction is not scaled to length
      // two.
      if (ox * ox + oy * oy < 4) continue;
      Star s{W / 2 + ox, H / 2 + oy, 0, 0, 1};
      aimStar(s, W, H);
      EXPECT_NEAR(std::hypot(s.dx, s.dy), 2.0, 1e-6) << ox << "," << oy;
    }
  }
}

TEST(Move, TruncatesTowardZeroWithTheNewAge) {
  // A move raises the age, adds the direction times age / 4 and truncates the sum. At age 2, 321 +
  // 0.5 stays 321 but 319 - 0.5 becomes 318; below zero, -3 - 1.5 = -4.5 becomes -4.
  const struct {
    const char* what;
    Star before;
    LONG x, y, age;
  } cases[] = {
      {"centre star stays for two moves", {320, 240, 1.0f, 0.0f, 1}, 320, 240, 2},
      {"centre star, age 3", {320, 240, 1.0f, 0.0f, 2}, 320, 240, 3},
      {"offset (1, 1) stays", {321, 241, 1.0f, 1.0f, 1}, 321, 241, 2},
      {"offset (-1, -1) moves one pel", {319, 239, -1.0f, -1.0f, 1}, 318, 238, 2},
      {"length 2, first move", {330, 240, 2.0f, 0.0f, 1}, 331, 240, 2},
      {"length 2, age 3", {331, 240, 2.0f, 0.0f, 2}, 332, 240, 3},
      {"negative sums toward zero", {-3, -3, -2.0f, -2.0f, 2}, -4, -4, 3},
      {"1.2 and 1.6 at age 10", {100, 100, 1.2f, 1.6f, 9}, 103, 104, 10},
  };
  for (const auto& c : cases) {
    Star s = c.before;
    moveStar(s);
    EXPECT_EQ(s.x, c.x) << c.what;
    EXPECT_EQ(s.y, c.y) << c.what;
    EXPECT_EQ(s.age, c.age) << c.what;
  }
}

TEST(Move, TheFractionDoesNotCarryOver) {
  Star s{0, 0, 1.0f, 0.0f, 1};
  for (int i = 0; i < 2; ++i) moveStar(s);  // 0.5, then 0.75: nothing
  EXPECT_EQ(s.x, 0);
  moveStar(s);  // age 4: one pel
  EXPECT_EQ(s.x, 1);
}

TEST(Square, GrowsEveryTwentyTwoFrames) {
  // The side is age / 22 + 1 in whole numbers, so age 43 still gives 2 and age 44 gives 3.
  const struct {
    LONG age, side;
  } cases[] = {{1, 1}, {21, 1}, {22, 2}, {43, 2}, {44, 3}, {65, 3}, {66, 4}};
  for (const auto& c : cases) EXPECT_EQ(starSide(c.age), c.side) << c.age;
  // The star's position is the lower left corner; the square grows to the right and upwards from
  // it.
  const RECTL r = starSquare(Star{10, 20, 0, 0, 22});
  EXPECT_EQ(r.xLeft, 10);
  EXPECT_EQ(r.yBottom, 20);
  EXPECT_EQ(r.xRight, 12);
  EXPECT_EQ(r.yTop, 22);
}

TEST(OffScreen, HasAMarginOnlyAtLeftAndBottom) {
  // At the right and top, W and H themselves still count as on the screen, though the last pels
  // are W - 1 and H - 1.
  const struct {
    LONG x, y;
    bool off;
  } cases[] = {{-10, 100, false}, {-11, 100, true},     {W, 100, false}, {W + 1, 100, true},
               {100, -10, false}, {100, -11, true},     {100, H, false}, {100, H + 1, true},
               {0, 0, false},     {W - 1, H - 1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(offScreen(Star{c.x, c.y, 0, 0, 1}, W, H), c.off) << c.x << "," << c.y;
  }
}

TEST(StarCount, ADamagedCountNeverSizesTheArray) {
  const struct {
    // Counts are held to 1 to 50, so the array has at least one star and never more than 50.
    LONG stored, used;
  } cases[] = {{0, 1}, {-1, 1}, {1, 1}, {32, 32}, {50, 50}, {51, 50}, {INT32_MAX, 50}};
  for (const auto& c : cases) EXPECT_EQ(starArraySize(c.stored), c.used) << c.stored;
}

class Field : public ::testing::Test {
 protected:
  StarField field(LONG count) {
    StarField f{};
    f.starCount = count;
    // The field points into the fixture's own array, so a test moves a star by writing to stars_.
    // The count must not exceed maxStarCount.
    f.stars = stars_;
    for (auto& s : stars_) s = Star{100, 100, 0, 0, 1};
    return f;
  }
  Star stars_[maxStarCount];
};

TEST_F(Field, TheStartPhaseLaunchesOneNewStarPerFrame) {
  StarField f = field(4);
  stars_[0].x = -50;  // left the screen early: not launched again before the phase ends
  for (LONG frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(f.spawnPending);
    EXPECT_EQ(f.spawnSlot, frame - 1);
    EXPECT_EQ(movingStars(f), frame);
    advanceLaunchSlot(f);
    findRelaunch(f, W, H);
  }
  EXPECT_TRUE(f.allLaunched);
  // Frame 4 already ran the search.
  EXPECT_TRUE(f.spawnPending);
  // Star 0, at x = -50, is past the left margin of 10 and is found as soon as the phase ends.
  EXPECT_EQ(f.spawnSlot, 0);
  EXPECT_EQ(movingStars(f), 4);
}

TEST_F(Field, OneRelaunchPerFrameLowestFirst) {
  StarField f = field(5);
  // Five advances take a field of five through its start phase, so the searches below can find
  // stars.
  for (int frame = 0; frame < 5; ++frame) advanceLaunchSlot(f);
  stars_[3].y = H + 1;
  stars_[1].x = -11;
  std::vector<LONG> launched;
  for (int frame = 0; frame < 4; ++frame) {
    findRelaunch(f, W, H);
    if (!f.spawnPending) break;
    launched.push_back(f.spawnSlot);
    // Without putting the star back on the screen, the next search would find slot 1 again and
    // never reach 3.
    stars_[f.spawnSlot] = Star{100, 100, 0, 0, 1};  // the next frame's launch
    advanceLaunchSlot(f);
  }
  EXPECT_EQ(launched, (std::vector<LONG>{1, 3}));
  EXPECT_FALSE(f.spawnPending);
}

TEST_F(Field, ASingleStarIsSearchedForEveryFrame) {
  StarField f = field(1);
  advanceLaunchSlot(f);
  EXPECT_TRUE(f.allLaunched);
  findRelaunch(f, W, H);
  EXPECT_FALSE(f.spawnPending);
  stars_[0].x = W + 1;
  advanceLaunchSlot(f);
  findRelaunch(f, W, H);
  EXPECT_TRUE(f.spawnPending);
  EXPECT_EQ(f.spawnSlot, 0);
}

}  // namespace
}  // namespace space
