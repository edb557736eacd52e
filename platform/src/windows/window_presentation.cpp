// Presentation spaces obtained for windows. A window remembers the ones it handed
// out, so that WinReleasePS can name the window and destruction frees any left.
#include <algorithm>

#include "internal/journal.h"
#include "internal/presentation.h"
#include "internal/scheduler.h"
#include "windows/window_table.h"

namespace dv::windows {
namespace {

bool originOf(HWND hwnd, POINTL& origin) {
  if (hwnd == HWND_DESKTOP) {
    origin = POINTL{0, 0};
    return true;
  }
  auto& t = table();
  std::lock_guard guard(t.lock);
  if (findWindow(t, hwnd) == nullptr) return false;
  origin = screenOrigin(t, hwnd);
  return true;
}

bool rememberPresentationSpace(HWND hwnd, HPS hps) {
  if (hwnd == HWND_DESKTOP) return true;
  auto& t = table();
  std::lock_guard guard(t.lock);
  Window* w = findWindow(t, hwnd);
  if (w == nullptr) return false;
  w->presentationSpaces.push_back(hps);
  return true;
}

// The window that held hps, 0 when none did (a desktop presentation space).
HWND forgetPresentationSpace(HPS hps) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  for (auto& [handle, w] : t.windows) {
    auto& held = w.presentationSpaces;
    const auto it = std::find(held.begin(), held.end(), hps);
    if (it != held.end()) {
      held.erase(it);
      return handle;
    }
  }
  return 0;
}

HPS getPresentationSpace(HWND hwnd) {
  POINTL origin;
  if (!originOf(hwnd, origin)) return 0;
  const HPS hps = gpi::createPresentationSpace(hwnd, origin);
  if (hps == 0) return 0;
  // The window may have gone while the space was being made.
  if (!rememberPresentationSpace(hwnd, hps)) {
    gpi::destroyPresentationSpace(hps);
    return 0;
  }
  return hps;
}

}  // namespace
}  // namespace dv::windows

using namespace dv;

HPS WinGetPS(HWND hwnd) {
  sched::enterCall("WinGetPS");
  journal::Line line("WinGetPS");
  const HPS hps = windows::getPresentationSpace(hwnd);
  line.field("hwnd", hwnd).field("result", hps);
  return hps;
}

BOOL WinReleasePS(HPS hps) {
  sched::enterCall("WinReleasePS");
  journal::Line line("WinReleasePS");
  const HWND hwnd = hps != 0 ? windows::forgetPresentationSpace(hps) : 0;
  const BOOL result = hps != 0 && gpi::destroyPresentationSpace(hps) ? TRUE : FALSE;
  line.field("hwnd", hwnd).field("result", result);
  return result;
}
