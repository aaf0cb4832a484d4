// The device layer on OpenGL 3.3 core through SDL2. Direct3D's conventions are
// kept: rows counted from the top, pixel centres on the integers, depth 0..1,
// clears limited to the viewport, row-vector matrices. Drawing goes into a back
// buffer of our own; Present copies it to the front copy (what a front-buffer
// read gives) and to the window, turned the right way up.
#pragma once
#include "RasterDevice.h"

namespace raster {

// Starts SDL's video on demand; null only when memory runs out. The caller deletes it
// after every device it made.
System* createGlSystem();

}  // namespace raster
