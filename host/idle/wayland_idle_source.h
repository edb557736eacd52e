// The compositor's own idle timer: ext_idle_notifier_v1 where it is offered (its idle
// inhibitors, a playing video's, then hold the saver back too), else org_kde_kwin_idle;
// and the outputs' power through zwlr_output_power_manager_v1.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "idle/idle_source.h"

namespace host::idle {

// The source on the compositor of $WAYLAND_DISPLAY. Null with `why` when there is no
// compositor (`connected` false) or it offers neither protocol (`connected` true).
std::unique_ptr<IdleSource> openWaylandIdleSource(std::chrono::milliseconds timeout,
                                                  bool& connected, std::string& why);

}  // namespace host::idle
