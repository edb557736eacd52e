// Two drawing threads on spaces of their own while the presenter reads the screen.
#include <atomic>
#include <thread>
#include <vector>

#include "dormivue/host/screen.h"
#include "screen_fixture.h"

namespace {

// Each caller gets a column of its own, x0 to x0 + 9, and the path's corners stay inside it too,
// so the two threads never write the same pel and each result can be checked on its own.
void drawStripes(HPS hps, int32_t x0, LONG colour, int rounds) {
  GpiSetColor(hps, colour);
  for (int i = 0; i < rounds; ++i) {
    const RECTL r{x0, 0, x0 + 10, 30};
    WinFillRect(hps, &r, i % 2 ? CLR_BLACK : colour);
    const POINTL from{x0, i % 30};
    const POINTL to{x0 + 9, (i * 7) % 30};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    GpiBeginPath(hps, 1);
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    const POINTL third{x0 + 5, 29};
    GpiLine(hps, &third);
    GpiEndPath(hps);
    GpiFillPath(hps, 1, FPATH_ALTERNATE);
  }
  // Covers whatever the rounds left: 10 x 30 = 300 pels of one colour, the count the test expects.
  const RECTL last{x0, 0, x0 + 10, 30};
  WinFillRect(hps, &last, colour);
}

TEST_F(ScreenTest, ThreadsDrawWhileThePresenterReads) {
  const HPS left = dv::openScreenPresentationSpace();
  const HPS right = dv::openScreenPresentationSpace();
  std::atomic<bool> done{false};
  std::thread a([&] { drawStripes(left, 0, CLR_RED, 2000); });
  std::thread b([&] { drawStripes(right, 20, CLR_BLUE, 2000); });
  std::thread presenter([&] {
    dv::Picture shot;
    // Room for the whole 40 x 30 screen, the largest rectangle that can come back; rows are packed
    // at the rectangle's own width.
    std::vector<uint32_t> part(40 * 30);
    while (!done.load()) {
      for (const RECTL& r : dv::takeDirtyRects()) {
        dv::copyScreenRect(r, part.data(), static_cast<size_t>(r.xRight - r.xLeft));
      }
      dv::copyScreen(shot);
    }
  });
  // The flag goes up only after both drawers have ended, so the presenter keeps reading for as
  // long as they draw.
  a.join();
  b.join();
  done = true;
  presenter.join();
  EXPECT_EQ(pelsOf(0xFF0000).size(), 300u);
  EXPECT_EQ(pelsOf(0x0000FF).size(), 300u);
  dv::closeScreenPresentationSpace(left);
  dv::closeScreenPresentationSpace(right);
}

}  // namespace
