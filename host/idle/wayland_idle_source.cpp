/*
 * Learns from a Wayland compositor when the seat goes idle and when it is active again. connect
 * collects the compositor's globals in one roundtrip and then asks for a notification at the
 * timeout, through ext_idle_notifier_v1 where offered, else through org_kde_kwin_idle. From then
 * on process dispatches what arrives: the listeners queue events in pending_, and process hands
 * them to the loop in order. The outputs' power shares the display connection and is owned by the
 * source.
 */
#include "idle/wayland_idle_source.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "idle/wayland_output_power.h"

namespace host::idle {
namespace {

using Clock = std::chrono::steady_clock;

class WaylandIdleSource : public IdleSource {
 public:
  // Takes over the display, which the destructor disconnects. power_ is made here, before the
  // registry is read, because global offers each interface to it first.
  explicit WaylandIdleSource(wl_display* display)
      : display_(display), power_(std::make_unique<WaylandOutputPower>(display)) {}
  ~WaylandIdleSource() override;

  bool connect(std::chrono::milliseconds timeout, std::string& why);

  std::string name() const override {
    // The same preference as in connect; the answer holds only once connect has seen the globals.
    return extNotifier_ != nullptr ? "ext_idle_notifier_v1" : "org_kde_kwin_idle";
  }
  int fd() const override { return wl_display_get_fd(display_); }
  short pollEvents() const override { return POLLIN; }
  // The compositor does the timing and sends an event, so there is nothing to look at in between.
  std::optional<Clock::time_point> nextCheck() const override { return std::nullopt; }
  bool process(std::vector<IdleEvent>& events, std::string& gone) override;
  std::unique_ptr<OutputPower> outputPower(const Say& say, std::string& why) override;

 private:
  static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version);
  static void globalRemove(void* data, wl_registry* registry, uint32_t name);
  void pushEvent(IdleEvent event) { pending_.push_back(event); }

  // libwayland keeps the pointer to a listener and does not copy it, so these are static and
  // outlive every object they are added to.
  static const wl_registry_listener registryListener;
  static const ext_idle_notification_v1_listener extListener;
  static const org_kde_kwin_idle_timeout_listener kdeListener;

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* extNotifier_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  ext_idle_notification_v1* extNotification_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  std::unique_ptr<WaylandOutputPower> power_;
  std::vector<IdleEvent> pending_;
};

// The source owns the power: the loop holds both for the daemon's life.
class BorrowedPower : public OutputPower {
 public:
  explicit BorrowedPower(OutputPower& power) : power_(power) {}
  void off() override { power_.off(); }
  void on() override { power_.on(); }

 private:
  // Valid only while the source lives: destroying the wrapper leaves the power in place, but
  // destroying the source ends it.
  OutputPower& power_;
};

const wl_registry_listener WaylandIdleSource::registryListener = {&WaylandIdleSource::global,
                                                                  &WaylandIdleSource::globalRemove};

// The entries go by position, in the protocol's order: idled first, then resumed.
const ext_idle_notification_v1_listener WaylandIdleSource::extListener = {
    [](void* data, ext_idle_notification_v1*) {
      static_cast<WaylandIdleSource*>(data)->pushEvent(IdleEvent::idle);
    },
    [](void* data, ext_idle_notification_v1*) {
      static_cast<WaylandIdleSource*>(data)->pushEvent(IdleEvent::active);
    }};

const org_kde_kwin_idle_timeout_listener WaylandIdleSource::kdeListener = {
    [](void* data, org_kde_kwin_idle_timeout*) {
      static_cast<WaylandIdleSource*>(data)->pushEvent(IdleEvent::idle);
    },
    [](void* data, org_kde_kwin_idle_timeout*) {
      static_cast<WaylandIdleSource*>(data)->pushEvent(IdleEvent::active);
    }};

// Called once for each global during connect's roundtrip, and later from process for one that
// appears afterwards. A global that power_ takes is not looked at further.
void WaylandIdleSource::global(void* data, wl_registry* registry, uint32_t name,
                               const char* interface, uint32_t version) {
  auto* self = static_cast<WaylandIdleSource*>(data);
  if (self->power_->global(registry, name, interface, version)) return;
  const auto is = [interface](const wl_interface& known) {
    return std::strcmp(interface, known.name) == 0;
  };
  // Version 1 of each is all that is used.
  if (is(wl_seat_interface) && self->seat_ == nullptr) {
    self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (is(ext_idle_notifier_v1_interface)) {
    self->extNotifier_ = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (is(org_kde_kwin_idle_interface)) {
    self->kdeIdle_ = static_cast<org_kde_kwin_idle*>(
        wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}

// `name` is the registry's number for the global, the same one that global received, so power_ can
// tell which object is meant.
void WaylandIdleSource::globalRemove(void* data, wl_registry*, uint32_t name) {
  static_cast<WaylandIdleSource*>(data)->power_->globalRemove(name);
}

bool WaylandIdleSource::connect(std::chrono::milliseconds timeout, std::string& why) {
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &registryListener, this);
  // When the roundtrip returns, the compositor has announced its globals and the listener has run
  // for them. The checks below would find only null pointers without it.
  if (wl_display_roundtrip(display_) < 0) {
    why = "the Wayland compositor did not answer";
    return false;
  }
  if (extNotifier_ == nullptr && kdeIdle_ == nullptr) {
    why = "the Wayland compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle";
    return false;
  }
  if (seat_ == nullptr) {
    why = "the Wayland compositor has no seat whose idleness could be watched";
    return false;
  }
  // Both protocols take the timeout as 32-bit milliseconds: five minutes go out as 300000.
  const auto ms = static_cast<uint32_t>(timeout.count());
  if (extNotifier_ != nullptr) {
    extNotification_ = ext_idle_notifier_v1_get_idle_notification(extNotifier_, ms, seat_);
    ext_idle_notification_v1_add_listener(extNotification_, &extListener, this);
  } else {
    // The seat comes before the time here, the other way round from the ext request above.
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, ms);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kdeListener, this);
  }
  // Requests stay in the client's buffer until they are flushed; without this the loop could wait
  // for a notification the compositor was never asked for.
  return wl_display_flush(display_) >= 0;
}

bool WaylandIdleSource::process(std::vector<IdleEvent>& events, std::string& gone) {
  // Dispatch blocks when no event is there, so process is meant to be called when the descriptor
  // is ready. The flush sends the requests still buffered, since the loop then goes back to
  // waiting.
  if (wl_display_dispatch(display_) < 0 || wl_display_flush(display_) < 0) {
    gone = "the Wayland compositor went away; idle ends";
    return false;
  }
  events.insert(events.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return true;
}

std::unique_ptr<OutputPower> WaylandIdleSource::outputPower(const Say& say, std::string& why) {
  // power_ learns what is offered from the registry, so this has an answer only after connect.
  if (!power_->offered()) {
    why = "the Wayland compositor offers no zwlr_output_power_manager_v1: the outputs stay on";
    return nullptr;
  }
  power_->reportTo(say);
  return std::make_unique<BorrowedPower>(*power_);
}

WaylandIdleSource::~WaylandIdleSource() {
  // Dropped by hand because members are destroyed after this body, when the display would already
  // be disconnected.
  power_.reset();
  // Notifications go before the notifiers and the seat they were made from. The null checks cover
  // a connect that failed early and the protocol that was not chosen.
  if (extNotification_ != nullptr) ext_idle_notification_v1_destroy(extNotification_);
  if (kdeTimeout_ != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout_);
  if (extNotifier_ != nullptr) ext_idle_notifier_v1_destroy(extNotifier_);
  if (kdeIdle_ != nullptr) org_kde_kwin_idle_destroy(kdeIdle_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // Sends the buffered destroy requests, which disconnecting alone would not do.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

}  // namespace

std::unique_ptr<IdleSource> openWaylandIdleSource(std::chrono::milliseconds timeout,
                                                  bool& connected, std::string& why) {
  // With nullptr, libwayland takes the display's name from the environment.
  wl_display* display = wl_display_connect(nullptr);
  // Stays true when connect fails below: probeIdleSource then knows a compositor runs and passes
  // over the X server's idle time.
  connected = display != nullptr;
  if (display == nullptr) {
    why = "no Wayland compositor answers on WAYLAND_DISPLAY";
    return nullptr;
  }
  // The source owns the display from here on, so the early return disconnects it as well.
  auto source = std::make_unique<WaylandIdleSource>(display);
  if (!source->connect(timeout, why)) return nullptr;
  return source;
}

}  // namespace host::idle
