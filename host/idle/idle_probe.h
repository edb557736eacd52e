// The idle sources, tried in order: the compositor's ext_idle_notifier_v1, then its
// org_kde_kwin_idle, GNOME's idle monitor on the session bus, and the X server's idle
// time where no XScreenSaver daemon runs.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "idle/idle_source.h"

namespace host::idle {

struct ProbeResult {
  std::unique_ptr<IdleSource> source;  // null: none here
  int exitCode = 0;                    // when none: 2
  std::string why;                     // when none: one line saying why
};

ProbeResult probeIdleSource(std::chrono::milliseconds timeout);

}  // namespace host::idle
