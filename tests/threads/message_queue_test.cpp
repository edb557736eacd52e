// Message queues of one thread, in both clock modes; posts from a thread that is not
// a platform thread.
#include <thread>

#include "platform_thread.h"
#include "virtual_time_fixture.h"

namespace {

class MessageQueue : public ::testing::TestWithParam<dv::ClockMode> {
 protected:
  // The reset comes before WinInitialize, so the anchor block handle belongs to the freshly reset
  // platform.
  void SetUp() override {
    ASSERT_TRUE(dv::setClockMode(GetParam()));
    ASSERT_TRUE(dv::resetPlatform());
    hab = WinInitialize(0);
  }
  void TearDown() override { dv::setClockMode(dv::ClockMode::real); }
  HAB hab = 0;
};

TEST_P(MessageQueue, OneQueuePerThread) {
  QMSG message;
  EXPECT_EQ(WinGetMsg(hab, &message, 0, 0, 0), FALSE);  // no queue yet
  const HMQ queue = WinCreateMsgQueue(hab, 0);
  EXPECT_NE(queue, 0u);
  // A second queue is refused with 0 while the first exists. Once the first is destroyed, its
  // handle is dead and the thread may create another, as the last line of the test checks.
  EXPECT_EQ(WinCreateMsgQueue(hab, 0), 0u);
  EXPECT_EQ(WinDestroyMsgQueue(queue), TRUE);
  EXPECT_EQ(WinDestroyMsgQueue(queue), FALSE);
  // Window 0 addresses the caller's own queue, so with that queue destroyed there is nowhere to
  // post.
  EXPECT_EQ(WinPostMsg(0, WM_USER, nullptr, nullptr), FALSE);
  EXPECT_NE(WinCreateMsgQueue(hab, 0), 0u);
}

TEST_P(MessageQueue, MessagesComeInOrderThroughTheFilterAndQuitEndsTheLoop) {
  ASSERT_NE(WinCreateMsgQueue(hab, 0), 0u);
  ASSERT_EQ(WinPostMsg(0, WM_USER, MPFROMLONG(1), nullptr), TRUE);
  ASSERT_EQ(WinPostMsg(0, WM_USER + 1, MPFROMLONG(2), nullptr), TRUE);
  ASSERT_EQ(WinPostMsg(0, WM_QUIT, nullptr, nullptr), TRUE);
  QMSG message;
  // The filter range holds just WM_USER + 1, so the second message is taken past the first.
  // WM_USER with parameter 1 stays queued and is returned by the next unfiltered call.
  ASSERT_EQ(WinGetMsg(hab, &message, 0, WM_USER + 1, WM_USER + 1), TRUE);
  EXPECT_EQ(LONGFROMMP(message.mp1), 2);
  ASSERT_EQ(WinGetMsg(hab, &message, 0, 0, 0), TRUE);
  EXPECT_EQ(message.msg, WM_USER);
  EXPECT_EQ(WinGetMsg(hab, &message, 0, 0, 0), FALSE);
  // The FALSE return still fills in the message, so a caller can see that WM_QUIT ended the loop.
  EXPECT_EQ(message.msg, WM_QUIT);
}

TEST_P(MessageQueue, AFullQueueRefusesThePost) {
  // The second argument is the capacity here: with room for 2 and nothing reading, two posts
  // succeed and the third returns FALSE instead of blocking.
  ASSERT_NE(WinCreateMsgQueue(hab, 2), 0u);
  EXPECT_EQ(WinPostMsg(0, WM_USER, nullptr, nullptr), TRUE);
  EXPECT_EQ(WinPostMsg(0, WM_USER, nullptr, nullptr), TRUE);
  EXPECT_EQ(WinPostMsg(0, WM_USER, nullptr, nullptr), FALSE);
}

INSTANTIATE_TEST_SUITE_P(BothClocks, MessageQueue,
                         ::testing::Values(dv::ClockMode::real, dv::ClockMode::virtualTime),
                         [](const auto& info) {
                           return info.param == dv::ClockMode::real ? "real" : "virtual";
                         });

TEST_F(VirtualTime, PostedMessageCarriesTheCurrentTime) {
  ASSERT_NE(WinCreateMsgQueue(WinInitialize(0), 0), 0u);
  // Moving the clock off its starting value means that a time stamp left at zero would fail the
  // comparison. Virtual time does not advance between the query and the post, so the two can be
  // compared for equality.
  DosSleep(7);
  const ULONG before = WinGetCurrentTime(0);
  ASSERT_EQ(WinPostMsg(0, WM_USER, nullptr, nullptr), TRUE);
  QMSG message;
  ASSERT_EQ(WinGetMsg(0, &message, 0, 0, 0), TRUE);
  EXPECT_EQ(message.time, before);
}

TEST(RealTimeQueue, PostFromAThreadOutsideThePlatformDoesNotRegisterIt) {
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::real));
  ASSERT_TRUE(dv::resetPlatform());
  // Starting at TRUE makes the later FALSE prove that the post ran and was refused. The join comes
  // before the read, so the two threads do not race on the variable.
  BOOL posted = TRUE;
  std::thread([&posted] { posted = WinPostMsg(0, WM_QUIT, nullptr, nullptr); }).join();
  EXPECT_EQ(posted, FALSE);  // it has no queue of its own
  EXPECT_EQ(dv::liveThreads(), std::vector<TID>{1});
}

}  // namespace
