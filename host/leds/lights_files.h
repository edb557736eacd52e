// The files that let only one process drive the real lights and that keep the state
// those lights had, so that it can be put back after a crash.
#pragma once

#include <chrono>
#include <string>

namespace host::leds {

// $XDG_RUNTIME_DIR/dormivue-leds.lock, else /tmp/dormivue-leds-UID.lock.
std::string lockFilePath();
// $XDG_RUNTIME_DIR/dormivue-leds.state, else /tmp/dormivue-leds-UID.state.
std::string stateFilePath();

// An exclusive, non-blocking flock on the lock file, held while the object lives.
// The kernel lets go of it when the process dies, however it dies.
class LightsLock {
 public:
  LightsLock() = default;
  LightsLock(const LightsLock&) = delete;
  LightsLock& operator=(const LightsLock&) = delete;
  ~LightsLock();

  enum class Result { taken, heldElsewhere, failed };
  Result take(std::string& error);
  // As take, trying again while another process holds the lock, for up to `wait`.
  Result takeWithin(std::chrono::milliseconds wait, std::string& error);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Replaces the state file whole (written aside, then renamed), mode 0600.
bool writeStateFile(const std::string& text, std::string& error);
// False with an empty error when there is no state file.
bool readStateFile(std::string& text, std::string& error);
void removeStateFile();

}  // namespace host::leds
