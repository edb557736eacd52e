// What resetPlatform clears, service by service (each defined by its service).
#pragma once

namespace dv {
namespace gpi {
void resetAll();  // presentation spaces; repaints the screen with the desktop
}
namespace windows {
void resetAll();  // classes and windows
}
namespace keyboard {
void resetAll();  // system table, simulated lights, timeline, backend
}
namespace msgq {
void resetAll();
}
}  // namespace dv
