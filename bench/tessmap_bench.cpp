// Building one map's triangulation and regions at 5, 60 and 125 sites.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "dormivue/platform.h"
#include "frame/frame.h"
#include "map_model.h"
#include "map_phases.h"

namespace {

void triangulateAndBuildRegions(benchmark::State& state) {
  const LONG points = static_cast<LONG>(state.range(0));
  dv::setScreenSize(1024, 768);
  frame::frameState.screenWidth = 1024;
  frame::frameState.screenHeight = 768;
  frame::frameState.presentationSpace = dv::openScreenPresentationSpace();
  // The total is four more than the sites asked for, so the three arguments give 9, 64 and 129.
  tessmap::totalSiteCount = points + 4;
  tessmap::allocateMap(points);
  tessmap::siteCount = points;
  const RECTL all{0, 0, 1024, 768};
  // The fixed seed makes std::rand start from the same state for each run. The sites are scattered
  // once, before the loop, so that only triangulation and region building are timed.
  std::srand(1);
  WinFillRect(frame::frameState.presentationSpace, &all, CLR_BLACK);
  tessmap::scatterSites();
  for (auto _ : state) {
    tessmap::triangulate();
    tessmap::buildRegions();
    benchmark::DoNotOptimize(tessmap::vertexCount);
  }
  tessmap::releaseMap();
  // The handle is read from frameState, so the space must be closed before the state is reset.
  dv::closeScreenPresentationSpace(frame::frameState.presentationSpace);
  frame::frameState = frame::FrameState{};
}

}  // namespace

BENCHMARK(triangulateAndBuildRegions)->Arg(5)->Arg(60)->Arg(125);
BENCHMARK_MAIN();
