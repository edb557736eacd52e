// An animated GIF, written frame by frame: a global palette, and per frame only the
// box around the pels that differ from the frame before, the pels in it that did not
// change left transparent. A frame that changes nothing extends the delay of the one
// before it.
//
// The caller's thread only copies what changed; finding the box, masking and
// compressing run on a pool of threads, and the frames are written in their order,
// so the file's bytes are the same for any number of threads.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "recorder/pel_box.h"
#include "recorder/worker_pool.h"

struct GifFileType;

namespace host {

class GifWriter {
 public:
  // threads: how many compress frames besides the caller (0: the caller alone).
  explicit GifWriter(unsigned threads = 0);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Before the first frame: the threads that compress, in place of those given so far.
  // Returns how many started; threadShortfall() says why the rest did not.
  unsigned useThreads(unsigned threads);
  const std::string& threadShortfall() const { return pool_->shortfall(); }

  // Takes over `descriptor` (closed by finish or the destructor). `palette` has 256
  // entries; frames never use `transparent` as a colour.
  bool open(int descriptor, int32_t width, int32_t height, const std::vector<uint32_t>& palette,
            uint8_t transparent, std::string& error);
  // `indexed` is the whole frame, top row first; pels outside the `changed` boxes
  // equal the last frame's. The boxes may overlap and reach past the frame. The frame
  // is shown from `startCentis` on.
  bool addFrame(const std::vector<uint8_t>& indexed, const std::vector<PelBox>& changed,
                uint64_t startCentis, std::string& error);
  bool addFrame(const std::vector<uint8_t>& indexed, const PelBox& changed, uint64_t startCentis,
                std::string& error) {
    return addFrame(indexed, std::vector<PelBox>{changed}, startCentis, error);
  }
  // The last frame is shown until `endCentis`.
  bool finish(uint64_t endCentis, std::string& error);

 private:
  struct Change;
  // A frame compressed, or found to change nothing (an empty box).
  struct Encoded {
    PelBox box;
    bool transparency = false;
    std::vector<uint8_t> bytes;  // image descriptor and compressed pels
    std::string error;
  };
  struct Queued {
    std::future<Encoded> image;
    uint64_t startCentis = 0;
  };

  Change copyChange(const std::vector<uint8_t>& indexed, const std::vector<PelBox>& changed);
  bool writeFront();
  bool writeHeld(uint64_t untilCentis);
  bool writeControl(uint16_t delay, bool transparency);
  bool writeBytes(const uint8_t* bytes, size_t size);
  bool flush();
  static int writeToFile(GifFileType* gif, const uint8_t* bytes, int length);
  bool fail(std::string& error);

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint8_t transparent_ = 0;
  GifFileType* gif_ = nullptr;
  int descriptor_ = -1;
  std::vector<uint8_t> buffer_;
  std::string problem_;
  std::vector<uint8_t> previous_;
  bool hasPrevious_ = false;
  std::deque<Queued> queue_;
  std::unique_ptr<Encoded> held_;  // the last image, waiting for its delay
  uint64_t heldStart_ = 0;
  std::unique_ptr<WorkerPool> pool_;
  size_t maxQueued_ = 2;
};

}  // namespace host
