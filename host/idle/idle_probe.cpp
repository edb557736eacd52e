#include "idle/idle_probe.h"

#include <cstdlib>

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
  if (environmentSet("DISPLAY")) {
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
