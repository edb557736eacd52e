#include "idle/idle_probe.h"

#include <cstdlib>

#include "idle/mutter_idle_source.h"
#include "idle/wayland_idle_source.h"
#include "idle/x11_idle_source.h"

namespace host::idle {
namespace {

bool environmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

ProbeResult probeIdleSource(std::chrono::milliseconds timeout) {
  ProbeResult result;
  std::string tried;
  bool wayland = false;
  if (environmentSet("WAYLAND_DISPLAY")) {
    std::string why;
    result.source = openWaylandIdleSource(timeout, wayland, why);
    if (result.source) return result;
    tried += "; " + why;
  } else {
    tried += "; WAYLAND_DISPLAY is not set";
  }
  {
    std::string why;
    result.source = openMutterIdleSource(timeout, why);
    if (result.source) return result;
    tried += "; " + why;
  }
  // Under a Wayland compositor the X server is Xwayland, which sees only its own
  // clients' input: its idle time would start the saver while the user types.
  if (wayland) {
    tried += "; Xwayland's idle time does not count the Wayland clients' input";
  } else if (environmentSet("DISPLAY")) {
    X11Probe probe = X11Probe::noDisplay;
    std::string error;
    result.source = openX11IdleSource(timeout, probe, error);
    if (result.source) return result;
    if (probe == X11Probe::xscreensaverRuns) {
      result.exitCode = 2;
      result.why = error;
      return result;
    }
    tried += "; " + error;
  } else {
    tried += "; DISPLAY is not set";
  }
  result.exitCode = 2;
  result.why = "no way to learn when the desktop is idle here" + tried;
  return result;
}

}  // namespace host::idle
