// Loads the GTK dialog plugin from the program's private library folder.
#pragma once

#include <memory>
#include <string>

#include "dialogs/gtk_plugin.h"
#include "dormivue/dialog_presenter.h"

namespace host {

enum class GtkOpenFailure { none, plugin, display };

// Null, with the reason and which of the two failed, when the plugin cannot be
// loaded or GTK cannot reach a display. The plugin stays loaded for the process:
// GTK cannot be unloaded safely.
std::unique_ptr<dv::DialogPresenter> openGtkPresenter(std::string& error, GtkOpenFailure& failure);

// The settings window's entry point; null, with the reason, when the plugin cannot be
// loaded.
RunSettingsWindowFn findSettingsWindow(std::string& error);

// For the stop-signal watcher, from its thread: the plugin's windows close as after
// Cancel, now or as soon as the plugin is loaded.
void stopGtkDialogs();

}  // namespace host
