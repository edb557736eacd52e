#include "saver_run_fixture.h"

#include <stdlib.h>

void SaverRun::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dv-tessmap-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  setenv("DORMIVUE_MODULE_PATH", DV_MODULE_DIR, 1);
  ASSERT_TRUE(dv::setClockMode(dv::ClockMode::virtualTime));
  ASSERT_TRUE(dv::resetPlatform());
  dv::setPrioritiesRecordOnly(true);
  // The seed of the maps is WinGetCurrentTime, so a fixed start gives fixed maps.
  dv::setVirtualStartTime(1000);
  dv::setProfilePath((folder_ / "profile.db").string());
  anchor_ = WinInitialize(0);
  queue_ = WinCreateMsgQueue(anchor_, 0);
  char failName[64] = {};
  ASSERT_EQ(DosLoadModule(failName, sizeof failName, "tessmap", &module_), NO_ERROR)
      << dv::loaderError();
  PFN address = nullptr;
  ASSERT_EQ(DosQueryProcAddr(module_, SAVER_PROC_ORDINAL, nullptr, &address), NO_ERROR);
  saverProc_ = reinterpret_cast<PFNSAVERPROC>(reinterpret_cast<void*>(address));
}

void SaverRun::TearDown() {
  if (module_ != 0) {
    EXPECT_EQ(DosFreeModule(module_), NO_ERROR);
  }
  dv::closeJournal();
  dv::clearFaults();
  if (queue_ != 0) WinDestroyMsgQueue(queue_);
  if (anchor_ != 0) WinTerminate(anchor_);
  dv::setProfilePath("");
  dv::setClockMode(dv::ClockMode::real);
  std::filesystem::remove_all(folder_);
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
    std::string error;
    ASSERT_TRUE(dv::openJournal((folder_ / "journal.jsonl").string(),
                                dv::JournalHeader{"tessmap", "", false}, error))
        << error;
  }
  ASSERT_NE(saverProc_(SAVER_START, anchor_, HWND_DESKTOP, app, &pacingWord_), 0u);
}

uint64_t SaverRun::stop() {
  const uint64_t before = dv::elapsedMicros();
  stopResult_ = saverProc_(SAVER_STOP, anchor_, HWND_DESKTOP, app, nullptr);
  return dv::elapsedMicros() - before;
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
  dv::closeJournal();
  return readJournal((folder_ / "journal.jsonl").string());
}

std::vector<JournalEntry> SaverRun::drawingLines(const std::vector<JournalEntry>& all, size_t run) {
  // Identifiers may be reused by later runs: take the lines from the thread's creation
  // to its end.
  std::vector<JournalEntry> lines;
  std::string tid;
  size_t seen = 0;
  for (const JournalEntry& e : all) {
    if (tid.empty()) {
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
