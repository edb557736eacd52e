// XKB indicators. In the usual keymaps Scroll Lock can be lit directly, while Caps
// Lock and Num Lock are marked no-explicit and follow only their lock state. Such an
// indicator is driven either by clearing its map while the backend runs (the light
// alone; the map comes back with the light off, so that it follows its lock state
// again) or by locking its modifiers (put back on every exit).
#include "x11_lights.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <sstream>

#include "session/x11_connection.h"

namespace host::leds {
namespace {

// Reads, sets and puts back the three lock lights of an X display through XKB. openX11Lights
// connects and has saveState record the indicators, their maps and the locked modifiers; X11Lights
// then works from that record, which does not change afterwards. The first write calls prepare,
// which chooses how each light is driven, and restore undoes it through putBack. The same record
// goes through serialize into the state file, and restoreX11Lights parses it and calls the same
// putBack over a connection of its own, so a killed run is undone in the same way as a clean exit.
constexpr int lightCount = 3;
// In dv::LightState's order.
const char* const indicatorNames[lightCount] = {"Caps Lock", "Scroll Lock", "Num Lock"};

struct SavedLight {
  int index = -1;  // -1: the keymap has no such indicator
  XkbIndicatorMapRec map{};
  unsigned lockMask = 0;  // the real modifiers whose lock the light follows
};

// leds has one bit for each indicator index, locked one for each real modifier; the two masks
// cannot be compared with each other.
struct SavedX11 {
  std::string display;
  X11Method method = X11Method::lightsAlone;
  unsigned leds = 0;
  unsigned locked = 0;
  SavedLight lights[lightCount];
};

// False for a light the keymap lacks, so where this is true the index can be used as a subscript.
bool followsLockOnly(const SavedLight& light) {
  return light.index >= 0 && (light.map.flags & XkbIM_NoExplicit) != 0;
}

// Must keep the order of indicatorNames. It returns a reference, so the same function serves
// reading and setting.
bool& lightOf(dv::LightState& state, int n) {
  return n == 0 ? state.caps : n == 1 ? state.scroll : state.num;
}

// ---- connection and state ---------------------------------------------------------
x11::DisplayHandle openDisplay(const char* name, std::string& error) {
  int event = 0, base = 0, reason = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  x11::failRequestsToAGoneServer();
  Display* display = XkbOpenDisplay(name, &event, &base, &major, &minor, &reason);
  if (display != nullptr) return x11::adoptDisplay(display);
  // XDisplayName(nullptr) gives the value of DISPLAY, or an empty string when it is not set, which
  // the default case below tells apart.
  const std::string shown = name != nullptr ? name : (XDisplayName(nullptr));
  switch (reason) {
    case XkbOD_NonXkbServer:
      error = "display " + shown + " has no keyboard extension";
      break;
    case XkbOD_BadServerVersion:
    case XkbOD_BadLibraryVersion:
      error = "display " + shown + " speaks another keyboard extension version";
      break;
    default:
      error =
          shown.empty() ? "no X display (DISPLAY is not set)" : "cannot open X display " + shown;
  }
  return nullptr;
}

bool readIndicators(Display* display, unsigned& leds) {
  return XkbGetIndicatorState(display, XkbUseCoreKbd, &leds) == Success;
}

bool readLocked(Display* display, unsigned& locked) {
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  locked = state.locked_mods;
  return true;
}

// An indicator map can name its modifiers as real ones, virtual ones or both, while locking works
// on real ones. If real_mods is 0 and the virtual modifier is bound to Mod2, the result is 0x10.
// Without a keymap only real_mods count.
unsigned realModsOf(XkbDescPtr keymap, const XkbIndicatorMapRec& map) {
  unsigned real = map.mods.real_mods;
  unsigned fromVirtual = 0;
  if (keymap != nullptr && XkbVirtualModsToReal(keymap, map.mods.vmods, &fromVirtual)) {
    real |= fromVirtual;
  }
  return real;
}

bool saveState(Display* display, X11Method method, SavedX11& saved, std::string& error) {
  // The name the connection was opened with, not the caller's argument, which may be null; the
  // state file and openAgain need a name that can be opened later.
  saved.display = DisplayString(display);
  saved.method = method;
  XkbDescPtr keymap = XkbGetMap(display, XkbVirtualModsMask, XkbUseCoreKbd);
  for (int n = 0; n < lightCount; ++n) {
    SavedLight& light = saved.lights[n];
    const Atom name = XInternAtom(display, indicatorNames[n], False);
    Bool on = False, realized = False;
    if (!XkbGetNamedIndicator(display, name, &light.index, &on, &light.map, &realized)) {
      // The failed call may have filled in part of the light, so it goes back to index -1, which
      // later steps skip.
      light = SavedLight{};
      continue;
    }
    light.lockMask = realModsOf(keymap, light.map);
  }
  if (keymap != nullptr) XkbFreeKeyboard(keymap, 0, True);
  if (!readIndicators(display, saved.leds) || !readLocked(display, saved.locked)) {
    error = "cannot read the keyboard state of display " + saved.display;
    return false;
  }
  return x11::syncClean(display);
}

// Sets the maps of the given indicators; the rest of the keymap's maps are kept.
bool setIndicatorMaps(Display* display, const XkbIndicatorMapRec* maps[lightCount],
                      const SavedX11& saved) {
  // Fetches the keymap frame and then all indicator maps, so that the chosen ones can be replaced
  // in place. A non-null entry in maps needs a light with an index of 0 or more, since the index
  // is both subscript and bit number. With no entries nothing is sent.
  XkbDescPtr keymap = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keymap == nullptr) return false;
  bool ok = XkbGetIndicatorMap(display, XkbAllIndicatorsMask, keymap) == Success;
  unsigned which = 0;
  for (int n = 0; ok && n < lightCount; ++n) {
    if (maps[n] == nullptr) continue;
    keymap->indicators->maps[saved.lights[n].index] = *maps[n];
    which |= 1u << saved.lights[n].index;
  }
  if (ok && which != 0) ok = XkbSetIndicatorMap(display, which, keymap);
  XkbFreeKeyboard(keymap, 0, True);
  return ok;
}

void setIndicator(Display* display, int n, bool on) {
  // Changes only whether the indicator is on: no map is created and none is passed.
  XkbSetNamedIndicator(display, XInternAtom(display, indicatorNames[n], False), True,
                       on ? True : False, False, nullptr);
}

unsigned lockMaskOf(const SavedX11& saved) {
  unsigned mask = 0;
  for (const SavedLight& light : saved.lights) {
    // Lights that can be set directly are left out, so their modifiers are never locked or
    // unlocked here.
    if (followsLockOnly(light)) mask |= light.lockMask;
  }
  return mask;
}

// Undoes either method from the saved record alone, so it does not need to know how far the run
// had come. It reads the state back at the end, since requests that went through do not prove that
// the lights show what was saved.
bool putBack(Display* display, const SavedX11& saved, std::string& message) {
  const XkbIndicatorMapRec* maps[lightCount] = {};
  for (int n = 0; n < lightCount; ++n) {
    if (!followsLockOnly(saved.lights[n])) continue;
    // Off first: a light that is on when its map comes back would stay on.
    if (saved.method == X11Method::lightsAlone) setIndicator(display, n, false);
    maps[n] = &saved.lights[n].map;
  }
  bool ok = setIndicatorMaps(display, maps, saved);
  if (saved.method == X11Method::lockState) {
    const unsigned mask = lockMaskOf(saved);
    // Only the bits in mask are affected: with mask 0x12 and saved.locked 0x03, the call locks
    // 0x02, unlocks 0x10 and leaves 0x01 alone.
    if (mask != 0) XkbLockModifiers(display, XkbUseCoreKbd, mask, saved.locked & mask);
  }
  for (int n = 0; n < lightCount; ++n) {
    const SavedLight& light = saved.lights[n];
    if (light.index >= 0 && !followsLockOnly(light)) {
      setIndicator(display, n, (saved.leds >> light.index) & 1u);
    }
  }
  ok = x11::syncClean(display) && ok;
  unsigned leds = 0, locked = 0;
  if (!ok || !readIndicators(display, leds) || !readLocked(display, locked)) {
    message = "the keyboard lights of display " + saved.display + " could not be put back";
    return false;
  }
  // A lock key pressed while the saver ran changes what its light must show.
  if (locked == saved.locked && leds != saved.leds) {
    std::ostringstream text;
    text << "the keyboard lights of display " << saved.display << " show 0x" << std::hex << leds
         << " instead of 0x" << saved.leds;
    message = text.str();
    return false;
  }
  return true;
}

// ---- the state file's form ---------------------------------------------------------
const char* methodName(X11Method method) {
  return method == X11Method::lockState ? "lockState" : "lightsAlone";
}

std::string serialize(const SavedX11& saved) {
  std::ostringstream out;
  out << "backend x11\n"
      << "display " << saved.display << "\n"
      << "method " << methodName(saved.method) << "\n"
      << "leds " << saved.leds << "\n"
      << "locked " << saved.locked << "\n";
  for (int n = 0; n < lightCount; ++n) {
    const SavedLight& l = saved.lights[n];
    // The narrow fields are widened to unsigned because a stream would write an unsigned char as a
    // character, not a number. The order must match the one parseLight reads.
    out << "light " << n << ' ' << l.index << ' ' << unsigned{l.map.flags} << ' '
        << unsigned{l.map.which_groups} << ' ' << unsigned{l.map.groups} << ' '
        << unsigned{l.map.which_mods} << ' ' << unsigned{l.map.mods.mask} << ' '
        << unsigned{l.map.mods.real_mods} << ' ' << unsigned{l.map.mods.vmods} << ' ' << l.map.ctrls
        << ' ' << l.lockMask << "\n";
  }
  return out.str();
}

// For an unsigned T, ~T{} cast back to T is its largest value: for unsigned char 255 passes and
// 256 is refused rather than cut down to 0.
template <class T>
bool narrow(unsigned long value, T& out) {
  if (value > static_cast<unsigned long>(static_cast<T>(~T{}))) return false;
  out = static_cast<T>(value);
  return true;
}

bool parseLight(std::istringstream& in, SavedX11& saved) {
  int n = -1;
  SavedLight l;
  unsigned long f[9] = {};
  in >> n >> l.index;
  for (unsigned long& v : f) in >> v;
  // The index is used later as an array subscript and a shift count, so a value from the file must
  // be in range; -1 stays allowed for a light the keymap lacked.
  if (!in || n < 0 || n >= lightCount || l.index < -1 || l.index >= XkbNumIndicators) return false;
  XkbIndicatorMapRec& m = l.map;
  if (!narrow(f[0], m.flags) || !narrow(f[1], m.which_groups) || !narrow(f[2], m.groups) ||
      !narrow(f[3], m.which_mods) || !narrow(f[4], m.mods.mask) ||
      !narrow(f[5], m.mods.real_mods) || !narrow(f[6], m.mods.vmods) || !narrow(f[7], m.ctrls) ||
      !narrow(f[8], l.lockMask)) {
    return false;
  }
  saved.lights[n] = l;
  return true;
}

// Unknown keys and unreadable values refuse the whole text. found gathers one bit for each kind of
// line.
bool parse(const std::string& text, SavedX11& saved) {
  std::istringstream lines(text);
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key.empty() || key == "backend") continue;
    if (key == "display") {
      in >> saved.display;
      found |= 1;
    } else if (key == "method") {
      std::string name;
      in >> name;
      if (name != "lightsAlone" && name != "lockState") return false;
      saved.method = name == "lockState" ? X11Method::lockState : X11Method::lightsAlone;
      found |= 2;
    } else if (key == "leds") {
      in >> saved.leds;
      found |= 4;
    } else if (key == "locked") {
      in >> saved.locked;
      found |= 8;
    } else if (key == "light") {
      if (!parseLight(in, saved)) return false;
      found |= 16;
    } else {
      return false;
    }
    if (in.fail()) return false;
  }
  // 1 + 2 + 4 + 8 + 16 = 31: each kind of line was there at least once. A light without a line of
  // its own keeps index -1 and is left alone.
  return found == 31 && !saved.display.empty();
}

// ---- the backend ---------------------------------------------------------------------
enum class Drive { none, direct, lockState };

// Holds one connection and the state found on it. lock_ guards reading, writing and restoring
// against each other. The stages run one way: opened, prepared by the first write, restored; after
// that writes are refused while reads still work.
class X11Lights final : public RealLights {
 public:
  X11Lights(x11::DisplayHandle display, const SavedX11& saved)
      : connection_(std::move(display)), display_(connection_.get()), saved_(saved) {}
  ~X11Lights() override {
    std::string message;
    restore(message);
  }

  const char* name() const override { return "x11"; }

  bool readLights(dv::LightState& out) override {
    std::lock_guard guard(lock_);
    unsigned leds = 0;
    if (x11::connectionLost(display_) || !readIndicators(display_, leds)) return false;
    for (int n = 0; n < lightCount; ++n) {
      const int index = saved_.lights[n].index;
      lightOf(out, n) = index >= 0 && ((leds >> index) & 1u) != 0;
    }
    return true;
  }

  bool writeLights(const dv::LightState& lights) override {
    std::lock_guard guard(lock_);
    if (restored_ || x11::connectionLost(display_) || !prepare()) return false;
    dv::LightState wanted = lights;
    unsigned lockAffect = 0, lockValues = 0;
    for (int n = 0; n < lightCount; ++n) {
      const bool on = lightOf(wanted, n);
      if (drives_[n] == Drive::direct) setIndicator(display_, n, on);
      if (drives_[n] == Drive::lockState) {
        // Both masks are gathered first and sent in one request. With Caps Lock on 0x02 and Num
        // Lock on 0x10, Caps lit and Num dark give affect 0x12 and values 0x02, which also unlocks
        // Num Lock.
        lockAffect |= saved_.lights[n].lockMask;
        if (on) lockValues |= saved_.lights[n].lockMask;
      }
    }
    if (lockAffect != 0) XkbLockModifiers(display_, XkbUseCoreKbd, lockAffect, lockValues);
    return x11::syncClean(display_);
  }

  bool restore(std::string& message) override {
    std::lock_guard guard(lock_);
    if (restored_) return restoredClean_;
    // Set before the work, so the destructor's call after an explicit restore only repeats the
    // result and sends nothing.
    restored_ = true;
    if (prepared_ && x11::connectionLost(display_)) {
      message = "the X server went away before the keyboard lights were put back";
      restoredClean_ = false;
      return false;
    }
    // Without a write nothing was changed, so there is nothing to put back and the answer is true.
    restoredClean_ = !prepared_ || putBack(display_, saved_, message);
    return restoredClean_;
  }

  std::string savedState() const override { return serialize(saved_); }
  std::string keyboard() const override { return keyboardOfDisplay(saved_.display); }
  std::unique_ptr<RealLights> openAgain(std::string& error) const override {
    return openX11Lights(saved_.display.c_str(), saved_.method, error);
  }

 private:
  // Changes nothing until the first write: the state file is on disk by then.
  bool prepare() {
    if (prepared_) return true;
    // Set before the requests: if they fail halfway, restore still runs putBack.
    prepared_ = true;
    const XkbIndicatorMapRec empty{};
    const XkbIndicatorMapRec* maps[lightCount] = {};
    for (int n = 0; n < lightCount; ++n) {
      const SavedLight& light = saved_.lights[n];
      if (light.index < 0) continue;
      if (!followsLockOnly(light)) {
        drives_[n] = Drive::direct;
      } else if (saved_.method == X11Method::lightsAlone) {
        drives_[n] = Drive::direct;
        // An empty map has no XkbIM_NoExplicit flag and follows no modifiers, so the light obeys
        // setIndicator and lock keys no longer move it.
        maps[n] = &empty;
      } else if (light.lockMask != 0) {
        // A light whose map gives no real modifiers stays at Drive::none, and writes pass over it.
        drives_[n] = Drive::lockState;
      }
    }
    return setIndicatorMaps(display_, maps, saved_) && x11::syncClean(display_);
  }

  std::mutex lock_;
  const x11::DisplayHandle connection_;
  // Declared after connection_, because it is initialised from it.
  Display* const display_;
  const SavedX11 saved_;
  Drive drives_[lightCount] = {};
  bool prepared_ = false;
  bool restored_ = false;
  bool restoredClean_ = true;
};

}  // namespace

// Leaves out the screen number, since screens of one display share the keyboard: :0 and :0.1 both
// give x11-0, as does unix:0, while box:10.0 gives x11-box-10.
std::string keyboardOfDisplay(const std::string& displayName) {
  const auto nameSafe = [](std::string text) {
    for (char& c : text) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    }
    return text;
  };
  const size_t colon = displayName.rfind(':');
  const size_t digits =
      colon == std::string::npos ? 0 : displayName.find_first_not_of("0123456789", colon + 1);
  const size_t end = digits == std::string::npos ? displayName.size() : digits;
  // No colon, no digits after it, or something other than a dot after the digits: the whole name
  // is then used, with unsuitable characters turned into underscores.
  if (colon == std::string::npos || end == colon + 1 ||
      (end != displayName.size() && displayName[end] != '.')) {
    return "x11-" + nameSafe(displayName);
  }
  const std::string host = displayName.substr(0, colon);
  const std::string number = displayName.substr(colon + 1, end - colon - 1);
  if (host.empty() || host == "unix") return "x11-" + number;
  return "x11-" + nameSafe(host) + "-" + number;
}

std::unique_ptr<RealLights> openX11Lights(const char* displayName, X11Method method,
                                          std::string& error) {
  x11::DisplayHandle display = openDisplay(displayName, error);
  if (!display) return nullptr;
  SavedX11 saved;
  if (!saveState(display.get(), method, saved, error)) {
    if (error.empty()) error = "cannot read the keyboard lights of display " + saved.display;
    return nullptr;
  }
  return std::make_unique<X11Lights>(std::move(display), saved);
}

bool restoreX11Lights(const std::string& savedState, std::string& message) {
  SavedX11 saved;
  // The text is parsed in full before the display is opened, so a damaged file changes no light.
  if (!parse(savedState, saved)) {
    message = "the saved keyboard lights state is damaged";
    return false;
  }
  std::string error;
  const x11::DisplayHandle display = openDisplay(saved.display.c_str(), error);
  if (!display) {
    message = error;
    return false;
  }
  return putBack(display.get(), saved, message);
}

}  // namespace host::leds
