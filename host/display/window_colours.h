// Whether a window shows the colours the saver writes: SDL and the image presenter
// write true colours, which the pels of an 8-bit server (PseudoColor, say: indices into
// a colour map) do not show.
#pragma once

#include <string>

struct SDL_Window;

namespace host::display {

// True for an X window of 15 bits of colour or more, and for one that is not an X
// window; else false with one line in error.
bool showsTrueColour(SDL_Window* window, std::string& error);

}  // namespace host::display
