/*
 * Copies outputs into pictures through the compositor's screencopy protocol. copyOutputs() asks
 * for all the captures first and then waits once for them together, so one slow output does not
 * delay the start of the others. For each capture the listener makes a shared-memory buffer from
 * the announced layout, requests the copy, and on ready turns the pels into a picture. An output
 * that fails or misses the deadline leaves an empty entry at its place in the result.
 */
#include "display/wayland_screencopy.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <memory>

#include "display/wayland_connection.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace host::display {
namespace {

// A compositor that copies at its next repaint answers within a frame or two; a loaded
// machine may take much longer, and no copy is worth more than a late saver.
constexpr std::chrono::seconds copyBound{5};

// One capture in progress. The listener holds its address, so it lives on the heap and does not
// move when the vector of copies grows. finished says that the wait is over, for good or ill;
// picture is set on success alone.
struct Copy {
  zwlr_screencopy_frame_v1* frame = nullptr;
  wl_buffer* buffer = nullptr;
  void* pels = nullptr;
  size_t size = 0;
  uint32_t format = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  bool yInvert = false;
  bool finished = false;
  std::optional<dv::Picture> picture;
  wl_shm* shm = nullptr;

  ~Copy() {
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (pels != nullptr) munmap(pels, size);
    if (frame != nullptr) zwlr_screencopy_frame_v1_destroy(frame);
  }
};

// The layouts whose pels are 0xRRGGBB in a 32-bit word, and the one that swaps red and
// blue; the unused or alpha byte is dropped.
bool knownFormat(uint32_t format) {
  return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
         format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

bool makeBuffer(Copy& c) {
  // The compositor's stride may exceed width * 4, so the size counts the padding at the end of the
  // rows.
  c.size = static_cast<size_t>(c.stride) * c.height;
  const int fd = memfd_create("dormivue-copy", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(c.size)) != 0) {
    close(fd);
    return false;
  }
  c.pels = mmap(nullptr, c.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (c.pels == MAP_FAILED) {
    // ~Copy unmaps whatever is not null, so the failure value must not stay here.
    c.pels = nullptr;
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<int32_t>(c.size));
  c.buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(c.width),
                                       static_cast<int32_t>(c.height),
                                       static_cast<int32_t>(c.stride), c.format);
  wl_shm_pool_destroy(pool);
  // The mapping outlives the descriptor, and the compositor has received its own.
  close(fd);
  return true;
}

dv::Picture pictureOf(const Copy& c) {
  dv::Picture p;
  p.width = static_cast<int32_t>(c.width);
  p.height = static_cast<int32_t>(c.height);
  p.rgb.resize(static_cast<size_t>(c.width) * c.height);
  const bool swapped = c.format == WL_SHM_FORMAT_XBGR8888 || c.format == WL_SHM_FORMAT_ABGR8888;
  for (uint32_t row = 0; row < c.height; ++row) {
    // With yInvert the bottom row comes first in memory: at height 1080, picture row 0 is read
    // from row 1079.
    const uint32_t from = c.yInvert ? c.height - 1 - row : row;
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c.pels) +
                                                       static_cast<size_t>(from) * c.stride);
    // The picture's rows are packed without padding, so the two sides step by different amounts.
    uint32_t* out = p.rgb.data() + static_cast<size_t>(row) * c.width;
    for (uint32_t column = 0; column < c.width; ++column) {
      const uint32_t pel = in[column];
      // With red and blue swapped, 0x00332211 becomes 0x2200 | 0x110000 | 0x33 = 0x112233.
      out[column] =
          swapped ? (pel & 0x00FF00u) | (pel & 0xFFu) << 16 | (pel >> 16 & 0xFFu) : pel & 0xFFFFFFu;
    }
  }
  return p;
}

Copy& copyOf(void* data) {
  return *static_cast<Copy*>(data);
}

const zwlr_screencopy_frame_v1_listener frameListener = {
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
           uint32_t height, uint32_t stride) {
          Copy& c = copyOf(data);
          c.format = format;
          c.width = width;
          c.height = height;
          c.stride = stride;
          // A stride too short for its row would let pictureOf() read past the end of the mapping
          // on the last row. Marking the copy finished keeps the wait from running to its deadline
          // for a capture that will not come.
          if (!knownFormat(format) || width == 0 || height == 0 || stride < width * 4 ||
              !makeBuffer(c)) {
            c.finished = true;
            return;
          }
          zwlr_screencopy_frame_v1_copy(frame, c.buffer);
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
          // The flags arrive after the copy was requested but before ready, in time for
          // pictureOf().
          copyOf(data).yInvert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        },
    .ready =
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
          Copy& c = copyOf(data);
          // Ready means the compositor has finished writing. The picture gets pels of its own, so
          // the shared memory can go with the Copy.
          c.picture = pictureOf(c);
          c.finished = true;
        },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { copyOf(data).finished = true; },
};

}  // namespace

std::vector<std::optional<dv::Picture>> copyOutputs(WaylandConnection& connection,
                                                    const std::vector<wl_output*>& outputs) {
  std::vector<std::optional<dv::Picture>> pictures(outputs.size());
  zwlr_screencopy_manager_v1* manager = connection.globals().screencopy;
  if (manager == nullptr) return pictures;
  std::vector<std::unique_ptr<Copy>> copies;
  for (wl_output* output : outputs) {
    auto c = std::make_unique<Copy>();
    c->shm = connection.globals().shm;
    // The 0 leaves the mouse pointer out of the copy.
    c->frame = zwlr_screencopy_manager_v1_capture_output(manager, 0, output);
    zwlr_screencopy_frame_v1_add_listener(c->frame, &frameListener, c.get());
    copies.push_back(std::move(c));
  }
  // With no outputs the condition holds at once. After the deadline, unfinished captures are given
  // up, and ~Copy destroys their frames.
  connection.dispatchUntil(
      [&] {
        for (const auto& c : copies) {
          if (!c->finished) return false;
        }
        return true;
      },
      std::chrono::steady_clock::now() + copyBound);
  // Copies were added in the order of outputs, so the indices match.
  for (size_t i = 0; i < copies.size(); ++i) pictures[i] = std::move(copies[i]->picture);
  return pictures;
}

}  // namespace host::display
