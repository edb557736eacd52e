/*
 * Relays Wayland traffic on one thread that polls the listening socket, a wake-up eventfd and both
 * ends of each client's connection. Bytes gather in a Stream until they form whole messages, which
 * are looked at and then sent on. From that traffic a Client learns its registry ids and the names
 * of its outputs, which is what a forged global_remove needs. Other threads never touch the
 * clients: removeOutput() leaves a request under the mutex, wakes the thread and waits for the
 * count, and the destructor wakes it to end.
 */
#include "wayland_proxy.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace dvtest {
namespace {

// libwayland sends at most this many descriptors with one message batch.
constexpr size_t maxFds = 28;
// The display is object 1 on every Wayland connection, so its requests can be recognised without
// tracking ids.
constexpr uint32_t displayObject = 1;
constexpr uint16_t getRegistry = 1;  // wl_display request
constexpr uint16_t global = 0;       // wl_registry events
constexpr uint16_t globalRemove = 1;

// The caller owns the descriptor returned; -1 when there is no socket or no connection.
int connectTo(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

// Copies rather than casts, since the offset need not be aligned. Wayland words are in the host's
// byte order, so nothing is swapped.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

void appendWord(std::vector<uint8_t>& bytes, uint32_t word) {
  const auto* p = reinterpret_cast<const uint8_t*>(&word);
  bytes.insert(bytes.end(), p, p + sizeof word);
}

// One direction of one client's connection: what came in and is not yet a whole
// message, and the descriptors that came with it.
struct Stream {
  // The two sockets are shared with the client's other Stream, so Client closes them, not this
  // struct.
  int from = -1;
  int to = -1;
  std::vector<uint8_t> partial;
  std::vector<int> fds;

  // False once the sending side has closed.
  bool read() {
    uint8_t data[4096];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * maxFds)];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(from, &message, MSG_CMSG_CLOEXEC);
    // An error counts as a close: run() drops the client either way.
    if (got <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      // The header's length covers itself and the data: with CMSG_LEN(0) at 16, a length of 24
      // means two 4-byte descriptors.
      const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      const int* received = reinterpret_cast<const int*>(CMSG_DATA(c));
      fds.insert(fds.end(), received, received + count);
    }
    partial.insert(partial.end(), data, data + got);
    return true;
  }

  // Sends the bytes with every descriptor held, in batches libwayland reads whole.
  // Descriptors go only with bytes: a stream socket drops them from an empty send.
  bool send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const size_t batch = std::min(fds.size(), maxFds);
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * maxFds)] = {};
      iovec io{const_cast<uint8_t*>(bytes.data()) + sent, bytes.size() - sent};
      msghdr message{};
      message.msg_iov = &io;
      message.msg_iovlen = 1;
      if (batch > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * batch);
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * batch);
        std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * batch);
      }
      // Without MSG_NOSIGNAL, a peer that has gone would end the whole test program with SIGPIPE.
      const ssize_t n = sendmsg(to, &message, MSG_NOSIGNAL);
      if (n < 0) return false;
      // The kernel holds its own references once the message is sent, so these copies must be
      // closed or they leak. Erasing them also keeps a partial send from passing them twice.
      for (size_t i = 0; i < batch; ++i) close(fds[i]);
      fds.erase(fds.begin(), fds.begin() + static_cast<std::ptrdiff_t>(batch));
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // The whole messages received so far, each handed to `look` before it goes on.
  template <typename Look>
  bool pass(Look look) {
    size_t at = 0;
    // A message starts with 8 bytes: the object id, then the size in the upper and the opcode in
    // the lower 16 bits. 0x000C0001 is 12 bytes, opcode 1.
    while (partial.size() - at >= 8) {
      const uint32_t size = wordAt(partial, at + 4) >> 16;
      // The size includes the header; a size of 0 would otherwise keep this loop from ever moving
      // on.
      if (size < 8 || partial.size() - at < size) break;
      look(std::vector<uint8_t>(partial.begin() + static_cast<std::ptrdiff_t>(at),
                                partial.begin() + static_cast<std::ptrdiff_t>(at + size)));
      at += size;
    }
    const std::vector<uint8_t> whole(partial.begin(),
                                     partial.begin() + static_cast<std::ptrdiff_t>(at));
    partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(at));
    // Sent only after the look, so a registry id is recorded before the compositor can answer with
    // its globals. With no whole message yet, nothing is sent and the descriptors wait.
    return send(whole);
  }
};

struct Client {
  Stream up;    // client to compositor
  Stream down;  // compositor to client
  std::vector<uint32_t> registries;
  std::vector<uint32_t> outputs;  // the wl_output globals' names, as announced

  // up.from and up.to are also down's two sockets, so closing them here once is enough.
  ~Client() {
    for (int fd : up.fds) close(fd);
    for (int fd : down.fds) close(fd);
    close(up.from);
    close(up.to);
  }

  // get_registry carries the id the client chose for its new registry at offset 8.
  void lookUp(const std::vector<uint8_t>& m) {
    if (wordAt(m, 0) == displayObject && (wordAt(m, 4) & 0xFFFF) == getRegistry && m.size() >= 12) {
      registries.push_back(wordAt(m, 8));
    }
  }

  // A global event holds the name at offset 8, the string's length with its NUL at 12 and the text
  // at 16. For "wl_output" the length is 10, hence the one taken off.
  void lookDown(const std::vector<uint8_t>& m) {
    const uint32_t object = wordAt(m, 0);
    if ((wordAt(m, 4) & 0xFFFF) != global || m.size() < 16) return;
    if (std::find(registries.begin(), registries.end(), object) == registries.end()) return;
    const uint32_t length = wordAt(m, 12);
    if (16 + length > m.size() || length == 0) return;
    const std::string interface(reinterpret_cast<const char*>(m.data() + 16), length - 1);
    if (interface == "wl_output") outputs.push_back(wordAt(m, 8));
  }

  // Writes one 12-byte event for each registry the client made. It cannot land inside another
  // message, because pass() forwards only whole ones.
  bool tellRemoved(size_t n) {
    if (n >= outputs.size()) return false;
    std::vector<uint8_t> message;
    for (uint32_t registry : registries) {
      appendWord(message, registry);
      appendWord(message, 12u << 16 | globalRemove);
      appendWord(message, outputs[n]);
    }
    return !registries.empty() && down.send(message);
  }
};

}  // namespace

WaylandProxy::WaylandProxy(const std::string& upstreamPath, const std::string& socketPath,
                           uid_t owner, gid_t group)
    : upstreamPath_(upstreamPath), socketPath_(socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 8) != 0 || chown(socketPath.c_str(), owner, group) != 0) {
    if (fd >= 0) close(fd);
    return;
  }
  listenFd_ = fd;
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Started last, since run() polls both descriptors from its first step.
  thread_ = std::thread([this] { run(); });
}

WaylandProxy::~WaylandProxy() {
  if (listenFd_ < 0) return;
  // Set before the wake-up, so the thread sees it when poll returns. The descriptors are closed
  // only after the join, when nothing polls them any more.
  ending_ = true;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
  thread_.join();
  close(listenFd_);
  close(wakeFd_);
  unlink(socketPath_.c_str());
}

int WaylandProxy::removeOutput(size_t n) {
  if (listenFd_ < 0) return 0;
  {
    const std::lock_guard lock(mutex_);
    // Stored plus one so that 0 can mean no request: the first output is asked for as 1.
    removeAsked_ = n + 1;
    told_ = -1;
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
  // Gives the thread about ten seconds in steps of 1 ms; after that the answer is 0, as when no
  // client was told.
  for (int waited = 0; waited < 10'000; ++waited) {
    {
      const std::lock_guard lock(mutex_);
      if (told_ >= 0) return told_;
    }
    usleep(1000);
  }
  return 0;
}

void WaylandProxy::run() {
  std::vector<std::unique_ptr<Client>> clients;
  while (!ending_) {
    std::vector<pollfd> fds{{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (const auto& c : clients) {
      fds.push_back({c->up.from, POLLIN, 0});
      fds.push_back({c->down.from, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), 1000) <= 0) continue;
    if (fds[1].revents != 0) {
      uint64_t count = 0;
      // Reading sets the eventfd back to zero; otherwise each later poll would return at once.
      [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
      const std::lock_guard lock(mutex_);
      if (removeAsked_ > 0) {
        int told = 0;
        for (const auto& c : clients) told += c->tellRemoved(removeAsked_ - 1) ? 1 : 0;
        removeAsked_ = 0;
        told_ = told;
      }
    }
    std::vector<std::unique_ptr<Client>> kept;
    for (size_t i = 0; i < clients.size(); ++i) {
      Client& c = *clients[i];
      bool open = true;
      // Client i sits at entries 2 + 2i (from the client) and 3 + 2i (from the compositor), so
      // client 1 is at 4 and 5. The list must not change between the poll and this loop.
      if (fds[2 + 2 * i].revents != 0) {
        open = c.up.read() && c.up.pass([&c](const auto& m) { c.lookUp(m); });
      }
      if (open && fds[3 + 2 * i].revents != 0) {
        open = c.down.read() && c.down.pass([&c](const auto& m) { c.lookDown(m); });
      }
      if (open) kept.push_back(std::move(clients[i]));
    }
    // Clients not moved to kept are destroyed here, which closes both their sockets.
    clients = std::move(kept);
    // New clients are taken last, because they have no entry in this round's fds.
    if (fds[0].revents != 0) {
      const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      const int upstream = client >= 0 ? connectTo(upstreamPath_) : -1;
      if (upstream >= 0) {
        auto c = std::make_unique<Client>();
        c->up.from = c->down.to = client;
        c->up.to = c->down.from = upstream;
        clients.push_back(std::move(c));
      } else if (client >= 0) {
        close(client);
      }
    }
  }
}

}  // namespace dvtest
