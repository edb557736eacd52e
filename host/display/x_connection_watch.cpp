/*
 * Turns X protocol errors, a lost connection and a foreign window's destruction into one recorded
 * loss that the rest of the program reads. trapXErrors() installs the handlers and sets the
 * foreign window, so it has to come before watchXConnection(), which reads that window and keeps
 * the display. Handlers and noteXEvent() only record; the teardown calls ask the server for a
 * round trip first. settleXErrors() drops the display again, after which the queries behave as if
 * nothing were watched.
 */
#include "display/x_connection_watch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "session/x11_connection.h"

namespace host::display {
namespace {

Display* watchedDisplay = nullptr;
std::atomic<uint64_t> watchedWindow{0};
std::atomic<XLoss> loss{XLoss::none};
std::atomic<int> otherErrorsShown{0};
constexpr int otherErrorsToShow = 3;

// The exchange succeeds only from none, so the first loss recorded stays and a later one does not
// replace it.
void record(XLoss what) {
  XLoss none = XLoss::none;
  loss.compare_exchange_strong(none, what);
}

// A foreign window of 0 means none, and must not match an error whose resource id is 0 as well.
bool aboutGoneWindow(const XErrorEvent& event) {
  return (event.error_code == BadWindow || event.error_code == BadDrawable) &&
         watchedWindow.load() != 0 && event.resourceid == watchedWindow.load();
}

int onProtocolError(Display* display, XErrorEvent* event) {
  if (aboutGoneWindow(*event)) {
    record(XLoss::windowGone);
    return 0;
  }
  // Once the window is gone, the resources made for it fail too.
  if (loss.load() != XLoss::none) return 0;
  // fetch_add gives the count before this error: 0, 1 and 2 are printed, and from the fourth error
  // on nothing is.
  if (otherErrorsShown.fetch_add(1) < otherErrorsToShow) {
    char text[128] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "dormivue: X error ignored: %s (request %d.%d)\n", text,
                 event->request_code, event->minor_code);
  }
  return 0;
}

int onConnectionLost(Display*) {
  record(XLoss::serverGone);
  return 0;
}

// Our other connections (the lights', the desktop's) go to the same server.
void onOwnConnectionLost() {
  record(XLoss::serverGone);
}

// Returning lets the calls that met the loss fail, instead of ending the process.
void keepRunning(Display*, void*) {}

// SDL reads the version in info to know which layout the caller was built with, so it is filled in
// before the call. Null for a window that is not on X11.
Display* displayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

}  // namespace

void trapXErrors(uint64_t foreignWindow) {
  x11::failRequestsToAGoneServer();
  watchedWindow = foreignWindow;
  XSetErrorHandler(onProtocolError);
  XSetIOErrorHandler(onConnectionLost);
  x11::setOwnLossListener(onOwnConnectionLost);
}

void watchXConnection(SDL_Window* window) {
  Display* display = displayOf(window);
  if (display == nullptr) return;
  watchedDisplay = display;
  XSetIOErrorExitHandler(display, keepRunning, nullptr);
  const uint64_t foreignWindow = watchedWindow.load();
  if (foreignWindow == 0) return;
  // Another client's window: its destruction comes as an event only when asked for.
  XWindowAttributes attributes{};
  // A window already destroyed fails here with BadWindow, which onProtocolError() records as
  // windowGone.
  if (XGetWindowAttributes(display, foreignWindow, &attributes) != 0) {
    // XSelectInput replaces this client's whole mask for the window, so the bits already selected
    // are kept in it.
    XSelectInput(display, foreignWindow, attributes.your_event_mask | StructureNotifyMask);
  }
  XFlush(display);
  // SDL leaves these raw window-system events off by default, and noteXEvent() learns of
  // DestroyNotify only through them.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void noteXEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow.load()) {
    record(XLoss::windowGone);
  }
}

bool xServerAnswers() {
  if (loss.load() == XLoss::serverGone) return false;
  // A server gone since the last request is only found by asking it something.
  if (watchedDisplay != nullptr) XSync(watchedDisplay, False);
  // Read again, because the handlers may have recorded the loss during the round trip.
  return loss.load() != XLoss::serverGone;
}

bool withdrawOwnWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  Display* display = info.info.x11.display;
  const Window xWindow = info.info.x11.window;
  XWindowAttributes attributes{};
  // An unmapped window would never be said to be unmapped.
  if (XGetWindowAttributes(display, xWindow, &attributes) == 0) return xServerAnswers();
  if (attributes.map_state == IsUnmapped) return true;
  XUnmapWindow(display, xWindow);
  XFlush(display);
  constexpr int boundMillis = 1000;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMillis);
  XEvent event;
  while (loss.load() != XLoss::serverGone) {
    if (XCheckTypedWindowEvent(display, xWindow, UnmapNotify, &event) == True) {
      // Told of it, SDL counts the window as hidden and does not hide it again.
      XPutBackEvent(display, &event);
      SDL_PumpEvents();
      break;
    }
    // Rounded up, so that a last 0.3 ms waits 1 ms instead of ending the wait early as 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    // A hang-up ends the wait, as no more events can come; the round trip below then settles the
    // answer. Running out of time also leads there, so true does not promise that the unmapping
    // was seen.
    if (poll(&connection, 1, static_cast<int>(left.count())) > 0 &&
        (connection.revents & (POLLHUP | POLLERR)) != 0) {
      break;
    }
  }
  return xServerAnswers();
}

void settleXErrors() {
  // The round trip brings in the errors of all earlier requests while the handlers here can still
  // take them.
  if (watchedDisplay != nullptr && loss.load() != XLoss::serverGone) XSync(watchedDisplay, False);
  watchedDisplay = nullptr;
}

int xConnectionDescriptor() {
  return watchedDisplay != nullptr ? ConnectionNumber(watchedDisplay) : -1;
}

// Events already in Xlib's queue no longer make the socket readable, so a wait on the descriptor
// alone would sleep past them.
bool xEventsWaiting() {
  return watchedDisplay != nullptr && XQLength(watchedDisplay) > 0;
}

void noteWindowGone() {
  record(XLoss::windowGone);
}

XLoss xLoss() {
  return loss.load();
}

}  // namespace host::display
