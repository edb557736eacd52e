#include "signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csignal>

namespace host {
namespace {

std::atomic<int> receivedSignal{0};
std::atomic<bool> watcherEnding{false};

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void blockStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool stopSignalReceived() {
  return receivedSignal.load() != 0;
}
int stopSignalNumber() {
  return receivedSignal.load();
}

void endBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // Blocked here, so it stays pending until the mask lets it through.
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignalWatcher::StopSignalWatcher(std::function<void()> wake) : wake_(std::move(wake)) {
  watcherEnding = false;
  thread_ = std::thread([this] { watch(); });
}

// Later signals are taken and ignored until the watcher ends; after that they stay
// pending, blocked, until the process exits.
void StopSignalWatcher::watch() {
  const sigset_t set = stopSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (watcherEnding.load()) return;
    int none = 0;
    if (receivedSignal.compare_exchange_strong(none, signal) && wake_) wake_();
  }
}

StopSignalWatcher::~StopSignalWatcher() {
  watcherEnding = true;
  pthread_kill(thread_.native_handle(), SIGHUP);
  thread_.join();
}

}  // namespace host
