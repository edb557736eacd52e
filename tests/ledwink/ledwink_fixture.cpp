/*
 * Drives the ledwink module from load to stop and turns the keyboard timeline and the journal into
 * data a test can compare. SetUp opens the journal before it loads the module, so a test then
 * stores a record, calls start and stop or runFor, and reads holds or journalOps last. The
 * application name built in SetUp goes to store, start and stop alike, which keeps one test's
 * settings apart from another's.
 */
#include "ledwink_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

// A small call cost keeps the holds close to the sleeps that make them.
Ledwink::Ledwink() {
  setup_.startTime = 0;
  setup_.callCostMicros = 1;
  setup_.recordOnlyPriorities = true;
}

void Ledwink::SetUp() {
  ModuleTest::SetUp();
  // A fatal failure in the base SetUp only returns from that function, so it has to be checked
  // before going on.
  if (HasFatalFailure()) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  app_ = std::string("Ledwink test ") + info->test_suite_name() + "." + info->name();
  openJournal({"ledwink", "", false});
  load();
}

void Ledwink::load() {
  ModuleTest::load("ledwink");
}

void Ledwink::TearDown() {
  if (module_ != 0) {
    EXPECT_EQ(DosFreeModule(module_), NO_ERROR);
    module_ = 0;
  }
  ModuleTest::TearDown();
}

void Ledwink::store(const LedwinkRecord& record) {
  ASSERT_TRUE(
      PrfWriteProfileData(HINI_USERPROFILE, app_.c_str(), "Ledwink", &record, sizeof record));
}

void Ledwink::start(bool pacing) {
  // The module receives the address of this word, so it lives in the fixture and not on this
  // function's stack.
  pacingWord_ = pacing ? 1 : 0;
  ASSERT_NE(call(SAVER_START, &pacingWord_, app_.c_str()), 0u);
}

uint64_t Ledwink::stop() {
  return timedStop(app_.c_str());
}

void Ledwink::runFor(uint32_t milliseconds, bool pacing) {
  start(pacing);
  DosSleep(milliseconds);
  stop();
}

void Ledwink::waitForLightOn() {
  // Entries already present are skipped: a light lit before the call does not count.
  const size_t seen = dv::keyboardTimeline().size();
  for (int step = 0; step < 5000; ++step) {
    DosSleep(1);
    const auto timeline = dv::keyboardTimeline();
    for (size_t i = seen; i < timeline.size(); ++i) {
      const dv::LightState& l = timeline[i].lights;
      if (l.caps || l.scroll || l.num) return;
    }
  }
  FAIL() << "no light went on";
}

// Entries C at 1000, C at 1500 and "-" at 4000 give a run of C from 1000 lasting 3000: the repeat
// is folded in, and the next different state closes the run.
std::vector<Hold> Ledwink::holds() {
  std::vector<Hold> runs;
  const auto timeline = dv::keyboardTimeline();
  for (const dv::LightChange& change : timeline) {
    const dv::LightState& l = change.lights;
    if (!runs.empty()) {
      const dv::LightState& last = runs.back().lights;
      if (last.caps == l.caps && last.scroll == l.scroll && last.num == l.num) continue;
      runs.back().micros = change.micros - runs.back().from;
    }
    runs.push_back(Hold{l, change.micros, 0});
  }
  return runs;
}

std::vector<std::string> Ledwink::journalOps(const std::string& op) {
  dv::closeJournal();  // everything written is on disk
  std::vector<std::string> lines;
  std::ifstream in(journalPath());
  // The quotes around the value make this match a whole call name, not the start of a longer one.
  const std::string wanted = "\"op\":\"" + op + "\"";
  for (std::string line; std::getline(in, line);) {
    if (line.find(wanted) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string lightsName(const dv::LightState& lights) {
  std::string name;
  if (lights.caps) name += 'C';
  if (lights.scroll) name += 'S';
  if (lights.num) name += 'N';
  return name.empty() ? "-" : name;
}
