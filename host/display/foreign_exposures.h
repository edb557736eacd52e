// Exposures of a window another program gave the saver (XScreenSaver's, or the root).
// SDL asks for no events on such a window, and its window server keeps nothing of what
// was drawn there: an area that another window uncovers shows that window's pels until
// the saver paints it again, and a still screen (a black Ledwink) never would.
#pragma once

#include <optional>

#include "display/screen_area.h"

union SDL_Event;
struct SDL_Window;

namespace host::display {

// Asks, on SDL's connection, to be told of the window's exposures.
void askForExposures(SDL_Window* window);

// The area an exposure of that window uncovered (its pels, y down); none for any other
// event.
std::optional<PelArea> exposedArea(const SDL_Event& event);

}  // namespace host::display
