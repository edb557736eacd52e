/*
 * Tells the session from two environment variables: DISPLAY wins in sessionKind(), WAYLAND_DISPLAY
 * in saverDisplay() unless an X window was given.
 */
#include "session_kind.h"

#include <cstdlib>

namespace host {
namespace {

// An empty variable counts as unset.
bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

SessionKind sessionKind() {
  if (isSet("DISPLAY")) return SessionKind::x11;
  return isSet("WAYLAND_DISPLAY") ? SessionKind::wayland : SessionKind::none;
}

SessionKind saverDisplay(bool xWindowGiven) {
  if (!xWindowGiven && isSet("WAYLAND_DISPLAY")) return SessionKind::wayland;
  return sessionKind();
}

}  // namespace host
