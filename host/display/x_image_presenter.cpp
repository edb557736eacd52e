#include "display/x_image_presenter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

#include "display/screen_area.h"
#include "dormivue/host_services.h"

namespace host::display {
namespace {

// Xlib reports a failed request through one process-wide handler; while a shared
// segment is attached, only the refused attachment is counted, the rest goes where it went.
Display* trappedDisplay = nullptr;
int sharedMemoryRequests = -1;  // the extension's major opcode
bool trappedFailure = false;
XErrorHandler untrappedHandler = nullptr;

int noteAttachFailure(Display* display, XErrorEvent* event) {
  if (display == trappedDisplay && event->request_code == sharedMemoryRequests) {
    trappedFailure = true;
    return 0;
  }
  return untrappedHandler != nullptr ? untrappedHandler(display, event) : 0;
}

// True if the server could map the segment (it cannot from another machine).
bool attachShared(Display* display, XShmSegmentInfo& segment) {
  int firstEvent = 0;
  int firstError = 0;
  if (XQueryExtension(display, "MIT-SHM", &sharedMemoryRequests, &firstEvent, &firstError) == 0) {
    return false;
  }
  trappedDisplay = display;
  trappedFailure = false;
  untrappedHandler = XSetErrorHandler(noteAttachFailure);
  const bool sent = XShmAttach(display, &segment) != 0;
  XSync(display, False);
  XSetErrorHandler(untrappedHandler);
  trappedDisplay = nullptr;
  return sent && !trappedFailure;
}

bool plainPixels(const XImage& image) {
  return image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
         image.blue_mask == 0xFF &&
         image.byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
}

}  // namespace

struct XImagePresenter::Connection {
  Display* display = nullptr;  // SDL's: the saver keeps one connection to the server
  Window window = 0;
  GC gc = nullptr;
  bool shmAvailable = false;

  ~Connection() {
    if (gc != nullptr) XFreeGC(display, gc);
  }
};

struct PresentedImage {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool shared = false;

  ~PresentedImage() {
    if (image == nullptr) return;
    if (shared) {
      XShmDetach(display, &segment);
      XSync(display, False);
      shmdt(segment.shmaddr);
    } else {
      delete[] reinterpret_cast<uint32_t*>(image->data);
    }
    image->data = nullptr;
    XDestroyImage(image);
  }
};

namespace {

void destroyBareImage(XImage* image) {
  image->data = nullptr;
  XDestroyImage(image);
}

// An image in a segment the server has mapped too; null where it cannot be made.
std::unique_ptr<PresentedImage> sharedImage(Display* display, const XWindowAttributes& window) {
  // The image keeps a pointer to the segment's description: it lives in the result.
  auto made = std::make_unique<PresentedImage>();
  XShmSegmentInfo& segment = made->segment;
  XImage* image = XShmCreateImage(display, window.visual, window.depth, ZPixmap, nullptr, &segment,
                                  window.width, window.height);
  if (image == nullptr) return nullptr;
  if (!plainPixels(*image)) {
    destroyBareImage(image);
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * window.height;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : nullptr;
  bool attached = false;
  if (address != nullptr && address != reinterpret_cast<void*>(-1)) {
    segment.shmaddr = image->data = static_cast<char*>(address);
    segment.readOnly = False;
    attached = attachShared(display, segment);
    if (!attached) shmdt(address);
  }
  // Marked for removal at once: it goes when both sides let go, even after a crash.
  if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    destroyBareImage(image);
    return nullptr;
  }
  made->display = display;
  made->image = image;
  made->shared = true;
  return made;
}

// An image in our own memory, sent in the requests themselves.
std::unique_ptr<PresentedImage> plainImage(Display* display, const XWindowAttributes& window) {
  auto* pixels = new uint32_t[static_cast<size_t>(window.width) * window.height]();
  XImage* image = XCreateImage(display, window.visual, window.depth, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels), window.width, window.height, 32, 0);
  if (image == nullptr || !plainPixels(*image)) {
    if (image != nullptr) destroyBareImage(image);
    delete[] pixels;
    return nullptr;
  }
  auto made = std::make_unique<PresentedImage>();
  made->display = display;
  made->image = image;
  return made;
}

}  // namespace

std::unique_ptr<XImagePresenter> XImagePresenter::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->display = info.info.x11.display;
  connection->window = info.info.x11.window;
  connection->shmAvailable = XShmQueryExtension(connection->display) != 0;
  std::unique_ptr<XImagePresenter> presenter(new XImagePresenter(std::move(connection)));
  if (!presenter->ensureImage()) return nullptr;
  presenter->connection_->gc =
      XCreateGC(presenter->connection_->display, presenter->connection_->window, 0, nullptr);
  return presenter;
}

XImagePresenter::XImagePresenter(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

XImagePresenter::~XImagePresenter() = default;

void XImagePresenter::sizeChanged() {
  sizeChanged_ = true;
}

bool XImagePresenter::ensureImage() {
  if (image_ && !sizeChanged_) return true;
  sizeChanged_ = false;
  Display* display = connection_->display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, connection_->window, &attributes) == 0) return false;
  if (image_ && image_->image->width == attributes.width &&
      image_->image->height == attributes.height) {
    return true;
  }
  // The old image goes first, so that two full-screen images are never held at once.
  image_.reset();
  if (connection_->shmAvailable) {
    image_ = sharedImage(display, attributes);
    // A server that cannot map our memory will not map it after a resize either.
    if (!image_) connection_->shmAvailable = false;
  }
  if (!image_) image_ = plainImage(display, attributes);
  return image_ != nullptr;
}

void XImagePresenter::present(const std::vector<RECTL>& rects) {
  if (rects.empty() || !ensureImage()) return;
  XImage* image = image_->image;
  Display* display = connection_->display;
  const int32_t screenW = dv::screenWidth();
  const int32_t screenH = dv::screenHeight();
  const size_t stride = static_cast<size_t>(image->bytes_per_line) / 4;
  bool sent = false;
  for (const RECTL& dirty : rects) {
    const auto area = screenAreaOnSurface(dirty, screenW, screenH, image->width, image->height);
    if (!area) continue;
    auto* target = reinterpret_cast<uint32_t*>(image->data) +
                   static_cast<size_t>(area->top) * stride + static_cast<size_t>(area->left);
    dv::copyScreenRect(area->screen, target, stride);
    const auto columns = static_cast<unsigned>(area->columns);
    const auto rows = static_cast<unsigned>(area->rows);
    if (image_->shared) {
      XShmPutImage(display, connection_->window, connection_->gc, image, area->left, area->top,
                   area->left, area->top, columns, rows, False);
    } else {
      XPutImage(display, connection_->window, connection_->gc, image, area->left, area->top,
                area->left, area->top, columns, rows);
    }
    sent = true;
  }
  if (sent) XFlush(display);
}

}  // namespace host::display
