/*
 * Builds the settings window and runs its event loop until something sets the closed flag. The GTK
 * handlers all get the same Parts object, call the backend for the real work and report in the
 * status line. Selecting a module starts its preview, which a timer keeps up to date; the module's
 * dialog and the full-screen run each stop that preview first and start it again when they end.
 * Controls are given their stored values before their handlers are connected, so building the
 * window stores nothing. On closing, the timers go first, then the child process, the preview and
 * the widgets.
 */
#include "dialogs/settings_window.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "dialogs/gtk_window_id.h"
#include "dialogs/preview_area.h"

namespace host {

// The state shared by the handlers. Its address is the data pointer of every signal and timer
// here, so it must stay in place until those are disconnected or their widgets destroyed.
struct SettingsWindow::Parts {
  explicit Parts(SettingsBackend& b, GtkPresenter& p) : backend(b), presenter(p) {}

  SettingsBackend& backend;
  GtkPresenter& presenter;
  Observers observers;
  // Null before build() and again once run() has taken the window down; the destructor goes by
  // this.
  GtkWidget* toplevel = nullptr;
  GtkWidget* list = nullptr;
  // Indexed like the backend's modules(), as is the list itself.
  std::vector<GtkWidget*> checks;  // one a row
  GtkWidget* configure = nullptr;
  GtkWidget* fullScreen = nullptr;
  GtkWidget* close = nullptr;
  GtkWidget* timeout = nullptr;
  GtkWidget* offAfter = nullptr;
  GtkWidget* service = nullptr;
  GtkWidget* status = nullptr;
  std::unique_ptr<PreviewArea> preview;
  // Empty while no row is selected; the Configure and full-screen buttons are insensitive then.
  std::optional<size_t> selected;
  // Handlers only set this flag; run() sees it after the current event and does the taking down.
  bool closed = false;
  bool painted = false;
  bool settingBack = false;  // a control is being set back after a failed store
  gulong paintHandler = 0;
  guint updates = 0;
  guint signalPoll = 0;
  guint childWatch = 0;
  // The full-screen process, or -1 when there is none. While it is set, startPreview() starts
  // nothing.
  pid_t child = -1;
};

namespace {

using Parts = SettingsWindow::Parts;

// The preview follows the module at about the rate of a recording; a stop signal is
// seen within a tenth of a second.
constexpr guint previewPeriodMillis = 40;
constexpr guint signalPollMillis = 100;
constexpr int descriptionChars = 44;

// Needs the status label, so makeBottomLine() has to run before anything that may report.
void say(Parts& parts, const std::string& line) {
  gtk_label_set_text(GTK_LABEL(parts.status), line.c_str());
  if (parts.observers.status) parts.observers.status(line);
}

// Looks the row up in the backend at each call, so a state that has changed since the window was
// built is seen.
const ModuleRow& rowOf(Parts& parts, size_t row) {
  return parts.backend.modules()[row];
}

// ---- the preview -----------------------------------------------------------------

void stopPreview(Parts& parts) {
  // The module stops before the area is blackened, so it cannot draw any more when the area lets
  // go of its picture.
  parts.backend.stopPreview();
  parts.preview->stopped();
}

void startPreview(Parts& parts) {
  // The old preview ends even when no new one can follow, so a cleared selection or a failed start
  // leaves a black area.
  stopPreview(parts);
  if (!parts.selected || parts.child >= 0) return;
  std::string error;
  if (!parts.backend.startPreview(*parts.selected, PreviewArea::width, PreviewArea::height,
                                  error)) {
    say(parts, rowOf(parts, *parts.selected).title + ": no preview: " + error);
    return;
  }
  // Comes after the backend's start, since started() copies the whole screen as it is now and
  // update() then adds the changes.
  parts.preview->started();
  if (parts.observers.previewStarted) parts.observers.previewStarted(*parts.selected);
}

// The timer runs for as long as the window does; with no module running, update() returns at once.
gboolean updatePreview(gpointer data) {
  static_cast<Parts*>(data)->preview->update();
  return G_SOURCE_CONTINUE;
}

gboolean pollStopSignal(gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  if (!parts.backend.stopRequested()) return G_SOURCE_CONTINUE;
  parts.closed = true;
  // A module's dialog runs inside configureClicked(), so run() cannot see the closed flag until
  // that dialog has ended; it is therefore cancelled here.
  parts.presenter.cancelShown();
  // The timer stays alive, so that a message box opened after the first cancel is ended at a later
  // poll, and so that run() can still remove the source by its id.
  return G_SOURCE_CONTINUE;
}

// ---- the module list ---------------------------------------------------------------

size_t rowIndexOf(GtkWidget* widget) {
  // The index is stored as the pointer value itself, so nothing has to be freed. Row 0 is stored
  // as a null pointer and reads back as 0.
  return GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), "row"));
}

void setActions(Parts& parts) {
  const bool chosen = parts.selected.has_value();
  gtk_widget_set_sensitive(parts.configure, chosen);
  gtk_widget_set_sensitive(parts.fullScreen, chosen);
}

void rowSelected(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  // GTK passes a null row when the selection is cleared.
  const std::optional<size_t> chosen =
      row != nullptr ? std::optional(rowIndexOf(GTK_WIDGET(row))) : std::nullopt;
  // A repeated signal for the same row would otherwise restart a running preview.
  if (chosen == parts.selected) return;
  parts.selected = chosen;
  setActions(parts);
  startPreview(parts);
}

// Set back without storing again: the store that failed is the one reported.
void setBack(Parts& parts, GtkWidget* button, bool active) {
  // Setting the button emits "toggled" before the call returns, so the flag needs to be up only
  // around it; both toggle handlers return at once when they see it.
  parts.settingBack = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
  parts.settingBack = false;
}

void enabledToggled(GtkToggleButton* button, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  if (parts.settingBack) return;
  const size_t row = rowIndexOf(GTK_WIDGET(button));
  const bool enabled = gtk_toggle_button_get_active(button) != 0;
  const char* state = enabled ? "enabled" : "disabled";
  std::string error;
  if (parts.backend.setEnabled(row, enabled, error)) {
    // A successful store settles a state that could not be read before, so the mark for an unknown
    // state goes.
    gtk_toggle_button_set_inconsistent(button, FALSE);
    say(parts, rowOf(parts, row).title + " is " + state + " (stored)");
  } else {
    // The button has already changed when the handler runs, so a failed store puts it back to the
    // opposite of what was asked.
    setBack(parts, GTK_WIDGET(button), !enabled);
    say(parts, rowOf(parts, row).title + " was not stored as " + state + ": " + error);
  }
}

GtkWidget* makeText(const std::string& text, bool small) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  if (small) {
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
    // Wrapping needs a width to wrap at: the minimum and the maximum are both set, so a long
    // description grows downwards and does not widen the window.
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), descriptionChars);
    gtk_label_set_width_chars(GTK_LABEL(label), descriptionChars);
    gtk_style_context_add_class(gtk_widget_get_style_context(label), "dim-label");
  } else {
    // The title is escaped, because an ampersand or an angle bracket in it would otherwise be read
    // as markup.
    char* bold = g_markup_printf_escaped("<b>%s</b>", text.c_str());
    gtk_label_set_markup(GTK_LABEL(label), bold);
    g_free(bold);
  }
  return label;
}

// The line under a module's title.
std::string aboutOf(const ModuleRow& module) {
  return module.problem.empty() ? module.description : "Not loadable: " + module.problem;
}

GtkWidget* makeModuleRow(Parts& parts, size_t index) {
  const ModuleRow& module = rowOf(parts, index);
  GtkWidget* check = gtk_check_button_new();
  g_object_set_data(G_OBJECT(check), "row", GSIZE_TO_POINTER(index));
  // Set before "toggled" is connected; otherwise showing an enabled module would store its state
  // again.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), module.enabled.value_or(false));
  gtk_widget_set_valign(check, GTK_ALIGN_START);
  gtk_widget_set_tooltip_text(check, "Chosen by the saver");
  const bool loadable = module.problem.empty();
  // A state that could not be read is not shown as a choice the user made.
  gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(check), loadable && !module.enabled);
  gtk_widget_set_sensitive(check, loadable);
  g_signal_connect(check, "toggled", G_CALLBACK(enabledToggled), &parts);
  parts.checks.push_back(check);

  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(texts), makeText(module.title, false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(texts), makeText(aboutOf(module), true), FALSE, FALSE, 0);

  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(line), 6);
  gtk_box_pack_start(GTK_BOX(line), check, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(line), texts, TRUE, TRUE, 0);
  GtkWidget* row = gtk_list_box_row_new();
  g_object_set_data(G_OBJECT(row), "row", GSIZE_TO_POINTER(index));
  // With unloadable rows not selectable, the preview, dialog and full-screen handlers get only
  // modules that could be loaded.
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(row), loadable);
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), loadable);
  gtk_container_add(GTK_CONTAINER(row), line);
  return row;
}

GtkWidget* makeModuleList(Parts& parts) {
  parts.list = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(parts.list), GTK_SELECTION_SINGLE);
  for (size_t i = 0; i < parts.backend.modules().size(); ++i) {
    gtk_container_add(GTK_CONTAINER(parts.list), makeModuleRow(parts, i));
  }
  g_signal_connect(parts.list, "row-selected", G_CALLBACK(rowSelected), &parts);
  GtkWidget* frame = gtk_frame_new("Modules");
  gtk_container_add(GTK_CONTAINER(frame), parts.list);
  return frame;
}

// ---- the module's dialog and the full-screen preview --------------------------------

// The module's dialog and its drawing share the module's settings: the preview stops
// while the dialog is open and starts again with what it stored.
void configureClicked(GtkButton*, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  if (!parts.selected) return;
  // A copy, so that the result is reported for the module whose dialog was opened, whatever events
  // are handled in the meantime.
  const size_t row = *parts.selected;
  stopPreview(parts);
  // The owner is set just for this call; it makes the dialog modal over the settings window.
  parts.presenter.setOwner(GTK_WINDOW(parts.toplevel));
  std::string error;
  const ULONG result = parts.backend.configure(row, parts.presenter, error);
  parts.presenter.setOwner(nullptr);
  if (result == DID_ERROR) say(parts, rowOf(parts, row).title + ": " + error);
  // The dialog has a check box of its own for the enabled state.
  setBack(parts, parts.checks[row], rowOf(parts, row).enabled.value_or(false));
  // The stop signal may have closed the window while the dialog was open; a new preview would then
  // start only to be stopped.
  if (!parts.closed) startPreview(parts);
}

void fullScreenEnded(GPid pid, gint status, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  g_spawn_close_pid(pid);
  // Cleared before startPreview() below, which does nothing while a child is recorded. GLib drops
  // a child watch after its callback, so its id is forgotten too.
  parts.child = -1;
  parts.childWatch = 0;
  gtk_widget_set_sensitive(parts.toplevel, TRUE);
  // Only exit status 0 passes silently. Status 2 is reported as "status 2", and a child killed by
  // a signal as "a signal", since it has no exit status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    say(parts, "The full-screen preview ended with " +
                   (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                      : std::string("a signal")) +
                   " (its messages are on the terminal)");
  }
  if (!parts.closed) startPreview(parts);
}

void fullScreenClicked(GtkButton*, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  if (!parts.selected || parts.child >= 0) return;
  // The preview in the window ends before the child starts, so the module does not run in both
  // places.
  stopPreview(parts);
  std::string error;
  const pid_t child = parts.backend.startFullScreen(*parts.selected, error);
  if (child < 0) {
    say(parts, error);
    // No child was recorded, so the preview in the window can come back at once.
    startPreview(parts);
    return;
  }
  parts.child = child;
  // The whole window is insensitive while the child runs; fullScreenEnded() makes it sensitive
  // again.
  gtk_widget_set_sensitive(parts.toplevel, FALSE);
  parts.childWatch = g_child_watch_add(child, fullScreenEnded, &parts);
}

// Ends the full-screen preview with the window: it gets the stop signal a user's key
// would have been, and the window waits for it.
void endFullScreen(Parts& parts) {
  if (parts.child < 0) return;
  // The watch goes before the wait: GLib would otherwise collect the same child, and
  // fullScreenEnded() could be called for a window that is closing.
  g_source_remove(parts.childWatch);
  kill(parts.child, SIGTERM);
  // A signal may interrupt the wait before the child has ended, so EINTR alone repeats it; any
  // other error ends the loop.
  while (waitpid(parts.child, nullptr, 0) < 0 && errno == EINTR) {
  }
  parts.child = -1;
}

GtkWidget* makePreview(Parts& parts) {
  parts.preview = std::make_unique<PreviewArea>(parts.backend);
  parts.configure = gtk_button_new_with_mnemonic("_Configure\u2026");
  parts.fullScreen = gtk_button_new_with_mnemonic("Preview _full screen");
  g_signal_connect(parts.configure, "clicked", G_CALLBACK(configureClicked), &parts);
  g_signal_connect(parts.fullScreen, "clicked", G_CALLBACK(fullScreenClicked), &parts);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(buttons), parts.configure, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), parts.fullScreen, TRUE, TRUE, 0);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(column), 8);
  gtk_box_pack_start(GTK_BOX(column), parts.preview->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
  GtkWidget* frame = gtk_frame_new("Preview");
  gtk_container_add(GTK_CONTAINER(frame), column);
  gtk_widget_set_valign(frame, GTK_ALIGN_START);
  return frame;
}

// ---- the idle settings and the idle service -----------------------------------------

std::string minutes(int count) {
  return std::to_string(count) + (count == 1 ? " minute" : " minutes");
}

// Serves both spin buttons and stores both values together, whichever changed, so both widgets
// must exist before it can run.
void idleChanged(GtkSpinButton*, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  IdleSettings settings;
  settings.timeoutMinutes =
      static_cast<uint32_t>(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(parts.timeout)));
  settings.offAfterMinutes =
      static_cast<uint32_t>(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(parts.offAfter)));
  std::string error;
  if (!parts.backend.storeIdleSettings(settings, error)) {
    say(parts, "The idle settings were not stored: " + error);
    return;
  }
  // Values 10 and 5 give "Stored: the saver after 10 minutes, the monitors off after 5 minutes";
  // with 0 as the second, the line ends in "the monitors stay on".
  const std::string off = settings.offAfterMinutes == 0
                              ? "the monitors stay on"
                              : "the monitors off after " + minutes(settings.offAfterMinutes);
  say(parts, "Stored: the saver after " + minutes(settings.timeoutMinutes) + ", " + off);
}

void serviceToggled(GtkToggleButton* button, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  if (parts.settingBack) return;
  const bool enabled = gtk_toggle_button_get_active(button) != 0;
  std::string error;
  if (parts.backend.setIdleService(enabled, error)) {
    say(parts, std::string("dormivue-idle.service is ") + (enabled ? "enabled" : "disabled"));
  } else {
    setBack(parts, GTK_WIDGET(button), !enabled);
    say(parts, std::string("dormivue-idle.service was not ") +
                   (enabled ? "enabled: " : "disabled: ") + error);
  }
}

GtkWidget* makeSpin(int low, int high, int value, Parts& parts) {
  GtkWidget* spin = gtk_spin_button_new_with_range(low, high, 1);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
  // Set before the handler is connected. A signal from here would call idleChanged() while
  // parts.offAfter is still null. A value outside the range is moved to the nearer limit by GTK.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
  g_signal_connect(spin, "value-changed", G_CALLBACK(idleChanged), &parts);
  return spin;
}

void attachLine(GtkGrid* grid, int line, const char* before, GtkWidget* field, const char* after) {
  GtkWidget* label = gtk_label_new(before);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  GtkWidget* unit = gtk_label_new(after);
  gtk_label_set_xalign(GTK_LABEL(unit), 0.0f);
  gtk_grid_attach(grid, label, 0, line, 1, 1);
  gtk_grid_attach(grid, field, 1, line, 1, 1);
  gtk_grid_attach(grid, unit, 2, line, 1, 1);
}

GtkWidget* makeServiceBox(Parts& parts) {
  parts.service = gtk_check_button_new_with_label(
      "Start the saver by itself in every desktop session (dormivue-idle.service)");
  const ServiceState state = parts.backend.idleService();
  // The first state is set before "toggled" is connected, so opening the window does not enable
  // the service again.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(parts.service),
                               state.kind == ServiceState::Kind::enabled);
  g_signal_connect(parts.service, "toggled", G_CALLBACK(serviceToggled), &parts);
  // An available service needs just the check box. Otherwise the box is made insensitive and
  // packed together with the reason.
  if (state.kind != ServiceState::Kind::unavailable) return parts.service;
  gtk_widget_set_sensitive(parts.service, FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(box), parts.service, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), makeText("Not available: " + state.reason, true), FALSE, FALSE,
                     0);
  return box;
}

GtkWidget* makeIdleSettings(Parts& parts) {
  std::string problem;
  const std::optional<IdleSettings> stored = parts.backend.idleSettings(problem);
  // When nothing could be read, the defaults are shown but not stored; a store happens only once
  // the user changes a value.
  const IdleSettings shown = stored.value_or(IdleSettings{});
  parts.timeout = makeSpin(1, static_cast<int>(idleTimeoutMinutesMax),
                           static_cast<int>(shown.timeoutMinutes), parts);
  parts.offAfter = makeSpin(0, static_cast<int>(offAfterMinutesMax),
                            static_cast<int>(shown.offAfterMinutes), parts);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 8);
  attachLine(GTK_GRID(grid), 0, "Start the saver after", parts.timeout, "minutes without input");
  attachLine(GTK_GRID(grid), 1, "Turn the monitors off after", parts.offAfter,
             "minutes of the saver (0: never)");
  gtk_grid_attach(GTK_GRID(grid), makeServiceBox(parts), 0, 2, 3, 1);
  if (!problem.empty()) say(parts, "The idle settings: " + problem);
  GtkWidget* frame = gtk_frame_new("When the desktop is idle");
  gtk_container_add(GTK_CONTAINER(frame), grid);
  return frame;
}

// ---- the window ---------------------------------------------------------------------

void closeClicked(GtkButton*, gpointer data) {
  static_cast<Parts*>(data)->closed = true;
}

gboolean windowClosed(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Parts*>(data)->closed = true;
  // TRUE keeps GTK from destroying the window itself, which would leave Parts with dead widget
  // pointers.
  return TRUE;  // run() takes the window down once the preview has stopped
}

// Gives the centre in the toplevel's coordinates: a widget of 100 by 30 at (20, 40) gives (70,
// 55). The widget must have been laid out, or there is no size to halve.
SettingsLayout::Point centreOf(GtkWidget* widget, GtkWidget* toplevel) {
  GtkAllocation size;
  gtk_widget_get_allocation(widget, &size);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, toplevel, size.width / 2, size.height / 2, &x, &y);
  return {x, y};
}

SettingsLayout layoutOf(Parts& parts) {
  SettingsLayout layout;
  layout.window = xWindowOf(parts.toplevel);
  for (size_t i = 0; i < parts.checks.size(); ++i) {
    const ModuleRow& module = rowOf(parts, i);
    GtkWidget* check = parts.checks[i];
    GtkWidget* row =
        GTK_WIDGET(gtk_list_box_get_row_at_index(GTK_LIST_BOX(parts.list), static_cast<gint>(i)));
    const SettingsLayout::Point rowCentre = centreOf(row, parts.toplevel);
    layout.rows.push_back(
        {module.title, aboutOf(module), gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) != 0,
         gtk_widget_get_sensitive(check) != 0, centreOf(check, parts.toplevel), rowCentre});
  }
  GtkWidget* area = parts.preview->widget();
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(area, parts.toplevel, 0, 0, &x, &y);
  layout.preview = {x, y, gtk_widget_get_allocated_width(area),
                    gtk_widget_get_allocated_height(area)};
  layout.configure = centreOf(parts.configure, parts.toplevel);
  layout.fullScreen = centreOf(parts.fullScreen, parts.toplevel);
  layout.close = centreOf(parts.close, parts.toplevel);
  // In its text, left of its buttons.
  gtk_widget_translate_coordinates(
      parts.timeout, parts.toplevel, gtk_widget_get_allocated_width(parts.timeout) / 5,
      gtk_widget_get_allocated_height(parts.timeout) / 2, &layout.timeout.x, &layout.timeout.y);
  layout.service = centreOf(parts.service, parts.toplevel);
  layout.serviceSettable = gtk_widget_get_sensitive(parts.service) != 0;
  return layout;
}

void afterPaint(GdkFrameClock*, gpointer data) {
  auto& parts = *static_cast<Parts*>(data);
  // The clock signals every frame, but the observer is told about the first one only.
  if (parts.painted) return;
  parts.painted = true;
  // Sends the queued drawing requests to the display before the observer may look at the window.
  gdk_display_flush(gtk_widget_get_display(parts.toplevel));
  if (parts.observers.shown) parts.observers.shown(layoutOf(parts));
}

GtkWidget* makeBottomLine(Parts& parts) {
  parts.status = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(parts.status), 0.0f);
  gtk_label_set_ellipsize(GTK_LABEL(parts.status), PANGO_ELLIPSIZE_END);
  parts.close = gtk_button_new_with_label("Close");  // Alt+C is Configure…
  g_signal_connect(parts.close, "clicked", G_CALLBACK(closeClicked), &parts);
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(line), parts.status, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(line), parts.close, FALSE, FALSE, 0);
  return line;
}

// Creates all widgets and connects their handlers, but shows nothing and selects no module; run()
// does both afterwards.
void build(Parts& parts) {
  parts.toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(parts.toplevel), "Dormivue settings");
  gtk_window_set_icon_name(GTK_WINDOW(parts.toplevel), "dormivue-settings");
  gtk_window_set_position(GTK_WINDOW(parts.toplevel), GTK_WIN_POS_CENTER);
  GtkWidget* bottom = makeBottomLine(parts);  // first: the others may say something
  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(top), makeModuleList(parts), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(top), makePreview(parts), FALSE, FALSE, 0);
  GtkWidget* all = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(all), 12);
  gtk_box_pack_start(GTK_BOX(all), top, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(all), makeIdleSettings(parts), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(all), bottom, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(parts.toplevel), all);
  g_signal_connect(parts.toplevel, "delete-event", G_CALLBACK(windowClosed), &parts);
  // Needs the two buttons from makePreview(). Nothing is selected yet, so both become insensitive.
  setActions(parts);
  if (parts.backend.modules().empty()) {
    say(parts, "No modules found (DORMIVUE_MODULE_PATH adds folders)");
  }
}

// Selecting the row emits "row-selected", and through rowSelected() this starts the first preview.
// If no module can be loaded, nothing is selected and the area stays black.
void selectFirstLoadable(Parts& parts) {
  for (size_t i = 0; i < parts.backend.modules().size(); ++i) {
    if (!rowOf(parts, i).problem.empty()) continue;
    GtkListBoxRow* row =
        gtk_list_box_get_row_at_index(GTK_LIST_BOX(parts.list), static_cast<gint>(i));
    gtk_list_box_select_row(GTK_LIST_BOX(parts.list), row);
    gtk_widget_grab_focus(GTK_WIDGET(row));
    return;
  }
}

}  // namespace

std::unique_ptr<SettingsWindow> SettingsWindow::open(SettingsBackend& backend, std::string& error) {
  std::unique_ptr<GtkPresenter> presenter = GtkPresenter::open(error);
  if (!presenter) return nullptr;
  return std::unique_ptr<SettingsWindow>(new SettingsWindow(backend, std::move(presenter)));
}

SettingsWindow::SettingsWindow(SettingsBackend& backend, std::unique_ptr<GtkPresenter> presenter)
    : presenter_(std::move(presenter)), parts_(std::make_unique<Parts>(backend, *presenter_)) {}

SettingsWindow::~SettingsWindow() {
  Parts& parts = *parts_;
  // Nothing is left to do when run() was never called or has already taken the window down.
  if (parts.toplevel == nullptr) return;
  endFullScreen(parts);
  parts.backend.stopPreview();
  gtk_widget_destroy(parts.toplevel);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Call this before run(): building the window may already report a status, and the shown observer
// is called only for the first paint.
void SettingsWindow::observe(Observers observers) {
  parts_->observers = std::move(observers);
}

void SettingsWindow::run() {
  Parts& parts = *parts_;
  build(parts);
  parts.updates = g_timeout_add(previewPeriodMillis, updatePreview, &parts);
  parts.signalPoll = g_timeout_add(signalPollMillis, pollStopSignal, &parts);
  gtk_widget_show_all(parts.toplevel);
  // Done once the window is showing, so the row can take the keyboard focus.
  selectFirstLoadable(parts);
  // A widget has a frame clock only once it is realized, hence after the window is shown. Without
  // a clock the shown observer is never called.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(parts.toplevel);
  if (clock != nullptr) {
    parts.paintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), &parts);
  }
  while (!parts.closed) gtk_main_iteration_do(TRUE);
  // Both timers use Parts and its widgets, so they end before anything is taken down.
  g_source_remove(parts.updates);
  g_source_remove(parts.signalPoll);
  if (clock != nullptr) g_signal_handler_disconnect(clock, parts.paintHandler);
  // Comes before stopPreview(), and with its watch removed the child's end cannot start a new
  // preview.
  endFullScreen(parts);
  stopPreview(parts);
  gtk_widget_destroy(parts.toplevel);
  // Tells the destructor that the window is gone; the events still queued are then handled so that
  // GTK finishes removing it from the screen.
  parts.toplevel = nullptr;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace host
