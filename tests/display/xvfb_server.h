// A private Xvfb for one test program: a free display number, found by Xvfb itself,
// and the server killed at the end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace dvtest {

class XvfbServer {
 public:
  // Empty display() when Xvfb is missing or does not start; the test then skips.
  XvfbServer(int width = 1024, int height = 768);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }
  Display* connection() const { return connection_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  Display* connection_ = nullptr;
};

// The root window's pels, 0x00RRGGBB, row 0 at the top.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
Screenshot takeScreenshot(Display* display, unsigned long window);  // an X Window

}  // namespace dvtest
