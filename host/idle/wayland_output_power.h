// The outputs' power through zwlr_output_power_manager_v1: every output of the display
// powered down together and back on. The compositor confirms each change with a mode
// event; an output it has not confirmed by its answer to a sync sent after the requests
// (wlroots compositors apply set_mode as they read it) was left as it was, and one line
// names it. The controls are held only from an off until the on is confirmed, so that
// another program can take them in between.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "idle/idle_source.h"

struct zwlr_output_power_manager_v1;
struct zwlr_output_power_v1;
struct zwlr_output_power_v1_listener;

namespace host::idle {

class WaylandOutputPower : public OutputPower {
 public:
  using Say = std::function<void(const std::string&)>;

  explicit WaylandOutputPower(wl_display* display) : display_(display) {}
  // Outputs left off come back on; before the display is disconnected.
  ~WaylandOutputPower() override;
  WaylandOutputPower(const WaylandOutputPower&) = delete;
  WaylandOutputPower& operator=(const WaylandOutputPower&) = delete;

  // A registry global: the manager or an output is bound and true returned; any other
  // interface is left to the caller.
  bool global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void globalRemove(uint32_t name);
  bool offered() const { return manager_ != nullptr; }
  // Where the lines about outputs the compositor did not change go.
  void reportTo(Say say) { say_ = std::move(say); }

  void off() override { setMode(Mode::off); }
  void on() override { setMode(Mode::on); }

 private:
  enum class Mode : uint32_t { off = 0, on = 1 };  // the protocol's values
  struct Output {
    WaylandOutputPower* owner = nullptr;
    wl_output* output = nullptr;
    uint32_t version = 1;
    std::string name;
    zwlr_output_power_v1* control = nullptr;
    std::optional<Mode> mode;  // as the compositor last reported it
    bool refused = false;      // the compositor ended the control: not ours
  };

  void setMode(Mode mode);
  void control(Output& output);
  void askConfirmation();
  void confirmed();
  void awaitConfirmation();
  void release(Output& output);

  static const wl_output_listener outputListener;
  static const zwlr_output_power_v1_listener controlListener;
  static const wl_callback_listener syncListener;

  wl_display* display_;
  zwlr_output_power_manager_v1* manager_ = nullptr;
  std::map<uint32_t, std::unique_ptr<Output>> outputs_;  // by registry name
  bool off_ = false;
  wl_callback* sync_ = nullptr;
  Say say_;
};

}  // namespace host::idle
