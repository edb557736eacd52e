/*
 * Puts one line on stderr ahead of the X I/O error handler that was installed before, then passes
 * control on to that handler.
 */
#include "dialogs/display_loss.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <cstdio>

namespace host {
namespace {

#ifdef GDK_WINDOWING_X11
XIOErrorHandler gdkHandler = nullptr;

int sayAndPassOn(Display* display) {
  std::fputs("dormivue: the display went away\n", stderr);
  return gdkHandler != nullptr ? gdkHandler(display) : 0;
}
#endif

}  // namespace

void sayWhenTheDisplayGoes() {
#ifdef GDK_WINDOWING_X11
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
  const XIOErrorHandler found = XSetIOErrorHandler(sayAndPassOn);
  // A repeated call gets this same handler back; storing it would make it call itself without end.
  if (found != sayAndPassOn) gdkHandler = found;
#endif
}

}  // namespace host
