// What the flight engine adds to the graphics engine's cameras (interfaces/gfx.h).
#pragma once
#include <cstdint>

#include "common/MatrixClass.h"
#include "common/PositionClass.h"
#include "common/VectorClass.h"
#include "interfaces/gfx.h"

// Not a camera flag of the engine's: the flight engine marks its infrared TV camera with it.
constexpr int32_t CAMERA_INFRARED = 0x4;

// The camera's record, or null for no camera.
inline CameraParams* cameraParams(CameraClass* camera) {
  CameraParams* p = nullptr;
  if (camera) camera->GetParams(&p);
  return p;
}
