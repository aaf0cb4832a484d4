// What Sensorpack70 shows its tests of the HUD (registered as "HDP" while loaded with
// KESH_AVN_PROBE=1): a copy of the HUD's state and its shared formatting step.
#pragma once
#include <cstdint>

#include "VectorClass.h"
#include "interfaces/gfx.h"

struct HudProbeState {
  int32_t viewport[4];       // the HUD rectangle of the load
  int32_t drawnViewport[4];  // the camera viewport of the last drawn pass
  int lastPass;              // of the last draw: 1 drawn, 0 updated only, -1 nothing
  int lastList;              // 0 navigation, 1 air-to-air, 2 air-to-ground, -1 none
  int counts[3];             // symbols in the navigation, air-to-air and air-to-ground lists
  int font;
  float boresightOffset[2];
  float boresightPixel[2], boresightFraction[2];
  float screenWidth, screenHeight, sx, sy, k, zoom, xScale, yScale;
  ColorRGBA baseColour, colour;
  float gunBoresight, rocketBoresight;
  float maxG;
  int ccipPresent, solutionActive, impactValid;
  VectorClass impactDirection;
  int lockedTargetId;
};

class HudProbeInterface {
 public:
  virtual void GetState(HudProbeState* out) = 0;
  virtual void FormatValue(float value, int thousands, int zeroLSD, float factor, const char* format, char* out,
                           int size) = 0;

 protected:
  ~HudProbeInterface() = default;
};
