// Where the lock lights go: the host's choice of keyboard backend.
//
// A keyboard's real lights (an X display's, a text console's) are driven by one
// process at a time. A backend reads them from the start, but takes them only when the
// module first sets them: then it takes an exclusive flock on that keyboard's lock
// file in the lights folder (lights_files.h), and holds it while the backend lives; a
// module that never sets the lights never takes them from another. Before it changes a
// light it writes the state it found to the keyboard's state file; a clean restore
// removes that file. A run that was killed leaves the file behind, and the state comes
// back with restoreSavedLights (`dormivue leds --restore`), or by itself the next time
// that keyboard's lights are taken.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "dormivue/host/lights.h"

namespace host::leds {

// kind: "simulated", "x11" (the display's Caps, Scroll and Num Lock lights, the lock
// state left alone), "console" (the user's own text console) or "auto" (x11 where
// DISPLAY is set, else the console).
//
// Returns the backend to pass to dv::setKeyboardBackend, or null: the caller keeps
// the simulated lights. When real lights were asked for and cannot be read (no
// display, a Wayland session, the virtual clock, an unknown kind), notice holds one
// line saying so, for the caller to show once; it is empty otherwise. "auto" under the
// virtual clock quietly means simulated.
//
// What is found only when the module first sets the lights (another process driving
// them, a killed run's state that does not come back, a state file that cannot be
// written) makes the backend go on with simulated lights, and is told once through
// lateNotice, on the thread that set them.
//
// lockWait: how long a lock that another process holds is waited for before the
// simulated lights take over; a previous saver may still be putting its lights back.
//
// The backend puts the lights back when it is destroyed: after SAVER_STOP, call
// dv::setKeyboardBackend(nullptr) (on every way out, signals included).
using LightsNotice = std::function<void(const std::string& line)>;
std::unique_ptr<dv::KeyboardBackend> openLights(const std::string& kind, bool virtualClock,
                                                std::string& notice, LightsNotice lateNotice,
                                                std::chrono::milliseconds lockWait = {});

// Puts back the state that killed runs left in the state files, every keyboard's.
// True when every state came back or nothing was left to put back; false otherwise
// (each file that did not come back is kept for another try). message: one line for
// the user.
bool restoreSavedLights(std::string& message);

// The real lights as they are now, read through the backend that "auto" chooses,
// without changing them. False with a message when they cannot be read (no display
// and no console of one's own, or another process drives them).
struct LightsReading {
  std::string backend;
  dv::LightState lights;
  bool stateLeft = false;  // a killed run's state waits for restoreSavedLights
};
bool readRealLights(LightsReading& reading, std::string& message);

}  // namespace host::leds
