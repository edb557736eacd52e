// SIGINT, SIGTERM and SIGHUP ask the host to stop. They are blocked in every thread
// and taken by one watcher thread, which only records the request and wakes the
// host thread; the host thread stops the saver itself.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace host {

// Call in main before any thread starts, so that every thread inherits the mask.
void blockStopSignals();

// True once a stop signal has arrived; read it once per frame or event.
bool stopSignalReceived();
int stopSignalNumber();
// Waits up to `bound` for a stop signal; true once one has arrived.
bool waitForStopSignal(std::chrono::milliseconds bound);

// Dies of `signal` with its default action, as a program that never caught it would.
void endBySignal(int signal);

class StopSignalWatcher {
 public:
  // `wake` runs on the watcher thread after the first signal (e.g. to post an event
  // to the host thread); it must not call platform services. Null, with the reason,
  // when the thread cannot start (the process limit reached).
  static std::unique_ptr<StopSignalWatcher> start(std::function<void()> wake, std::string& error);
  ~StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

  // Ends the watcher without taking a signal it has not recorded: one that arrives
  // from then on is left pending, and the calling thread lets it end the process by
  // its default action.
  void stop();

 private:
  StopSignalWatcher(std::function<void()> wake, int signalFd, int wakeFd);
  void watch();

  std::function<void()> wake_;
  int signalFd_;
  int wakeFd_;  // written once to end the watcher
  std::thread thread_;
};

}  // namespace host
