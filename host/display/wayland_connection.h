// The connection to a Wayland compositor and the globals that every surface of the
// saver shares, each bound at the version the saver's code needs: the compositor at 4
// for damage in buffer pels (3 without it, 1 without a buffer scale), the rest at the
// versions whose requests and events the saver uses. The outputs and the seat come and
// go: they are handed to the owner as the registry announces them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zwlr_screencopy_manager_v1;

namespace host::display {

struct WaylandGlobals {
  wl_compositor* compositor = nullptr;
  uint32_t compositorVersion = 0;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;                 // none: no window of the saver's own
  zwlr_layer_shell_v1* layerShell = nullptr;     // none: full-screen windows instead
  zxdg_output_manager_v1* xdgOutputs = nullptr;  // none: positions from wl_output
  uint32_t xdgOutputsVersion = 0;
  zwlr_screencopy_manager_v1* screencopy = nullptr;  // none: no copy of the desktop
};

class WaylandConnection {
 public:
  // The globals that come and go, as the registry announces them; set before connect's
  // first round trip hands them over.
  struct Listeners {
    std::function<void(uint32_t name, uint32_t version)> output;
    std::function<void(uint32_t name, uint32_t version)> seat;
    std::function<void(uint32_t name)> removed;
  };
  // Connected, with the globals bound; null with the reason in error.
  static std::unique_ptr<WaylandConnection> connect(Listeners listeners, std::string& error);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* display() const { return display_; }
  wl_registry* registry() const { return registry_; }
  const WaylandGlobals& globals() const { return globals_; }

  // Dispatches the compositor's events until `done` holds or the deadline passes;
  // false once the connection broke.
  bool dispatchUntil(const std::function<bool()>& done,
                     std::chrono::steady_clock::time_point deadline);
  // Whether the connection broke, and the one line that says how.
  bool lost() const { return lost_; }
  const std::string& lossText() const { return lossText_; }
  void noteLoss();

  struct Registration;

 private:
  WaylandConnection() = default;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  WaylandGlobals globals_;
  Listeners listeners_;
  bool lost_ = false;
  std::string lossText_;
};

}  // namespace host::display
