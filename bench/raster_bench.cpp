// The rasterizer against plain memory fills, on a 1920x1080 screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "dormivue/graphics.h"
#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/window.h"

namespace {

constexpr int32_t width = 1920;
constexpr int32_t height = 1080;

// The initializer of the static runs once, on the first call, so the benchmarks that draw share
// one presentation space. Attributes set on it, such as the line width, carry over from one
// benchmark to the next.
HPS screenSpace() {
  static const HPS hps = [] {
    dv::setScreenSize(width, height);
    return dv::openScreenPresentationSpace();
  }();
  return hps;
}

void BM_PlainFill(benchmark::State& state) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  uint32_t colour = 0;
  for (auto _ : state) {
    // A new colour each pass makes every fill store different values; the unsigned counter may
    // wrap. The two calls below keep the compiler from dropping stores that nothing reads.
    std::fill(pixels.begin(), pixels.end(), colour++);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_PlainFill);

void BM_FullScreenFillRect(benchmark::State& state) {
  const HPS hps = screenSpace();
  const RECTL all{0, 0, width, height};
  LONG colour = CLR_BLUE;
  for (auto _ : state) {
    WinFillRect(hps, &all, colour);
    colour = colour == CLR_BLUE ? CLR_RED : CLR_BLUE;
  }
  // Taken after the timed loop, so its cost stays out of the result; the rectangles themselves are
  // not used.
  dv::takeDirtyRects();
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_FullScreenFillRect);

// Small squares far apart, as a star field draws them: each lands on rows no recent
// call touched, so what it costs is mostly finding those rows in memory.
class ScatteredSquares {
 public:
  void drawOne(HPS hps) {
    // The margin of 3 keeps the largest square on the screen: x is at most 1916, so its right edge
    // is at most 1919, and y is at most 1076, so its top edge is at most 1079.
    const LONG x = next(width - 3);
    const LONG y = next(height - 3);
    // The low bit of x picks the side, 2 for even and 3 for odd, for both directions at once; the
    // low bit of y picks the colour.
    const RECTL square{x, y, x + 2 + (x & 1), y + 2 + (x & 1)};
    WinFillRect(hps, &square, (y & 1) != 0 ? CLR_WHITE : CLR_BLACK);
  }

 private:
  LONG next(uint32_t bound) {
    // A linear congruential step modulo 2^32, where unsigned overflow is intended. The low bits of
    // such a generator repeat after short periods, so the result drops eight of them. From seed 1
    // the state becomes 1015568748, shifted 3967065, and modulo 1917 the first x is 792.
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<LONG>((seed_ >> 8) % bound);
  }
  uint32_t seed_ = 1;
};

void BM_ScatteredSquares(benchmark::State& state) {
  const HPS hps = screenSpace();
  ScatteredSquares squares;
  for (auto _ : state) squares.drawOne(hps);
  dv::takeDirtyRects();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScatteredSquares);

// The same squares a frame at a time, with a 1 ms sleep between frames as space at speed
// 4 has: what the sleep costs the next frame (lost translations and cache lines) counts.
void BM_ScatteredSquaresAfterSleep(benchmark::State& state) {
  const HPS hps = screenSpace();
  ScatteredSquares squares;
  constexpr int squaresPerFrame = 92;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < squaresPerFrame; ++k) squares.drawOne(hps);
    // Only the drawing is reported; the sleep follows the second clock reading. Each iteration
    // must report its time here because the benchmark is registered with UseManualTime.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  dv::takeDirtyRects();
  state.SetItemsProcessed(state.iterations() * squaresPerFrame);
}
BENCHMARK(BM_ScatteredSquaresAfterSleep)->UseManualTime();

void drawLines(benchmark::State& state, LONG lineWidth) {
  const HPS hps = screenSpace();
  // The width is set outside the loop, and must be put back afterwards because the presentation
  // space is shared.
  GpiSetLineWidth(hps, lineWidth);
  const POINTL from{3, 7};
  const POINTL to{width - 5, height - 200};
  LONG colour = CLR_BLUE;
  for (auto _ : state) {
    GpiSetColor(hps, colour);
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    colour = colour == CLR_BLUE ? CLR_RED : CLR_BLUE;
  }
  GpiSetLineWidth(hps, LINEWIDTH_NORMAL);
  dv::takeDirtyRects();
  // The line runs further in x than in y, so items are the columns it spans, 1915 - 3 + 1 = 1913.
  // A thick line counts the same columns, not its pixels.
  state.SetItemsProcessed(state.iterations() * (to.x - from.x + 1));
}

void BM_LongLine(benchmark::State& state) {
  drawLines(state, LINEWIDTH_NORMAL);
}
BENCHMARK(BM_LongLine);

void BM_LongThickLine(benchmark::State& state) {
  drawLines(state, LINEWIDTH_THICK);
}
BENCHMARK(BM_LongThickLine);

// A twelve-corner star-ish polygon over most of the screen.
void BM_FillPath12Corners(benchmark::State& state) {
  const HPS hps = screenSpace();
  std::vector<POINTL> corners;
  for (int i = 0; i < 12; ++i) {
    // Corners lie 30 degrees apart, with radii alternating between 518.4 and 324. The factor 1.6
    // widens the shape to suit the screen: corner 0 lands at x = 960 + 829.44, cut to 1789, still
    // inside 1920.
    const double angle = i * 2.0 * M_PI / 12.0;
    const double radius = (i % 2 ? 0.30 : 0.48) * height;
    corners.push_back({static_cast<LONG>(width / 2 + radius * 1.6 * std::cos(angle)),
                       static_cast<LONG>(height / 2 + radius * std::sin(angle))});
  }
  LONG colour = CLR_BLUE;
  for (auto _ : state) {
    GpiSetColor(hps, colour);
    GpiBeginPath(hps, 1);
    // Starting at the last corner lets the twelve lines close the outline, since the loop ends
    // where it began. The path is built anew in each pass, so the time covers building as well as
    // filling.
    GpiMove(hps, &corners.back());
    for (const POINTL& c : corners) GpiLine(hps, &c);
    GpiEndPath(hps);
    GpiFillPath(hps, 1, FPATH_ALTERNATE);
    colour = colour == CLR_BLUE ? CLR_RED : CLR_BLUE;
  }
  dv::takeDirtyRects();
}
BENCHMARK(BM_FillPath12Corners);

}  // namespace

BENCHMARK_MAIN();
