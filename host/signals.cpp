/*
 * Takes SIGINT, SIGTERM and SIGHUP on a thread of its own and lets the rest of the program ask
 * for, wait for or be woken by the first one. blockStopSignals() has to run before other threads
 * start, since they inherit its mask and an unblocked thread could be given the signal instead.
 * The watcher's thread reads a signalfd and calls record(), which publishes the number and wakes
 * waiters; an eventfd ends that thread.
 */
#include "signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>

#include "test_faults.h"

namespace host {
namespace {

// 0 until a stop signal arrives; the first number then stays for good.
std::atomic<int> receivedSignal{0};
std::mutex signalMutex;
std::condition_variable signalArrived;

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The exchange succeeds only from 0: after SIGINT (2), a SIGTERM (15) finds 2 and returns without
// notifying.
void record(int signal) {
  int none = 0;
  if (!receivedSignal.compare_exchange_strong(none, signal)) return;
  // Under the lock, so that a waiter between its test and its sleep cannot miss it.
  const std::lock_guard lock(signalMutex);
  signalArrived.notify_all();
}

std::string threadStartError(const std::system_error& e) {
  std::string error = "cannot start the thread that takes stop signals: ";
  error += e.code().message();
  if (e.code() == std::errc::resource_unavailable_try_again) {
    error += " (the limit on processes, ulimit -u, is reached)";
  }
  return error;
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

// The condition is tested before sleeping, so a signal that came earlier gives true at once; false
// means the bound ran out.
bool waitForStopSignal(std::chrono::milliseconds bound) {
  std::unique_lock lock(signalMutex);
  return signalArrived.wait_for(lock, bound, [] { return stopSignalReceived(); });
}

// Ends the process by the signal itself, so that its parent sees a death by signal and not an exit
// code. The default action must be back before the signal is let through.
void endBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // Blocked here, so it stays pending until the mask lets it through.
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

std::unique_ptr<StopSignalWatcher> StopSignalWatcher::start(std::function<void()> wake,
                                                            std::string& error) {
  const sigset_t set = stopSignals();
  const int signalFd = signalfd(-1, &set, SFD_CLOEXEC);
  const int wakeFd = eventfd(0, EFD_CLOEXEC);
  if (signalFd < 0 || wakeFd < 0) {
    error = std::string("cannot watch for stop signals: ") + std::strerror(errno);
    if (signalFd >= 0) close(signalFd);
    if (wakeFd >= 0) close(wakeFd);
    return nullptr;
  }
  std::unique_ptr<StopSignalWatcher> watcher(
      new StopSignalWatcher(std::move(wake), signalFd, wakeFd));
  // If the thread cannot start, watcher is destroyed on return: stop() finds nothing to join and
  // the destructor closes both descriptors.
  try {
    watcher->thread_ = std::thread([w = watcher.get()] { w->watch(); });
  } catch (const std::system_error& e) {
    error = threadStartError(e);
    return nullptr;
  }
  return watcher;
}

StopSignalWatcher::StopSignalWatcher(std::function<void()> wake, int signalFd, int wakeFd)
    : wake_(std::move(wake)), signalFd_(signalFd), wakeFd_(wakeFd) {}

// Every signal read is recorded (the first one counts); the wake descriptor ends the
// loop, and signals still pending then are left to stop().
void StopSignalWatcher::watch() {
  for (;;) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {signalFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if ((fds[0].revents & POLLIN) != 0) return;
    signalfd_siginfo info{};
    if (read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    // Asked before record(), which would make the answer false every time.
    const bool first = !stopSignalReceived();
    record(static_cast<int>(info.ssi_signo));
    if (first && wake_) wake_();
  }
}

void StopSignalWatcher::stop() {
  if (!thread_.joinable()) return;
  // An eventfd takes a 64-bit count; adding one makes it readable and ends the poll.
  const uint64_t one = 1;
  while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  raiseStopSignalInTeardownIfTestAsks();
  thread_.join();
  // Unblocked after the join, when nobody reads the signalfd any more: a signal still pending now
  // takes effect in this thread.
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignalWatcher::~StopSignalWatcher() {
  // The thread polls both descriptors, so they are closed after it has been joined.
  stop();
  close(signalFd_);
  close(wakeFd_);
}

}  // namespace host
