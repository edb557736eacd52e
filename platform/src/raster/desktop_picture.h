// What lies under every window: a host's picture or the built-in desktop.
#pragma once

#include "dormivue/host/picture.h"
#include "dormivue/inspect.h"
#include "raster/canvas.h"

namespace dv::raster {

// True when the picture has a size and as many pixels as it claims.
bool isUsablePicture(const Picture& picture);
// Scales the picture to fill the canvas, keeping its proportions, centred (the
// overhanging part is cut off); nearest pel.
void paintPicture(Canvas& canvas, const Picture& picture);
// A quiet gradient desktop with a few icons and two windows, in proportion to the
// canvas; the same canvas size always gives the same pels.
void paintBuiltinDesktop(Canvas& canvas);

}  // namespace dv::raster
