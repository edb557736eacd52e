// How GTK's loops end other than by the user: the host's stop signal, and the display
// going away. Every window of the plugin waits in loops of GTK's own thread; these
// let each of them end its wait the same way.
#pragma once

#include <functional>

namespace host {

// From any thread (the host's stop-signal watcher): runs every ending registered
// now or later on GTK's thread, through its main context, which it wakes.
void requestGtkStop();
bool gtkStopRequested();

// While it lives, `end` runs on GTK's thread once a stop is requested (soon after it
// is made, when one already was); it should make the loop it guards return. Made and
// destroyed on GTK's thread.
class GtkStopScope {
 public:
  explicit GtkStopScope(std::function<void()> end);
  ~GtkStopScope();
  GtkStopScope(const GtkStopScope&) = delete;
  GtkStopScope& operator=(const GtkStopScope&) = delete;

 private:
  std::function<void()> end_;
};

// After GTK has opened an X display: losing the server then ends the process with
// one line and status 1, instead of GDK's own message. No window can be closed or
// value stored once the connection is gone.
void reportXServerLoss();

}  // namespace host
