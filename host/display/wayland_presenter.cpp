/*
 * Shows the saver on a Wayland compositor, either in one window or with one surface on each
 * output, joined into a single screen. Opening connects, waits for the outputs' descriptions,
 * copies the desktop if asked, then creates and places the surfaces. Afterwards the caller pairs
 * prepareWait with takeEvents, which dispatches events and lets followChanges adapt the layout. A
 * layout of another size is parked in pending and reported by stopReason until takeNewLayout
 * applies it. The event handlers, the layout and the surfaces all work on the one State.
 */
#include "display/wayland_presenter.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "display/output_layout.h"
#include "display/wayland_connection.h"
#include "display/wayland_input.h"
#include "display/wayland_output.h"
#include "display/wayland_saver_surface.h"
#include "display/wayland_screencopy.h"

namespace host::display {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds on what a compositor takes to describe its outputs and configure new
// surfaces; a loaded machine may be slow, a compositor that never answers is broken.
constexpr std::chrono::seconds describeBound{5};
constexpr std::chrono::seconds configureBound{10};

// The screen's layout and the surfaces that show its parts, in the same order.
struct Arrangement {
  ScreenLayout layout;
  // Entry i here belongs to layout.parts[i] and scales[i]. The pointers are borrowed, so forget()
  // must run before a surface is deleted. They take part in the comparison: a recreated surface at
  // the same place still counts as a change and gets placed.
  std::vector<SaverSurface*> surfaces;
  std::vector<int32_t> scales;
  bool operator==(const Arrangement&) const = default;
};

struct OutputEntry {
  std::unique_ptr<WaylandOutput> output;
  std::unique_ptr<SaverSurface> surface;
  // Its layer surface was taken away (the output switched off, say): a new one is made
  // when the compositor next describes the output.
  bool surfaceTaken = false;
};

}  // namespace

// The connection's and the input's callbacks hold a reference to this object, so it lives on the
// heap at one address while its owning pointer moves from open into the presenter.
struct WaylandPresenter::State {
  DisplayTarget target;
  SurfaceRole role = SurfaceRole::layer;
  std::unique_ptr<WaylandConnection> connection;
  std::vector<std::unique_ptr<OutputEntry>> outputs;
  // Announced before the globals were all bound: taken once they are.
  std::vector<std::pair<uint32_t, uint32_t>> announcedOutputs;
  std::vector<std::pair<uint32_t, uint32_t>> announcedSeats;
  bool connected = false;
  std::unique_ptr<SaverSurface> window;  // TargetKind::window
  std::unique_ptr<WaylandInput> input;
  Arrangement shown;
  std::optional<Arrangement> pending;  // of another size: waits for the module's new start
  // Each output's copy at open, by its global's name.
  std::vector<std::pair<uint32_t, std::optional<dv::Picture>>> copies;
  // True from a successful prepare_read until the matching read or cancel.
  bool reading = false;
  bool dispatched = false;  // events handled since the layout was last followed
  // Latched, so that the request outlasts the surface that brought it.
  bool closeAsked = false;

  ~State() {
    // Everything made on the connection goes before it.
    shown = {};
    pending.reset();
    window.reset();
    // Within each entry the surface is declared after its output and therefore destroyed before
    // it.
    outputs.clear();
    input.reset();
    connection.reset();
  }

  void addOutput(uint32_t name, uint32_t version);
  void addSeat(uint32_t name, uint32_t version);
  void forget(SaverSurface* surface);
  void removeGlobal(uint32_t name);
  bool outputsDescribed() const;
  void makeMissingSurfaces();
  bool surfacesConfigured() const;
  // What the configured surfaces make; none when no surface has a size.
  std::optional<Arrangement> arrangement() const;
  void place(const Arrangement& next);
  void followChanges();
  std::optional<std::pair<int32_t, int32_t>> locate(wl_surface* surface, double x, double y) const;
};

void WaylandPresenter::State::addOutput(uint32_t name, uint32_t version) {
  // The registry calls this from inside WaylandConnection::connect, when the connection member is
  // still null; the announcement is kept and replayed once it is set.
  if (!connected) {
    announcedOutputs.emplace_back(name, version);
    return;
  }
  auto entry = std::make_unique<OutputEntry>();
  // The callback keeps this address. It stays valid when the vector grows, because the entries are
  // held by pointer.
  OutputEntry* e = entry.get();
  entry->output =
      std::make_unique<WaylandOutput>(connection->registry(), name, version, connection->globals(),
                                      [e] { e->surfaceTaken = false; });
  outputs.push_back(std::move(entry));
}

void WaylandPresenter::State::addSeat(uint32_t name, uint32_t version) {
  if (!connected) {
    announcedSeats.emplace_back(name, version);
    return;
  }
  input->bindSeat(connection->registry(), name, version);
}

// A surface about to go: the layouts that hold it are followed afresh.
void WaylandPresenter::State::forget(SaverSurface* surface) {
  // The three parallel lists lose the same index: with surfaces A, B, C and B going, parts 0 and 2
  // stay paired with A and C. The layout's width and height are left alone, so followChanges still
  // compares against the size the module runs at. A pending arrangement with the surface is
  // dropped whole and worked out anew later. A null surface is in no list and changes nothing.
  const auto holds = [surface](const Arrangement& a) {
    return std::find(a.surfaces.begin(), a.surfaces.end(), surface) != a.surfaces.end();
  };
  if (holds(shown)) {
    const size_t i = static_cast<size_t>(
        std::find(shown.surfaces.begin(), shown.surfaces.end(), surface) - shown.surfaces.begin());
    shown.surfaces.erase(shown.surfaces.begin() + static_cast<ptrdiff_t>(i));
    shown.scales.erase(shown.scales.begin() + static_cast<ptrdiff_t>(i));
    shown.layout.parts.erase(shown.layout.parts.begin() + static_cast<ptrdiff_t>(i));
  }
  if (pending && holds(*pending)) pending.reset();
}

void WaylandPresenter::State::removeGlobal(uint32_t name) {
  // Seats and outputs share one space of names, so both are asked.
  if (input) input->removed(name);
  const auto gone = std::find_if(outputs.begin(), outputs.end(),
                                 [&](const auto& e) { return e->output->globalName() == name; });
  if (gone == outputs.end()) return;
  // Must come before the erase, which deletes the surface that the layouts point to.
  forget((*gone)->surface.get());
  outputs.erase(gone);
}

// True for an empty list too; describeOutputs checks separately that there is an output at all.
bool WaylandPresenter::State::outputsDescribed() const {
  return std::all_of(outputs.begin(), outputs.end(),
                     [](const auto& e) { return e->output->described(); });
}

void WaylandPresenter::State::makeMissingSurfaces() {
  if (window && window->closeAsked()) closeAsked = true;
  // The single window is made by configureSurfaces and is not tied to an output.
  if (role == SurfaceRole::window) return;
  for (auto& e : outputs) {
    // The order matters: forget while the pointer is valid, then delete, then set the flag.
    // Without the flag the next test would recreate the surface in the same pass, against the
    // compositor's wish.
    if (e->surface && e->surface->closed()) {
      forget(e->surface.get());
      e->surface.reset();
      e->surfaceTaken = true;
    }
    // The description has to come first, since arrangement() takes the position, and often the
    // size, from it.
    if (!e->surface && !e->surfaceTaken && e->output->described()) {
      e->surface = std::make_unique<SaverSurface>(connection->display(), connection->globals(),
                                                  role, e->output->output(), 0, 0);
    }
    if (e->surface && e->surface->closeAsked()) closeAsked = true;
  }
}

// An output without a surface does not count, so one that is undescribed or switched off cannot
// hold up the others.
bool WaylandPresenter::State::surfacesConfigured() const {
  if (window) return window->configured();
  return std::all_of(outputs.begin(), outputs.end(),
                     [](const auto& e) { return !e->surface || e->surface->configured(); });
}

std::optional<Arrangement> WaylandPresenter::State::arrangement() const {
  std::vector<OutputPlacement> placements;
  Arrangement a;
  if (window) {
    // A configured size of zero leaves the choice to the client, here the size asked for in the
    // target.
    const int32_t w = window->configuredWidth() > 0 ? window->configuredWidth() : target.width;
    const int32_t h = window->configuredHeight() > 0 ? window->configuredHeight() : target.height;
    placements.push_back({0, 0, w, h, 1});
    a.surfaces.push_back(window.get());
  }
  // Buffer scales came with wl_compositor version 3.
  const bool scales = connection->globals().compositorVersion >= 3;
  for (const auto& e : outputs) {
    // Leaving these out keeps the lists in step: a placement and a surface are added together or
    // not at all.
    if (!e->surface || !e->surface->configured()) continue;
    const WaylandOutput& o = *e->output;
    const SaverSurface& s = *e->surface;
    // Zero leaves the size to the client: the whole output.
    const int32_t w = s.configuredWidth() > 0 ? s.configuredWidth() : o.logicalWidth();
    const int32_t h = s.configuredHeight() > 0 ? s.configuredHeight() : o.logicalHeight();
    // Position and size are in the compositor's logical units, with the scale passed beside them.
    // Below compositor version 3 no buffer scale can be set, so 1 is used whatever the output
    // says.
    placements.push_back({o.x(), o.y(), w, h, scales ? o.scale() : 1});
    a.surfaces.push_back(e->surface.get());
  }
  auto layout = screenLayout(placements);
  if (!layout) return std::nullopt;
  a.layout = std::move(*layout);
  for (const OutputPlacement& p : placements) a.scales.push_back(p.scale);
  return a;
}

// Makes the arrangement the current one and gives each surface its part, its scale and the size of
// the whole screen. Width, height, pointer mapping and presenting all read shown from here on.
void WaylandPresenter::State::place(const Arrangement& next) {
  shown = next;
  const ScreenLayout& layout = shown.layout;
  for (size_t i = 0; i < shown.surfaces.size(); ++i) {
    shown.surfaces[i]->place(layout.parts[i], shown.scales[i], layout.width, layout.height);
  }
}

// Outputs that came get a surface, surfaces taken away are dropped, and the layout
// follows: re-placed at once while the screen keeps its size, else held for the
// module's new start.
void WaylandPresenter::State::followChanges() {
  makeMissingSurfaces();
  // While a layout is pending nothing more is worked out; takeNewLayout sees to a fresh look.
  // Waiting for all surfaces to be configured avoids a passing layout that lacks the newest one
  // and would restart the module for nothing.
  if (pending || !surfacesConfigured()) return;
  const auto now = arrangement();
  // No output left to show on: the saver keeps its screen until one comes.
  if (!now || *now == shown) return;
  // Two outputs trading places within a screen of 3840 x 1080 are placed at once. If one goes and
  // the width falls to 1920, the module's picture no longer fits, so the arrangement waits in
  // pending and stopReason reports outputsChanged.
  if (now->layout.width == shown.layout.width && now->layout.height == shown.layout.height) {
    place(*now);
    return;
  }
  pending = now;
}

std::optional<std::pair<int32_t, int32_t>> WaylandPresenter::State::locate(wl_surface* surface,
                                                                           double x,
                                                                           double y) const {
  // Surface units times the scale give pels within the part: x 100.5 at scale 2 in a part whose
  // left is 1920 lies at 1920 + 201 = 2121. A surface that is not shown, or null after the pointer
  // left, gives none, and the input drops the event.
  for (size_t i = 0; i < shown.surfaces.size(); ++i) {
    if (shown.surfaces[i]->surface() != surface) continue;
    const PelArea& part = shown.layout.parts[i];
    const int32_t scale = shown.scales[i];
    return std::pair(part.left + static_cast<int32_t>(x * scale),
                     part.top + static_cast<int32_t>(y * scale));
  }
  return std::nullopt;
}

namespace {

bool connect(WaylandPresenter::State& s, std::string& error) {
  WaylandConnection::Listeners listeners{
      [&s](uint32_t name, uint32_t version) { s.addOutput(name, version); },
      [&s](uint32_t name, uint32_t version) { s.addSeat(name, version); },
      [&s](uint32_t name) { s.removeGlobal(name); },
  };
  // Made before the connection, because the replayed seats below are bound through it.
  s.input = std::make_unique<WaylandInput>(
      [&s](wl_surface* surface, double x, double y) { return s.locate(surface, x, y); });
  s.connection = WaylandConnection::connect(std::move(listeners), error);
  if (!s.connection) return false;
  // Has to be set before the replay: otherwise addSeat and addOutput would append to the very
  // lists being walked. Nothing is dispatched during the loops, so no new announcement can
  // interfere.
  s.connected = true;
  for (const auto& [name, version] : s.announcedSeats) s.addSeat(name, version);
  for (const auto& [name, version] : s.announcedOutputs) s.addOutput(name, version);
  s.announcedSeats.clear();
  s.announcedOutputs.clear();
  return true;
}

bool describeOutputs(WaylandPresenter::State& s, std::string& error) {
  // False only for a broken connection. When the time runs out the call still succeeds, and the
  // test below decides whether what came is enough.
  if (!s.connection->dispatchUntil([&s] { return s.outputsDescribed(); },
                                   Clock::now() + describeBound)) {
    error = s.connection->lossText();
    return false;
  }
  const bool any = std::any_of(s.outputs.begin(), s.outputs.end(),
                               [](const auto& e) { return e->output->described(); });
  // One described output is enough to go on; a late one gets its surface through followChanges. A
  // window needs none.
  if (!any && s.role != SurfaceRole::window) {
    error = "the Wayland compositor names no output to show the saver on";
    return false;
  }
  return true;
}

void copyDescribedOutputs(WaylandPresenter::State& s) {
  std::vector<wl_output*> outputs;
  std::vector<uint32_t> names;
  for (const auto& e : s.outputs) {
    if (!e->output->described()) continue;
    outputs.push_back(e->output->output());
    names.push_back(e->output->globalName());
  }
  // The pictures are matched to the outputs by index and then stored under the global's name,
  // because an output may come or go before the copies are used.
  auto pictures = copyOutputs(*s.connection, outputs);
  for (size_t i = 0; i < names.size(); ++i) s.copies.emplace_back(names[i], std::move(pictures[i]));
}

bool configureSurfaces(WaylandPresenter::State& s, std::string& error) {
  // The window goes where the compositor likes, so it is given no output, only the wanted size.
  if (s.role == SurfaceRole::window) {
    s.window = std::make_unique<SaverSurface>(s.connection->display(), s.connection->globals(),
                                              s.role, nullptr, s.target.width, s.target.height);
  }
  s.makeMissingSurfaces();
  if (!s.connection->dispatchUntil([&s] { return s.surfacesConfigured(); },
                                   Clock::now() + configureBound)) {
    error = s.connection->lossText();
    return false;
  }
  // Tells a timeout from success, as dispatchUntil returns true for both.
  if (!s.surfacesConfigured()) {
    error = "the Wayland compositor did not configure the saver's surfaces";
    return false;
  }
  const auto arrangement = s.arrangement();
  if (!arrangement) {
    error = "the Wayland compositor gave the saver's surfaces no size";
    return false;
  }
  // The first placement; before it the width and height are those of an empty layout.
  s.place(*arrangement);
  return true;
}

}  // namespace

// The steps depend on each other: the role needs the bound globals, the surfaces need the role and
// the descriptions. On each failure the local state is destroyed, which also closes the
// connection, and error holds the reason.
std::unique_ptr<WaylandPresenter> WaylandPresenter::open(const DisplayTarget& target,
                                                         bool copyDesktop, std::string& error) {
  if (isHackTarget(target)) {
    error = "-root and -window-id name X windows, and this is a Wayland session without X";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  State& s = *state;
  s.target = target;
  if (!connect(s, error)) return nullptr;
  const WaylandGlobals& g = s.connection->globals();
  if (target.kind == TargetKind::window) {
    s.role = SurfaceRole::window;
    if (g.wmBase == nullptr) {
      error = "the Wayland compositor offers no xdg_wm_base, which a window of the saver's needs";
      return nullptr;
    }
  } else {
    // Full-screen windows need xdg_wm_base. It is there in that case, since connecting fails when
    // both shells are absent.
    s.role = g.layerShell != nullptr ? SurfaceRole::layer : SurfaceRole::fullScreen;
  }
  if (!describeOutputs(s, error)) return nullptr;
  // Before any surface of the saver's shows on an output.
  if (copyDesktop && s.role != SurfaceRole::window) copyDescribedOutputs(s);
  if (!configureSurfaces(s, error)) return nullptr;
  return std::unique_ptr<WaylandPresenter>(new WaylandPresenter(std::move(state)));
}

WaylandPresenter::WaylandPresenter(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is a complete type that the unique_ptr can delete.
WaylandPresenter::~WaylandPresenter() = default;

// While another layout is pending this is still the old size, the one the running module draws at.
int32_t WaylandPresenter::width() const {
  return state_->shown.layout.width;
}
int32_t WaylandPresenter::height() const {
  return state_->shown.layout.height;
}

bool WaylandPresenter::offersCopies() const {
  return state_->connection->globals().screencopy != nullptr;
}

std::optional<dv::Picture> WaylandPresenter::takeDesktopCopy() {
  State& s = *state_;
  // Moved out, so the copies can be had once and their memory is freed on return; a second call
  // gives none.
  const auto copies = std::move(s.copies);
  s.copies.clear();
  if (std::none_of(copies.begin(), copies.end(),
                   [](const auto& c) { return c.second.has_value(); })) {
    return std::nullopt;
  }
  const Arrangement& shown = s.shown;
  dv::Picture desktop;
  desktop.width = shown.layout.width;
  desktop.height = shown.layout.height;
  // Parts for which no copy came keep this zero fill.
  desktop.rgb.assign(static_cast<size_t>(desktop.width) * desktop.height, 0);
  for (const auto& [name, picture] : copies) {
    const auto entry =
        std::find_if(s.outputs.begin(), s.outputs.end(),
                     [name = name](const auto& e) { return e->output->globalName() == name; });
    // The output may have gone since the copy was made, or lost its surface; its picture then has
    // no place on the screen.
    if (!picture || entry == s.outputs.end() || !(*entry)->surface) continue;
    const auto at =
        std::find(shown.surfaces.begin(), shown.surfaces.end(), (*entry)->surface.get());
    if (at == shown.surfaces.end()) continue;
    const PelArea& part = shown.layout.parts[static_cast<size_t>(at - shown.surfaces.begin())];
    // A copy of another size than the part (a turned output, say) fills what they share.
    const int32_t columns = std::min(part.columns, picture->width);
    const int32_t rows = std::min(part.rows, picture->height);
    for (int32_t row = 0; row < rows; ++row) {
      const uint32_t* from = picture->rgb.data() + static_cast<size_t>(row) * picture->width;
      // The row is found by the desktop's width, the column by the part's left: row 2 of a part at
      // left 1920, top 0 on a desktop 3840 wide starts at 2 * 3840 + 1920 = 9600.
      std::copy(
          from, from + columns,
          desktop.rgb.data() + static_cast<size_t>(part.top + row) * desktop.width + part.left);
    }
  }
  return desktop;
}

void WaylandPresenter::presentAll() {
  for (SaverSurface* s : state_->shown.surfaces) {
    // The empty change list names no area, so the whole part is marked as owed first.
    s->owesWholePart();
    s->present({});
  }
}

void WaylandPresenter::takeNewLayout() {
  State& s = *state_;
  if (!s.pending) return;
  // Copied before pending is cleared, as place() would otherwise read a destroyed value. Clearing
  // it also ends the outputsChanged reason.
  const Arrangement next = *s.pending;
  s.pending.reset();
  s.place(next);
  // What changed while it waited is followed at the next events.
  s.dispatched = true;
}

std::string WaylandPresenter::lossText() const {
  return state_->connection->lossText();
}

bool WaylandPresenter::canTakeFrame() const {
  const auto& shown = state_->shown.surfaces;
  // One ready surface is enough, so a slow or hidden output does not hold back the rest. With no
  // surface shown the answer is false.
  return std::any_of(shown.begin(), shown.end(), [](SaverSurface* s) { return s->canTakeFrame(); });
}

bool WaylandPresenter::owesFrame() const {
  const auto& shown = state_->shown.surfaces;
  return std::any_of(shown.begin(), shown.end(), [](SaverSurface* s) { return s->owesFrame(); });
}

bool WaylandPresenter::present(const std::vector<RECTL>& changes) {
  bool sent = false;
  // The call stands left of the || on purpose: the other way round, the first surface that sent
  // something would keep the remaining ones from being presented.
  for (SaverSurface* s : state_->shown.surfaces) sent = s->present(changes) || sent;
  return sent;
}

// libwayland's reading protocol: a reader announces itself, then reads or cancels, so
// that no event is taken from the queue between the last dispatch and the wait.
Presenter::Wait WaylandPresenter::prepareWait() {
  State& s = *state_;
  WaylandConnection& c = *s.connection;
  // An empty wait is returned with reading still false, so the following takeEvents leaves the
  // display alone.
  if (c.lost()) return {};
  bool queued = false;
  while (wl_display_prepare_read(c.display()) != 0) {
    const int dispatched = wl_display_dispatch_pending(c.display());
    if (dispatched < 0) {
      c.noteLoss();
      return {};
    }
    queued = queued || dispatched > 0;
  }
  // Kept for takeEvents, which is where the layout is followed; events handled here would
  // otherwise leave it stale.
  s.dispatched = s.dispatched || queued;
  if (wl_display_flush(c.display()) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(c.display());
    c.noteLoss();
    return {};
  }
  // From here takeEvents must run before the next prepareWait, since the announced read has to be
  // ended exactly once.
  s.reading = true;
  return {wl_display_get_fd(c.display()), queued, 0};
}

bool WaylandPresenter::takeEvents(bool readable, bool) {
  State& s = *state_;
  WaylandConnection& c = *s.connection;
  if (!s.reading) return false;
  s.reading = false;
  if (readable) {
    if (wl_display_read_events(c.display()) < 0) {
      c.noteLoss();
      // A loss counts as something that happened; stopReason then gives compositorGone.
      return true;
    }
  } else {
    // Nothing to read, but the announced read must still be withdrawn.
    wl_display_cancel_read(c.display());
  }
  const int dispatched = wl_display_dispatch_pending(c.display());
  if (dispatched < 0) {
    c.noteLoss();
    return true;
  }
  // Includes events handled in prepareWait and the fresh look asked for by takeNewLayout. The
  // layout is followed once after the whole queue, not once for each event.
  const bool any = s.dispatched || dispatched > 0;
  s.dispatched = false;
  if (any) s.followChanges();
  return any;
}

std::optional<StopReason> WaylandPresenter::stopReason() const {
  const State& s = *state_;
  // The order is the precedence when several hold: a key press that comes together with a changed
  // output gives the input's reason, so the saver is not started anew for a user who has returned.
  if (const auto stop = s.input->stop()) return stop;
  if (s.connection->lost()) return StopReason::compositorGone;
  if (s.closeAsked) return StopReason::windowClosed;
  if (s.pending) return StopReason::outputsChanged;
  return std::nullopt;
}

}  // namespace host::display
