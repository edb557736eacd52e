// Where `run` shows the saver: a full screen or a window of its own, or a window that
// another program gave it (XScreenSaver's, or the root window).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace host::display {

enum class TargetKind { fullScreen, window, foreignWindow, rootWindow };

struct DisplayTarget {
  TargetKind kind = TargetKind::fullScreen;
  int32_t width = 0;  // TargetKind::window only
  int32_t height = 0;
  uint64_t windowId = 0;  // TargetKind::foreignWindow only
};

// A window identifier in decimal or 0x hex, as XScreenSaver passes it; never 0.
std::optional<uint64_t> parseWindowId(const std::string& text, std::string& error);

struct TargetRequest {
  bool root = false;
  std::string windowId;                                   // -window-id, empty when not given
  std::optional<std::pair<int32_t, int32_t>> windowSize;  // --window WxH, checked already
  const char* environmentWindow = nullptr;                // $XSCREENSAVER_WINDOW
};

// -window-id wins over -root (XScreenSaver's settings window adds its preview window to
// a line that says -root) and over $XSCREENSAVER_WINDOW, which XScreenSaver sets to the
// window that stands for the root (so -root draws there when it is set); all of them
// win over --window.
std::optional<DisplayTarget> chooseTarget(const TargetRequest& request, std::string& error);

// True for the targets XScreenSaver owns: it reads the input and ends the hack itself.
inline bool isHackTarget(const DisplayTarget& target) {
  return target.kind == TargetKind::foreignWindow || target.kind == TargetKind::rootWindow;
}

}  // namespace host::display
