// The X server's own idle time (MIT-SCREEN-SAVER), which a video player's
// XResetScreenSaver also resets, and DPMS for the monitors. Used only where no
// XScreenSaver daemon runs: there XScreenSaver is the host of our programs.
#pragma once

#include <memory>
#include <string>

#include "idle/idle_source.h"

namespace host::idle {

enum class X11Probe { usable, noDisplay, noExtension, xscreensaverRuns };

// The X11 source for the display in $DISPLAY, or why there is none (`error` in words).
std::unique_ptr<IdleSource> openX11IdleSource(std::chrono::milliseconds timeout, X11Probe& probe,
                                              std::string& error);

}  // namespace host::idle
