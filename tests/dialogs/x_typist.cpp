/*
 * Sends synthetic key, button and motion events to an X server over its own connection, and can
 * then wait for a window to leave the screen. Single inputs end in XSync, so the server has
 * handled them before the caller goes on. The waiting methods select structure events first, send
 * the input next and read the event queue last; all of them share that one connection.
 */
#include "x_typist.h"

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace dvtest {

Typist::Typist(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}

Typist::~Typist() {
  if (x_ != nullptr) XCloseDisplay(x_);
}

void Typist::focus(unsigned long window) {
  XSetInputFocus(x_, window, RevertToParent, CurrentTime);
  XSync(x_, False);
}

void Typist::press(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(x_, keysym);
  XTestFakeKeyEvent(x_, code, True, CurrentTime);
  XTestFakeKeyEvent(x_, code, False, CurrentTime);
  XSync(x_, False);
}

void Typist::type(const std::string& digits) {
  // XK_0 to XK_9 are consecutive, so '7' gives XK_0 + 7, which is XK_7. Only the characters 0 to 9
  // map to the right key.
  for (const char digit : digits) press(XK_0 + static_cast<unsigned long>(digit - '0'));
}

void Typist::chord(unsigned long modifier, unsigned long keysym) {
  const KeyCode held = XKeysymToKeycode(x_, modifier);
  XTestFakeKeyEvent(x_, held, True, CurrentTime);
  press(keysym);
  XTestFakeKeyEvent(x_, held, False, CurrentTime);
  XSync(x_, False);
}

void Typist::click(unsigned long window, int x, int y) {
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  // XTest places the pointer in root coordinates, so the window's position has to be added first.
  XTranslateCoordinates(x_, window, DefaultRootWindow(x_), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(x_, DefaultScreen(x_), rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(x_, Button1, True, CurrentTime);
  XTestFakeButtonEvent(x_, Button1, False, CurrentTime);
  XSync(x_, False);
}

bool Typist::pressAndWaitUnmapped(unsigned long window, unsigned long keysym) {
  // Selected before the key goes out: an unmap that came before the selection would never be
  // reported to this client.
  XSelectInput(x_, window, StructureNotifyMask);
  focus(window);
  press(keysym);
  return waitUnmapped(window);
}

bool Typist::clickAndWaitUnmapped(unsigned long window, int x, int y) {
  XSelectInput(x_, window, StructureNotifyMask);
  click(window, x, y);
  return waitUnmapped(window);
}

bool Typist::waitUnmapped(unsigned long window) {
  pollfd connection{ConnectionNumber(x_), POLLIN, 0};
  while (true) {
    // XSync may already have moved the event from the socket into Xlib's queue. Polling first
    // would then sleep although the answer is here.
    while (XPending(x_) > 0) {
      XEvent event;
      XNextEvent(x_, &event);
      if ((event.type == UnmapNotify && event.xunmap.window == window) ||
          (event.type == DestroyNotify && event.xdestroywindow.window == window)) {
        return true;
      }
    }
    // Each poll gets the full limit again, so unrelated events prolong the wait.
    if (poll(&connection, 1, waitLimitMillis) <= 0) return false;
  }
}

unsigned long findWindowNamed(Display* x, const std::string& name) {
  ::Window rootReturn = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  // Lists only direct children of the root; count stays 0 if the query fails.
  XQueryTree(x, DefaultRootWindow(x), &rootReturn, &parent, &children, &count);
  unsigned long found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    char* text = nullptr;
    // XFetchName comes last, so the skipped windows leave no name to free.
    if (XGetWindowAttributes(x, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable || XFetchName(x, children[i], &text) == 0) {
      continue;
    }
    if (text != nullptr && name == text) found = children[i];
    XFree(text);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace dvtest
