/*
 * Runs a private Xvfb process, connects to it and copies windows into plain pel arrays. The
 * constructor hands the server one end of a pipe, reads from the other the display number it
 * chose, and then opens the connection. The display name is set only after that connection
 * succeeds, so a name that is not empty also promises a usable connection. A start that fails
 * after the spawn keeps the process id, and the destructor still ends the server.
 */
#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace dvtest {
namespace {

bool onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // For "/a:/b" the rounds try "/a" from 0 to 2 and "/b" from 3 to 5; start then becomes 6, past
  // the size of 5, and the loop ends. The minimum turns "no more colons" into the end of the
  // string.
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Xvfb writes the display number it took to the descriptor once it accepts clients.
std::string readDisplayNumber(int fd) {
  std::string number;
  pollfd waiting{fd, POLLIN, 0};
  // The 30 seconds apply to each byte, not to the whole number. The end of the pipe, as when Xvfb
  // dies, also stops the loop, and an empty result means failure.
  while (poll(&waiting, 1, 30000) > 0) {
    char c = 0;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  return number;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
  if (!onPath("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // A descriptor from pipe() stays open across the spawn under the same number, so it can be named
  // on the command line.
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{"Xvfb", "-displayfd", fd,          "-screen", "0",
                                screen, "-noreset",   "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go before the read: while it is open, the death of
  // Xvfb would not show as the end of the pipe.
  close(fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(fds[0]);
    return;
  }
  const std::string number = readDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) return;
  connection_ = XOpenDisplay((":" + number).c_str());
  if (connection_ != nullptr) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  // The connection is closed while the server still runs, since Xlib by default exits the whole
  // program when it loses its server.
  if (connection_ != nullptr) XCloseDisplay(connection_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

Screenshot takeScreenshot(Display* display, unsigned long window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  Screenshot shot;
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return shot;
  shot.width = image->width;
  shot.height = image->height;
  shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      // XGetPixel allows for the image's row padding and byte order; the mask keeps the 24 colour
      // bits.
      shot.rgb[static_cast<size_t>(y) * shot.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return shot;
}

}  // namespace dvtest
