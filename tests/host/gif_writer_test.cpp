// The GIF writer: frames read back with giflib.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "gif_reader.h"
#include "recorder/frame_timing.h"
#include "recorder/gif_writer.h"
#include "recorder/palette.h"
#include "temporary_folder.h"

namespace {

// Feeds pictures to the GIF writer and checks the file through readGif, which decodes it
// independently. The fixture opens the file in SetUp; a test then changes pels_, passes the area
// that may have changed to addFrame and calls finish, which closes the timeline and reads the
// result. pels_ stays the full current picture throughout, so comparing it with lastPicture()
// shows whether any change was lost.
constexpr int32_t width = 40;
constexpr int32_t height = 30;

// Run with the caller compressing alone and with a pool: the file must read the same.
class GifWriterTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterized tests contain a slash, as in "Name/0", which would otherwise be taken
    // for a folder in the path.
    std::replace(name.begin(), name.end(), '/', '-');
    path_ = folder_.file(name + ".gif");
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writer_.open(fd, width, height, host::buildPalette({0x123456}),
                             host::transparentIndex, error_))
        << error_;
  }

  void addFrame(uint64_t frame, uint32_t fps, const host::PelBox& changed) {
    ASSERT_TRUE(writer_.addFrame(pels_, changed, host::frameStartCentis(frame, fps), error_))
        << error_;
  }
  void setPel(int32_t x, int32_t y, uint8_t index) {
    // Pels are stored row by row. Widening y first makes the whole index a size_t calculation.
    pels_[static_cast<size_t>(y) * width + x] = index;
  }
  hosttest::GifContents finish(uint64_t frames, uint32_t fps) {
    // Takes the number of frames, so the time passed is where the next frame would start, which is
    // the end of the last one. An EXPECT is used because ASSERT cannot return from a function that
    // yields a value.
    EXPECT_TRUE(writer_.finish(host::frameStartCentis(frames, fps), error_)) << error_;
    return hosttest::readGif(path_);
  }

  // Declared ahead of the writer, so the folder is destroyed after it.
  const dvtest::TemporaryFolder folder_;
  std::string path_;
  std::string error_;
  host::GifWriter writer_{GetParam()};
  // Index 16 is the extra colour given to buildPalette. The tests draw with lower indices, so a
  // first touch is a real change.
  std::vector<uint8_t> pels_ = std::vector<uint8_t>(width * height, 16);
};

const host::PelBox whole{0, 0, width, height};

TEST_P(GifWriterTest, StoresOnlyThePelsThatChangedAndKeepsTheTotalTime) {
  // 30 frames a second: a third of a centisecond is lost or gained at every frame.
  const uint32_t fps = 30;
  const uint64_t frames = 3 * fps;
  addFrame(0, fps, whole);
  for (uint64_t k = 1; k < frames; ++k) {
    const auto x = static_cast<int32_t>(k % width);
    // Each frame must change a pel for the image count to match. A column comes round after 40
    // frames, when the colour has moved on by 40 % 15 = 10: column 1 gets 2 at frame 1, 12 at
    // frame 41 and 7 at frame 81.
    setPel(x, 7, static_cast<uint8_t>(k % 15 + 1));
    // The dirty area is wider than what really changed.
    addFrame(k, fps, {0, 5, width, 10});
  }
  const auto gif = finish(frames, fps);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.images.size(), frames);
  // 90 frames at 30 a second last 3 seconds. Single delays are 3 or 4, and rounding must not add
  // up.
  EXPECT_EQ(gif.totalDelay(), 300);
  EXPECT_EQ(gif.images[0].width, width);
  EXPECT_EQ(gif.images[0].height, height);
  for (size_t k = 1; k < gif.images.size(); ++k) {
    const auto& image = gif.images[k];
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.left, static_cast<int>(k % width));
    EXPECT_EQ(image.top, 7);
    EXPECT_EQ(image.disposal, DISPOSE_DO_NOT);
    EXPECT_GE(image.delay, 3);
    EXPECT_LE(image.delay, 4);
  }
  EXPECT_EQ(gif.lastPicture(), pels_);
}

TEST_P(GifWriterTest, PelsThatStayTheSameAreTransparentInTheBoxAroundTheChanges) {
  addFrame(0, 25, whole);
  setPel(0, 0, 3);
  // Changing two opposite corners stretches the box over the whole picture. Of its 1200 pels only
  // these two differ, so 1198 must be transparent.
  setPel(width - 1, height - 1, 4);
  addFrame(1, 25, whole);
  const auto gif = finish(2, 25);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.images.size(), 2u);
  EXPECT_EQ(gif.images[0].transparent, -1);
  const auto& image = gif.images[1];
  ASSERT_EQ(image.width * image.height, width * height);
  EXPECT_EQ(image.transparent, host::transparentIndex);
  EXPECT_EQ(std::count(image.pels.begin(), image.pels.end(), host::transparentIndex),
            width * height - 2);
  EXPECT_EQ(gif.lastPicture(), pels_);
}

// Boxes that overlap, each given the changes in it: the overlap's pels are changed
// once, whichever box comes first.
TEST_P(GifWriterTest, AChangeInBoxesThatOverlapIsKept) {
  addFrame(0, 25, whole);
  // This pel lies in both boxes, the one at (1, 1) only in the larger. The next frame passes the
  // boxes in reverse order, with (6, 6) in the overlap.
  setPel(5, 5, 3);
  setPel(1, 1, 4);
  ASSERT_TRUE(writer_.addFrame(pels_, {{0, 0, 10, 10}, {4, 4, 8, 8}}, host::frameStartCentis(1, 25),
                               error_))
      << error_;
  setPel(6, 6, 5);
  ASSERT_TRUE(writer_.addFrame(pels_, {{4, 4, 8, 8}, {0, 0, 10, 10}}, host::frameStartCentis(2, 25),
                               error_))
      << error_;
  const auto gif = finish(3, 25);
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.lastPicture(), pels_);
}

TEST_P(GifWriterTest, AFrameWithoutChangesLengthensTheOneBefore) {
  const uint32_t fps = 25;
  addFrame(0, fps, whole);
  addFrame(1, fps, {});              // nothing drawn
  addFrame(2, fps, {0, 0, 10, 10});  // drawn over with the same pels
  setPel(3, 3, 2);
  addFrame(3, fps, {0, 0, 10, 10});
  const auto gif = finish(4, fps);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.images.size(), 2u);
  // Frames 0 to 2 share one image: three times 4 centiseconds is 12. Frame 3 brings the second
  // image, with 4 of its own.
  EXPECT_EQ(gif.images[0].delay, 12);
  EXPECT_EQ(gif.images[1].delay, 4);
}

TEST_P(GifWriterTest, ADelayLongerThanAGifHoldsGoesOnInOnePelFrames) {
  addFrame(0, 1, whole);
  const auto gif = finish(1000, 1);  // 1000 s = 100000 cs
  ASSERT_TRUE(gif.ok) << gif.error;
  // A GIF delay is a 16-bit number, at most 65535, so at least 34465 of the 100000 must go to a
  // second image.
  ASSERT_EQ(gif.images.size(), 2u);
  EXPECT_EQ(gif.totalDelay(), 100000);
  EXPECT_EQ(gif.images[1].width, 1);
  EXPECT_EQ(gif.lastPicture(), pels_);
}

TEST_P(GifWriterTest, ThePaletteHoldsTheSixteenTableColoursFirst) {
  addFrame(0, 25, whole);
  const auto gif = finish(1, 25);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.palette.size(), 256u);
  const std::vector<uint32_t> expected{0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00,
                                       0x00FFFF, 0xFFFF00, 0x808080, 0x000080, 0x800000, 0x800080,
                                       0x008000, 0x008080, 0x808000, 0xCCCCCC};
  EXPECT_EQ(std::vector<uint32_t>(gif.palette.begin(), gif.palette.begin() + 16), expected);
  EXPECT_EQ(gif.palette[16], 0x123456u);
}

// The parameter goes to the writer's constructor: 0 for the caller alone, 3 for a pool.
INSTANTIATE_TEST_SUITE_P(Threads, GifWriterTest, ::testing::Values(0u, 3u));

TEST(FrameTiming, CentisecondsAddUpToTheWholeRecording) {
  for (const uint32_t fps : {1u, 3u, 7u, 24u, 25u, 30u, 60u, 97u, 100u}) {
    const uint64_t seconds = 13;
    EXPECT_EQ(host::frameStartCentis(seconds * fps, fps), seconds * 100) << fps;
    for (uint64_t k = 0; k < seconds * fps; ++k) {
      const uint64_t delay = host::frameStartCentis(k + 1, fps) - host::frameStartCentis(k, fps);
      // A delay may be the exact length rounded down or up: 3 or 4 at 30 frames a second, exactly
      // 4 at 25, and 1 or 2 at 97.
      ASSERT_GE(delay, 100 / fps) << fps;
      ASSERT_LE(delay, (100 + fps - 1) / fps) << fps;
    }
  }
}

}  // namespace
