#include "x11_connection.h"

#include <signal.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace host::x11 {
namespace {

std::mutex trapLock;
std::map<Display*, int> failureCounts;
std::set<Display*> lostConnections;
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIOHandler = nullptr;
std::atomic<void (*)()> ownLossListener{nullptr};

// Instead of Xlib's exit(): the host learns of the loss on its own connection and
// stops the saver; until then every use of this one fails.
void markLost(Display* display, void*) {
  std::lock_guard guard(trapLock);
  lostConnections.insert(display);
}

int countFailure(Display* display, XErrorEvent* event) {
  XErrorHandler passOn = nullptr;
  {
    std::lock_guard guard(trapLock);
    const auto it = failureCounts.find(display);
    if (it != failureCounts.end()) {
      ++it->second;
      return 0;
    }
    passOn = previousHandler;
  }
  return passOn != nullptr ? passOn(display, event) : 0;
}

// Xlib's own handler of a lost connection ends the process before the exit handler
// is asked: for our connections it is passed over, so that markLost follows, and the
// host's listener hears of it (the server that went is the saver's own).
int passOverLoss(Display* display) {
  XIOErrorHandler passOn = nullptr;
  {
    std::lock_guard guard(trapLock);
    if (failureCounts.count(display) != 0) {
      if (const auto listener = ownLossListener.load()) listener();
      return 0;
    }
    passOn = previousIOHandler;
  }
  return passOn != nullptr ? passOn(display) : 0;
}

void watch(Display* display) {
  std::lock_guard guard(trapLock);
  // Set again at every connection: SDL, when it quits, puts back the handler it found.
  const XErrorHandler found = XSetErrorHandler(countFailure);
  if (found != countFailure) previousHandler = found;
  const XIOErrorHandler foundIO = XSetIOErrorHandler(passOverLoss);
  if (foundIO != passOverLoss) previousIOHandler = foundIO;
  failureCounts[display] = 0;
  XSetIOErrorExitHandler(display, markLost, nullptr);
}

}  // namespace

// A lost connection is left open: closing it would wait for a server that is gone.
void DisplayCloser::operator()(Display* display) const {
  {
    std::lock_guard guard(trapLock);
    failureCounts.erase(display);
    if (lostConnections.count(display) != 0) return;
  }
  XCloseDisplay(display);
}

void setOwnLossListener(void (*listener)()) {
  ownLossListener = listener;
}

void failRequestsToAGoneServer() {
  signal(SIGPIPE, SIG_IGN);
}

DisplayHandle openDisplay(const char* name, std::string& error) {
  failRequestsToAGoneServer();
  Display* display = XOpenDisplay(name);
  if (display == nullptr) {
    const std::string shown = name != nullptr ? name : XDisplayName(nullptr);
    error = shown.empty() ? "no X display (DISPLAY is not set)" : "cannot open X display " + shown;
    return nullptr;
  }
  return adoptDisplay(display);
}

DisplayHandle adoptDisplay(Display* display) {
  watch(display);
  return DisplayHandle(display);
}

bool connectionLost(Display* display) {
  std::lock_guard guard(trapLock);
  return lostConnections.count(display) != 0;
}

bool syncClean(Display* display) {
  if (connectionLost(display)) return false;
  XSync(display, False);
  std::lock_guard guard(trapLock);
  int& count = failureCounts[display];
  const bool clean = count == 0;
  count = 0;
  return clean;
}

}  // namespace host::x11
