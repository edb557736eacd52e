// One surface of the saver: on one output, a layer surface above everything or a
// full-screen window, or, for a preview, a window of its own. It shows one part of the
// platform screen pel for pel, in shared-memory buffers at its output's scale, taking
// a change only when the compositor has asked for the next frame.
#pragma once

#include <cstdint>
#include <vector>

#include "display/part_buffers.h"
#include "display/screen_area.h"
#include "dormivue/types.h"

struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_output;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace host::display {

struct WaylandGlobals;

enum class SurfaceRole { layer, fullScreen, window };

class SaverSurface {
 public:
  // Asks for the role; nothing shows until configure() and place(). For a window,
  // width and height are the size asked for; output is null.
  SaverSurface(wl_display* display, const WaylandGlobals& globals, SurfaceRole role,
               wl_output* output, int32_t width, int32_t height);
  ~SaverSurface();
  SaverSurface(const SaverSurface&) = delete;
  SaverSurface& operator=(const SaverSurface&) = delete;

  wl_surface* surface() const { return surface_; }
  bool configured() const { return configured_; }
  // The size the compositor gave it, in logical units (before place: of the last
  // configure; zero in a direction where the compositor left it to the client).
  int32_t configuredWidth() const { return configuredWidth_; }
  int32_t configuredHeight() const { return configuredHeight_; }
  // The layer surface was taken away (its output gone), or the window asked to close.
  bool closed() const { return closed_; }
  bool closeAsked() const { return closeAsked_; }

  // The part of the screen (of screenWidth x screenHeight) it shows, at `scale` pels a
  // logical unit; its buffers are made again when the size changes. It then owes the
  // whole part. False when no shared memory can be had.
  bool place(const PelArea& part, int32_t scale, int32_t screenWidth, int32_t screenHeight);
  const PelArea& part() const { return part_; }
  int32_t scale() const { return scale_; }

  bool canTakeFrame() const;
  bool owesFrame() const { return parts_.unshown() && canTakeFrame(); }
  // Takes the changes of its part; shows them when it can take a frame. Whether a
  // frame went out.
  bool present(const std::vector<RECTL>& changes);
  void owesWholePart();

  struct Events;

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;  // the compositor still reads it
  };
  bool makeBuffers();
  void dropBuffers();
  void damage(const std::vector<PelArea>& areas);

  wl_display* display_;
  const WaylandGlobals& globals_;
  SurfaceRole role_;
  int32_t askedWidth_;
  int32_t askedHeight_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  bool configured_ = false;
  int32_t configuredWidth_ = 0;
  int32_t configuredHeight_ = 0;
  bool closed_ = false;
  bool closeAsked_ = false;

  PelArea part_;
  int32_t scale_ = 1;
  int32_t screenWidth_ = 0;
  int32_t screenHeight_ = 0;
  int poolFd_ = -1;
  size_t poolSize_ = 0;
  void* pool_ = nullptr;
  Buffer buffers_[PartBuffers::count];
  PartBuffers parts_;             // what each buffer holds and lacks
  wl_callback* frame_ = nullptr;  // asked for with the last commit, not yet come
};

}  // namespace host::display
