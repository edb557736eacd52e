// The entry points of the GTK dialog plugin. The plugin is a library of its own so
// that only `configure` and `settings` load GTK; every other command stays free of it.
#pragma once

#include <string>

#include "dormivue/dialog_presenter.h"

namespace host {

class SettingsBackend;

constexpr const char* gtkPluginFile = "libdormivue-gtk-dialog.so";
constexpr const char* gtkPluginEntry = "dvOpenGtkPresenter";
constexpr const char* gtkSettingsEntry = "dvRunSettingsWindow";

constexpr const char* gtkPluginStop = "dvRequestGtkStop";

// Null, with the reason in *error, when GTK cannot reach a display. The caller owns
// the presenter and deletes it through its virtual destructor.
using OpenGtkPresenterFn = dv::DialogPresenter* (*)(std::string* error);
// Safe from any thread: the plugin's windows close as after Cancel.
using RequestGtkStopFn = void (*)();

// Shows the settings window until it is closed; false, with the reason in *error, when
// GTK cannot reach a display.
using RunSettingsWindowFn = bool (*)(SettingsBackend* backend, std::string* error);

}  // namespace host
