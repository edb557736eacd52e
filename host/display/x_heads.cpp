/*
 * Collects head rectangles from two X extensions into one list, over a connection opened and
 * closed within the call. RandR's monitors come first and Xinerama's screens are appended, so a
 * head known to both is listed twice. An extension that is missing adds nothing, and a display
 * that cannot be opened gives an empty list.
 */
#include "display/x_heads.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace host::display {
namespace {

void addRandrMonitors(Display* display, std::vector<MonitorBounds>& heads) {
  int event = 0, error = 0, major = 0, minor = 0;
  // Monitors came with RandR 1.5: version 1.5 gives 105 and passes, 1.4 gives 104 and is left out.
  if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
      major * 100 + minor < 105) {
    return;
  }
  int count = 0;
  // True asks for active monitors only.
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (monitors == nullptr) return;
  for (int i = 0; i < count; ++i) {
    heads.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
  }
  XRRFreeMonitors(monitors);
}

void addXineramaScreens(Display* display, std::vector<MonitorBounds>& heads) {
  int event = 0, error = 0;
  if (!XineramaQueryExtension(display, &event, &error) || !XineramaIsActive(display)) return;
  int count = 0;
  XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
  if (screens == nullptr) return;
  for (int i = 0; i < count; ++i) {
    heads.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
  }
  XFree(screens);
}

}  // namespace

std::vector<MonitorBounds> xHeads() {
  std::vector<MonitorBounds> heads;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return heads;
  addRandrMonitors(display, heads);
  addXineramaScreens(display, heads);
  XCloseDisplay(display);
  return heads;
}

}  // namespace host::display
