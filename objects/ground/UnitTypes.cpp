// One ground object type from its object data file: the components and their systems, the
// parents that make the unit one body, the mission, detect, weapon and movement sections and
// the sounds. Every angle of the file is in degrees; every number that is not finite takes
// its default.
#include "UnitTypes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "IniFile.h"
#include "IniValues.h"
#include "ObjectVectorMath.h"
#include "SensorRoutines.h"
#include "Shell.h"
#include "Text.h"

// The position of a word is the number stored, and the empty first entry never matches, so 0
// stands for a missing or unknown word. readDetect puts this number into the lowest bits of its
// flags: AIR is 1, GROUND is 2, and AIR_AND_GROUND is 3, both bits together.
const char* const kUnitTargetTypeNames[4] = {"", "AIR", "GROUND", "AIR_AND_GROUND"};
// The order is tied to the LANDUNIT_ role values, because unitReadWord returns the position. A
// missing or unknown role word therefore reads as TANK, position 0.
const char* const kLandunitRoleNames[LANDUNIT_ROLE_COUNT] = {
    "TANK",       "TROOP",      "APC",       "RECON",      "ARTILLERY",  "TRANSPORT",   "MOBILE_AAA",
    "STATIC_AAA", "MOBILE_SAM", "STATIC_SAM", "EW_RADAR",  "SAM_RADAR",  "COMMAND",     "CARGO_SHIP",
    "PATROL_BOAT", "WARSHIP",   "BALLOON"};
// The order is tied to the UNIT_RADAR_ values; a radar section without a known RadarType reads as
// SEARCH, position 0.
const char* const kUnitRadarTypeNames[UNIT_RADAR_TYPE_COUNT] = {"SEARCH", "SEARCH_AND_TRACK", "TRACK",
                                                                  "HEIGHT_FINDER", "FIRE_CONTROL"};
// readSystem searches this table itself instead of calling unitReadWord, because an unknown word
// must stay distinct from ENGINE at position 0.
const char* const kUnitSystemTypeNames[UNIT_SYSTEM_TYPE_COUNT] = {
    "ENGINE", "GUN", "MISSILE", "RADAR", "FUEL_TANK", "AMMO", "TRACK", "WHEEL", "SEARCH_LIGHT", "LIGHT",
    "GUNNER", "FLIGHT_DECK", "CATAPULT", "ARRESTER_CABLE"};

namespace {

// It goes through unitReadDegrees like a number from the file, so a section without MaxPitch is
// limited to about 0.0274 radians.
constexpr float kDefaultMaxPitchDegrees = 1.5707964f;  // the file's default is this many degrees

const char* fileOf(const UnitReadContext& c) {
  const char* path = c.ini ? c.ini->GetPath() : nullptr;
  return path && *path ? path : "(no file)";
}

}  // namespace

// ---- key readers ---------------------------------------------------------------------------------

void unitRefuse(const UnitReadContext& c, const char* section, const char* key, const char* what) {
  // This only reports. The replacement value is chosen by the caller, which carries on afterwards.
  // Type name, section and key may be null, but the message itself may not.
  shellPrintf("Landunit: %s %s [%s] %s: %s", c.typeName ? c.typeName : "", fileOf(c), section ? section : "",
              key ? key : "", what);
}

// The base of the number readers: a missing file gives the default silently, while a value such as
// NaN or infinity gives it with a message.
float unitReadFloat(const UnitReadContext& c, const char* s, const char* k, float def) {
  if (!c.ini) return def;
  float v = c.ini->GetFloat(s, k, def);
  if (std::isfinite(v)) return v;
  unitRefuse(c, s, k, "not a finite number, the default is used");
  return def;
}

// The default is scaled together with the file's value, so callers pass it in degrees as well: 90
// comes back as about 1.5708.
float unitReadDegrees(const UnitReadContext& c, const char* s, const char* k, float defDegrees) {
  return unitReadFloat(c, s, k, defDegrees) * UNIT_DEGREE;
}

// Each part is checked by itself, so one bad part reads 0 while the other two keep their values.
// Without a file all three are 0.
void unitReadVector(const UnitReadContext& c, const char* s, const char* k, float out[3]) {
  VectorClass v = c.ini ? iniGetVector3(c.ini, s, k) : VectorClass{0.0f, 0.0f, 0.0f};
  float parts[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(parts[i])) {
      unitRefuse(c, s, k, "a part is not a finite number and reads 0");
      parts[i] = 0.0f;
    }
    out[i] = parts[i];
  }
}

// Values beyond 16 bits are clamped before the cast, which could otherwise change their sign:
// 40000 becomes 32767 and -40000 becomes -32768.
int16_t unitReadShort(const UnitReadContext& c, const char* s, const char* k, int def) {
  int v = c.ini ? c.ini->GetInt(s, k, def) : def;
  if (v < -32768 || v > 32767) {
    unitRefuse(c, s, k, "outside the 16-bit range, held at its end");
    v = v < 0 ? -32768 : 32767;
  }
  return static_cast<int16_t>(v);
}

// Returns the position of the word in the table. Result 0 covers a missing file, an empty value,
// an unknown word and a match on the first entry, so a caller that must tell these apart needs its
// own search.
int unitReadWord(const UnitReadContext& c, const char* s, const char* k, const char* const* words, int count) {
  if (!c.ini) return 0;
  char text[LANDUNIT_NAME_SIZE];
  c.ini->GetString(s, k, "", text, sizeof text);
  // Trimming comes before the test for empty text, so a value made of blanks alone counts as
  // missing.
  strTrim(text);
  if (!text[0]) return 0;
  for (int i = 0; i < count; ++i)
    if (words[i][0] && strEqual(text, words[i], 0)) return i;
  return 0;
}

void unitReadText(const UnitReadContext& c, const char* s, const char* k, char* out, int size) {
  // The buffer becomes a valid empty string first, so it can be used even when there is no file;
  // size must be at least 1.
  out[0] = '\0';
  if (c.ini) c.ini->GetString(s, k, "", out, size);
}

namespace {

// Unlike the readers above, this one needs c.ini to be set. unitReadTypeData sets it before any
// section is read.
int readBool(const UnitReadContext& c, const char* s, const char* k) { return c.ini->GetBool(s, k, 0) != 0; }

// A radar strength below 0 would make the power constant shrink or turn negative: it counts 0.
float readStrength(const UnitReadContext& c, const char* s, const char* k) {
  float v = unitReadFloat(c, s, k, 0.0f);
  if (v < 0.0f) {
    unitRefuse(c, s, k, "a negative strength counts 0");
    v = 0.0f;
  }
  return v;
}

// ---- the turret of a section: pitch and yaw limits, rates and defaults -----------------------

struct TurretKeys {
  // After readTurret the angles are in radians and the rates in radians per second.
  float pitchRate, maxPitch, minPitch, defaultPitch;
  float yawRate, maxYaw, minYaw, defaultYaw;
};

// Shared by radars, gunners and the weapon section, which differ only in the default yaw rate.
// That default is in degrees, like the file's own value.
TurretKeys readTurret(const UnitReadContext& c, const char* s, float yawRateDefaultDegrees) {
  TurretKeys t{};
  t.pitchRate = unitReadDegrees(c, s, "PitchAngleRate", 0.0f);
  // Pitch angles are brought into the half-turn on either side of zero, so 350 degrees in the file
  // becomes -10.
  t.maxPitch = mathWrapAnglePi(unitReadDegrees(c, s, "MaxPitch", kDefaultMaxPitchDegrees));
  t.minPitch = mathWrapAnglePi(unitReadDegrees(c, s, "MinPitch", 0.0f));
  t.defaultPitch = mathWrapAnglePi(unitReadDegrees(c, s, "DefaultPitchAngle", 0.0f));
  t.yawRate = unitReadDegrees(c, s, "YawAngleRate", yawRateDefaultDegrees);
  // This must be read before the yaw limits, which are wrapped around it. With a default of 170
  // degrees, a MaxYaw of 200 stays 200; wrapped around zero it would become -160 and fall below a
  // MinYaw of 140.
  t.defaultYaw = mathWrapAnglePi(unitReadDegrees(c, s, "DefaultYawAngle", 0.0f));
  // The limits lie within the half-turn around the default, so a limited turret never takes
  // the long way round.
  t.maxYaw = mathWrapAngleNear(unitReadDegrees(c, s, "MaxYaw", 0.0f), t.defaultYaw);
  t.minYaw = mathWrapAngleNear(unitReadDegrees(c, s, "MinYaw", 0.0f), t.defaultYaw);
  return t;
}

// Covers only what readTurret delivers. The node names, node indices and yawLimited stay with the
// caller.
void copyTurret(const TurretKeys& t, UnitTurretData* d) {
  d->pitchRate = t.pitchRate;
  d->maxPitch = t.maxPitch;
  d->minPitch = t.minPitch;
  d->defaultPitch = t.defaultPitch;
  d->yawRate = t.yawRate;
  d->maxYaw = t.maxYaw;
  d->minYaw = t.minYaw;
  d->defaultYaw = t.defaultYaw;
}

void readNodeNames(const UnitReadContext& c, const char* s, UnitTurretData* d) {
  unitReadText(c, s, "PitchModelNodeName", d->pitchNodeName, sizeof d->pitchNodeName);
  unitReadText(c, s, "YawModelNodeName", d->yawNodeName, sizeof d->yawNodeName);
  // The file supplies names only, so both indices start at -1, which is no valid index.
  d->pitchNode = d->yawNode = -1;
}

// ---- system records by type ------------------------------------------------------------------------

struct LoaderFlags {
  // Filled while the systems of all components are read, then used by readWeapon and for the
  // type's system flags and gunner count. The components must therefore be read before the weapon
  // section.
  int hasRadar = 0, hasGun = 0, hasMissile = 0, hasFlightDeck = 0;
  int gunners = 0;
};

// Like the other record readers, this returns null when memory runs out and leaves the type field
// to readSystem. Ownership of the record passes to the caller.
SystemDataClass* readEngine(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) EngineSystemRecord;
  if (!r) return nullptr;
  unitReadText(c, s, "ExhaustEmitterName", r->own.exhaustEmitterName, sizeof r->own.exhaustEmitterName);
  r->own.exhaustEmitterId = -1;
  r->own.exhaustEmitterSize = unitReadFloat(c, s, "ExhaustEmitterSize", 1.0f);
  unitReadVector(c, s, "ExhaustPosition", r->own.exhaustPosition);
  // Set here so that the flag is already in place when readSystem hands the record to
  // dmgReadSystemDamageData.
  r->damageFlags |= SYSTEM_EXTENTS_WANTED;
  return r;
}

SystemDataClass* readGun(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) GunSystemRecord;
  if (!r) return nullptr;
  UnitGunData& g = r->own;
  // A gun section without a GunnerID gets -1, the same default a gunner section has.
  g.gunnerId = c.ini->GetInt(s, "GunnerID", -1);
  unitReadText(c, s, "GunTypeName", g.gunTypeName, sizeof g.gunTypeName);
  g.gunTypeIndex = -1;
  g.gunType = nullptr;
  g.maxAmmo = unitReadShort(c, s, "MaxAmmo", 0);
  int16_t loading = unitReadShort(c, s, "TracerLoading", 1);
  // A tracer loading of 0 is allowed, but a burst has at least one round: TracerLoading -3 becomes
  // 0, and BurstAmount 0 becomes 1.
  g.tracerLoading = loading < 0 ? 0 : loading;
  int16_t burst = unitReadShort(c, s, "BurstAmount", 1);
  g.burstAmount = burst < 1 ? 1 : burst;
  return r;
}

SystemDataClass* readMissile(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) MissileSystemRecord;
  if (!r) return nullptr;
  UnitMissileData& m = r->own;
  m.missileId = c.ini->GetInt(s, "MissileID", 1);
  m.showMissile = readBool(c, s, "ShowMissile");
  unitReadText(c, s, "WeaponTypeName", m.weaponTypeName, sizeof m.weaponTypeName);
  m.weaponTypeIndex = -1;
  m.weaponType = nullptr;
  m.independentPitch = readBool(c, s, "IndependentPitchMovement");
  // The node name matters only for a station that pitches by itself, so the key is ignored
  // otherwise.
  if (m.independentPitch) unitReadText(c, s, "PitchModelNodeName", m.pitchNodeName, sizeof m.pitchNodeName);
  m.pitchNode = -1;
  // The file counts animations from 1 and uses 0 for none, while the record counts from 0 and uses
  // -1 for none. ID 3 becomes 2, a missing key becomes -1, and the next line holds negative IDs at
  // -1 too.
  m.deployAnimation = c.ini->GetInt(s, "DeployAnimationID", 0) - 1;
  if (m.deployAnimation < -1) m.deployAnimation = -1;
  // The time is read only when there is an animation to play; otherwise it stays at 1.0 whatever
  // the file says.
  m.deployTime = m.deployAnimation >= 0 ? unitReadFloat(c, s, "DeployAnimationTime", 1.0f) : 1.0f;
  return r;
}

SystemDataClass* readRadar(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) RadarSystemRecord;
  if (!r) return nullptr;
  UnitRadarData& d = r->own;
  readNodeNames(c, s, &d.antenna);
  d.radarType = unitReadWord(c, s, "RadarType", kUnitRadarTypeNames, UNIT_RADAR_TYPE_COUNT);
  // Stays at -1 for track, height-finder and fire-control radars, and for search radars without a
  // usable RadarSearchTime of their own.
  d.scanRate = -1.0f;
  // The key test keeps a missing time apart from a given one. Without it, the default of 1.0 would
  // turn every silent section into a radar with a scan rate of 1.
  if ((d.radarType == UNIT_RADAR_SEARCH || d.radarType == UNIT_RADAR_SEARCH_AND_TRACK) &&
      c.ini->KeyExists(s, "RadarSearchTime")) {
    float t = unitReadFloat(c, s, "RadarSearchTime", 1.0f);
    if (t > 0.0f) {
      // The rate is the reciprocal of the sweep time, so a RadarSearchTime of 4 gives 0.25 sweeps
      // per second.
      d.scanRate = 1.0f / t;
    } else {
      unitRefuse(c, s, "RadarSearchTime", "not above 0: the antenna takes the detect system's sweep time");
    }
  }
  // The yaw rate's default is the scan-rate value, read as degrees per second.
  copyTurret(readTurret(c, s, d.scanRate), &d.antenna);
  // copyTurret does not touch this field, so it is read separately here.
  d.antenna.yawLimited = readBool(c, s, "YawLimited");
  return r;
}

SystemDataClass* readGunner(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) GunnerSystemRecord;
  if (!r) return nullptr;
  UnitGunnerData& g = r->own;
  g.gunnerId = c.ini->GetInt(s, "GunnerID", -1);
  g.targetType = unitReadWord(c, s, "TargetType", kUnitTargetTypeNames, 4);
  readNodeNames(c, s, &g.turret);
  g.gunRange = unitReadFloat(c, s, "GunRange", 0.0f);
  g.gunMinAltitude = unitReadFloat(c, s, "GunMinAltitude", 0.0f);
  // The range doubles as the default ceiling and so must be read first: GunRange 2500 without a
  // GunMaxAltitude gives a ceiling of 2500.
  g.gunMaxAltitude = unitReadFloat(c, s, "GunMaxAltitude", g.gunRange);
  copyTurret(readTurret(c, s, 0.0f), &g.turret);
  g.turret.yawLimited = unitReadShort(c, s, "YawLimited", 0);
  g.independentSearchChance = unitReadShort(c, s, "IndependentSearchChance", 100);
  g.lookAroundChance = unitReadShort(c, s, "LookAroundChance", 40);
  g.gunnerFireChance = unitReadShort(c, s, "GunnerFireChance", 70);
  g.gunnerFireTime = unitReadFloat(c, s, "GunnerFireTime", 6.0f);
  g.visualSearchTime = unitReadFloat(c, s, "VisualSearchTime", 8.0f);
  unitReadVector(c, s, "ViewportPosition", g.viewportPosition);
  r->damageFlags |= SYSTEM_EXTENTS_WANTED;
  return r;
}

SystemDataClass* readFlightDeck(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) FlightDeckSystemRecord;
  if (!r) return nullptr;
  UnitFlightDeckData& d = r->own;
  d.height = unitReadFloat(c, s, "FlightDeckHeight", 0.0f);
  // The misspelt key of older files counts only where the right one is missing.
  const char* lengthKey = c.ini->KeyExists(s, "FlightDeckLength") ? "FlightDeckLength" : "FlightDeckLenght";
  // Length and width are stored as halves, measured from the middle of the deck: a length of 300
  // is kept as 150.
  d.halfLength = 0.5f * unitReadFloat(c, s, lengthKey, 0.0f);
  d.halfWidth = 0.5f * unitReadFloat(c, s, "FlightDeckWidth", 0.0f);
  d.landDeckAngle = unitReadDegrees(c, s, "LandDeckAngle", 0.0f);
  d.launchDeckAngle = unitReadDegrees(c, s, "LaunchDeckAngle", 0.0f);
  std::array<float, 2> aim = iniGetVector2(c.ini, s, "LandingAimPoint");
  // iniGetVector2 is called directly, so the test for finite numbers that unitReadVector makes for
  // three parts is repeated here for two. A bad part becomes 0 without a message.
  d.landingAimPoint[0] = std::isfinite(aim[0]) ? aim[0] : 0.0f;
  d.landingAimPoint[1] = std::isfinite(aim[1]) ? aim[1] : 0.0f;
  unitReadText(c, s, "CollisionMesh", d.collisionMesh, sizeof d.collisionMesh);
  return r;
}

SystemDataClass* readCatapult(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) CatapultSystemRecord;
  if (!r) return nullptr;
  UnitCatapultData& d = r->own;
  d.catapultId = c.ini->GetInt(s, "CatapultID", 1);
  unitReadVector(c, s, "StartPosition", d.startPosition);
  unitReadVector(c, s, "EndPosition", d.endPosition);
  float dx = d.endPosition[0] - d.startPosition[0], dy = d.endPosition[1] - d.startPosition[1],
        dz = d.endPosition[2] - d.startPosition[2];
  // With x as the first argument, the heading is 0 along +y and grows towards +x: a track along +x
  // gives about 1.5708.
  d.launchHeading = std::atan2(dx, dy);
  d.launchTime = unitReadFloat(c, s, "LaunchTime", 1.0f);
  // The time is squared and divided by below, so 0 must be replaced here; a negative time is
  // refused as well.
  if (!(d.launchTime > 0.0f)) {
    unitRefuse(c, s, "LaunchTime", "not above 0, 1.0 is used");
    d.launchTime = 1.0f;
  }
  float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Uniform acceleration covering the track in LaunchTime: a = 2 L / T^2 along it.
  float a = 2.0f * length / (d.launchTime * d.launchTime);
  // Scales the track to unit length. A track shorter than the float epsilon uses 1 instead, which
  // avoids dividing by zero; when start and end coincide, the acceleration comes out as 0.
  float n = length < 1.1920929e-7f ? 1.0f : 1.0f / length;
  // A track from (0, 0, 0) to (0, 90, 0) with a LaunchTime of 3 has a = 2 * 90 / 9 = 20, so the
  // vector is (0, 20, 0) and the speed at the end is 60.
  d.launchAcceleration[0] = dx * n * a;
  d.launchAcceleration[1] = dy * n * a;
  d.launchAcceleration[2] = dz * n * a;
  unitReadText(c, s, "CatapultEffect", d.catapultEffect, sizeof d.catapultEffect);
  unitReadText(c, s, "LaunchEffect", d.launchEffect, sizeof d.launchEffect);
  d.catapultEffectId = d.launchEffectId = -1;
  // The same shift as for a missile's DeployAnimationID: the file's 1 becomes 0, and none becomes
  // -1.
  d.readyAnimation = c.ini->GetInt(s, "ReadyAnimationID", 0) - 1;
  if (d.readyAnimation < -1) d.readyAnimation = -1;
  d.readyAnimationTime = unitReadFloat(c, s, "ReadyAnimationTime", 1.0f);
  return r;
}

SystemDataClass* readCable(const UnitReadContext& c, const char* s) {
  auto* r = new (std::nothrow) CableSystemRecord;
  if (!r) return nullptr;
  r->own.cableId = c.ini->GetInt(s, "CableID", 1);
  unitReadVector(c, s, "StartPosition", r->own.startPosition);
  unitReadVector(c, s, "EndPosition", r->own.endPosition);
  return r;
}

// One system section: its record, or null for a type that has none (or an unknown word).
SystemDataClass* readSystem(const UnitReadContext& c, const char* s, LoaderFlags& flags) {
  char word[LANDUNIT_NAME_SIZE];
  c.ini->GetString(s, "SystemType", "", word, sizeof word);
  strTrim(word);
  // Starts at -1 so that a missing or unknown word reaches its own case below and gets a message,
  // while known types without a record are dropped silently.
  int type = -1;
  for (int i = 0; i < UNIT_SYSTEM_TYPE_COUNT; ++i)
    if (strEqual(word, kUnitSystemTypeNames[i], 0)) type = i;
  SystemDataClass* r = nullptr;
  switch (type) {
    case UNIT_SYSTEM_ENGINE: r = readEngine(c, s); break;
    case UNIT_SYSTEM_GUN: r = readGun(c, s); flags.hasGun = 1; break;
    case UNIT_SYSTEM_MISSILE: r = readMissile(c, s); flags.hasMissile = 1; break;
    case UNIT_SYSTEM_RADAR: r = readRadar(c, s); flags.hasRadar = 1; break;
    // Both kinds of light share one record class and have no keys of their own; only the type
    // stored below tells them apart.
    case UNIT_SYSTEM_SEARCH_LIGHT:
    case UNIT_SYSTEM_LIGHT: r = new (std::nothrow) LightSystemRecord; break;
    case UNIT_SYSTEM_GUNNER: r = readGunner(c, s); ++flags.gunners; break;
    case UNIT_SYSTEM_FLIGHT_DECK: r = readFlightDeck(c, s); flags.hasFlightDeck = 1; break;
    case UNIT_SYSTEM_CATAPULT: r = readCatapult(c, s); break;
    case UNIT_SYSTEM_ARRESTER_CABLE: r = readCable(c, s); break;
    case -1: unitRefuse(c, s, "SystemType", "unknown system type; the system is skipped"); return nullptr;
    default: return nullptr;  // fuel tanks, ammunition, tracks and wheels make no system
  }
  if (!r) return nullptr;
  // The type must be set before the record leaves this method, because unitFreeSystemRecord
  // chooses the class to delete by it.
  r->type = type;
  // A failure here is only reported. The record is kept and still joins its component.
  if (!dmgReadSystemDamageData(*c.ini, s, r, nullptr, 0.0f))
    unitRefuse(c, s, "MaxExtentPosition", "the extents need both corners; the system has none");
  // The gun's muzzle and the station's rail are kept as the system's centre.
  if (type == UNIT_SYSTEM_GUN || type == UNIT_SYSTEM_MISSILE) {
    float p[3];
    unitReadVector(c, s, type == UNIT_SYSTEM_GUN ? "MuzzlePosition" : "WeaponPosition", p);
    // Written after dmgReadSystemDamageData, so this position is the one that remains in the
    // centre field.
    r->centre = {p[0], p[1], p[2]};
  }
  return r;
}

void readSystems(const UnitReadContext& c, const char* section, ComponentDataClass* d, LoaderFlags& flags) {
  // Keys are numbered from 1 with three digits, as in SystemName[001].
  int n = c.ini->CountKeys(section, "SystemName[%03d]");
  for (int i = 1; i <= n; ++i) {
    char key[32], name[LANDUNIT_NAME_SIZE];
    std::snprintf(key, sizeof key, "SystemName[%03d]", i);
    c.ini->GetString(section, key, "", name, sizeof name);
    // A bad entry drops only itself and the loop goes on. The component's list closes up, so a
    // position in it need not match the number in the key.
    if (!name[0] || !c.ini->SectionExists(name)) {
      unitRefuse(c, section, key, "names no section; the system is skipped");
      continue;
    }
    SystemDataClass* r = readSystem(c, name, flags);
    // A successful Add hands the record to the component, and unitFreeTypeData deletes it later.
    // If Add fails nobody else holds the record, so it is freed at once.
    if (r && !d->systems.Add(r)) unitFreeSystemRecord(r);
  }
}

// ---- the sections of the whole type ----------------------------------------------------------------

void readMission(const UnitReadContext& c, UnitMissionDataClass* m) {
  const char* s = "MissionData";
  IniFileClass& ini = *c.ini;
  unitReadText(c, s, "NationName", m->nationName, sizeof m->nationName);
  m->role = static_cast<int16_t>(unitReadWord(c, s, "LandunitRole", kLandunitRoleNames, LANDUNIT_ROLE_COUNT));
  // The full date key wins over the year key when both are present; the end dates and the export
  // dates follow the same rule.
  m->serviceStart = iniGetDate(&ini, s, ini.KeyExists(s, "ServiceStartDate") ? "ServiceStartDate" : "ServiceStartYear");
  // Service stays open until the last day of the year 9999 unless one of the two end keys exists.
  m->serviceEnd.Set(9999, 12, 31);
  if (ini.KeyExists(s, "ServiceEndDate"))
    m->serviceEnd = iniGetDate(&ini, s, "ServiceEndDate");
  else if (ini.KeyExists(s, "ServiceEndYear"))
    m->serviceEnd = iniGetDate(&ini, s, "ServiceEndYear");
  // Copied only once both service dates are final. A type that is not exported keeps these copies,
  // and an exported one keeps the service end unless an export end key is present.
  m->exportStart = m->serviceStart;
  m->exportEnd = m->serviceEnd;
  int exported = readBool(c, s, "Exported");
  if (exported) {
    m->exportStart = iniGetDate(&ini, s, ini.KeyExists(s, "ExportStartDate") ? "ExportStartDate" : "ExportStartYear");
    if (ini.KeyExists(s, "ExportEndDate"))
      m->exportEnd = iniGetDate(&ini, s, "ExportEndDate");
    else if (ini.KeyExists(s, "ExportEndYear"))
      m->exportEnd = iniGetDate(&ini, s, "ExportEndYear");
  }
  m->availability = static_cast<int16_t>(dmgReadRarity(ini, s, "Availability"));
  // A type that is not exported stores 0 here, even if the file has an ExportAvailability.
  m->exportAvailability = exported ? static_cast<int16_t>(dmgReadRarity(ini, s, "ExportAvailability")) : 0;
  // The weight follows from the role alone and no key can change it. It runs from 25 for troops to
  // 250 for command units; roles not listed, such as tanks and artillery, get 100.
  switch (m->role) {
    case LANDUNIT_TROOP: m->roleWeight = 25; break;
    case LANDUNIT_APC:
    case LANDUNIT_RECON:
    case LANDUNIT_PATROL_BOAT: m->roleWeight = 50; break;
    case LANDUNIT_MOBILE_SAM:
    case LANDUNIT_STATIC_SAM:
    case LANDUNIT_WARSHIP:
    case LANDUNIT_BALLOON: m->roleWeight = 150; break;
    case LANDUNIT_EW_RADAR:
    case LANDUNIT_SAM_RADAR:
    case LANDUNIT_CARGO_SHIP: m->roleWeight = 200; break;
    case LANDUNIT_COMMAND: m->roleWeight = 250; break;
    default: m->roleWeight = 100; break;
  }
  m->formationSizeBase = unitReadShort(c, s, "FormationSizeBase", 1);
  m->formationSizeVariation = unitReadShort(c, s, "FormationSizeVariation", 1);
}

void readDetect(const UnitReadContext& c, UnitDetectDataClass* d) {
  const char* s = "DetectSystem";
  // This assignment must come first because the later steps only add bits. The target type
  // occupies the low bits, and readWeapon takes them out again with its mask.
  d->flags = static_cast<uint32_t>(unitReadWord(c, s, "TargetType", kUnitTargetTypeNames, 4));
  d->searchTime = unitReadFloat(c, s, "RadarSearchTime", 0.0f);
  d->searchRange = unitReadFloat(c, s, "RadarSearchRange", 0.0f);
  d->searchPower = radarPowerFromRange(d->searchRange, readStrength(c, s, "RadarSearchStrength"));
  d->trackTime = unitReadFloat(c, s, "RadarTrackTime", 0.0f);
  d->trackRange = unitReadFloat(c, s, "RadarTrackRange", 0.0f);
  // Kept in a local because it is needed twice, for the power and for the lock resistance below.
  float trackStrength = readStrength(c, s, "RadarTrackStrength");
  d->trackPower = radarPowerFromRange(d->trackRange, trackStrength);
  d->minimumRange = unitReadFloat(c, s, "RadarMinimumRange", 0.0f);
  d->maximumAltitude = unitReadFloat(c, s, "RadarMaximumAlt", 25000.0f);
  d->minimumAltitude = unitReadFloat(c, s, "RadarMinimumAlt", 0.0f);
  unitReadVector(c, s, "RadarPosition", d->radarPosition);
  // A radar counts only with both a range and a power above 0, so a range without a strength does
  // not make the unit a radar unit. The track radar follows the same rule, and either one sets the
  // common HAS_RADAR bit.
  if (d->searchRange > 0.0f && d->searchPower > 0.0f) d->flags |= UNIT_DETECT_SEARCH_RADAR | UNIT_DETECT_HAS_RADAR;
  if (d->trackRange > 0.0f && d->trackPower > 0.0f) d->flags |= UNIT_DETECT_TRACK_RADAR | UNIT_DETECT_HAS_RADAR;
  if (readBool(c, s, "DataLink")) d->flags |= UNIT_DETECT_DATA_LINK;
  // Backup optics and lock resistance belong to the track radar; without one, their keys have no
  // effect.
  if (d->flags & UNIT_DETECT_TRACK_RADAR) {
    if (readBool(c, s, "BackupOptics")) d->flags |= UNIT_DETECT_BACKUP_OPTICS;
    // The sixth root flattens the strength: 200 gives 0.005 * 200 = 1 and a resistance of 100,
    // while 12800, which is 64 times as strong, gives only about 200. The cast drops the fraction.
    d->lockResistance = static_cast<int32_t>(std::pow(0.005f * trackStrength, 1.0f / 6.0f) * 100.0f);
  }
  d->visualRange = unitReadFloat(c, s, "VisualRange", 0.0f);
  // This value stands for a unit without a visual range, whose VisualSearchTime key is not read.
  d->visualSearchTime = 8.0f;
  if (d->visualRange > 0.0f) {
    d->flags |= UNIT_DETECT_VISUAL;
    if (readBool(c, s, "NightSight")) d->flags |= UNIT_DETECT_NIGHT_SIGHT;
    d->visualMinimumAltitude = unitReadFloat(c, s, "VisualMinimumAlt", 0.0f);
    d->visualSearchTime = unitReadFloat(c, s, "VisualSearchTime", 8.0f);
    unitReadVector(c, s, "ViewportPosition", d->viewportPosition);
  }
  d->maxVisibleDistance = unitReadFloat(c, s, "MaxVisibleDistance", 0.0f);
  d->heatSignature = unitReadFloat(c, s, "HeatSignature", 1.0f);
  d->radarCrossSection = unitReadFloat(c, s, "RadarCrossSection", 1.0f);
  unitReadText(c, s, "NetworkType", d->networkType, sizeof d->networkType);
  d->searchFrequency = unitReadFloat(c, s, "SearchFreq", 0.0f);
  d->trackFrequency = unitReadFloat(c, s, "TrackFreq", 0.0f);
  d->guidanceFrequency = unitReadFloat(c, s, "GuidanceFreq", 0.0f);
}

// Holds the level between 0 and 10 without a message: 14 becomes 10 and -2 becomes 0.
int16_t readLevel(const UnitReadContext& c, const char* s, const char* k) {
  int16_t v = unitReadShort(c, s, k, 0);
  return v < 0 ? 0 : (v > 10 ? 10 : v);
}

// Depends on two earlier steps: the gun and missile flags from the component systems, and the
// target type that readDetect put into its flags.
void readWeapon(const UnitReadContext& c, const LoaderFlags& loaded, uint32_t targetType, UnitWeaponDataClass* w) {
  const char* s = "WeaponSystem";
  // The mask keeps only the target type and strips the radar and visual bits that arrive in the
  // same word.
  w->flags = targetType & UNIT_WEAPON_TARGET_TYPE_MASK;
  // The gun keys take effect only if some component has a gun system. The missile keys below
  // depend on a missile system in the same way.
  if (loaded.hasGun) {
    w->flags |= UNIT_WEAPON_HAS_GUNS;
    float range = unitReadFloat(c, s, "GunRange", 0.0f);
    // Ranges are stored squared, so they must be compared with squared distances: 2000 becomes
    // 4000000.
    w->gunRangeSquared = range * range;
    // This is 1 / 1250, the same for every type with guns; no key changes it.
    w->inverseShellSpeed = 0.0008f;
    if (readBool(c, s, "GunStabilization")) w->flags |= UNIT_WEAPON_GUN_STABILIZATION;
    if (readBool(c, s, "GunRadarTracking")) w->flags |= UNIT_WEAPON_GUN_RADAR_TRACKING;
    if (readBool(c, s, "ReloadGunAtAngle")) {
      w->flags |= UNIT_WEAPON_RELOAD_AT_ANGLE;
      w->reloadPitch = unitReadDegrees(c, s, "GunReloadPitchAngle", 0.0f);
    }
    w->gunRecoil = unitReadFloat(c, s, "GunRecoil", 0.0f);
    w->gunMinAltitude = unitReadFloat(c, s, "GunMinAltitude", 0.0f);
    // Without its own key the ceiling equals the gun range, as it does for a gunner.
    w->gunMaxAltitude = unitReadFloat(c, s, "GunMaxAltitude", range);
    w->rangeFinder = readLevel(c, s, "RangeFinder");
    w->ballisticComputer = readLevel(c, s, "BallisticComputer");
  }
  if (loaded.hasMissile) {
    float range = unitReadFloat(c, s, "MissileRange", 0.0f);
    float minimum = unitReadFloat(c, s, "MinMissileRange", 0.0f);
    w->missileRangeSquared = range * range;
    w->minMissileRangeSquared = minimum * minimum;
    w->missileLaunchTime = unitReadFloat(c, s, "MissileLaunchTime", 0.0f);
  }
  // The turret is read for every type, whether or not it has guns or missiles.
  TurretKeys t = readTurret(c, s, 0.0f);
  w->pitchRate = t.pitchRate;
  w->maxPitch = t.maxPitch;
  w->minPitch = t.minPitch;
  w->defaultPitch = t.defaultPitch;
  w->yawRate = t.yawRate;
  w->maxYaw = t.maxYaw;
  w->minYaw = t.minYaw;
  w->defaultYaw = t.defaultYaw;
  w->yawLimited = readBool(c, s, "YawLimited");
  unitReadText(c, s, "PitchModelNodeName", w->pitchNodeName, sizeof w->pitchNodeName);
  unitReadText(c, s, "YawModelNodeName", w->yawNodeName, sizeof w->yawNodeName);
  w->pitchNode = w->yawNode = -1;
  w->lookAroundChance = unitReadShort(c, s, "LookAroundChance", 40);
}

void readMovement(const UnitReadContext& c, UnitMovementDataClass* m) {
  const char* s = "MovementSystem";
  if (readBool(c, s, "MovementUseEffect")) m->flags |= UNIT_MOVEMENT_USE_EFFECT;
  // This speed also decides mobility: unitReadTypeData sets LANDUNIT_MOBILE only when it is above
  // 0.
  m->maxRoadSpeed = unitReadFloat(c, s, "MaxRoadSpeed", 0.0f);
  m->maxOffRoadSpeed = unitReadFloat(c, s, "MaxOffRoadSpeed", 0.0f);
  m->powerAvailable = unitReadFloat(c, s, "PowerAvailable", 0.0f);
  m->maxDeceleration = unitReadFloat(c, s, "MaxDeceleration", 0.0f);
  m->turnRate = unitReadDegrees(c, s, "MaxTurnRate", 0.0f);
  m->suspensionConstant = unitReadFloat(c, s, "SuspensionConstant", 0.0f);
  m->movementPitch = unitReadDegrees(c, s, "MovementPitchAngle", 0.0f);
  unitReadVector(c, s, "MovementEmitterPosition", m->emitterPosition);
  unitReadText(c, s, "MovementEmitterName", m->emitterName, sizeof m->emitterName);
  m->emitterId = -1;
  m->emitterSize = unitReadFloat(c, s, "MovementEmitterSize", 1.0f);
  m->maxAltitude = unitReadFloat(c, s, "MaxAltitude", 0.0f);
}

// Parents by section name; the first parentless component is the root, the later ones hang
// on it, so that the unit is one tree whose root carries the mass and ends the unit.
void linkComponents(LandunitTypeClass* t, const std::vector<std::string>& sections, float emptyMass) {
  int root = -1;
  for (int i = 0; i < t->componentCount; ++i) {
    ComponentDataClass& d = t->components[i];
    // A negative index marks a component whose section was missing. It gets no parent and can be
    // neither a parent nor the root.
    if (d.index < 0) continue;
    d.parentIndex = -1;
    if (!d.parentName[0]) continue;
    for (int j = 0; j < t->componentCount; ++j) {
      // A component cannot be its own parent, and the first section with a matching name wins. A
      // name that matches nothing leaves the component parentless, so the second pass handles it.
      if (j != i && t->components[j].index >= 0 && strEqual(sections[j].c_str(), d.parentName, 0)) {
        d.parentIndex = t->components[j].index;
        break;
      }
    }
  }
  // This needs the finished links of the first pass. With a hull, a turret whose parent is the
  // hull, and a mast without a parent, the hull becomes the root and the mast is hung on it.
  for (int i = 0; i < t->componentCount; ++i) {
    ComponentDataClass& d = t->components[i];
    if (d.index < 0 || d.parentIndex >= 0) continue;
    if (root < 0) {
      root = i;
      // The root's centre is set to the origin, replacing whatever its section gave.
      d.centre = {0.0f, 0.0f, 0.0f};
    } else {
      d.parentIndex = t->components[root].index;
    }
  }
  if (root >= 0) {
    // The whole EmptyMass goes to the root, and its damage rating is raised to DAMAGE_DESTROYED.
    t->components[root].mass = emptyMass;
    t->components[root].damageRating = DAMAGE_DESTROYED;
  }
}

}  // namespace

// Returns 0 when the file lists no components or the array cannot be allocated, otherwise 1, even
// if some sections were missing. The component pointer is overwritten without being freed, so a
// type that was loaded before must go through unitFreeTypeData first.
int unitReadTypeData(IniFileClass& data, LandunitTypeClass* t, const char* typeName) {
  UnitReadContext c;
  c.ini = &data;
  c.typeName = typeName;
  const char* s = "LandunitData";
  LoaderFlags flags;
  unitReadText(c, s, "DamagedModel", t->damagedModel, sizeof t->damagedModel);
  unitReadText(c, s, "DestroyedModel", t->destroyedModel, sizeof t->destroyedModel);
  unitReadText(c, s, "DestroyedEffect", t->destroyedEffect, sizeof t->destroyedEffect);
  t->sinkTime = unitReadFloat(c, s, "SinkTime", 15.0f);
  t->sinkTimeVariation = unitReadFloat(c, s, "SinkTimeVariation", 15.0f);
  // Only names are read from the file, so every model and effect ID starts at -1.
  t->modelId = t->damagedModelId = t->destroyedModelId = t->destroyedEffectId = -1;
  float emptyMass = unitReadFloat(c, s, "EmptyMass", 0.0f);

  int count = data.CountKeys(s, "Component[%03d]");
  if (count <= 0) return 0;
  if (count > LANDUNIT_MAX_COMPONENTS) {
    unitRefuse(c, s, "Component[%03d]", "more than 32 components; the first 32 are read");
    count = LANDUNIT_MAX_COMPONENTS;
  }
  t->components = new (std::nothrow) ComponentDataClass[count];
  if (!t->components) {
    shellPrintf("Unable to allocate block memory of size %d!", int(count * sizeof(ComponentDataClass)));
    return 0;
  }
  // Set only once the array exists, so the count never promises components that are not there.
  t->componentCount = count;
  std::vector<std::string> sections(count);
  for (int n = 1; n <= count; ++n) {
    char key[32], name[LANDUNIT_NAME_SIZE];
    std::snprintf(key, sizeof key, "Component[%03d]", n);
    data.GetString(s, key, "", name, sizeof name);
    // Stored for missing sections too, which keeps this list in step with the component array;
    // linkComponents looks up both by the same position.
    sections[n - 1] = name;
    ComponentDataClass* d = &t->components[n - 1];
    if (!name[0] || !data.SectionExists(name)) {
      shellPrintf("Component %s not found!", name);
      // The slot stays in the array, so the components after it keep their numbers.
      d->index = -1;
      continue;
    }
    dmgReadComponentData(data, name, d, nullptr, 0.0f);
    // The index equals the position in the array: Component[003] gets index 2, even if
    // Component[002] is missing.
    d->index = n - 1;
    readSystems(c, name, d, flags);
  }
  // Links are made after the loop because a parent may be listed after its child.
  linkComponents(t, sections, emptyMass);

  readMission(c, &t->mission);
  readDetect(c, &t->detect);
  // Must follow readDetect, whose flags carry the target type.
  readWeapon(c, flags, t->detect.flags, &t->weapon);
  readMovement(c, &t->movement);
  unitReadText(c, "Sound", "EngineSoundName", t->engineSoundName, sizeof t->engineSoundName);
  unitReadText(c, "Sound", "MovementSoundName", t->movementSoundName, sizeof t->movementSoundName);
  t->engineSoundId = t->movementSoundId = -1;
  t->soundReach = 0.0f;
  // Patrol boats and warships get stabilization whatever the file says. This has to follow
  // readWeapon, which assigns the flags afresh.
  if (t->mission.role == LANDUNIT_PATROL_BOAT || t->mission.role == LANDUNIT_WARSHIP)
    t->weapon.flags |= UNIT_WEAPON_GUN_STABILIZATION;
  t->systemFlags = (flags.hasRadar ? LANDUNIT_HAS_RADAR : 0u) | (flags.hasGun ? LANDUNIT_HAS_GUN : 0u) |
                   (flags.hasMissile ? LANDUNIT_HAS_MISSILE : 0u) |
                   (flags.hasFlightDeck ? LANDUNIT_HAS_FLIGHT_DECK : 0u) |
                   (t->movement.maxRoadSpeed > 0.0f ? LANDUNIT_MOBILE : 0u);
  t->gunnerCount = static_cast<int16_t>(flags.gunners);
  // Every entry of the hit order starts at -1, so none refers to component 0 by accident.
  for (int16_t& h : t->hitOrder) h = -1;
  return 1;
}

// Deletes the record as the class it was created with, chosen by the type that readSystem stored.
// A new record class needs a case here as well as in readSystem. Null is accepted.
void unitFreeSystemRecord(SystemDataClass* r) {
  if (!r) return;
  switch (r->type) {
    case UNIT_SYSTEM_ENGINE: delete static_cast<EngineSystemRecord*>(r); break;
    case UNIT_SYSTEM_GUN: delete static_cast<GunSystemRecord*>(r); break;
    case UNIT_SYSTEM_MISSILE: delete static_cast<MissileSystemRecord*>(r); break;
    case UNIT_SYSTEM_RADAR: delete static_cast<RadarSystemRecord*>(r); break;
    case UNIT_SYSTEM_GUNNER: delete static_cast<GunnerSystemRecord*>(r); break;
    case UNIT_SYSTEM_FLIGHT_DECK: delete static_cast<FlightDeckSystemRecord*>(r); break;
    case UNIT_SYSTEM_CATAPULT: delete static_cast<CatapultSystemRecord*>(r); break;
    case UNIT_SYSTEM_ARRESTER_CABLE: delete static_cast<CableSystemRecord*>(r); break;
    // Both kinds of light end here, since they share one class.
    default: delete static_cast<LightSystemRecord*>(r); break;
  }
}

// Does nothing for null or for a type without components, and leaves the type itself in place
// because only its component data is released.
void unitFreeTypeData(LandunitTypeClass* t) {
  if (!t || !t->components) return;
  for (int i = 0; i < t->componentCount; ++i) {
    ComponentDataClass& d = t->components[i];
    for (int k = 0; k < d.systems.GetCount(); ++k) unitFreeSystemRecord(static_cast<SystemDataClass*>(d.systems.GetAt(k)));
    // The records come first because their pointers are read from this list; once it is freed they
    // could no longer be reached.
    d.systems.Free();
    dmgFreeComponentNodeLists(&d);
  }
  delete[] t->components;
  // Clearing the pointer and the count lets a second call return at once and leaves the type ready
  // to be loaded again.
  t->components = nullptr;
  t->componentCount = 0;
}
