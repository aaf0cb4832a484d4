// The aircraft module Jetbody as other modules see it: its type list (the factory's type-list
// interface, handed out by the object manager for the class "Jetbody"), the creation record of
// an aircraft, and the parts of an aircraft type record that menus, missions and the campaign
// read. The rest of a type record is the module's own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/DateClass.h"
#include "obj.h"
#include "types.h"

constexpr int AIRCRAFT_NAME_SIZE = 64;
constexpr int AIRCRAFT_FULL_NAME_SIZE = 128;

// ---- the type-record parts others read -----------------------------------------------------------

// Speeds and limits of the whole aircraft ("FlightControl" of the aircraft data file).
struct FlightControlDataClass {
  float stallSpeed;             // m/s
  float cruiseSpeed;            // m/s
  float climbSpeed;             // m/s
  float cornerSpeed;            // m/s
  float maxSpeedSeaLevel;       // m/s
  float maxG;                   // g
  float machLimit;
  float pitchDamper;
  float rollDamper;
  float yawDamper;              // value x 0.17453292
  float sideslipDamper;         // value x 0.17453292
  float autoTrimLimit;
  float autoTrimMaxMach;
  float damperLimit;
  float gunBoresightAngle;      // radians
  float rocketBoresightAngle;   // radians
  int16_t flapSettingForLanding;
  int16_t flapSettingForTakeOff;
  int16_t flapSettingForCatapult;
  float ceiling;                // the mission data's "Ceiling", as read
  float inverseEmptyMass;       // 1 / kg
  float landingSpeedFactor;
};

// Mission roles of "PrimaryRoles" and "SecondaryRoles": bit n is role n.
enum AircraftMissionRole : int {
  ROLE_SWEEP = 0, ROLE_CAP, ROLE_INTERCEPT, ROLE_ESCORT, ROLE_STRIKE, ROLE_CAS, ROLE_SEAD,
  ROLE_ARMED_RECON, ROLE_ANTI_SHIP, ROLE_ANTI_SUB, ROLE_FAC, ROLE_RECON, ROLE_TRANSPORT,
  ROLE_AIR_ASSAULT, ROLE_TRANSFER, ROLE_TRAINING, ROLE_SCRIPTED, ROLE_BALLOON_BUSTING,
  ROLE_BALLOON_DEFENSE, ROLE_PRECISION_STRIKE, ROLE_SPECIAL_ATTACK, ROLE_COUNT
};
enum AircraftRole : int { AIRCRAFT_FIGHTER = 0, AIRCRAFT_ATTACK = 1, AIRCRAFT_BOMBER = 2, AIRCRAFT_TRANSPORT = 3 };
enum AircraftDayNight : int { AIRCRAFT_DAY_ONLY = 0, AIRCRAFT_NIGHT_ONLY = 1, AIRCRAFT_DAY_AND_NIGHT = 2 };
enum AircraftBaseSize : int { BASE_SMALL = 0, BASE_MEDIUM = 1, BASE_LARGE = 2 };

// When, where and for what the type is used ("MissionData").
struct TypeMissionDataClass {
  char nationName[AIRCRAFT_NAME_SIZE];
  int16_t aircraftRole;         // AircraftRole
  int16_t dayNight;             // AircraftDayNight
  DateClass serviceStart;
  DateClass serviceEnd;
  DateClass exportStart;
  DateClass exportEnd;
  int16_t availability;         // rarity 0 NOT_AVAILABLE .. 4 VERY_COMMON
  int16_t exportAvailability;
  int16_t combatRating;
  int16_t exportedToEnemy;
  uint32_t primaryRoles;        // AircraftMissionRole bits
  uint32_t secondaryRoles;
  int16_t normalMissionRadius;
  int16_t maxMissionRadius;
  int16_t minBaseSize;          // AircraftBaseSize
  int16_t ceiling;
  int16_t carrierBased;         // "CarrierBased": flies from a carrier's deck
};

enum DetectSystemFlags : uint32_t {
  DETECT_RANGING_RADAR = 0x1,
  DETECT_AIR_INTERCEPT_RADAR = 0x2,
  DETECT_DOPPLER_LOOKDOWN = 0x20,
  DETECT_RADAR_WARNING = 0x100000,
};

// The aircraft's own radar, its warning receiver and how visible it is ("DetectSystem").
struct DetectSystemDataClass {
  uint32_t flags;               // DetectSystemFlags
  float azimuthLimit;           // radians
  float elevationLimit;         // radians
  float searchTime;             // s
  float searchRange;            // m
  float searchPower;
  float trackTime;              // s
  float trackRange;             // m
  float trackPower;
  float maxVisibleDistance;     // m
  float radarCrossSectionModifier;
  float heatSignatureModifier;
  float warningBandLow, warningBandHigh;
  float searchFrequency, trackFrequency, guidanceFrequency;
};

// A weapon-station component (system kind 7) as missions and the loadout screen read it.
// Components with one station number form one station; a negative number stands alone.
constexpr int AIRCRAFT_MAX_STATION_COMPONENTS = 64;
enum AircraftStationSideFlags : uint32_t {
  STATION_SIDE_LEFT_ONLY = 0x100,   // of a rack's positions only those at x <= 0
  STATION_SIDE_RIGHT_ONLY = 0x200,  // only those at x >= 0
};
struct AircraftStationInfo {
  int16_t flightStation;        // 0..31: the flight's loadout station it carries
  int16_t stationNumber;
  int16_t capacity;             // stores it carries without a rack
  int16_t fuelFlag;             // 1: it can carry a drop tank
  uint32_t flags;               // AircraftStationSideFlags
  uint32_t allowedSubKinds;     // weapon sub-kind bits
  uint32_t allowedAttachments;  // weapon attachment bits
  float maxLoad;                // kg
  float maxDiameter;            // m, 0 no limit
  float maxLength;              // m, 0 no limit
  float pylonMass;              // kg
  float x;                      // m, right of the centre of gravity
  char attachmentName[16];      // a store fits only with the same name (both may be empty)
  char fuelTankName[AIRCRAFT_NAME_SIZE];
  float adapterMass;            // kg: the launch rail's, counted for stores that need it
};

// A fixed gun as the loadout screen weighs its ammunition.
constexpr int AIRCRAFT_MAX_GUN_INFOS = 8;
struct AircraftGunInfo {
  char typeName[AIRCRAFT_NAME_SIZE];  // in the bullet module's gun list
  int32_t cartridges;
};

// The head of every type record: names, files and the flight's binding state, then the three
// records of the whole aircraft. A record stays the module's; it lives while the type list is
// loaded (Reload of its index rereads it in place).
struct AircraftTypeInfo {
  int32_t index;                                   // position in the type list
  char name[AIRCRAFT_NAME_SIZE];                   // the folder name: the type name objects ask for
  char shortName[AIRCRAFT_NAME_SIZE];
  char fullName[AIRCRAFT_FULL_NAME_SIZE];
  char folderPath[KESH_MAX_PATH];                  // absolute
  char dataFileName[AIRCRAFT_NAME_SIZE];
  char loadoutFileName[AIRCRAFT_NAME_SIZE];
  char hangarScreenName[AIRCRAFT_NAME_SIZE];
  char avionicsModuleName[AIRCRAFT_NAME_SIZE];     // empty without a cockpit of its own
  char avionicsDataFileName[AIRCRAFT_NAME_SIZE];
  char loadingScreenName[AIRCRAFT_NAME_SIZE];
  int32_t marked;                                  // 1 when the running flight needs the type
  int32_t modelId;                                 // -1 while not loaded for the running flight
  int16_t hasCockpit;                              // 0: not flyable by the player
  int16_t metricUnits;
  TypeMissionDataClass mission;
  FlightControlDataClass flightControl;
  DetectSystemDataClass detection;
  int32_t stationCount;                            // components in the aircraft data's order
  AircraftStationInfo stations[AIRCRAFT_MAX_STATION_COMPONENTS];
  // What the loadout screen weighs and draws: the components' masses summed, the capacity of
  // the fuel tanks, the fixed guns, half the reference span.
  float componentMass;                             // kg
  float internalFuel;                              // kg
  float halfSpan;                                  // m
  int32_t gunCount;
  AircraftGunInfo guns[AIRCRAFT_MAX_GUN_INFOS];
};

// ---- the creation record ---------------------------------------------------------------------------

constexpr int AIRCRAFT_LOADOUT_SIZE = 384;

// What objCreateObject takes for the class "Jetbody". The record stays the creator's.
struct AircraftCreationRecord : ObjectCreationRecord {
  int32_t typeIndex;            // -1: resolved from typeName (terminated within its 128 bytes)
  int32_t controllerValue;      // handed to the AI pilot
  int16_t groundStart;          // nonzero: starts standing on the ground
  int16_t textureSet;
  int16_t textureKey[4];        // the first is the texture key
  int16_t ammoPercent;          // 0..100
  int16_t fuelPercent;          // 0..100
  int16_t parked;               // nonzero: on the ground with its engines shut down
  uint8_t loadout[AIRCRAFT_LOADOUT_SIZE];  // stores per station
  int16_t values[2];            // kept and answered by the aircraft
};

// ---- what an aircraft answers ------------------------------------------------------------------
// ObjectInfoClass::GetValue ids of an aircraft (floats, SI units and radians); other ids 0.
enum AircraftValueId : int {
  ACFT_VALUE_ALTITUDE = 0,
  ACFT_VALUE_HEIGHT_ABOVE_GROUND = 1,
  ACFT_VALUE_MACH = 2,
  ACFT_VALUE_AIRSPEED = 3,            // equivalent airspeed
  ACFT_VALUE_THROTTLE = 4,            // control input 3, 0..1
  ACFT_VALUE_PITCH_INPUT = 5,         // control input 0, a push positive
  ACFT_VALUE_ROLL_INPUT = 6,          // control input 1, right positive
  ACFT_VALUE_YAW_INPUT = 7,           // control input 2, right positive
  ACFT_VALUE_THRUST = 14,             // N: the last step's sums of the flight control
  ACFT_VALUE_DRAG = 15,               // N
  ACFT_VALUE_LIFT = 16,               // N
  ACFT_VALUE_ALPHA = 18,
  ACFT_VALUE_SIDESLIP = 19,
  ACFT_VALUE_LOAD_FACTOR = 20,
  ACFT_VALUE_MASS = 21,               // kg
  ACFT_VALUE_INERTIA_X = 22,          // kg m2, about the right, forward and up axes
  ACFT_VALUE_INERTIA_Y = 23,
  ACFT_VALUE_INERTIA_Z = 24,
  ACFT_VALUE_FORCE_PER_MASS = 25,
  ACFT_VALUE_FUEL = 26,               // kg
  ACFT_VALUE_BLACKOUT = 33,           // -2 (red-out) .. 2 (black-out)
  ACFT_VALUE_AFTERBURNER = 34,        // 1 while the throttle is in the afterburner range, else 0
  ACFT_VALUE_WEAPON_MAX_RANGE = 42,   // m
  ACFT_VALUE_WEAPON_MIN_RANGE = 43,
  ACFT_VALUE_DEPARTURE = 62,          // 0..1 while departed
  ACFT_VALUE_STALL = 66,              // 0 unstalled .. 1
};

// ObjectPlayerClass::GetControlValue indices of an aircraft's control block (the pilot's, or
// the AI pilot's, inputs).
enum AircraftControlIndex : int {
  ACFT_CONTROL_GUN_TRIGGER = 12,     // the primary trigger's time: 1 or more while it is held
  ACFT_CONTROL_SECOND_TRIGGER = 13,
};

// ObjectInfoClass::GetState ids of an aircraft; other ids 0.
enum AircraftStateId : int {
  ACFT_STATE_FLOWN_BY_AI = 8,
  ACFT_STATE_AUTOPILOT = 9,
  ACFT_STATE_FLAPS = 10,
  ACFT_STATE_AIRBRAKE = 11,
  ACFT_STATE_WHEEL_BRAKES = 12,
  ACFT_STATE_GEAR_DOWN = 13,
  ACFT_STATE_WHEEL_ON_GROUND = 27,
  ACFT_STATE_OVER_AIRFIELD = 29,
  ACFT_STATE_RECORD_VALUE_0 = 30,     // the creation record's two values
  ACFT_STATE_RECORD_VALUE_1 = 31,
  ACFT_STATE_TARGET_IN_HAND = 32,     // the AI has a target its flight answers for (its own flight's, order 4)
  ACFT_STATE_TANK_GROUP = 35,
  ACFT_STATE_STORES_LEFT = 36,        // stores on all stations
  ACFT_STATE_GUIDANCE_KIND = 37,      // the selected missile's or bomb's guidance type, -1 none
  ACFT_STATE_HEAT_TARGET = 39,        // the selected station's infrared lock, object id or -1
  ACFT_STATE_DESIGNATION = 40,        // the designator switch is on
  ACFT_STATE_WEAPON_KIND = 41,
  ACFT_STATE_HEAT_MISSILES_LEFT = 44,
  ACFT_STATE_RADAR_MISSILES_LEFT = 45,
  ACFT_STATE_GUNS_READY = 46,         // the weapon word's gun bit: a fixed gun with rounds
  ACFT_STATE_HAS_CAMERA = 48,         // an EO camera is carried (also in a pod)
  ACFT_STATE_HAS_DESIGNATOR = 51,     // a laser designator is carried (also in a pod)
  ACFT_STATE_HUD_MODE = 54,           // 0 caged, 1 air-to-air, 2 air-to-ground
  ACFT_STATE_HAS_RADIO = 57,          // the type's "HasRadio": a flight it leads shares targets by section
  ACFT_STATE_BLIP_SWITCH = 58,        // full flight model, a blip-switch type: 1, 2 while blipped
  ACFT_STATE_MOTION_STOPPED = 59,
  ACFT_STATE_WEAPONS_ARMED = 63,
  ACFT_STATE_BOMBS_LEFT = 69,         // unguided stores (bombs and rockets) on all stations
  ACFT_STATE_PILOT_KILLED = 70,
  // Whether a pointer is set that no data of the aircraft sets (so 0); the flight's objective
  // test asks it of its first active member.
  ACFT_STATE_POINTER_SET = 71,
};
static_assert(ACFT_STATE_TARGET_IN_HAND == 32 && ACFT_STATE_STORES_LEFT == 36 && ACFT_STATE_GUNS_READY == 46);
static_assert(ACFT_STATE_HEAT_MISSILES_LEFT == 44 && ACFT_STATE_BLIP_SWITCH == 58 && ACFT_STATE_BOMBS_LEFT == 69);
static_assert(ACFT_STATE_PILOT_KILLED == 70 && ACFT_STATE_POINTER_SET == 71);

// The order codes of ObjectOrdersClass::GiveOrder (slot 8, with -1 and no data unless said)
// the aircraft answers itself; the AI pilots, the flight and the mission send them.
enum AircraftOrder : int {
  ORDER_INTO_FLIGHT = 2,
  // Select a station of one weapon class: 1 found, 0 none.
  ORDER_SELECT_REAR_IR_MISSILE = 5, ORDER_SELECT_ALL_ASPECT_IR_MISSILE = 6, ORDER_SELECT_RADAR_MISSILE = 7,
  ORDER_SELECT_BOMB = 8, ORDER_SELECT_ROCKET = 9, ORDER_SELECT_GUIDED_AG_MISSILE = 10,
  ORDER_SELECT_ANTI_RADAR_MISSILE = 11,
  ORDER_RELEASE = 12, ORDER_DOORS_OPEN = 13, ORDER_DOORS_CLOSE = 14, ORDER_GEAR_DOWN = 15, ORDER_GEAR_UP = 16,
  // 17 steps the lowered flaps by the order's value; 18 and 19 run the flaps handler when the
  // type's flap settings allow it, and have no other name.
  ORDER_FLAPS_STEP = 17, ORDER_FLAPS_18 = 18, ORDER_FLAPS_19 = 19, ORDER_AIRBRAKE_OUT = 20, ORDER_AIRBRAKE_IN = 21, ORDER_DROP_TANKS = 23, ORDER_JETTISON = 24, ORDER_BRAKES_SET = 25,
  ORDER_BRAKES_RELEASE = 26, ORDER_LIGHTS_ON = 27, ORDER_LIGHTS_OFF = 28, ORDER_NO_DROP_TANKS = 67,
  ORDER_JETTISONED = 68, ORDER_HOOK_DOWN = 72, ORDER_HOOK_UP = 73, ORDER_ON_HOST = 74, ORDER_EASY_ROLL = 76,
  ORDER_EASY_PITCH = 77, ORDER_DESELECT = 80,
  // The pilot ejects (the AI keeps the flag); the query whether it has.
  ORDER_EJECT = 65, ORDER_EJECTED = 66,
};
static_assert(ORDER_INTO_FLIGHT == 2 && ORDER_SELECT_REAR_IR_MISSILE == 5 && ORDER_SELECT_ANTI_RADAR_MISSILE == 11);
static_assert(ORDER_RELEASE == 12 && ORDER_GEAR_DOWN == 15 && ORDER_AIRBRAKE_OUT == 20 && ORDER_JETTISON == 24);
static_assert(ORDER_LIGHTS_OFF == 28 && ORDER_EJECT == 65 && ORDER_JETTISONED == 68 && ORDER_HOOK_DOWN == 72);
static_assert(ORDER_ON_HOST == 74 && ORDER_DESELECT == 80);

// Order kinds of an aircraft's pilot (ObjectAIClass::GiveOrder): what a flight's current waypoint
// asks of its aircraft (its GetAction answer) and what the pilot is doing.
enum AircraftAIOrder : int {
  AI_ORDER_NONE = 0,
  AI_ORDER_ROUTE = 1,
  AI_ORDER_ENGAGE_AIR = 2,
  AI_ORDER_ROUTE_BOMBING = 3,
  AI_ORDER_ENGAGE_GROUND = 5,
  AI_ORDER_LOITER = 6,
  AI_ORDER_GROUND_HOLD = 9,
  AI_ORDER_TAKEOFF = 10,
  AI_ORDER_APPROACH = 13,
  AI_ORDER_LAND = 14,
  AI_ORDER_RETURN = 15,
};
static_assert(AI_ORDER_ROUTE == 1 && AI_ORDER_ENGAGE_GROUND == 5 && AI_ORDER_TAKEOFF == 10 && AI_ORDER_RETURN == 15);

// Codes of the same GiveOrder the aircraft does not answer itself: it passes them to its AI
// pilot. Flights, the mission, the event script and other aircraft send them; 0 unless said.
enum AIPilotMessage : int {
  AI_MSG_PARTNER = 3,            // data: an object; 1 when it became the partner
  AI_MSG_TAKEOFF_CLEARED = 30,
  AI_MSG_TAKEOFF_HOLD = 31,
  AI_MSG_GOAL_POINT = 32,        // data: three doubles, world metres
  AI_MSG_GOAL_HEADING = 33,      // data float*
  AI_MSG_GOAL_ALTITUDE = 34,     // data float*
  AI_MSG_GOAL_SPEED = 35,        // data float*
  AI_MSG_COUNT_UP = 36,
  AI_MSG_COUNT_DOWN = 37,
  AI_MSG_ENGAGEMENT = 38,        // 0 not engaged, 1 gun attack, 2 forced target, 3 engaged
  AI_MSG_ATTACK = 39,            // data int*: target id or mission target reference; 0 taken
  AI_MSG_JOIN_ATTACK = 40,       // arg: the leader to escort into its attack
  AI_MSG_BREAK = 41,             // arg: the member that broke; the others break too
  AI_MSG_RETHINK = 42,           // drop the engagement and plan anew
  AI_MSG_RETURN = 44,            // 1 when the return to base began
  AI_MSG_RETURNING = 45,
  AI_MSG_ENGAGE_AIR = 46,
  AI_MSG_ENGAGE_GROUND = 47,
  AI_MSG_FLIGHT_ID = 56,         // -1 without a flight
  AI_MSG_ATTACK_AIR = 58,        // data int*: a live air object's id
  AI_MSG_STATE = 60,
  AI_MSG_HAS_TARGET_REF = 63,
  AI_MSG_STEER = 78,             // data int*: steer mode on or off
  AI_MSG_THINK_NOW = 79,
};
static_assert(AI_MSG_PARTNER == 3 && AI_MSG_TAKEOFF_CLEARED == 30 && AI_MSG_GOAL_SPEED == 35);
static_assert(AI_MSG_ENGAGEMENT == 38 && AI_MSG_ATTACK == 39 && AI_MSG_RETHINK == 42 && AI_MSG_RETURN == 44);
static_assert(AI_MSG_ENGAGE_AIR == 46 && AI_MSG_FLIGHT_ID == 56 && AI_MSG_ATTACK_AIR == 58);
static_assert(AI_MSG_STATE == 60 && AI_MSG_HAS_TARGET_REF == 63 && AI_MSG_STEER == 78 && AI_MSG_THINK_NOW == 79);

// ObjectInfoClass::GetObjectValue items of an aircraft; 0 and null when it has none.
enum AircraftItemId : int {
  ACFT_ITEM_SELECTED_STORE = 38,  // BaseObjectClass: the store that leaves next from the selected station
  ACFT_ITEM_CAMERA = 49,          // CameraDataClass of the first working EO camera
  ACFT_ITEM_DESIGNATOR = 52,      // CameraDataClass of the first working laser designator
  ACFT_ITEM_GUNSIGHT = 64,        // GunsightDataClass of the first seat
  ACFT_ITEM_GUN = 65,             // GunTypeRecord of the first working fixed gun
};

// The gunsight of a cockpit seat ("Gunsight..." keys of the cockpit data file), as the
// aircraft answers it through ObjectInfoClass::GetObjectValue item 64 (the record stays the
// aircraft's). The gunsight drawing and the avionics' HUD read it.
constexpr int GUNSIGHT_IMAGE_COUNT = 7;
struct GunsightDataClass {
  uint32_t flags;  // 0x1 present, 0x2 computed image, 0x4 fixed, 0x20 lead computing, ...
  char imageNames[GUNSIGHT_IMAGE_COUNT][64];
  int32_t textures[GUNSIGHT_IMAGE_COUNT];  // -1 when not loaded
  float milSize;                           // radians
  float minLeadRange, maxLeadRange, defaultLeadRange;  // metres
  int16_t maxDepression, defaultDepression, rocketDepression, gunDepression, fixedImageDepression;  // mils
  int16_t rangeBarOrientation;
  int16_t headingScaleDepression, headingScaleSize;
  float headingScaleArcTangent;
  float headingScaleRangeFactor, headingScaleRangeFactor2, headingScaleSwitchRange;
  float rangeBarMax, rangeBarMin, rangeBarMaxGun, rangeBarMinGun;  // metres
  float viewLimits[4];  // up, down, left, right
};

// ---- the type list -----------------------------------------------------------------------------------
// Indices outside 0..GetCount() - 1 answer null, 0 or nothing. Texts belong to the list and stay
// valid while it is loaded.
class JetbodyTypeListClass {
 public:
  virtual int GetCount() = 0;
  virtual const char* GetFullName(int index) = 0;
  virtual const char* GetShortName(int index) = 0;
  virtual const char* GetName(int index) = 0;
  // The first type whose name equals the text without regard to case; -1 when none.
  virtual int FindIndex(const char* name) = 0;
  // 1 and the record; 0 and null out of range.
  virtual int GetType(int index, AircraftTypeInfo** out) = 0;
  // 1 and the record; 0 and *out untouched when no type has the name.
  virtual int FindType(const char* name, AircraftTypeInfo** out) = 0;
  // "Jetbody.ini".
  virtual const char* GetIniFileName() = 0;
  // -1 rebuilds the whole list (every record and text handed out before is gone); a valid
  // index rereads that type from the named data file of its folder.
  virtual void Reload(int index, const char* dataFileName) = 0;
  virtual int HasCockpit(int index) = 0;
  // Role bit 0..31 in the primary roles, or with primaryOnly 0 in either.
  virtual int TestTypeFlag(int index, int roleBit, int primaryOnly) = 0;
  // hour: 0..23.
  virtual int IsAvailableAt(int index, const int* hour) = 0;
  // The three paths share one buffer that the next call overwrites; null out of range.
  virtual const char* GetHangarPath(int index) = 0;
  virtual const char* GetLoadoutFilePath(int index) = 0;
  virtual const char* GetLoadingScreenPath(int index) = 0;
  // Marks the type as needed by the running flight.
  virtual void MarkUsed(int index) = 0;
  // Binds every marked type that is not bound yet to the running flight.
  virtual void LoadMarked() = 0;
  // Resolves record->typeIndex from the name when it is -1 and binds that type when it is not
  // bound yet; answers the name map's result.
  virtual int LoadForObject(AircraftCreationRecord* record) = 0;
  // Releases the cockpit and avionics of the type they were loaded for.
  virtual void ReleaseLoaded() = 0;

 protected:
  ~JetbodyTypeListClass() = default;
};
