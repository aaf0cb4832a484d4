// The weapon modules as other modules see them: the weapon type list of Rocketunit and the gun
// type list of Gunround (the factories' type-list interfaces, handed out by the object manager
// for those classes), the type records they hold, and the creation records of missiles, rounds,
// shell cases, countermeasures, debris and wrecks. The records are in-memory records with named
// fields; the binary list files are laid out only in the modules' readers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/MatrixClass.h"
#include "forward.h"
#include "types.h"

class ModelClass;
struct GunTypeRecord;
struct TracerBatchClass;

constexpr int WEAPON_NAME_SIZE = 64;
constexpr int WEAPON_FULL_NAME_SIZE = 128;

// ---- weapon types (Rocketunit) ---------------------------------------------------------------------

enum WeaponStoreKind : int32_t {
  STORE_UNGUIDED = 0,    // bombs, rockets
  STORE_MISSILE = 1,     // guided missiles
  STORE_ROCKET_POD = 2,  // a carrier that fires rockets of the list
  STORE_GUN_POD = 3,
  STORE_SENSOR_POD = 4,  // jammer, decoy, laser and camera pods
  STORE_DROP_TANK = 5,
  STORE_RACK = 6,
  STORE_KIND_COUNT = 7,
};

enum WeaponGuidanceType : int16_t {
  GUIDANCE_NONE = 0,
  GUIDANCE_COMMAND = 4,         // to the launcher's designated target
  GUIDANCE_TARGET_POINT = 5,    // 5 and 6; unknown types behave as 5
  GUIDANCE_AIM_POINT = 7,       // 7 and 8
  GUIDANCE_GROUND_SEEKER = 9,
  GUIDANCE_HEAT = 10,
  GUIDANCE_SEMI_ACTIVE = 11,    // 11 pursuit, 12 proportional navigation
  GUIDANCE_SEMI_ACTIVE_PN = 12,
  GUIDANCE_ACTIVE_RADAR = 13,
};

// WeaponTypeRecord::typeFlags.
enum WeaponTypeFlags : uint32_t {
  WEAPON_FLAG_AIR_COMBAT = 0x1,          // bit 0: a missile the dogfight keeps on a loadout
  WEAPON_FLAG_ROCKET = 0x2,              // set on load for sub-kind 32 missiles and pods
  WEAPON_FLAG_UNGUIDED_LOAD = 0x10,      // cleared on load for guided stores, missiles, pods
  WEAPON_FLAG_ADAPTER_MASS = 0x20,       // the station's adapter mass counts
  WEAPON_FLAG_ALWAYS_LOAD = 0x40,        // loaded at every session start, never on a station
  WEAPON_FLAG_STATION_STORE = 0x100,     // set on load unless 0x20 or 0x40
  WEAPON_FLAG_RIPPLE = 0x1000,           // set on load for rocket types with a release interval
  WEAPON_FLAG_SCALED_VALUE = 0x10000,    // unguided stores: point value x 0.9
  WEAPON_FLAG_NEEDED = 0x10000000,       // run time: needed this session
};
constexpr int32_t WEAPON_SUBKIND_ROCKET = 32;
constexpr int32_t WEAPON_SUBKIND_FUEL_TANK = 0x800000;

// WeaponMissileData::guidanceFlags.
enum WeaponGuidanceFlags : uint32_t {
  GUIDANCE_FLAG_RANDOM_AIM = 0x4,      // aim at a random offset around the target
  GUIDANCE_FLAG_HOME_ON_JAM = 0x8,
  GUIDANCE_FLAG_TWS = 0x10,            // the launcher's radar may guide in mode 3 (else 4)
  GUIDANCE_FLAG_REAR_ASPECT = 0x100,   // heat seeker
  GUIDANCE_FLAG_ALL_ASPECT = 0x400,    // heat seeker; also proportional navigation
  GUIDANCE_FLAG_LOFT = 0x400000,       // loft or terrain-following flight
};

// Warhead types 8..13 carry submunitions.
constexpr int32_t WARHEAD_CLUSTER_FIRST = 8;
constexpr int32_t WARHEAD_CLUSTER_LAST = 13;
// Blast energy per kilogram of explosive.
constexpr float WEAPON_JOULES_PER_KG = 4.2e7f;

// Impact and burst effects of the types (Rocketunit.ini) and of the guns (Gunround.ini): one
// set per section name. Index 0 is the crater model name of a weapon set and the tracer
// emitter of a gun set; the other ten are the same keys in both.
enum WeaponEffectSlot : int {
  EFFECT_SLOT_FIRST = 0,  // weapons: CraterModelName; guns: TracerEmitterName
  EFFECT_GROUND_HIT = 1,
  EFFECT_GROUND_HIT_SOUND,
  EFFECT_WATER_HIT,
  EFFECT_WATER_HIT_SOUND,
  EFFECT_OBJECT_HIT,
  EFFECT_OBJECT_HIT_SOUND,
  EFFECT_ARMOR_HIT,
  EFFECT_ARMOR_HIT_SOUND,
  EFFECT_AIR_BURST,
  EFFECT_AIR_BURST_SOUND,
  EFFECT_SLOT_COUNT,
};

struct WeaponEffectsClass {
  char* section;                   // owned copy
  char* names[EFFECT_SLOT_COUNT];  // owned copies, null when missing
  int32_t ids[EFFECT_SLOT_COUNT];  // -1 until resolved; a weapon set's crater model id stays -1
  int32_t craterType;              // weapons: a Hulkunit wreck type, 0 none
};

struct WeaponAvailability {
  int16_t exported;
  int16_t quantity;  // per aircraft
  int16_t firstYear, lastYear;
  int16_t exportFirstYear, exportLastYear;
  int16_t supplyVariation, exportSupplyVariation;
};

// Kinds 0 and 1.
struct WeaponWarheadData {
  int32_t warheadType;     // the damage kind of the blast
  float explosiveMass;     // kg
  float fuzeDistance;      // m: missiles' proximity radius; stores' burst height (arms the air burst)
  float blastRadius;       // m
  int32_t submunitionCount;
  float submunitionSpread;
};

// Kinds 0 and 1; also what a guided weapon answers as its info data item 3.
struct WeaponGuidanceData {
  int16_t guidanceType;     // WeaponGuidanceType
  int16_t hitChance;        // percent
  float guidanceDelay;      // s after launch
  float maneuverLimit;      // g
  float performance;        // counted in the point value
  float fieldOfView;        // degrees, full angle
  float gimbalAngle;        // degrees
  float trackRate;          // degrees per second (the seeker's, for the aircraft's displays)
  float maxRange;           // m
  int16_t lockChance;       // percent
  int16_t valueCount;       // multiplies the point value of guided types
  float aimErrorRadius;     // m
  float cosHalfFov;         // run time: cos(field of view / 2)
  float cosHalfFovGimbal;   // run time: cos((field of view + gimbal) / 2)
};

// Kind 1.
struct WeaponMissileData {
  int32_t animationSequence;  // played after launch, -1 none
  float animationDuration;    // s
  float animationStart;       // s after launch
  float minRange;             // m
  float defaultAimDistance;   // m ahead of the launcher
  float maxFlightTime;        // s
  float countermeasureResistance;  // percent
  float jammingResistance;         // percent
  uint32_t guidanceFlags;          // WeaponGuidanceFlags
  float ignitionDelay;        // s
  float boostDuration;        // s
  float boostThrust;          // multiples of the weight
  char smokeTrailName[WEAPON_NAME_SIZE];
  char motorSoundName[WEAPON_NAME_SIZE];
  int32_t smokeTrailId;
  int32_t motorSoundId;
  char boostFlameName[WEAPON_NAME_SIZE];
  char boostSoundName[WEAPON_NAME_SIZE];
  char boosterNodeName[WEAPON_NAME_SIZE];  // empty: no separating booster
  int32_t boostFlameId;
  int32_t boostSoundId;
  int32_t boosterNode;        // -1 none
  float sustainDuration;      // s
  float sustainThrust;        // multiples of the weight
  char sustainFlameName[WEAPON_NAME_SIZE];
  char sustainSoundName[WEAPON_NAME_SIZE];
  int32_t sustainFlameId;
  int32_t sustainSoundId;
  float nozzle[3];            // body axes, m
  float loftAngleDegrees;     // climb
  float diveAngleDegrees;     // terminal dive
  float loftAltitude;         // m
  float liftCoefficient;      // of the manoeuvre limit
};

constexpr int ROCKET_POD_TUBES = 32;
// Kind 2.
struct WeaponRocketPodData {
  char rocketName[WEAPON_NAME_SIZE];
  int32_t rocketIndex;                // run time, -1 when the list has no such rocket
  struct WeaponTypeRecord* rocket;    // run time, null likewise
  int32_t roundCount;
  float roundsPerSecond;
  char nodeNames[2][WEAPON_NAME_SIZE];
  int32_t nodes[2];                   // run time, -1 none
  float tubes[ROCKET_POD_TUBES][3];   // body axes, m
  char launchEffectName[WEAPON_NAME_SIZE];
  int32_t launchEffectId;             // run time
};

// Kind 3.
struct WeaponGunPodData {
  char gunName[WEAPON_NAME_SIZE];  // in Gunround's gun list
  int32_t gunIndex;                // run time, -1 none
  GunTypeRecord* gun;              // run time, null none
};

// Kind 4.
struct WeaponSensorPodData {
  int32_t podKind;        // 4 laser designator, 6 and 7 cameras, others jammers and dispensers
  uint8_t cameraFlags;    // bit 4 set on reading for pod kinds 4, 6 and 7
  float angles[3];        // radians (degrees in the file)
};

// Kind 5.
struct WeaponTankData {
  float contentMass;      // kg, not part of the current mass
  int32_t hasSecondModel;
  char secondModelName[WEAPON_NAME_SIZE];
  int32_t secondModelId;  // run time, -1 none
};

constexpr int RACK_POSITIONS = 6;
// Kind 6.
struct WeaponRackData {
  uint32_t subKindMask;   // sub-kinds it carries
  int32_t positionCount;  // at most 6
  float maxStoreMass;     // kg
  float maxStoreLength;   // m
  float positions[RACK_POSITIONS][3];  // m
  float angles[RACK_POSITIONS][3];     // radians (degrees in the file)
};

// One weapon type. The part after the common fields that belongs to the record's kind is
// filled; the others stay zero.
struct WeaponTypeRecord {
  char name[WEAPON_NAME_SIZE];           // the key of every look-up by name
  char fullName[WEAPON_FULL_NAME_SIZE];
  char nationName[WEAPON_NAME_SIZE];
  WeaponAvailability availability;
  float unitPrice;                       // what a campaign's mercenary squadron pays for one
  char modelName[WEAPON_NAME_SIZE];
  int32_t modelId;                       // run time, -1 when not loaded
  int32_t storeKind;                     // WeaponStoreKind
  int32_t subKind;                       // a single class bit
  uint32_t typeFlags;                    // WeaponTypeFlags
  uint32_t attachmentBits;
  float releaseInterval;                 // s, at least 0.01 once loaded
  float fullMass;                        // kg
  float mass;                            // run time: current mass, kg
  float diameter;                        // m
  float length;                          // m
  float crossSection;                    // m^2
  float referenceArea;                   // m^2, drag and manoeuvre force
  float subsonicDrag;
  float supersonicDrag;                  // before its altitude correction
  float weathercock;                     // restoring moment per unit dynamic pressure
  float rateDamping;                     // angular rate damping
  char attachmentName[16];
  float pointValue;                      // run time
  char effectSection[WEAPON_NAME_SIZE];  // in Rocketunit.ini, empty for none
  WeaponEffectsClass* effects;           // run time, null for none

  WeaponWarheadData warhead;     // kinds 0, 1
  WeaponGuidanceData guidance;   // kinds 0, 1
  WeaponMissileData missile;     // kind 1
  WeaponRocketPodData pod;       // kind 2
  WeaponGunPodData gunPod;       // kind 3
  WeaponSensorPodData sensorPod; // kind 4
  WeaponTankData tank;           // kind 5
  WeaponRackData rack;           // kind 6
};

struct MissileCreationRecord;

// Rocketunit's type list, in this order.
class RocketunitTypeListClass {
 public:
  virtual int GetCount() = 0;
  // Null out of range.
  virtual const char* GetFullName(int index) = 0;
  virtual const char* GetName(int index) = 0;
  // Without regard to case; -1 when none.
  virtual int FindIndex(const char* name) = 0;
  // 1 and the record, or 0 and null.
  virtual int GetType(int index, WeaponTypeRecord** out) = 0;
  virtual int FindType(const char* name, WeaponTypeRecord** out) = 0;
  // The list file's path as last read; owned by the list.
  virtual const char* GetListPath() = 0;
  virtual void Reload() = 0;
  // Heat-seeking missile types only (else 0): the seeker's search from the launcher along the
  // direction; the best object's id (-1) and the lock chance in percent.
  virtual int FindSeekerTarget(BaseObjectClass* launcher, int index, const VectorClass* direction, int* id,
                               int* chance) = 0;
  // Heat-seeking missile types only (else 0): whether the seeker on the launcher sees the
  // target; with roll, also a lock roll.
  virtual int CheckSeekerTarget(BaseObjectClass* launcher, int index, int targetId, int roll) = 0;
  virtual void MarkUsed(int index) = 0;
  virtual void LoadMarked() = 0;
  // Resolves a type named by the record (writing its index) and loads it on demand.
  virtual void LoadForObject(MissileCreationRecord* record) = 0;

 protected:
  ~RocketunitTypeListClass() = default;
};

// ---- guns (Gunround) ---------------------------------------------------------------------------

// GunTypeRecord::flags.
constexpr int32_t GUN_FLAG_AIR_BURST = 0x1;  // ground guns fire air bursts at aircraft
// A round's weapon id: the gun type index plus this.
constexpr int32_t GUN_WEAPON_ID_BASE = 65535;

struct GunTypeRecord {
  char name[WEAPON_NAME_SIZE];
  float caseCalibre;         // m: the ejected shell case's size; 0 ejects none
  float fireAnimationRate;   // cycles per second
  int32_t reliability;       // percent
  int32_t unjamChance;       // percent
  int32_t loopedSound;       // non-zero: the firing sound loops while firing
  float dragDivisor;         // of the sight's and the round's drag factor; <= 0 counts 1
  float muzzleSpeed;         // m/s
  float roundMass;           // kg
  float explosiveMass;       // kg, 0 for solid rounds
  float accuracy;            // percent
  float dragFactor;
  float shotInterval;        // s
  float blastRadius;         // m, explosive rounds
  float timeOfFlightFactor;
  int32_t classId;           // run time: Gunround
  int32_t groupId;           // run time: "BulletGroup"
  char firingEffectName[WEAPON_NAME_SIZE];
  char firingSoundName[WEAPON_NAME_SIZE];
  int32_t firingEffectId;    // run time
  int32_t firingSoundId;     // run time
  int16_t soundValue;        // run time: the sound manager's value for the firing sound
  int16_t flashLight;        // non-zero: the muzzle flash lights its surroundings
  float flashColour[3];
  float flashRange;          // m, no light unless positive
  float flashTime;           // s
  char tracerTextureName[WEAPON_NAME_SIZE];
  TracerBatchClass* tracerBatch;  // run time, null for none
  float tracerHalfWidth;     // m at the eye
  float tracerWidthGrowth;   // per metre of distance
  float tracerStreakLength;  // s of flight
  float tracerVisibleDistance;  // m
  float tracerStreakDistance;   // m
  char effectSection[WEAPON_NAME_SIZE];
  WeaponEffectsClass* effects;  // run time, null for none
  int32_t flags;             // GUN_FLAG_*
};

// Gunround's type list, in this order.
class GunroundTypeListClass {
 public:
  virtual int FindIndex(const char* name) = 0;
  virtual int GetType(int index, GunTypeRecord** out) = 0;
  virtual int FindType(const char* name, GunTypeRecord** out) = 0;
  virtual const char* GetListPath() = 0;
  virtual void Reload() = 0;
  // The ballistic table at the squared Mach number.
  virtual float GetDragValue(float machSquared) = 0;

 protected:
  ~GunroundTypeListClass() = default;
};

// ---- creation records --------------------------------------------------------------------------

// A missile or store (class Rocketunit, group "MissileGroup"). Made mounted on its carrier by
// the launcher; a network copy carries the launching player and the launcher's own id of it.
struct MissileCreationRecord {
  int32_t typeIndex;     // -1: resolved from the name
  int32_t typeNameSet;   // non-zero: typeName names the type
  char typeName[WEAPON_NAME_SIZE];
  int32_t modelId;       // -1: the type's model
  int32_t launcherId;    // the carrier to be, -1 none (the carrier itself is set on the mount)
  double position[3];    // world metres
  float angles[3];       // pitch, heading, roll
  float bodyVelocity[3]; // m/s, body axes
  int32_t playerId;      // the launching player's network id, 0 locally
  int32_t sourceId;      // the launching machine's id of the missile, -1 locally
};

// One round (class Gunround, group "BulletGroup").
struct BulletCreationRecord {
  int32_t gunTypeIndex;
  int32_t unused4;
  double position[3];       // the muzzle, world metres
  float shooterVelocity[3]; // world m/s (0 for a ground gun)
  float direction[3];       // world; normalised by the round
  int32_t tracer;           // 1 for a tracer
  int32_t shooterId;
};

// A spent case (class Artyround, group "ShellGroup").
struct ShellCaseCreationRecord {
  double position[3];  // world metres
  float direction[3];  // the ejection direction, a unit vector
  float velocity[3];   // world m/s
  float calibre;       // the gun type's case calibre
};

enum DecoyKind : int32_t { DECOY_FLARE = 0, DECOY_CHAFF = 1 };
// A flare or chaff (class Decoyunit).
struct DecoyCreationRecord {
  int32_t kind;        // DecoyKind; others make no countermeasure
  double position[3];  // world metres
  float velocity[3];   // world m/s
};

// A wreck or a crater (class Hulkunit, group "WreckGroup").
struct WreckCreationRecord {
  int32_t wreckType;    // 1-based WreckType section
  int32_t modelId;      // -1: a random variant of the type
  double position[3];   // world metres
  MatrixClass orientation;
};

// Missile impacts: the record of the world and the network message 11.
enum ImpactKind : int32_t {
  IMPACT_NONE = 0,
  IMPACT_GROUND = 1,
  IMPACT_WATER = 2,
  IMPACT_OBJECT = 3,
  IMPACT_AIR_BURST = 4,
};
constexpr int MISSILE_NETMSG_IMPACT = 11;

// ObjectInfoClass::GetState ids a missile answers (-1 for others).
enum MissileStateId : int {
  MISSILE_STATE_LAUNCHER = 0,
  MISSILE_STATE_TARGET = 1,
  MISSILE_STATE_GUIDANCE_TYPE = 2,
  MISSILE_STATE_RELEASED = 4,
  MISSILE_STATE_BOOSTING = 5,
  MISSILE_STATE_SUSTAINING = 6,
};
// ObjectInfoClass::GetObjectValue: the guidance block (WeaponGuidanceData).
constexpr int MISSILE_DATA_GUIDANCE = 3;

// Orders a missile sends its launcher (ObjectOrdersClass::GiveOrder, target -1, value 0).
enum MissileLaunchOrder : int {
  MISSILE_ORDER_GROUND_LAUNCHED = 5,
  MISSILE_ORDER_GROUND_ENDED = 6,
  MISSILE_ORDER_AIR_LAUNCHED = 36,
  MISSILE_ORDER_AIR_ENDED = 37,
};

// Incoming-missile warning states (ObjectOrdersClass::ChangeThreat, the missile's id and this).
enum MissileWarningState : int { MISSILE_WARNING_LAUNCH = 0, MISSILE_WARNING_NEAR = 1, MISSILE_WARNING_CLOSE = 2 };
