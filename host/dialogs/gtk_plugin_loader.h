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

}  // namespace host
