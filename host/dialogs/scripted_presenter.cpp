/*
 * Plays a list of user actions into a dialog without a screen. nextCommand goes on from where its
 * last call stopped: apply carries out edits on the control state and tells whether the action
 * calls for a command, which nextCommand then returns. What cannot be carried out is noted through
 * problem, and the script goes on.
 */
#include "dialogs/scripted_presenter.h"

namespace host {
namespace {

// Null both when the control is missing and when it is of another kind, so apply reports the two
// alike.
dv::DialogControl* controlOfKind(dv::OpenDialog& dialog, ULONG id, dv::ControlKind kind) {
  dv::DialogControl* control = dialog.control(id);
  return control != nullptr && control->kind == kind ? control : nullptr;
}

}  // namespace

bool ScriptedPresenter::showDialog(dv::OpenDialog& dialog, std::string&) {
  // The place in the script is not reset, so one script can run on through several dialogs.
  shown_ = true;
  captions_.push_back(dv::windowText(dialog.window));
  return true;
}

void ScriptedPresenter::problem(const UserAction& action, const std::string& what) {
  // Actions are counted from 0; nextCommand steps the count only after apply returns.
  problems_.push_back("action " + std::to_string(next_) + " on control " +
                      std::to_string(action.control) + ": " + what);
}

// False when the action is an edit that needs no command.
bool ScriptedPresenter::apply(dv::OpenDialog& dialog, const UserAction& action) {
  using Kind = UserAction::Kind;
  switch (action.kind) {
    case Kind::setCheck:
      if (auto* c = controlOfKind(dialog, action.control, dv::ControlKind::checkBox)) {
        c->check.checked = action.value != 0 ? 1 : 0;
      } else {
        problem(action, "no such check box");
      }
      return false;
    case Kind::type:
      if (auto* c = controlOfKind(dialog, action.control, dv::ControlKind::spinButton)) {
        if (!dv::typeIntoSpinButton(c->spin, action.text)) {
          problem(action, "the spin button does not take \"" + action.text + "\"");
        }
      } else {
        problem(action, "no such spin button");
      }
      return false;
    case Kind::moveSlider:
      if (auto* c = controlOfKind(dialog, action.control, dv::ControlKind::slider)) {
        if (!dv::moveSliderArm(c->slider, action.value)) problem(action, "no such tick");
      } else {
        problem(action, "no such slider");
      }
      return false;
    case Kind::chooseEntry:
      if (auto* c = controlOfKind(dialog, action.control, dv::ControlKind::dropDownList)) {
        if (!dv::chooseListEntry(c->list, action.value)) problem(action, "no such entry");
      } else {
        problem(action, "no such list");
      }
      return false;
    case Kind::press:
      // A press changes no state here; it only needs the button to exist.
      if (controlOfKind(dialog, action.control, dv::ControlKind::pushButton) == nullptr) {
        problem(action, "no such push button");
        return false;
      }
      return true;
    case Kind::enter:
    case Kind::escape:
      return true;
  }
  return false;
}

dv::UserCommand ScriptedPresenter::nextCommand(dv::OpenDialog& dialog) {
  while (next_ < actions_.size()) {
    const UserAction& action = actions_[next_];
    const bool command = apply(dialog, action);
    // Stepped before any return, so that the next call starts with the following action.
    ++next_;
    if (!command) continue;
    switch (action.kind) {
      case UserAction::Kind::press:
        return {dv::UserCommand::Kind::command, action.control};
      case UserAction::Kind::escape:
        return {dv::UserCommand::Kind::command, DID_CANCEL};
      default: {
        const ULONG button = dialog.defaultButton();
        // Without a default button Enter has no effect, and the script goes on.
        if (button != 0) return {dv::UserCommand::Kind::command, button};
        break;
      }
    }
  }
  // Once the script is used up, each further call ends here again.
  return {dv::UserCommand::Kind::inputEnded, 0};
}

ULONG ScriptedPresenter::showMessageBox(const dv::MessageBoxRequest& request) {
  messageBoxes_.push_back({request.caption, request.text, request.style, request.over != nullptr});
  return MBID_OK;
}

}  // namespace host
