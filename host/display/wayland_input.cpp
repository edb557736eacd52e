/*
 * Turns the seat's keyboard and pointer events into SDL events and lets an InputWatch decide
 * whether they end the saver. bindSeat starts the chain: the seat reports its capabilities, these
 * create or release the devices, and the device listeners feed watch or pointerAt. The first stop
 * reason found is kept in stop_ for the owner to poll.
 */
#include "display/wayland_input.h"

#include <SDL2/SDL.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

namespace host::display {

// Input reaches the same rules as on X11, spelled as the events SDL would have sent.
struct WaylandInput::Events {
  // The listeners carry the object's own address as data, so it must stay where it is while the
  // seat is bound.
  static WaylandInput& of(void* data) { return *static_cast<WaylandInput*>(data); }

  // The keymap's descriptor belongs to the client and would leak with each new keymap if it were
  // not closed. The events of no interest still need an entry, since libwayland calls through the
  // table. Keys already held when a surface gains the focus arrive with enter and do not count.
  static constexpr wl_keyboard_listener keyboard = {
      .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
      .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
      .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
      .key =
          [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) of(data).watch(SDL_KEYDOWN);
          },
      .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
      .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
  };

  // The null axis_value120 is never called: it came with version 8, and the seat, whose version
  // its pointer inherits, is bound at 5 at most.
  static constexpr wl_pointer_listener pointer = {
      .enter =
          [](void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            // Set before pointerAt, which uses it to find the screen position. The entry point is
            // judged like a motion.
            of(data).pointerSurface_ = surface;
            of(data).pointerAt(wl_fixed_to_double(x), wl_fixed_to_double(y));
          },
      .leave = [](void* data, wl_pointer*, uint32_t,
                  wl_surface*) { of(data).pointerSurface_ = nullptr; },
      .motion =
          [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            of(data).pointerAt(wl_fixed_to_double(x), wl_fixed_to_double(y));
          },
      .button =
          [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
            if (state == WL_POINTER_BUTTON_STATE_PRESSED) of(data).watch(SDL_MOUSEBUTTONDOWN);
          },
      .axis = [](void* data, wl_pointer*, uint32_t, uint32_t,
                 wl_fixed_t) { of(data).watch(SDL_MOUSEWHEEL); },
      .frame = [](void*, wl_pointer*) {},
      .axis_source = [](void*, wl_pointer*, uint32_t) {},
      .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
      .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
      .axis_value120 = nullptr,
  };

  // The event carries the full set each time, so a missing bit means that the device went away.
  // The null tests keep a repeated set from creating a second device.
  static void capabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto& in = of(data);
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && in.keyboard_ == nullptr) {
      in.keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(in.keyboard_, &Events::keyboard, data);
    } else if (!keyboard) {
      in.releaseKeyboard();
    }
    if (pointer && in.pointer_ == nullptr) {
      in.pointer_ = wl_seat_get_pointer(seat);
      wl_pointer_add_listener(in.pointer_, &Events::pointer, data);
    } else if (!pointer) {
      in.releasePointer();
    }
  }
  static constexpr wl_seat_listener seat = {
      .capabilities = capabilities,
      .name = [](void*, wl_seat*, const char*) {},
  };
};

WaylandInput::~WaylandInput() {
  releaseKeyboard();
  releasePointer();
  if (seat_ != nullptr) {
    // Release exists from version 5 and tells the compositor; below that only the local proxy can
    // be freed.
    if (version_ >= 5) {
      wl_seat_release(seat_);
    } else {
      wl_seat_destroy(seat_);
    }
  }
}

void WaylandInput::bindSeat(wl_registry* registry, uint32_t globalName, uint32_t version) {
  // Ignored only while a seat is bound: after removed() the next announced seat is taken.
  if (seat_ != nullptr) return;
  version_ = std::min(version, 5u);
  seatName_ = globalName;
  seat_ =
      static_cast<wl_seat*>(wl_registry_bind(registry, globalName, &wl_seat_interface, version_));
  wl_seat_add_listener(seat_, &Events::seat, this);
}

void WaylandInput::removed(uint32_t globalName) {
  // The name may be that of any global, an output's for instance, hence the comparison.
  if (seat_ == nullptr || globalName != seatName_) return;
  releaseKeyboard();
  releasePointer();
  if (version_ >= 5) {
    wl_seat_release(seat_);
  } else {
    wl_seat_destroy(seat_);
  }
  seat_ = nullptr;
}

// The keyboard has the seat's version, and its release request came with 3. Nulling the pointer
// lets capabilities make a new one later and makes a second call harmless.
void WaylandInput::releaseKeyboard() {
  if (keyboard_ == nullptr) return;
  if (version_ >= 3) {
    wl_keyboard_release(keyboard_);
  } else {
    wl_keyboard_destroy(keyboard_);
  }
  keyboard_ = nullptr;
}

void WaylandInput::releasePointer() {
  if (pointer_ == nullptr) return;
  if (version_ >= 3) {
    wl_pointer_release(pointer_);
  } else {
    wl_pointer_destroy(pointer_);
  }
  pointer_ = nullptr;
  // No leave event follows for a released pointer, so the surface is forgotten here.
  pointerSurface_ = nullptr;
}

// Where on the module's screen, so that a move from one output's surface to the next is
// judged by the distance the pointer went, not by the jump between the surfaces' own
// coordinates.
void WaylandInput::pointerAt(double x, double y) {
  const auto at = locate_(pointerSurface_, x, y);
  // A position that cannot be mapped is dropped before the watch sees it.
  if (!at) return;
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = at->first;
  event.motion.y = at->second;
  // Once a reason is set the watch is not asked again, so later input cannot change it.
  if (!stop_) stop_ = watch_.stopFor(event);
}

// Only the type is filled in; the other fields stay zero, so a key press carries no key code.
void WaylandInput::watch(uint32_t sdlEventType) {
  SDL_Event event{};
  event.type = sdlEventType;
  if (!stop_) stop_ = watch_.stopFor(event);
}

}  // namespace host::display
