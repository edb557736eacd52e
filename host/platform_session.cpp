/*
 * Starts the window services, then creates the message queue, which needs the anchor block. The
 * destructor undoes both in reverse order and skips whatever open() did not get.
 */
#include "platform_session.h"

namespace host {

bool PlatformSession::open(std::string& error) {
  anchorBlock_ = WinInitialize(0);
  if (anchorBlock_ == 0) {
    error = "the window services did not start (WinInitialize failed)";
    return false;
  }
  messageQueue_ = WinCreateMsgQueue(anchorBlock_, 0);
  if (messageQueue_ == 0) {
    error = "the host thread got no message queue (WinCreateMsgQueue failed)";
    return false;
  }
  return true;
}

PlatformSession::~PlatformSession() {
  if (messageQueue_ != 0) WinDestroyMsgQueue(messageQueue_);
  if (anchorBlock_ != 0) WinTerminate(anchorBlock_);
}

}  // namespace host
