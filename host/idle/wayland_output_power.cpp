/*
 * Switches every output of one Wayland display off or on together and finds out whether the
 * compositor did it. global() collects the manager and the outputs as the registry announces them;
 * setMode() sends the requests and then a sync. The mode events that arrive before the sync's
 * answer fill each Output, and confirmed() compares them with off_, the state last asked for.
 * Events are delivered only while the display's queue is dispatched: awaitConfirmation() does so
 * itself, at the end, and otherwise that is left to the display's user.
 */
#include "idle/wayland_output_power.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "wlr-output-power-management-unstable-v1-client-protocol.h"

namespace host::idle {
namespace {

// wl_output's name event came with version 4.
constexpr uint32_t outputVersion = 4;
// Measured once from the start of awaitConfirmation(), so all its wakeups share these two seconds.
constexpr std::chrono::seconds confirmationWait{2};

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

// libwayland picks the function by the event's position and aborts on a null one, so unused events
// need their empty functions, in the protocol's order. Only the name is kept; it replaces the
// placeholder set in global().
const wl_output_listener WaylandOutputPower::outputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {},
    [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    [](void*, wl_output*) {},
    [](void*, wl_output*, int32_t) {},
    [](void* data, wl_output*, const char* name) { static_cast<Output*>(data)->name = name; },
    [](void*, wl_output*, const char*) {},
};

const zwlr_output_power_v1_listener WaylandOutputPower::controlListener = {
    [](void* data, zwlr_output_power_v1*, uint32_t mode) {
      static_cast<Output*>(data)->mode = static_cast<Mode>(mode);
    },
    [](void* data, zwlr_output_power_v1*) {
      auto* output = static_cast<Output*>(data);
      // release() clears only the control, so this flag is what lets confirmed() still name the
      // output.
      output->refused = true;
      output->owner->release(*output);
    },
};

const wl_callback_listener WaylandOutputPower::syncListener = {
    [](void* data, wl_callback*, uint32_t) { static_cast<WaylandOutputPower*>(data)->confirmed(); },
};

bool WaylandOutputPower::global(wl_registry* registry, uint32_t name, const char* interface,
                                uint32_t version) {
  if (std::strcmp(interface, zwlr_output_power_manager_v1_interface.name) == 0) {
    // A second manager is not bound, but it still counts as handled.
    if (manager_ == nullptr) {
      manager_ = static_cast<zwlr_output_power_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_output_power_manager_v1_interface, 1));
    }
    return true;
  }
  if (std::strcmp(interface, wl_output_interface.name) != 0) return false;
  auto output = std::make_unique<Output>();
  output->owner = this;
  // Binding above the announced version is a protocol error. An output offered at version 3 is
  // bound at 3, sends no name event and keeps the placeholder below, such as "output 57".
  output->version = std::min(version, outputVersion);
  output->name = "output " + std::to_string(name);
  output->output = static_cast<wl_output*>(
      wl_registry_bind(registry, name, &wl_output_interface, output->version));
  // The listener keeps this raw pointer. Moving the unique_ptr into the map leaves the Output at
  // the same address.
  wl_output_add_listener(output->output, &outputListener, output.get());
  Output& added = *(outputs_[name] = std::move(output));
  // An output that comes while the others are off goes off too.
  if (off_) {
    control(added);
    // Still null when the manager has not been announced yet.
    if (added.control != nullptr) {
      zwlr_output_power_v1_set_mode(added.control, static_cast<uint32_t>(Mode::off));
    }
    askConfirmation();
  }
  return true;
}

// Called for any global that goes, so unknown names are ignored. The control is destroyed before
// the output it belongs to.
void WaylandOutputPower::globalRemove(uint32_t name) {
  const auto it = outputs_.find(name);
  if (it == outputs_.end()) return;
  release(*it->second);
  if (it->second->version >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(it->second->output);
  } else {
    wl_output_destroy(it->second->output);
  }
  outputs_.erase(it);
}

void WaylandOutputPower::control(Output& output) {
  if (manager_ == nullptr || output.control != nullptr) return;
  // A mode left from an earlier control could pass for a confirmation, so each new control starts
  // with none.
  output.mode.reset();
  output.refused = false;
  output.control = zwlr_output_power_manager_v1_get_output_power(manager_, output.output);
  zwlr_output_power_v1_add_listener(output.control, &controlListener, &output);
}

void WaylandOutputPower::release(Output& output) {
  if (output.control == nullptr) return;
  zwlr_output_power_v1_destroy(output.control);
  output.control = nullptr;
}

void WaylandOutputPower::setMode(Mode mode) {
  // Set before the requests go out, since confirmed() and global() take the wanted state from it.
  off_ = mode == Mode::off;
  for (auto& [name, output] : outputs_) {
    // An on needs no control where the off got none.
    if (off_) control(*output);
    if (output->control != nullptr) {
      zwlr_output_power_v1_set_mode(output->control, static_cast<uint32_t>(mode));
    }
  }
  askConfirmation();
  // Requests wait in the client's buffer until they are flushed.
  wl_display_flush(display_);
}

// Only the latest request's answer counts: an on that follows an off at once is what
// the outputs must show.
void WaylandOutputPower::askConfirmation() {
  if (sync_ != nullptr) wl_callback_destroy(sync_);
  sync_ = wl_display_sync(display_);
  wl_callback_add_listener(sync_, &syncListener, this);
}

void WaylandOutputPower::confirmed() {
  wl_callback_destroy(sync_);
  sync_ = nullptr;
  const Mode wanted = off_ ? Mode::off : Mode::on;
  std::vector<std::string> unchanged;
  std::vector<std::string> refused;
  for (auto& [name, output] : outputs_) {
    // Tested first, because a refused output has no control any more. Clearing the flag reports
    // each refusal once.
    if (output->refused) {
      refused.push_back(output->name);
      output->refused = false;
    } else if (output->control != nullptr && output->mode != wanted) {
      // An empty mode also differs from the wanted one, so silence counts as unconfirmed. After an
      // off where DP-1 reported off and HDMI-A-1 nothing, only HDMI-A-1 is listed.
      unchanged.push_back(output->name);
    }
    if (!off_) release(*output);
  }
  // Comes after the loop, so the controls are given up even when nobody listens.
  if (!say_) return;
  if (!refused.empty()) {
    say_("the compositor refused the power control of " + joined(refused) +
         " (another program may hold it)");
  }
  if (unchanged.empty()) return;
  say_(off_ ? "the compositor left " + joined(unchanged) + " on: it did not confirm powering down"
            : "the compositor did not confirm powering " + joined(unchanged) + " back on");
}

// A compositor that sees a client gone drops the requests it has not read yet: the
// outputs' last change must be answered before the display is disconnected. Bounded,
// so that a stalled compositor cannot keep the daemon from ending.
void WaylandOutputPower::awaitConfirmation() {
  const auto end = std::chrono::steady_clock::now() + confirmationWait;
  while (sync_ != nullptr) {
    // Reading can be prepared only once the queue is empty, so events already queued are
    // dispatched first.
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) return;
    }
    wl_display_flush(display_);
    // Rounded up: with 0.4 ms left poll gets 1, not a 0 that would end the wait early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      // A prepared read must be either carried out or cancelled.
      wl_display_cancel_read(display_);
      return;
    }
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) return;
  }
}

// The on and its answer come first, while the controls still exist. A sync still open after the
// wait is destroyed, so that its listener cannot reach a dead object.
WaylandOutputPower::~WaylandOutputPower() {
  if (off_) on();
  awaitConfirmation();
  if (sync_ != nullptr) wl_callback_destroy(sync_);
  while (!outputs_.empty()) globalRemove(outputs_.begin()->first);
  if (manager_ != nullptr) zwlr_output_power_manager_v1_destroy(manager_);
  wl_display_flush(display_);
}

}  // namespace host::idle
