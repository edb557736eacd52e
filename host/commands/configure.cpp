// `configure MODULE`: the module's dialog in a GTK window on the display, or, with
// --set, the values typed into it by a script.
#include <cstdio>
#include <optional>

#include "commands/commands.h"
#include "commands/named_module.h"
#include "dialogs/gtk_plugin_loader.h"
#include "dialogs/set_values.h"
#include "exit_codes.h"
#include "platform_messages.h"
#include "platform_session.h"
#include "saver_module.h"
#include "signals.h"
#include "store_outcome.h"

namespace host {
namespace {

// The outcome of setThroughDialog becomes one exit status: exitSuccess when stored, exitUsage for
// a usage error, exitFailure for the rest. The notStored, usage and failed outcomes must carry at
// least one message, because front() is read without a check.
int setValues(SaverModule& module, const std::vector<std::string>& values) {
  const SetOutcome outcome = setThroughDialog(module, values);
  switch (outcome.kind) {
    case SetOutcome::Kind::stored:
      std::printf("%s: stored\n", module.queryName().c_str());
      return exitSuccess;
    case SetOutcome::Kind::notStored:
      return reportFailure(module.queryName() + ": not stored: " + outcome.messages.front());
    case SetOutcome::Kind::refused:
      // A refusal may bring several messages. They are printed as they came, without the program's
      // prefix; the line after them has it.
      for (const std::string& message : outcome.messages) {
        std::fprintf(stderr, "%s\n", message.c_str());
      }
      std::fprintf(stderr, "dormivue: %s refused the values; nothing was stored\n",
                   module.queryName().c_str());
      return exitFailure;
    case SetOutcome::Kind::usage:
      std::fprintf(stderr, "dormivue: %s\n", outcome.messages.front().c_str());
      return exitUsage;
    case SetOutcome::Kind::failed:
      break;
  }
  return reportFailure(outcome.messages.front());
}

// The fields can be listed only when the module has both a settings table and a dialog; otherwise
// the hint ends in "(fields: )".
std::string setValuesHint(SaverModule& module) {
  const DvSettingsTable* table = module.settingsTable();
  const DvDialog* dialog = module.configurationDialog();
  const std::string fields =
      table != nullptr && dialog != nullptr ? settableFields(*table, *dialog) : "";
  return "set values with --set FIELD=VALUE (fields: " + fields + ")";
}

int showDialog(SaverModule& module) {
  std::string error;
  GtkOpenFailure failure = GtkOpenFailure::none;
  std::unique_ptr<dv::DialogPresenter> presenter = openGtkPresenter(error, failure);
  // Asked before the null check below, because the exit status differs: a plugin that fails to
  // load gives exitFailure, a missing display exitUsage.
  if (failure == GtkOpenFailure::plugin) {
    // A broken installation, not a wrong command line.
    return reportFailure("the GTK dialog cannot be loaded (" + error + "); " +
                         setValuesHint(module));
  }
  if (!presenter) {
    std::fprintf(stderr, "dormivue: no display for the dialog (%s); %s\n", error.c_str(),
                 setValuesHint(module).c_str());
    return exitUsage;
  }
  std::optional<std::string> notStored;
  ULONG result = 0;
  {
    // The reason is copied out to notStored, which outlives this scope; the watch has to exist
    // before configure() runs and be asked before the scope ends.
    HeldPlatformMessages held;
    const StoreWatch watch(module.profileApp(), module.resourceTitle());
    // The platform gets a raw pointer, so it is registered just for the configure() call and
    // cleared while the presenter is still alive.
    dv::setDialogPresenter(presenter.get());
    result = module.configure();
    dv::setDialogPresenter(nullptr);
    // Only a result of 1 counts as a request to store. When a reason is found, the held messages
    // are dropped, since the failure line below gives it.
    if (result == 1) notStored = watch.whyNotStored();
    if (notStored) held.drop();
  }
  // Closed as after Cancel; main ends the process by the signal.
  if (stopSignalReceived()) return exitFailure;
  if (result == DID_ERROR) {
    return reportFailure("the dialog could not be shown: " + dv::lastDialogError());
  }
  // Any other result, such as a cancelled dialog, ends without a message but still with the
  // failure status.
  if (result != 1) return exitFailure;
  // The dialog has closed: only this line tells what became of the values.
  if (notStored) return reportFailure(module.queryName() + ": not stored: " + *notStored);
  std::printf("%s: stored\n", module.queryName().c_str());
  return exitSuccess;
}

}  // namespace

int configureModule(const Options& options) {
  std::string error;
  PlatformSession session;
  // Declared after the session, so the module is destroyed first, as openNamedModule requires.
  auto module = openNamedModule(session, options, error);
  if (!module) return reportFailure(error);
  if (!options.setValues.empty()) return setValues(*module, options.setValues);
  return showDialog(*module);
}

}  // namespace host
