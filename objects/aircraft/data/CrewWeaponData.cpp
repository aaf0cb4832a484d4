// The records of crew seats, gunner stations, guns, weapon stations and the countermeasure and
// sensor systems.
#include <algorithm>
#include <cstdio>
#include <new>

#include "DataReaders.h"
#include "IniFile.h"
#include "ListSettings.h"
#include "ObjectVectorMath.h"
#include "SensorRoutines.h"

// A word's place in this table is its bit in allowedClasses: BOMB is bit 0, LGB bit 1, ATR bit 31.
// The 32 words fill the mask, so a new order changes what each bit means and a 33rd word would
// have no bit.
const char* const kWeaponClassWords[32] = {
    "BOMB", "LGB", "EOGB", "AWD", "NUC", "RCKT", "WGR", "CGR", "LGR", "EOGR", "ARM",
    "ASM",  "IRM", "SAHM", "AHM", "RP",  "GP",   "EP",  "LP",  "NP",  "DLP",  "RCN",
    "IFP",  "FT",  "2BR",  "2IR", "2AR", "TER",  "TLR", "MER", "BFT", "ATR",
};

namespace {

const char* const kNationWords[19] = {"NATO",   "WP",     "USAF",     "USN",   "SOVIET",    "UK",     "SWEDEN",
                                      "ITALY",  "ISRAEL", "FRANCE",   "CHINA", "BRAZIL",    "S_AFRICA",
                                      "TAIWAN", "ARGENTINA", "W_GERMANY", "NORWAY", "JAPAN", "YUGOSLAVIA"};
// Tested after the table: RAF is the UK, GERMANY West Germany, USAS the USAF.
const char* const kNationAliases[3] = {"RAF", "GERMANY", "USAS"};
// Indexes into kNationWords, paired by position with kNationAliases. A word inserted there ahead
// of W_GERMANY shifts its bit, and the numbers here have to follow.
const int kNationAliasBits[3] = {5, 15, 2};
// The order has to agree with the STATION_ constants, since the word's index is stored as the
// station type and compared with them.
const char* const kStationTypeWords[3] = {"EXTERNAL", "SEMI_RECESSED", "INTERNAL"};
const char* const kJammerWords[3] = {"", "DECEPTIVE_JAMMER", "DUAL_MODE_JAMMER"};

// Reads the same key against both tables, then folds the aliases into the nation bits. USAF
// together with RAF gives bit 2 from the first table and alias bit 0 from the second, which
// becomes bit 5, so the mask is 0x24.
uint32_t readAttachmentStandards(const AcftReadContext& c, const char* s) {
  uint32_t mask = acftReadWordMask(c, s, "AttachmentType", kNationWords, 19);
  uint32_t aliases = acftReadWordMask(c, s, "AttachmentType", kNationAliases, 3);
  for (int i = 0; i < 3; ++i)
    if (aliases & (1u << i)) mask |= 1u << kNationAliasBits[i];
  // No standard named: every standard fits.
  return mask ? mask : 0xFFFFFFFFu;
}

// Fills the part that crew seats and gunner stations share. It may also set the cockpit position
// of the aircraft type, so the order in which seats are read matters.
void readSeatPart(AcftReadContext& c, const char* s, CrewSeatDataClass* d) {
  d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  // Seat numbers start at 1 in the file and at 0 in memory: SeatID 1, or no key, is stored as 0.
  d->seatIndex = static_cast<int16_t>(acftReadShort(c, s, "SeatID", 1) - 1);
  d->showPilot = static_cast<int16_t>(acftReadBool(c, s, "ShowPilot", 1));
  acftReadText(c, s, "PilotModelName", "", d->pilotModelName, ACFT_NAME);
  d->eyePosition = acftReadBodyPosition(c, s, "Position");
  acftReadText(c, s, "SeatModelName", "", d->seatModelName, ACFT_NAME);
  d->seatPosition = acftReadBodyPosition(c, s, "SeatPosition");
  acftReadText(c, s, "CanopyNodeName", "", d->canopyNodeName, ACFT_NAME);
  // Animation IDs also start at 1 in the file. The default of 0 becomes -1, which keeps a missing
  // key apart from ID 1, stored as 0. The other animation IDs below follow the same rule.
  d->canopyAnimationIndex = acftReadInt(c, s, "CanopyAnimationID", 0) - 1;
  acftReadText(c, s, "PilotHeadNodeName", g_ListSettings.defaultPilotHeadNode, d->headNodeName, ACFT_NAME);
  d->pitchAnimationIndex = acftReadInt(c, s, "PitchAnimationID", 0) - 1;
  d->rollAnimationIndex = acftReadInt(c, s, "RollAnimationID", 0) - 1;
  d->yawAnimationIndex = acftReadInt(c, s, "YawAnimationID", 0) - 1;
  d->crewMass = acftReadFloat(c, s, "Mass", 80.0f);
  // The cockpit position: the first seat marked for it, else the first seat.
  if (AircraftTypeClass* t = c.type) {
    bool marked = acftReadBool(c, s, "SetCockpitPosition", 0);
    // cockpitPositionSet is 0 while nothing is set, 1 after an unmarked seat and 2 after a marked
    // one. With seats A unmarked, B marked and C marked, A sets the position, B replaces it and C
    // is ignored.
    if (t->cockpitPositionSet == 0 || (marked && t->cockpitPositionSet == 1)) {
      t->cockpitPosition = d->eyePosition;
      t->cockpitPositionSet = marked ? 2 : 1;
    }
  }
}

}  // namespace

// Returns null when the allocation fails. Nothing here keeps the pointer, so the record passes to
// the caller, as with the other readers below.
SystemDataClass* acftReadCrewSeat(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) CrewSeatDataClass;
  if (d) readSeatPart(c, s, d);
  return d;
}

SystemDataClass* acftReadGunnerStation(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) GunnerStationDataClass;
  if (!d) return nullptr;
  readSeatPart(c, s, d);
  // Kept as written in the file, without the usual step down by one. acftReadFlexibleGun stores
  // its GunnerID the same way and with the same default, so the two numbers can be compared
  // directly.
  d->gunnerId = acftReadInt(c, s, "GunnerID", 1);
  acftReadText(c, s, "GunnerBodyNodeName", "", d->bodyNodeName, ACFT_NAME);
  acftReadText(c, s, "PitchModelNodeName", "", d->pitchNodeName, ACFT_NAME);
  acftReadText(c, s, "YawModelNodeName", "", d->yawNodeName, ACFT_NAME);
  d->gunRange = acftReadFloat(c, s, "GunRange", 0.0f);
  d->pitchRate = acftReadDegrees(c, s, "PitchAngleRate", 0.0f);
  // Pitch angles are wrapped to within half a turn of zero, so 350 degrees in the file becomes
  // -10.
  d->maxPitch = mathWrapAnglePi(acftReadDegrees(c, s, "MaxPitch", 0.0f));
  d->minPitch = mathWrapAnglePi(acftReadDegrees(c, s, "MinPitch", 0.0f));
  d->defaultPitch = mathWrapAnglePi(acftReadDegrees(c, s, "DefaultPitchAngle", 0.0f));
  d->yawLimited = acftReadBool(c, s, "YawLimited", 0);
  d->yawRate = acftReadDegrees(c, s, "YawAngleRate", 0.0f);
  // Has to be known before the yaw limits, which are wrapped around it. With a default of 180,
  // MinYaw 135 and MaxYaw 225, a plain wrap would turn 225 into -135, below the minimum. Wrapped
  // near the default, the limits stay 90 degrees apart.
  d->defaultYaw = mathWrapAnglePi(acftReadDegrees(c, s, "DefaultYawAngle", 0.0f));
  // The limits lie within half a turn of the default, so a turret may swing across 180.
  d->maxYaw = mathWrapAngleNear(acftReadDegrees(c, s, "MaxYaw", 0.0f), d->defaultYaw);
  d->minYaw = mathWrapAngleNear(acftReadDegrees(c, s, "MinYaw", 0.0f), d->defaultYaw);
  d->fireChance = acftReadInt(c, s, "GunnerFireChance", 100);
  d->fireTime = acftReadFloat(c, s, "GunnerFireTime", 1.0f);
  d->aimOffset = acftReadFloat(c, s, "GunnerAimOffset", 0.0f);
  // The type is optional: without one the station is still read, but not counted.
  if (c.type) ++c.type->gunnerCount;
  return d;
}

SystemDataClass* acftReadFixedGun(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) FixedGunDataClass;
  if (!d) return nullptr;
  d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  // Stored from 0, so GunGroup 1 becomes 0. highestGunGroup below is therefore an index too, one
  // less than the file's number.
  d->gunGroup = acftReadInt(c, s, "GunGroup", 1) - 1;
  acftReadText(c, s, "GunTypeName", "", d->gunTypeName, ACFT_NAME);
  d->muzzlePosition = acftReadBodyPosition(c, s, "MuzzlePosition");
  // The angles are turned into a direction here and are not kept themselves.
  d->aimDirection = acftDirectionOfAngles(acftReadAngles(c, s, "AimAngles"));
  d->controlIndex = acftReadControlIndex(c, s, "InputName", "");
  d->lightPosition = acftReadBodyPosition(c, s, "LightPosition");
  d->ammunition = acftReadShort(c, s, "MaxAmmo", 0);
  d->reloads = acftReadShort(c, s, "NumReloads", 0);
  // A negative value is raised to 0, and a missing key gives 6. The type is spelled out for
  // std::max because the literal 0 is an int.
  d->tracerLoading = std::max<int16_t>(acftReadShort(c, s, "TracerLoading", 6), 0);
  // The two eject keys are read only for a gun that ejects shells; otherwise the fields keep what
  // the constructor gave them.
  if (acftReadBool(c, s, "EjectShells", 0)) {
    d->flags |= GUN_EJECT_SHELLS;
    d->ejectPosition = acftReadBodyPosition(c, s, "EjectPosition");
    d->ejectVelocity = acftReadVector(c, s, "EjectVelocity");
  }
  if (acftReadBool(c, s, "Synchronized", 0)) d->flags |= GUN_SYNCHRONIZED;
  // The global list setting is just the default here, so a gun's own key overrides it either way.
  if (acftReadBool(c, s, "AllowUnjamAttempt", g_ListSettings.allowUnjamAttempt)) d->flags |= GUN_ALLOW_UNJAM;
  d->portAnimationIndex = acftReadInt(c, s, "GunPortAnimationID", 0) - 1;
  d->fireAnimationIndex = acftReadInt(c, s, "GunFireAnimationID", 0) - 1;
  d->reloadAnimationIndex = acftReadInt(c, s, "ReloadAnimationID", 0) - 1;
  if (d->reloads > 0) d->reloadTime = acftReadFloat(c, s, "ReloadTime", 0.0f);
  d->portAnimationTime = acftReadFloat(c, s, "GunPortAnimationTime", 1.0f);
  if (AircraftTypeClass* t = c.type) {
    t->typeFlags |= TYPE_FIXED_GUN;
    // Clamped before the cast, because gunGroup is an int and the type's field is 16 bits wide. A
    // group index of 40000 counts as 32767, where a bare cast would make it -25536 and lose it in
    // the comparison.
    t->highestGunGroup = std::max<int16_t>(t->highestGunGroup, static_cast<int16_t>(std::clamp(d->gunGroup, -1, 32767)));
  }
  return d;
}

// A flexible gun has no group, aim direction or input of its own; it names a gunner instead. It
// leaves the aircraft type untouched, so TYPE_FIXED_GUN and highestGunGroup reflect fixed guns
// alone.
SystemDataClass* acftReadFlexibleGun(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) FlexibleGunDataClass;
  if (!d) return nullptr;
  d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  acftReadText(c, s, "GunTypeName", "", d->gunTypeName, ACFT_NAME);
  d->muzzlePosition = acftReadBodyPosition(c, s, "MuzzlePosition");
  d->gunnerId = acftReadInt(c, s, "GunnerID", 1);
  d->ammunition = acftReadShort(c, s, "MaxAmmo", 0);
  d->reloads = acftReadShort(c, s, "NumReloads", 0);
  d->tracerLoading = std::max<int16_t>(acftReadShort(c, s, "TracerLoading", 6), 0);
  d->burstAmount = acftReadShort(c, s, "BurstAmount", 0);
  // As with fixed guns, the time is read only when there are reloads, so NumReloads has to be read
  // first.
  if (d->reloads > 0) d->reloadTime = acftReadFloat(c, s, "ReloadTime", 0.0f);
  return d;
}

// Reads the keys common to all stations, then those that depend on the station type: pylon and
// rail for external ones, weapon positions and bay doors for internal ones.
SystemDataClass* acftReadWeaponStation(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) WeaponStationDataClass;
  if (!d) return nullptr;
  AircraftTypeClass* t = c.type;
  d->stationIndex = static_cast<int16_t>(acftReadShort(c, s, "StationID", 1) - 1);
  // Despite its name this holds the highest index, counted from 0: with StationID 9 as the largest
  // it is 8.
  if (t) t->highestStationId = std::max(t->highestStationId, d->stationIndex);
  // The default is 0 here and not 1 as for StationID, so a station without a group gets -1 while
  // group 1 is stored as 0.
  d->groupIndex = static_cast<int16_t>(acftReadShort(c, s, "StationGroupID", 0) - 1);
  d->allowedClasses = acftReadWordMask(c, s, "AllowedWeaponClass", kWeaponClassWords, 32);
  d->attachmentStandards = readAttachmentStandards(c, s);
  d->stationType = static_cast<int16_t>(acftReadWord(c, s, "StationType", kStationTypeWords, 3, STATION_EXTERNAL));

  d->attachmentPosition = acftReadBodyPosition(c, s, "AttachmentPosition");
  d->centre = d->attachmentPosition;
  d->attachmentAngles = acftReadAngles(c, s, "AttachmentAngles");
  d->loadLimit = acftReadFloat(c, s, "LoadLimit", 0.0f);
  d->missileRollAngle = acftReadDegrees(c, s, "MissileRollAngle", 0.0f);
  d->ejectVelocity = acftReadVector(c, s, "EjectVelocity");
  acftReadText(c, s, "ModelNodeName", "", d->nodeName, ACFT_NAME);

  if (d->stationType == STATION_EXTERNAL) {
    d->pylonMass = acftReadFloat(c, s, "PylonMass", 0.0f);
    d->pylonDragArea = acftReadFloat(c, s, "PylonDragArea", 0.0f);
    acftReadText(c, s, "LaunchRailNodeName", "", d->railNodeName, ACFT_NAME);
    d->railHeight = acftReadFloat(c, s, "LaunchRailHeight", 0.0f);
    d->railMass = acftReadFloat(c, s, "LaunchRailMass", 0.0f);
  } else {
    d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  }
  d->diameterLimit = acftReadFloat(c, s, "DiameterLimit", 0.0f);
  d->lengthLimit = acftReadFloat(c, s, "LengthLimit", 0.0f);
  d->weaponCount = 1;
  if (d->stationType == STATION_INTERNAL) {
    // Zero or a negative number becomes 1, and a number above ACFT_MAX_STATION_WEAPONS is cut to
    // it, which bounds the writes to weaponPositions in the loop.
    d->weaponCount = static_cast<int16_t>(std::clamp<int>(acftReadShort(c, s, "NumWeapons", 1), 1, ACFT_MAX_STATION_WEAPONS));
    for (int i = 0; i < d->weaponCount; ++i) {
      char key[40];
      // The numbered keys start at 1: AttachmentPosition001 fills entry 0. They are separate from
      // the plain AttachmentPosition key read above. The text takes 21 characters and its
      // terminator, well within the buffer.
      std::snprintf(key, sizeof key, "%s%03d", "AttachmentPosition", i + 1);
      d->weaponPositions[i] = acftReadBodyPosition(c, s, key);
    }
    d->bombBayAnimationIndex = acftReadInt(c, s, "BombBayAnimationID", 0) - 1;
    d->bombBayOpenTime = acftReadFloat(c, s, "BombBayOpenTime", 0.0f);
    d->bombBayCloseTime = acftReadFloat(c, s, "BombBayCloseTime", 0.0f);
    // One internal station without automatic doors is enough to mark the whole type, and no later
    // station clears the mark.
    if (acftReadBool(c, s, "AutomaticDoors", 0))
      d->flags |= STATION_AUTOMATIC_DOORS;
    else if (t)
      t->typeFlags |= TYPE_INTERNAL_BAY_MANUAL_DOORS;
  }
  if (acftReadBool(c, s, "NoJettisionTank", 0)) d->flags |= STATION_NO_JETTISON_TANK;  // the key is spelled so
  if (acftReadBool(c, s, "MovingPylon", 0)) d->flags |= STATION_MOVING_PYLON;
  if (acftReadBool(c, s, "RotatingPylon", 0)) d->flags |= STATION_ROTATING_PYLON;
  // The outside limit wins. The inside key is looked at only when the outside one is off, so this
  // never sets both flags.
  if (acftReadBool(c, s, "RackLimitOutsideOnly", 0))
    d->flags |= STATION_RACK_OUTSIDE_ONLY;
  else if (acftReadBool(c, s, "RackLimitInsideOnly", 0))
    d->flags |= STATION_RACK_INSIDE_ONLY;
  acftReadText(c, s, "SpecificStationCode", "", d->specificStationCode, sizeof d->specificStationCode);
  acftReadText(c, s, "FuelTankName", "", d->fuelTankName, ACFT_NAME);
  acftReadText(c, s, "FuelTankNodeName", "", d->fuelTankNodeName, ACFT_NAME);
  // nodeName has two uses. A moving pylon without a ModelNodeName keeps its offset reference node
  // there, and STATION_OFFSET_REFERENCE tells which kind of name it is. This must come after both
  // the pylon flags and ModelNodeName have been read.
  if ((d->flags & STATION_MOVING_PYLON) && !d->nodeName[0]) {
    acftReadText(c, s, "OffsetReferenceNodeName", "", d->nodeName, ACFT_NAME);
    if (d->nodeName[0]) d->flags |= STATION_OFFSET_REFERENCE;
  }
  return d;
}

SystemDataClass* acftReadEcmJammer(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) EcmJammerDataClass;
  if (!d) return nullptr;
  d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  d->kind = acftReadWord(c, s, "JammerType", kJammerWords, 3, JAMMER_NOISE);
  d->strength = acftReadFloat(c, s, "JammerStrength", 0.0f);
  d->minFrequency = acftReadFloat(c, s, "MinFreq", 0.0f);
  d->maxFrequency = acftReadFloat(c, s, "MaxFreq", 0.0f);
  return d;
}

// One dispenser holds both flares and chaff, with a single eject position and velocity for the
// two.
SystemDataClass* acftReadDecoyDispenser(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) DecoyDispenserDataClass;
  if (!d) return nullptr;
  d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  d->ejectPosition = acftReadBodyPosition(c, s, "EjectPosition");
  d->ejectVelocity = acftReadVector(c, s, "EjectVelocity");
  d->flares = acftReadShort(c, s, "NumFlare", 0);
  d->chaff = acftReadShort(c, s, "NumChaff", 0);
  return d;
}

SystemDataClass* acftReadSensorSystem(AcftReadContext& c, const char* s) {
  auto* d = new (std::nothrow) SensorSystemDataClass;
  if (!d) return nullptr;
  d->damageFlags |= SYSTEM_EXTENTS_WANTED;
  // The sensor routines read the camera keys straight from this section of the ini file, so their
  // names and defaults are set there and not by the acftRead helpers.
  snsReadCameraData(*c.ini, s, &d->camera);
  return d;
}
