/*
 * Connects to a mutter's session bus, opens a remote-desktop session there for pointer and key
 * input, and reads the idle time from the idle monitor. The constructor waits for both services,
 * creates the session and starts it; input then goes through callSession with the stored session
 * path. Calls block until the reply, and a failure leaves its text in error_, which a later
 * success does not clear.
 */
#include "mutter_bus.h"

#include <linux/input-event-codes.h>
#include <systemd/sd-bus.h>

#include <cstdarg>
#include <cstring>

#include "program_run.h"

namespace dvtest {
namespace {

constexpr const char* remoteDesktop = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* sessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";

// The error carries a message when the bus or the peer supplied one; otherwise the negative errno
// in r is spelled out.
std::string describe(const char* what, const sd_bus_error& error, int r) {
  return std::string(what) + ": " + (error.message != nullptr ? error.message : strerror(-r));
}

// A query that fails counts as not owned, so the constructor's wait simply asks again.
bool nameOwned(sd_bus* bus, const char* name) {
  sd_bus_message* reply = nullptr;
  int owned = 0;
  const bool asked =
      sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s", name) >= 0 &&
      sd_bus_message_read(reply, "b", &owned) >= 0;
  sd_bus_message_unref(reply);
  return asked && owned != 0;
}

}  // namespace

MutterBus::MutterBus(const std::string& address) {
  // The chain stops at the first negative result and keeps it in r for the message. Bus-client
  // mode has to be set before the start, since it makes the connection introduce itself to the bus
  // daemon.
  if (int r = 0; (r = sd_bus_new(&bus_)) < 0 ||
                 (r = sd_bus_set_address(bus_, address.c_str())) < 0 ||
                 (r = sd_bus_set_bus_client(bus_, 1)) < 0 || (r = sd_bus_start(bus_)) < 0) {
    error_ = std::string("mutter's session bus: ") + strerror(-r);
    return;
  }
  // mutter offers its Wayland socket before its services are on the bus.
  if (!waitUntil([&] {
        return nameOwned(bus_, remoteDesktop) && nameOwned(bus_, "org.gnome.Mutter.IdleMonitor");
      })) {
    error_ = "mutter's remote desktop and idle monitor did not come on its session bus";
    return;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* path = nullptr;
  const int r = sd_bus_call_method(bus_, remoteDesktop, "/org/gnome/Mutter/RemoteDesktop",
                                   remoteDesktop, "CreateSession", &error, &reply, "");
  if (r < 0 || sd_bus_message_read(reply, "o", &path) < 0) {
    error_ = describe("no remote-desktop session", error, r);
  } else {
    // path points into the reply, so it is copied before the reply is released.
    session_ = path;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  // A non-empty session_ marks that a session exists; the destructor relies on the same test.
  if (!session_.empty()) callSession("Start", "");
}

MutterBus::~MutterBus() {
  if (!session_.empty()) callSession("Stop", "");
  sd_bus_flush_close_unref(bus_);
}

// The variable arguments must match the D-Bus signature in their C types, as nothing converts
// them: "d" needs a double, so 3.0 and not 3, and "ub" takes an unsigned and an int.
bool MutterBus::callSession(const char* method, const char* types, ...) {
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r = sd_bus_message_new_method_call(bus_, &call, remoteDesktop, session_.c_str(),
                                         sessionInterface, method);
  if (r >= 0) {
    va_list args;
    va_start(args, types);
    r = sd_bus_message_appendv(call, types, args);
    va_end(args);
  }
  // A timeout of 0 means sd-bus's default.
  if (r >= 0) r = sd_bus_call(bus_, call, 0, &error, &reply);
  if (r < 0) error_ = describe(method, error, r);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_error_free(&error);
  return r >= 0;
}

std::optional<std::chrono::milliseconds> MutterBus::idleTime() {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  uint64_t milliseconds = 0;
  const int r =
      sd_bus_call_method(bus_, "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                         "org.gnome.Mutter.IdleMonitor", "GetIdletime", &error, &reply, "");
  const bool read = r >= 0 && sd_bus_message_read(reply, "t", &milliseconds) >= 0;
  if (!read) error_ = describe("GetIdletime", error, r);
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  if (!read) return std::nullopt;
  return std::chrono::milliseconds(milliseconds);
}

bool MutterBus::movePointer() {
  return callSession("NotifyPointerMotionRelative", "dd", 3.0, 3.0);
}

// Shift, a key that a user wakes a screen saver with and that types nothing.
bool MutterBus::tapKey() {
  // The release follows only a press that was accepted; 1 is down and 0 is up.
  return callSession("NotifyKeyboardKeycode", "ub", KEY_LEFTSHIFT, 1) &&
         callSession("NotifyKeyboardKeycode", "ub", KEY_LEFTSHIFT, 0);
}

}  // namespace dvtest
