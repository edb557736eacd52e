// SDL's video for the saver: set up once per run, with the hints the saver depends on.
#pragma once

#include <memory>
#include <string>

namespace host::display {

enum class VideoSession { x11, wayland };

// The session SDL will use: Wayland when only WAYLAND_DISPLAY is set.
VideoSession detectVideoSession();

class SdlVideo {
 public:
  // Null with the reason in error when SDL has no usable video.
  static std::unique_ptr<SdlVideo> open(VideoSession session, std::string& error);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  VideoSession session() const { return session_; }
  // The user event that wakes the presentation loop from another thread.
  uint32_t wakeEventType() const { return wakeEventType_; }

 private:
  SdlVideo(VideoSession session, uint32_t wakeEventType)
      : session_(session), wakeEventType_(wakeEventType) {}
  VideoSession session_;
  uint32_t wakeEventType_;
};

// Safe from any thread once the video is open; a no-op before.
void wakePresentationLoop();

}  // namespace host::display
