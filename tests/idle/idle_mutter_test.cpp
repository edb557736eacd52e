// `dormivue idle` on GNOME's idle monitor, against a stand-in of its D-Bus interface
// (org.gnome.Mutter.IdleMonitor: AddIdleWatch, AddUserActiveWatch, RemoveWatch and
// WatchFired) on a private session bus; the saver shows on a private Xvfb. The
// stand-in fires the watches itself, as mutter does when its idle time crosses them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "program_run.h"
#include "saver_process.h"
#include "xvfb_server.h"

namespace {

using dvtest::saverOf;

// dbus-daemon --session of the test's own; address() is empty when it did not start.
class PrivateBus {
 public:
  // The daemon prints its address as one line on standard output, which is the pipe here, and the
  // constructor blocks until that line is complete. If the program cannot be run, the child exits,
  // the pipe ends and the address stays empty.
  PrivateBus() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", nullptr);
      // _exit, not exit: the child is a copy of the test process and must not run its exit
      // handlers or flush its buffered output a second time.
      _exit(127);
    }
    // Closed before reading: with this copy of the write end open, a daemon that failed to start
    // would leave the read below waiting for ever.
    close(out[1]);
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(out[0]);
  }
  ~PrivateBus() {
    // The check matters: pid_ is -1 if the pipe or the fork failed, and kill(-1, ...) signals
    // every process the user may signal.
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Answers the daemon's calls on a thread of its own while the test fires watches from another.
// Both use one bus connection, which sd-bus does not make thread-safe, so processing and sending
// take lock_. The handlers store the watch ids and the interval that the test then waits for and
// fires.
class IdleMonitorStandIn {
 public:
  explicit IdleMonitorStandIn(const std::string& address) {
    // The first failing step skips the rest, leaving ready() false and no thread started. The
    // methods are registered before the name is requested, so whoever finds the name finds them in
    // place.
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
        sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
        sd_bus_add_object_vtable(bus_, nullptr, path, interface, vtable, this) < 0 ||
        sd_bus_request_name(bus_, interface, 0) < 0) {
      return;
    }
    ready_ = true;
    thread_ = std::thread([this] { serve(); });
  }
  ~IdleMonitorStandIn() {
    ending_ = true;
    // Joined before the connection is released, as serve() still uses it. The thread sees ending_
    // within about 50 ms, the limit of its poll.
    if (thread_.joinable()) thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  bool ready() const { return ready_; }

  // In milliseconds, and 0 until the daemon has added its idle watch, which is how the test knows
  // that it is listening.
  uint64_t idleInterval() {
    const std::lock_guard guard(lock_);
    return interval_;
  }
  bool activeWatchAsked() {
    const std::lock_guard guard(lock_);
    return activeWatch_ != 0;
  }
  void fireIdle() { fire(idleWatch_); }
  // The id is taken under the lock, but fire() runs after the lock is released: it takes the same
  // mutex, which is not recursive, and would deadlock.
  void fireActive() {
    uint32_t id = 0;
    {
      const std::lock_guard guard(lock_);
      id = activeWatch_;
      activeWatch_ = 0;  // a user-active watch fires once
    }
    fire(id);
  }
  // Gives up the name but keeps the connection, so the daemon sees the monitor leave a bus that is
  // still running.
  void leave() {
    const std::lock_guard guard(lock_);
    sd_bus_release_name(bus_, interface);
    sd_bus_flush(bus_);
  }

 private:
  static constexpr const char* path = "/org/gnome/Mutter/IdleMonitor/Core";
  static constexpr const char* interface = "org.gnome.Mutter.IdleMonitor";
  static const sd_bus_vtable vtable[];

  // The method handlers are called from sd_bus_process in serve(), with lock_ already held, so
  // they must not lock it themselves. `data` is the `this` given when the table was registered.
  static int addIdleWatch(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<IdleMonitorStandIn*>(data);
    uint64_t interval = 0;
    sd_bus_message_read(call, "t", &interval);
    self->interval_ = interval;
    self->idleWatch_ = ++self->lastId_;
    return sd_bus_reply_method_return(call, "u", self->idleWatch_);
  }
  static int addUserActiveWatch(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<IdleMonitorStandIn*>(data);
    self->activeWatch_ = ++self->lastId_;
    return sd_bus_reply_method_return(call, "u", self->activeWatch_);
  }
  // Only acknowledges the call. The stored ids stay, so fireIdle() still fires the idle watch
  // added last.
  static int removeWatch(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(call, "");
  }

  void fire(uint32_t id) {
    const std::lock_guard guard(lock_);
    sd_bus_emit_signal(bus_, path, interface, "WatchFired", "u", id);
    // Sends the signal at once instead of leaving it queued until the serving thread next runs.
    sd_bus_flush(bus_);
  }
  // The calls are served under the lock; the wait between them is not.
  void serve() {
    while (!ending_) {
      short events = 0;
      {
        const std::lock_guard guard(lock_);
        // Repeated until nothing is left: messages already read into sd-bus's queue no longer make
        // the descriptor readable, so a poll could sleep over them.
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        events = static_cast<short>(sd_bus_get_events(bus_));
      }
      pollfd fd{sd_bus_get_fd(bus_), events, 0};
      poll(&fd, 1, 50);
    }
  }

  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> ending_{false};
  std::mutex lock_;
  std::thread thread_;
  // Raised before each use, so ids begin at 1 and 0 can mean that no watch is set.
  uint32_t lastId_ = 0;
  uint32_t idleWatch_ = 0;
  uint32_t activeWatch_ = 0;
  uint64_t interval_ = 0;
};

// "t" is a 64-bit and "u" a 32-bit unsigned integer. These signatures must match what the handlers
// read and reply.
const sd_bus_vtable IdleMonitorStandIn::vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("AddIdleWatch", "t", "u", &IdleMonitorStandIn::addIdleWatch,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AddUserActiveWatch", "", "u", &IdleMonitorStandIn::addUserActiveWatch,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RemoveWatch", "u", "", &IdleMonitorStandIn::removeWatch,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("WatchFired", "u", 0),
    SD_BUS_VTABLE_END};

TEST(IdleMutter, TheMonitorsWatchesStartAndStopTheSaverAndItsLeavingEndsIdle) {
  if (!dvtest::XvfbServer::installed() || access("/usr/bin/dbus-daemon", X_OK) != 0) {
    GTEST_SKIP() << "no Xvfb or no dbus-daemon";
  }
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  IdleMonitorStandIn monitor(bus.address());
  ASSERT_TRUE(monitor.ready());
  dvtest::XvfbServer xvfb(640, 480);
  ASSERT_FALSE(xvfb.display().empty()) << xvfb.error();
  dvtest::ScratchFolder folder;
  const pid_t daemon = dvtest::startDormivue(folder, {"idle", "--module", dvtest::boxmoverPath()},
                                             {{"DISPLAY", xvfb.display()},
                                              {"WAYLAND_DISPLAY", ""},
                                              {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                              {"DORMIVUE_TEST", "1"},
                                              {"DORMIVUE_IDLE_TIMEOUT_SECONDS", "1"},
                                              {"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(dvtest::waitUntil([&] { return monitor.idleInterval() != 0; }));
  EXPECT_EQ(monitor.idleInterval(), 1000u);
  pid_t saver = 0;
  // One idle watch serves both rounds, but the active watch must be asked for anew in the second,
  // since firing it cleared its id.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    monitor.fireIdle();
    ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) != 0; }));
    EXPECT_NE(saverOf(daemon), saver);
    saver = saverOf(daemon);
    // Fired before the daemon has asked for it, the signal would carry id 0 and match no watch,
    // and the saver would go on.
    ASSERT_TRUE(dvtest::waitUntil([&] { return monitor.activeWatchAsked(); }));
    monitor.fireActive();
    ASSERT_TRUE(dvtest::waitUntil([&] { return saverOf(daemon) == 0; }));
  }
  monitor.leave();
  const auto result = dvtest::waitDormivue(folder, daemon);
  EXPECT_EQ(result.exitCode, 1);
  // The whole output is compared, so a further line, such as one about a failed saver, fails the
  // test as well.
  EXPECT_EQ(result.err,
            "dormivue: idle: watching org.gnome.Mutter.IdleMonitor (session bus); the saver "
            "starts after 1 s without input\n"
            "dormivue: GNOME's idle monitor left the session bus; idle ends\n");
}

}  // namespace
