// Ledwink's drawing thread: blanks the screen and blinks the keyboard's lock lights.
#pragma once

namespace ledwink {

void blinkLights(void*);

}  // namespace ledwink
