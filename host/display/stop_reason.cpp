/*
 * Decides which SDL events end the saver and gives each reason its words. stopFor looks first at
 * the window closing and then, outside hack mode, at keys, mouse buttons, the wheel and motion.
 * The watch keeps the first motion it sees as the origin that later motion is measured from, so
 * one watch must serve a whole run.
 */
#include "display/stop_reason.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace host::display {

const char* stopReasonName(StopReason reason) {
  switch (reason) {
    case StopReason::key:
      return "a key";
    case StopReason::mouseButton:
      return "a mouse button";
    case StopReason::mouseMotion:
      return "the mouse moving";
    case StopReason::windowClosed:
      return "the window closing";
    case StopReason::timeUp:
      return "the time limit";
    case StopReason::signal:
      return "a signal";
    case StopReason::windowTakenAway:
      return "the window going away";
    case StopReason::serverGone:
      return "the X server going away";
    case StopReason::compositorGone:
      return "the Wayland compositor going away";
    case StopReason::outputsChanged:
      return "the outputs changing";
  }
  // Reached just for a value that is none of the enumerators.
  return "?";
}

std::optional<StopReason> InputWatch::stopFor(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return StopReason::windowClosed;
    case SDL_WINDOWEVENT:
      if (event.window.windowID == windowId_ && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        return StopReason::windowClosed;
      }
      return std::nullopt;
    default:
      break;
  }
  if (hackMode_) return std::nullopt;
  switch (event.type) {
    case SDL_KEYDOWN:
      return StopReason::key;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      return StopReason::mouseButton;
    case SDL_MOUSEMOTION:
      if (!motionSeen_) {
        motionSeen_ = true;
        originX_ = event.motion.x;
        originY_ = event.motion.y;
        return std::nullopt;
      }
      // The origin stays put, so a slow drift adds up. Each axis is tested alone: from x 100, 108
      // goes on and 109 stops.
      if (std::abs(event.motion.x - originX_) > motionTolerance ||
          std::abs(event.motion.y - originY_) > motionTolerance) {
        return StopReason::mouseMotion;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace host::display
