/*
 * Keeps a copy of the platform's screen in a Cairo image and paints the widget from that image.
 * The start of a preview copies the whole screen, and later updates copy just the changed
 * rectangles and queue a redraw of the same places. The lights are kept apart from the image and
 * painted over it at each draw, so a screen copy cannot wipe them out.
 */
#include "dialogs/preview_area.h"

#include <vector>

#include "dormivue/host/screen.h"

namespace host {
namespace {

uint32_t* pelsOf(cairo_surface_t* surface) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
}

size_t strideOf(cairo_surface_t* surface) {
  return static_cast<size_t>(cairo_image_surface_get_stride(surface)) / sizeof(uint32_t);
}

// The platform counts y up from the bottom row; the area counts down from the top.
GdkRectangle areaOf(const RECTL& rect) {
  // The full screen, yBottom 0 and yTop 240, gives y 0 and height 240; yBottom 200 and yTop 240
  // gives y 0 and height 40.
  return {rect.xLeft, PreviewArea::height - rect.yTop, rect.xRight - rect.xLeft,
          rect.yTop - rect.yBottom};
}

}  // namespace

PreviewArea::PreviewArea(SettingsBackend& backend)
    : backend_(backend),
      area_(gtk_drawing_area_new()),
      // Cairo's RGB24 is the platform's 0x00RRGGBB in a native word.
      screen_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
  gtk_widget_set_size_request(area_, width, height);
  gtk_widget_set_halign(area_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area_, GTK_ALIGN_CENTER);
  g_signal_connect(area_, "draw", G_CALLBACK(draw), this);
  stopped();
}

PreviewArea::~PreviewArea() {
  cairo_surface_destroy(screen_);
}

void PreviewArea::started() {
  lights_.reset();
  // The pending rectangles are dropped before the full copy, so a change made in between stays
  // listed for the next update().
  dv::takeDirtyRects();
  copyWhole();
}

void PreviewArea::stopped() {
  lights_.reset();
  cairo_t* cr = cairo_create(screen_);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  gtk_widget_queue_draw(area_);
}

void PreviewArea::copyWhole() {
  cairo_surface_flush(screen_);
  std::vector<dv::ScreenCopy> copies{{RECTL{0, 0, width, height}, pelsOf(screen_)}};
  dv::copyScreenRects(copies, strideOf(screen_));
  cairo_surface_mark_dirty(screen_);
  gtk_widget_queue_draw(area_);
}

void PreviewArea::update() {
  if (!backend_.previewRunning()) return;
  const std::vector<RECTL> rects = dv::takeDirtyRects();
  if (!rects.empty()) {
    uint32_t* pels = pelsOf(screen_);
    const size_t stride = strideOf(screen_);
    std::vector<dv::ScreenCopy> copies;
    copies.reserve(rects.size());
    cairo_region_t* changed = cairo_region_create();
    for (const RECTL& rect : rects) {
      const GdkRectangle at = areaOf(rect);
      // Each copy starts at its rectangle's top left pel: with a stride of 320, x 64 and y 40 is
      // 12864 words in.
      copies.push_back({rect, pels + static_cast<size_t>(at.y) * stride + at.x});
      cairo_region_union_rectangle(changed, &at);
    }
    // Cairo wants a flush before its pixels are written directly and a mark afterwards, or it may
    // use stale contents.
    cairo_surface_flush(screen_);
    dv::copyScreenRects(copies, stride);
    cairo_surface_mark_dirty(screen_);
    gtk_widget_queue_draw_region(area_, changed);
    cairo_region_destroy(changed);
  }
  updateLights();
}

void PreviewArea::updateLights() {
  std::optional<dv::Picture> lights = backend_.previewLights();
  if (!lights || (lights_ && lights_->rgb == lights->rgb)) return;
  lights_ = std::move(lights);
  gtk_widget_queue_draw_area(area_, width - lights_->width, 0, lights_->width, lights_->height);
}

gboolean PreviewArea::draw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<PreviewArea*>(data);
  cairo_set_source_surface(cr, self->screen_, 0, 0);
  cairo_paint(cr);
  if (self->lights_ && self->lights_->width > 0) {
    const dv::Picture& strip = *self->lights_;
    // The surface borrows the strip's pels without copying, so it is destroyed here, before
    // lights_ can be replaced.
    cairo_surface_t* lights = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(strip.rgb.data())),
        CAIRO_FORMAT_RGB24, strip.width, strip.height,
        strip.width * static_cast<int>(sizeof(uint32_t)));
    cairo_set_source_surface(cr, lights, width - strip.width, 0);
    cairo_paint(cr);
    cairo_surface_destroy(lights);
  }
  return FALSE;
}

}  // namespace host
