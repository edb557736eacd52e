// The drawing thread: each frame erases the oldest line of the trail, moves the
// newest one on and draws it.
#include <cstdlib>

#include "frame/frame.h"
#include "line_trail.h"
#include "line_trail_steps.h"

namespace bounce {
namespace {

using frame::randomValue;
using frame::Screen;

void drawLine(HPS ps, const POINTL& from, const POINTL& to) {
  GpiMove(ps, &from);
  GpiLine(ps, &to);
}

void drawFrame(LineTrail& trail, const Screen& screen) {
  // Until the ring has filled once, this slot holds no line yet and its points are uninitialised.
  // With 32 lines, frames 1 to 32 only draw and frame 33 erases the first line. Erasing must come
  // before placeNextLine, which overwrites the slot.
  if (trail.ringFull) {
    GpiSetColor(screen.ps, CLR_BLACK);
    drawLine(screen.ps, trail.lineStarts[trail.slot], trail.lineEnds[trail.slot]);
  }
  GpiSetColor(screen.ps,
              nextLineColour(trail, frame::setting(moduleSettings.colourRun), randomValue));
  placeNextLine(trail, screen.width, screen.height, randomValue);
  drawLine(screen.ps, trail.lineStarts[trail.slot], trail.lineEnds[trail.slot]);
}

}  // namespace

void drawLineTrail(void*) {
  POINTL lineStarts[maxLineCount];
  POINTL lineEnds[maxLineCount];
  LineTrail trail{};
  // The capacity is read once and clamped to the arrays' size, so a later change of lineCount does
  // not reach a running trail. The speed and colourRun are read again in every frame.
  trail.lineCount = ringCapacity(frame::setting(moduleSettings.lineCount));
  trail.lineStarts = lineStarts;
  trail.lineEnds = lineEnds;
  const Screen screen = frame::drawingScreen();

  GpiSetLineWidth(screen.ps, LINEWIDTH_THICK);
  // Seeding comes before the first colour is picked, which already draws random values.
  std::srand(WinGetCurrentTime(frame::anchorBlock()));
  trail.lineColour = pickLineColour(randomValue);
  if (frame::setting(moduleSettings.blankFirst) != 0) {
    const RECTL whole{0, 0, frame::frameState.screenWidth, frame::frameState.screenHeight};
    WinFillRect(screen.ps, &whole, CLR_BLACK);
  }

  while (!frame::stopRequested()) {
    drawFrame(trail, screen);
    frame::endFrame(frame::setting(moduleSettings.head.speed));
    advanceSlot(trail);
  }
  _endthread();
}

}  // namespace bounce
