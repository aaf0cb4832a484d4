// The ground object module Landunit as other modules see it: the ground object type list (the
// factory's type-list interface, handed out by the object manager for the class "Landunit"),
// the type records it holds with their detect, weapon, movement, mission and system parts, and
// the creation record of a ground unit. Shipunit, Vehicleunit, the formations and the mission
// core read the same records. A record stays the module's while the list is loaded.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/DateClass.h"
#include "obj.h"
#include "types.h"

struct ComponentDataClass;  // the object base's damage component (objects/base/DamageData.h)
struct GunTypeRecord;
struct WeaponTypeRecord;

constexpr int LANDUNIT_NAME_SIZE = 64;
constexpr int LANDUNIT_FULL_NAME_SIZE = 128;
constexpr int LANDUNIT_MAX_COMPONENTS = 32;
constexpr int LANDUNIT_AIM_TABLE_SIZE = 10;  // the WeaponAI lead and offset tables

// ---- keyword tables ---------------------------------------------------------------------------

// TargetType of [DetectSystem] and of gunner sections: bits 0-1.
enum UnitTargetType : int32_t { UNIT_TARGET_NONE = 0, UNIT_TARGET_AIR = 1, UNIT_TARGET_GROUND = 2 };

enum LandunitRole : int16_t {
  LANDUNIT_TANK = 0, LANDUNIT_TROOP, LANDUNIT_APC, LANDUNIT_RECON, LANDUNIT_ARTILLERY, LANDUNIT_TRANSPORT,
  LANDUNIT_MOBILE_AAA, LANDUNIT_STATIC_AAA, LANDUNIT_MOBILE_SAM, LANDUNIT_STATIC_SAM, LANDUNIT_EW_RADAR,
  LANDUNIT_SAM_RADAR, LANDUNIT_COMMAND, LANDUNIT_CARGO_SHIP, LANDUNIT_PATROL_BOAT, LANDUNIT_WARSHIP,
  LANDUNIT_BALLOON, LANDUNIT_ROLE_COUNT
};

// ObjectInfoClass::GetState ids of a ground unit: its type's role (LandunitRole); other ids 0.
enum UnitStateId : int { UNIT_STATE_ROLE = 0 };
static_assert(UNIT_STATE_ROLE == 0);

enum UnitRadarType : int32_t {
  UNIT_RADAR_SEARCH = 0, UNIT_RADAR_SEARCH_AND_TRACK, UNIT_RADAR_TRACK, UNIT_RADAR_HEIGHT_FINDER,
  UNIT_RADAR_FIRE_CONTROL, UNIT_RADAR_TYPE_COUNT
};

enum UnitSystemType : int32_t {
  UNIT_SYSTEM_ENGINE = 0, UNIT_SYSTEM_GUN, UNIT_SYSTEM_MISSILE, UNIT_SYSTEM_RADAR, UNIT_SYSTEM_FUEL_TANK,
  UNIT_SYSTEM_AMMO, UNIT_SYSTEM_TRACK, UNIT_SYSTEM_WHEEL, UNIT_SYSTEM_SEARCH_LIGHT, UNIT_SYSTEM_LIGHT,
  UNIT_SYSTEM_GUNNER, UNIT_SYSTEM_FLIGHT_DECK, UNIT_SYSTEM_CATAPULT, UNIT_SYSTEM_ARRESTER_CABLE,
  UNIT_SYSTEM_TYPE_COUNT
};

// LandunitTypeClass::systemFlags.
enum LandunitSystemFlags : uint32_t {
  LANDUNIT_HAS_RADAR = 0x10,
  LANDUNIT_HAS_GUN = 0x20,
  LANDUNIT_HAS_MISSILE = 0x40,
  LANDUNIT_MOBILE = 0x100,  // MaxRoadSpeed > 0
  LANDUNIT_HAS_FLIGHT_DECK = 0x2000,
};

// ---- the type record's parts ----------------------------------------------------------------

enum UnitDetectFlags : uint32_t {
  UNIT_DETECT_TARGET_TYPE_MASK = 0x3,  // UnitTargetType
  UNIT_DETECT_HAS_RADAR = 0x10,
  UNIT_DETECT_SEARCH_RADAR = 0x10000,
  UNIT_DETECT_TRACK_RADAR = 0x20000,
  UNIT_DETECT_DATA_LINK = 0x40000,
  UNIT_DETECT_BACKUP_OPTICS = 0x80000,
  UNIT_DETECT_VISUAL = 0x100000,
  UNIT_DETECT_NIGHT_SIGHT = 0x200000,
};

// [DetectSystem]: how the unit finds targets and how it is seen.
struct UnitDetectDataClass {
  uint32_t flags;            // UnitDetectFlags
  float searchTime;          // s between sweeps
  float searchRange;         // m
  float searchPower;         // radarPowerFromRange of the range and RadarSearchStrength
  float trackTime;           // s of full-signal acquisition
  float trackRange;          // m
  float trackPower;
  float minimumRange;        // m
  float maximumAltitude;     // m above the radar
  float minimumAltitude;     // m: the ground-clutter height
  float radarPosition[3];    // body metres
  int32_t lockResistance;    // percent; only with a track radar
  float visualRange;         // m
  float visualMinimumAltitude;
  float visualSearchTime;    // s
  float viewportPosition[3]; // body metres
  float maxVisibleDistance;  // m
  float heatSignature;
  float radarCrossSection;
  char networkType[LANDUNIT_NAME_SIZE];
  float searchFrequency, trackFrequency, guidanceFrequency;
};

enum UnitWeaponFlags : uint32_t {
  UNIT_WEAPON_TARGET_TYPE_MASK = 0x3,  // the detect system's TargetType
  UNIT_WEAPON_HAS_GUNS = 0x20,
  UNIT_WEAPON_GUN_STABILIZATION = 0x10000,
  UNIT_WEAPON_GUN_RADAR_TRACKING = 0x20000,
  UNIT_WEAPON_RELOAD_AT_ANGLE = 0x40000,
};

// [WeaponSystem]: the main turret. Angles in radians (degrees in the file).
struct UnitWeaponDataClass {
  uint32_t flags;                // UnitWeaponFlags
  float gunRangeSquared;         // m^2
  float missileRangeSquared;
  float minMissileRangeSquared;
  float inverseShellSpeed;       // s/m
  float pitchRate;               // rad/s
  float maxPitch, minPitch, defaultPitch;
  int32_t yawLimited;
  float yawRate;                 // rad/s
  float maxYaw, minYaw, defaultYaw;
  float reloadPitch;
  float gunRecoil;
  float gunMinAltitude;          // m above the ground
  float gunMaxAltitude;          // m above the turret
  int16_t rangeFinder;           // 0..10
  int16_t ballisticComputer;     // 0..10
  float missileLaunchTime;       // s on target before a launch
  char pitchNodeName[LANDUNIT_NAME_SIZE];
  char yawNodeName[LANDUNIT_NAME_SIZE];
  int32_t pitchNode, yawNode;    // run time, -1 none
  int16_t lookAroundChance;      // percent
};

enum UnitMovementFlags : uint32_t { UNIT_MOVEMENT_USE_EFFECT = 0x10000000 };

// [MovementSystem].
struct UnitMovementDataClass {
  uint32_t flags;                // UnitMovementFlags
  float maxRoadSpeed, maxOffRoadSpeed, powerAvailable, maxDeceleration;
  float turnRate;                // rad/s (degrees per second in the file)
  float suspensionConstant;
  float movementPitch;           // rad
  float emitterPosition[3];      // body metres
  char emitterName[LANDUNIT_NAME_SIZE];
  int32_t emitterId;             // run time, -1
  float emitterSize;
  float maxAltitude;             // m: a balloon's height above the ground
};

// [MissionData]: when, where and how often the mission picks the type.
struct UnitMissionDataClass {
  char nationName[LANDUNIT_NAME_SIZE];
  int16_t role;                  // LandunitRole
  DateClass serviceStart, serviceEnd;
  DateClass exportStart, exportEnd;
  int16_t availability;          // rarity 0 NOT_AVAILABLE .. 4 VERY_COMMON
  int16_t exportAvailability;
  int16_t roleWeight;            // percent
  int16_t formationSizeBase, formationSizeVariation;
};

// ---- the own parts of the system records ------------------------------------------------------
// Each system record of a component is the object base's damage head (SystemDataClass) followed
// by one of these, chosen by its type. A gun's MuzzlePosition and a station's WeaponPosition
// are the head's centre.

struct UnitEngineData {
  char exhaustEmitterName[LANDUNIT_NAME_SIZE];
  int32_t exhaustEmitterId;      // run time, -1
  float exhaustEmitterSize;
  float exhaustPosition[3];      // body metres
};

struct UnitGunData {
  int32_t gunnerId;              // -1: the main turret aims it
  char gunTypeName[LANDUNIT_NAME_SIZE];
  int32_t gunTypeIndex;          // run time, -1 when the gun list has no such gun
  GunTypeRecord* gunType;        // run time, null likewise
  float muzzleOffset[3];         // from the pitch pivot, at load
  float yawPivot[3];             // body metres, at load
  float pitchOffset[3];          // pitch pivot from the yaw pivot, at load
  int16_t maxAmmo;
  int16_t tracerLoading;         // every n-th shot a tracer; 0 none
  int16_t burstAmount;           // shots per trigger, at least 1
};

struct UnitMissileData {
  int32_t missileId;             // launches once the salvo value reaches it
  int32_t showMissile;
  char weaponTypeName[LANDUNIT_NAME_SIZE];
  int32_t weaponTypeIndex;       // run time, -1
  float launchOffset[3];         // from the pitch pivot, at load
  float yawPivot[3];
  float pitchOffset[3];
  WeaponTypeRecord* weaponType;  // run time, null
  int32_t independentPitch;
  char pitchNodeName[LANDUNIT_NAME_SIZE];
  int32_t pitchNode;             // run time, -1
  int32_t deployAnimation;       // sequence, -1 none
  float deployTime;              // s
};

// One aimed part: the radar antenna, a gunner's turret.
struct UnitTurretData {
  char pitchNodeName[LANDUNIT_NAME_SIZE];
  char yawNodeName[LANDUNIT_NAME_SIZE];
  int32_t pitchNode, yawNode;    // run time, -1
  float pitchRate, maxPitch, minPitch, defaultPitch;
  int32_t yawLimited;
  float yawRate, maxYaw, minYaw, defaultYaw;
};

struct UnitRadarData {
  UnitTurretData antenna;
  int32_t radarType;             // UnitRadarType
  float scanRate;                // turns per second; -1 for radars that do not sweep
};

struct UnitGunnerData {
  int32_t gunnerId;
  int32_t targetType;            // UnitTargetType
  UnitTurretData turret;
  float gunRange, gunMinAltitude, gunMaxAltitude;  // m
  int16_t independentSearchChance, lookAroundChance, gunnerFireChance;  // percent
  float gunnerFireTime;          // s
  float visualSearchTime;        // s
  float viewportPosition[3];     // body metres
};

struct UnitFlightDeckData {
  float height;                  // m
  float halfLength, halfWidth;   // m
  float landDeckAngle, launchDeckAngle;  // rad
  float landingAimPoint[2];
  char collisionMesh[LANDUNIT_NAME_SIZE];
};

struct UnitCatapultData {
  int32_t catapultId;
  float startPosition[3], endPosition[3];  // body metres
  float launchHeading;           // rad
  float launchTime;              // s, above 0
  float launchAcceleration[3];   // m/s^2
  char catapultEffect[LANDUNIT_NAME_SIZE];
  char launchEffect[LANDUNIT_NAME_SIZE];
  int32_t catapultEffectId, launchEffectId;  // run time, -1
  int32_t readyAnimation;        // -1 none
  float readyAnimationTime;      // s
};

struct UnitCableData {
  int32_t cableId;
  float startPosition[3], endPosition[3];  // body metres
};

// ---- the type record -------------------------------------------------------------------------

struct LandunitTypeClass {
  int32_t index;                                  // position in the type list
  char name[LANDUNIT_NAME_SIZE];                  // the folder name
  char fullName[LANDUNIT_FULL_NAME_SIZE];
  char folderPath[KESH_MAX_PATH];                 // absolute
  char damagedModel[LANDUNIT_NAME_SIZE];
  char destroyedModel[LANDUNIT_NAME_SIZE];
  char destroyedEffect[LANDUNIT_NAME_SIZE];
  int32_t marked;                                 // 1 while the running flight needs it
  int32_t modelId;                                // -1 until loaded for the running flight
  int32_t damagedModelId, destroyedModelId;       // -1 none
  int32_t destroyedEffectId;                      // -1 none
  float sinkTime, sinkTimeVariation;              // s, ships
  int32_t componentCursor;
  int32_t componentCount;                         // at most LANDUNIT_MAX_COMPONENTS
  ComponentDataClass* components;                 // the module's
  int16_t hitOrder[LANDUNIT_MAX_COMPONENTS];      // highest centre first; -1 after the last
  uint32_t systemFlags;                           // LandunitSystemFlags
  int16_t gunnerCount;
  UnitDetectDataClass detect;
  UnitWeaponDataClass weapon;
  UnitMovementDataClass movement;
  UnitMissionDataClass mission;
  char engineSoundName[LANDUNIT_NAME_SIZE];
  char movementSoundName[LANDUNIT_NAME_SIZE];
  int32_t engineSoundId, movementSoundId;         // -1 none
  float soundReach;                               // squared metres
};

// ---- the creation record ---------------------------------------------------------------------

// What objCreateObject takes for the class "Landunit" (and the naval and mobile classes). The
// record stays the creator's.
struct LandunitCreationRecord : ObjectCreationRecord {
  int32_t typeIndex;       // -1: resolved from typeName when byName is set
  int16_t byName;          // nonzero: typeName names the type
  int16_t textureSet;      // -1: the model's own textures
  // The texture key, four words handed to the renderer together: the national marking, the
  // group's value after its marking (-1), the group's number + the member's index, -1.
  int16_t textureKey;
  int16_t groupValue;
  int16_t objectNumber;
  int16_t unused;
  void* ownerFormation;    // the formation that made the unit (the controller's creation object); null for a target's object
  int16_t crewSkill;       // the crew's skill level 0..4 from the mission's pilot entry; 0 without
};
// The record derives from the base creation record, so it is not standard layout; g++ and clang
// lay out such a record plainly and answer offsetof for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(LandunitCreationRecord, objectNumber) == offsetof(LandunitCreationRecord, textureKey) + 4);
#pragma GCC diagnostic pop

// ---- ship orders -----------------------------------------------------------------------------
// HandleCommand codes a ship answers for the aircraft and flights it carries (0 without a flight
// deck or without data; code 9 needs only the data).
enum ShipCommand : int {
  SHIP_CMD_FREE_CATAPULTS = 9,      // data int*: idle, unreserved catapults; 1 when above 0
  SHIP_CMD_RESERVE_CATAPULT = 10,   // data int*: the reserved catapult's id
  SHIP_CMD_RELEASE_CATAPULT = 11,   // data int*: a catapult id
  SHIP_CMD_READY_CATAPULT = 12,     // data ShipCatapultRecord*
  SHIP_CMD_CATAPULT_SHUTTLE = 13,   // data ShipCatapultRecord*: shuttle and heading (world)
  SHIP_CMD_CATAPULT_PUSH = 14,      // data ShipCatapultRecord*: acceleration and heading (world)
  SHIP_CMD_CATAPULT_STATE = 15,     // data int*: a catapult id; answers its state
  SHIP_CMD_CATCH_HOOK = 16,         // data ShipCableRecord*
  SHIP_CMD_DECK_BUSY = 17,          // data int*: nonzero busy, 0 free
  SHIP_CMD_LAND_HEADING = 18,       // data float*: radians, world
  SHIP_CMD_LAUNCH_HEADING = 19,     // data float*
  SHIP_CMD_LANDING_AIM_POINT = 20,  // data double[3]: world metres
};

// A catapult's cycle (code 15 answers it) and what the aircraft on it asks of it (code 12).
enum CatapultState : int { CATAPULT_IDLE = 0, CATAPULT_READY = 1, CATAPULT_LAUNCHING = 2, CATAPULT_RETURNING = 3 };
enum CatapultRequest : int { CATAPULT_REQUEST_NONE = 0, CATAPULT_REQUEST_WAIT = 1, CATAPULT_REQUEST_NOW = 2 };
static_assert(CATAPULT_LAUNCHING == 2 && CATAPULT_RETURNING == 3 && CATAPULT_REQUEST_NOW == 2);

// A catapult as the aircraft on it see it (codes 12 to 14): the aircraft's deck spot is the
// catapult's id, and its host notice is code 12 with this record.
struct ShipCatapultRecord {
  int32_t catapultId;
  double shuttle[3];         // world metres
  float acceleration[3];     // m/s^2, world axes; zero unless launching
  int32_t request;           // a CatapultRequest
  float launchHeading;       // radians, world
};

// An arresting hook over the deck (code 16); the ship writes the id of the cable that caught it.
struct ShipCableRecord {
  int32_t cableId;
  double hook[3];            // world metres
};

// ---- unit orders ---------------------------------------------------------------------------
// HandleCommand codes of ground and naval units (a ship answers its own above as well).
enum UnitCommand : int {
  UNIT_CMD_DATA_LINK = 2,         // data: the source unit (BaseObjectClass*)
  UNIT_CMD_TRACKED_TARGET = 3,
  UNIT_CMD_MISSILE_LAUNCHED = 5,
  UNIT_CMD_MISSILE_ENDED = 6,
  UNIT_CMD_MISSILES_IN_FLIGHT = 7,
  UNIT_CMD_GUIDE = 8,
  UNIT_CMD_MISSILE_READY = 21,
  UNIT_CMD_LAUNCH_AT = 22,        // data: the target (BaseObjectClass*)
};
static_assert(UNIT_CMD_DATA_LINK == 2 && UNIT_CMD_GUIDE == 8 && UNIT_CMD_MISSILE_READY == 21 && UNIT_CMD_LAUNCH_AT == 22);

// ---- formation and flight orders -------------------------------------------------------------
// HandleCommand codes every formation answers (flights and ground groups): the start time, float
// seconds of mission time at data; 1 taken, 0 without data.
enum FormationCommand : int {
  FORMATION_CMD_START_TIME = 0,
  FORMATION_CMD_ADD_START_TIME = 1,
};
static_assert(FORMATION_CMD_START_TIME == 0 && FORMATION_CMD_ADD_START_TIME == 1);

// HandleCommand codes a flight answers for the mission, the event script and its own aircraft
// (arg is the asking member's id where one is named). A code it does not answer goes on to every
// member but arg: the aircraft's orders and its pilot's messages (interfaces/aircraft.h).
enum FlightCommand : int {
  FLIGHT_CMD_AIR_START = 2,             // places the flight in the air now
  FLIGHT_CMD_TRAIL = 22,                // chains the members behind each other for landing
  FLIGHT_CMD_AIRBORNE = 29,             // arg: the member that is airborne
  FLIGHT_CMD_TAKEOFF = 30,              // to the member at the launch index
  FLIGHT_CMD_HOLD_LAUNCH = 31,          // to every member
  FLIGHT_CMD_ELEMENT_FORMATION = 48,    // 48..51 for elements 0..3; data int*: the formation
  FLIGHT_CMD_FLIGHT_FORMATION = 52,     // data int*: the formation
  FLIGHT_CMD_SHARE_TARGETS = 53,        // data int*: the asker's target
  FLIGHT_CMD_SHARED_TARGET = 54,        // the shared-target note, -1 none
  FLIGHT_CMD_MAY_ENGAGE = 55,           // data int*: the target
  FLIGHT_CMD_NOTHING = 57,              // answers 0; nothing says what asks it
  FLIGHT_CMD_FIND_TARGET = 59,          // a target for the asker, -1 none
  FLIGHT_CMD_MISSION_TYPE = 61,
  FLIGHT_CMD_OBJECTIVE = 62,            // the objective id
  FLIGHT_CMD_FLIGHT_INDEX = 64,         // -1 without a record
  FLIGHT_CMD_OBJECTIVE_POINT = 69,      // data PositionClass*: the last objective waypoint
  FLIGHT_CMD_OBJECTIVE_DONE = 70,       // 0 undecided, else done
  FLIGHT_CMD_CARRIER = 71,              // data int*: the carrier's id; 1 for a carrier-based flight
  FLIGHT_CMD_MEMBER_AHEAD = 75,         // data int*: the nearest present member before arg
  FLIGHT_CMD_OBJECTIVE_TARGET = 81,     // data int*: a target id
  FLIGHT_CMD_WIDEN_FLIGHT = 82,
  FLIGHT_CMD_CLOSE_FLIGHT = 83,
  FLIGHT_CMD_WIDEN_ELEMENT = 84,        // data int*: the element
  FLIGHT_CMD_CLOSE_ELEMENT = 85,        // data int*: the element
  FLIGHT_CMD_RULES_OF_ENGAGEMENT = 87,  // 1 when the record's flag 0x80 is set
};
static_assert(FLIGHT_CMD_AIR_START == 2 && FLIGHT_CMD_TRAIL == 22 && FLIGHT_CMD_AIRBORNE == 29);
static_assert(FLIGHT_CMD_TAKEOFF == 30 && FLIGHT_CMD_HOLD_LAUNCH == 31 && FLIGHT_CMD_ELEMENT_FORMATION == 48);
static_assert(FLIGHT_CMD_FLIGHT_FORMATION == 52 && FLIGHT_CMD_SHARE_TARGETS == 53 && FLIGHT_CMD_NOTHING == 57);
static_assert(FLIGHT_CMD_FIND_TARGET == 59 && FLIGHT_CMD_MISSION_TYPE == 61 && FLIGHT_CMD_FLIGHT_INDEX == 64);
static_assert(FLIGHT_CMD_OBJECTIVE_POINT == 69 && FLIGHT_CMD_CARRIER == 71 && FLIGHT_CMD_MEMBER_AHEAD == 75);
static_assert(FLIGHT_CMD_OBJECTIVE_TARGET == 81 && FLIGHT_CMD_CLOSE_ELEMENT == 85 && FLIGHT_CMD_RULES_OF_ENGAGEMENT == 87);

// ---- the type list ---------------------------------------------------------------------------
// Indices outside 0..GetCount() - 1 answer null, 0 or nothing. Texts and records belong to the
// list; Reload makes every one handed out before invalid.
class LandunitTypeListClass {
 public:
  virtual int GetCount() = 0;
  virtual const char* GetFullName(int index) = 0;
  virtual const char* GetName(int index) = 0;
  // The type whose name equals the text without regard to case; -1 when none.
  virtual int FindIndex(const char* name) = 0;
  // 1 and the record, or 0 and null.
  virtual int GetType(int index, LandunitTypeClass** out) = 0;
  virtual int FindType(const char* name, LandunitTypeClass** out) = 0;
  // "Landunit.ini".
  virtual const char* GetIniFileName() = 0;
  virtual void Reload() = 0;
  virtual void MarkUsed(int index) = 0;
  // Loads the models, effects and sounds of every marked type not yet loaded this flight.
  virtual void LoadMarked() = 0;
  // Resolves the record's type from its name when asked and loads it when not loaded yet;
  // answers whether the decal folder was added to the model folders.
  virtual int LoadForObject(LandunitCreationRecord* record) = 0;

 protected:
  ~LandunitTypeListClass() = default;
};
