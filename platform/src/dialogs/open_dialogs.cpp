/*
 * Keeps one shared registry of running dialogs, the presenter and the last error text, all read
 * and changed under one mutex. A run is listed by address from registerRun to unregisterRun, and
 * the window lookups walk that list. They return pointers that outlive the lock, so a run must
 * stay alive while a caller still uses one.
 */
#include "dialogs/open_dialogs.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace dv::dialogs {
namespace {

struct Registry {
  std::mutex lock;
  // Not owned: a run must be unregistered before it is destroyed.
  std::vector<DialogRun*> runs;
  DialogPresenter* presenter = nullptr;
  std::string lastError;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

void registerRun(DialogRun& run) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  r.runs.push_back(&run);
}

void unregisterRun(DialogRun& run) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  // An address that is not listed is ignored.
  std::erase(r.runs, &run);
}

DialogRun* runOfDialog(HWND dialog) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  const auto it = std::find_if(r.runs.begin(), r.runs.end(),
                               [&](const DialogRun* run) { return run->dialog.window == dialog; });
  return it != r.runs.end() ? *it : nullptr;
}

DialogControl* controlOfWindow(HWND window) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  for (DialogRun* run : r.runs) {
    for (DialogControl& control : run->dialog.controls) {
      if (control.window == window) return &control;
    }
  }
  return nullptr;
}

DialogPresenter* presenter() {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  return r.presenter;
}

void setLastError(std::string reason) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  r.lastError = std::move(reason);
}

}  // namespace dv::dialogs

namespace dv {

void setDialogPresenter(DialogPresenter* presenter) {
  auto& r = dialogs::registry();
  std::lock_guard guard(r.lock);
  r.presenter = presenter;
}

// Returns a copy made under the lock, so a later setLastError cannot change it.
std::string lastDialogError() {
  auto& r = dialogs::registry();
  std::lock_guard guard(r.lock);
  return r.lastError;
}

}  // namespace dv
