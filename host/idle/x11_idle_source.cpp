/*
 * Finds out by polling the X server's idle time when the user leaves and returns, and switches the
 * monitors through DPMS. openX11IdleSource() decides whether the display can be used and hands its
 * connection to the source. From then on process() is to be run when nextCheck() is due or the
 * descriptor is readable; each run reads the idle time, adds at most one event and sets the next
 * check. The DpmsPower it gives out borrows the same connection and must not be used after the
 * source is gone.
 */
#include "idle/x11_idle_source.h"

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include "session/x11_connection.h"

namespace host::idle {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While the saver shows, how often the idle time is read to see input come back (the
// saver itself also stops at once on input to its window).
constexpr milliseconds activeCheck{250};

// XScreenSaver's clients find the daemon by the version property on one of the root
// window's children: the daemon's own window, which dies with it.
bool xscreensaverRuns(Display* display) {
  const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A failed query counts as no daemon found.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return false;
  }
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The call also succeeds for a window without the property, with the type None, so the type
    // decides. The text itself is not looked at.
    if (XGetWindowProperty(display, children[i], version, 0, 64, False, XA_STRING, &type, &format,
                           &items, &after, &data) == Success &&
        type == XA_STRING) {
      found = true;
    }
    // Freed for each window before the loop condition can end the search.
    if (data != nullptr) XFree(data);
  }
  if (children != nullptr) XFree(children);
  return found;
}

class X11IdleSource : public IdleSource {
 public:
  X11IdleSource(x11::DisplayHandle display, milliseconds timeout)
      : display_(std::move(display)), timeout_(timeout), info_(XScreenSaverAllocInfo()) {}
  ~X11IdleSource() override {
    if (info_ != nullptr) XFree(info_);
  }

  std::string name() const override { return "MIT-SCREEN-SAVER (the X server's idle time)"; }
  int fd() const override { return ConnectionNumber(display_.get()); }
  short pollEvents() const override { return POLLIN; }
  std::optional<Clock::time_point> nextCheck() const override { return nextCheck_; }
  bool process(std::vector<IdleEvent>& events, std::string& gone) override;
  std::unique_ptr<OutputPower> outputPower(const Say& say, std::string& why) override;

 private:
  x11::DisplayHandle display_;
  milliseconds timeout_;
  XScreenSaverInfo* info_;
  bool idle_ = false;
  // The reading of the previous process() call; a smaller one now means that input came in
  // between.
  unsigned long lastIdle_ = 0;
  // The first check is due at once.
  Clock::time_point nextCheck_ = Clock::now();
};

bool X11IdleSource::process(std::vector<IdleEvent>& events, std::string& gone) {
  Display* display = display_.get();
  // Nothing is asked for, but whatever arrives is read so that the descriptor rests.
  while (!x11::connectionLost(display) && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  // Asked again after the query, because that round trip may be what discovers the loss.
  if (x11::connectionLost(display) ||
      XScreenSaverQueryInfo(display, DefaultRootWindow(display), info_) == 0 ||
      x11::connectionLost(display)) {
    gone = "the X server went away; idle ends";
    return false;
  }
  const unsigned long idleMs = info_->idle;
  const auto now = Clock::now();
  // With a timeout of 600000 ms, a reading of 600000 starts idle. If the next readings are 600250
  // and then 120, the last one is a fall and ends it, although no event came from the server.
  if (!idle_ && idleMs >= static_cast<unsigned long>(timeout_.count())) {
    idle_ = true;
    events.push_back(IdleEvent::idle);
  } else if (idle_ && idleMs < lastIdle_) {
    idle_ = false;
    events.push_back(IdleEvent::active);
  }
  lastIdle_ = idleMs;
  // Short of the timeout, the next check falls on the earliest moment it can be reached: a reading
  // of 120 with a timeout of 600000 waits 599880 ms. Input in the meantime only makes that check
  // find a smaller value and wait again. The casts keep the subtraction signed.
  nextCheck_ = idle_ ? now + activeCheck
                     : now + milliseconds(static_cast<long long>(timeout_.count()) -
                                          static_cast<long long>(idleMs));
  return true;
}

class DpmsPower : public OutputPower {
 public:
  explicit DpmsPower(Display* display) : display_(display) {}
  void off() override {
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display_, &level, &enabled);
    // A level can be forced only while DPMS is enabled. Whether it had to be enabled here is
    // remembered, so that on() can disable it again.
    enabledByUs_ = enabled == False;
    if (enabledByUs_) DPMSEnable(display_);
    DPMSForceLevel(display_, DPMSModeOff);
    XFlush(display_);
  }
  void on() override {
    // Must come before the disable, after which the server would reject the forced level.
    DPMSForceLevel(display_, DPMSModeOn);
    if (enabledByUs_) DPMSDisable(display_);
    enabledByUs_ = false;
    XFlush(display_);
  }

 private:
  Display* display_;
  bool enabledByUs_ = false;
};

// Both tests are needed: a server may know the extension while its display is not capable of DPMS.
std::unique_ptr<OutputPower> X11IdleSource::outputPower(const Say&, std::string& why) {
  Display* display = display_.get();
  int event = 0;
  int failure = 0;
  if (DPMSQueryExtension(display, &event, &failure) == 0 || DPMSCapable(display) == 0) {
    why = "the X server has no DPMS: the monitors stay on";
    return nullptr;
  }
  return std::make_unique<DpmsPower>(display);
}

}  // namespace

// `probe` is set on every path. On a failure after opening, the handle closes the connection as it
// goes out of scope.
std::unique_ptr<IdleSource> openX11IdleSource(milliseconds timeout, X11Probe& probe,
                                              std::string& error) {
  auto display = x11::openDisplay(nullptr, error);
  if (!display) {
    probe = X11Probe::noDisplay;
    return nullptr;
  }
  const std::string name = DisplayString(display.get());
  // Asked before the extension, so that a display with the daemon is reported as such even where
  // the extension is missing too.
  if (xscreensaverRuns(display.get())) {
    probe = X11Probe::xscreensaverRuns;
    error = "XScreenSaver runs on " + name +
            ": it is the host of our programs there (see the manual page); idle is not needed";
    return nullptr;
  }
  int event = 0;
  int failure = 0;
  if (XScreenSaverQueryExtension(display.get(), &event, &failure) == 0) {
    probe = X11Probe::noExtension;
    error = "the X server on " + name + " has no MIT-SCREEN-SAVER extension";
    return nullptr;
  }
  probe = X11Probe::usable;
  return std::make_unique<X11IdleSource>(std::move(display), timeout);
}

}  // namespace host::idle
