/*
 * Turns the signals of GNOME's idle monitor into idle and active events for the daemon's loop.
 * Opening the source finds the monitor's owner on the user's bus, subscribes to the signals and
 * then adds the idle watch. After that the loop calls process, which lets sd-bus run the two
 * callbacks; they only note what happened in pending_ and two flags, and process acts on those
 * once no message is left to handle. A lost bus or a change of the monitor's owner makes process
 * return false.
 */
#include "idle/mutter_idle_source.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace host::idle {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* monitorName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* monitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* monitorInterface = "org.gnome.Mutter.IdleMonitor";

class MutterIdleSource : public IdleSource {
 public:
  // Takes over the caller's reference to the bus, which the destructor flushes, closes and drops.
  explicit MutterIdleSource(sd_bus* bus) : bus_(bus) {}
  ~MutterIdleSource() override {
    // A slot holds a reference to its bus, so the slots go first. Unref accepts null, which covers
    // a connect that stopped halfway.
    sd_bus_slot_unref(watchSlot_);
    sd_bus_slot_unref(ownerSlot_);
    sd_bus_flush_close_unref(bus_);
  }
  bool connect(std::chrono::milliseconds timeout, std::string& why);

  std::string name() const override { return "org.gnome.Mutter.IdleMonitor (session bus)"; }
  int fd() const override { return sd_bus_get_fd(bus_); }
  short pollEvents() const override {
    const int events = sd_bus_get_events(bus_);
    // An error gives an empty mask; poll reports POLLERR and POLLHUP even then.
    return static_cast<short>(events < 0 ? 0 : events);
  }
  std::optional<Clock::time_point> nextCheck() const override;
  bool process(std::vector<IdleEvent>& events, std::string& gone) override;

 private:
  static int watchFired(sd_bus_message* message, void* data, sd_bus_error*);
  static int ownerChanged(sd_bus_message* message, void* data, sd_bus_error*);
  bool addWatch(const char* method, uint32_t& id, std::chrono::milliseconds* interval);

  sd_bus* bus_;
  sd_bus_slot* watchSlot_ = nullptr;
  sd_bus_slot* ownerSlot_ = nullptr;
  uint32_t idleWatch_ = 0;
  // 0 while no active watch is set, as before the first idle event and after the watch has fired.
  uint32_t activeWatch_ = 0;
  // Set in the callback and carried out by process, so that no blocking call is made from within
  // sd-bus's dispatch.
  bool wantActiveWatch_ = false;
  bool monitorLeft_ = false;
  std::vector<IdleEvent> pending_;
};

int MutterIdleSource::watchFired(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<MutterIdleSource*>(data);
  uint32_t id = 0;
  if (sd_bus_message_read(message, "u", &id) < 0) return 0;
  if (id == self->idleWatch_) {
    self->pending_.push_back(IdleEvent::idle);
    self->wantActiveWatch_ = true;
  } else if (id == self->activeWatch_ && id != 0) {
    // This watch fires once, so its id is spent; the next idle event asks for a new one.
    self->activeWatch_ = 0;
    self->pending_.push_back(IdleEvent::active);
  }
  return 0;
}

int MutterIdleSource::ownerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
  // The match lets through the owner changes of all bus names, hence the comparison. A monitor
  // that restarts counts as gone too: the WatchFired match names the old owner and would not hear
  // the new one.
  if (std::strcmp(name, monitorName) == 0)
    static_cast<MutterIdleSource*>(data)->monitorLeft_ = true;
  return 0;
}

// Asks the monitor for a watch and stores its id; a null `interval` calls the method without
// arguments. The call blocks until the reply, while signals that arrive meanwhile are queued by
// sd-bus. A WatchFired that comes early is therefore dispatched only after `id` is stored, and
// watchFired can recognise it.
bool MutterIdleSource::addWatch(const char* method, uint32_t& id,
                                std::chrono::milliseconds* interval) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r =
      interval != nullptr
          ? sd_bus_call_method(bus_, monitorName, monitorPath, monitorInterface, method, &error,
                               &reply, "t", static_cast<uint64_t>(interval->count()))
          : sd_bus_call_method(bus_, monitorName, monitorPath, monitorInterface, method, &error,
                               &reply, "");
  // A failed call leaves no reply to read, so the order of the two tests matters.
  const bool read = r >= 0 && sd_bus_message_read(reply, "u", &id) >= 0;
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return read;
}

bool MutterIdleSource::connect(std::chrono::milliseconds timeout, std::string& why) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* owner = nullptr;
  const bool owned = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s",
                                        monitorName) >= 0 &&
                     sd_bus_message_read(reply, "s", &owner) >= 0;
  // The signals are matched on the monitor's unique name: the one that answered.
  const std::string sender = owned ? owner : "";
  // `owner` points into the reply, so it had to be copied into `sender` before this.
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  if (!owned) {
    why = "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) is not on the session bus";
    return false;
  }
  // Both matches stand before the watch is added, so that its first signal finds a listener.
  if (sd_bus_match_signal(bus_, &ownerSlot_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "NameOwnerChanged", &ownerChanged, this) < 0 ||
      sd_bus_match_signal(bus_, &watchSlot_, sender.c_str(), monitorPath, monitorInterface,
                          "WatchFired", &watchFired, this) < 0 ||
      !addWatch("AddIdleWatch", idleWatch_, &timeout)) {
    why = "GNOME's idle monitor did not take a watch";
    return false;
  }
  return true;
}

std::optional<Clock::time_point> MutterIdleSource::nextCheck() const {
  uint64_t usec = 0;
  // Messages that a blocking call left in sd-bus's own queue do not make the descriptor readable;
  // this time brings the loop back to process for them. UINT64_MAX means no timeout.
  if (sd_bus_get_timeout(bus_, &usec) <= 0 || usec == UINT64_MAX) return std::nullopt;
  // sd-bus gives CLOCK_MONOTONIC, which steady_clock is on Linux; 0 means now.
  return Clock::time_point(std::chrono::microseconds(usec));
}

bool MutterIdleSource::process(std::vector<IdleEvent>& events, std::string& gone) {
  int r = 0;
  // One call handles at most one message, so it is repeated until 0 says that nothing is left.
  while ((r = sd_bus_process(bus_, nullptr)) > 0) {
  }
  if (r < 0) {
    gone = "the session bus went away; idle ends";
    return false;
  }
  if (monitorLeft_) {
    gone = "GNOME's idle monitor left the session bus; idle ends";
    return false;
  }
  // Asked after the idle watch fired, so that only input from now on counts.
  if (wantActiveWatch_) {
    wantActiveWatch_ = false;
    if (!addWatch("AddUserActiveWatch", activeWatch_, nullptr)) {
      gone = "GNOME's idle monitor did not take a watch; idle ends";
      return false;
    }
  }
  // An idle event is handed on only after its active watch has been accepted, since without that
  // watch nothing would report the user's return.
  events.insert(events.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return true;
}

}  // namespace

std::unique_ptr<IdleSource> openMutterIdleSource(std::chrono::milliseconds timeout,
                                                 std::string& why) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    why = "no session bus for GNOME's idle monitor";
    return nullptr;
  }
  // The source owns the bus from here on, so a failed connect closes it through the destructor.
  auto source = std::make_unique<MutterIdleSource>(bus);
  if (!source->connect(timeout, why)) return nullptr;
  return source;
}

}  // namespace host::idle
