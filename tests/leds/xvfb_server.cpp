/*
 * Starts Xvfb as a child process and learns from a pipe which display number it chose. start()
 * returns true after a trial connection has worked; its later failures go through stop(), which
 * ends and reaps the child.
 */
#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
const char* const xvfbPath = "/usr/bin/Xvfb";
constexpr int startTimeoutMs = 20000;
}  // namespace

bool XvfbServer::installed() {
  return access(xvfbPath, X_OK) == 0;
}

bool XvfbServer::start(std::string& error) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error = "pipe failed";
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies leaves no server behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    // Without -noreset the server would reset when its last client leaves, as the probe below
    // does.
    execl(xvfbPath, "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
          "0", "320x200x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a child that dies ends the read at once instead of using
  // up the timeout.
  close(pipeFds[1]);
  if (pid_ < 0) {
    close(pipeFds[0]);
    error = "fork failed";
    return false;
  }
  // The server writes its display number once it listens.
  std::string number;
  pollfd waitFor{pipeFds[0], POLLIN, 0};
  // The number may arrive in pieces, so reading goes on until the newline.
  while (number.find('\n') == std::string::npos && poll(&waitFor, 1, startTimeoutMs) > 0) {
    char buffer[32];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  if (number.empty() || number.find('\n') == std::string::npos) {
    error = "Xvfb did not start";
    stop();
    return false;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
  Display* probe = XOpenDisplay(display_.c_str());
  if (probe == nullptr) {
    error = "Xvfb on " + display_ + " takes no connection";
    stop();
    return false;
  }
  XCloseDisplay(probe);
  return true;
}

void XvfbServer::stop() {
  // Makes a second stop harmless, and keeps kill from getting -1, which would signal every process
  // it may.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}
