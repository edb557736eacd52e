// The keyboard lights of a preview (a settings window's small pane): simulated, and
// drawn into the pane, as a recording draws them beside the screen, so that a preview
// never takes the real lights from the saver itself.
#pragma once

#include <memory>

#include "display/window_overlay.h"
#include "dormivue/host/lights.h"

namespace host {

// The lights appear in the pane at the module's first set, and change with each.
std::unique_ptr<dv::KeyboardBackend> previewLights(display::OverlaySource& pane);

}  // namespace host
