// Whether an X server listens where a display name points, without speaking X to it:
// a server that refuses us is still there, which a failed XOpenDisplay does not say.
#pragma once

#include <string>

namespace host::display {

// ":N", "unix:N" and "HOST:N" (each with an optional ".SCREEN"); false for a name of
// another form or where nothing takes the connection.
bool xServerListens(const std::string& display);

}  // namespace host::display
