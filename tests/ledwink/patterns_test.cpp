// What each pattern shows, and for how long, from a fresh start with the lights off.
#include <bitset>

#include "ledwink_fixture.h"

namespace {

constexpr uint64_t toleranceMicros = 100;

// A token names the state a run must show: letters for the lights on ("-": none),
// "1" for exactly one light on, "~" for one light changed from the run before.
struct PatternCase {
  const char* name;
  LONG pattern;
  LONG speed;
  bool pacing;
  std::vector<const char*> tokens;
  std::vector<double> holdMs;
};

void PrintTo(const PatternCase& c, std::ostream* out) {
  *out << c.name;
}

int onCount(const dv::LightState& l) {
  return int{l.caps} + int{l.scroll} + int{l.num};
}

bool matches(const char* token, const dv::LightState& lights, const dv::LightState& before) {
  const std::string t = token;
  if (t == "1") return onCount(lights) == 1;
  if (t == "~") {
    return int{lights.caps != before.caps} + int{lights.scroll != before.scroll} +
               int{lights.num != before.num} ==
           1;
  }
  return lightsName(lights) == t;
}

const std::vector<const char*> inLine = {"C", "CS", "CSN", "SN", "N", "-"};
const std::vector<const char*> walkingOne = {"C", "-", "S", "-", "N", "-"};

// Hold = the step's sleep, plus DosSleep(1) without pacing, plus the frame delay.
const PatternCase cases[] = {
    {"InLineFast", 2, 4, false, inLine, {201}},
    {"InLineSlow", 2, 0, false, inLine, {280 + 1 + 70}},
    {"InLinePaced", 2, 2, true, inLine, {240 + 30}},
    {"WalkingOneFast", 3, 4, false, walkingOne, {300, 1}},
    {"WalkingOneFastPacedHasNoGap", 3, 4, true, walkingOne, {300, 0}},
    {"WalkingOneSlow", 3, 0, false, walkingOne, {420, 1 + 70}},
    {"SynchronousBlink", 4, 3, false, {"CSN", "-"}, {220 + 1 + 10}},
    {"RandomFlashFast", 0, 4, false, {"1", "-"}, {50, 100 + 1}},
    {"RandomFlashSlowPaced", 0, 0, true, {"1", "-"}, {90, 100 + 70}},
    {"RealRandom", 1, 1, false, {"~"}, {260 + 1 + 50}},
    // Stored speeds outside 0..4 hold the sleeps at the nearest end, with no frame delay.
    {"SpeedAboveFast", 2, 9, false, inLine, {200 + 1}},
    {"SpeedBelowSlow", 2, -3, false, inLine, {280 + 1}},
};

class Patterns : public Ledwink, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Patterns, ShowTheirLightsForTheirTimes) {
  const PatternCase& c = GetParam();
  store(LedwinkRecord{0x00010002, 1, c.speed, c.pattern});
  runFor(6000, c.pacing);

  const std::vector<Hold> runs = holds();
  // The start puts every light out; the last run is the one the stop cut short.
  ASSERT_GE(runs.size(), 2 * c.tokens.size() + 2) << c.name;
  EXPECT_EQ(lightsName(runs[0].lights), "-");
  for (size_t i = 1; i + 1 < runs.size(); ++i) {
    const size_t step = (i - 1) % c.tokens.size();
    const auto heldMicros = static_cast<int64_t>(runs[i].micros);
    const auto wantedMicros = static_cast<int64_t>(c.holdMs[step % c.holdMs.size()] * 1000);
    SCOPED_TRACE(::testing::Message() << "run " << i << " " << lightsName(runs[i].lights)
                                      << " held " << heldMicros << " us");
    EXPECT_TRUE(matches(c.tokens[step], runs[i].lights, runs[i - 1].lights))
        << "wanted " << c.tokens[step];
    EXPECT_NEAR(heldMicros, wantedMicros, static_cast<int64_t>(toleranceMicros));
  }
}

INSTANTIATE_TEST_SUITE_P(Ledwink, Patterns, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
