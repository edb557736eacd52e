// GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor): an idle
// watch at the timeout, and a one-shot user-active watch each time it fires. Through
// sd-bus, whose one descriptor the daemon's loop waits on as on the others.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "idle/idle_source.h"

namespace host::idle {

// Null with `why` when there is no session bus or no idle monitor on it.
std::unique_ptr<IdleSource> openMutterIdleSource(std::chrono::milliseconds timeout,
                                                 std::string& why);

}  // namespace host::idle
