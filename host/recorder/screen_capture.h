// The host's copy of the platform screen, kept up to date from the dirty rectangles,
// with the same pels mapped to the recording's palette.
#pragma once

#include <cstdint>
#include <vector>

#include "dormivue/host/picture.h"
#include "recorder/palette.h"
#include "recorder/pel_box.h"

namespace host {

class ScreenCapture {
 public:
  // Without a mapper only the pels are kept (a PNG, a dry run).
  explicit ScreenCapture(ColourMapper* mapper);

  // The whole screen; forgets the dirty rectangles so far.
  void captureWhole();
  // What was drawn since the last capture; returns where that was (boxes that do not
  // overlap).
  std::vector<PelBox> captureChanges();

  const dv::Picture& picture() const { return picture_; }
  const std::vector<uint8_t>& indexed() const { return indexed_; }

 private:
  void mapBox(const PelBox& box);

  ColourMapper* mapper_;
  dv::Picture picture_;
  std::vector<uint8_t> indexed_;
};

}  // namespace host
