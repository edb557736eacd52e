// The platform's lines for the user (a damaged profile, say), printed as
// "dormivue: ..." as they come, or held while the host does something whose outcome it
// reports in a line of its own.
#pragma once

#include <string>
#include <vector>

namespace host {

void showPlatformMessages();

// While it lives, the platform's lines wait; at its end they are printed, unless the
// host's own line has said what they would. One at a time.
class HeldPlatformMessages {
 public:
  HeldPlatformMessages();
  ~HeldPlatformMessages();
  HeldPlatformMessages(const HeldPlatformMessages&) = delete;
  HeldPlatformMessages& operator=(const HeldPlatformMessages&) = delete;

  // The held lines are left out: the host's line stands for them.
  void drop();
};

}  // namespace host
