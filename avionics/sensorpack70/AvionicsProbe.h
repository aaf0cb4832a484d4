// What Sensorpack70 shows its tests (registered as "AVP" while loaded with KESH_AVN_PROBE=1):
// copies of the radar and warning-receiver state, and the mapping and ground-map steps.
#pragma once
#include <cstdint>

#include "PositionClass.h"
#include "RadarData.h"
#include "TvDisplay.h"

struct AvionicsProbeContact {
  int32_t active;
  float strength, azimuth, range;
  int32_t objectId, lastFrame, hits, friendly;
};

struct AvionicsProbeState {
  int mode, rangeIndex, barIndex, scanDirection, barDirection, radarPresent, startMode, modeBeforeLock,
      previousMode, gunsightRangingOnly, frameCount;
  float azimuthStep;
  PositionClass radarPosition;
  int displayTexture, imageTexture, radarTexture, radarAGTexture, hasDisplayTexture;
  int currentMode, appliedMode;  // mode numbers of the records, -1 none
  int acquisitionOnContact, acquisitionEnabled;
  float lockProgress, acquisitionTimer, acquisitionX, acquisitionY;
  float antennaAzimuth, antennaElevation, displayElevation, displayRange, scanArc, beamCosine, mapPpiArc;
  int ppi;
  int16_t limits[4];
  float ownPitch, ownHeading;
  int ownerId, lockedTargetId;
  float targetRange, closureRate;
  int contactCount, contactFirst, designatedContact;
  AvionicsProbeContact contacts[64];
  int hasGroundImage, displayFont;
  // The warning receiver.
  int rwrType, rwrTexture, rwrBackground, rwrWidth, rwrHeight, rwrHasDisplay;
  int rwrSymbols[6];
  float rwrRadii[3], rwrSizes[3];
  int rwrFlasherEnabled[3], rwrFlasherVisible[3];
  float rwrFlasherPeriod[3];
  int trackSound, lockSound, toneRequested, toneState, previousToneState, toneChannel;
};

class AvionicsProbeInterface {
 public:
  virtual void GetState(AvionicsProbeState* out) = 0;
  virtual void GetRadarData(RadarDataClass* out) = 0;
  // 0 when the mode has no record.
  virtual int GetModeRecord(int mode, RadarModeClass* out) = 0;
  virtual void RadarToPixel(float azimuth, float range, int* px, int* py) = 0;
  virtual void RadarToScreen(float azimuth, float range, float* x, float* y) = 0;
  // 128 x 128 values row by row; null without a ground map.
  virtual const float* GetGroundImage() = 0;
  virtual void PaintGroundReturn(float dx, float dy, float distance, float strength) = 0;
  virtual void PaintGroundMap() = 0;
  virtual void DrawDisplayText(float x, float y, const char* text) = 0;
  virtual void DrawDisplayImage(int texture, float x, float y, float halfWidth, float halfHeight) = 0;
  // The TV display as it stands (read only through its fields).
  virtual const TvDisplayClass* GetTv() = 0;
  // One ground-map update with the antenna swept from `previous` to `azimuth` (radians).
  virtual void PaintGroundMapStep(float previous, float azimuth) = 0;
  // The kinds and flags of a mode record's symbols (the symbols themselves stay in the module);
  // their count, -1 without the record.
  virtual int GetSymbols(int mode, int* kinds, uint32_t* flags, int max) = 0;
  // The display limits the painters use, in ground-image pixels.
  virtual void GetImageLimits(int16_t out[4]) = 0;

 protected:
  ~AvionicsProbeInterface() = default;
};
