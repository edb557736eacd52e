// dormivue record of ledwink: the keyboard lights drawn beside the screen follow what
// the module set, frame by frame, and a module that sets no lights keeps the screen
// alone.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "gif_reader.h"
#include "light_strip.h"
#include "program_run.h"
#include "recorder/light_column.h"

namespace {

using dvtest::ScratchFolder;

constexpr int32_t screenWidth = 160;
constexpr int32_t screenHeight = 120;
constexpr double framePeriodMs = 40;  // 25 frames a second

const std::string ledwink = std::string(DV_MODULE_DIR) + "/ledwink.so";

struct LightSet {
  double t = 0;
  dv::LightState lights;
};

std::optional<double> numberAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return std::nullopt;
  return std::stod(line.substr(at + key.size() + 3));
}

// What the journal says: when the drawing thread was started, and every set of the
// keyboard table.
struct JournalLights {
  double drawingStart = -1;
  std::vector<LightSet> sets;

  explicit JournalLights(const std::string& path) {
    for (const std::string& line : dvtest::lines(dvtest::readFile(path))) {
      if (line.find("\"role\":\"drawing\"") != std::string::npos && drawingStart < 0) {
        drawingStart = *numberAfter(line, "t");
      }
      if (line.find("\"op\":\"WinSetKeyboardStateTable\",\"set\":true") == std::string::npos) {
        continue;
      }
      sets.push_back({*numberAfter(line, "t"),
                      {*numberAfter(line, "caps") != 0, *numberAfter(line, "scroll") != 0,
                       *numberAfter(line, "num") != 0}});
    }
  }

  // The lights at `ms` after the module's start; none when a set falls so close to
  // that time that the frame may have come before or after it (the start returns a
  // few calls after the drawing thread was created).
  std::optional<dv::LightState> at(double ms) const {
    const double t = drawingStart + ms;
    dv::LightState lights;
    for (const LightSet& set : sets) {
      if (set.t > t - 0.05 && set.t < t + 1.0) return std::nullopt;
      if (set.t <= t) lights = set.lights;
    }
    return lights;
  }
};

std::string nameOf(const dv::LightState& l) {
  return std::string(l.caps ? "C" : "-") + (l.scroll ? "S" : "-") + (l.num ? "N" : "-");
}

// The column's pels of a picture (0x00RRGGBB, top row first, `width` wide).
std::vector<uint32_t> stripOf(const std::vector<uint32_t>& rgb, int32_t width) {
  std::vector<uint32_t> strip;
  for (int32_t y = 0; y < host::leds::lightStripHeight; ++y) {
    for (int32_t x = 0; x < host::leds::lightStripWidth; ++x) {
      strip.push_back(rgb[static_cast<size_t>(y * width + screenWidth + x)]);
    }
  }
  return strip;
}

// The GIF as a person sees it at `centis`: every image that started by then, drawn
// over the ones before, its transparent pels leaving them be.
class GifPlayer {
 public:
  explicit GifPlayer(const hosttest::GifContents& gif)
      : gif_(gif), canvas_(static_cast<size_t>(gif.width * gif.height), 0) {}

  std::vector<uint32_t> at(int centis) {
    while (next_ < gif_.images.size() && start_ <= centis) {
      const auto& image = gif_.images[next_];
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const uint8_t pel = image.pels[static_cast<size_t>(y * image.width + x)];
          if (pel == image.transparent) continue;
          canvas_[static_cast<size_t>((image.top + y) * gif_.width + image.left + x)] = pel;
        }
      }
      start_ += image.delay;
      ++next_;
    }
    std::vector<uint32_t> rgb;
    for (const uint8_t index : canvas_) rgb.push_back(gif_.palette[index]);
    return rgb;
  }

 private:
  const hosttest::GifContents& gif_;
  std::vector<uint8_t> canvas_;
  size_t next_ = 0;
  int start_ = 0;
};

std::vector<std::string> recordLedwink(const ScratchFolder& folder, const std::string& output,
                                       const std::string& seconds) {
  return {"record", ledwink,   "-o",           output, "--seconds", seconds,
          "--size", "160x120", "--start-time", "4242", "--trace",   folder.file("j.jsonl")};
}

TEST(RecordLights, TheGifShowsTheLightsBesideTheScreenAsTheModuleSetsThem) {
  ASSERT_TRUE(std::filesystem::exists(ledwink)) << ledwink << " is not built";
  ScratchFolder folder;
  const auto result = dvtest::runDormivue(folder, recordLedwink(folder, folder.file("l.gif"), "3"));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("the keyboard lights beside it"), std::string::npos) << result.out;
  const JournalLights journal(folder.file("j.jsonl"));
  ASSERT_GE(journal.drawingStart, 0);
  // Walking One at the fastest speed, as a fresh profile holds it.
  EXPECT_NE(dvtest::readFile(folder.file("j.jsonl"))
                .find("\"settings\":\"02000100010000000400000003000000\""),
            std::string::npos);

  const auto gif = hosttest::readGif(folder.file("l.gif"));
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.width, screenWidth + host::lightColumnWidth);
  EXPECT_EQ(gif.height, screenHeight);
  GifPlayer player(gif);
  std::vector<std::string> seen;
  int checked = 0;
  for (int frame = 0; frame < 75; ++frame) {
    const auto picture = player.at(frame * 4);
    const auto expected = journal.at(frame * framePeriodMs);
    if (!expected) continue;
    ++checked;
    EXPECT_EQ(stripOf(picture, gif.width), host::leds::drawLightStrip(*expected).rgb)
        << "frame " << frame << " should show " << nameOf(*expected);
    EXPECT_EQ(picture[static_cast<size_t>(60 * gif.width + 80)], 0x000000u) << frame;
    EXPECT_EQ(picture[static_cast<size_t>(100 * gif.width + screenWidth + 40)],
              host::leds::stripBackground)
        << frame;
    const std::string name = nameOf(*expected);
    if (name != "---" && (seen.empty() || seen.back() != name)) seen.push_back(name);
  }
  EXPECT_GT(checked, 70);
  // One light at a time, Caps, Scroll, Num and round again: about 300 ms each.
  const std::vector<std::string> walking{"C--", "-S-", "--N", "C--", "-S-",
                                         "--N", "C--", "-S-", "--N", "C--"};
  EXPECT_EQ(seen, walking);
}

TEST(RecordLights, ThePngShowsTheLightsAtTheEnd) {
  ASSERT_TRUE(std::filesystem::exists(ledwink)) << ledwink << " is not built";
  ScratchFolder folder;
  const auto result = dvtest::runDormivue(folder, recordLedwink(folder, folder.file("l.png"), "1"));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, folder.file("l.png").c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr), 0);
  ASSERT_EQ(image.width, static_cast<uint32_t>(screenWidth + host::lightColumnWidth));
  ASSERT_EQ(image.height, static_cast<uint32_t>(screenHeight));
  std::vector<uint32_t> rgb;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    rgb.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  }
  const auto expected = JournalLights(folder.file("j.jsonl")).at(1000);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(stripOf(rgb, static_cast<int32_t>(image.width)),
            host::leds::drawLightStrip(*expected).rgb);
}

// A screen lower than the strip still shows all of it, with black under the screen.
TEST(RecordLights, AScreenLowerThanTheStripGetsBlackBeneath) {
  dv::Picture screen;
  screen.width = 20;
  screen.height = 16;
  screen.rgb.assign(20 * 16, 0xFF0000);
  const dv::LightState lights{false, true, false};
  const dv::Picture framed = host::besideLightColumn(screen, lights);
  ASSERT_EQ(framed.width, 20 + host::lightColumnWidth);
  ASSERT_EQ(framed.height, host::leds::lightStripHeight);
  EXPECT_EQ(framed.rgb[0], 0xFF0000u);
  EXPECT_EQ(framed.rgb[static_cast<size_t>(20 * framed.width)], 0x000000u);
  const dv::Picture strip = host::leds::drawLightStrip(lights);
  for (int32_t y = 0; y < strip.height; ++y) {
    for (int32_t x = 0; x < strip.width; ++x) {
      ASSERT_EQ(framed.rgb[static_cast<size_t>(y * framed.width + 20 + x)],
                strip.rgb[static_cast<size_t>(y * strip.width + x)]);
    }
  }
}

}  // namespace
