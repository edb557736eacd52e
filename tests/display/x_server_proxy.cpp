/*
 * Listens on an abstract X socket and passes bytes both ways between each client and its own
 * connection to the real server. One thread runs relay(), which polls, accepts and copies; the
 * test's thread steers it by changing flags and writing to the wake_ pipe, which interrupts the
 * poll. links_ and requestsTaken_ are shared under lock_, while ending_ is atomic. The destructor
 * joins the thread before closing the descriptors it uses.
 */
#include "x_server_proxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace dvtest {
namespace {

constexpr int firstNumber = 1000;
constexpr int numbers = 1000;

std::string socketPath(int number) {
  return "/tmp/.X11-unix/X" + std::to_string(number);
}

// `abstract`: the name in the abstract namespace that local clients try first.
sockaddr_un addressOf(const std::string& path, bool abstract, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t skip = abstract ? 1 : 0;
  std::memcpy(address.sun_path + skip, path.data(), path.size());
  // An abstract name starts with the zero byte left by the initialiser and ends where the length
  // says: for number 1005 that is 1 + 20 bytes after the family field, with no closing NUL.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size());
  return address;
}

bool usedByAServer(int number) {
  return access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
         access(socketPath(number).c_str(), F_OK) == 0;
}

bool sendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    // send may take only part of the bytes; MSG_NOSIGNAL makes a vanished reader a failed call
    // instead of a SIGPIPE.
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

XServerProxy::XServerProxy(const std::string& serverDisplay)
    : serverSocket_(socketPath(std::stoi(serverDisplay.substr(1)))) {
  if (pipe(wake_) != 0) return;
  const int start = static_cast<int>(getpid() % numbers);
  for (int n = 0; n < numbers && display_.empty(); ++n) {
    // Process 4321 starts at 1321, goes up to 1999 and wraps to 1000, so programs running side by
    // side tend to try different numbers first.
    const int number = firstNumber + (start + n) % numbers;
    if (usedByAServer(number)) continue;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = addressOf(socketPath(number), true, length);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 16) == 0) {
      listening_ = fd;
      display_ = ":" + std::to_string(number);
    } else {
      close(fd);
    }
  }
  if (!display_.empty()) relay_ = std::thread([this] { relay(); });
}

XServerProxy::~XServerProxy() {
  // Set before the wake byte, since relay() tests it once that byte arrives.
  ending_ = true;
  if (relay_.joinable()) {
    const char wake = 0;
    (void)!write(wake_[1], &wake, 1);
    relay_.join();
  }
  for (const Link& link : links_) close(link.client), close(link.server);
  for (const int fd : {listening_, wake_[0], wake_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void XServerProxy::stopTakingRequests() {
  {
    // Flag and links change under one lock, so a connection being accepted is either in links_
    // here or finds the flag cleared in accept().
    std::lock_guard guard(lock_);
    requestsTaken_ = false;
    for (const Link& link : links_) stopReading(link.client);
  }
  const char wake = 0;
  (void)!write(wake_[1], &wake, 1);
}

// The client's end is told at once: its next write fails.
void XServerProxy::stopReading(int client) {
  shutdown(client, SHUT_RD);
}

void XServerProxy::accept() {
  const int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  socklen_t length = 0;
  const sockaddr_un address = addressOf(serverSocket_, false, length);
  if (connect(server, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(server);
    close(client);
    return;
  }
  std::lock_guard guard(lock_);
  if (!requestsTaken_) stopReading(client);
  links_.push_back({client, server});
}

void XServerProxy::relay() {
  for (;;) {
    // Slots 0 and 1 are fixed; each link adds its server, then its client, so the second link sits
    // at 4 and 5.
    std::vector<pollfd> waitOn{{wake_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
    bool taken = true;
    {
      std::lock_guard guard(lock_);
      taken = requestsTaken_;
      for (const Link& link : links_) {
        waitOn.push_back({link.server, POLLIN, 0});
        waitOn.push_back({link.client, static_cast<short>(taken ? POLLIN : 0), 0});
      }
    }
    if (poll(waitOn.data(), waitOn.size(), -1) < 0) continue;
    if (waitOn[0].revents != 0) {
      char drained[16];
      (void)!read(wake_[0], drained, sizeof drained);
      if (ending_) return;
    }
    // accept() takes lock_ itself, so it must run before the guard below; its new link is first
    // polled in the next round.
    if (waitOn[1].revents != 0) accept();
    std::lock_guard guard(lock_);
    for (size_t i = 2; i + 1 < waitOn.size(); i += 2) {
      const int server = waitOn[i].fd;
      const int client = waitOn[i + 1].fd;
      bool open = true;
      char bytes[65536];
      if (waitOn[i].revents != 0) {
        const ssize_t got = read(server, bytes, sizeof bytes);
        open = got > 0 && sendAll(client, bytes, static_cast<size_t>(got));
      }
      // A client's end that is no longer read reads as ended; it is not.
      if (open && requestsTaken_ && waitOn[i + 1].revents != 0) {
        const ssize_t got = read(client, bytes, sizeof bytes);
        open = got > 0 && sendAll(server, bytes, static_cast<size_t>(got));
      }
      if (open) continue;
      // Found by descriptor, because erasing a link shifts the later ones away from their places
      // in waitOn.
      for (auto it = links_.begin(); it != links_.end(); ++it) {
        if (it->server != server) continue;
        close(it->client);
        close(it->server);
        links_.erase(it);
        break;
      }
    }
  }
}

}  // namespace dvtest
