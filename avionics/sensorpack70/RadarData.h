// The radar hardware and its modes as the avionics data file describes them: section
// "RadarData" (available modes, range settings, antenna limits, detection strengths, the
// acquisition symbol), one "RadarDisplay<MODE>" section per mode and "TextureData".
#pragma once
#include <cstdint>

#include "RadarSymbols.h"
#include "VectorClass.h"

class IniFileClass;

enum RadarMode : int {
  RADAR_OFF = 0,
  RADAR_SEARCH = 1,  // bar scan, contacts
  RADAR_TWS = 2,     // track-while-scan: bar scan that tracks the designated contact
  RADAR_STT = 3,     // single-target track: locked
  RADAR_ACM = 4,     // air combat: vertical scan ahead, locks the first aircraft found
  RADAR_GM = 5,      // ground map
  RADAR_TV = 8,      // the TV display replaces the radar
};
constexpr int RADAR_MODE_RECORDS = 6;
constexpr int RADAR_MAX_RANGES = 8;
constexpr int RADAR_MAX_BARS = 8;
constexpr int RADAR_IMAGE_SIZE = 128;  // the ground-map image is 128 x 128
// Mode names by number, OFF to GM.
extern const char* const kRadarModeNames[RADAR_MODE_RECORDS];

// Angles in radians, ranges in metres.
struct RadarDataClass {
  int16_t availableModes;  // bit n: mode n
  int16_t rangeCount;      // 0..8
  float rangeSettings[RADAR_MAX_RANGES];
  float rangeUnit;
  float maxElevation, minElevation, maxAzimuth;
  float boresightElevation, boresightAzimuth;
  VectorClass radarOffset;  // antenna in aircraft axes
  float minAltitude, minReturn, minimumSpeed;
  float acmMaxPitch;
  float searchRange, trackRange;
  float searchStrength, trackStrength;
  float acquisitionSpeed;  // display units per second
  float acquisitionResetX, acquisitionResetY;
  float acquisitionResetTime;
  int textureSize;            // the display texture's side
  int16_t displayLimits[4];   // left, right, top, bottom pixels
  int imageWidth, imageHeight;
};

// One mode's scan, detection limits, ground-map settings and display area.
class RadarModeClass {
 public:
  // Missing keys take the radar data's values; defaultScanArc is SEARCH's arc once read.
  void Load(IniFileClass* ini, const char* section, const RadarDataClass& data, float defaultScanArc);
  // The largest range setting the mode allows; 0 when none.
  float GetMaxRange(const RadarDataClass& data) const;
  // In list order.
  void DrawSymbols(const AvionicsClass& radar, const RadarSymbolFrame& frame) const;
  // Deletes the symbols; the record is copied by value elsewhere, so it owns them only
  // through this call (the avionics object's, at unload).
  void FreeSymbols();

  RadarSymbolClass* m_Symbols[RADAR_MAX_SYMBOLS] = {};
  int16_t m_SymbolCount = 0;

  int16_t m_Ppi = 0;        // 1 sector display, 0 B-scope
  int16_t m_RangeMask = 0;  // bit n-1: range setting n
  int16_t m_BarCount = 0;
  float m_BarElevations[RADAR_MAX_BARS] = {};
  float m_ScanRate = 0.0f;    // radians per second
  float m_BeamCosine = 1.0f;  // of half the beam angle
  float m_ScanArc = 0.0f;     // the antenna sweeps -arc..+arc
  float m_MinReturn = 0.0f;
  float m_MinAltitude = 0.0f;
  float m_MinimumSpeed = 0.0f;
  float m_SearchRange = 0.0f;
  float m_SearchPower = 0.0f;
  float m_TrackRange = 0.0f;
  float m_TrackPower = 0.0f;
  float m_ElevationScale = 0.0f;
  float m_AcmMaxPitch = 0.0f;
  float m_TopScanSlope = 0.0f;
  float m_BottomScanSlope = 0.0f;
  float m_MapPpiArc = 0.0f;
  float m_MapBackgroundLevel = 0.0f, m_MapHighlightLevel = 0.0f, m_MapNoiseLevel = 0.0f;
  float m_ClearanceDistance = 0.0f;
  int16_t m_DisplayLimits[4] = {1, 1, 1, 1};  // left, right, top, bottom pixels
};

// The mode 1..5 the key names (SEARCH, TWS, STT, ACM, GM, any case); -1 for an empty text or
// another name (OFF included).
int radarModeFromName(IniFileClass* ini, const char* section, const char* key);
// A bit per mode named in the key's comma list; other names are left out.
int radarModeMaskFromNames(IniFileClass* ini, const char* section, const char* key);
// A bit n-1 per number n of the key's comma list with 1 <= n <= count.
int radarIndexMaskFromList(IniFileClass* ini, const char* section, const char* key, int count);
