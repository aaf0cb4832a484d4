/*
 * Turns one section of the avionics data file into a radar mode record, and maps mode names and
 * number lists to mode numbers and bit masks. Load fills the record from top to bottom; a key the
 * section leaves out mostly takes the radar-wide value from RadarDataClass, so that data has to be
 * complete first. Angles are written in degrees and kept in radians. The record also holds
 * pointers to its symbols, which stay allocated until FreeSymbols runs.
 */
#include "RadarData.h"

#include <cmath>
#include <cstdio>

#include "IniFile.h"
#include "RadarCommon.h"
#include "SensorRoutines.h"
#include "Text.h"

const char* const kRadarModeNames[RADAR_MODE_RECORDS] = {"OFF", "SEARCH", "TWS", "STT", "ACM", "GM"};

namespace {

constexpr float kDegrees = 0.017453292f;

// The default is already in radians, so only a value read from the file is converted. A key
// present with 0 gives 0, not the default.
float degrees(IniFileClass* ini, const char* section, const char* key, float defaultRadians) {
  if (!ini->KeyExists(section, key)) return defaultRadians;
  return ini->GetFloat(section, key, 0.0f) * kDegrees;
}

// Keeps a limit off the texture's outer pixels: with a side of 128, 200 becomes 126 and 0 becomes
// 1. The lower bound is tested last, so a tiny texture still gives 1.
int16_t clampLimit(int value, int textureSize) {
  int high = textureSize - 2;
  if (value > high) value = high;
  if (value < 1) value = 1;
  return static_cast<int16_t>(value);
}

}  // namespace

int radarModeFromName(IniFileClass* ini, const char* section, const char* key) {
  char text[64];
  ini->GetString(section, key, "", text, sizeof text);
  strTrim(text);
  for (int mode = RADAR_SEARCH; mode < RADAR_MODE_RECORDS; ++mode)
    if (strEqual(text, kRadarModeNames[mode], 0) && !strIsEmpty(text)) return mode;
  return -1;
}

int radarModeMaskFromNames(IniFileClass* ini, const char* section, const char* key) {
  // OFF is no mode a radar has.
  return avnNameListMask(ini, section, key, kRadarModeNames, RADAR_MODE_RECORDS) & ~1;
}

int radarIndexMaskFromList(IniFileClass* ini, const char* section, const char* key, int count) {
  return avnIndexListMask(ini, section, key, count);
}

// The reset drops the symbol pointers without deleting them, so a record that already has symbols
// needs FreeSymbols first.
void RadarModeClass::Load(IniFileClass* ini, const char* s, const RadarDataClass& data, float defaultScanArc) {
  *this = RadarModeClass{};
  m_Ppi = ini->GetBool(s, "PPI", 0) ? 1 : 0;
  // Must be set before the ranges below, whose last fallback, GetMaxRange, reads this mask.
  m_RangeMask = static_cast<int16_t>(radarIndexMaskFromList(ini, s, "RangeSetting", data.rangeCount));
  char pattern[64];
  // The doubled percent sign leaves a literal %d in the pattern for CountKeys to number.
  std::snprintf(pattern, sizeof pattern, "%s[%%d]", "BarElevation");
  int bars = ini->CountKeys(s, pattern);
  m_BarCount = static_cast<int16_t>(bars < 0 ? 0 : bars > RADAR_MAX_BARS ? RADAR_MAX_BARS : bars);
  // The highest and lowest bars start from the nose.
  float highest = 0.0f, lowest = 0.0f;
  for (int i = 0; i < m_BarCount; ++i) {
    char key[64];
    // Keys count from 1, the array from 0. A gap in the numbering reads as 0 degrees.
    std::snprintf(key, sizeof key, "BarElevation[%d]", i + 1);
    m_BarElevations[i] = ini->GetFloat(s, key, 0.0f) * kDegrees;
    if (m_BarElevations[i] > highest) highest = m_BarElevations[i];
    if (m_BarElevations[i] < lowest) lowest = m_BarElevations[i];
  }
  m_ScanRate = ini->GetFloat(s, "ScanRate", 0.0f) * kDegrees;
  float halfBeam = ini->GetFloat(s, "ScanBeamAngle", 0.0f) * 0.5f * kDegrees;
  m_BeamCosine = std::cos(halfBeam);
  m_ScanArc = degrees(ini, s, "ScanArc", defaultScanArc);
  // Half the beam widens the bar span at both ends. Bars at 2 and 4 degrees with a 3 degree beam
  // give the tangents of 5.5 and -1.5 degrees, since the lowest bar stays at 0.
  m_TopScanSlope = std::tan(highest + halfBeam);
  m_BottomScanSlope = std::tan(lowest - halfBeam);
  m_MinReturn = ini->GetFloat(s, "MinReturn", data.minReturn);
  m_MinAltitude = ini->GetFloat(s, "MinAltitude", data.minAltitude);
  m_MinimumSpeed = ini->GetFloat(s, "MinimumSpeed", data.minimumSpeed);
  // A range in the section is in the file's unit and is scaled to metres; the radar-wide value is
  // used unscaled, and when it is not positive the mode's largest range setting stands in.
  auto range = [&](const char* key, float radarValue) {
    if (ini->KeyExists(s, key)) return ini->GetFloat(s, key, 0.0f) * data.rangeUnit;
    return radarValue > 0.0f ? radarValue : GetMaxRange(data);
  };
  m_SearchRange = range("SearchRange", data.searchRange);
  m_SearchPower = radarPowerFromRange(m_SearchRange, ini->GetFloat(s, "SearchStrength", data.searchStrength));
  m_TrackRange = range("TrackRange", data.trackRange);
  m_TrackPower = radarPowerFromRange(m_TrackRange, ini->GetFloat(s, "TrackStrength", data.trackStrength));
  m_AcmMaxPitch = degrees(ini, s, "ACMMaxPitchAngle", data.acmMaxPitch);
  m_ElevationScale = ini->GetFloat(s, "ElevationScale", 0.0f) * kDegrees;
  m_MapPpiArc = ini->GetFloat(s, "MapPPIArc", 50.0f) * kDegrees;
  m_MapBackgroundLevel = ini->GetFloat(s, "MapBackgroundLevel", 0.0f);
  m_MapHighlightLevel = ini->GetFloat(s, "MapHighlightLevel", 0.0f);
  m_MapNoiseLevel = ini->GetFloat(s, "MapNoiseLevel", 0.0f);
  m_ClearanceDistance = ini->GetFloat(s, "ClearanceDistance", 0.0f);
  static const char* const kLimitKeys[4] = {"DisplayLimitLeft", "DisplayLimitRight", "DisplayLimitTop",
                                            "DisplayLimitBottom"};
  for (int i = 0; i < 4; ++i)
    m_DisplayLimits[i] = clampLimit(ini->GetInt(s, kLimitKeys[i], data.displayLimits[i]), data.textureSize);
  radarReadSymbols(ini, s, this);
}

void RadarModeClass::DrawSymbols(const AvionicsClass& radar, const RadarSymbolFrame& frame) const {
  for (int i = 0; i < m_SymbolCount; ++i)
    if (m_Symbols[i]) m_Symbols[i]->Draw(radar, frame);
}

// Clears every slot, not just the counted ones, so a second call does nothing. Copies of the
// record keep the old pointers and must not draw afterwards.
void RadarModeClass::FreeSymbols() {
  for (RadarSymbolClass*& symbol : m_Symbols) {
    delete symbol;
    symbol = nullptr;
  }
  m_SymbolCount = 0;
}

// Compares values rather than taking the highest bit, so the settings need not be in ascending
// order.
float RadarModeClass::GetMaxRange(const RadarDataClass& data) const {
  float best = 0.0f;
  for (int i = 0; i < data.rangeCount && i < RADAR_MAX_RANGES; ++i)
    if ((m_RangeMask & (1 << i)) && data.rangeSettings[i] > best) best = data.rangeSettings[i];
  return best;
}
