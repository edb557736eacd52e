// The graphics calls on a presentation space. Each call enters the scheduler first,
// with no lock held, and appends its journal line when it returns.
#include <algorithm>
#include <limits>
#include <utility>

#include "dormivue/graphics.h"
#include "dormivue/window.h"
#include "gpi/presentation_space.h"
#include "internal/journal.h"
#include "internal/scheduler.h"
#include "raster/colour_table.h"
#include "raster/fill_path.h"
#include "raster/fill_rect.h"
#include "raster/line.h"
#include "raster/surface.h"

namespace dv::gpi {
namespace {

using raster::Point;

enum class LineWeight { normal, thick };

// Adds in 64 bits, so a large coordinate plus the origin cannot overflow before the raster code
// clips or draws it.
Point onScreen(const PresentationSpace& space, const POINTL& p) {
  return Point{int64_t{space.origin.x} + p.x, int64_t{space.origin.y} + p.y};
}

LONG clampToLong(int64_t v) {
  return static_cast<LONG>(
      std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// RECTL holds LONG edges, so each 64-bit sum is clamped. An edge pushed past the range stays at
// the limit instead of wrapping to the opposite side.
RECTL rectOnScreen(const PresentationSpace& space, const RECTL& r) {
  return RECTL{clampToLong(int64_t{space.origin.x} + r.xLeft),
               clampToLong(int64_t{space.origin.y} + r.yBottom),
               clampToLong(int64_t{space.origin.x} + r.xRight),
               clampToLong(int64_t{space.origin.y} + r.yTop)};
}

// GpiSetColor stores only indexes that have a colour, so the 0 is just a fallback.
uint32_t rgbOf(LONG colour) {
  return raster::colourOfIndex(colour).value_or(0);
}

// Applies a valid attribute to the space; false for an invalid value or handle.
template <class Set>
BOOL setAttribute(HPS hps, bool valid, Set set) {
  // A bad value is refused before the table lock is taken. The setter then runs under that lock,
  // which is not recursive, so it must not open another SpaceAccess.
  if (!valid) return FALSE;
  SpaceAccess access(hps);
  if (access.space == nullptr) return FALSE;
  set(*access.space);
  return TRUE;
}

// Takes copies of the points and colour, so that callers can release the table lock before the
// screen is drawn on.
void drawLineOnScreen(Point from, Point to, uint32_t rgb, LineWeight weight) {
  raster::Surface::screen().draw([&](raster::Canvas& canvas) {
    return weight == LineWeight::thick ? raster::drawThickLine(canvas, from, to, rgb)
                                       : raster::drawLine(canvas, from, to, rgb);
  });
}

// A move inside a path starts a new figure; a figure of a lone point is dropped
// when another move follows, so that only lines make up the figures.
void recordMove(Path& path, Point to) {
  // The lone point is replaced, not added: moves to (1,1) and then (5,5) leave one figure starting
  // at (5,5), and the point count stays the same.
  if (!path.figures.empty() && path.figures.back().size() == 1) {
    path.figures.back().front() = to;
    return;
  }
  path.figures.push_back({to});
  // No limit check is needed: recordLine stops at 65535 points, one move can add a start point to
  // make 65536, and further moves only replace it.
  ++path.points;
}

bool recordLine(Path& path, Point from, Point to) {
  // Room for two points is asked for, as a first line also records its start. At 65534 points one
  // more line fits; at 65535 the next is refused, and the flag makes the later fill fail.
  if (path.points + 2 > Path::maxPoints) {
    path.overflowed = true;
    return false;
  }
  // Without a move since GpiBeginPath, the figure starts at the current position. Later lines need
  // no start point, because the last recorded point is already the current position.
  if (path.figures.empty()) {
    path.figures.push_back({from});
    ++path.points;
  }
  path.figures.back().push_back(to);
  ++path.points;
  return true;
}

// Empties the path and returns it to phase none, so it can be filled only once. Figures of a
// single point, such as one left by a final move, are dropped. Read the overflow flag before
// calling, since the reset clears it.
std::vector<raster::Figure> closedFigures(Path& path) {
  std::vector<raster::Figure> figures = std::move(path.figures);
  std::erase_if(figures, [](const raster::Figure& f) { return f.size() < 2; });
  path = Path{};
  return figures;
}

}  // namespace
}  // namespace dv::gpi

using dv::gpi::Path;
using dv::gpi::SpaceAccess;

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG colour) {
  dv::sched::enterCall("WinFillRect");
  BOOL ok = FALSE;
  const auto rgb = dv::raster::colourOfIndex(colour);
  if (rect != nullptr && rgb) {
    RECTL onScreen{};
    {
      // The inner block releases the table lock before the drawing starts; only the converted
      // rectangle is carried out of it.
      SpaceAccess access(hps);
      if (access.space != nullptr) {
        onScreen = dv::gpi::rectOnScreen(*access.space, *rect);
        ok = TRUE;
      }
    }
    if (ok) {
      dv::raster::Surface::screen().draw(
          [&](dv::raster::Canvas& canvas) { return dv::raster::fillRect(canvas, onScreen, *rgb); });
    }
  }
  // The journal gets the caller's own coordinates, not the screen ones, and failed calls are
  // written too. A null rectangle is logged as zeros.
  const RECTL logged = rect != nullptr ? *rect : RECTL{0, 0, 0, 0};
  dv::journal::Line("WinFillRect")
      .field("xLeft", logged.xLeft)
      .field("yBottom", logged.yBottom)
      .field("xRight", logged.xRight)
      .field("yTop", logged.yTop)
      .field("colour", colour);
  return ok;
}

BOOL GpiSetColor(HPS hps, LONG colour) {
  dv::sched::enterCall("GpiSetColor");
  // The space keeps the index; it becomes an RGB value only when a line or fill uses it.
  const BOOL ok = dv::gpi::setAttribute(hps, dv::raster::colourOfIndex(colour).has_value(),
                                        [colour](auto& space) { space.colour = colour; });
  dv::journal::Line("GpiSetColor").field("colour", colour);
  return ok;
}

BOOL GpiSetLineType(HPS hps, LONG lineType) {
  dv::sched::enterCall("GpiSetLineType");
  const BOOL ok =
      dv::gpi::setAttribute(hps, lineType == LINETYPE_DEFAULT || lineType == LINETYPE_SOLID,
                            [lineType](auto& space) { space.lineType = lineType; });
  dv::journal::Line("GpiSetLineType").field("type", lineType);
  return ok;
}

BOOL GpiSetLineWidth(HPS hps, LONG fixedWidth) {
  dv::sched::enterCall("GpiSetLineWidth");
  // Any width from 0 up is stored as given, but GpiLine only distinguishes widths above
  // LINEWIDTH_NORMAL from the rest.
  const BOOL ok = dv::gpi::setAttribute(
      hps, fixedWidth >= 0, [fixedWidth](auto& space) { space.lineWidth = fixedWidth; });
  dv::journal::Line("GpiSetLineWidth").field("width", fixedWidth);
  return ok;
}

BOOL GpiMove(HPS hps, const POINTL* point) {
  dv::sched::enterCall("GpiMove");
  BOOL ok = FALSE;
  if (point != nullptr) {
    SpaceAccess access(hps);
    if (access.space != nullptr) {
      auto& space = *access.space;
      if (space.path.phase == Path::Phase::recording) {
        dv::gpi::recordMove(space.path, dv::gpi::onScreen(space, *point));
      }
      // Kept in window coordinates, while path points are stored in screen coordinates; onScreen
      // must therefore be applied once at each use.
      space.position = *point;
      ok = TRUE;
    }
  }
  const POINTL logged = point != nullptr ? *point : POINTL{0, 0};
  dv::journal::Line("GpiMove").field("x", logged.x).field("y", logged.y);
  return ok;
}

LONG GpiLine(HPS hps, const POINTL* point) {
  dv::sched::enterCall("GpiLine");
  LONG result = GPI_ERROR;
  // What the drawing needs is copied into these locals under the table lock, then used after its
  // release.
  bool draw = false;
  dv::raster::Point from{};
  dv::raster::Point to{};
  uint32_t rgb = 0;
  auto weight = dv::gpi::LineWeight::normal;
  if (point != nullptr) {
    SpaceAccess access(hps);
    if (access.space != nullptr) {
      auto& space = *access.space;
      // Must be read before the position is overwritten below, or the line would have no length.
      from = dv::gpi::onScreen(space, space.position);
      to = dv::gpi::onScreen(space, *point);
      // The position advances even when recordLine refuses the line.
      space.position = *point;
      if (space.path.phase == Path::Phase::recording) {
        result = dv::gpi::recordLine(space.path, from, to) ? GPI_OK : GPI_ERROR;
      } else {
        draw = true;
        rgb = dv::gpi::rgbOf(space.colour);
        weight = space.lineWidth > LINEWIDTH_NORMAL ? dv::gpi::LineWeight::thick
                                                    : dv::gpi::LineWeight::normal;
        result = GPI_OK;
      }
    }
  }
  if (draw) dv::gpi::drawLineOnScreen(from, to, rgb, weight);
  const POINTL logged = point != nullptr ? *point : POINTL{0, 0};
  dv::journal::Line("GpiLine").field("x", logged.x).field("y", logged.y);
  return result;
}

BOOL GpiBeginPath(HPS hps, LONG pathId) {
  dv::sched::enterCall("GpiBeginPath");
  BOOL ok = FALSE;
  if (pathId == 1) {
    SpaceAccess access(hps);
    // Starting again while recording fails and keeps the figures so far. A path that has ended but
    // was not filled is discarded.
    if (access.space != nullptr && access.space->path.phase != Path::Phase::recording) {
      access.space->path = Path{};
      // Set after the reset, which puts the phase back to none.
      access.space->path.phase = Path::Phase::recording;
      ok = TRUE;
    }
  }
  dv::journal::Line("GpiBeginPath").field("path", pathId).field("options", 0);
  return ok;
}

BOOL GpiEndPath(HPS hps) {
  dv::sched::enterCall("GpiEndPath");
  BOOL ok = FALSE;
  {
    SpaceAccess access(hps);
    if (access.space != nullptr && access.space->path.phase == Path::Phase::recording) {
      // The figures stay in the space until GpiFillPath takes them or a new GpiBeginPath drops
      // them.
      access.space->path.phase = Path::Phase::ended;
      ok = TRUE;
    }
  }
  dv::journal::Line("GpiEndPath").field("path", 0).field("options", 0);
  return ok;
}

LONG GpiFillPath(HPS hps, LONG pathId, LONG options) {
  dv::sched::enterCall("GpiFillPath");
  LONG result = GPI_ERROR;
  std::vector<dv::raster::Figure> figures;
  uint32_t rgb = 0;
  if (pathId == 1 && options == FPATH_ALTERNATE) {
    SpaceAccess access(hps);
    if (access.space != nullptr && access.space->path.phase == Path::Phase::ended) {
      auto& space = *access.space;
      // Saved first, because closedFigures resets the flag along with the path.
      const bool overflowed = space.path.overflowed;
      figures = dv::gpi::closedFigures(space.path);
      rgb = dv::gpi::rgbOf(space.colour);
      // An overflowed path draws nothing and returns GPI_ERROR, yet it is used up: another fill
      // needs a new path.
      if (overflowed) figures.clear();
      result = overflowed ? GPI_ERROR : GPI_OK;
    }
  }
  // A path without lines still returns GPI_OK; there is just nothing to draw.
  if (!figures.empty()) {
    dv::raster::Surface::screen().draw([&](dv::raster::Canvas& canvas) {
      return dv::raster::fillPolygonEvenOdd(canvas, figures, rgb);
    });
  }
  dv::journal::Line("GpiFillPath").field("path", pathId).field("options", options);
  return result;
}

LONG GpiQueryPel(HPS hps, const POINTL* point) {
  dv::sched::enterCall("GpiQueryPel");
  // Remains the answer for a null point, an unknown handle or a position where pixelAt reports no
  // pixel.
  LONG result = CLR_NOINDEX;
  bool known = false;
  dv::raster::Point at{};
  if (point != nullptr) {
    SpaceAccess access(hps);
    if (access.space != nullptr) {
      at = dv::gpi::onScreen(*access.space, *point);
      known = true;
    }
  }
  uint32_t rgb = 0;
  if (known && dv::raster::Surface::screen().pixelAt(at.x, at.y, rgb)) {
    result = dv::raster::indexOfColour(rgb);
  }
  const POINTL logged = point != nullptr ? *point : POINTL{0, 0};
  dv::journal::Line("GpiQueryPel")
      .field("x", logged.x)
      .field("y", logged.y)
      .field("result", result);
  return result;
}
