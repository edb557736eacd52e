/*
 * Starts an X server as a child process and learns its display number through a pipe. Both
 * constructors only put their options together; start() forks, waits for the number and opens the
 * test's own connection, and leaves a reason in error_ where a step fails. The destructor closes
 * that connection and then stops the server. takeScreenshot() stands apart and works on any open
 * display.
 */
#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "server_stop.h"

namespace dvtest {
namespace {

// Counts anew for each byte awaited, not for the whole start.
constexpr int startTimeoutMs = 30000;

// The server writes the display number it took, and a newline, once it accepts clients.
std::string readDisplayNumber(int fd) {
  // Empty on a timeout, and also when the server ends early, since the pipe then reads as closed.
  std::string number;
  pollfd waiting{fd, POLLIN, 0};
  while (poll(&waiting, 1, startTimeoutMs) > 0) {
    char c = 0;
    if (read(fd, &c, 1) != 1) return "";
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

}  // namespace

bool XvfbServer::installed(const char* program) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    // The last folder has no colon after it: find() gives npos, which min() cuts to the length.
    // For "/a:/b" the parts start at 0 and 3, and 6 ends the loop.
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

XvfbServer::XvfbServer(int width, int height, std::vector<std::string> options) : program_("Xvfb") {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> words{"-screen", "0", screen};
  words.insert(words.end(), options.begin(), options.end());
  start(words, "");
}

XvfbServer::XvfbServer(const Nested& nested, std::vector<std::string> options)
    : program_("Xephyr") {
  start(options, nested.hostDisplay);
}

void XvfbServer::start(const std::vector<std::string>& options, const std::string& hostDisplay) {
  if (!installed(program_)) {
    error_ = std::string(program_) + " is not installed";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = std::string("no pipe for ") + program_;
    return;
  }
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> words{program_, "-displayfd", fd, "-noreset", "-nolisten", "tcp"};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must not change until the exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Set in the child and kept across the exec, so the server gets SIGTERM even when the test is
    // killed and runs no destructor.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    if (!hostDisplay.empty()) setenv("DISPLAY", hostDisplay.c_str(), 1);
    execvp(program_, argv.data());
    // Leaves without the exit handlers and buffered output copied from the test process.
    _exit(127);
  }
  // While this process held the write end, a server that died would never show as end of file.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = std::string("cannot start ") + program_;
    return;
  }
  const std::string number = readDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) {
    error_ = std::string(program_) + " did not start";
    stop();
    return;
  }
  connection_ = XOpenDisplay((":" + number).c_str());
  if (connection_ == nullptr) {
    error_ = std::string(program_) + " on :" + number + " takes no connection";
    stop();
    return;
  }
  // Set only once a connection has worked, so a non-empty display() means a usable server.
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  // Comes before the stop: Xlib's default handler exits the program when a connection's server is
  // gone.
  if (connection_ != nullptr) XCloseDisplay(connection_);
  stop();
}

void XvfbServer::stop() {
  stopServer(pid_, program_ + (" " + display_));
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
      // Keeps the 24 colour bits, so pels compare equal to plain 0x00RRGGBB values.
      shot.rgb[static_cast<size_t>(y) * shot.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return shot;
}

}  // namespace dvtest
