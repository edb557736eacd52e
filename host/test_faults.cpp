/*
 * Turns a fault name from the environment into an action: the hooks ask testFaultAsked first, then
 * inject, throw, signal or report failure.
 */
#include "test_faults.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "signals.h"

// The host's one use of the platform's fault seam, for the tests of the program.
#include "dormivue/test_faults.h"

namespace host {

bool testFaultAsked(const char* name) {
  const char* test = std::getenv("DORMIVUE_TEST");
  const char* fault = std::getenv("DORMIVUE_INJECT_FAULT");
  // strcmp needs two real strings, so each null test precedes its comparison.
  return test != nullptr && std::strcmp(test, "1") == 0 && fault != nullptr &&
         std::strcmp(fault, name) == 0;
}

void injectAskedPlatformFaults() {
  if (testFaultAsked("windowCreate")) dv::injectFault(dv::Fault::windowCreate);
}

void throwIfTestAsks() {
  if (testFaultAsked("hostException")) throw std::runtime_error("a test asked for a host fault");
}

void raiseStopSignalIfTestAsks() {
  if (!testFaultAsked("stopSignalAtStart")) return;
  // Sent to the process, not the calling thread, so the watcher thread can take it.
  kill(getpid(), SIGTERM);
  // The signal is recorded on another thread, hence the polling; 5000 sleeps of 1 ms bound it.
  for (int waited = 0; waited < 5000 && !stopSignalReceived(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void raiseStopSignalInTeardownIfTestAsks() {
  if (testFaultAsked("stopSignalInTeardown")) kill(getpid(), SIGTERM);
}

bool syncFailsIfTestAsks() {
  return testFaultAsked("syncFails");
}

}  // namespace host
