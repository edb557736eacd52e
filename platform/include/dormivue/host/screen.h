// The host's side of the screen: its size and desktop, and what the modules drew on it.
// None of these calls costs virtual time, and none is a switch point of the virtual
// scheduler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dormivue/host/picture.h"
#include "dormivue/types.h"

namespace dv {

DV_API bool setScreenSize(int32_t width, int32_t height);  // also repaints the desktop
DV_API int32_t screenWidth();
DV_API int32_t screenHeight();
// The picture that lies under every window; scaled to fill the screen, centred.
DV_API void setDesktopPicture(const Picture& picture, const std::string& name);
DV_API void setDesktopPicture(Picture&& picture, const std::string& name);
// Frees the desktop picture once it is on the screen (a long run needs no second
// full-screen copy); a later repaint (resize, reset) paints the built-in desktop.
DV_API void releaseDesktopPicture();
DV_API void useBuiltinDesktop();
// Paints rows top.. top + rows - 1 (y down) of a desktop of the screen's own size straight
// on the screen, width pels a row, and calls the desktop name: no picture of it is kept,
// so that a later repaint paints the built-in desktop, as after releaseDesktopPicture.
// False, with nothing painted, where the rows lie off the screen.
DV_API bool paintDesktopRows(const std::string& name, int32_t top, int32_t rows,
                             const uint32_t* pels);
// The RGB value (0x00RRGGBB) of a colour index of the default colour table
// (CLR_WHITE .. CLR_PALEGRAY); nothing for any other index.
DV_API std::optional<uint32_t> defaultColourOf(LONG index);
// Copies the screen top row first, as pictures are stored.
DV_API void copyScreen(Picture& out);
// Copies the rectangle top row first: out[0] is its top-left pel and outStride counts
// pixels. Pels of the rectangle that lie off the screen are left as they are in out.
DV_API void copyScreenRect(const RECTL& rect, uint32_t* out, size_t outStride);
struct ScreenCopy {
  RECTL rect;
  uint32_t* out;
  // Set: where every pel of the rectangle on the screen is black, nothing is copied and
  // leftOut is set (for a target that is known to be black there already).
  bool unlessBlack = false;
  bool leftOut = false;
};
// Each copy as copyScreenRect makes it, all of them under one hold of the screen's lock:
// a lock taken for each of hundreds of small runs would pull it away from the drawing
// thread as often.
DV_API void copyScreenRects(std::vector<ScreenCopy>& copies, size_t outStride);
// The screen's pels move into memory the host gives, width x height pels with rows top
// first and no gap between them, and the screen's own memory goes: a presenter that
// shows that memory needs no copy of its own. False where the size is not the screen's.
// The drawing goes on there until takeScreenPelsBack or a new size; the host keeps the
// memory until then and does not touch its pels (another process may read them).
DV_API bool lendScreenPels(uint32_t* topRowFirst, int32_t width, int32_t height);
// The pels move back into memory of the screen's own; nothing if these were not lent.
DV_API void takeScreenPelsBack(const uint32_t* topRowFirst);
// Whether the screen draws into these pels now (a new size ends a lending).
DV_API bool screenPelsLentTo(const uint32_t* topRowFirst);
// A presentation space on the whole screen, tied to no window: for tools and tests.
DV_API HPS openScreenPresentationSpace();
DV_API void closeScreenPresentationSpace(HPS hps);
// What changed since the last call (platform coordinates, clipped to the screen): the
// runs of changed 4 x 4 tiles of each tile row, a run joined to the same run below.
DV_API std::vector<RECTL> takeDirtyRects();
// Called on the drawing thread when a drawing changes a screen that was unchanged since
// the last takeDirtyRects, so that a presenter can wait instead of polling. It must not
// block or call the platform; null switches it off.
DV_API void setScreenChangeNotifier(std::function<void()> notify);

}  // namespace dv
