/*
 * Exports three C symbols for the loader to look up by name; each forwards to the C++ code behind
 * it and checks its signature at compile time against the pointer type the loader casts to.
 */
#include <type_traits>

#include "dialogs/gtk_endings.h"
#include "dialogs/gtk_plugin.h"
#include "dialogs/gtk_presenter.h"
#include "dialogs/settings_window.h"

extern "C" __attribute__((visibility("default"))) dv::DialogPresenter* dvOpenGtkPresenter(
    std::string* error) {
  static_assert(std::is_same_v<decltype(&dvOpenGtkPresenter), host::OpenGtkPresenterFn>);
  // release() hands ownership to the caller; after a failed open it gives null.
  return host::GtkPresenter::open(*error).release();
}

extern "C" __attribute__((visibility("default"))) bool dvRunSettingsWindow(
    host::SettingsBackend* backend, std::string* error) {
  static_assert(std::is_same_v<decltype(&dvRunSettingsWindow), host::RunSettingsWindowFn>);
  auto window = host::SettingsWindow::open(*backend, *error);
  if (!window) return false;
  window->run();
  return true;
}

extern "C" __attribute__((visibility("default"))) void dvRequestGtkStop() {
  static_assert(std::is_same_v<decltype(&dvRequestGtkStop), host::RequestGtkStopFn>);
  host::requestGtkStop();
}
