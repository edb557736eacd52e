// Frame parts that the host cannot reach through the exports: the init routine and
// the frame delay table. Linked with a stand-in module definition.
#include <gtest/gtest.h>

#include "frame_internal.h"

namespace {

TEST(InitRoutine, AcceptsAttachAndDetachOnly) {
  EXPECT_EQ(frame::initRoutine(42, 0), 1u);
  EXPECT_EQ(frame::moduleState.moduleHandle, 42u);
  EXPECT_EQ(frame::initRoutine(42, 1), 1u);
  EXPECT_EQ(frame::initRoutine(42, 2), 0u);
  EXPECT_EQ(frame::moduleState.moduleHandle, 42u);
}

TEST(FrameDelay, FollowsTheSpeed) {
  const struct {
    LONG speed;
    ULONG delay;
  } cases[] = {{0, 70}, {1, 50}, {2, 30}, {3, 10}, {4, 0}, {5, 0}, {-1, 0}, {INT32_MAX, 0}};
  for (const auto& c : cases) EXPECT_EQ(frame::frameDelay(c.speed), c.delay) << c.speed;
}

}  // namespace
