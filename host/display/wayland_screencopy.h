// What the outputs showed before the saver covered them, where the compositor lets a
// client copy its outputs (wlr-screencopy): one copy of each, the pointer left out.
#pragma once

#include <optional>
#include <vector>

#include "dormivue/host/picture.h"

struct wl_output;

namespace host::display {

class WaylandConnection;

// In the order given; none for an output the compositor would not copy, or that took
// longer than a few seconds, or when it offers no copies at all.
std::vector<std::optional<dv::Picture>> copyOutputs(WaylandConnection& connection,
                                                    const std::vector<wl_output*>& outputs);

}  // namespace host::display
