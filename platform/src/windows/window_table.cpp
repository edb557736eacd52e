#include "windows/window_table.h"

#include <algorithm>

#include "internal/reset.h"

namespace dv::windows {

WindowTable& table() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new WindowTable;
  return *instance;
}

Window* findWindow(WindowTable& t, HWND hwnd) {
  const auto it = t.windows.find(hwnd);
  return it == t.windows.end() ? nullptr : &it->second;
}

void removeFromZOrder(WindowTable& t, HWND hwnd) {
  t.zOrder.erase(std::remove(t.zOrder.begin(), t.zOrder.end(), hwnd), t.zOrder.end());
}

POINTL screenOrigin(WindowTable& t, HWND hwnd) {
  POINTL origin{0, 0};
  // The depth bound only guards against a damaged parent chain.
  for (int depth = 0; depth < 64; ++depth) {
    const Window* w = findWindow(t, hwnd);
    if (w == nullptr) break;
    origin.x += w->frame.xLeft;
    origin.y += w->frame.yBottom;
    hwnd = w->parent;
  }
  return origin;
}

void resetAll() {
  auto& t = table();
  std::lock_guard guard(t.lock);
  t.classes.clear();
  t.windows.clear();
  t.zOrder.clear();
  t.nextHandle = firstWindowHandle;
}

}  // namespace dv::windows
