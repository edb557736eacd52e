// The class registry and the window table behind the window calls. Every member is
// read and changed under `lock`; window procedures are always called with it released.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dormivue/window.h"
#include "internal/windows.h"

namespace dv::windows {

// Handles 0..4 are 0 and the reserved HWND_DESKTOP .. HWND_BOTTOM.
constexpr HWND firstWindowHandle = 5;

struct Window {
  HWND handle = 0;
  PFNWP procedure = nullptr;
  HWND parent = 0;
  HWND owner = 0;
  ULONG style = 0;
  ULONG id = 0;
  RECTL frame{};  // relative to the parent
  HMQ queue = 0;
  std::string text;
  std::vector<HPS> presentationSpaces;
  bool destroying = false;
};

struct WindowTable {
  std::mutex lock;
  std::map<std::string, PFNWP> classes;
  std::map<HWND, Window> windows;
  std::vector<HWND> zOrder;  // top first
  HWND nextHandle = firstWindowHandle;
};

WindowTable& table();

// Lock held by the caller for these.
Window* findWindow(WindowTable& t, HWND hwnd);
void removeFromZOrder(WindowTable& t, HWND hwnd);
// The window's lower-left corner on the screen.
POINTL screenOrigin(WindowTable& t, HWND hwnd);

}  // namespace dv::windows
