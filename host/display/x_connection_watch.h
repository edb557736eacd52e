// X errors that end a run instead of the process. Xlib's own handlers call exit()
// while the module's threads still draw; these only record what happened, and the
// host thread then stops the saver in order.
#pragma once

#include <cstdint>

union SDL_Event;
struct SDL_Window;

namespace host::display {

enum class XLoss { none, windowGone, serverGone };

// Takes over Xlib's error handlers for the whole process; `window` is the one the
// saver draws in, and a foreign one (a hack's) is watched for its destruction too.
void watchXConnection(SDL_Window* window, uint64_t foreignWindow);
// Called for every event the presentation loop takes.
void noteXEvent(const SDL_Event& event);
XLoss xLoss();
// The watched connection's socket, for the loop to wait on; -1 when there is none.
int xConnectionDescriptor();
// Before SDL closes the connection and puts Xlib's own handler back: the errors still
// on their way are taken here.
void settleXErrors();

}  // namespace host::display
