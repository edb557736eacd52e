// X errors that end a run instead of the process. Xlib's own handlers call exit()
// while the module's threads still draw; these only record what happened, and the
// host thread then stops the saver in order. And, since SDL's calls that wait for the
// server spin for ever once the connection is lost, what the teardown asks before them.
#pragma once

#include <cstdint>

union SDL_Event;
struct SDL_Window;

namespace host::display {

enum class XLoss { none, windowGone, serverGone };

// Takes over Xlib's error handlers for the whole process, before SDL's video starts
// (SDL chains to the handler it finds and puts it back when it quits) and so before
// SDL first touches a foreign window (a hack's, 0 for none).
void trapXErrors(uint64_t foreignWindow);
// Then, with the window open: the connection's loss and the foreign window's
// destruction end the run.
void watchXConnection(SDL_Window* window);
// Called for every event the presentation loop takes.
void noteXEvent(const SDL_Event& event);
XLoss xLoss();
// Whether the server still answers (true without one), asked with a round trip. SDL's
// window calls wait for the server's answer by reading again and again: on a connection
// that is gone, they would spin for ever.
bool xServerAnswers();
// Unmaps the saver's own window and waits, a bounded time, until the server says so;
// false when the server has gone meanwhile. SDL's own hiding, when the window is
// destroyed, waits for that without a bound, and spins for ever on a lost connection.
bool withdrawOwnWindow(SDL_Window* window);
// The foreign window was gone before the saver could open it.
void noteWindowGone();
// The watched connection's socket, for the loop to wait on; -1 when there is none.
int xConnectionDescriptor();
// Whether Xlib has read events that nobody has taken yet (no request to the server).
bool xEventsWaiting();
// Before SDL closes the connection: the errors still on their way are taken here.
void settleXErrors();

}  // namespace host::display
