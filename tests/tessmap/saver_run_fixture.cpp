/*
 * Loads the module, runs it through its start and stop calls and hands back what the journal
 * recorded. The screen has to be chosen before the first start, because that start sets its size
 * and opens the journal. Later starts add to the same journal until it is read, which closes it.
 * The lines of one run's drawing thread are then picked out of the whole.
 */
#include "saver_run_fixture.h"

// The seed of the maps is WinGetCurrentTime: the fixture's fixed start gives fixed maps.
void SaverRun::SetUp() {
  ModuleTest::SetUp();
  // A fatal failure in the base set-up returns only from that call, so it is checked here before
  // anything is loaded.
  if (HasFatalFailure()) return;
  load("tessmap");
}

void SaverRun::TearDown() {
  if (module_ != 0) {
    EXPECT_EQ(DosFreeModule(module_), NO_ERROR);
    module_ = 0;
  }
  ModuleTest::TearDown();
}

void SaverRun::useScreen(LONG width, LONG height) {
  width_ = width;
  height_ = height;
}

void SaverRun::store(const TessmapRecord& record) {
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, app, "Tessmap", &record, sizeof record));
}

void SaverRun::start() {
  if (!dv::journalOpen()) {
    ASSERT_TRUE(dv::setScreenSize(width_, height_));
    openJournal({"tessmap", "", false});
  }
  ASSERT_NE(call(SAVER_START, &pacingWord_), 0u);
}

uint64_t SaverRun::stop() {
  return timedStop(app, &stopResult_);
}

void SaverRun::runFor(ULONG milliseconds) {
  start();
  DosSleep(milliseconds);
  stop();
}

double SaverRun::nowMillis() const {
  return static_cast<double>(dv::elapsedMicros()) / 1000.0;
}

std::vector<JournalEntry> SaverRun::journal() {
  return closeAndReadJournal();
}

std::vector<JournalEntry> SaverRun::drawingLines(const std::vector<JournalEntry>& all, size_t run) {
  // Identifiers may be reused by later runs: take the lines from the thread's creation
  // to its end.
  std::vector<JournalEntry> lines;
  std::string tid;
  size_t seen = 0;
  for (const JournalEntry& e : all) {
    if (tid.empty()) {
      // seen counts creations of drawing threads only: run 1 passes over the first and takes the
      // second. If there is no such run, tid stays empty and so does the result.
      if (e.op() == "DosCreateThread" && e.text("role") == "drawing" && seen++ == run)
        tid = e.text("target");
      continue;
    }
    if (e.text("tid") != tid) continue;
    lines.push_back(e);
    if (e.op() == "threadEnd") break;
  }
  return lines;
}
