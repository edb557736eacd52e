/*
 * Shows the saver in an xdg-shell window drawn from two shared-memory buffers. open connects,
 * waits for the first configure and maps the buffers, in that order, as each step uses what the
 * one before left in State. From then on present notes each change for both buffers, fills one
 * that the compositor does not hold and commits it; the next commit waits for the frame event.
 * prepareWait and takeEvents form a pair around the caller's wait. The listeners run while events
 * are dispatched and change the State that canTakeFrame, owesFrame and stopReason read.
 */
#include "display/wayland_window.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "display/screen_area.h"
#include "dormivue/host/screen.h"
#include "xdg-shell-client-protocol.h"

namespace host::display {
namespace {

using Clock = std::chrono::steady_clock;

// Beyond this many dirty rectangles one copy of their bounding box is cheaper. The
// screen reports small tiles, so a frame of scattered changes brings hundreds; their
// bounding box would cover most of the screen.
constexpr size_t mergeAbove = 4096;
constexpr int defaultRefreshMilliHertz = 60000;

// One half of the shared pool. busy goes up with the commit and down with the release event;
// pixels may be written only while it is down.
struct Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  bool busy = false;             // the compositor still reads it
  std::vector<RECTL> notCopied;  // what changed on the screen since it was last filled
};

}  // namespace

// Listeners get the address of this object, or of one of its buffers, as their data, so it must
// stay in place for as long as events are dispatched.
struct WaylandWindow::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_output* output = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;

  int32_t outputWidth = 0;
  int32_t outputHeight = 0;
  int32_t refreshMilliHertz = defaultRefreshMilliHertz;
  // Zero leaves the size to the client; configureWindow then falls back on the output's mode or
  // the target.
  int32_t configuredWidth = 0;
  int32_t configuredHeight = 0;
  bool configured = false;
  bool closed = false;

  // The size of both buffers in pels, settled by configureWindow before makeBuffers runs; copyInto
  // takes the width as its row length.
  int32_t width = 0;
  int32_t height = 0;
  // The -1 here and the null pointers mark what has not been made, which lets the destructor clean
  // up after an open that failed halfway.
  int poolFd = -1;
  size_t poolSize = 0;
  void* pool = nullptr;
  Buffer buffers[2];

  wl_callback* frame = nullptr;  // asked for with the last commit, not yet come
  bool unshown = false;          // changes given that no commit has carried yet
  bool lost = false;             // the connection ended
  bool reading = false;          // prepareWait announced a read that takeEvents ends
  std::string lossText;

  // Window id 0 and not foreign: there is no SDL window behind these events.
  InputWatch input{0, false};
  std::optional<StopReason> stop;

  ~State();
  // The first reason stays; once it is set, later input is no longer looked at.
  void watch(const SDL_Event& event) {
    if (!stop) stop = input.stopFor(event);
  }
};

namespace {

// Input reaches the same rules as on X11, spelled as the events SDL would have sent.
void watchPointerAt(WaylandWindow::State& s, wl_fixed_t x, wl_fixed_t y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  // Wayland sends positions in 256ths: 25792 is 100.75 and becomes 100, so a move within one pel
  // leaves the coordinates as they were.
  event.motion.x = wl_fixed_to_int(x);
  event.motion.y = wl_fixed_to_int(y);
  s.watch(event);
}

void watchEventType(WaylandWindow::State& s, uint32_t type) {
  SDL_Event event{};
  event.type = type;
  s.watch(event);
}

// Holds for each listener here but the buffers' own, whose data is a Buffer.
WaylandWindow::State& stateOf(void* data) {
  return *static_cast<WaylandWindow::State*>(data);
}

// The keymap's descriptor belongs to the client once it arrives, so it is closed though the map is
// not used; otherwise each keymap would leak one. Only presses count: letting go of a key that was
// down when the window came up is no input.
const wl_keyboard_listener keyboardListener = {
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t keyState) {
          if (keyState == WL_KEYBOARD_KEY_STATE_PRESSED) watchEventType(stateOf(data), SDL_KEYDOWN);
        },
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

// Entering the window reports a position just as a motion does, so the input rules also learn
// where the pointer first stood. Any scroll counts as a wheel event, whatever its direction or
// length.
const wl_pointer_listener pointerListener = {
    .enter = [](void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x,
                wl_fixed_t y) { watchPointerAt(stateOf(data), x, y); },
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { watchPointerAt(stateOf(data), x, y); },
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t buttonState) {
          if (buttonState == WL_POINTER_BUTTON_STATE_PRESSED) {
            watchEventType(stateOf(data), SDL_MOUSEBUTTONDOWN);
          }
        },
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t,
               wl_fixed_t) { watchEventType(stateOf(data), SDL_MOUSEWHEEL); },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = nullptr,
};

// Capabilities can be announced again at any time, as when a device is plugged in; the null checks
// keep a second announcement from making a second keyboard or pointer.
const wl_seat_listener seatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, uint32_t capabilities) {
          auto& s = stateOf(data);
          if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && s.keyboard == nullptr) {
            s.keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(s.keyboard, &keyboardListener, data);
          }
          if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && s.pointer == nullptr) {
            s.pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(s.pointer, &pointerListener, data);
          }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_output_listener outputListener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
          // An output may list several modes; only the current one gives the fallback size of a
          // full-screen window.
          if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
          auto& s = stateOf(data);
          s.outputWidth = width;
          s.outputHeight = height;
          // Accepts 20 to 500 Hz. A refresh of 0, which outputs without a real one report, leaves
          // the earlier value, at first 60000.
          if (refresh >= 20000 && refresh <= 500000) s.refreshMilliHertz = refresh;
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = nullptr,
    .description = nullptr,
};

// A client that leaves pings unanswered is taken for hung, so events must be dispatched regularly.
const xdg_wm_base_listener wmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// This event closes a configure sequence: the toplevel's size has come before it, so configured is
// set only when that size is in place.
const xdg_surface_listener xdgSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
          xdg_surface_ack_configure(surface, serial);
          stateOf(data).configured = true;
        },
};

// Both handlers only take notes: the size is read by configureWindow, the close request by
// stopReason.
const xdg_toplevel_listener toplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
          auto& s = stateOf(data);
          s.configuredWidth = width;
          s.configuredHeight = height;
        },
    .close = [](void* data, xdg_toplevel*) { stateOf(data).closed = true; },
    .configure_bounds = nullptr,
    .wm_capabilities = nullptr,
};

// Binding above the offered version is a protocol error. The wanted version is a limit too: it
// keeps away newer events whose handlers are null in the listeners. A seat offered at 9 and wanted
// at 5 is bound at 5, so axis_value120, which came with 8, never arrives.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered,
        uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// Takes the first global of each kind and passes over further ones. Listeners are added right
// after the bind, before the events of the new object can be dispatched.
const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface,
           uint32_t version) {
          auto& s = stateOf(data);
          // A string_view makes == compare the text; two char pointers would compare addresses.
          const std::string_view is = interface;
          if (is == wl_compositor_interface.name && s.compositor == nullptr) {
            // Version 4 brings damage in buffer coordinates.
            s.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
          } else if (is == wl_shm_interface.name && s.shm == nullptr) {
            s.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
          } else if (is == xdg_wm_base_interface.name && s.wmBase == nullptr) {
            s.wmBase = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
            xdg_wm_base_add_listener(s.wmBase, &wmBaseListener, data);
          } else if (is == wl_seat_interface.name && s.seat == nullptr) {
            s.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
            wl_seat_add_listener(s.seat, &seatListener, data);
          } else if (is == wl_output_interface.name && s.output == nullptr) {
            s.output = bind<wl_output>(registry, name, wl_output_interface, version, 2);
            wl_output_add_listener(s.output, &outputListener, data);
          }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// Until the release the compositor may still read the memory, and writing to it could show a
// half-drawn picture.
const wl_buffer_listener bufferListener = {
    .release = [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
};

// The first global that the window cannot do without, or an empty string when all are there. Seat
// and output are not asked for: without a seat there is just no input.
std::string missingGlobal(const WaylandWindow::State& s) {
  if (s.compositor == nullptr) return "wl_compositor";
  if (s.shm == nullptr) return "wl_shm";
  if (s.wmBase == nullptr) return "xdg_wm_base";
  return "";
}

// Both buffers lie one after the other in one mapping. At 1920 by 1080 a row takes 7680 bytes and
// a buffer 8294400, so the second starts at byte 8294400 of 16588800. What a failure leaves behind
// is released with the State.
bool makeBuffers(WaylandWindow::State& s, std::string& error) {
  const size_t stride = static_cast<size_t>(s.width) * 4;
  const size_t one = stride * static_cast<size_t>(s.height);
  s.poolSize = 2 * one;
  s.poolFd = memfd_create("dormivue-screen", MFD_CLOEXEC);
  if (s.poolFd < 0 || ftruncate(s.poolFd, static_cast<off_t>(s.poolSize)) != 0) {
    error = std::string("no shared memory for the window (") + std::strerror(errno) + ")";
    return false;
  }
  s.pool = mmap(nullptr, s.poolSize, PROT_READ | PROT_WRITE, MAP_SHARED, s.poolFd, 0);
  if (s.pool == MAP_FAILED) {
    // The destructor unmaps whatever is not null, and MAP_FAILED is not null.
    s.pool = nullptr;
    error = std::string("no shared memory for the window (") + std::strerror(errno) + ")";
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(s.shm, s.poolFd, static_cast<int32_t>(s.poolSize));
  for (size_t i = 0; i < 2; ++i) {
    Buffer& b = s.buffers[i];
    b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * one), s.width, s.height,
                                         static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    b.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pool) + i * one);
    wl_buffer_add_listener(b.buffer, &bufferListener, &b);
  }
  // The buffers keep the memory alive on the compositor's side, so the pool object can go at once.
  wl_shm_pool_destroy(pool);
  return true;
}

// Waits for the compositor's events up to the timeout; false once the connection broke.
bool dispatchFor(wl_display* display, int timeoutMs) {
  // Announcing a read fails while events are still queued, so these are dispatched first.
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  // EAGAIN means that the socket is full; the rest of the requests stays queued for a later flush.
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd fd{wl_display_get_fd(display), POLLIN, 0};
  const int ready = poll(&fd, 1, timeoutMs);
  // A timeout and an interrupted poll both end in the cancel, since an announced read must be
  // either done or given up.
  if (ready > 0) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    wl_display_cancel_read(display);
  }
  return wl_display_dispatch_pending(display) >= 0;
}

// On failure the objects made so far stay in the State, whose destructor releases them.
bool connect(WaylandWindow::State& s, std::string& error) {
  s.display = wl_display_connect(nullptr);
  if (s.display == nullptr) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    error = std::string("cannot reach the Wayland display ") + (name ? name : "wayland-0") + " (" +
            std::strerror(errno) + ")";
    return false;
  }
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &registryListener, &s);
  // The globals, then the events they send at once (the output's mode, the seat's devices).
  if (wl_display_roundtrip(s.display) < 0 || wl_display_roundtrip(s.display) < 0) {
    error = "the Wayland compositor closed the connection";
    return false;
  }
  if (const std::string missing = missingGlobal(s); !missing.empty()) {
    error = "the Wayland compositor offers no " + missing + ", which the saver's window needs";
    return false;
  }
  return true;
}

// Makes the window and settles its size. It needs the output's mode from connect for the
// full-screen fallback.
bool configureWindow(WaylandWindow::State& s, const DisplayTarget& target, std::string& error) {
  s.surface = wl_compositor_create_surface(s.compositor);
  s.xdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, s.surface);
  xdg_surface_add_listener(s.xdgSurface, &xdgSurfaceListener, &s);
  s.toplevel = xdg_surface_get_toplevel(s.xdgSurface);
  xdg_toplevel_add_listener(s.toplevel, &toplevelListener, &s);
  xdg_toplevel_set_title(s.toplevel, "Dormivue");
  xdg_toplevel_set_app_id(s.toplevel, "dormivue");
  const bool fullScreen = target.kind != TargetKind::window;
  if (fullScreen) xdg_toplevel_set_fullscreen(s.toplevel, nullptr);
  // xdg-shell wants a first commit without a buffer; only then does the compositor send the
  // configure, and no buffer may be attached before that is acknowledged.
  wl_surface_commit(s.surface);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Waits in slices of 100 ms, so that the deadline is looked at even when no events come.
  while (!s.configured && Clock::now() < deadline) {
    if (!dispatchFor(s.display, 100)) {
      error = "the Wayland compositor closed the connection";
      return false;
    }
  }
  if (!s.configured) {
    error = "the Wayland compositor did not configure the saver's window";
    return false;
  }
  // Each dimension falls back by itself. A configure of 0 by 0 gives a 640 by 480 target its own
  // size, and a full-screen window on a 1920 by 1080 mode that mode's size.
  s.width = s.configuredWidth > 0 ? s.configuredWidth : (fullScreen ? s.outputWidth : target.width);
  s.height =
      s.configuredHeight > 0 ? s.configuredHeight : (fullScreen ? s.outputHeight : target.height);
  if (s.width <= 0 || s.height <= 0) {
    error = "the Wayland compositor gave the full-screen window no size";
    return false;
  }
  return true;
}

// Brings one changed rectangle of the platform screen into the buffer and marks it as damage,
// which takes effect with the commit that follows in present. A rectangle with no part on the
// window does nothing.
void copyInto(const Buffer& buffer, const WaylandWindow::State& s, const RECTL& dirty) {
  const auto area =
      screenAreaOnSurface(dirty, dv::screenWidth(), dv::screenHeight(), s.width, s.height);
  if (!area) return;
  // Rows follow each other without gaps: top 10 and left 5 at a width of 1920 start at pel 19205.
  uint32_t* target = buffer.pixels + static_cast<size_t>(area->top) * s.width + area->left;
  dv::copyScreenRect(area->screen, target, static_cast<size_t>(s.width));
  // The unused byte made opaque: screenshots and some compositors read it as alpha.
  for (int32_t row = 0; row < area->rows; ++row) {
    uint32_t* pel = target + static_cast<size_t>(row) * s.width;
    for (int32_t column = 0; column < area->columns; ++column) pel[column] |= 0xFF000000u;
  }
  wl_surface_damage_buffer(s.surface, area->left, area->top, area->columns, area->rows);
}

// Clearing frame is what lets takesFrame say yes again, as long as a buffer is free.
const wl_callback_listener frameListener = {
    .done =
        [](void* data, wl_callback* callback, uint32_t) {
          auto& s = stateOf(data);
          wl_callback_destroy(callback);
          if (s.frame == callback) s.frame = nullptr;
        },
};

// A buffer with nothing to copy is passed over, as it already shows the present screen. When both
// qualify, the second is taken.
Buffer* freeBuffer(WaylandWindow::State& s) {
  Buffer* free = nullptr;
  for (Buffer& b : s.buffers) {
    if (!b.busy && !b.notCopied.empty()) free = &b;
  }
  return free;
}

// At most one commit is in flight per frame event, and a buffer the compositor holds is never
// written.
bool takesFrame(const WaylandWindow::State& s) {
  return !s.lost && s.frame == nullptr &&
         std::any_of(std::begin(s.buffers), std::end(s.buffers),
                     [](const Buffer& b) { return !b.busy; });
}

// Returns true only when a commit was made. Each buffer needs the changes since its own last
// filling: with both free, a first change goes out in the second buffer and stays noted for the
// first. If the second is still held at the next change, the first copies both. Changes that
// cannot go out stay noted, and a later call, even with an empty list, carries them.
bool present(WaylandWindow::State& s, const std::vector<RECTL>& dirty) {
  for (Buffer& b : s.buffers) {
    b.notCopied.insert(b.notCopied.end(), dirty.begin(), dirty.end());
    // Also bounds the list of a buffer that is long not used: 4000 noted rectangles and 200 new
    // ones make 4200, which become one.
    if (b.notCopied.size() > mergeAbove) b.notCopied = {boundingBox(b.notCopied)};
  }
  if (!dirty.empty()) s.unshown = true;
  if (!takesFrame(s)) return false;
  Buffer* free = freeBuffer(s);
  if (free == nullptr) return false;
  for (const RECTL& r : free->notCopied) copyInto(*free, s, r);
  free->notCopied.clear();
  wl_surface_attach(s.surface, free->buffer, 0, 0);
  // The frame request belongs to the surface's pending state, so it must come before the commit it
  // is to report on.
  s.frame = wl_surface_frame(s.surface);
  wl_callback_add_listener(s.frame, &frameListener, &s);
  wl_surface_commit(s.surface);
  free->busy = true;
  s.unshown = false;
  wl_display_flush(s.display);
  return true;
}

// Keeps the first loss only. From then on takesFrame refuses and prepareWait announces no more
// reads.
void noteLoss(WaylandWindow::State& s) {
  if (s.lost) return;
  s.lost = true;
  const int code = wl_display_get_error(s.display);
  // EPROTO means that the compositor raised a protocol error; its interface and number then go
  // into the text, as in "xdg_surface error 3".
  if (code == EPROTO) {
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    const uint32_t error = wl_display_get_protocol_error(s.display, &interface, &id);
    s.lossText = std::string("the Wayland compositor refused a request of the saver's (") +
                 (interface != nullptr ? interface->name : "?") + " error " +
                 std::to_string(error) + ")";
  } else {
    s.lossText = "the Wayland compositor went away";
  }
}

}  // namespace

// Runs for a half-made State as well, hence the checks.
WaylandWindow::State::~State() {
  for (Buffer& b : buffers) {
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
  }
  if (pool != nullptr) munmap(pool, poolSize);
  if (poolFd >= 0) close(poolFd);
  if (frame != nullptr) wl_callback_destroy(frame);
  // xdg-shell asks for this order: the toplevel before its xdg_surface, and that before the
  // wl_surface.
  if (toplevel != nullptr) xdg_toplevel_destroy(toplevel);
  if (xdgSurface != nullptr) xdg_surface_destroy(xdgSurface);
  if (surface != nullptr) wl_surface_destroy(surface);
  if (keyboard != nullptr) wl_keyboard_destroy(keyboard);
  if (pointer != nullptr) wl_pointer_destroy(pointer);
  if (seat != nullptr) wl_seat_destroy(seat);
  if (output != nullptr) wl_output_destroy(output);
  if (wmBase != nullptr) xdg_wm_base_destroy(wmBase);
  if (shm != nullptr) wl_shm_destroy(shm);
  if (compositor != nullptr) wl_compositor_destroy(compositor);
  if (registry != nullptr) wl_registry_destroy(registry);
  // The display goes last, as all the objects above live on its connection; the flush sends their
  // destroy requests first.
  if (display != nullptr) {
    wl_display_flush(display);
    wl_display_disconnect(display);
  }
}

// A failing step has put its reason in error, and the State then takes down what was built.
std::unique_ptr<WaylandWindow> WaylandWindow::open(const DisplayTarget& target,
                                                   std::string& error) {
  if (isHackTarget(target)) {
    error = "-root and -window-id name X windows, and this is a Wayland session without X";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  if (!connect(*state, error) || !configureWindow(*state, target, error) ||
      !makeBuffers(*state, error)) {
    return nullptr;
  }
  return std::unique_ptr<WaylandWindow>(new WaylandWindow(std::move(state)));
}

WaylandWindow::WaylandWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
WaylandWindow::~WaylandWindow() = default;

int32_t WaylandWindow::width() const {
  return state_->width;
}
int32_t WaylandWindow::height() const {
  return state_->height;
}

// The whole screen replaces the noted rectangles, as it covers them all. If no buffer can be taken
// now, the copy stays owed and owesFrame reports it.
void WaylandWindow::presentAll() {
  const RECTL whole{0, 0, dv::screenWidth(), dv::screenHeight()};
  for (Buffer& b : state_->buffers) b.notCopied = {whole};
  state_->unshown = true;
  host::display::present(*state_, {});
}

bool WaylandWindow::canTakeFrame() const {
  return takesFrame(*state_);
}

// True once a change that was held back can go out, after the frame event and a buffer's release.
bool WaylandWindow::owesFrame() const {
  return state_->unshown && takesFrame(*state_);
}

bool WaylandWindow::present(const std::vector<RECTL>& changes) {
  return host::display::present(*state_, changes);
}

// libwayland's reading protocol: a reader announces itself, then reads or cancels, so
// that no event is taken from the queue between the last dispatch and the wait.
Presenter::Wait WaylandWindow::prepareWait() {
  State& s = *state_;
  if (s.lost) return {};
  bool queued = false;
  // Listeners may already run here, before the wait; queued carries that to the caller, since the
  // descriptor will not turn readable again for events taken from it earlier.
  while (wl_display_prepare_read(s.display) != 0) {
    const int dispatched = wl_display_dispatch_pending(s.display);
    if (dispatched < 0) {
      noteLoss(s);
      return {};
    }
    queued = queued || dispatched > 0;
  }
  if (wl_display_flush(s.display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(s.display);
    noteLoss(s);
    return {};
  }
  // Set only when a read is really announced: takeEvents must then read or cancel exactly once.
  s.reading = true;
  return {wl_display_get_fd(s.display), queued, 0};
}

// Ends the read that prepareWait announced and runs the listeners. True when events were handled
// or the connection broke, so a loss counts as something to look at.
bool WaylandWindow::takeEvents(bool readable, bool) {
  State& s = *state_;
  if (!s.reading) return false;
  s.reading = false;
  if (readable) {
    if (wl_display_read_events(s.display) < 0) {
      noteLoss(s);
      return true;
    }
  } else {
    wl_display_cancel_read(s.display);
  }
  const int dispatched = wl_display_dispatch_pending(s.display);
  if (dispatched < 0) noteLoss(s);
  return dispatched != 0;
}

// Input comes before a lost connection, and that before a close request, when several hold at
// once.
std::optional<StopReason> WaylandWindow::stopReason() const {
  const State& s = *state_;
  if (s.stop) return s.stop;
  if (s.lost) return StopReason::compositorGone;
  if (s.closed) return StopReason::windowClosed;
  return std::nullopt;
}

std::string WaylandWindow::lossText() const {
  return state_->lossText;
}

}  // namespace host::display
