// The files that let only one process drive a keyboard's real lights and that keep the
// state those lights had, so that it can be put back after a crash. Each keyboard (an X
// display's, a text console's) has a lock and a state file of its own, so that savers
// on two displays never meet.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace host::leds {

// Where the files lie: $XDG_RUNTIME_DIR, else a folder of the user's own,
// $XDG_STATE_HOME/dormivue or ~/.local/state/dormivue (made 0700 when missing). Never a
// shared folder such as /tmp, where another user could lay a file of the same name
// first. None, with the reason in error, when the folder is missing and cannot be made,
// or is not the user's alone.
std::optional<std::string> lightsFolder(std::string& error);

// One keyboard's files in the folder: dormivue-leds-KEYBOARD.lock and .state.
struct LightsFiles {
  std::string folder;
  std::string keyboard;  // as RealLights::keyboard() names it
  std::string lockPath() const;
  std::string statePath() const;
};

// The keyboards whose state file a killed run left in the folder.
std::vector<std::string> keyboardsWithStateFiles(const std::string& folder);

// An exclusive, non-blocking flock on a keyboard's lock file, held while the object
// lives. The kernel lets go of it when the process dies, however it dies.
class LightsLock {
 public:
  explicit LightsLock(LightsFiles files) : files_(std::move(files)) {}
  LightsLock(const LightsLock&) = delete;
  LightsLock& operator=(const LightsLock&) = delete;
  ~LightsLock();

  enum class Result { taken, heldElsewhere, failed };
  Result take(std::string& error);
  // As take, trying again while another process holds the lock, for up to `wait`.
  Result takeWithin(std::chrono::milliseconds wait, std::string& error);
  bool held() const { return fd_ >= 0; }

 private:
  LightsFiles files_;
  int fd_ = -1;
};

// Replaces the state file whole (written aside, then renamed), mode 0600.
bool writeStateFile(const LightsFiles& files, const std::string& text, std::string& error);
// False with an empty error when there is no state file. Anything but a regular file of
// the user's (a FIFO, a device, a link) is refused without waiting on it.
bool readStateFile(const LightsFiles& files, std::string& text, std::string& error);
void removeStateFile(const LightsFiles& files);

}  // namespace host::leds
