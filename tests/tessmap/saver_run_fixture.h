// Runs tessmap.so as a host would, in virtual time, with a profile and a journal of
// its own in a fresh folder, and reads the journal back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "dormivue/saver_protocol.h"
#include "journal_reader.h"

struct TessmapRecord {
  ULONG version = 0x00010002;
  LONG enabled = 1;
  LONG speed = 4;
  LONG points = 60;
};

class SaverRun : public ::testing::Test {
 protected:
  static constexpr const char* app = "Dormivue";

  void SetUp() override;
  void TearDown() override;

  // Before the first start: the screen the saver covers.
  void useScreen(LONG width, LONG height);
  void store(const TessmapRecord& record);
  void start();
  // Returns how long SAVER_STOP took, in microseconds of virtual time.
  uint64_t stop();
  void runFor(ULONG milliseconds);
  double nowMillis() const;

  // The whole journal; closes it.
  std::vector<JournalEntry> journal();
  // The lines of the drawing thread of the `run`-th start (0 first).
  static std::vector<JournalEntry> drawingLines(const std::vector<JournalEntry>& all,
                                                size_t run = 0);

  std::filesystem::path folder_;
  LONG width_ = 640;
  LONG height_ = 480;
  HAB anchor_ = 0;
  HMQ queue_ = 0;
  HMODULE module_ = 0;
  PFNSAVERPROC saverProc_ = nullptr;
  ULONG pacingWord_ = 0;
  SAVERRESULT stopResult_ = 0;
};
