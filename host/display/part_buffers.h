// The two buffers of one Wayland surface, which take turns with the compositor: each
// holds the surface's part of the platform screen as it was at its last fill, and the
// tiles it lacks since are kept for it. A fill brings one up to date and says where it
// differs from the buffer shown last, which is all the compositor needs to be told: the
// rest of it holds the same pels. What changed only before the shown buffer's fill is
// taken from that buffer, without the screen's lock; a change that ends black where
// both buffers hold black already (most of a star field's trails) is neither copied
// nor told.
#pragma once

#include <cstdint>
#include <vector>

#include "display/screen_area.h"
#include "display/shown_tiles.h"
#include "display/tile_set.h"
#include "dormivue/types.h"

namespace host::display {

class PartBuffers {
 public:
  static constexpr int count = 2;

  // The part of the screen (y down) that the buffers hold, pel for pel, `part.columns`
  // pels a row. Nothing is known of them: each owes the whole part.
  void place(const PelArea& part, int32_t screenWidth, int32_t screenHeight,
             uint32_t* const (&pixels)[count]);
  // Both buffers owe the whole part, and the next frame tells all of it.
  void owesWholePart();
  // Changes of the screen (platform coordinates, y up): every buffer lacks them.
  void add(const std::vector<RECTL>& changes);
  // Changes that no frame has shown yet.
  bool unshown() const { return unshown_; }
  // Of the free buffers, the one that lacks least; -1 when none is free.
  int leastBehind(const bool (&free)[count]) const;
  // Copies into the buffer what it lacks; the areas of the part (y down) where it now
  // differs from the buffer shown last (all it holds when none was).
  std::vector<PelArea> fill(int index);
  // The buffer the compositor shows from now on.
  void shown(int index) { shown_ = index; }

 private:
  struct Buffer {
    uint32_t* pixels = nullptr;
    TileSet lacks;     // changed up to the latest fill of either buffer; since: recent_
    ShownTiles black;  // tiles that it holds all black
  };
  void copyFromShown(Buffer& to, const std::vector<PelArea>& runs) const;
  void copyFromScreen(Buffer& to, const std::vector<PelArea>& runs) const;

  PelArea part_;
  int32_t screenWidth_ = 0;
  int32_t screenHeight_ = 0;
  Buffer buffers_[count];
  TileSet recent_;  // changed since the last fill
  bool unshown_ = false;
  int shown_ = -1;
};

}  // namespace host::display
