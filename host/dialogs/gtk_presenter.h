// A presenter that shows the dialog as a GTK 3 window laid out from its template,
// and message boxes as modal GTK message dialogs over it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_layout.h"
#include "dialogs/scripted_presenter.h"
#include "dormivue/dialog_presenter.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace host {

class GtkPresenter : public dv::DialogPresenter {
 public:
  // Null, with the reason, when GTK cannot reach a display; never ends the process.
  static std::unique_ptr<GtkPresenter> open(std::string& error);
  ~GtkPresenter() override;

  // Called on the dialog's thread with the X window once it is on the screen and
  // painted (0 when the display is not X11): for tests and the screenshot script.
  struct Observers {
    std::function<void(unsigned long window)> dialogShown;
    std::function<void(unsigned long window)> messageBoxShown;
  };
  void observe(Observers observers) { observers_ = std::move(observers); }
  const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
  // The window that the dialogs are shown over, modally; null: none.
  void setOwner(GtkWindow* owner) { owner_ = owner; }
  // Ends what is shown as its window's close box would (for a stop signal): the
  // message box, and the dialog as Cancel.
  void cancelShown();
  // The layout's unit; valid once a dialog has been shown.
  CharacterBox characterBox() const { return box_; }

  bool showDialog(dv::OpenDialog& dialog, std::string& reason) override;
  dv::UserCommand nextCommand(dv::OpenDialog& dialog) override;
  void hideDialog(dv::OpenDialog& dialog) override;
  ULONG showMessageBox(const dv::MessageBoxRequest& request) override;

  struct Window;

 private:
  GtkPresenter() = default;

  std::unique_ptr<Window> window_;
  GtkWindow* owner_ = nullptr;
  GtkWidget* messageBox_ = nullptr;  // while one is shown
  Observers observers_;
  CharacterBox box_;
  std::vector<MessageBoxRecord> messageBoxes_;
};

}  // namespace host
