// The outputs' union as the module's one screen, and where a change on it lands on the
// surface that shows one part.
#include <gtest/gtest.h>

#include "display/output_layout.h"
#include "display/screen_area.h"

namespace {

using host::display::OutputPlacement;
using host::display::PelArea;

// One arrangement of outputs, given as left, top, logical width and height, and scale, with the
// screen expected from it. The parts stand in the order of the outputs, one for each, so an output
// without a size still has its empty entry.
struct LayoutCase {
  const char* name;
  std::vector<OutputPlacement> outputs;
  int32_t width;
  int32_t height;
  std::vector<PelArea> parts;
};

// The expected sizes are an output's logical size times its own scale, while positions are
// multiplied by the largest scale present. With scale 1 beside scale 2, the second output's left
// edge 1920 becomes 3840 although the first is only 1920 pels wide, hence the room. The leftmost
// and topmost edges then move to 0, so -800 becomes 0 and 0 becomes 800.
TEST(OutputLayout, EachOutputShowsItsOwnPartPelForPel) {
  const LayoutCase cases[] = {
      {"one output", {{0, 0, 800, 600, 1}}, 800, 600, {{0, 0, 800, 600}}},
      {"three side by side, of different sizes",
       {{0, 0, 800, 600, 1}, {800, 0, 1280, 720, 1}, {2080, 0, 1920, 1080, 1}},
       4000,
       1080,
       {{0, 0, 800, 600}, {800, 0, 1280, 720}, {2080, 0, 1920, 1080}}},
      {"scale 2: its own pels, not its logical size",
       {{0, 0, 960, 540, 2}},
       1920,
       1080,
       {{0, 0, 1920, 1080}}},
      {"two at scale 2 meet",
       {{0, 0, 640, 400, 2}, {640, 0, 640, 400, 2}},
       2560,
       800,
       {{0, 0, 1280, 800}, {1280, 0, 1280, 800}}},
      {"scale 1 left of scale 2: room between them, no overlap",
       {{0, 0, 1920, 1080, 1}, {1920, 0, 960, 540, 2}},
       5760,
       1080,
       {{0, 0, 1920, 1080}, {3840, 0, 1920, 1080}}},
      {"scale 2 left of scale 1: they meet",
       {{0, 0, 960, 540, 2}, {960, 0, 1920, 1080, 1}},
       3840,
       1080,
       {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
      {"above and left of the origin",
       {{-800, -600, 800, 600, 1}, {0, 0, 640, 480, 1}},
       1440,
       1080,
       {{0, 0, 800, 600}, {800, 600, 640, 480}}},
      {"an output without a surface yet takes no room",
       {{-500, 0, 0, 0, 1}, {0, 0, 640, 480, 1}},
       640,
       480,
       {{}, {0, 0, 640, 480}}},
      {"mirrored outputs show the same part",
       {{0, 0, 640, 480, 1}, {0, 0, 640, 480, 1}},
       640,
       480,
       {{0, 0, 640, 480}, {0, 0, 640, 480}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = host::display::screenLayout(c.outputs);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->width, c.width);
    EXPECT_EQ(layout->height, c.height);
    EXPECT_EQ(layout->parts, c.parts);
  }
  // With no output, or none that has a size, there is no layout at all rather than a screen of 0 x
  // 0.
  EXPECT_FALSE(host::display::screenLayout({}));
  EXPECT_FALSE(host::display::screenLayout({{0, 0, 0, 0, 1}}));
}

TEST(ScreenAreaOnPart, AChangeLandsOnThePartThatShowsIt) {
  // A 100 x 50 screen; the part is columns 60..99, rows 10..29 counted from the top.
  const PelArea part{60, 10, 40, 20};
  // RECTL counts y upwards and its right and top edges are exclusive, so y 0..45 of 50 is rows
  // 5..49 from the top. Cut to the part, columns 60..79 and rows 10..29 remain, which the part
  // counts from its own corner as 0, 0, 20 x 20.
  const auto area = host::display::screenAreaOnPart(RECTL{50, 0, 80, 45}, 100, 50, part);
  ASSERT_TRUE(area);
  EXPECT_EQ(static_cast<const PelArea&>(*area), (PelArea{0, 0, 20, 20}));
  // The same cut in the screen's own coordinates, y up: rows 10..29 from the top are y 20 to 40.
  EXPECT_EQ(area->screen.xLeft, 60);
  EXPECT_EQ(area->screen.yBottom, 20);
  EXPECT_EQ(area->screen.xRight, 80);
  EXPECT_EQ(area->screen.yTop, 40);
  // The bottom-right pel of the part, and changes beside it.
  const auto corner = host::display::screenAreaOnPart(RECTL{99, 20, 100, 21}, 100, 50, part);
  ASSERT_TRUE(corner);
  // Column 99 - 60 = 39; y 20 is row 29 from the top, and 29 - 10 = 19.
  EXPECT_EQ(static_cast<const PelArea&>(*corner), (PelArea{39, 19, 1, 1}));
  // These changes touch the part's left, upper and lower edges without sharing a pel with it.
  EXPECT_FALSE(host::display::screenAreaOnPart(RECTL{0, 0, 60, 50}, 100, 50, part));
  EXPECT_FALSE(host::display::screenAreaOnPart(RECTL{60, 40, 100, 50}, 100, 50, part));
  EXPECT_FALSE(host::display::screenAreaOnPart(RECTL{60, 0, 100, 20}, 100, 50, part));
}

}  // namespace
