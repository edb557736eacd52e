// Runs tessmap.so as a host would (through the module fixture) and reads the journal
// back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "module_fixture.h"
#include "settings_record.h"

// The module's own record: version, enabled, speed, points.
using TessmapRecord = MODULE_SETTINGS;

// tessmap.so, loaded at the set up; its journal is opened at the first start.
class SaverRun : public ModuleTest {
 protected:
  static constexpr const char* app = defaultApp;

  SaverRun() { setup_.recordOnlyPriorities = true; }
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

  LONG width_ = screenWidth;
  LONG height_ = screenHeight;
  ULONG pacingWord_ = 0;
  SAVERRESULT stopResult_ = 0;
};
