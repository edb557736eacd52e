// The arithmetic of the star flight, apart from any drawing: launches, moves, the
// off-screen test and the order in which stars are launched.
#pragma once

#include <cmath>

#include "dormivue/types.h"
#include "settings_record.h"

namespace space {

constexpr LONG maxStarCount = starCountField.high;

struct Star {
  LONG x;
  LONG y;
  float dx;
  float dy;
  LONG age;
};

// A stored starCount outside its table range comes only from a damaged record; it
// never sizes the star array.
LONG starArraySize(LONG starCount);

// The direction away from the centre: length 2 from 2 pels out, nearer than that the
// offset itself, and (1, 0) at the centre.
void aimStar(Star& star, LONG width, LONG height);

// A new star in the box from 45 % to 55 % of the screen. draw() yields non-negative
// pseudo-random values.
template <class Draw>
void launchStar(Star& star, LONG width, LONG height, Draw&& draw) {
  star.x = static_cast<LONG>(draw() % width) / 10 + (9 * width) / 20;
  star.y = static_cast<LONG>(draw() % height) / 10 + (9 * height) / 20;
  aimStar(star, width, height);
  star.age = 1;
}

// One frame older, and dx * age / 4 further, the fraction dropped toward zero.
void moveStar(Star& star);

LONG starSide(LONG age);
RECTL starSquare(const Star& star);

// The margin of 10 pels lies only beyond the left and bottom edges.
bool offScreen(const Star& star, LONG width, LONG height);

// Which stars move, which is launched next, and when the start phase ends.
struct StarField {
  LONG starCount;
  Star* stars;
  LONG spawnSlot = 0;
  bool spawnPending = true;
  bool allLaunched = false;
};

// Every star launched so far during the start phase, all of them afterwards.
LONG movingStars(const StarField& field);
void advanceLaunchSlot(StarField& field);
// Once every star has flown: the lowest-numbered star off the screen, if any, is the
// next frame's launch.
void findRelaunch(StarField& field, LONG width, LONG height);

}  // namespace space
