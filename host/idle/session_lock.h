// One `idle` a session: an exclusive flock on dormivue-idle.lock in the session's
// private folder (the one the keyboard lights' files lie in: $XDG_RUNTIME_DIR, else a
// 0700 folder of the user's own), which also holds the holder's process id so that a
// second one can name it. The kernel lets go of the lock when the process dies, however
// it dies.
#pragma once

#include <sys/types.h>
#include <string>

namespace host::idle {

// FOLDER/dormivue-idle.lock.
std::string idleLockPath(const std::string& folder);

class SessionLock {
 public:
  SessionLock() = default;
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  enum class Result { taken, heldElsewhere, failed };
  // heldElsewhere: `holder` is the other process's id (0 when it has not written it
  // yet); failed: `error` says why.
  Result take(const std::string& path, pid_t& holder, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace host::idle
