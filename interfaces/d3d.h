// D3D: the display adapters and their modes, for the graphics options.
#pragma once
#include "types.h"

class D3DInterface {
 public:
  // 0: no adapter list.
  virtual int d3dGetAdapterCount() = 0;
  // Owned by the display manager; valid while it is loaded. Null for a bad adapter.
  virtual const char* d3dGetAdapterName(int adapter) = 0;
  // 0: no mode list.
  virtual int d3dGetModeCount(int adapter) = 0;
  // Modes the graphics engine accepts as DisplayWidth, DisplayHeight, DisplayDepth.
  virtual void d3dGetMode(int adapter, int index, KeshDisplayMode* out) = 0;

 protected:
  ~D3DInterface() = default;
};
