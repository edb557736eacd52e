// The preview's drawing area: the platform screen that the previewed module draws on,
// copied tile by tile as it changes, with the simulated lights over its top right
// corner once the module has set them.
#pragma once

#include <optional>

// The platform's headers first: GLib defines TRUE and FALSE only where they are not.
#include "dialogs/settings_backend.h"

#include <gtk/gtk.h>

namespace host {

class PreviewArea {
 public:
  // The preview's screen; every module serves this size.
  static constexpr int width = 320;
  static constexpr int height = 240;

  explicit PreviewArea(SettingsBackend& backend);
  ~PreviewArea();
  PreviewArea(const PreviewArea&) = delete;
  PreviewArea& operator=(const PreviewArea&) = delete;

  GtkWidget* widget() const { return area_; }
  // A module has just started: the whole screen, then its changes.
  void started();
  // No module runs: black.
  void stopped();
  // What changed since the last call, onto the area.
  void update();

 private:
  static gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer data);
  void copyWhole();
  void updateLights();

  SettingsBackend& backend_;
  GtkWidget* area_;
  cairo_surface_t* screen_;
  std::optional<dv::Picture> lights_;
};

}  // namespace host
