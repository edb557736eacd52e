// The table of presentation spaces and the drawing state each one holds.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "dormivue/graphics.h"
#include "raster/fill_path.h"

namespace dv::gpi {

// The figures recorded between GpiBeginPath and GpiEndPath.
struct Path {
  enum class Phase { none, recording, ended };
  static constexpr size_t maxPoints = 65536;

  Phase phase = Phase::none;
  std::vector<raster::Figure> figures;
  size_t points = 0;
  bool overflowed = false;  // more than maxPoints were given: the fill fails
};

// A new space draws in CLR_WHITE, so that a first line shows on the black screens
// the modules draw on; lines are solid and one pel wide, the position is (0, 0).
struct PresentationSpace {
  HWND window = 0;
  POINTL origin{0, 0};
  LONG colour = CLR_WHITE;
  LONG lineType = LINETYPE_DEFAULT;
  LONG lineWidth = LINEWIDTH_NORMAL;
  POINTL position{0, 0};
  Path path;
};

// Holds the table lock while alive; `space` is null for an unknown handle.
class SpaceAccess {
 public:
  explicit SpaceAccess(HPS hps);
  PresentationSpace* space = nullptr;

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace dv::gpi
