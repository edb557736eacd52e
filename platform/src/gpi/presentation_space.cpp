#include "gpi/presentation_space.h"

#include <map>

#include "dormivue/host/screen.h"
#include "dormivue/inspect.h"
#include "internal/presentation.h"
#include "internal/reset.h"
#include "raster/surface.h"

namespace dv::gpi {
namespace {

// Handles are never reused before a reset, so a stale handle fails instead of
// drawing with somebody else's state.
struct SpaceTable {
  std::mutex lock;
  std::map<HPS, PresentationSpace> spaces;
  HPS nextHandle = 1;
};

SpaceTable& table() {
  // Never destroyed: a platform thread may still use it while the process exits.
  static auto* instance = new SpaceTable;
  return *instance;
}

}  // namespace

SpaceAccess::SpaceAccess(HPS hps) : lock_(table().lock) {
  auto& spaces = table().spaces;
  const auto found = spaces.find(hps);
  if (found != spaces.end()) space = &found->second;
}

HPS createPresentationSpace(HWND window, POINTL origin) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  if (t.nextHandle == 0) return 0;
  const HPS hps = t.nextHandle++;
  PresentationSpace& space = t.spaces[hps];
  space.window = window;
  space.origin = origin;
  return hps;
}

bool destroyPresentationSpace(HPS hps) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  return t.spaces.erase(hps) == 1;
}

void resetAll() {
  {
    auto& t = table();
    std::lock_guard guard(t.lock);
    t.spaces.clear();
    t.nextHandle = 1;
  }
  raster::Surface::screen().repaintDesktop();
}

}  // namespace dv::gpi

namespace dv {

HPS openScreenPresentationSpace() {
  return gpi::createPresentationSpace(0, POINTL{0, 0});
}
void closeScreenPresentationSpace(HPS hps) {
  gpi::destroyPresentationSpace(hps);
}

}  // namespace dv
