// An animated GIF, written frame by frame: a global palette, and per frame only the
// part that differs from the frame before. A frame that changes nothing extends the
// delay of the one before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recorder/pel_box.h"

struct GifFileType;

namespace host {

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Takes over `descriptor` (closed by finish or the destructor). `palette` has 256 entries.
  bool open(int descriptor, int32_t width, int32_t height, const std::vector<uint32_t>& palette,
            std::string& error);
  // `indexed` is the whole frame, top row first; pels outside `changed` equal the last
  // frame's. The frame is shown from `startCentis` on.
  bool addFrame(const std::vector<uint8_t>& indexed, const PelBox& changed, uint64_t startCentis,
                std::string& error);
  // The last frame is shown until `endCentis`.
  bool finish(uint64_t endCentis, std::string& error);

 private:
  PelBox differingBox(const std::vector<uint8_t>& indexed, const PelBox& changed) const;
  bool writePending(uint64_t untilCentis);
  bool writeImage(const PelBox& box, const uint8_t* pels, int32_t stride, uint16_t delay);
  bool fail(std::string& error);

  GifFileType* gif_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> previous_;
  bool hasPrevious_ = false;
  PelBox pendingBox_;
  std::vector<uint8_t> pendingPels_;
  uint64_t pendingStart_ = 0;
  bool hasPending_ = false;
};

}  // namespace host
