/*
 * Connects to the compositor, binds the globals the surfaces share and pumps events under a
 * deadline. The registry callbacks fill globals_ during connect's two round trips, while outputs
 * and seats go to the owner's listeners instead of being bound here. Later calls of dispatchUntil
 * run the handlers of everything made on the connection. The first failure is latched by noteLoss,
 * after which dispatchUntil returns false without touching the socket.
 */
#include "display/wayland_connection.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace host::display {

namespace {

using Clock = std::chrono::steady_clock;

// Binds at the lower of the two versions, since asking for more than was offered is a protocol
// error that ends the connection: offered 6 and wanted 4 binds 4, offered 3 binds 3.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered,
        uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// The compositor pings to learn whether the client still answers. The pong goes out only when
// events are dispatched and flushed, so a long stretch without either can make the window look
// hung.
const xdg_wm_base_listener wmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// Rounds up, so that 0.4 ms left becomes a wait of 1 and not a busy loop of zero waits. The clamp
// turns 5 s left into 100 and a passed deadline into 0, so the caller's conditions are looked at
// again at least every 100 ms.
int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 100));
}

}  // namespace

struct WaylandConnection::Registration {
  static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    auto& c = *static_cast<WaylandConnection*>(data);
    WaylandGlobals& g = c.globals_;
    const std::string_view is = interface;
    // The null tests here and below keep the first global of each kind; a second announcement
    // matches no branch and cannot overwrite a pointer that the destructor must free.
    if (is == wl_compositor_interface.name && g.compositor == nullptr) {
      g.compositorVersion = std::min(version, 4u);
      g.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (is == wl_shm_interface.name && g.shm == nullptr) {
      g.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (is == xdg_wm_base_interface.name && g.wmBase == nullptr) {
      g.wmBase = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
      xdg_wm_base_add_listener(g.wmBase, &wmBaseListener, nullptr);
    } else if (is == zwlr_layer_shell_v1_interface.name && g.layerShell == nullptr) {
      g.layerShell =
          bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 1);
    } else if (is == zxdg_output_manager_v1_interface.name && g.xdgOutputs == nullptr) {
      g.xdgOutputsVersion = std::min(version, 3u);
      g.xdgOutputs = bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface,
                                                  version, 3);
    } else if (is == zwlr_screencopy_manager_v1_interface.name && g.screencopy == nullptr) {
      g.screencopy = bind<zwlr_screencopy_manager_v1>(
          registry, name, zwlr_screencopy_manager_v1_interface, version, 1);
    } else if (is == wl_output_interface.name && c.listeners_.output) {
      // The version goes on as offered; the receiver lowers it to what its own code handles.
      c.listeners_.output(name, version);
    } else if (is == wl_seat_interface.name && c.listeners_.seat) {
      c.listeners_.seat(name, version);
    }
  }
  static void globalRemove(void* data, wl_registry*, uint32_t name) {
    auto& c = *static_cast<WaylandConnection*>(data);
    // Called for every global that goes, not just outputs and seats, so the receiver has to
    // compare the name with those it holds.
    if (c.listeners_.removed) c.listeners_.removed(name);
  }
};

namespace {

// libwayland keeps the pointer and not a copy, so the table must outlive the registry.
const wl_registry_listener registryListener = {
    .global = WaylandConnection::Registration::global,
    .global_remove = WaylandConnection::Registration::globalRemove,
};

// One of the two shells is enough, as either can give a surface a role. xdg-output and screencopy
// are not asked for, because there are fallbacks without them.
std::string missingGlobal(const WaylandGlobals& g) {
  if (g.compositor == nullptr) return "wl_compositor";
  if (g.shm == nullptr) return "wl_shm";
  if (g.wmBase == nullptr && g.layerShell == nullptr) return "xdg_wm_base or zwlr_layer_shell_v1";
  return "";
}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::connect(Listeners listeners,
                                                              std::string& error) {
  std::unique_ptr<WaylandConnection> c(new WaylandConnection);
  // Stored before the registry is listened to, because the callbacks run inside the round trips
  // below, while the caller has no connection object yet. On an early return the destructor cleans
  // up whatever was made so far.
  c->listeners_ = std::move(listeners);
  c->display_ = wl_display_connect(nullptr);
  if (c->display_ == nullptr) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    error = std::string("cannot reach the Wayland display ") + (name ? name : "wayland-0") + " (" +
            std::strerror(errno) + ")";
    return nullptr;
  }
  c->registry_ = wl_display_get_registry(c->display_);
  wl_registry_add_listener(c->registry_, &registryListener, c.get());
  // The globals, then the events that binding them brings at once.
  if (wl_display_roundtrip(c->display_) < 0 || wl_display_roundtrip(c->display_) < 0) {
    error = "the Wayland compositor closed the connection";
    return nullptr;
  }
  if (const std::string missing = missingGlobal(c->globals_); !missing.empty()) {
    error = "the Wayland compositor offers no " + missing + ", which the saver's window needs";
    return nullptr;
  }
  return c;
}

// Proxies go before the display they belong to. The flush sends the buffered destroy requests
// while the socket is still open.
WaylandConnection::~WaylandConnection() {
  WaylandGlobals& g = globals_;
  if (g.screencopy != nullptr) zwlr_screencopy_manager_v1_destroy(g.screencopy);
  if (g.xdgOutputs != nullptr) zxdg_output_manager_v1_destroy(g.xdgOutputs);
  if (g.layerShell != nullptr) zwlr_layer_shell_v1_destroy(g.layerShell);
  if (g.wmBase != nullptr) xdg_wm_base_destroy(g.wmBase);
  if (g.shm != nullptr) wl_shm_destroy(g.shm);
  if (g.compositor != nullptr) wl_compositor_destroy(g.compositor);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_ != nullptr) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
}

void WaylandConnection::noteLoss() {
  // Only the first cause is kept; later calls fail as a consequence of it and would replace the
  // useful text.
  if (lost_) return;
  lost_ = true;
  if (wl_display_get_error(display_) == EPROTO) {
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    const uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    lossText_ = std::string("the Wayland compositor refused a request of the saver's (") +
                (interface != nullptr ? interface->name : "?") + " error " + std::to_string(code) +
                ")";
  } else {
    lossText_ = "the Wayland compositor went away";
  }
}

bool WaylandConnection::dispatchUntil(const std::function<bool()>& done,
                                      Clock::time_point deadline) {
  // The condition is tested before the first wait, so one that already holds costs nothing. A
  // passed deadline also returns true: a caller that needs to know must test its condition again.
  while (!lost_ && !done() && Clock::now() < deadline) {
    // Announcing a read fails while events are still queued, so they are dispatched until it
    // succeeds. From then on each path must either read or cancel, or other readers of the display
    // would block.
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) {
        noteLoss();
        return false;
      }
    }
    // EAGAIN means only that the socket's buffer is full; the rest goes out with a later flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display_);
      noteLoss();
      return false;
    }
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    // A hang-up also makes poll return above zero, and the read then reports the loss. A timeout
    // or an interrupting signal takes the cancel branch and the loop goes round again.
    if (poll(&fd, 1, millisecondsUntil(deadline)) > 0) {
      if (wl_display_read_events(display_) < 0) noteLoss();
    } else {
      wl_display_cancel_read(display_);
    }
    // Reading only queues the events; this call runs their handlers, which may change what done()
    // sees.
    if (!lost_ && wl_display_dispatch_pending(display_) < 0) noteLoss();
  }
  return !lost_;
}

}  // namespace host::display
