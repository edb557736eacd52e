// Our connections to the X server (desktop capture, keyboard lights, idle's watch).
// Xlib reports a failed request, and a lost connection, through process-wide handlers
// whose defaults end the process; one trap counts the failures of our own connections
// instead and marks them lost, and hands any other connection's to the handler that
// was there before.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace host::x11 {

struct DisplayCloser {
  void operator()(Display* display) const;
};
// A connection that the trap watches until it is closed.
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// A request to a server that has gone fails, and Xlib reports the loss, instead of the
// write raising SIGPIPE and ending the process first: a server may end between a
// client's poll and its write. For the whole process; called before every connection
// is made (SDL's included).
void failRequestsToAGoneServer();

// XOpenDisplay (name null: $DISPLAY); null with the reason in error.
DisplayHandle openDisplay(const char* name, std::string& error);
// A connection opened another way (XkbOpenDisplay, say), watched from now on.
DisplayHandle adoptDisplay(Display* display);

// Told when one of our connections is lost, on the thread that met the loss, inside
// Xlib's handler: it must neither call Xlib nor block. Null: the connection is only
// marked lost.
void setOwnLossListener(void (*listener)());

// True once the server went away under the connection; every use of it fails then.
bool connectionLost(Display* display);

// Waits until the server has answered everything sent on the connection; false if any
// of it failed since the last check.
bool syncClean(Display* display);

}  // namespace host::x11
