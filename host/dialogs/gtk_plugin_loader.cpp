#include "dialogs/gtk_plugin_loader.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>

#include "dialogs/gtk_plugin.h"
#include "signals.h"

namespace host {
namespace {

std::atomic<RequestGtkStopFn> requestStop{nullptr};

// Beside the platform library, wherever the program's runpath found that: the build
// tree and an installed tree alike. Not left to dlopen's own search, which a
// sanitizer's dlopen interceptor runs without the program's runpath.
std::string pluginPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&dv::setDialogPresenter), &info) != 0 &&
      info.dli_fname != nullptr) {
    const std::filesystem::path platform(info.dli_fname);
    if (platform.has_parent_path()) return (platform.parent_path() / gtkPluginFile).string();
  }
  return gtkPluginFile;
}

// Every entry comes with the plugin's stop, so that a stop signal reaches whatever
// window the entry opens.
void* findEntry(const char* entry, std::string& error) {
  void* plugin = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    error = dlerror();
    return nullptr;
  }
  void* found = dlsym(plugin, entry);
  auto stop = reinterpret_cast<RequestGtkStopFn>(dlsym(plugin, gtkPluginStop));
  if (found == nullptr || stop == nullptr) {
    error = std::string(gtkPluginFile) + " has no " + (found == nullptr ? entry : gtkPluginStop);
    return nullptr;
  }
  // Stored before the test, so that a signal that the watcher takes meanwhile is seen
  // by one of the two.
  requestStop = stop;
  if (stopSignalReceived()) stop();
  return found;
}

}  // namespace

std::unique_ptr<dv::DialogPresenter> openGtkPresenter(std::string& error, GtkOpenFailure& failure) {
  auto open = reinterpret_cast<OpenGtkPresenterFn>(findEntry(gtkPluginEntry, error));
  if (open == nullptr) {
    failure = GtkOpenFailure::plugin;
    return nullptr;
  }
  std::unique_ptr<dv::DialogPresenter> presenter(open(&error));
  failure = presenter ? GtkOpenFailure::none : GtkOpenFailure::display;
  return presenter;
}

RunSettingsWindowFn findSettingsWindow(std::string& error) {
  return reinterpret_cast<RunSettingsWindowFn>(findEntry(gtkSettingsEntry, error));
}

void stopGtkDialogs() {
  if (const RequestGtkStopFn stop = requestStop.load()) stop();
}

}  // namespace host
