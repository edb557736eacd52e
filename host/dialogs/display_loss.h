// GDK ends the process, in silence, when its X server goes away: one line says so
// first. (Its Wayland backend says a line of its own.)
#pragma once

namespace host {

// Once GTK has opened its display.
void sayWhenTheDisplayGoes();

}  // namespace host
