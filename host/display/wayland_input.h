// The keyboard and pointer of the compositor's seat over the saver's surfaces, judged by
// the same rules as on X11 (stop_reason.h). Devices come and go with the seat's
// capabilities: a keyboard plugged in during the run is listened to as well.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "display/stop_reason.h"

struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;

namespace host::display {

class WaylandInput {
 public:
  // Where a point of a surface (surface units) lies on the module's screen, in pels;
  // none for a surface that is not the saver's.
  using Locate =
      std::function<std::optional<std::pair<int32_t, int32_t>>(wl_surface*, double x, double y)>;
  explicit WaylandInput(Locate locate) : locate_(std::move(locate)) {}
  ~WaylandInput();
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  // The first seat the registry names; later ones are left alone.
  void bindSeat(wl_registry* registry, uint32_t globalName, uint32_t version);
  // The seat's global went away.
  void removed(uint32_t globalName);
  std::optional<StopReason> stop() const { return stop_; }

  struct Events;

 private:
  void releaseKeyboard();
  void releasePointer();
  void pointerAt(double x, double y);
  void watch(uint32_t sdlEventType);

  Locate locate_;
  wl_seat* seat_ = nullptr;
  uint32_t seatName_ = 0;
  uint32_t version_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_surface* pointerSurface_ = nullptr;
  InputWatch watch_{0, false};
  std::optional<StopReason> stop_;
};

}  // namespace host::display
