/*
 * Shows one part of the saver's screen on one Wayland surface, drawing through two buffers cut
 * from a single shared-memory pool. The constructor asks for a role and commits without a buffer;
 * the compositor's configure events then set the size and flags that Events records. After that,
 * place() makes the buffers and present() gathers changes, sending a frame once the last frame's
 * callback has come and a buffer is free. PartBuffers holds what either buffer still lacks, so
 * changes that arrive while no frame can go out wait there. Flags change while the display's
 * events are dispatched.
 */
#include "display/wayland_saver_surface.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

#include "display/damage_cover.h"
#include "display/wayland_connection.h"
#include "dormivue/host/screen.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace host::display {
namespace {

// wlroots repaints the bounding box of a frame's damage once its region holds more than
// twenty rectangles; a star field's frame brings dozens, far apart.
constexpr size_t mostDamageRectangles = 20;

}  // namespace

// The listeners get the SaverSurface back through their data pointer, which is why the surface
// must keep its address for as long as its protocol objects live.
struct SaverSurface::Events {
  static SaverSurface& of(void* data) { return *static_cast<SaverSurface*>(data); }

  static constexpr zwlr_layer_surface_v1_listener layer = {
      .configure =
          [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
             uint32_t height) {
            // The acknowledgement has to go out before the commit that answers this configure. A
            // width or height of 0 leaves that direction to the client.
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            auto& s = of(data);
            s.configuredWidth_ = static_cast<int32_t>(width);
            s.configuredHeight_ = static_cast<int32_t>(height);
            s.configured_ = true;
          },
      .closed = [](void* data, zwlr_layer_surface_v1*) { of(data).closed_ = true; },
  };

  // A window's configure comes in two events: the toplevel one stores the size and this one ends
  // the sequence, so configured_ is set here, when the size is already known.
  static constexpr xdg_surface_listener xdgSurface = {
      .configure =
          [](void* data, xdg_surface* surface, uint32_t serial) {
            xdg_surface_ack_configure(surface, serial);
            of(data).configured_ = true;
          },
  };

  // The size comes before the xdg_surface configure that makes it current.
  static constexpr xdg_toplevel_listener toplevel = {
      .configure =
          [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
            of(data).configuredWidth_ = width;
            of(data).configuredHeight_ = height;
          },
      .close = [](void* data, xdg_toplevel*) { of(data).closeAsked_ = true; },
      .configure_bounds = nullptr,
      .wm_capabilities = nullptr,
  };

  static constexpr wl_callback_listener frame = {
      .done =
          [](void* data, wl_callback* callback, uint32_t) {
            auto& s = of(data);
            wl_callback_destroy(callback);
            if (s.frame_ == callback) s.frame_ = nullptr;
          },
  };

  // A release names the wl_buffer alone, so the match is by pointer. Until it comes the compositor
  // may still read the pixels, and present() leaves that buffer alone.
  static void released(void* data, wl_buffer* buffer) {
    for (Buffer& b : of(data).buffers_) {
      if (b.buffer == buffer) b.busy = false;
    }
  }
  static constexpr wl_buffer_listener buffer = {.release = released};
};

SaverSurface::SaverSurface(wl_display* display, const WaylandGlobals& globals, SurfaceRole role,
                           wl_output* output, int32_t width, int32_t height)
    : display_(display), globals_(globals), role_(role), askedWidth_(width), askedHeight_(height) {
  surface_ = wl_compositor_create_surface(globals.compositor);
  if (role == SurfaceRole::layer) {
    layer_ = zwlr_layer_shell_v1_get_layer_surface(globals.layerShell, surface_, output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "dormivue");
    zwlr_layer_surface_v1_add_listener(layer_, &Events::layer, this);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels too, not beside them; and every key is the saver's.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 1);
    // Anchored to all four edges, a size of 0 by 0 asks the compositor to fill the output and
    // report the result in its configure.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
  } else {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(globals.wmBase, surface_);
    xdg_surface_add_listener(xdgSurface_, &Events::xdgSurface, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &Events::toplevel, this);
    xdg_toplevel_set_title(toplevel_, "Dormivue");
    xdg_toplevel_set_app_id(toplevel_, "dormivue");
    if (role == SurfaceRole::fullScreen) xdg_toplevel_set_fullscreen(toplevel_, output);
  }
  // This commit carries no buffer: it prompts the first configure, and both shells forbid
  // attaching a buffer before that has come.
  wl_surface_commit(surface_);
}

// Role objects go before the surface they belong to, and the toplevel before its xdg_surface, as
// the protocols demand. Destroying a pending frame callback keeps a late done event from reaching
// a dead object.
SaverSurface::~SaverSurface() {
  dropBuffers();
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
}

bool SaverSurface::place(const PelArea& part, int32_t scale, int32_t screenWidth,
                         int32_t screenHeight) {
  // A part that merely moves on the screen keeps its buffers. The missing pool covers the first
  // call, and also a retry at the same size after makeBuffers() failed.
  const bool resized = part.columns != part_.columns || part.rows != part_.rows ||
                       scale != scale_ || pool_ == nullptr;
  part_ = part;
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  if (resized) {
    dropBuffers();
    scale_ = scale;
    // Buffer scales came with version 3; the caller asks for 1 before that.
    if (globals_.compositorVersion >= 3) wl_surface_set_buffer_scale(surface_, scale_);
    if (!makeBuffers()) return false;
    // Every pel is opaque: a compositor need not draw what lies beneath.
    wl_region* opaque = wl_compositor_create_region(globals_.compositor);
    // Regions are in surface units: a part of 3840 x 2160 pels at scale 2 gives 1920 x 1080. The
    // surface copies the region, so it can be destroyed at once, and the setting takes effect with
    // the next commit.
    wl_region_add(opaque, 0, 0, part_.columns / scale_, part_.rows / scale_);
    wl_surface_set_opaque_region(surface_, opaque);
    wl_region_destroy(opaque);
  }
  parts_.place(part_, screenWidth_, screenHeight_, {buffers_[0].pixels, buffers_[1].pixels});
  return true;
}

// Both buffers lie one after the other in the pool. For 1920 x 1080 pels the stride is 7680 bytes
// and one buffer 8294400, so the second starts at that offset and the pool is twice as long. On
// failure, an open descriptor stays in poolFd_ for the next dropBuffers() to close.
bool SaverSurface::makeBuffers() {
  const size_t stride = static_cast<size_t>(part_.columns) * 4;
  const size_t one = stride * static_cast<size_t>(part_.rows);
  if (one == 0) return false;
  poolSize_ = 2 * one;
  poolFd_ = memfd_create("dormivue-screen", MFD_CLOEXEC);
  if (poolFd_ < 0 || ftruncate(poolFd_, static_cast<off_t>(poolSize_)) != 0) return false;
  pool_ = mmap(nullptr, poolSize_, PROT_READ | PROT_WRITE, MAP_SHARED, poolFd_, 0);
  if (pool_ == MAP_FAILED) {
    // mmap reports failure with MAP_FAILED, while the rest of the class takes null to mean no
    // pool.
    pool_ = nullptr;
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(globals_.shm, poolFd_, static_cast<int32_t>(poolSize_));
  for (size_t i = 0; i < PartBuffers::count; ++i) {
    Buffer& b = buffers_[i];
    b.buffer =
        wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * one), part_.columns, part_.rows,
                                  static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    b.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pool_) + i * one);
    b.busy = false;
    wl_buffer_add_listener(b.buffer, &Events::buffer, this);
  }
  // The buffers keep the pool's memory alive on the compositor's side; pool_ remains mapped here
  // for drawing.
  wl_shm_pool_destroy(pool);
  return true;
}

// The compositor keeps what a destroyed buffer showed until the next one comes.
void SaverSurface::dropBuffers() {
  for (Buffer& b : buffers_) {
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    // Clears busy too: a destroyed buffer gets no release event that could do it later.
    b = Buffer{};
  }
  if (pool_ != nullptr) munmap(pool_, poolSize_);
  if (poolFd_ >= 0) close(poolFd_);
  pool_ = nullptr;
  poolFd_ = -1;
}

bool SaverSurface::canTakeFrame() const {
  // A pending frame callback holds the next frame back even when a buffer is free, which keeps
  // presents at the compositor's pace.
  return !closed_ && configured_ && pool_ != nullptr && frame_ == nullptr &&
         std::any_of(std::begin(buffers_), std::end(buffers_),
                     [](const Buffer& b) { return !b.busy; });
}

void SaverSurface::owesWholePart() {
  parts_.owesWholePart();
}

bool SaverSurface::present(const std::vector<RECTL>& changes) {
  // Changes are recorded before the test, so a call that cannot show them loses nothing; a later
  // call, even with an empty list, can send them.
  parts_.add(changes);
  if (!parts_.unshown() || !canTakeFrame()) return false;
  const bool free[PartBuffers::count] = {!buffers_[0].busy, !buffers_[1].busy};
  const int index = parts_.leastBehind(free);
  Buffer& chosen = buffers_[index];
  // Filling comes before the commit, while the buffer is still this side's to write, and yields
  // the areas to report as damage.
  damage(parts_.fill(index));
  wl_surface_attach(surface_, chosen.buffer, 0, 0);
  // The callback belongs to the next commit, so it must be asked for before it; asked for
  // afterwards, it would wait for another frame.
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &Events::frame, this);
  wl_surface_commit(surface_);
  chosen.busy = true;
  parts_.shown(index);
  // Requests gather in the client's own queue; without the flush the frame could sit there until
  // something else sends it.
  wl_display_flush(display_);
  return true;
}

void SaverSurface::damage(const std::vector<PelArea>& areas) {
  for (const PelArea& a : coverWithBandedRectangles(areas, mostDamageRectangles)) {
    if (globals_.compositorVersion >= 4) {
      wl_surface_damage_buffer(surface_, a.left, a.top, a.columns, a.rows);
    } else {
      // In surface units, rounded outwards.
      const int32_t left = a.left / scale_;
      const int32_t top = a.top / scale_;
      // At scale 2, pels 3 to 7 (left 3, 4 columns) become left 1 and right (3 + 4 + 1) / 2 = 4, a
      // width of 3 units. That covers pels 2 to 8, so no changed pel is left out.
      wl_surface_damage(surface_, left, top, (a.left + a.columns + scale_ - 1) / scale_ - left,
                        (a.top + a.rows + scale_ - 1) / scale_ - top);
    }
  }
}

}  // namespace host::display
