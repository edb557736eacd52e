// The drawing thread: stars launched near the middle fly outwards, faster and larger
// with age, and are launched again once they have left the screen.
#include <cstdlib>

#include "frame/frame.h"
#include "star_flight.h"
#include "star_flight_steps.h"

namespace space {
namespace {

using frame::randomValue;
using frame::Screen;

void fillSquare(HPS ps, const Star& star, LONG colour) {
  const RECTL square = starSquare(star);
  WinFillRect(ps, &square, colour);
}

// Works on single squares and never clears the screen, so the caller must black it once
// beforehand.
void drawFrame(StarField& field, const Screen& screen) {
  if (field.spawnPending) {
    Star& star = field.stars[field.spawnSlot];
    // On a 640-pel width, x falls between 288 and 351.
    launchStar(star, screen.width, screen.height, randomValue);
    fillSquare(screen.ps, star, CLR_WHITE);
  }
  const LONG moving = movingStars(field);
  for (LONG k = 0; k < moving; ++k) {
    Star& star = field.stars[k];
    // Black goes on before moveStar changes the star, while its square still matches the one last
    // painted.
    fillSquare(screen.ps, star, CLR_BLACK);
    moveStar(star);
    fillSquare(screen.ps, star, CLR_WHITE);
  }
  advanceLaunchSlot(field);
  // A star chosen here is launched at the top of the next call.
  findRelaunch(field, screen.width, screen.height);
}

}  // namespace

void flyStars(void*) {
  const Screen screen = frame::drawingScreen();
  std::srand(WinGetCurrentTime(frame::anchorBlock()));
  // Sized for 50, the highest starCount in the settings table; field points into this stack array.
  Star stars[maxStarCount];
  StarField field{};
  // Read once per thread run, unlike the speed, which is read again each frame.
  field.starCount = starArraySize(frame::setting(moduleSettings.starCount));
  field.stars = stars;
  const RECTL whole{0, 0, frame::frameState.screenWidth, frame::frameState.screenHeight};
  WinFillRect(screen.ps, &whole, CLR_BLACK);

  while (!frame::stopRequested()) {
    drawFrame(field, screen);
    frame::endFrame(frame::setting(moduleSettings.head.speed));
  }
  _endthread();
}

}  // namespace space
