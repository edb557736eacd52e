// What `dormivue record` writes while the module runs: the GIF frame by frame, or the
// last frame as a PNG. In virtual time the host thread wakes at exact frame deadlines
// and copies the screen while it holds the run token, so that a rerun gives the same
// bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command_line.h"
#include "dormivue/host/lights.h"
#include "output_file.h"
#include "recorder/gif_writer.h"
#include "recorder/light_column.h"
#include "recorder/palette.h"
#include "recorder/screen_capture.h"

namespace host {

enum class PictureKind { none, gif, png };

// The files of one recording, created before the module loads.
struct Outputs {
  PictureKind kind = PictureKind::none;
  OutputFile picture;
  OutputFile journal;
};

// By the file name's extension, in any case; nothing for another extension.
std::optional<PictureKind> pictureKindOf(const std::string& path);

// Sleeps on the platform clock until `deadline` (microseconds since the clock started).
void sleepUntil(uint64_t deadline);

// How many threads compress the GIF's frames: asked for, started, and why the rest did
// not (a limit on processes).
struct CompressingThreads {
  unsigned asked = 0;
  unsigned started = 0;
  std::string shortfall;
};

// A module that sets the keyboard lights before the second frame (ledwink does so as
// it starts) is recorded with the lights beside the screen, so that a person can
// watch them; the others keep the screen alone. The choice waits for that frame, so
// the first frame is held until then.
class Recording {
 public:
  Recording(const Options& options, Outputs& outputs);

  // Before the module starts: the palette comes from the desktop as the screen shows
  // it, with the light column's colours in case it is shown.
  void begin();
  // After the module has started, so that its own threads come first under a limit
  // on processes.
  CompressingThreads startCompressing();
  // Frames 0 .. N·fps−1, each at t0 + k/fps; returns the number of frames taken.
  uint64_t takeFrames(uint64_t t0, std::string& error);
  // After the last frame, before SAVER_STOP: the picture as it stands at the end.
  void takeLastPicture();
  // After the module has stopped: completes the picture; the caller commits the file.
  bool finish(uint64_t frames, std::string& error);

  bool withLights() const { return withLights_; }

 private:
  void chooseLayout();
  bool addFrame(uint64_t frame, std::string& error);
  bool writeHeldFrame(std::string& error);

  const Options& options_;
  Outputs& outputs_;
  std::optional<ColourMapper> mapper_;
  std::optional<ScreenCapture> capture_;
  std::optional<ScreenCapture> last_;
  std::optional<FramedScreen> framed_;
  GifWriter gif_;
  bool layoutChosen_ = false;
  bool withLights_ = false;
  bool gifOpen_ = false;
  std::optional<dv::LightState> heldLights_;  // set while the first frame waits
  dv::LightState lastLights_;
};

}  // namespace host
