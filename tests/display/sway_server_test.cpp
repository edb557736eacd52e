// The headless sway fixture itself: outputs of the asked sizes, side by side, each
// showing the background until a client covers it, outputs made and resized while it
// runs, and its commands' failures seen.
#include "sway_server.h"

#include <gtest/gtest.h>

namespace {

TEST(SwayServer, OutputsHaveTheAskedSizesAndShowTheBackground) {
  dvtest::SwayServer sway({{640, 480}, {320, 200}});
  if (!sway.missing().empty()) GTEST_SKIP() << sway.missing();
  ASSERT_TRUE(sway.error().empty()) << sway.error();
  auto outputs = sway.outputs();
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].width, 640);
  EXPECT_EQ(outputs[0].height, 480);
  EXPECT_EQ(outputs[1].x, 640);
  EXPECT_EQ(outputs[1].width, 320);
  const auto shot = sway.screenshot(outputs[1].name);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 320);
  EXPECT_EQ(shot->height, 200);
  EXPECT_EQ(shot->at(0, 0), dvtest::SwayServer::background);
  EXPECT_EQ(shot->at(319, 199), dvtest::SwayServer::background);

  const std::string added = sway.createOutput(400, 300);
  ASSERT_FALSE(added.empty());
  ASSERT_TRUE(sway.command("output " + outputs[0].name + " mode 800x600"));
  outputs = sway.outputs();
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[0].width, 800);
  EXPECT_EQ(outputs[1].x, 800);
  EXPECT_EQ(outputs[2].name, added);
  EXPECT_EQ(outputs[2].width, 400);
  EXPECT_EQ(sway.screenshot(added)->height, 300);
  EXPECT_FALSE(sway.command("no such command"));
}

}  // namespace
