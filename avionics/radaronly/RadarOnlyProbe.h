// The radar-only avionics' test probe ("ROP", registered beside AVN with KESH_AVN_PROBE=1): what
// the radar holds, read by the module tests.
#pragma once
#include "RadarOnly.h"

struct RadarOnlyProbeState {
  int mode, previousMode, rangeIndex, availableModes, gunsightOnly, cameraView;
  float currentRange, halfWidth, antennaAzimuth, antennaElevation, worldElevation;
  int patternIndex, barIndex, scanDirection, barDirection;
  int contactStart, contactCount, selectedContact, cursorOnContact, trackCapableRange;
  radaronly::Contact contacts[radaronly::kMaxContacts];
  float cursorX, cursorY, progress, quality, lostTimer, targetRange, rangeRate;
  int targetId, lastSweepColumn, elevationRow;
  int limits[4];
  int displayTexture, imageTexture, displayIsRenderTarget;
};

class RadarOnlyProbeInterface {
 public:
  virtual void GetState(RadarOnlyProbeState* out) = 0;
  // The phosphor picture and the ground pictures' (null when none), 128 x 128, row 0 at the top.
  virtual const float* GetImage() = 0;
  virtual const float* GetMap() = 0;
  // The picture's mappings as the radar uses them now.
  virtual int ColumnOf(float azimuth) = 0;
  virtual int RowOf(float range) = 0;

 protected:
  ~RadarOnlyProbeInterface() = default;
};
