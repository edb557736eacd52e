/*
 * Finds out whether something accepts connections at the address a display name stands for, by
 * connecting and closing at once. The name is split into host and number; an empty host or "unix"
 * leads to the local sockets, and another host to TCP.
 */
#include "display/x_server_probe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstring>

namespace host::display {
namespace {

bool connects(int family, const sockaddr* address, socklen_t length) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = connect(fd, address, length) == 0;
  close(fd);
  return connected;
}

// The server's socket in the abstract namespace, as Xlib tries it first, then in the
// file system.
bool localListens(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  // An abstract name starts with a zero byte and its length is part of the name, so no terminator
  // is counted; a file path has one at its end. For display 0 the path has 17 characters, and both
  // forms take 18 bytes: 1 + 17 and 17 + 1.
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;
    if (at + path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + at, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                               (abstract ? 0 : 1));
    if (connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length)) return true;
  }
  return false;
}

bool tcpListens(const std::string& host, int number) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Display N listens on TCP port 6000 + N, so "host:1" is tried on 6001, at each address of the
  // host until one accepts.
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) {
    return false;
  }
  bool listens = false;
  for (const addrinfo* a = found; a != nullptr && !listens; a = a->ai_next) {
    listens = connects(a->ai_family, a->ai_addr, a->ai_addrlen);
  }
  freeaddrinfo(found);
  return listens;
}

}  // namespace

bool xServerListens(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  int value = 0;
  const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text up to the dot must be a number: ":1.0" gives "1" and passes, while ":1a" stops
  // before its end and is refused.
  if (number.empty() || failure != std::errc() || end != number.data() + number.size()) {
    return false;
  }
  if (host.empty() || host == "unix") return localListens(number);
  return tcpListens(host, value);
}

}  // namespace host::display
