// The parts of `run` that need no display: window identifiers, the choice of target,
// the area that a full-screen saver covers, which input stops the saver, and
// XScreenSaver's spelling of the options.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "commands/run.h"
#include "display/desktop_area.h"
#include "display/display_target.h"
#include "display/stop_reason.h"

namespace {

using host::display::StopReason;
using host::display::TargetKind;

// Zero is refused along with malformed text, and so are numbers that are too large: 0x20000000 is
// 2^29, one past the 29 bits that an X resource identifier can use, and the row of nines does not
// even fit 64 bits.
TEST(WindowId, TakesDecimalAndHexAndRefusesTheRest) {
  const struct {
    const char* text;
    std::optional<uint64_t> id;
  } cases[] = {
      {"12345", 12345},
      {"0x1a00007", 0x1a00007},
      {"0X1A", 0x1a},
      {"0", std::nullopt},
      {"0x", std::nullopt},
      {"-5", std::nullopt},
      {"12a", std::nullopt},
      {"", std::nullopt},
      {"0x20000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(host::display::parseWindowId(c.text, error), c.id) << c.text;
    // An error text goes with every refusal and with no success, so a caller may test either one.
    EXPECT_EQ(error.empty(), c.id.has_value()) << c.text;
  }
}

TEST(Target, AGivenWindowWinsOverTheEnvironmentWhichStandsForTheRoot) {
  const std::pair<int32_t, int32_t> size{320, 200};
  // The rows fix an order: an explicit identifier, then the environment's window, then a requested
  // size or the root, and full screen when nothing is asked for. So "0x10" beats "77" and gives
  // 16, while "77" beats both the size and the root flag. An empty environment value counts as
  // unset.
  const struct {
    host::display::TargetRequest request;
    std::optional<TargetKind> kind;
    uint64_t id;
  } cases[] = {
      {{}, TargetKind::fullScreen, 0},
      {{false, "", size, nullptr}, TargetKind::window, 0},
      {{false, "", size, "77"}, TargetKind::foreignWindow, 77},
      {{false, "0x10", size, "77"}, TargetKind::foreignWindow, 16},
      {{true, "", std::nullopt, "77"}, TargetKind::foreignWindow, 77},
      {{true, "", std::nullopt, nullptr}, TargetKind::rootWindow, 0},
      {{false, "", std::nullopt, ""}, TargetKind::fullScreen, 0},
      {{true, "5", std::nullopt, nullptr}, TargetKind::foreignWindow, 5},  // a preview's line
      {{true, "5", std::nullopt, "77"}, TargetKind::foreignWindow, 5},
      {{false, "", std::nullopt, "junk"}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto target = host::display::chooseTarget(c.request, error);
    // Junk in the environment is an error and does not fall back to full screen. The assertion
    // also guards the dereferences of target and c.kind below.
    ASSERT_EQ(target.has_value(), c.kind.has_value()) << error;
    if (!target) continue;
    EXPECT_EQ(target->kind, *c.kind);
    EXPECT_EQ(target->windowId, c.id);
  }
}

// The relative fields xrel and yrel stay zero, so a watch that is fed these events has to judge
// motion by the positions.
SDL_Event motionTo(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event ofType(uint32_t type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

TEST(DesktopArea, CoversEveryMonitor) {
  using host::display::MonitorBounds;
  struct Case {
    const char* name;
    std::vector<MonitorBounds> monitors;
    MonitorBounds area;
  };
  // Areas are left, top, width, height. With the second monitor at (-1280, -100), the columns run
  // from -1280 to 1024, which is 2304, and the rows from -100 to 924, which is 1024. The empty
  // monitor at the origin must not pull the area's corner to (0, 0).
  const Case cases[] = {
      {"one", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
      {"side by side, different heights",
       {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
       {0, 0, 3200, 1080}},
      {"the second left of the first",
       {{0, 0, 1024, 768}, {-1280, -100, 1280, 1024}},
       {-1280, -100, 2304, 1024}},
      {"stacked", {{0, 0, 1024, 768}, {0, 768, 1024, 768}}, {0, 0, 1024, 1536}},
      {"mirrored", {{0, 0, 800, 600}, {0, 0, 800, 600}}, {0, 0, 800, 600}},
      {"an empty one among them", {{0, 0, 0, 0}, {100, 50, 640, 480}}, {100, 50, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto area = host::display::desktopArea(c.monitors);
    ASSERT_TRUE(area);
    EXPECT_EQ(*area, c.area);
  }
  // Without monitors there is no area at all, rather than an empty one.
  EXPECT_FALSE(host::display::desktopArea({}));
}

// SDL's displays, RandR's monitors and Xinerama's screens describe the same heads.
TEST(DesktopArea, EachHeadCountsOnceHoweverManyDescribeIt) {
  using host::display::MonitorBounds;
  using Heads = std::vector<MonitorBounds>;
  const MonitorBounds left{0, 0, 640, 480}, right{640, 0, 640, 480}, whole{0, 0, 1280, 480};
  struct Case {
    const char* name;
    Heads described;
    Heads heads;
  };
  // A head is dropped when it is empty, repeats another or lies inside another: left and right,
  // 640 wide each, both fall within whole's 1280. Partial overlap keeps both, as with the pair
  // that shares columns 400 to 800. The comparison is of vectors, so the order of the survivors
  // counts too.
  const Case cases[] = {
      {"Xephyr: SDL and RandR know the first, Xinerama both",
       {left, left, left, right},
       {left, right}},
      {"monitors of a screen that is also given whole", {whole, left, right}, {whole}},
      {"mirrored heads", {left, left}, {left}},
      {"overlapping, neither inside the other",
       {{0, 0, 800, 600}, {400, 0, 800, 600}},
       {{0, 0, 800, 600}, {400, 0, 800, 600}}},
      {"empty ones", {{0, 0, 0, 480}, right, {0, 0, 640, -1}}, {right}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::display::distinctHeads(c.described), c.heads);
  }
}

// The first position only sets the reference. (108, 92) is 8 away on each axis and passes, though
// the straight distance is about 11, so the axes are judged separately; 109 is 9 away and stops.
// The way back to (100, 100) shows that moves are not added up, since that would make 16.
TEST(InputWatch, SmallMovesAreToleratedAndLargerOnesStop) {
  host::display::InputWatch watch(1, false);
  EXPECT_FALSE(watch.stopFor(motionTo(100, 100)));
  EXPECT_FALSE(watch.stopFor(motionTo(108, 92)));
  EXPECT_FALSE(watch.stopFor(motionTo(100, 100)));
  EXPECT_EQ(watch.stopFor(motionTo(109, 100)), StopReason::mouseMotion);
}

TEST(InputWatch, KeysButtonsAndClosingStop) {
  host::display::InputWatch watch(1, false);
  EXPECT_EQ(watch.stopFor(ofType(SDL_KEYDOWN)), StopReason::key);
  EXPECT_EQ(watch.stopFor(ofType(SDL_MOUSEBUTTONDOWN)), StopReason::mouseButton);
  EXPECT_EQ(watch.stopFor(ofType(SDL_QUIT)), StopReason::windowClosed);
  // Releases do not count, so letting go of a key that was already down leaves the saver running.
  EXPECT_FALSE(watch.stopFor(ofType(SDL_KEYUP)));
}

// With the second argument true, keys, buttons and even a jump of 500 pels are ignored; closing
// the window is still obeyed, as nothing else here would end the saver.
TEST(InputWatch, AHackLeavesTheInputToXScreenSaver) {
  host::display::InputWatch watch(1, true);
  EXPECT_FALSE(watch.stopFor(ofType(SDL_KEYDOWN)));
  EXPECT_FALSE(watch.stopFor(ofType(SDL_MOUSEBUTTONDOWN)));
  EXPECT_FALSE(watch.stopFor(motionTo(0, 0)));
  EXPECT_FALSE(watch.stopFor(motionTo(500, 500)));
  SDL_Event close = ofType(SDL_WINDOWEVENT);
  // The same number that the watch was built with.
  close.window.windowID = 1;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_EQ(watch.stopFor(close), StopReason::windowClosed);
}

TEST(HackOptions, OneDashSpellingsBecomeTheProgramsOwn) {
  std::string words[] = {"dormivue", "run", "bounce", "-root", "-window-id", "0x5", "-root2"};
  // The strings in words own the writable characters that argv points to, so words must outlive
  // it. There is no null at the end; the count alone bounds the array.
  char* argv[std::size(words)];
  for (size_t i = 0; i < std::size(words); ++i) argv[i] = words[i].data();
  const auto spelled = host::spellHackOptions(static_cast<int>(std::size(words)), argv);
  // Only whole words are respelled: -root gains a dash, while -root2 and the value 0x5 pass
  // through unchanged.
  const std::vector<std::string> expected{"dormivue",    "run", "bounce", "--root",
                                          "--window-id", "0x5", "-root2"};
  EXPECT_EQ(spelled, expected);
}

}  // namespace
