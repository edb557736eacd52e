// Tones reach SDL audio with their length and pitch: recorded by SDL's disk driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "display/tone_player.h"
#include "program_run.h"

namespace {

// Takes the bytes as 16-bit samples in the machine's own byte order; an odd last byte is dropped,
// and a file that cannot be read gives an empty vector.
std::vector<int16_t> readSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(TonePlayer, PlaysATonesLengthAndPitch) {
  const dvtest::TemporaryFolder folder;
  const std::string file = folder.file("tone.raw");
  // Set before open(), as SDL reads both variables when it starts its audio.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  std::string notice;
  int rate = 0;
  {
    auto player = host::display::TonePlayer::open(notice);
    ASSERT_TRUE(player) << "SDL has no disk audio driver";
    EXPECT_TRUE(notice.empty()) << notice;
    rate = player->sampleRate();
    EXPECT_FALSE(player->deviceOpen()) << "no mixing thread before the first tone";
    player->sink()(440, 250);
    EXPECT_TRUE(player->deviceOpen());
    ASSERT_TRUE(dvtest::waitUntil([&] { return !player->sounding(); }));
    EXPECT_TRUE(dvtest::waitUntil([&] { return !player->deviceOpen(); }))
        << "the device stays open after the tone";
  }
  // Read only once the block above has destroyed the player, so that nothing still writes to the
  // file.
  const auto samples = readSamples(file);
  const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
  const auto last =
      std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; });
  // In an all-silent recording first + 1 below would step past the end.
  ASSERT_NE(first, samples.end());
  // Counts from the first non-zero sample through the last: with samples 2 to 6 of 10 non-zero, 7
  // - 2 = 5.
  const auto length = samples.rend() - last - (first - samples.begin());
  EXPECT_NEAR(static_cast<double>(length), rate * 0.25, 3.0);
  int crossings = 0;
  for (auto it = first + 1; it != last.base(); ++it) {
    crossings += (*(it - 1) < 0) != (*it < 0);
  }
  // Each cycle changes sign twice: 220 crossings in 0.25 s make 440 Hz, and the tolerance of 8 Hz
  // is 4 crossings.
  EXPECT_NEAR(crossings / 2.0 / 0.25, 440.0, 8.0);
}

TEST(TonePlayer, ADeviceThatWillNotOpenFallsBackToSilence) {
  // The disk driver cannot open a file in a folder that does not exist.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/tone.raw", 1);
  std::string notice;
  auto player = host::display::TonePlayer::open(notice);
  ASSERT_TRUE(player);
  EXPECT_NE(notice.find("no sound device"), std::string::npos);
  player->sink()(880, 50);
  // A tone must come to its end without a device too.
  EXPECT_TRUE(dvtest::waitUntil([&] { return !player->sounding(); }));
}

}  // namespace
