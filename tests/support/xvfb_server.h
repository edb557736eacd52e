// A private Xvfb (or Xephyr) for one test program. The server picks a free display
// number itself (-displayfd), so that test programs and whole test runs started at the
// same time never collide; it ends with the test program, even one that is killed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace dvtest {

class XvfbServer {
 public:
  static bool installed(const char* program = "Xvfb");
  // Starts the server and waits until it takes connections; when it does not,
  // display() is empty and error() says why.
  // options go to Xvfb after the screen's ("-extension", "MIT-SHM" leaves that one out).
  explicit XvfbServer(int width = 1024, int height = 768, std::vector<std::string> options = {});
  // Xephyr instead, in a window on the host display (an Xvfb of the test's own): its
  // screens and extensions as the options give them ("-screen", "640x480", "+xinerama").
  struct Nested {
    std::string hostDisplay;
  };
  XvfbServer(const Nested& nested, std::vector<std::string> options);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }
  // The test's own connection to the server.
  Display* connection() const { return connection_; }

 private:
  void start(const std::vector<std::string>& options, const std::string& hostDisplay);
  void stop();

  const char* program_;
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
  Display* connection_ = nullptr;
};

// A window's pels, 0x00RRGGBB, row 0 at the top.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
Screenshot takeScreenshot(Display* display, unsigned long window);  // an X Window

}  // namespace dvtest
