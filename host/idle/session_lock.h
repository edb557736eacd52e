// One `idle` a session: an exclusive flock on $XDG_RUNTIME_DIR/dormivue-idle.lock,
// which also holds the holder's process id so that a second one can name it. The
// kernel lets go of the lock when the process dies, however it dies.
#pragma once

#include <sys/types.h>
#include <string>

namespace host::idle {

// $XDG_RUNTIME_DIR/dormivue-idle.lock, else /tmp/dormivue-idle-UID.lock.
std::string idleLockPath();

class SessionLock {
 public:
  SessionLock() = default;
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  enum class Result { taken, heldElsewhere, failed };
  // heldElsewhere: `holder` is the other process's id (0 when it has not written it
  // yet); failed: `error` says why.
  Result take(pid_t& holder, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace host::idle
