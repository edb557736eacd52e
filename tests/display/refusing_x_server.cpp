/*
 * Listens on a Unix socket under an X display's name and turns away each client whose setup
 * request arrives. The constructor finds a free number and starts one thread, which accepts
 * clients in turn, reads the fixed start of their request and answers in their byte order. The
 * destructor raises a flag that this thread checks between polls.
 */
#include "refusing_x_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dvtest {
namespace {

int listenOn(int number) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name starts at the second byte: a leading zero byte puts it in Linux's abstract namespace.
  std::memcpy(address.sun_path + 1, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The length must end with the name, because in an abstract address further zero bytes would be
  // part of it.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
  if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
      listen(fd, 8) == 0) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

void put16(std::vector<uint8_t>& out, uint16_t value, bool bigEndian) {
  out.push_back(static_cast<uint8_t>(bigEndian ? value >> 8 : value));
  out.push_back(static_cast<uint8_t>(bigEndian ? value : value >> 8));
}

}  // namespace

RefusingXServer::RefusingXServer(std::string reason) : reason_(std::move(reason)) {
  // Starting from the process id keeps test programs running side by side mostly apart; a number
  // already taken moves on by 7.
  for (int number = 20000 + getpid() % 20000; number < 60000 && listener_ < 0; number += 7) {
    listener_ = listenOn(number);
    if (listener_ >= 0) display_ = ":" + std::to_string(number);
  }
  if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
}

RefusingXServer::~RefusingXServer() {
  ending_ = true;
  // Joined before the listener is closed, since the thread still polls it.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

void RefusingXServer::serve() {
  while (!ending_.load()) {
    pollfd ready{listener_, POLLIN, 0};
    // The 50 ms limit lets the loop notice the ending flag when no client comes.
    if (poll(&ready, 1, 50) <= 0) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    refuse(client);
    close(client);
  }
}

// The client's setup request starts with its byte order; the reply follows it.
void RefusingXServer::refuse(int client) {
  uint8_t request[12] = {};
  size_t got = 0;
  while (got < sizeof request) {
    const ssize_t n = read(client, request + got, sizeof request - got);
    if (n <= 0) return;
    got += static_cast<size_t>(n);
  }
  const bool bigEndian = request[0] == 'B';
  // The protocol counts the reason in units of four bytes: 30 characters are padded to 32, sent as
  // 8.
  const size_t padded = (reason_.size() + 3) / 4 * 4;
  // 0 means failed; after the reason's length come protocol version 11.0 and the padded length.
  std::vector<uint8_t> reply{0, static_cast<uint8_t>(reason_.size())};
  put16(reply, 11, bigEndian);
  put16(reply, 0, bigEndian);
  put16(reply, static_cast<uint16_t>(padded / 4), bigEndian);
  reply.insert(reply.end(), reason_.begin(), reason_.end());
  reply.resize(8 + padded, 0);
  [[maybe_unused]] const ssize_t written = write(client, reply.data(), reply.size());
}

}  // namespace dvtest
