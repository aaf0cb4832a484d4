// The three sections of the whole aircraft: "FlightControl", "MissionData" and "DetectSystem".
#include <cstring>

#include "DataReaders.h"
#include "IniFile.h"
#include "IniValues.h"
#include "SensorRoutines.h"

namespace {

// Fills the three whole-aircraft records, flight control, mission data and detection, from one
// section of the data file each. The readers start by clearing their record, then go key by key,
// with a fallback for a missing key; several fallbacks are taken from values read just before, so
// the order of the reads matters. Words become numbers by their position in the lists here. The
// mission reader also raises flags on the type through the pointer it is given, and the detection
// reader works out radar power from range.
const char* const kRoleWords[ROLE_COUNT] = {
    "SWEEP",     "CAP",     "INTERCEPT", "ESCORT", "STRIKE",    "CAS",      "SEAD",
    "ARMED_RECON", "ANTI_SHIP", "ANTI_SUB", "FAC",  "RECON",     "TRANSPORT", "AIR_ASSAULT",
    "TRANSFER",  "TRAINING", "SCRIPTED", "BALLOON_BUSTING", "BALLOON_DEFENSE", "PRECISION_STRIKE",
    "SPECIAL_ATTACK",
};
const char* const kAircraftRoleWords[4] = {"FIGHTER", "ATTACK", "BOMBER", "TRANSPORT"};
// The position in the list is the stored number (DAY_AND_NIGHT is 2), so a word inserted in the
// middle would renumber those after it.
const char* const kDayNightWords[3] = {"DAY_ONLY", "NIGHT_ONLY", "DAY_AND_NIGHT"};
const char* const kBaseSizeWords[3] = {"SMALL", "MEDIUM", "LARGE"};
const char* const kRadarTypeWords[2] = {"RANGING", "AIR_INTERCEPT"};

constexpr const char* kFC = "FlightControl";
constexpr const char* kMD = "MissionData";
constexpr const char* kDS = "DetectSystem";
// Applied to the yaw and sideslip dampers only: 1.0 in the file is stored as about 0.1745, while
// the pitch and roll dampers are stored as written.
constexpr float kDamperUnit = 0.17453292f;

// The date key when present, else the year key when present; otherwise the date stays.
void readDate(const AcftReadContext& c, const char* dateKey, const char* yearKey, bool end, DateClass* date) {
  IniFileClass* ini = c.ini;
  // A null key means neither was found, so the caller must put its fallback into the date before
  // calling.
  const char* key = ini->KeyExists(kMD, dateKey) ? dateKey : (ini->KeyExists(kMD, yearKey) ? yearKey : nullptr);
  if (key) *date = end ? iniGetEndDate(ini, kMD, key) : iniGetDate(ini, kMD, key);
}

}  // namespace

void acftReadFlightControl(const AcftReadContext& c, FlightControlDataClass* o) {
  // Clears raw bytes, which is valid only while the record holds plain data without constructors
  // or pointers to keep.
  std::memset(o, 0, sizeof *o);
  auto f = [&](const char* k, float def) { return acftReadFloat(c, kFC, k, def); };
  // Every speed below is a multiple of it, and the landing factor divides by it.
  o->stallSpeed = acftReadPositive(c, kFC, "StallSpeed", 50.0f);
  // The fallbacks scale with the stall speed, which must therefore be read first: with 50 the
  // cruise speed is 150, the climb speed 225 and the corner speed 175.
  o->cruiseSpeed = f("CruiseSpeed", 3.0f * o->stallSpeed);
  o->climbSpeed = f("ClimbSpeed", 4.5f * o->stallSpeed);
  o->cornerSpeed = f("CornerSpeed", 3.5f * o->stallSpeed);
  o->maxSpeedSeaLevel = f("MaxSpeedSL", 340.29f);
  o->maxG = f("MaxG", 6.0f);
  o->machLimit = f("MachLimit", 1.0f);
  o->pitchDamper = f("PitchDamper", 0.2f);
  o->rollDamper = f("RollDamper", 0.2f);
  o->yawDamper = f("YawDamper", 0.0f) * kDamperUnit;
  o->sideslipDamper = f("SideslipDamper", 0.0f) * kDamperUnit;
  o->autoTrimLimit = f("AutoTrimLimit", 0.3f);
  // Falls back to the Mach limit read above, so a file that gives only MachLimit moves both.
  o->autoTrimMaxMach = f("AutoTrimMaxMach", o->machLimit);
  o->damperLimit = f("DamperLimit", 0.25f);
  o->gunBoresightAngle = acftReadDegrees(c, kFC, "GunBoresightAngle", 0.0f);
  o->rocketBoresightAngle = acftReadDegrees(c, kFC, "RocketBoresightAngle", 0.0f);
  o->flapSettingForLanding = acftReadShort(c, kFC, "FlapSettingForLanding", 2);
  o->flapSettingForTakeOff = acftReadShort(c, kFC, "FlapSettingForTakeOff", 1);
  o->flapSettingForCatapult = acftReadShort(c, kFC, "FlapSettingForCatapult", 2);
  o->landingSpeedFactor = f("LandingSpeed", 0.0f);
}

// Flags are only added to typeFlags, never cleared, so the caller must have initialised it.
void acftReadMissionData(const AcftReadContext& c, TypeMissionDataClass* o, uint32_t* typeFlags) {
  *o = TypeMissionDataClass{};
  acftReadText(c, kMD, "NationName", "", o->nationName, sizeof o->nationName);
  o->aircraftRole = static_cast<int16_t>(acftReadWord(c, kMD, "AircraftRole", kAircraftRoleWords, 4, 0));
  o->dayNight = static_cast<int16_t>(acftReadWord(c, kMD, "AircraftCapability", kDayNightWords, 3, 0));
  // No fallback is set beforehand here: with neither key present, the start is what iniGetDate
  // gives for the absent year key.
  o->serviceStart = c.ini->KeyExists(kMD, "ServiceStartDate") ? iniGetDate(c.ini, kMD, "ServiceStartDate")
                                                              : iniGetDate(c.ini, kMD, "ServiceStartYear");
  // Without an end key the service stays open until the last day of 9999.
  o->serviceEnd.Set(9999, 12, 31);
  readDate(c, "ServiceEndDate", "ServiceEndYear", true, &o->serviceEnd);
  o->availability = static_cast<int16_t>(dmgReadRarity(*c.ini, kMD, "Availability"));
  // Copied once both service dates are final, so an exported type without export dates uses its
  // service period. A type that is not exported holds these dates too, but no export availability
  // is read for it.
  o->exportStart = o->serviceStart;
  o->exportEnd = o->serviceEnd;
  if (acftReadBool(c, kMD, "Exported", 0)) {
    readDate(c, "ExportStartDate", "ExportStartYear", false, &o->exportStart);
    readDate(c, "ExportEndDate", "ExportEndYear", true, &o->exportEnd);
    o->exportAvailability = static_cast<int16_t>(dmgReadRarity(*c.ini, kMD, "ExportAvailability"));
    o->exportedToEnemy = static_cast<int16_t>(acftReadBool(c, kMD, "ExportedToEnemy", 0));
  }
  o->primaryRoles = acftReadWordMask(c, kMD, "PrimaryRoles", kRoleWords, ROLE_COUNT);
  o->secondaryRoles = acftReadWordMask(c, kMD, "SecondaryRoles", kRoleWords, ROLE_COUNT);
  o->normalMissionRadius = acftReadShort(c, kMD, "NormalMissionRadius", 0);
  o->maxMissionRadius = acftReadShort(c, kMD, "MaxMissionRadius", 0);
  o->minBaseSize = static_cast<int16_t>(acftReadWord(c, kMD, "MinBaseSize", kBaseSizeWords, 3, 0));
  o->ceiling = acftReadShort(c, kMD, "Ceiling", 0);
  o->carrierBased = static_cast<int16_t>(acftReadBool(c, kMD, "CarrierBased", 0));
  if (o->carrierBased) *typeFlags |= TYPE_CARRIER_BASED;
  // The radio is assumed: only an explicit false leaves the flag off.
  if (acftReadBool(c, kMD, "HasRadio", 1)) *typeFlags |= TYPE_HAS_RADIO;
}

namespace {

// A range and its power (the fourth power of the range): a range too long for the power to be
// finite is refused, and range and power keep their defaults of 0.
void readRadarReach(const AcftReadContext& c, const char* rangeKey, const char* strengthKey, float factor,
                    float* range, float* power) {
  // The unit factor is applied before the power is computed, so the stored range and its power
  // agree in unit.
  const float r = acftReadFloat(c, kDS, rangeKey, 0.0f) * factor;
  const float p = radarPowerFromRange(r, acftReadFloat(c, kDS, strengthKey, 0.0f));
  *range = *power = 0.0f;
  if (!acftFiniteResult(c, kDS, rangeKey, p)) return;
  *range = r;
  *power = p;
}

}  // namespace

void acftReadDetectSystem(const AcftReadContext& c, DetectSystemDataClass* o) {
  std::memset(o, 0, sizeof *o);
  // The fallback of -1 keeps a missing type apart from RANGING, which is 0; neither branch below
  // then runs.
  int radar = acftReadWord(c, kDS, "RadarType", kRadarTypeWords, 2, -1);
  if (radar == 0) o->flags |= DETECT_RANGING_RADAR;
  if (radar == 1) {
    o->flags |= DETECT_AIR_INTERCEPT_RADAR;
    char unit[INI_VALUE_SIZE];
    acftReadText(c, kDS, "RangeUnit", "", unit, sizeof unit);
    // One unit serves both the search and the track range.
    float factor = unitGetFactor(unit);
    o->azimuthLimit = acftReadDegrees(c, kDS, "RadarAzimuthLimit", 0.0f);
    o->elevationLimit = acftReadDegrees(c, kDS, "RadarElevationLimit", 0.0f);
    o->searchTime = acftReadFloat(c, kDS, "RadarSearchTime", 0.0f);
    readRadarReach(c, "RadarSearchRange", "RadarSearchStrength", factor, &o->searchRange, &o->searchPower);
    o->trackTime = acftReadFloat(c, kDS, "RadarTrackTime", 0.0f);
    readRadarReach(c, "RadarTrackRange", "RadarTrackStrength", factor, &o->trackRange, &o->trackPower);
    if (acftReadBool(c, kDS, "DopplerLookdown", 0)) o->flags |= DETECT_DOPPLER_LOOKDOWN;
    o->searchFrequency = acftReadFloat(c, kDS, "SearchFreq", 0.0f);
    o->trackFrequency = acftReadFloat(c, kDS, "TrackFreq", 0.0f);
    o->guidanceFrequency = acftReadFloat(c, kDS, "GuidanceFreq", 0.0f);
  }
  // The warning receiver does not depend on the radar type, so an aircraft without radar can have
  // one.
  if (acftReadBool(c, kDS, "HasRWR", 0)) {
    o->flags |= DETECT_RADAR_WARNING;
    o->warningBandLow = acftReadFloat(c, kDS, "RWRMinFreq", 0.0f);
    o->warningBandHigh = acftReadFloat(c, kDS, "RWRMaxFreq", 0.0f);
  }
  o->maxVisibleDistance = acftReadFloat(c, kDS, "MaxVisibleDistance", 8000.0f);
  o->radarCrossSectionModifier = acftReadFloat(c, kDS, "BaseRCSModifier", 1.0f);
  float heat = acftReadFloat(c, kDS, "HeatSignatureModifier", 1.0f);
  // Keeps the factor above zero: 0 or -2 becomes 0.01, while 0.5 stays.
  o->heatSignatureModifier = heat <= 0.01f ? 0.01f : heat;
}
