#include "ledwink_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

void Ledwink::SetUp() {
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::virtualTime));
  ASSERT_TRUE(dv::resetPlatform());
  dv::setPrioritiesRecordOnly(true);
  // A small call cost keeps the holds close to the sleeps that make them.
  dv::setCallCostMicros(1);
  dv::setVirtualStartTime(0);
  setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1);

  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  app_ = std::string("Ledwink test ") + info->test_suite_name() + "." + info->name();
  std::string name = info->name();
  std::replace(name.begin(), name.end(), '/', '-');
  journalPath_ = std::string(DV_BINARY_DIR) + "/ledwink-journal-" + name + "-" +
                 std::to_string(getpid()) + ".jsonl";
  std::string error;
  ASSERT_TRUE(dv::openJournal(journalPath_, dv::JournalHeader{"ledwink", "", false}, error))
      << error;

  anchor_ = WinInitialize(0);
  queue_ = WinCreateMsgQueue(anchor_, 0);
  load();
}

void Ledwink::load() {
  char failName[64] = {};
  ASSERT_EQ(DosLoadModule(failName, sizeof failName, "ledwink", &module_), NO_ERROR)
      << dv::loaderError();
  PFN address = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module_, SAVER_PROC_ORDINAL, nullptr, &address), NO_ERROR);
  saverProc_ = reinterpret_cast<PFNSAVERPROC>(reinterpret_cast<void*>(address));
}

void Ledwink::TearDown() {
  if (module_ != 0) {
    EXPECT_EQ(DosFreeModule(module_), NO_ERROR);
  }
  if (queue_ != 0) WinDestroyMsgQueue(queue_);
  if (anchor_ != 0) WinTerminate(anchor_);
  dv::closeJournal();
  unlink(journalPath_.c_str());
  dv::clearFaults();
  dv::setClockMode(dv::ClockMode::real);
}

void Ledwink::store(const LedwinkRecord& record) {
  ASSERT_TRUE(
      PrfWriteProfileData(HINI_USERPROFILE, app_.c_str(), "Ledwink", &record, sizeof record));
}

void Ledwink::start(bool pacing) {
  pacingWord_ = pacing ? 1 : 0;
  ASSERT_NE(saverProc_(SAVER_START, anchor_, HWND_DESKTOP, app_.c_str(), &pacingWord_), 0u);
}

uint64_t Ledwink::stop() {
  const uint64_t before = dv::elapsedMicros();
  saverProc_(SAVER_STOP, anchor_, HWND_DESKTOP, app_.c_str(), nullptr);
  return dv::elapsedMicros() - before;
}

void Ledwink::runFor(uint32_t milliseconds, bool pacing) {
  start(pacing);
  DosSleep(milliseconds);
  stop();
}

void Ledwink::waitForLightOn() {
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
  std::ifstream in(journalPath_);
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
