// A test client that holds an idle inhibitor, as a playing video does: a small
// toplevel that shows (sway honours inhibitors of visible surfaces only) and an
// inhibitor on it, held until the client is ended. It touches the file named by its
// argument once the compositor has the inhibitor.
//   inhibitor_client READY_FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Width and height of the window's buffer, in pixels.
constexpr int side = 200;

// The registry listener fills the four pointers during main's first roundtrip; surfaceListener
// sets configured later.
struct Globals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  zwp_idle_inhibit_manager_v1* inhibitors = nullptr;
  bool configured = false;
};

// Runs once for each global announced and passes over those it has no use for. It binds version 1,
// the lowest there is, so it cannot ask for more than the compositor offers.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  const auto bind = [&](const wl_interface& known) {
    return wl_registry_bind(registry, name, &known, 1);
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    g->compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    g->shm = static_cast<wl_shm*>(bind(wl_shm_interface));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    g->shell = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface));
  } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
    g->inhibitors =
        static_cast<zwp_idle_inhibit_manager_v1*>(bind(zwp_idle_inhibit_manager_v1_interface));
  }
}
// Does nothing but must be there: libwayland aborts when an event meets a null handler.
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

// A client that leaves pings unanswered may be treated as hung.
const xdg_wm_base_listener shellListener{
    [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }};
// xdg-shell wants the configure acknowledged before the commit that brings the first buffer; the
// flag then ends main's waiting loop.
const xdg_surface_listener surfaceListener{[](void* data, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Globals*>(data)->configured = true;
}};

wl_buffer* greyBuffer(wl_shm* shm) {
  // Four bytes a pixel: 200 * 200 * 4 = 160000.
  const int size = side * side * 4;
  const int fd = memfd_create("inhibitor", MFD_CLOEXEC);
  // A new memfd is empty; writing to a mapping beyond its end would raise SIGBUS, so it is sized
  // first.
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pels == MAP_FAILED) return nullptr;
  std::memset(pels, 0x80, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, side, side, side * 4, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland has its own duplicate of the
  // descriptor, so both can go here.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::fprintf(stderr, "no compositor\n"), 1;
  Globals g;
  wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &g);
  // The globals are announced before the roundtrip's reply, so after it a null pointer means that
  // the compositor lacks that global.
  wl_display_roundtrip(display);
  if (!g.compositor || !g.shm || !g.shell || !g.inhibitors) {
    return std::fprintf(stderr, "a global is missing\n"), 1;
  }
  xdg_wm_base_add_listener(g.shell, &shellListener, nullptr);
  wl_surface* surface = wl_compositor_create_surface(g.compositor);
  xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(g.shell, surface);
  xdg_surface_add_listener(shellSurface, &surfaceListener, &g);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
  xdg_toplevel_set_title(toplevel, "inhibitor");
  // This commit has no buffer on purpose: it asks for the first configure, and attaching a buffer
  // before that is a protocol error.
  wl_surface_commit(surface);
  while (!g.configured && wl_display_dispatch(display) >= 0) {
  }
  wl_surface_attach(surface, greyBuffer(g.shm), 0, 0);
  wl_surface_damage(surface, 0, 0, side, side);
  zwp_idle_inhibit_manager_v1_create_inhibitor(g.inhibitors, surface);
  wl_surface_commit(surface);
  // Waits until the compositor has handled the requests above, so that READY_FILE does not appear
  // too early.
  wl_display_roundtrip(display);
  close(open(argv[1], O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  // Keeps answering pings, and with the connection keeps the inhibitor, until the connection fails
  // or the process is killed.
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
