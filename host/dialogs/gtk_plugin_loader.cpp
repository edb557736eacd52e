#include "dialogs/gtk_plugin_loader.h"

#include <dlfcn.h>

#include "dialogs/gtk_plugin.h"

namespace host {

std::unique_ptr<dv::DialogPresenter> openGtkPresenter(std::string& error, GtkOpenFailure& failure) {
  // A bare name: the program's RUNPATH leads to its private library folder, in the
  // build tree and installed alike.
  void* plugin = dlopen(gtkPluginFile, RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    failure = GtkOpenFailure::plugin;
    error = dlerror();
    return nullptr;
  }
  auto open = reinterpret_cast<OpenGtkPresenterFn>(dlsym(plugin, gtkPluginEntry));
  if (open == nullptr) {
    failure = GtkOpenFailure::plugin;
    error = std::string(gtkPluginFile) + " has no " + gtkPluginEntry;
    return nullptr;
  }
  std::unique_ptr<dv::DialogPresenter> presenter(open(&error));
  failure = presenter ? GtkOpenFailure::none : GtkOpenFailure::display;
  return presenter;
}

}  // namespace host
