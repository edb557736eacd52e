// SDL's video for the saver: set up once per run, with the hints the saver depends on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "session/session_kind.h"

namespace host::display {

class SdlVideo {
 public:
  // Null with the reason in error when SDL has no usable video. foreignWindow is the
  // window another client owns and may destroy at any moment (0 for none).
  static std::unique_ptr<SdlVideo> open(SessionKind session, uint64_t foreignWindow,
                                        std::string& error);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  SessionKind session() const { return session_; }

 private:
  explicit SdlVideo(SessionKind session) : session_(session) {}
  SessionKind session_;
};

}  // namespace host::display
