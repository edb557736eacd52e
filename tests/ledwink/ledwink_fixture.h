// Runs ledwink.so as a host would (through the module fixture) with the simulated
// lights, and turns the keyboard timeline into the runs of light states the user saw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_fixture.h"
#include "settings_record.h"

// The module's own record: version, enabled, speed, pattern.
using LedwinkRecord = ledwink::MODULE_SETTINGS;

// One light state and how long it held, in microseconds of the platform clock.
struct Hold {
  dv::LightState lights;
  uint64_t from = 0;
  uint64_t micros = 0;
};

class Ledwink : public ModuleTest {
 protected:
  Ledwink();
  void SetUp() override;
  void TearDown() override;

  void load();
  // Stores the record under this test's own application name.
  void store(const LedwinkRecord& record);
  void start(bool pacing);
  // The latency of SAVER_STOP, in microseconds.
  uint64_t stop();
  void runFor(uint32_t milliseconds, bool pacing);
  // Waits in 1 ms steps until the timeline grows by an entry with a light on.
  void waitForLightOn();

  // The timeline folded into runs of one state, each with its length; the last run,
  // cut short by the stop, has the length up to the end of the timeline.
  static std::vector<Hold> holds();
  // The journal's lines of one call; closes the journal.
  std::vector<std::string> journalOps(const std::string& op);

  std::string app_;
  ULONG pacingWord_ = 0;
};

std::string lightsName(const dv::LightState& lights);
