// The X window of a GTK widget's toplevel surface, for tests and screenshot scripts.
#pragma once

#include <gtk/gtk.h>

namespace host {

// 0 when the display is not X11 or the widget has no window yet.
unsigned long xWindowOf(GtkWidget* widget);

}  // namespace host
