// A keyboard backend that drives lights a person sees, and must give them back.
#pragma once

#include <memory>
#include <string>

#include "dormivue/host/lights.h"

namespace host::leds {

class RealLights : public dv::KeyboardBackend {
 public:
  // Puts back the state found when the backend was opened: the lights and any lock
  // state that had to change with them. False, with a message, if it did not come back.
  virtual bool restore(std::string& message) = 0;
  // The state found at open, in the form the state file keeps.
  virtual std::string savedState() const = 0;
  // The keyboard whose lights these are, as a file name may hold it: "x11-0" for the
  // display :0, "console-tty3" for /dev/tty3.
  virtual std::string keyboard() const = 0;
  // A backend of the same keyboard, with the state found now.
  virtual std::unique_ptr<RealLights> openAgain(std::string& error) const = 0;
};

}  // namespace host::leds
