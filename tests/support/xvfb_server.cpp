#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace dvtest {
namespace {

constexpr int startTimeoutMs = 30000;

// Xvfb writes the display number it took, and a newline, once it accepts clients.
std::string readDisplayNumber(int fd) {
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

bool XvfbServer::installed() {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

XvfbServer::XvfbServer(int width, int height, std::vector<std::string> options) {
  if (!installed()) {
    error_ = "Xvfb is not installed";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe for Xvfb";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> words{"Xvfb", "-displayfd", fd,          "-screen", "0",
                                 screen, "-noreset",   "-nolisten", "tcp"};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }
  const std::string number = readDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start";
    stop();
    return;
  }
  connection_ = XOpenDisplay((":" + number).c_str());
  if (connection_ == nullptr) {
    error_ = "Xvfb on :" + number + " takes no connection";
    stop();
    return;
  }
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  end();
}

void XvfbServer::end() {
  if (connection_ != nullptr) XCloseDisplay(connection_);
  connection_ = nullptr;
  stop();
}

// The server looks for its stop signal just before it waits on its clients, and a
// signal that lands in between is seen only at its next wake-up, which may never
// come. So the signal is sent again until the server ends, and a server that does
// not end is killed.
void XvfbServer::stop() {
  if (pid_ <= 0) return;
  constexpr int pollsPerSignal = 10, signals = 50;
  constexpr useconds_t pollPause = 10'000;
  for (int n = 0; n < pollsPerSignal * signals; ++n) {
    if (n % pollsPerSignal == 0) kill(pid_, SIGTERM);
    usleep(pollPause);
    if (waitpid(pid_, nullptr, WNOHANG) != 0) {
      // Rare, and worth seeing in a failed run's output.
      if (n >= pollsPerSignal) {
        std::fprintf(stderr, "Xvfb %s ended after %d stop signals\n", display_.c_str(),
                     n / pollsPerSignal + 1);
      }
      pid_ = -1;
      return;
    }
  }
  std::fprintf(stderr, "Xvfb %s did not end on %d stop signals: killed\n", display_.c_str(),
               signals);
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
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
      shot.rgb[static_cast<size_t>(y) * shot.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return shot;
}

}  // namespace dvtest
