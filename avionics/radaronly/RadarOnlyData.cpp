// The radar-only avionics' data file: the radar (section AvionicsData), its display and the
// symbols of each mode (RadarDisplay and RadarDisplay<MODE>), its pictures and textures.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DisplayKit.h"
#include "IniFile.h"
#include "IniValues.h"
#include "RadarCommon.h"
#include "RadarOnly.h"
#include "SensorRoutines.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/gfx.h"

namespace radaronly {

// The position of a name is its mode number, and the table serves three purposes: parsing
// AvailableModes into a bit mask, matching StartMode, and ending the name of each mode's display
// section. Moving an entry without moving the enum would shift all three.
const char* const kModeNames[MODE_COUNT] = {"OFF",        "SEARCH",            "ACQUISITION", "TRACK", "BORESIGHT",
                                            "GROUND_MAP", "TERRAIN_AVOIDANCE", "",            ""};

namespace {

// Radians per degree: the data gives angles in degrees, and 60 becomes about 1.047.
constexpr float kDegrees = 0.017453292f;
constexpr int kIniSpare = 61440;
constexpr int kNameSize = 260;
const char* const kRadar = "AvionicsData";
const char* const kDisplay = "RadarDisplay";

// Kept in the order of SymbolType, because symbolTypeFromName returns the index found as the enum
// value: RMIN_STROBE stands at index 10, which is SYMBOL_RMIN_STROBE. A new symbol needs its entry
// at the same place in both lists.
const char* const kSymbolNames[SYMBOL_TYPE_COUNT] = {
    "HORIZON_LINE",   "ELEVATION_STROBE", "B_SWEEP",     "PPI_SWEEP",         "DITHERED_B_SWEEP",
    "PPI_SECTOR",     "ACQUISITION_SYMBOL", "TARGET_SYMBOL", "RANGE_GATE_STROBE", "RANGE_STROBE",
    "RMIN_STROBE",    "RA_STROBE",        "AIM_DOT",     "STEERING_CIRCLE",   "ASE_CIRCLE",
    "BREAK_X",        "RANGE_RATE_CIRCLE", "AZIMUTH_CURSOR"};
// Index 0 answers to bit value 1 (TRACK_HOJ) and index 1 to bit value 2 (TRACK_TARGET_MEMORY), so
// the order is tied to the TrackCapability values.
const char* const kCapabilityNames[2] = {"HOJ", "TARGET_MEMORY"};

float degrees(IniFileClass& ini, const char* section, const char* key, float defaultDegrees) {
  return ini.GetFloat(section, key, defaultDegrees) * kDegrees;
}

// The largest range setting a mask allows; 0 when none.
float largestAllowed(const RadarData& d, int mask) {
  float best = 0.0f;
  // Bit i stands for ranges[i]. The settings need not ascend: with 10, 40 and 20 and a mask of 5
  // (bits 0 and 2) the result is 20, since the 40 is not allowed.
  for (int i = 0; i < d.rangeCount; ++i)
    if ((mask & (1 << i)) && d.ranges[i] > best) best = d.ranges[i];
  return best;
}

// A range of the data in metres; without the key, the fallback (metres).
float range(IniFileClass& ini, const char* section, const char* key, float unit, float fallback) {
  // Presence decides, not the value: a key that is there with 0 gives a range of 0 and not the
  // fallback. The fallback is already in metres, so only the value from the file is multiplied by
  // the unit.
  return ini.KeyExists(section, key) ? ini.GetFloat(section, key, 0.0f) * unit : fallback;
}

// A time the data gives for dividing by: one that is no time keeps the default.
float positiveTime(IniFileClass& ini, const char* section, const char* key, float fallback) {
  const float t = ini.GetFloat(section, key, fallback);
  // Zero, negative values and not-a-number all fail this test, so the caller can divide by the
  // result.
  if (t > 0.0f) return t;
  shellPrintf("Avionics: %s %g is no time; %g is used.", key, double(t), double(fallback));
  return fallback;
}

}  // namespace

// Walks the table until a name fits, ignoring case. An unknown name is no error here; it comes
// back as SYMBOL_NONE and the caller stores it like any other.
int symbolTypeFromName(const char* name) {
  if (!name || strIsEmpty(name)) return SYMBOL_NONE;
  for (int i = 0; i < SYMBOL_TYPE_COUNT; ++i)
    if (strEqual(name, kSymbolNames[i], 0)) return i;
  return SYMBOL_NONE;
}

// ---- the radar --------------------------------------------------------------------------------

void AvionicsClass::LoadRadarData(IniFileClass& ini) {
  // The steps build on each other: the modes decide which blocks are read, the unit scales the
  // ranges, and the ranges must stand before any mask or fallback is taken from them. Fields of a
  // mode that is not available are not written, so they keep the zeros avnLoad put there.
  RadarData& d = m_Data;
  const char* s = kRadar;
  // A ranging-only set fills the same structure by its own short route, and nothing below this
  // point is read for it.
  if (ini.GetBool(s, "GunsightRangingOnly", 0)) {
    LoadRangingOnly(ini);
    return;
  }
  // MODE_UNUSED serves as the number of names, so only entries 0 to 6 are compared. The OFF bit is
  // removed because avnLoad takes a mask of 0 to mean that there is no radar mode at all.
  d.availableModes = avnNameListMask(&ini, s, "AvailableModes", kModeNames, MODE_UNUSED) & ~(1 << MODE_OFF);
  // Track is entered from acquisition, so a radar that can track must have both. SEARCH and TRACK
  // give bits 1 and 3, mask 10; with bit 2 added it is 14.
  if (d.availableModes & (1 << MODE_TRACK)) d.availableModes |= 1 << MODE_ACQUISITION;
  char text[kNameSize];
  ini.GetString(s, "RangeUnit", "", text, sizeof text);
  d.rangeUnit = unitGetFactor(text);
  const int count = ini.CountKeys(s, "RangeSetting[%d]");
  // Bounds the count to the array; settings after the eighth are ignored.
  d.rangeCount = count < 0 ? 0 : count > kMaxRanges ? kMaxRanges : count;
  for (int i = 0; i < d.rangeCount; ++i) {
    char key[32];
    // The keys count from 1 and the array from 0: RangeSetting[3] lands in ranges[2] and belongs
    // to bit 2 of the range masks.
    std::snprintf(key, sizeof key, "RangeSetting[%d]", i + 1);
    d.ranges[i] = ini.GetFloat(s, key, 0.0f) * d.rangeUnit;
  }
  d.maxElevation = degrees(ini, s, "MaxElevationAngle", 0.0f);
  d.minElevation = degrees(ini, s, "MinElevationAngle", 0.0f);
  d.maxAzimuth = degrees(ini, s, "MaxAzimuthAngle", 0.0f);
  d.minAltitude = ini.GetFloat(s, "MinAltitude", 1000.0f);
  d.minReturn = ini.GetFloat(s, "MinReturn", 0.1f);
  d.radarPosition = iniGetVector3(&ini, s, "RadarPosition");

  // ScanPattern[n].Field, ScanPattern[n].BarElevation[k]: the arcs count the patterns.
  for (d.patternCount = 0; d.patternCount < kMaxPatterns; ++d.patternCount) {
    char field[64], key[64];
    // Formatted in two passes: the doubled percent sign survives the first, giving
    // "ScanPattern[1].%s" for the first pattern, and each field name is put in by a second
    // snprintf.
    std::snprintf(field, sizeof field, "%s[%d].%%s", "ScanPattern", d.patternCount + 1);
    std::snprintf(key, sizeof key, field, "ScanArc");
    // The first number without a ScanArc ends the list, so a gap in the numbering hides all later
    // patterns. The count rises only after a pattern has been filled.
    if (!ini.KeyExists(s, key)) break;
    ScanPattern& p = d.patterns[d.patternCount];
    p.arc = degrees(ini, s, key, 0.0f);
    char bar[64];
    // The result is itself a format, "ScanPattern[1].BarElevation[%d]", used first to count the
    // bars and then to build each bar's key.
    std::snprintf(bar, sizeof bar, "%s[%d].%s[%%d]", "ScanPattern", d.patternCount + 1, "BarElevation");
    const int bars = ini.CountKeys(s, bar);
    p.barCount = bars < 0 ? 0 : bars > kMaxBars ? kMaxBars : bars;
    for (int b = 0; b < p.barCount; ++b) {
      std::snprintf(key, sizeof key, bar, b + 1);
      p.bars[b] = degrees(ini, s, key, 0.0f);
    }
    std::snprintf(key, sizeof key, field, "ScanRate");
    p.rate = degrees(ini, s, key, 0.0f);
    std::snprintf(key, sizeof key, field, "ScanBeamAngle");
    // The file gives the full beam width and the cosine is of half of it, ready to compare with
    // the dot product of two unit vectors. A 4 degree beam gives cos 2 degrees, about 0.9994;
    // without the key the limit is 1, a beam of no width.
    p.beamCosine = std::cos(degrees(ini, s, key, 0.0f) * 0.5f);
  }

  // Declared outside the search block because the ground map falls back on it; it stays 0 when
  // there is no search mode.
  float searchStrength = 0.0f;
  if (IsAvailable(MODE_SEARCH)) {
    d.searchMask = avnIndexListMask(&ini, s, "SearchRangeSetting", d.rangeCount);
    // The mask has to be read first: without a SearchRange key the longest range setting allowed
    // for search is taken.
    d.searchRange = range(ini, s, "SearchRange", d.rangeUnit, largestAllowed(d, d.searchMask));
    searchStrength = ini.GetFloat(s, "SearchStrength", 0.0f);
    d.searchPower = radarPowerFromRange(d.searchRange, searchStrength);
    d.searchTargetTime = ini.GetFloat(s, "SearchTargetTime", 0.0f);
  }
  d.acquisitionSymbolSpeed = ini.GetFloat(s, "AcquisitionSymbolSpeed", 0.0f);
  if (IsAvailable(MODE_ACQUISITION)) {
    d.acquisitionTime = ini.GetFloat(s, "AcquisitionTime", 1.0f);
    d.lostAcquisitionTime = ini.GetFloat(s, "LostAquisitionTime", 0.0f);
  }
  if (IsAvailable(MODE_TRACK)) {
    d.trackMask = avnIndexListMask(&ini, s, "TrackRangeSetting", d.rangeCount);
    d.trackRange = range(ini, s, "TrackRange", d.rangeUnit, largestAllowed(d, d.trackMask));
    d.trackPower = radarPowerFromRange(d.trackRange, ini.GetFloat(s, "TrackStrength", 0.0f));
    d.trackCapabilities = avnNameListMask(&ini, s, "TrackCapabilities", kCapabilityNames, 2);
    d.trackMemoryTime = ini.GetFloat(s, "TrackMemroyTime", 0.0f);
  }
  if (IsAvailable(MODE_BORESIGHT)) {
    d.boresightMask = avnIndexListMask(&ini, s, "BoresightRangeSetting", d.rangeCount);
    d.boresightElevation = degrees(ini, s, "BoresightElevation", 0.0f);
    d.boresightAzimuth = degrees(ini, s, "BoresightAzimuth", 0.0f);
    d.boresightBeamCosine = std::cos(degrees(ini, s, "BoresightBeamAngle", 0.0f) * 0.5f);
  }
  if (IsAvailable(MODE_GROUND_MAP)) {
    d.groundMapMask = avnIndexListMask(&ini, s, "GroundMapRangeSetting", d.rangeCount);
    // Without its own strength the map takes the search's.
    const float strength = ini.GetFloat(s, "GroundSearchStrength", searchStrength);
    // The map's power is worked out for the longer of the search range and the longest map
    // setting. With a search range of 40 km and a map setting of 80 km it is 80 km; without a
    // search mode searchRange is 0 and the map settings alone decide.
    const float reach = std::fmax(d.searchRange, largestAllowed(d, d.groundMapMask));
    d.mapPower = radarPowerFromRange(reach, strength);
  }
  if (IsAvailable(MODE_TERRAIN_AVOIDANCE)) {
    d.terrainMask = avnIndexListMask(&ini, s, "TerrainAvoidanceRangeSetting", d.rangeCount);
    d.clearanceDistance = ini.GetFloat(s, "ClearanceDistance", 0.0f);
  }
  ini.GetString(s, "StartMode", "", text, sizeof text);
  d.startMode = -1;
  // Starts at SEARCH, so OFF cannot be chosen; an empty or unknown name leaves -1.
  for (int m = MODE_SEARCH; m < MODE_UNUSED; ++m)
    if (!strIsEmpty(text) && strEqual(strTrim(text), kModeNames[m], 0)) d.startMode = m;
}

// Describes a gunsight's ranging radar in the terms of the full one: a single mode, a single range
// setting and a fixed beam. No scan pattern is read, so patternCount stays 0.
void AvionicsClass::LoadRangingOnly(IniFileClass& ini) {
  RadarData& d = m_Data;
  const char* s = kRadar;
  // Makes avnLoad skip MakePictures, so this set has no scope texture and no image buffer.
  m_GunsightOnly = 1;
  d.availableModes = 1 << MODE_BORESIGHT;
  d.startMode = MODE_BORESIGHT;
  // One angle sets both limits and beam: with 6 degrees the limits are plus and minus 6, and the
  // beam cosine is that of 3 degrees, about 0.9986.
  const float a = degrees(ini, s, "ScanBeamAngle", 0.0f);
  d.maxElevation = a;
  d.minElevation = -a;
  d.maxAzimuth = a;
  d.boresightBeamCosine = std::cos(a * 0.5f);
  d.boresightElevation = degrees(ini, s, "BoresightElevation", 0.0f);
  d.boresightAzimuth = degrees(ini, s, "BoresightAzimuth", 0.0f);
  d.minAltitude = ini.GetFloat(s, "MinAltitude", 1000.0f);
  d.minReturn = ini.GetFloat(s, "MinReturn", 0.1f);
  char unit[64];
  ini.GetString(s, "RangeUnit", "", unit, sizeof unit);
  d.rangeUnit = unitGetFactor(unit);
  const float r = ini.GetFloat(s, "TrackRange", 2000.0f) * d.rangeUnit;
  d.rangeCount = 1;
  d.ranges[0] = d.searchRange = d.trackRange = r;
  // Mask 1 is bit 0, the one entry in ranges, so search, track and boresight all share it.
  d.searchMask = d.trackMask = d.boresightMask = 1;
  d.searchPower = radarPowerFromRange(r, ini.GetFloat(s, "SearchStrength", 100.0f));
  d.trackPower = radarPowerFromRange(r, ini.GetFloat(s, "TrackStrength", 100.0f));
  d.acquisitionTime = ini.GetFloat(s, "AcquisitionTime", 0.5f);
  d.lostAcquisitionTime = ini.GetFloat(s, "LostAquisitionTime", 0.0f);
}

// ---- the display ------------------------------------------------------------------------------

void AvionicsClass::LoadDisplay(IniFileClass& ini) {
  // Must run after LoadRadarData, whose maxAzimuth it uses, and after MakePictures, whose scope
  // texture decides whether the symbol textures are loaded.
  DisplayData& p = m_Display;
  const char* s = kDisplay;
  const float w = float(kImageSize), h = float(kImageSize);
  // Sizes in the file are fractions of the picture, cut to whole pixels: 0.05 of 128 is 6.4 and
  // gives 6, while the half size is 3.2 and gives 3. A fraction below 1/128, or below 2/128 for a
  // half size, becomes 0.
  auto across = [&](const char* key) { return int(ini.GetFloat(s, key, 0.0f) * w); };
  auto half = [&](const char* key, float size) { return int(ini.GetFloat(s, key, 0.0f) * 0.5f * size); };
  p.fadeImageIntensity = ini.GetFloat(s, "FadeImageIntensity", 0.0f);
  // Intensity lost per second: 0.8 over an ImageFadeTime of 2 seconds is 0.4. The time is forced
  // positive because it is the divisor.
  p.fadeRate = p.fadeImageIntensity / positiveTime(ini, s, "ImageFadeTime", 1.0f);
  p.targetFadeTime = positiveTime(ini, s, "TargetFadeTime", 1.0f);
  p.sweepIntensity = ini.GetFloat(s, "SweepIntensity", 0.7f);
  p.strobeIntensity = ini.GetFloat(s, "StrobeIntensity", 0.7f);
  p.elevationScale = degrees(ini, s, "ElevationScale", 0.0f);
  p.elevationStrobeSize = across("ElevationStrobeSize");
  p.targetStrobeHalf = half("TargetStrobeSize", w);
  p.targetShadowIntensity = ini.GetFloat(s, "TargetShadowIntensity", 0.0f);
  p.acquisitionHeight = across("AcquisitionSymbolHeight");
  p.acquisitionSpacing = across("AcquisitionSymbolSize");
  p.noiseLevel = ini.GetFloat(s, "NoiseLevel", 0.0f);
  p.ditheredIntensity = ini.GetFloat(s, "DitheredSweepIntensity", 0.0f);
  p.ditheredHalf = half("DitheredSweepWidth", w);
  p.rangeStrobeHalfWidth = half("RangeStrobeWidth", w);
  p.rangeStrobeHalfHeight = half("RangeStrobeHeight", h);
  p.rangeGateHalfWidth = half("RangeGateWidth", w);
  p.rangeGateHalfHeight = half("RangeGateHeight", h);
  p.rangeGateIntensity = ini.GetFloat(s, "RangeGateIntensity", 0.0f);
  p.missileStrobeWidth = across("MissileRStrobeWidth");
  p.breakXHalf = half("BreakXSize", w);
  p.breakXIntensity = ini.GetFloat(s, "BreakXIntensity", 0.0f);
  p.ppiArc = degrees(ini, s, "PPIArc", 50.0f);
  p.azimuthCursorIntensity = ini.GetFloat(s, "AzimuthCursorIntensity", 0.0f);
  p.groundClutter = ini.GetFloat(s, "GroundClutter", 0.0f);
  p.mapBackground = ini.GetFloat(s, "MapBackgroundLevel", 0.0f);
  p.mapHighlight = ini.GetFloat(s, "MapHighlightLevel", 0.0f);
  static const char* const kLimitKeys[4] = {"DisplayLimitLeft", "DisplayLimitRight", "DisplayLimitTop",
                                            "DisplayLimitBottom"};
  // Pixels 1 to 126 of 0 to 127, which leaves a border one pixel wide; the clamp below holds the
  // file's values to the same span, so 0 becomes 1 and 200 becomes 126.
  const int defaults[4] = {1, kImageSize - 2, 1, kImageSize - 2};
  for (int i = 0; i < 4; ++i) {
    const int v = ini.GetInt(s, kLimitKeys[i], defaults[i]);
    p.limits[i] = v < 1 ? 1 : v > kImageSize - 2 ? kImageSize - 2 : v;
  }
  // Set before the test below, since the zeros of a fresh DisplayData would read as texture number
  // 0 and not as none.
  p.rangeRateTexture = p.horizonTexture = p.aseRadarTexture = p.aseHeatTexture = p.aimDotTexture =
      p.steeringTexture = -1;
  // Without a scope there is nothing to draw these symbols on: their sizes stay 0 and their
  // textures -1.
  if (m_DisplayTexture != -1) {
    GFXInterface* gfx = g_Avn.gfx;
    // A symbol without a texture name is silently left at -1, while a name that fails to load is
    // reported; neither stops the loading.
    auto texture = [&](const char* key) {
      char name[kNameSize];
      ini.GetString(s, key, "", name, sizeof name);
      if (strIsEmpty(name) || !gfx) return -1;
      const int t = gfx->gfxLoadTexture(name, 1, 1, 0);
      if (t == -1) shellPrintf("Avionics: %s %s not found; that symbol is not drawn.", key, name);
      return t;
    };
    p.rangeRateSize = ini.GetFloat(s, "RangeRateCircleSize", 0.0f);
    // The scale is the range rate that turns the circle by half a turn: with 1000 the factor is
    // about 0.00314 radians per unit of rate, and a rate of 1000 gives pi.
    const float scale = ini.GetFloat(s, "RangeRateCircleScale", 1.0f);
    // A scale of 0 would turn the circle by an infinite angle: it stays upright then.
    p.rangeRateFactor = scale != 0.0f ? 3.1415927f / scale : 0.0f;
    p.rangeRateTexture = texture("RangeRateCircleTexture");
    p.horizonSize = ini.GetFloat(s, "HorizonBarSize", 0.0f);
    p.horizonTexture = texture("HorizonBarTexture");
    p.aseRadarMin = ini.GetFloat(s, "ASERadarCircleMinSize", 0.0f);
    p.aseRadarMax = ini.GetFloat(s, "ASERadarCircleMaxSize", 0.0f);
    p.aseRadarMaxRange = ini.GetFloat(s, "ASERadarCircleMaxSizeRange", 0.0f);
    p.aseRadarTexture = texture("ASERadarCircleTexture");
    p.aseHeatSize = ini.GetFloat(s, "ASEHeatCircleSize", 0.0f);
    p.aseHeatTexture = texture("ASEHeatCircleTexture");
    p.aimDotSize = ini.GetFloat(s, "AimDotSize", 0.0f);
    p.aimDotTexture = texture("AimDotTexture");
    p.steeringSize = ini.GetFloat(s, "SteeringCircleSize", 0.0f);
    p.steeringTexture = texture("SteeringCircleTexture");
    p.breakXRemovesRangeRate = ini.GetBool(s, "BreakXRemovesRangeRate", 0);
    p.breakXRemovesAse = ini.GetBool(s, "BreakXRemovesASECircle", 0);
    p.breakXRemovesSteering = ini.GetBool(s, "BreakXRemovesSteeringCircle", 0);
  }
  // Stretches a sine so that the edge of the azimuth limit comes out as 1: at 30 degrees the sine
  // is 0.5 and the scale 2. The test keeps a radar without an azimuth limit from dividing by zero.
  p.offsetScale = m_Data.maxAzimuth > 0.0f ? 1.0f / std::sin(m_Data.maxAzimuth) : 1.0f;
  for (int m = MODE_SEARCH; m <= MODE_TERRAIN_AVOIDANCE; ++m) {
    char section[64];
    std::snprintf(section, sizeof section, "%s%s", kDisplay, kModeNames[m]);
    // The two ground modes are PPI pictures unless their section says otherwise; the other modes
    // default to the B-scope.
    p.ppi[m] = ini.GetBool(section, "PPI", m == MODE_GROUND_MAP || m == MODE_TERRAIN_AVOIDANCE);
    const int n = ini.CountKeys(section, "Symbol[%02d]");
    p.symbolCount[m] = 0;
    for (int i = 1; i <= n && i <= kMaxSymbols; ++i) {
      char key[32], name[kNameSize];
      // Two digits with a leading zero, counted from 1, so the first key is Symbol[01].
      std::snprintf(key, sizeof key, "Symbol[%02d]", i);
      ini.GetString(section, key, "", name, sizeof name);
      // The order of the file is kept, and an unknown name still takes its place in the list as
      // SYMBOL_NONE, so symbolCount may include entries that stand for no symbol.
      p.symbols[m][p.symbolCount[m]++] = symbolTypeFromName(strTrim(name));
    }
  }
  // The cursor rests clear of the picture's corner unless the data places it.
  m_Data.resetX = ini.GetFloat(kRadar, "AcquisitionResetPosX", float(p.acquisitionSpacing + 1) / w);
  // Read here though it belongs to the radar's section, because the default needs the symbol's
  // size in pixels: a height of 8 gives 9 * 1.5 / 128, about 0.105 of the picture.
  m_Data.resetY = ini.GetFloat(kRadar, "AcquisitionResetPosY", float(p.acquisitionHeight + 1) * 1.5f / h);
}

// ---- pictures ---------------------------------------------------------------------------------

void AvionicsClass::MakePictures(IniFileClass& ini) {
  GFXInterface* gfx = g_Avn.gfx;
  // Without graphics nothing is allocated: the textures stay -1 and both image buffers stay null.
  if (!gfx) return;
  m_DisplayTexture = gfx->gfxCreateRenderTarget(kImageSize, kImageSize, 24);
  // Remembers whether the scope is a texture of its own, which ReleasePictures needs to know.
  m_DisplayIsRenderTarget = m_DisplayTexture != -1;
  char name[kNameSize];
  for (auto [key, texture] : {std::pair<const char*, int*>{"RadarTexture", &m_RadarTexture},
                              std::pair<const char*, int*>{"RadarAGTexture", &m_RadarAGTexture}}) {
    ini.GetString("TextureData", key, "", name, sizeof name);
    // The background is optional; its texture stays -1 when no name is given.
    if (strIsEmpty(name)) continue;
    *texture = gfx->gfxLoadTexture(name, 0, 1, 0);
    if (*texture == -1) shellPrintf("Avionics: %s %s not found; the picture has no background.", key, name);
  }
  m_ImageTexture = gfx->gfxCreateTexture(kImageSize, 32, 1);
  // Without a render target the picture itself is the scope.
  if (!m_DisplayIsRenderTarget) m_DisplayTexture = m_ImageTexture;
  // The parentheses zero the buffer, so the picture starts dark. The ground buffer that follows is
  // made only for radars with a ground mode, so m_Map may be null while m_Image is not.
  m_Image = new float[kImageSize * kImageSize]();
  if (IsAvailable(MODE_GROUND_MAP) || IsAvailable(MODE_TERRAIN_AVOIDANCE)) m_Map = new float[kImageSize * kImageSize]();
}

void AvionicsClass::ReleasePictures() {
  // When no render target could be made, m_DisplayTexture is the same number as m_ImageTexture. It
  // is then only forgotten here and released once through the list below, not twice.
  if (m_DisplayIsRenderTarget) avnReleaseTexture(&m_DisplayTexture);
  m_DisplayTexture = -1;
  m_DisplayIsRenderTarget = 0;
  for (int* t : {&m_ImageTexture, &m_RadarTexture, &m_RadarAGTexture, &m_Display.rangeRateTexture,
                 &m_Display.horizonTexture, &m_Display.aseRadarTexture, &m_Display.aseHeatTexture,
                 &m_Display.aimDotTexture, &m_Display.steeringTexture})
    avnReleaseTexture(t);
  delete[] m_Image;
  delete[] m_Map;
  // Cleared so that a second release deletes null, which does nothing, and no stale buffer can be
  // written to.
  m_Image = m_Map = nullptr;
}

// Reads everything from the first file; the second name is not used. Order matters: reset, radar
// data, pictures, display, then the warning receiver, the TV display and the display kit. A
// missing file is reported but does not end the load, so the remaining parts are still set up.
void AvionicsClass::avnLoad(const char* dataFile, const char*) {
  // Frees the textures and buffers of the previous load before their members are overwritten
  // below.
  if (m_Loaded) avnUnload();
  IniFileClass ini(dataFile, 0, 0, kIniSpare);
  if (ini.IsNew()) shellPrintf("Avionics: avionics data file %s not found; no radar.", dataFile ? dataFile : "");
  // The loaders skip the keys of modes that are not available, so values from an earlier aircraft
  // would otherwise remain.
  m_Data = RadarData{};
  m_Display = DisplayData{};
  m_GunsightOnly = 0;
  m_DisplayTexture = m_ImageTexture = m_RadarTexture = m_RadarAGTexture = -1;
  LoadRadarData(ini);
  if (m_Data.availableModes == 0) shellPrintf("Avionics: %s makes no radar mode available.", dataFile ? dataFile : "");
  // The scope is made only for a radar with a mode to show and not for ranging only; otherwise
  // LoadDisplay finds m_DisplayTexture at -1.
  if (m_Data.availableModes && !m_GunsightOnly) MakePictures(ini);
  LoadDisplay(ini);
  m_ClearCounter = 3;
  m_Rwr.Load(&ini, dataFile);
  // The TV display is handed the scope's texture, so this has to follow MakePictures.
  m_Tv.Load(&ini, m_DisplayTexture, 0);
  CreateDisplayKit(&ini);
  // Loading always ends with the radar off; the start mode is only kept in m_Data.
  m_Mode = MODE_OFF;
  m_Loaded = 1;
}

// The mode goes to OFF and the camera view is left while the textures still exist; only then are
// the pictures, the two other displays, the sounds and the kit released. Clearing m_Loaded at the
// end lets the next avnLoad go ahead without unloading again.
void AvionicsClass::avnUnload() {
  m_Mode = MODE_OFF;
  SwitchCameraOff();
  ReleasePictures();
  m_Tv.ReleaseTextures();
  m_Rwr.ReleaseTextures();
  m_Rwr.ReleaseSounds();
  ReleaseDisplayKit();
  m_Loaded = 0;
}

}  // namespace radaronly
