// A presenter without a screen: a list of user actions played into the dialog, and
// every message box answered with OK and recorded.
#pragma once

#include <string>
#include <vector>

#include "dormivue/dialog_presenter.h"

namespace host {

struct UserAction {
  enum class Kind {
    setCheck,     // tick (value 1) or clear (value 0) the check box `control`
    type,         // replace the text of the spin button `control` with `text`
    moveSlider,   // put the slider `control`'s arm on tick `value`
    chooseEntry,  // choose entry `value` of the list `control`
    press,        // press the push button `control`
    enter,        // the Enter key: the default push button
    escape,       // the Esc key: Cancel
  };
  Kind kind = Kind::enter;
  ULONG control = 0;
  LONG value = 0;
  std::string text;

  static UserAction tick(ULONG checkBox, bool ticked) {
    return {Kind::setCheck, checkBox, ticked ? 1 : 0, {}};
  }
  static UserAction type(ULONG spinButton, std::string text) {
    return {Kind::type, spinButton, 0, std::move(text)};
  }
  static UserAction moveSlider(ULONG slider, LONG tick) {
    return {Kind::moveSlider, slider, tick, {}};
  }
  static UserAction choose(ULONG list, LONG entry) { return {Kind::chooseEntry, list, entry, {}}; }
  static UserAction press(ULONG button) { return {Kind::press, button, 0, {}}; }
  static UserAction enterKey() { return {Kind::enter, 0, 0, {}}; }
  static UserAction escapeKey() { return {Kind::escape, 0, 0, {}}; }
};

struct MessageBoxRecord {
  std::string caption;
  std::string text;
  ULONG style = 0;
  bool overDialog = false;  // owned by the open dialog
};

class ScriptedPresenter : public dv::DialogPresenter {
 public:
  explicit ScriptedPresenter(std::vector<UserAction> actions) : actions_(std::move(actions)) {}

  const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
  // Actions that could not be carried out: a control the dialog lacks, a text the
  // spin button refuses. The script goes on with the next action.
  const std::vector<std::string>& problems() const { return problems_; }
  bool dialogShown() const { return shown_; }
  // Captions of the dialogs shown, in order.
  const std::vector<std::string>& captions() const { return captions_; }

  bool showDialog(dv::OpenDialog& dialog, std::string& reason) override;
  dv::UserCommand nextCommand(dv::OpenDialog& dialog) override;
  void hideDialog(dv::OpenDialog&) override {}
  ULONG showMessageBox(const dv::MessageBoxRequest& request) override;

 private:
  bool apply(dv::OpenDialog& dialog, const UserAction& action);
  void problem(const UserAction& action, const std::string& what);

  std::vector<UserAction> actions_;
  size_t next_ = 0;
  bool shown_ = false;
  std::vector<std::string> captions_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::vector<std::string> problems_;
};

}  // namespace host
