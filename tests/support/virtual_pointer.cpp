/*
 * Connects to the compositor as an ordinary Wayland client, finds the wanted output by name and
 * plays the points through a pointer tied to that output. The registry listener binds what the
 * compositor announces into one Globals, and the output listener then fills in the names. These
 * arrive as events, so two round trips must pass before an output can be chosen. What was bound is
 * given back before the connection closes, whether or not the pointer moved.
 */
#include "virtual_pointer.h"

#include <wayland-client.h>

#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace dvtest {
namespace {

// Sent as the extent of both axes, so a point (250, 500) lies a quarter across and halfway down,
// whatever the output's mode.
constexpr uint32_t extent = 1000;

struct Output {
  wl_output* output = nullptr;
  std::string name;
};

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
  std::vector<Output> outputs;
};

// No slot may stay null: libwayland aborts when an event arrives for a missing handler, even one
// of no interest here.
const wl_output_listener outputListener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode = [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = [](void* data, wl_output*,
               const char* name) { static_cast<Output*>(data)->name = name; },
    .description = [](void*, wl_output*, const char*) {},
};

const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface,
           uint32_t version) {
          auto& g = *static_cast<Globals*>(data);
          if (std::strcmp(interface, wl_seat_interface.name) == 0 && g.seat == nullptr) {
            g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
          } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 &&
                     version >= 2) {
            // Creating a pointer for a given output is a version 2 request; with an older manager
            // this stays null and movePointerOn() answers false.
            g.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 2));
          } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 4) {
            // The outputs' names came with version 4.
            g.outputs.push_back(
                {static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 4)),
                 ""});
          }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

}  // namespace

bool movePointerOn(const std::string& socketPath, const std::string& output,
                   const std::vector<std::pair<int, int>>& points) {
  wl_display* display = wl_display_connect(socketPath.c_str());
  if (display == nullptr) return false;
  Globals g;
  g.outputs.reserve(64);  // the listeners hold pointers into it
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &g);
  bool moved = wl_display_roundtrip(display) >= 0;
  // Listeners go on only now that the vector has stopped growing; the next round trip brings the
  // names.
  for (Output& o : g.outputs) wl_output_add_listener(o.output, &outputListener, &o);
  moved = moved && wl_display_roundtrip(display) >= 0;
  wl_output* on = nullptr;
  for (const Output& o : g.outputs) {
    if (o.name == output) on = o.output;
  }
  if (moved && g.manager != nullptr && on != nullptr) {
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(g.manager, g.seat, on);
    uint32_t time = 0;
    for (const auto& [x, y] : points) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, time += 10, static_cast<uint32_t>(x),
                                              static_cast<uint32_t>(y), extent, extent);
      zwlr_virtual_pointer_v1_frame(pointer);
      // A round trip after each frame makes the compositor handle this point before the next, and
      // turns a protocol error into a false result.
      moved = moved && wl_display_roundtrip(display) >= 0;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
  } else {
    moved = false;
  }
  // Waits until the compositor has handled the pointer's removal before the connection goes.
  wl_display_roundtrip(display);
  for (const Output& o : g.outputs) wl_output_destroy(o.output);
  if (g.manager != nullptr) zwlr_virtual_pointer_manager_v1_destroy(g.manager);
  if (g.seat != nullptr) wl_seat_destroy(g.seat);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return moved;
}

}  // namespace dvtest
