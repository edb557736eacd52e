// The host's side of the platform: set the clock, the screen and the desktop up, take
// what the modules drew, choose the keyboard lights, journal, sound and message sinks,
// read the profile, find modules and their resources. None of these calls costs
// virtual time, and none is a switch point of the virtual scheduler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dormivue/module.h"
#include "dormivue/types.h"

namespace dv {

// ---- clock -------------------------------------------------------------------
enum class ClockMode { real, virtualTime };

// Mode switches are allowed only while the caller is the only registered platform
// thread; they return false otherwise.
DV_API bool setClockMode(ClockMode mode);
DV_API ClockMode clockMode();
DV_API void setVirtualStartTime(uint32_t milliseconds);  // WinGetCurrentTime at t = 0
DV_API uint64_t elapsedMicros();  // since the clock started (virtual or real)

// ---- screen ------------------------------------------------------------------
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, row 0 at the top
};

DV_API bool setScreenSize(int32_t width, int32_t height);  // also repaints the desktop
DV_API int32_t screenWidth();
DV_API int32_t screenHeight();
// The picture that lies under every window; scaled to fill the screen, centred.
DV_API void setDesktopPicture(const Picture& picture, const std::string& name);
DV_API void setDesktopPicture(Picture&& picture, const std::string& name);
// Frees the desktop picture once it is on the screen (a long run needs no second
// full-screen copy); a later repaint (resize, reset) paints the built-in desktop.
DV_API void releaseDesktopPicture();
DV_API void useBuiltinDesktop();
// The RGB value (0x00RRGGBB) of a colour index of the default colour table
// (CLR_WHITE .. CLR_PALEGRAY); nothing for any other index.
DV_API std::optional<uint32_t> defaultColourOf(LONG index);
// Copies the screen top row first, as pictures are stored.
DV_API void copyScreen(Picture& out);
// Copies the rectangle top row first: out[0] is its top-left pel and outStride counts
// pixels. Pels of the rectangle that lie off the screen are left as they are in out.
DV_API void copyScreenRect(const RECTL& rect, uint32_t* out, size_t outStride);
struct ScreenCopy {
  RECTL rect;
  uint32_t* out;
  // Set: where every pel of the rectangle on the screen is black, nothing is copied and
  // leftOut is set (for a target that is known to be black there already).
  bool unlessBlack = false;
  bool leftOut = false;
};
// Each copy as copyScreenRect makes it, all of them under one hold of the screen's lock:
// a lock taken for each of hundreds of small runs would pull it away from the drawing
// thread as often.
DV_API void copyScreenRects(std::vector<ScreenCopy>& copies, size_t outStride);
// A presentation space on the whole screen, tied to no window: for tools and tests.
DV_API HPS openScreenPresentationSpace();
DV_API void closeScreenPresentationSpace(HPS hps);
// What changed since the last call (platform coordinates, clipped to the screen): the
// runs of changed 4 x 4 tiles of each tile row, a run joined to the same run below.
DV_API std::vector<RECTL> takeDirtyRects();
// Called on the drawing thread when a drawing changes a screen that was unchanged since
// the last takeDirtyRects, so that a presenter can wait instead of polling. It must not
// block or call the platform; null switches it off.
DV_API void setScreenChangeNotifier(std::function<void()> notify);

// ---- keyboard lights --------------------------------------------------------
struct LightState {
  bool caps = false;
  bool scroll = false;
  bool num = false;
};
struct LightChange {
  uint64_t micros = 0;  // platform clock
  LightState lights;
};

// Where the lock lights go. The simulated backend is always there.
class KeyboardBackend {
 public:
  virtual ~KeyboardBackend() = default;
  virtual const char* name() const = 0;
  virtual bool readLights(LightState& out) = 0;
  virtual bool writeLights(const LightState& lights) = 0;
};
DV_API void setKeyboardBackend(std::unique_ptr<KeyboardBackend> backend);  // null: simulated
// One entry for every set that reached the backend, whether or not it changed a light
// (a set with the lights as they were shows as an entry equal to the one before); the
// most recent 4,096 sets.
DV_API std::vector<LightChange> keyboardTimeline();
DV_API LightState currentLights();  // the backend's, else the last known

// ---- journal -----------------------------------------------------------------
struct JournalHeader {
  std::string module;
  std::string settingsHex;
  bool pacing = false;
};
// Writes the header line; from then on every journalled call appends a line.
DV_API bool openJournal(const std::string& path, const JournalHeader& header, std::string& error);
// False when a write or the close failed (a full disk, say); `error` says why.
DV_API bool closeJournal(std::string* error = nullptr);
DV_API bool journalOpen();

// ---- sound and alarms ----------------------------------------------------------
// Called for DosBeep and WinAlarm where a host has a sound device; the call's
// timing is kept by the platform whatever the sink does.
DV_API void setToneSink(std::function<void(uint32_t frequency, uint32_t milliseconds)> sink);

// ---- messages ----------------------------------------------------------------
// Where the platform reports a problem that the user should hear of (a damaged
// profile file, say): one line, without the program's name in front. The sink may be
// called from any platform thread, with platform locks held: it must not call the
// platform. Without a sink, problems are not shown.
DV_API void setMessageSink(std::function<void(const std::string& message)> sink);

// ---- profile -----------------------------------------------------------------
// The profile file in use: the one given to setProfilePath, else USER_INI, else
// $XDG_CONFIG_HOME/dormivue/user-profile.db, else ~/.config/dormivue/user-profile.db.
DV_API std::string profilePath();
// Closes the open database; the next call opens this file (empty: the default again).
DV_API void setProfilePath(const std::string& path);
// True while the last read of that entry failed for another reason than its absence
// (the file locked by another program, say); writes of it are refused meanwhile.
DV_API bool profileReadFailed(const std::string& app, const std::string& key);
// Ends the waits for another program's lock on the profile, now and from then on.
// Safe from any thread, a signal watcher's too.
DV_API void cancelProfileWaits();
// Closes the profile's connection now (the next use opens it again), for a process
// that is about to end without running its exit handlers (by a signal).
DV_API void closeProfile();
struct ProfileEntry {
  std::string app;
  std::string key;
  std::vector<uint8_t> data;
};
// Every entry of app (of all applications when app is empty), ordered by application and
// key; false with the problem in error when the profile cannot be read.
DV_API bool listProfile(const std::string& app, std::vector<ProfileEntry>& out, std::string& error);

// ---- loader ------------------------------------------------------------------
// Folders searched for NAME.so, in order: DORMIVUE_MODULE_PATH, the build tree's
// module folders (when running from it), the install folder.
DV_API std::vector<std::string> modulePath();
DV_API void setBuildTreeModuleDirs(const std::vector<std::string>& dirs);
DV_API std::string moduleFileName(HMODULE module);
DV_API std::string loaderError();  // why the last DosLoadModule failed
// A loaded module's dialog template; null when the module or the template is missing.
// It stays valid while the module stays loaded.
DV_API const DvDialog* findModuleDialog(HMODULE module, ULONG id);
// A loaded module's settings table; null when the module is missing or keeps no
// record. It stays valid while the module stays loaded.
DV_API const DvSettingsTable* findModuleSettings(HMODULE module);

}  // namespace dv
