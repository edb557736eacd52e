#include "x11_connection.h"

#include <map>
#include <mutex>

namespace host::x11 {
namespace {

std::mutex trapLock;
std::map<Display*, int> failureCounts;
XErrorHandler previousHandler = nullptr;

int countFailure(Display* display, XErrorEvent* event) {
  {
    std::lock_guard guard(trapLock);
    const auto it = failureCounts.find(display);
    if (it != failureCounts.end()) {
      ++it->second;
      return 0;
    }
  }
  return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

void watch(Display* display) {
  std::lock_guard guard(trapLock);
  static bool installed = false;
  if (!installed) {
    previousHandler = XSetErrorHandler(countFailure);
    installed = true;
  }
  failureCounts[display] = 0;
}

}  // namespace

void DisplayCloser::operator()(Display* display) const {
  {
    std::lock_guard guard(trapLock);
    failureCounts.erase(display);
  }
  XCloseDisplay(display);
}

DisplayHandle openDisplay(const char* name, std::string& error) {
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

bool syncClean(Display* display) {
  XSync(display, False);
  std::lock_guard guard(trapLock);
  int& count = failureCounts[display];
  const bool clean = count == 0;
  count = 0;
  return clean;
}

}  // namespace host::x11
