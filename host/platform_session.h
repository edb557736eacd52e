// The host thread's anchor block and message queue, as any saver host sets them up
// before it loads a module.
#pragma once

#include <string>

#include "dormivue/platform.h"

namespace host {

class PlatformSession {
 public:
  PlatformSession() = default;
  ~PlatformSession();
  PlatformSession(const PlatformSession&) = delete;
  PlatformSession& operator=(const PlatformSession&) = delete;

  bool open(std::string& error);
  HAB anchorBlock() const { return anchorBlock_; }

 private:
  HAB anchorBlock_ = 0;
  HMQ messageQueue_ = 0;
};

}  // namespace host
