// `dormivue settings`: the modules with their check boxes and descriptions, a live
// preview of the selected one, its dialog, the full-screen preview, and the idle
// settings with the idle service.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_layout.h"
#include "dialogs/gtk_presenter.h"
#include "dialogs/settings_backend.h"

namespace host {

// Where the window put its parts, in the window's own pels, and what they show: for
// tests and the screenshot script.
struct SettingsLayout {
  struct Point {
    int x = 0;
    int y = 0;
  };
  struct Row {
    std::string title;
    std::string description;  // or why the module cannot be loaded
    bool checked = false;
    bool checkable = false;
    Point checkBox;
    Point label;
  };
  unsigned long window = 0;  // the X window; 0 when the display is not X11
  std::vector<Row> rows;
  PelRect preview;
  Point configure;
  Point fullScreen;
  Point close;
  Point timeout;  // in its text
  Point service;
  bool serviceSettable = false;
};

class SettingsWindow {
 public:
  // Null, with the reason, when GTK cannot reach a display.
  static std::unique_ptr<SettingsWindow> open(SettingsBackend& backend, std::string& error);
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // Called on the window's thread.
  struct Observers {
    std::function<void(const SettingsLayout&)> shown;  // once its first frame is painted
    std::function<void(size_t row)> previewStarted;
    std::function<void(const std::string&)> status;  // each line the window says
  };
  void observe(Observers observers);
  // The presenter of the modules' dialogs, for its own observers.
  GtkPresenter& presenter() { return *presenter_; }

  // Shows the window and returns when it is closed: by the user, or by a stop signal.
  // The preview is stopped then, and any full-screen preview ended.
  void run();

  struct Parts;

 private:
  SettingsWindow(SettingsBackend& backend, std::unique_ptr<GtkPresenter> presenter);

  std::unique_ptr<GtkPresenter> presenter_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace host
