// The daemon's loop: it waits on the idle source, the saver's end, the stop signals'
// wake-up and the machine's next deadline, and carries out what the machine decides.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "idle/idle_machine.h"
#include "idle/idle_source.h"

namespace host::idle {

struct LoopSetup {
  IdleSource* source = nullptr;
  OutputPower* power = nullptr;           // null: the outputs are left alone
  std::vector<std::string> saverCommand;  // argv, [0] the program's path
  MachineTimes times;
  std::function<void(const std::string&)> say;
  std::function<void()> restoreLights;
  std::function<bool()> stopRequested;
  std::function<void(const Action&)> observe;  // every action once it is carried out
};

// Runs until a stop is requested (0) or the source's display or bus goes away (1,
// said in one line); a saver still showing is stopped on either way out.
int runIdleLoop(const LoopSetup& setup);

// Wakes the loop to look at stopRequested(); safe from any thread.
void wakeIdleLoop();

}  // namespace host::idle
