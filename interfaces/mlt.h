// MLT: several display devices of the graphics engine. Registered by the same object as GFX.
#pragma once
#include "gfx.h"
#include "types.h"

class MLTInterface {
 public:
  // -1 without a rasterizer.
  virtual int mltGetAdapterCount() = 0;
  // Creates (or re-creates) the device of settings->deviceId; null window: the application
  // window. Equal settings of an existing device answer 1 and change nothing.
  virtual int mltCreateDevice(WindowHandle window, const GraphicsSettings* settings) = 0;
  virtual int mltGetCurrentDevice() = 0;
  // 0 (and the current device kept) when the device is not in the list.
  virtual int mltSelectDevice(int deviceId) = 0;

 protected:
  ~MLTInterface() = default;
};
