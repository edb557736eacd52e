// SIGINT, SIGTERM and SIGHUP ask the host to stop. They are blocked in every thread
// and taken by one watcher thread, which only records the request and wakes the
// host thread; the host thread stops the saver itself.
#pragma once

#include <functional>
#include <thread>

namespace host {

// Call in main before any thread starts, so that every thread inherits the mask.
void blockStopSignals();

// True once a stop signal has arrived; read it once per frame or event.
bool stopSignalReceived();
int stopSignalNumber();

// Dies of `signal` with its default action, as a program that never caught it would.
void endBySignal(int signal);

class StopSignalWatcher {
 public:
  // `wake` runs on the watcher thread after the first signal (e.g. to post an event
  // to the host thread); it must not call platform services.
  explicit StopSignalWatcher(std::function<void()> wake = {});
  ~StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

 private:
  void watch();
  std::function<void()> wake_;
  std::thread thread_;
};

}  // namespace host
