// Position, size, z-order, identity and text of windows.
#include <algorithm>

#include "dormivue/dialog_presenter.h"
#include "internal/journal.h"
#include "internal/scheduler.h"
#include "windows/window_table.h"

namespace dv::windows {
namespace {

bool placeInZOrder(WindowTable& t, HWND hwnd, HWND behind) {
  if (behind == HWND_TOP) {
    removeFromZOrder(t, hwnd);
    t.zOrder.insert(t.zOrder.begin(), hwnd);
    return true;
  }
  if (behind == HWND_BOTTOM) {
    removeFromZOrder(t, hwnd);
    t.zOrder.push_back(hwnd);
    return true;
  }
  // Both refusals come before the removal, so a failed request leaves the order as it was. A
  // window placed behind itself would no longer be found once removed.
  if (behind == hwnd || findWindow(t, behind) == nullptr) return false;
  removeFromZOrder(t, hwnd);
  const auto it = std::find(t.zOrder.begin(), t.zOrder.end(), behind);
  // The list runs from the top down, so the place after `behind` is directly below it: with 5, 6,
  // 7, putting 5 behind 7 gives 6, 7, 5.
  t.zOrder.insert(it + 1, hwnd);
  return true;
}

bool setWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  Window* w = findWindow(t, hwnd);
  if (w == nullptr) return false;
  // The only step that can fail for a known window goes first, so that a refusal leaves frame and
  // style untouched.
  if ((flags & SWP_ZORDER) != 0 && !placeInZOrder(t, hwnd, behind)) return false;
  if ((flags & SWP_MOVE) != 0) {
    const LONG width = w->frame.xRight - w->frame.xLeft;
    const LONG height = w->frame.yTop - w->frame.yBottom;
    w->frame = RECTL{x, y, x + width, y + height};
  }
  // Runs after the move, so the new size is measured from the new corner: (10, 10, 110, 60) moved
  // to (20, 30) and sized 40 by 20 ends as (20, 30, 60, 50).
  if ((flags & SWP_SIZE) != 0) {
    w->frame.xRight = w->frame.xLeft + cx;
    w->frame.yTop = w->frame.yBottom + cy;
  }
  if ((flags & SWP_SHOW) != 0) w->style |= WS_VISIBLE;
  // Hiding wins when both flags are set.
  if ((flags & SWP_HIDE) != 0) w->style &= ~WS_VISIBLE;
  return true;
}

}  // namespace
}  // namespace dv::windows

using namespace dv;

BOOL WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags) {
  sched::enterCall("WinSetWindowPos");
  journal::Line line("WinSetWindowPos");
  const BOOL result = windows::setWindowPos(hwnd, behind, x, y, cx, cy, flags) ? TRUE : FALSE;
  line.field("hwnd", hwnd).field("result", result);
  return result;
}

HWND WinWindowFromID(HWND parent, ULONG id) {
  sched::enterCall("WinWindowFromID");
  auto& t = windows::table();
  std::lock_guard guard(t.lock);
  // The map is ordered by handle, so among children sharing an id the lowest handle is returned.
  for (const auto& [handle, w] : t.windows) {
    if (w.parent == parent && w.id == id) return handle;
  }
  return 0;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
  sched::enterCall("WinSetWindowText");
  auto& t = windows::table();
  std::lock_guard guard(t.lock);
  windows::Window* w = windows::findWindow(t, hwnd);
  if (w == nullptr) return FALSE;
  w->text = text != nullptr ? text : "";
  return TRUE;
}

std::string dv::windowText(HWND hwnd) {
  auto& t = windows::table();
  std::lock_guard guard(t.lock);
  const windows::Window* w = windows::findWindow(t, hwnd);
  return w != nullptr ? w->text : std::string();
}
