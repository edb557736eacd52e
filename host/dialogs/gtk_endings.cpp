#include "dialogs/gtk_endings.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "exit_codes.h"

namespace host {
namespace {

std::atomic<bool> stopRequested{false};
std::vector<const std::function<void()>*> endings;  // GTK's thread only

gboolean runEndings(gpointer) {
  // An ending may end other scopes (a loop that returns): each is looked up again.
  const std::vector<const std::function<void()>*> now = endings;
  for (const std::function<void()>* end : now) {
    if (std::find(endings.begin(), endings.end(), end) != endings.end()) (*end)();
  }
  return G_SOURCE_REMOVE;
}

#ifdef GDK_WINDOWING_X11
// Xlib ends the process when this returns; nothing may be called on the display.
int xServerLost(Display* display) {
  const std::string line = std::string("dormivue: the X server ") + DisplayString(display) +
                           " went away while the dialog was open\n";
  const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  (void)written;
  _exit(exitFailure);
}
#endif

}  // namespace

void requestGtkStop() {
  stopRequested = true;
  g_idle_add(runEndings, nullptr);
}

bool gtkStopRequested() {
  return stopRequested.load();
}

GtkStopScope::GtkStopScope(std::function<void()> end) : end_(std::move(end)) {
  endings.push_back(&end_);
  if (stopRequested.load()) g_idle_add(runEndings, nullptr);
}

GtkStopScope::~GtkStopScope() {
  endings.erase(std::remove(endings.begin(), endings.end(), &end_), endings.end());
}

void reportXServerLoss() {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(xServerLost);
#endif
}

}  // namespace host
