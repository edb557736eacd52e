// Many starts and stops of every module, and long runs: no thread, descriptor or
// memory is left behind, and every sleep ends at its deadline.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "built_modules.h"
#include "module_fixture.h"
#include "process_figures.h"

namespace {

// Sanitizer allocators keep freed memory in quarantine, so only plain builds judge RSS.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool judgesMemory = false;
#else
constexpr bool judgesMemory = true;
#endif
constexpr int64_t residentSlack = 512 << 10;

class SaverSoak : public ModuleTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    load(GetParam());
  }

  static void expectFlat(const ProcessFigures& early, const ProcessFigures& late) {
    std::printf("  descriptors %ld -> %ld, threads %ld -> %ld, RSS %.1f -> %.1f MiB\n",
                early.descriptors, late.descriptors, early.threads, late.threads,
                double(early.residentBytes) / (1 << 20), double(late.residentBytes) / (1 << 20));
    EXPECT_EQ(late.descriptors, early.descriptors);
    EXPECT_EQ(late.threads, early.threads);
    if (judgesMemory) {
      EXPECT_LE(late.residentBytes, early.residentBytes + residentSlack);
    }
  }
};

// Each run lasts a random time, so the stop lands anywhere in a frame or a pause.
TEST_P(SaverSoak, TenThousandStartsAndStopsLeaveNothingBehind) {
  constexpr int cycles = 10000;
  constexpr int settled = 1000;
  std::mt19937 random(20261223);
  std::uniform_int_distribution<ULONG> runMillis(0, 40);
  std::bernoulli_distribution paced(0.5);
  ProcessFigures early;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    SAVERRESULT stopped = 0;
    ASSERT_NE(runFor(runMillis(random), paced(random) ? 1 : 0, &stopped), 0u) << cycle;
    ASSERT_EQ(stopped, TRUE) << cycle;
    if (cycle == settled) early = processFigures();
  }
  expectFlat(early, processFigures());
}

// An hour of one run, read every ten minutes after the first.
TEST_P(SaverSoak, AnHourLongRunKeepsItsMemoryFlat) {
  if (!judgesMemory) GTEST_SKIP() << "memory is judged only without a sanitizer";
  ULONG pacing = 0;
  ASSERT_NE(call(SAVER_START, &pacing), 0u);
  DosSleep(10 * 60 * 1000);
  const ProcessFigures early = processFigures();
  for (int tenMinutes = 0; tenMinutes < 5; ++tenMinutes) DosSleep(10 * 60 * 1000);
  const ProcessFigures late = processFigures();
  EXPECT_EQ(call(SAVER_STOP), TRUE);
  expectFlat(early, late);
}

// No thread of a module, paced or not, wakes later than it asked, and the host's own
// waits end on time while the module draws.
TEST_P(SaverSoak, EverySleepEndsAtItsDeadline) {
  for (const ULONG pacing : {0u, 1u}) {
    SCOPED_TRACE(pacing != 0 ? "with pacing" : "without pacing");
    openJournal();
    ULONG word = pacing;
    ASSERT_NE(call(SAVER_START, &word), 0u);
    for (int frame = 0; frame < 75; ++frame) DosSleep(40);
    EXPECT_EQ(call(SAVER_STOP), TRUE);
    int sleeps = 0;
    for (const JournalEntry& entry : closeAndReadJournal()) {
      if (entry.op() != "DosSleep") continue;
      ++sleeps;
      const double since = std::atof(entry.text("since").c_str());
      EXPECT_EQ(std::llround((entry.millis() - since) * 1000), entry.number("ms") * 1000)
          << "thread " << entry.text("tid") << " slept at " << since << " ms";
    }
    EXPECT_GT(sleeps, 75);
  }
}

std::vector<const char*> builtModuleNames() {
  std::vector<const char*> names;
  for (const host::BuiltModule& module : host::builtModules) names.push_back(module.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Modules, SaverSoak, ::testing::ValuesIn(builtModuleNames()),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
