#include "display/wake_up.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace host::display {
namespace {

// Made once and never closed, so that a late wake-up never writes to a descriptor
// number that has been given to another file.
std::atomic<int> wakeDescriptor{-1};
std::atomic<bool> listeningForChanges{true};

}  // namespace

bool makeWakeUp() {
  if (wakeDescriptor.load() >= 0) return true;
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return false;
  wakeDescriptor = fd;
  return true;
}

void wakePresentationLoop() {
  const int fd = wakeDescriptor.load();
  if (fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

void wakeForScreenChange() {
  if (listeningForChanges.load()) wakePresentationLoop();
}

void listenForScreenChanges(bool listen) {
  listeningForChanges.store(listen);
}

bool takeWakeUp() {
  const int fd = wakeDescriptor.load();
  uint64_t count = 0;
  return fd >= 0 && read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

int wakeUpDescriptor() {
  return wakeDescriptor.load();
}

}  // namespace host::display
