// The system keyboard state table and the lock lights that follow it.
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "dormivue/host/lights.h"
#include "dormivue/inspect.h"
#include "dormivue/keyboard.h"
#include "dormivue/window.h"
#include "internal/faults.h"
#include "internal/journal.h"
#include "internal/reset.h"
#include "internal/scheduler.h"
#include "keyboard/simulated_backend.h"

namespace dv::keyboard {
namespace {

constexpr size_t tableSize = 256;
constexpr BYTE toggled = 0x01;
constexpr size_t timelineLength = 4096;

struct KeyboardState {
  std::mutex lock;
  std::array<BYTE, tableSize> systemTable{};
  SimulatedBackend simulated;
  std::unique_ptr<KeyboardBackend> chosen;
  // The lights as last read or written: what currentLights falls back on.
  LightState known;
  // The most recent sets only: a saver that blinks for days must not keep every one.
  std::deque<LightChange> timeline;

  KeyboardBackend& backend() { return chosen ? *chosen : simulated; }
};

KeyboardState& state() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new KeyboardState;
  return *instance;
}

LightState lightsOf(const BYTE* table) {
  return LightState{(table[VK_CAPSLOCK] & toggled) != 0, (table[VK_SCRLLOCK] & toggled) != 0,
                    (table[VK_NUMLOCK] & toggled) != 0};
}

void setToggle(BYTE* table, int key, bool on) {
  table[key] = static_cast<BYTE>(on ? table[key] | toggled : table[key] & ~toggled);
}

// The caller's table is left alone unless the backend tells the lights.
BOOL readTable(BYTE* table) {
  if (faults::takeFault(Fault::keyboardRead)) return FALSE;
  auto& s = state();
  std::lock_guard guard(s.lock);
  LightState lights;
  if (!s.backend().readLights(lights)) return FALSE;
  s.known = lights;
  std::memcpy(table, s.systemTable.data(), tableSize);
  setToggle(table, VK_CAPSLOCK, lights.caps);
  setToggle(table, VK_SCRLLOCK, lights.scroll);
  setToggle(table, VK_NUMLOCK, lights.num);
  return TRUE;
}

// The table is taken even when the lights refuse: a later read reports the lights as
// they really are. Only a set that reached the lights goes on the timeline.
BOOL setTable(const BYTE* table) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  std::memcpy(s.systemTable.data(), table, tableSize);
  const LightState lights = lightsOf(table);
  if (!s.backend().writeLights(lights)) return FALSE;
  s.known = lights;
  s.timeline.push_back(LightChange{sched::nowMicros(), lights});
  if (s.timeline.size() > timelineLength) s.timeline.pop_front();
  return TRUE;
}

void journalCall(BOOL set, const BYTE* table, BOOL result) {
  const LightState lights = table != nullptr ? lightsOf(table) : LightState{};
  journal::Line("WinSetKeyboardStateTable")
      .field("set", set != FALSE)
      .field("caps", static_cast<int32_t>(lights.caps))
      .field("scroll", static_cast<int32_t>(lights.scroll))
      .field("num", static_cast<int32_t>(lights.num))
      .field("result", result);
}

}  // namespace

void resetAll() {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.systemTable.fill(0);
  s.simulated.writeLights(LightState{});
  s.chosen.reset();
  s.known = LightState{};
  s.timeline.clear();
}

}  // namespace dv::keyboard

DV_EXTERN_C BOOL WinSetKeyboardStateTable(HWND desktop, PBYTE table, BOOL set) {
  dv::sched::enterCall("WinSetKeyboardStateTable");
  BOOL result = FALSE;
  if (desktop == HWND_DESKTOP && table != nullptr) {
    result = set ? dv::keyboard::setTable(table) : dv::keyboard::readTable(table);
  }
  dv::keyboard::journalCall(set, table, result);
  return result;
}

namespace dv {

void setKeyboardBackend(std::unique_ptr<KeyboardBackend> backend) {
  auto& s = keyboard::state();
  std::lock_guard guard(s.lock);
  s.chosen = std::move(backend);
}

std::string keyboardBackendName() {
  auto& s = keyboard::state();
  std::lock_guard guard(s.lock);
  return s.backend().name();
}

void setSimulatedLights(const LightState& lights) {
  auto& s = keyboard::state();
  std::lock_guard guard(s.lock);
  s.simulated.writeLights(lights);
  if (!s.chosen) s.known = lights;
  s.timeline.clear();
}

std::vector<LightChange> keyboardTimeline() {
  auto& s = keyboard::state();
  std::lock_guard guard(s.lock);
  return {s.timeline.begin(), s.timeline.end()};
}

LightState currentLights() {
  auto& s = keyboard::state();
  std::lock_guard guard(s.lock);
  LightState lights;
  if (s.backend().readLights(lights)) s.known = lights;
  return s.known;
}

}  // namespace dv
