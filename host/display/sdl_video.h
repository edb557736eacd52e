// SDL's video for the saver: set up once per run, with the hints the saver depends on.
#pragma once

#include <memory>
#include <string>

#include "session/session_kind.h"

namespace host::display {

class SdlVideo {
 public:
  // Null with the reason in error when SDL has no usable video.
  static std::unique_ptr<SdlVideo> open(SessionKind session, std::string& error);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  SessionKind session() const { return session_; }
  // The user event that wakes the presentation loop from another thread.
  uint32_t wakeEventType() const { return wakeEventType_; }

 private:
  SdlVideo(SessionKind session, uint32_t wakeEventType)
      : session_(session), wakeEventType_(wakeEventType) {}
  SessionKind session_;
  uint32_t wakeEventType_;
};

// Safe from any thread once the video is open; a no-op before.
void wakePresentationLoop();

}  // namespace host::display
