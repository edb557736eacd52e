/*
 * Works out each star's direction, movement and size, and which slot is launched next. All state
 * lives in the caller's Star and StarField. Each frame launches a pending star, moves the flying
 * ones, then calls advanceLaunchSlot and findRelaunch in that order, since the second may replace
 * the slot the first has chosen.
 */
#include "star_flight_steps.h"

#include <algorithm>
#include <cstdint>

namespace space {

LONG starArraySize(LONG starCount) {
  return frame::clampToField(starCount, starCountField);
}

void aimStar(Star& star, LONG width, LONG height) {
  float dx = static_cast<float>(star.x - width / 2);
  float dy = static_cast<float>(star.y - height / 2);
  // Without a direction a star at the exact centre would never move or be relaunched.
  if (dx == 0.0f && dy == 0.0f) dx = 1.0f;
  // An offset of (30, 40) has half length 25 and gives (1.2, 1.6), of length 2.
  const float halfLength = std::sqrt(dx * dx + dy * dy) / 2.0f;
  const float divisor = halfLength >= 1.0f ? halfLength : 1.0f;
  star.dx = dx / divisor;
  star.dy = dy / divisor;
}

namespace {

// Far beyond any screen, yet with room for a square's side.
constexpr double farAway = 1 << 30;

// Toward zero, and held within reach however far a star has flown.
LONG truncated(double position) {
  return static_cast<LONG>(std::trunc(std::clamp(position, -farAway, farAway)));
}

}  // namespace

void moveStar(Star& star) {
  // Stops at the maximum instead of overflowing.
  if (star.age < INT32_MAX) ++star.age;
  star.x = truncated(star.x + static_cast<double>(star.dx) * star.age / 4.0);
  star.y = truncated(star.y + static_cast<double>(star.dy) * star.age / 4.0);
}

LONG starSide(LONG age) {
  // The side is 1 up to age 21 and 2 from age 22.
  return age / 22 + 1;
}

RECTL starSquare(const Star& star) {
  const LONG side = starSide(star.age);
  return {star.x, star.y, star.x + side, star.y + side};
}

bool offScreen(const Star& star, LONG width, LONG height) {
  return star.x < -10 || star.x > width || star.y < -10 || star.y > height;
}

LONG movingStars(const StarField& field) {
  return field.allLaunched ? field.starCount : field.spawnSlot + 1;
}

void advanceLaunchSlot(StarField& field) {
  if (++field.spawnSlot == field.starCount) {
    field.spawnSlot = 0;
    field.allLaunched = true;
    field.spawnPending = false;
  }
}

void findRelaunch(StarField& field, LONG width, LONG height) {
  if (!field.allLaunched) return;
  for (LONG k = 0; k < field.starCount; ++k) {
    if (offScreen(field.stars[k], width, height)) {
      field.spawnSlot = k;
      field.spawnPending = true;
      return;
    }
  }
  field.spawnPending = false;
}

}  // namespace space
