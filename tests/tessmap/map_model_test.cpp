// Start-up values from damaged records, and the allocation's failure rule.
#include <climits>

#include "map_cycle.h"
#include "map_fixture.h"

using namespace tessmap;

// Points are held to 5..125. The slowness cases fit 4 - speed with the speed held to 0..9: -7
// counts as 0 and gives 4, INT_MAX counts as 9 and gives -5.
TEST(MapStart, DamagedRecordValuesAreBroughtIntoRange) {
  EXPECT_EQ(clampPoints(60), 60);
  EXPECT_EQ(clampPoints(200), 125);
  EXPECT_EQ(clampPoints(4), 5);
  EXPECT_EQ(clampPoints(INT_MIN), 5);
  struct Case {
    LONG speed, slowness;
  };
  for (const Case c : {Case{4, 0}, Case{0, 4}, Case{8, -4}, Case{-7, 4}, Case{INT_MAX, -5}}) {
    EXPECT_EQ(slownessFor(c.speed), c.slowness) << c.speed;
  }
}

TEST(MapStart, PausesFollowTheSpeed) {
  struct Case {
    LONG speed, step, colouring, map;
  };
  // The three rows fit 800 + 200, 400 + 100 and 2500 + 500 times the slowness: speed 8 gives
  // slowness -4, hence 0, 0 and 500.
  for (const Case c : {Case{4, 800, 400, 2500}, Case{0, 1600, 800, 4500}, Case{8, 0, 0, 500}}) {
    slowness = slownessFor(c.speed);
    EXPECT_EQ(pauseAfterStep(), c.step);
    EXPECT_EQ(pauseAfterColouring(), c.colouring);
    EXPECT_EQ(pauseAfterMap(), c.map);
  }
  // slowness is a global that the pauses read, so it is put back for the tests that follow.
  slowness = 0;
}

TEST_F(MapTest, AFailedAllocationRequestsTheStopAndStartsNoFurtherList) {
  useScreen(64, 48);
  // The queue and both tables succeed; the first list fails.
  dv::injectFault(dv::Fault::allocation, 1, 3);
  allocate(60);
  EXPECT_TRUE(frame::stopRequested());
  ASSERT_NE(neighbours, nullptr);
  EXPECT_EQ(neighbours[0], nullptr);
  EXPECT_NE(outlines[0], nullptr);  // attempted within the same step
  EXPECT_EQ(neighbours[1], nullptr);
  EXPECT_NE(sites, nullptr);
  EXPECT_NE(regionColour, nullptr);
  releaseMap();
  EXPECT_EQ(neighbours, nullptr);
}

TEST_F(MapTest, ListsAndQueueRefuseToOverflow) {
  useScreen(64, 48);
  allocate(5);
  BYTE* l = neighbours[1];
  l[0] = 0;
  for (int i = 1; i <= 20; ++i) appendToList(l, static_cast<BYTE>(i));
  // The last byte stays free for the zero that ends the list, so further appends change nothing.
  EXPECT_EQ(listLength(l), listBytes - 1);
  clearQueue();
  // Three pairs more than fit: they must be counted as dropped, and exactly the capacity must come
  // out again.
  for (ULONG i = 0; i < edgeQueue.capacity + 3; ++i) appendPair(1, 2);
  EXPECT_EQ(edgeQueue.dropped, 3u);
  BYTE a = 0, b = 0;
  ULONG taken = 0;
  while (takePair(a, b)) ++taken;
  EXPECT_EQ(taken, edgeQueue.capacity);
}
