/*
 * Asks GDK at run time whether the widget's window is an X11 one, and gives 0 otherwise.
 */
#include "dialogs/gtk_window_id.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace host {

unsigned long xWindowOf(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) return gdk_x11_window_get_xid(window);
#endif
  (void)widget;
  return 0;
}

}  // namespace host
