/*
 * Builds a GTK window from a dialog template and turns what the user does in it into commands.
 * showDialog measures the font, makes a widget for each visible item and connects the signals;
 * nextCommand runs GTK's loop until `pending` is filled, and hideDialog takes the window down.
 * Signal handlers write values straight into the dialog's control state, while buttons, keys and
 * closing go through `pending`. They share the single Window in window_, so one dialog is shown at
 * a time; a message box waits in a loop of its own.
 */
#include "dialogs/gtk_presenter.h"

#include "dialogs/gtk_endings.h"
#include "dialogs/gtk_window_id.h"
#include "dormivue/window.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace host {

// The widgets of one shown dialog. Signal handlers reach the control state through
// the pointers kept here, which live as long as the dialog is open.
struct GtkPresenter::Window {
  // Ties a control's state to its widget, and is the data argument of that control's signal
  // handlers. The pointers are borrowed: the control belongs to the OpenDialog, the widget to GTK.
  struct Bound {
    GtkPresenter::Window* window;
    dv::DialogControl* control;
    GtkWidget* widget;
  };

  GtkWidget* toplevel = nullptr;
  GtkWidget* area = nullptr;
  dv::OpenDialog* dialog = nullptr;
  std::vector<std::unique_ptr<Bound>> bound;
  // The one slot between the handlers and nextCommand: a later event overwrites an earlier one
  // that has not been fetched.
  std::optional<dv::UserCommand> pending;
  bool painted = false;
  gulong paintHandler = 0;
  std::function<void(unsigned long)> shown;
};

namespace {

using Window = GtkPresenter::Window;

constexpr int iconSide = 32;

// Compact controls, so that they keep to the rectangles the template gives them.
constexpr const char* dialogClass = "dormivue-dialog";
constexpr const char* dialogCss =
    ".dormivue-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }"
    ".dormivue-dialog button.arrow { padding: 0 2px; font-size: 50%; }"
    ".dormivue-dialog entry { padding: 0 4px; min-height: 0; }"
    ".dormivue-dialog checkbutton { padding: 0; }";

CharacterBox measureFont(GtkWidget* widget) {
  static const char sample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, sample);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  const int count = static_cast<int>(std::strlen(sample));
  // Adding half the count rounds to the nearest pel: 390 pels over 52 letters give (390 + 26) / 52
  // = 8. The floor of 1 keeps a font that measures as nothing from folding every item into an
  // empty rectangle.
  return {std::max(1, (width + count / 2) / count), std::max(1, height)};
}

void applyCss(GtkWidget* toplevel) {
  gtk_style_context_add_class(gtk_widget_get_style_context(toplevel), dialogClass);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, dialogCss, -1, nullptr);
  // The provider serves the whole screen, so each selector starts with the dialog's class to leave
  // other windows of the process alone. The screen takes its own reference, hence the unref.
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(toplevel),
                                            GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Each Bound is allocated by itself because GTK keeps its address: a vector of plain values would
// move them as it grows.
Window::Bound* bind(Window& window, dv::DialogControl& control, GtkWidget* widget) {
  window.bound.push_back(std::make_unique<Window::Bound>(Window::Bound{&window, &control, widget}));
  return window.bound.back().get();
}

// ---- controls --------------------------------------------------------------------

GtkWidget* makeLabel(const dv::DialogControl& control) {
  GtkWidget* label = gtk_label_new(control.item->text != nullptr ? control.item->text : "");
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  if (control.item->foregroundRgb != DV_NO_COLOUR) {
    const ULONG rgb = control.item->foregroundRgb;
    PangoAttrList* attributes = pango_attr_list_new();
    // Pango wants 16 bits a channel, and a factor of 257 spreads the 8-bit range over all of them:
    // 0xFF becomes 0xFFFF and 0x80 becomes 0x8080. With no start or end set, the colour covers the
    // whole text.
    pango_attr_list_insert(
        attributes, pango_attr_foreground_new(static_cast<guint16>(((rgb >> 16) & 0xFF) * 257),
                                              static_cast<guint16>(((rgb >> 8) & 0xFF) * 257),
                                              static_cast<guint16>((rgb & 0xFF) * 257)));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
  }
  return label;
}

// An icon item's text names its icon: "#" and the identity.
ULONG iconIdOf(const DvDialogItem& item) {
  // "#12" gives 12; no text, no "#" or no digits after it gives 0.
  if (item.text == nullptr || item.text[0] != '#') return 0;
  return static_cast<ULONG>(std::strtoul(item.text + 1, nullptr, 10));
}

// The image nearest the usual icon size, shrunk to fit the item when it is larger.
GtkWidget* makeIcon(const dv::OpenDialog& dialog, const DvDialogItem& item, const PelRect& at) {
  dv::IconPicture picture;
  if (!dv::moduleIconPicture(dialog.module, iconIdOf(item), iconSide, picture)) {
    return gtk_image_new();
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width, picture.height);
  guchar* pels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // The pixbuf holds bytes in the order red, green, blue, alpha, and its rows are `stride`
      // bytes apart, which can be more than 4 * width. Shifts make this independent of byte order:
      // 0x80FF4000 is stored as FF 40 00 80.
      const uint32_t argb = picture.argb[static_cast<size_t>(y) * picture.width + x];
      guchar* pel = pels + y * stride + x * 4;
      pel[0] = static_cast<guchar>(argb >> 16);
      pel[1] = static_cast<guchar>(argb >> 8);
      pel[2] = static_cast<guchar>(argb);
      pel[3] = static_cast<guchar>(argb >> 24);
    }
  }
  // An item of 20 x 24 pels shrinks a 32 x 32 picture to 20 x 20. An item without area skips the
  // scaling, since GdkPixbuf takes no zero size, and a smaller picture is not enlarged.
  const int fit = std::min(at.width, at.height);
  if (fit > 0 && (picture.width > fit || picture.height > fit)) {
    GdkPixbuf* shrunk = gdk_pixbuf_scale_simple(pixbuf, fit, fit, GDK_INTERP_NEAREST);
    g_object_unref(pixbuf);
    pixbuf = shrunk;
  }
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  gtk_widget_set_halign(image, GTK_ALIGN_START);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  return image;
}

void checkToggled(GtkToggleButton* button, gpointer data) {
  static_cast<Window::Bound*>(data)->control->check.checked =
      gtk_toggle_button_get_active(button) ? 1 : 0;
}

GtkWidget* makeCheckBox(Window& window, dv::DialogControl& control) {
  GtkWidget* box = gtk_check_button_new_with_label(control.item->text);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), control.check.checked != 0);
  g_signal_connect(box, "toggled", G_CALLBACK(checkToggled), bind(window, control, box));
  return box;
}

void buttonClicked(GtkButton*, gpointer data) {
  auto* bound = static_cast<Window::Bound*>(data);
  // Only records the command: nextCommand returns it after this GTK iteration, so whatever it
  // leads to runs outside the button's signal emission.
  bound->window->pending =
      dv::UserCommand{dv::UserCommand::Kind::command, bound->control->item->id};
}

GtkWidget* makePushButton(Window& window, dv::DialogControl& control) {
  GtkWidget* button = gtk_button_new_with_label(control.item->text);
  g_signal_connect(button, "clicked", G_CALLBACK(buttonClicked), bind(window, control, button));
  if ((control.item->style & BS_DEFAULT) != 0) {
    gtk_widget_set_can_default(button, TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(button), "suggested-action");
  }
  return button;
}

void showTyped(GtkWidget* entry, const dv::SpinButtonState& spin) {
  gtk_entry_set_text(GTK_ENTRY(entry), spin.typed.c_str());
}

// A numeric-only field refuses what would make its text other than digits with an
// optional leading minus; the typed text is kept as it is, limits or not.
void filterInsertion(GtkEditable* editable, const gchar* text, gint length, gint* position,
                     gpointer data) {
  auto* bound = static_cast<Window::Bound*>(data);
  // insert-text comes before the entry changes, so the outcome is put together here: "5" at
  // position 1 of "12" is tested as "152". A negative length means that the text runs to its NUL.
  // Stopping the emission keeps GTK's default handler from inserting; deletions do not come
  // through here.
  std::string after = gtk_entry_get_text(GTK_ENTRY(editable));
  const size_t at = std::min<size_t>(static_cast<size_t>(std::max(*position, 0)), after.size());
  after.insert(at, text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  if (!dv::spinButtonAccepts(bound->control->spin, after)) {
    g_signal_stop_emission_by_name(editable, "insert-text");
    gtk_widget_error_bell(GTK_WIDGET(editable));
  }
}

void arrowClicked(GtkButton* button, gpointer data) {
  auto* bound = static_cast<Window::Bound*>(data);
  const LONG step = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "direction"));
  dv::stepSpinButton(bound->control->spin, step);
  // bound->widget is the entry, not the arrow. Setting its text emits the entry's signals, so a
  // changed value passes filterInsertion and spinTextChanged just as typed text does.
  showTyped(bound->widget, bound->control->spin);
}

GtkWidget* makeArrow(Window::Bound* bound, const char* label, LONG direction) {
  GtkWidget* arrow = gtk_button_new_with_label(label);
  gtk_style_context_add_class(gtk_widget_get_style_context(arrow), "arrow");
  gtk_widget_set_can_focus(arrow, FALSE);
  g_object_set_data(G_OBJECT(arrow), "direction", GINT_TO_POINTER(direction));
  g_signal_connect(arrow, "clicked", G_CALLBACK(arrowClicked), bound);
  return arrow;
}

gboolean stepOnArrowKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* bound = static_cast<Window::Bound*>(data);
  const LONG step = event->keyval == GDK_KEY_Up ? 1 : event->keyval == GDK_KEY_Down ? -1 : 0;
  // Other keys go on to the entry. Up and Down end here, as GTK would otherwise move the focus
  // with them.
  if (step == 0) return FALSE;
  dv::stepSpinButton(bound->control->spin, step);
  showTyped(bound->widget, bound->control->spin);
  return TRUE;
}

void spinTextChanged(GtkEditable* editable, gpointer data) {
  static_cast<Window::Bound*>(data)->control->spin.typed = gtk_entry_get_text(GTK_ENTRY(editable));
}

GtkWidget* makeSpinButton(Window& window, dv::DialogControl& control) {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
  if ((control.item->style & SPBS_JUSTRIGHT) != 0) gtk_entry_set_alignment(GTK_ENTRY(entry), 1.0f);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), FALSE);
  gtk_widget_set_hexpand(entry, TRUE);
  // Filled before the handlers are connected, so the starting text is neither filtered nor written
  // back into the state.
  showTyped(entry, control.spin);
  Window::Bound* bound = bind(window, control, entry);
  g_signal_connect(entry, "insert-text", G_CALLBACK(filterInsertion), bound);
  g_signal_connect(entry, "changed", G_CALLBACK(spinTextChanged), bound);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(stepOnArrowKey), bound);
  GtkWidget* arrows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(arrows), makeArrow(bound, "\u25B4", 1), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(arrows), makeArrow(bound, "\u25BE", -1), TRUE, TRUE, 0);
  GtkWidget* field = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(field), entry, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(field), arrows, FALSE, FALSE, 0);
  // The box that goes into the dialog cannot take the focus itself; focusTarget finds the entry
  // under this key.
  g_object_set_data(G_OBJECT(field), "focus", entry);
  return field;
}

// The arm snaps to the ticks.
void sliderMoved(GtkRange* range, gpointer data) {
  auto* bound = static_cast<Window::Bound*>(data);
  const double value = gtk_range_get_value(range);
  const LONG tick = static_cast<LONG>(std::lround(value));
  dv::moveSliderArm(bound->control->slider, tick);
  // A value of 2.6 moves the arm to tick 3 and then sets the range to 3, which emits value-changed
  // again; on that pass value equals tick and the recursion ends.
  if (value != tick) gtk_range_set_value(range, tick);
}

GtkWidget* makeSlider(Window& window, dv::DialogControl& control) {
  const dv::SliderState& slider = control.slider;
  // Five increments give a range of 0 to 4. A single one would give 0 to 0, which GTK refuses, so
  // the upper end passed below is at least 1.
  const double top = std::max(0, slider.increments - 1);
  GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_VERTICAL, 0, std::max(top, 1.0), 1);
  // Vertical: the first tick ("slow") at the bottom.
  gtk_range_set_inverted(GTK_RANGE(scale), TRUE);
  gtk_range_set_round_digits(GTK_RANGE(scale), 0);
  gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
  for (int tick = 0; tick < slider.increments; ++tick) {
    const std::string& text = slider.scaleText[static_cast<size_t>(tick)];
    gtk_scale_add_mark(GTK_SCALE(scale), tick, GTK_POS_RIGHT,
                       text.empty() ? nullptr : text.c_str());
  }
  gtk_range_set_value(GTK_RANGE(scale), slider.arm);
  g_signal_connect(scale, "value-changed", G_CALLBACK(sliderMoved), bind(window, control, scale));
  gtk_widget_set_halign(scale, GTK_ALIGN_START);
  return scale;
}

void listChosen(GtkComboBox* box, gpointer data) {
  const gint active = gtk_combo_box_get_active(box);
  if (active >= 0) dv::chooseListEntry(static_cast<Window::Bound*>(data)->control->list, active);
}

GtkWidget* makeList(Window& window, dv::DialogControl& control) {
  GtkWidget* combo = gtk_combo_box_text_new();
  for (const std::string& entry : control.list.entries) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), entry.c_str());
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), control.list.selection);
  g_signal_connect(combo, "changed", G_CALLBACK(listChosen), bind(window, control, combo));
  // The template's height includes the dropped-down list; the field sits at its top.
  gtk_widget_set_valign(combo, GTK_ALIGN_START);
  return combo;
}

GtkWidget* makeControl(Window& window, dv::DialogControl& control, const PelRect& at) {
  switch (control.kind) {
    case dv::ControlKind::checkBox:
      return makeCheckBox(window, control);
    case dv::ControlKind::pushButton:
      return makePushButton(window, control);
    case dv::ControlKind::spinButton:
      return makeSpinButton(window, control);
    case dv::ControlKind::slider:
      return makeSlider(window, control);
    case dv::ControlKind::dropDownList:
      return makeList(window, control);
    case dv::ControlKind::icon:
      return makeIcon(*window.dialog, *control.item, at);
    case dv::ControlKind::frame:
    case dv::ControlKind::text:
      break;
  }
  return makeLabel(control);
}

GtkWidget* focusTarget(GtkWidget* widget) {
  auto* inner = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), "focus"));
  return inner != nullptr ? inner : widget;
}

// ---- keys and window events ------------------------------------------------------

// Enter presses the focused push button, else the default one; Esc is Cancel.
gboolean dialogKey(GtkWidget* toplevel, GdkEventKey* event, gpointer data) {
  // This handler runs before GTK passes the key to the focused widget, so Enter and Esc are
  // decided here even while a field is being edited.
  auto* window = static_cast<Window*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    window->pending = dv::UserCommand{dv::UserCommand::Kind::command, DID_CANCEL};
    return TRUE;
  }
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
  for (const auto& bound : window->bound) {
    if (bound->widget == focus && bound->control->kind == dv::ControlKind::pushButton) {
      window->pending = dv::UserCommand{dv::UserCommand::Kind::command, bound->control->item->id};
      return TRUE;
    }
  }
  const ULONG button = window->dialog->defaultButton();
  if (button != 0) window->pending = dv::UserCommand{dv::UserCommand::Kind::command, button};
  return TRUE;
}

gboolean dialogClosed(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Window*>(data)->pending = dv::UserCommand{dv::UserCommand::Kind::close, 0};
  return TRUE;  // the engine destroys the window once the dialog procedure is done
}

// The observer hears of the window once its first frame has been painted.
void afterPaint(GdkFrameClock*, gpointer data) {
  auto* window = static_cast<Window*>(data);
  // The clock emits after-paint for each frame; the flag limits the report to the first. The flush
  // below sends the queued requests to the display before the observer is told.
  if (window->painted) return;
  window->painted = true;
  gdk_display_flush(gtk_widget_get_display(window->toplevel));
  if (window->shown) window->shown(xWindowOf(window->toplevel));
}

void watchFirstPaint(Window& window) {
  // A widget has a frame clock only once it is realized, so this must follow gtk_widget_show_all.
  // Without a clock the observer is not told.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window.toplevel);
  if (clock == nullptr) return;
  window.paintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), &window);
}

gboolean messageBoxMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* observer = static_cast<std::function<void(unsigned long)>*>(data);
  gdk_display_flush(gtk_widget_get_display(widget));
  (*observer)(xWindowOf(widget));
  return FALSE;
}

}  // namespace

std::unique_ptr<GtkPresenter> GtkPresenter::open(std::string& error) {
  // gtk_init would end the process without a display; the checking form reports it.
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "GTK cannot open a display";
    const char* display = std::getenv("DISPLAY");
    // With DISPLAY set to :9 the message reads "GTK cannot open a display (DISPLAY=:9)"; when it
    // is unset or empty, the part in brackets is left out.
    if (display != nullptr && display[0] != '\0')
      error += std::string(" (DISPLAY=") + display + ")";
    return nullptr;
  }
  reportXServerLoss();
  return std::unique_ptr<GtkPresenter>(new GtkPresenter());
}

GtkPresenter::~GtkPresenter() {
  if (window_ && window_->toplevel != nullptr) gtk_widget_destroy(window_->toplevel);
}

bool GtkPresenter::showDialog(dv::OpenDialog& dialog, std::string& reason) {
  // The previous dialog must have gone through hideDialog: assigning window_ frees the data its
  // signal handlers point at. `dialog` and its controls must also stay in place until hideDialog,
  // because each Bound holds a plain pointer to an element of dialog.controls.
  window_ = std::make_unique<Window>();
  Window& window = *window_;
  window.dialog = &dialog;
  window.shown = observers_.dialogShown;
  window.toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window.toplevel == nullptr) {
    reason = "GTK could not make the dialog's window";
    return false;
  }
  GtkWindow* toplevel = GTK_WINDOW(window.toplevel);
  applyCss(window.toplevel);
  gtk_window_set_title(toplevel, dv::windowText(dialog.window).c_str());
  gtk_window_set_type_hint(toplevel, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_resizable(toplevel, FALSE);
  if (owner_ != nullptr) {
    gtk_window_set_transient_for(toplevel, owner_);
    gtk_window_set_modal(toplevel, TRUE);
    gtk_window_set_position(toplevel, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(toplevel, GTK_WIN_POS_CENTER);
  }
  // Measured once the style is applied and before anything is placed, since the frame and the
  // items are all scaled by this box.
  box_ = measureFont(window.toplevel);
  const PelRect area = dialogArea(*dialog.dialogTemplate, box_);
  window.area = gtk_fixed_new();
  gtk_widget_set_size_request(window.area, area.width, area.height);
  gtk_container_add(GTK_CONTAINER(toplevel), window.area);

  GtkWidget* firstTabStop = nullptr;
  GtkWidget* defaultButton = nullptr;
  for (dv::DialogControl& control : dialog.controls) {
    if ((control.item->style & WS_VISIBLE) == 0) continue;
    const PelRect at = itemArea(*dialog.dialogTemplate, *control.item, box_);
    GtkWidget* widget = makeControl(window, control, at);
    const bool list = control.kind == dv::ControlKind::dropDownList;
    // For a list, -1 leaves the height to GTK.
    gtk_widget_set_size_request(widget, at.width, list ? -1 : at.height);
    gtk_fixed_put(GTK_FIXED(window.area), widget, at.x, at.y);
    if (firstTabStop == nullptr && (control.item->style & WS_TABSTOP) != 0) {
      firstTabStop = focusTarget(widget);
    }
    if (control.kind == dv::ControlKind::pushButton && (control.item->style & BS_DEFAULT) != 0) {
      defaultButton = widget;
    }
  }
  g_signal_connect(window.toplevel, "key-press-event", G_CALLBACK(dialogKey), &window);
  g_signal_connect(window.toplevel, "delete-event", G_CALLBACK(dialogClosed), &window);
  gtk_widget_show_all(window.toplevel);
  if (defaultButton != nullptr) gtk_widget_grab_default(defaultButton);
  if (firstTabStop != nullptr) gtk_widget_grab_focus(firstTabStop);
  // Painting waits for the main loop, which has not run since the window was shown, so connecting
  // here still catches the first frame.
  watchFirstPaint(window);
  return true;
}

void GtkPresenter::cancelShown() {
  // The response makes gtk_dialog_run return in showMessageBox; messageBox_ is null outside that
  // wait.
  if (messageBox_ != nullptr) gtk_dialog_response(GTK_DIALOG(messageBox_), GTK_RESPONSE_CLOSE);
  if (window_) window_->pending = dv::UserCommand{dv::UserCommand::Kind::close, 0};
}

// A stop signal closes the dialog as Cancel does: nothing is stored.
dv::UserCommand GtkPresenter::nextCommand(dv::OpenDialog&) {
  Window& window = *window_;
  // Returning leaves `pending` set, so without the reset the next call would give the same command
  // again without waiting.
  window.pending.reset();
  // When a stop was requested earlier, the scope queues its ending at once and the loop below soon
  // runs it; a stop that comes later wakes the blocking wait.
  const GtkStopScope stop([&window] {
    window.pending = dv::UserCommand{dv::UserCommand::Kind::command, DID_CANCEL};
  });
  while (!window.pending) gtk_main_iteration_do(TRUE);
  return *window.pending;
}

void GtkPresenter::hideDialog(dv::OpenDialog&) {
  if (!window_) return;
  // The handler's data is the Window freed below, so it is disconnected while toplevel can still
  // give the clock.
  if (window_->paintHandler != 0) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window_->toplevel);
    if (clock != nullptr) g_signal_handler_disconnect(clock, window_->paintHandler);
  }
  gtk_widget_destroy(window_->toplevel);
  // Events still queued are run before window_ is freed: the window can then leave the screen even
  // if no loop follows, and a handler called meanwhile still finds its data.
  window_->toplevel = nullptr;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  window_.reset();
}

ULONG GtkPresenter::showMessageBox(const dv::MessageBoxRequest& request) {
  messageBoxes_.push_back({request.caption, request.text, request.style, request.over != nullptr});
  GtkWindow* parent = owner_;
  // The shown dialog becomes the parent only if it is the one the request names; otherwise the box
  // goes over owner_, and stands alone when that is null.
  if (request.over != nullptr && window_ && window_->dialog == request.over) {
    parent = GTK_WINDOW(window_->toplevel);
  }
  // The text is passed as an argument to "%s", so a percent sign in it is shown as it is. The box
  // has a single OK button, and however it is closed the answer is MBID_OK.
  GtkWidget* box = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", request.text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), request.caption.c_str());
  if (observers_.messageBoxShown) {
    g_signal_connect(box, "map-event", G_CALLBACK(messageBoxMapped), &observers_.messageBoxShown);
  }
  messageBox_ = box;
  {
    // The inner block ends this scope before the box is destroyed, so a later stop cannot send a
    // response to a widget that is gone.
    const GtkStopScope stop([box] { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL); });
    gtk_dialog_run(GTK_DIALOG(box));
  }
  messageBox_ = nullptr;
  gtk_widget_destroy(box);
  return MBID_OK;
}

}  // namespace host
