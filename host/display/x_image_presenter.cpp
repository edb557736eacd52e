#include "display/x_image_presenter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>

#include "display/screen_area.h"
#include "dormivue/host/screen.h"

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
    // Before the memory goes: the screen may still draw into it.
    dv::takeScreenPelsBack(pels());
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

  uint32_t* pels() const { return reinterpret_cast<uint32_t*>(image->data); }
  // The server reads the shared image itself: where it is the screen's size, the screen
  // draws into it and a present only tells the server where to look.
  bool lendToTheScreen() const {
    return shared && image->bytes_per_line == image->width * 4 &&
           dv::lendScreenPels(pels(), image->width, image->height);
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
  if (!image_) return false;
  shown_.forget(image_->image->width, image_->image->height);
  return true;
}

void XImagePresenter::setOverlay(const Overlay* overlay) {
  overlay_ = overlay;
  if (!image_) return;
  // The overlay is drawn over a copy of the screen, never into the screen itself.
  if (overlay_ != nullptr && dv::screenPelsLentTo(image_->pels())) {
    dv::takeScreenPelsBack(image_->pels());
    // What the window shows of the lent image was not followed.
    shown_.forget(image_->image->width, image_->image->height);
  }
}

void XImagePresenter::forgetShown() {
  if (image_) shown_.forget(image_->image->width, image_->image->height);
}

void XImagePresenter::repaint(const PelArea& area) {
  shown_.forgetArea(area);
  present({screenRectOf(area, dv::screenHeight())});
}

namespace {

XRectangle windowRectangleOf(const PelArea& area) {
  return {static_cast<short>(area.left), static_cast<short>(area.top),
          static_cast<unsigned short>(area.columns), static_cast<unsigned short>(area.rows)};
}

XRectangle enclosing(const std::vector<XRectangle>& parts) {
  int left = parts.front().x, top = parts.front().y;
  int right = left + parts.front().width, bottom = top + parts.front().height;
  for (const XRectangle& part : parts) {
    left = std::min<int>(left, part.x);
    top = std::min<int>(top, part.y);
    right = std::max<int>(right, part.x + part.width);
    bottom = std::max<int>(bottom, part.y + part.height);
  }
  return {static_cast<short>(left), static_cast<short>(top),
          static_cast<unsigned short>(right - left), static_cast<unsigned short>(bottom - top)};
}

// More parts than this go unclipped: a clip list that long would outgrow a request
// where the server has no big requests, and the box then covers most of the screen anyway.
constexpr size_t mostClippedParts = 4096;

// The server's cost is mostly per request: one image request for the box around the
// parts, clipped to them, instead of one for each. Outside the parts the image holds
// what the window already shows, so an unclipped box shows the same.
void sendShared(Display* display, Window window, GC gc, XImage* image,
                const std::vector<XRectangle>& parts) {
  const XRectangle box = enclosing(parts);
  if (parts.size() <= mostClippedParts) {
    XSetClipRectangles(display, gc, 0, 0, const_cast<XRectangle*>(parts.data()),
                       static_cast<int>(parts.size()), Unsorted);
  } else {
    XSetClipMask(display, gc, None);
  }
  XShmPutImage(display, window, gc, image, box.x, box.y, box.x, box.y, box.width, box.height,
               False);
}

// Here the pels travel in the requests: only the parts, each in a request of its own.
void sendPlain(Display* display, Window window, GC gc, XImage* image,
               const std::vector<XRectangle>& parts) {
  XSetClipMask(display, gc, None);
  for (const XRectangle& part : parts) {
    XPutImage(display, window, gc, image, part.x, part.y, part.x, part.y, part.width, part.height);
  }
}

}  // namespace

// The screen draws into the image: every dirty area is sent. None is left out as black
// where the window shows black, since the window may show what the server read of the
// image after the present, while the drawing went on.
std::vector<PelArea> XImagePresenter::partsOfLentImage(const std::vector<RECTL>& rects) const {
  const XImage* image = image_->image;
  const int32_t screenW = dv::screenWidth();
  const int32_t screenH = dv::screenHeight();
  std::vector<PelArea> parts;
  parts.reserve(rects.size());
  for (const RECTL& dirty : rects) {
    const auto area = screenAreaOnSurface(dirty, screenW, screenH, image->width, image->height);
    if (area) parts.push_back(*area);
  }
  return parts;
}

// The screen's own memory: the dirty areas are copied into the image first.
std::vector<PelArea> XImagePresenter::partsCopied(const std::vector<RECTL>& rects) {
  XImage* image = image_->image;
  const int32_t screenW = dv::screenWidth();
  const int32_t screenH = dv::screenHeight();
  const size_t stride = static_cast<size_t>(image->bytes_per_line) / 4;
  std::vector<PelArea> areas;
  areas.reserve(rects.size());
  std::vector<dv::ScreenCopy> copies;
  copies.reserve(rects.size());
  auto* pels = reinterpret_cast<uint32_t*>(image->data);
  for (const RECTL& dirty : rects) {
    const auto area = screenAreaOnSurface(dirty, screenW, screenH, image->width, image->height);
    if (!area) continue;
    auto* target = pels + static_cast<size_t>(area->top) * stride + static_cast<size_t>(area->left);
    copies.push_back({area->screen, target, shown_.shownBlack(*area)});
    areas.push_back(*area);
  }
  dv::copyScreenRects(copies, stride);
  std::vector<PelArea> parts;
  parts.reserve(areas.size());
  for (size_t i = 0; i < areas.size(); ++i) {
    if (copies[i].leftOut) continue;
    if (overlay_ != nullptr) drawOverlay(*overlay_, areas[i], copies[i].out, stride);
    shown_.noteSent(pels, stride, areas[i]);
    parts.push_back(areas[i]);
  }
  return parts;
}

void XImagePresenter::present(const std::vector<RECTL>& rects) {
  if (rects.empty() || !ensureImage()) return;
  // Tried at each present: the screen may take the image's size only after the window
  // opened, and a new size ends a lending.
  const bool lent =
      dv::screenPelsLentTo(image_->pels()) || (overlay_ == nullptr && image_->lendToTheScreen());
  const std::vector<PelArea> sent = lent ? partsOfLentImage(rects) : partsCopied(rects);
  if (sent.empty()) return;
  std::vector<XRectangle> parts;
  parts.reserve(sent.size());
  for (const PelArea& area : sent) parts.push_back(windowRectangleOf(area));
  XImage* image = image_->image;
  const Connection& c = *connection_;
  if (image_->shared) {
    sendShared(c.display, c.window, c.gc, image, parts);
  } else {
    sendPlain(c.display, c.window, c.gc, image, parts);
  }
  XFlush(c.display);
}

}  // namespace host::display
