// A test client that takes the power control of every output, as another program that
// powers them down would, and keeps it. The compositor gives each output's control to
// one client at a time: one it refuses is asked for again every 50 ms. The client
// touches READY_FILE once it holds every output's, and ends when STOP_FILE appears.
//   power_holder_client READY_FILE STOP_FILE
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "wlr-output-power-management-unstable-v1-client-protocol.h"

namespace {

struct Output {
  wl_output* output = nullptr;
  zwlr_output_power_v1* control = nullptr;
  bool held = false;
  bool refused = false;
};

struct Globals {
  zwlr_output_power_manager_v1* manager = nullptr;
  std::vector<Output> outputs;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, zwlr_output_power_manager_v1_interface.name) == 0) {
    g->manager = static_cast<zwlr_output_power_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_output_power_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    g->outputs.push_back(
        {static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1))});
  }
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

const zwlr_output_power_v1_listener controlListener{
    [](void* data, zwlr_output_power_v1*, uint32_t) { static_cast<Output*>(data)->held = true; },
    [](void* data, zwlr_output_power_v1*) { static_cast<Output*>(data)->refused = true; }};

// Asks for each control not yet held; true when all are.
bool takeControls(wl_display* display, Globals& g) {
  for (Output& o : g.outputs) {
    if (o.control != nullptr) continue;
    o.control = zwlr_output_power_manager_v1_get_output_power(g.manager, o.output);
    zwlr_output_power_v1_add_listener(o.control, &controlListener, &o);
  }
  if (wl_display_roundtrip(display) < 0) return false;
  bool all = true;
  for (Output& o : g.outputs) {
    if (o.refused) {
      zwlr_output_power_v1_destroy(o.control);
      o = Output{o.output};
    }
    all = all && o.held;
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: power_holder_client READY_FILE STOP_FILE\n");
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return 1;
  Globals g;
  wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &g);
  if (wl_display_roundtrip(display) < 0 || g.manager == nullptr || g.outputs.empty()) return 1;
  bool ready = false;
  while (access(argv[2], F_OK) != 0) {
    if (takeControls(display, g) && !ready) {
      ready = true;
      close(open(argv[1], O_WRONLY | O_CREAT, 0644));
    }
    if (wl_display_get_error(display) != 0) return 1;
    usleep(50'000);
  }
  wl_display_disconnect(display);
  return 0;
}
