// Presentation spaces: the drawing state of one window, drawing on the screen.
#pragma once

#include "dormivue/types.h"

namespace dv::gpi {

// origin: the window's lower-left corner on the screen.
HPS createPresentationSpace(HWND window, POINTL origin);
bool destroyPresentationSpace(HPS hps);
void resetAll();

}  // namespace dv::gpi
