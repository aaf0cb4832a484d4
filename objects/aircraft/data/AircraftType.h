// The records of an aircraft type as the data files give them: the type record, its damage
// components with their aerodynamic coefficients, and the system records of every system type.
// Positions are body positions (model position minus the type's centre of gravity), angles in
// radians, unless a field says otherwise. Ids and indices are -1 while unbound.
#pragma once
#include <cstdint>

#include "DamageData.h"
#include "DataReading.h"
#include "LookupTable1DClass.h"
#include "MaterialClass.h"
#include "MatrixClass.h"
#include "PlayerData.h"
#include "SensorRoutines.h"
#include "VectorClass.h"
#include "interfaces/aircraft.h"

// Size of the name buffers in these records, terminator included. The one exception is
// specificStationCode, which has its own length.
constexpr int ACFT_NAME = AIRCRAFT_NAME_SIZE;
// Also the row length of componentOrder and the size of the reader's table of section names.
// Entries beyond it are refused with a message.
constexpr int ACFT_MAX_COMPONENTS = 32;
// Further collision points in the file are ignored without a message.
constexpr int ACFT_MAX_COLLISION_POINTS = 8;
constexpr int ACFT_MAX_WHEELS = 8;
constexpr int ACFT_MAX_STATION_WEAPONS = 32;
constexpr int ACFT_SKILL_LEVELS = 5;
constexpr int ACFT_ATTACK_PROFILES = 4;

// ---- system types ("SystemType") --------------------------------------------------------------
enum AircraftSystemType : int {
  // The values are positions in kSystemTypeWords, and the reader stores the matched position as
  // the record's type. They also decide which struct a SystemDataClass pointer is cast to, so the
  // enum, the word list and the record types have to change together.
  SYS_CONTROL_SURFACE = 0,
  SYS_PROP_ENGINE = 1,
  SYS_JET_ENGINE = 2,
  SYS_ROCKET_ENGINE = 3,
  SYS_REACTION_CONTROL = 4,
  SYS_FIXED_GUN = 5,
  SYS_FLEXIBLE_GUN = 6,
  SYS_WEAPON_STATION = 7,
  SYS_HIGHLIFT_DEVICE = 8,
  SYS_AIRBRAKE = 9,
  SYS_LANDING_GEAR = 10,
  SYS_ARRESTER_HOOK = 11,
  SYS_LIGHT = 12,
  SYS_PILOT_COCKPIT = 13,
  SYS_NAVIGATOR_COCKPIT = 14,
  SYS_GUNNER_STATION = 15,
  SYS_FUEL_TANK = 16,
  SYS_FLIGHT_CONTROL = 17,
  SYS_PNEUMATIC = 18,
  SYS_HYDRAULIC = 19,
  SYS_ELECTRICAL = 20,
  SYS_FUEL_SYSTEM = 21,
  SYS_COOLING = 22,
  SYS_OIL = 23,
  SYS_ECM_JAMMER = 24,
  SYS_DECOY_DISPENSER = 25,
  SYS_LASER_DESIGNATOR = 26,
  SYS_EO_CAMERA = 27,
  SYS_ANIMATION = 28,
  // The number of system types and the length of the word list, not a type itself.
  SYS_TYPE_COUNT = 29,
};
extern const char* const kSystemTypeWords[SYS_TYPE_COUNT];

// ---- type flags --------------------------------------------------------------------------------
enum AircraftTypeFlags : uint32_t {
  TYPE_FIXED_GUN = 1u << 0,
  TYPE_INTERNAL_BAY_MANUAL_DOORS = 1u << 1,
  TYPE_CARRIER_BASED = 1u << 2,
  TYPE_HAS_RADIO = 1u << 3,
  TYPE_PROP_BLIP_SWITCH = 1u << 4,
  TYPE_AIRBRAKE = 1u << 16,
  TYPE_LANDING_GEAR = 1u << 17,
  TYPE_RETRACTABLE_GEAR = 1u << 18,
  TYPE_MANUAL_FLAPS = 1u << 19,
  TYPE_ARRESTER_HOOK = 1u << 20,
  TYPE_RETRACTABLE_HOOK = 1u << 21,
  TYPE_LIGHT = 1u << 22,
  TYPE_FLASHING_LIGHT = 1u << 23,
  TYPE_GEAR_BRAKES = 1u << 24,
  TYPE_AFTERBURNER = 1u << 25,
  // Tells a pitch of 0 given in the file apart from a missing key. Without this flag the reader
  // has not set groundPitch.
  TYPE_GROUND_PITCH_GIVEN = 1u << 28,
};

// ---- components -------------------------------------------------------------------------------
enum StallDataFlags : uint32_t { STALL_OWN_LIFT = 0x1, STALL_OWN_DRAG = 0x2, STALL_OWN_XAC_SHIFT = 0x4 };

// Lift, drag and moment behaviour past the linear range for one lifting surface, with a mirrored
// set for negative angles. The struct has no initialisers of its own, so it must be created with
// {} or (), as the reader does, for the flags to start clear.
struct StallDataClass {
  float alphaStall, alphaMax, alphaDepart;  // radians, rising
  // At most alphaStall. It is taken from alphaDepart lowered by the hysteresis share, so it can
  // lie well below the angle at which the stall begins.
  float recoveryAngle;
  float liftIncrement;                      // (CLmax - CL0) x S
  // The four angles above reflected about the angle of zero lift, not about 0. A cambered surface
  // therefore stalls at a larger negative angle than positive one: 0.279 rad becomes -0.359 rad
  // for CL0 0.2 and CLa 5. With no lift slope they reflect about 0.
  float mirroredStall, mirroredMax, mirroredDepart, mirroredRecovery;
  // Chosen so that cl0 plus this value is the negative of cl0 plus liftIncrement, which makes the
  // peak lift equal on both sides.
  float mirroredLiftIncrement;
  float stallMoment;                        // x c x S
  float stallDrag;                          // x S
  // Drag over lift squared at the last point of the CDL table. It carries one over the area,
  // because both inputs are already scaled by it. It is 0 when there is no lift at that point.
  float dragDueToLiftFactor;
  // The component's own chord if its section gives one, otherwise the type's reference chord.
  float chord;
  // Uses a fixed coefficient of -0.03 times alphaMax, chord and area, so it does not follow a
  // StallMoment given in the file.
  float stallPitchTerm;
  uint32_t flags;                           // StallDataFlags: which tables are the component's own
  // Free a table only when its bit in flags is set. Otherwise the pointer leads to a table in
  // g_ListSettings that other components use as well.
  LookupTable1DClass* liftTable;            // own or the module's
  LookupTable1DClass* dragTable;
  LookupTable1DClass* xacShiftTable;
};

enum AeroTable : int {
  // These index ComponentAeroDataClass::tables. The suffix tells what the x axis is, Mach number
  // or angle of attack in radians. Cmad, Cyb, Cyp and Cyr have no entry because they have no
  // multiplier table.
  AERO_CD0_MACH = 0, AERO_CDL_ALPHA, AERO_CL0_MACH, AERO_CLA_MACH, AERO_CM0_ALPHA, AERO_CMQ_MACH,
  AERO_CLB_ALPHA, AERO_CLP_ALPHA, AERO_CLR_ALPHA, AERO_CNB_ALPHA, AERO_CNP_ALPHA, AERO_CNR_ALPHA,
  AERO_XAC_MACH, AERO_QR_ALPHA, AERO_TABLE_COUNT
};

// The coefficients are stored premultiplied by the reference sizes, so a force is simply the value
// times the dynamic pressure. A CD0 of 0.02 on an area of 30 is stored as 0.6. A change to the
// reference area, span or chord takes effect only when the data is read again.
struct ComponentAeroDataClass {
  float cd0 = 0, cdl = 0, cl0 = 0, cla = 0;  // x S
  float cm0 = 0, cmq = 0, cmad = 0;          // cm0 x c x S; cmq, cmad x c x c x S / 2
  float cyb = 0, cyp = 0, cyr = 0;           // x S
  float clb = 0, clp = 0, clr = 0;           // clb x b x S; clp, clr x b x b x S / 2
  float cnb = 0, cnp = 0, cnr = 0;           // cnb x b x S; cnp, cnr x b x b x S / 2
  // Gates the rest of the lifting data: the Xac and Qr tables, Ymac, the downwash and the stall
  // model are read only when this is set.
  int16_t liftSurface = 0;
  // After reading, nonzero means that stall is not null; the reader resets it when the stall data
  // is refused.
  int16_t checkStall = 0;
  StallDataClass* stall = nullptr;           // owned; null without stall data
  // Created only if the file gives the table points. Both its axes hold radians, unlike the alpha
  // tables below, where only x is an angle.
  LookupTable1DClass* downwash = nullptr;    // owned; null without
  float ymac = 0;
  // Indexed by AeroTable. The Xac entry has no coefficient to multiply and defaults to 0 for
  // lifting surfaces, while the others default to the neutral 1.
  LookupTable1DClass tables[AERO_TABLE_COUNT];  // multipliers of their coefficients
};

enum ComponentFlags : uint32_t {
  COMP_SHOW_FROM_COCKPIT = 0x1,
  COMP_VARIABLE_GEOMETRY = 0x2,
  COMP_AERO_COEFFICIENTS = 0x4,
  COMP_VORTEX_EMITTER = 0x8,
  // Set only together with COMP_AERO_COEFFICIENTS, as the key is not looked at for a component
  // without them.
  COMP_MOVING_SURFACE = 0x10,
  // The reader sets this only when COMP_VORTEX_EMITTER is clear, because both use vortexPosition.
  COMP_SHOW_CONTRAIL = 0x20,
  COMP_VORTEX_NODE_OFFSET = 0x40,
  // Read for lifting surfaces only.
  COMP_VARIABLE_INCIDENCE = 0x80,
};

// One node of the aircraft's damage tree. Parents and supports are given by section name in the
// file and resolved to indices into AircraftTypeClass::components once the components have been
// read. Its index is -1 when the section was missing; such an entry holds no data and stays
// outside the tree.
struct AircraftComponentDataClass : ComponentDataClass {
  uint32_t flags = 0;                       // ComponentFlags
  // For a child this is a share of the empty mass: 0.1 of 5000 kg gives 500 kg. The root adds the
  // same number as plain kilograms, so 0.1 adds only 0.1 kg.
  float massFraction = 0.0f;                // as read
  char supportName[ACFT_NAME] = {};
  // Into the type's components. Stays -1 when no support is named or the name matches no other
  // component.
  int16_t supportIndex = -1;
  char destroyedNodeName[ACFT_NAME] = {};
  int32_t destroyedNodeId = -1;
  ComponentAeroDataClass* aero = nullptr;   // owned
  // The file's ID counts from 1, so this is one less. A moving surface without an ID also ends up
  // at -1, so check before indexing.
  int16_t controlSystemIndex = -1;          // into systems; -1 when not a moving surface
  int16_t collisionPointCount = 0;
  VectorClass collisionPoints[ACFT_MAX_COLLISION_POINTS] = {};
  char vortexEmitterName[ACFT_NAME] = {};
  VectorClass vortexPosition = {0, 0, 0};   // also the contrail position
  VectorClass vortexNodePosition = {0, 0, 0};
  int32_t vortexEmitterId = -1;
  float vortexG = 0.0f;
  // Defaults to 2.5 times the type's own g limit, so a component without a value of its own fails
  // well beyond what the aircraft is flown to.
  float maxG = 0.0f;
};

// ---- system records ------------------------------------------------------------------------------
// Each begins with the shared SystemDataClass; `type` is the AircraftSystemType.

struct ControlSurfaceDataClass : SystemDataClass {
  int32_t controlIndex = -1;
  uint32_t flags = 0;               // SurfaceFlags
  // For a range of -10 to 25 degrees these hold -0.4 and 1, and largestDeflection holds 0.436 rad.
  // Multiply by it to get the angle back.
  float minDeflection = 0, maxDeflection = 0;  // normalised by the largest absolute deflection
  float controlRate = 1;
  float lockoutSpeed = -1;
  float maxControlPressure = -1;
  float sideForce = 0, drag = 0, lift = 0, pitchMoment = 0, rollMoment = 0, yawMoment = 0;
  LookupTable1DClass pitchTable, rollTable, yawTable;
  float gearDownMin = 0, gearDownMax = 0;
  float gearDownRate = 0;
  float gearDownRatio = 0;
  float largestDeflection = 0;      // radians
  int16_t rotationAxis = 0;
  char nodeName[ACFT_NAME] = {};
  int32_t animationIndex = -1;
  int32_t nodeId = -1;
  int32_t secondaryControlIndex = -1;
  float secondaryInputFactor = 1;
};
// Shared by plain control surfaces and high-lift devices, which store both groups in the one
// inherited flags word. The high-lift bits start at 16 to stay clear of the surface bits, so new
// ones must not overlap either group.
enum SurfaceFlags : uint32_t {
  SURFACE_MOVING = 0x1,
  SURFACE_GEAR_DOWN_SETTING = 0x2,
  SURFACE_REVERSED_MODEL = 0x4,
  HIGHLIFT_FULL_ON_GROUND = 1u << 16,
  HIGHLIFT_SMOOTH = 1u << 17,
  HIGHLIFT_LOCAL_VALUE = 1u << 19,
  HIGHLIFT_SET_INCIDENCE = 1u << 20,
};
// The two manual methods are treated apart when the stall limits are summed: their gain counts
// only for the limit with high-lift devices out, while the automatic ones raise the clean limit
// too.
enum HighLiftMethod : int16_t {
  HIGHLIFT_MANUAL = 0,
  HIGHLIFT_MANUAL_WITH_BLOWBACK = 1,
  HIGHLIFT_AUTOMATIC_SPEED = 2,
  HIGHLIFT_AUTOMATIC_MACH = 3,
  HIGHLIFT_AUTOMATIC_G = 4,
  HIGHLIFT_AUTOMATIC_ALPHA = 5,
  HIGHLIFT_AUTOMATIC_LOAD = 6,
};

struct HighLiftDeviceDataClass : ControlSurfaceDataClass {
  int16_t method = HIGHLIFT_MANUAL;
  // The arrays below have four slots, so an index equal to the highest setting count is still
  // inside them.
  int16_t settingCount = 0;         // 0..3
  float sign = 1;
  float settingAngles[4] = {};      // normalised deflections
  float deployValues[4] = {};
  float retractValues[4] = {};
  // Added to the alphaMax of the component that carries the device, and only if that component has
  // a stall model. Gains of several devices on one component add up.
  float deltaStallAlpha = 0;        // radians
  float areaRatio = 1;
};

enum EngineFlags : uint32_t {
  ENGINE_FIRE_SUPPRESSION = 1u << 0,
  // Decides which thrust counts in the combat rating: wetThrust with the flag, dryThrust without.
  ENGINE_AFTERBURNER = 1u << 1,
  ENGINE_CONSTANT_SPEED = 1u << 2,
  ENGINE_THRUST_VECTORING = 1u << 3,
  ENGINE_THRUST_ALONG_Y = 1u << 4,
  ENGINE_REVERSE_PROP = 1u << 5,
  ENGINE_ROTATION_NEGATIVE = 1u << 6,
  ENGINE_ROTATION_POSITIVE = 1u << 7,
  ENGINE_BLIP_SWITCH = 1u << 9,
  ENGINE_NO_CONTRAIL = 1u << 12,
  ENGINE_EXHAUST_ON_VECTOR_ONLY = 1u << 13,
};

// The part propeller and jet engines share; a rocket engine reads none of it.
struct EngineDataClass : SystemDataClass {
  int32_t throttleControlIndex = -1;
  int32_t engineIndex = 0;
  uint32_t engineFlags = 0;
  float throttleMin = 0.01f, throttleMax = 1.0f;
  float throttleRate = 1;
  // Unit vector along +y, the same default axis as a fixed gun's aimDirection.
  VectorClass thrustDirection = {0, 1, 0};
  VectorClass thrustMomentArm = {0, 0, 0};
  LookupTable1DClass altitudeTable;
  VectorClass thrustPosition = {0, 0, 0};
  VectorClass thrustAngles = {0, 0, 0};  // pitch, heading, roll
  float maxVectoredPitch = 0;
  float gasTempIdle = 420, gasTempSpan = 635, gasTempRate = 5;
  float oilPressIdle = 50, oilPressSpan = 30, oilPressRate = 0.5f;
  float overheatTemp = 750, damageTempDelta = 300;
  // The default is tied to lowOilPress: the two multiply to 400. Changing one default without the
  // other changes that product.
  float lowOilPress = 12, tempRisePerOilPress = 400.0f / 12.0f;
  float oilQuantity = 1, oilLossRate = 0, minOilQuantity = 0.1f;
  float exhaustEffectSize = 1;
  char exhaustEmitterName[ACFT_NAME] = {};
  int32_t exhaustEmitterId = -1;
  VectorClass exhaustPosition = {0, 0, 0};
  int32_t animationIndex = -1;
  float maxPowerAnimationTime = 1, minPowerAnimationTime = 1;
  int32_t vectorControlIndex = -1;
  int32_t vectorAnimationIndex = -1;
  float vectorMin = 0, vectorMax = 1;
  float vectorControlRate = 0;
  float minVectorInput = 0;
};

struct PropEngineDataClass : EngineDataClass {
  float staticThrust = 0;
  // The combat rating divides this by the corner speed to get a thrust comparable with a jet's.
  float seaLevelPower = 0;          // W
  float specificFuelConsumption = 0;
  float minFuelFlow = 0;
  float propDiameter = 2;           // m
  float momentOfInertia = 1;
  LookupTable1DClass efficiencyTable;
  char spinnerNodeName[ACFT_NAME] = {}, staticPropNodeName[ACFT_NAME] = {}, slowPropNodeName[ACFT_NAME] = {},
       fastPropNodeName[ACFT_NAME] = {}, damagedPropNodeName[ACFT_NAME] = {};
  int32_t spinnerNodeId = -1, staticPropNodeId = -1, slowPropNodeId = -1, fastPropNodeId = -1,
          damagedPropNodeId = -1;
  float slowPropSpeed = 0, fastPropSpeed = 0;  // rad/s
  float maxManifoldPressure = 100, minManifoldPressure = 30;
  int16_t bladeCount = 1;
  float idlePropSpeed = 0, maxPropSpeed = 0, inverseMaxPropSpeed = 0;  // rad/s
  float bladeAngleStep = 0;
  float pFactor = 1;
  float bestEfficiency = 0;
  float torqueFactor = 0.1f;
  VectorClass fireEffectPosition = {0, 0, 0};
  float blipThreshold = 0.5f;
  VectorClass hubOffset = {0, 0, 0};  // measured at binding
  int16_t hubOffsetSet = 0;
};

// Positions in JetEngineDataClass::settings. JET_FULL_AB is last, so a settingCount of 4 simply
// leaves it out for an engine without an afterburner.
enum JetPowerSetting : int { JET_IDLE = 0, JET_CRUISE, JET_MIL, JET_MAX, JET_FULL_AB, JET_SETTING_COUNT };
struct JetPowerSettingClass {
  float throttle, rpm, nozzle, inverseThrottleStep;
};

struct JetEngineDataClass : EngineDataClass {
  // Only one of the two enters the combat rating, picked by ENGINE_AFTERBURNER.
  float dryThrust = 0, wetThrust = 0;  // N
  LookupTable1DClass wetMachTable, dryMachTable;
  int32_t nozzleAnimationIndex = -1;
  JetPowerSettingClass settings[JET_SETTING_COUNT] = {};
  int16_t settingCount = 4;            // 5 with an afterburner
  int16_t afterburnerStages = 1;
  float inverseAfterburnerSpan = 0;
  float inverseStageCount = 0;
  float inverseMilitaryThrottle = 0;
  float throttleScale = 0;
  float afterburnerEffectSize = 1;
  char afterburnerNodeName[ACFT_NAME] = {};
  int32_t afterburnerNodeId = -1;
  char afterburnerEmitterName[ACFT_NAME] = {};
  int32_t afterburnerEmitterId = -1;
  float maxAfterburnerAltitude = 0;
  float fuelConsumptionMach0 = 0, fuelConsumptionMach1 = 0;
  float afterburnerConsumptionRatio = 0;
  float minFuelFlow = 0;
  float maxInletTemperature = 120;
  float turbineAngularMomentum = 0;
};

// Adds nothing to the shared engine part, whose fields keep the defaults given above.
struct RocketEngineDataClass : EngineDataClass {};

struct ReactionControlDataClass : SystemDataClass {
  int32_t controlIndex = -1;
  float throttleMin = 0, throttleMax = 1;
  float throttleRate = 10;
  VectorClass thrust = {0, 0, 0};
  VectorClass moment = {0, 0, 0};
  VectorClass thrustPosition = {0, 0, 0};
  VectorClass thrustAngles = {0, 0, 0};
  int32_t reverseInput = 0;
  char exhaustEmitterName[ACFT_NAME] = {};
  int32_t exhaustEmitterId = -1;
  int32_t vectorControlIndex = -1;
  float minVectorInput = 0;
};

enum AirbrakeFlags : uint32_t {
  AIRBRAKE_CLOSE_WITH_FLAPS = 0x1,
  AIRBRAKE_CLOSE_WITH_GEAR = 0x2,
  AIRBRAKE_DEPLOY_ON_GEAR = 0x4,
  AIRBRAKE_DEPLOY_WITH_FLAPS = 1u << 21,
};
struct AirbrakeDataClass : SystemDataClass {
  float deployRate = 1, retractRate = 1;
  float maxDeflection = 0;
  float dragArea = 0;
  // The largest finite float, so a comparison with a real speed never reaches the limit unless the
  // file sets one.
  float maxDeploySpeed = 3.4028235e38f;
  char nodeName[ACFT_NAME] = {}, insideNodeName[ACFT_NAME] = {};
  int32_t nodeId = -1, insideNodeId = -1;
  int32_t animationIndex = -1;
  uint32_t flags = 0;
};

enum LandingGearFlags : uint32_t {
  GEAR_RETRACTABLE = 1u << 0,
  GEAR_HIDE_NODE = 1u << 1,
  GEAR_SKID = 1u << 2,
  GEAR_NO_CONTACT = 1u << 3,
  GEAR_CASTORING = 1u << 4,
  GEAR_STEERABLE = 1u << 5,
  GEAR_LOCKING = 1u << 6,
  GEAR_BRAKES = 1u << 7,
  GEAR_SHOCK_Y = 1u << 8,
  GEAR_SHOCK_Z = 1u << 9,
  GEAR_WHEEL_AXIS_Y = 1u << 10,
  GEAR_WHEEL_AXIS_Z = 1u << 11,
  GEAR_REVERSE_WHEEL = 1u << 16,
  GEAR_REVERSE_SHOCK = 1u << 17,
  GEAR_COMPRESS_ON_RETRACT = 1u << 18,
  GEAR_DIFFERENTIAL_BRAKES = 1u << 19,
  GEAR_HIDE_WHEEL_ONLY = 1u << 20,
};
struct LandingGearDataClass : SystemDataClass {
  float deployRate = 1;
  float maxDeflection = 0;
  float dragArea = 0;
  char nodeName[ACFT_NAME] = {}, insideNodeName[ACFT_NAME] = {};
  int32_t nodeId = -1, insideNodeId = -1;
  int32_t animationIndex = -1;
  float maxDeploySpeed = 0;
  char wheelNodeNames[ACFT_MAX_WHEELS][ACFT_NAME] = {};
  int32_t wheelCount = 0;
  // The list spells out eight entries. If ACFT_MAX_WHEELS grows, the added elements start at 0,
  // which looks like a valid node id, so extend the list with it.
  int32_t wheelNodeIds[ACFT_MAX_WHEELS] = {-1, -1, -1, -1, -1, -1, -1, -1};
  char castoringNodeName[ACFT_NAME] = {};
  int32_t castoringNodeId = -1;
  VectorClass contactPoint = {0, 0, 0};
  // Measured on the model at binding.
  VectorClass deployedCentre = {0, 0, 0};
  VectorClass retractedCentre = {0, 0, 0};
  MatrixClass wheelOrientation = MatrixClass::Identity();
  VectorClass shockDeployedPosition = {0, 0, 0};
  float rollingRadius = 0.1f;
  // Kept as the reciprocal of rollingRadius (0.1 and 10 by default). Code that changes one must
  // update the other.
  float inverseRollingRadius = 10.0f;
  float maxSteeringAngle = 0;
  float brakingCoefficient = 0.75f;
  float rollingCoefficient = 0.05f;
  float inverseSteeringSpeed = 0;
  int32_t steeringControlIndex = -1;
  float steeringMin = -1, steeringMax = 1;
  float steeringRate = 1;
  float loadLimit = 6;
  float maxSpeed = 0;
  char shockNodeName[ACFT_NAME] = {};
  int32_t shockNodeId = -1;
  int32_t shockAnimationIndex = -1;
  float shockStroke = 0.1f;
  // Reciprocal of shockStroke, with the same rule as the rolling radius.
  float inverseStroke = 10;
  float springConstant = 0;
  float dampingConstant = 0;
  uint32_t flags = 0;
};

struct ArresterHookDataClass : SystemDataClass {
  float deployRate = 1;
  float maxDeflection = 0;
  char nodeName[ACFT_NAME] = {};
  int32_t animationIndex = -1;
  int32_t nodeId = -1;
  int32_t retractable = 0;
  float armLength = 1;
  VectorClass attachmentPosition = {0, 0, 0};
};

struct FuelTankDataClass : SystemDataClass {
  float capacity = 0;
  int16_t tankIndex = 0;
  int16_t internal = 1;
  int16_t selfHealing = 0;
  int16_t fireSuppression = 0;
};

enum LightFlags : uint32_t { LIGHT_CAN_FLASH = 0x1, LIGHT_LANDING = 0x2, LIGHT_MOVING = 0x4 };
struct LightDataClass : SystemDataClass {
  float colour[3] = {};
  VectorClass sourceOffset = {0, 0, 0};
  float brightness = 0;
  float sourceRange = 0;
  float flashTime = 0;
  uint32_t flags = 0;
  char nodeName[ACFT_NAME] = {};
  int32_t nodeId = -1;
  VectorClass nodePosition = {0, 0, 0};  // in node axes, a moving light's, set at binding
};

struct AnimationDataClass : SystemDataClass {
  int32_t animationIndex = -1;
  int32_t controlIndex = -1;
  float rate = 1;
  float initialPosition = 0;
};

struct CrewSeatDataClass : SystemDataClass {
  int16_t seatIndex = 0;
  int16_t showPilot = 1;
  char pilotModelName[ACFT_NAME] = {};
  int32_t pilotModelId = -1;
  VectorClass eyePosition = {0, 0, 0};
  char seatModelName[ACFT_NAME] = {};
  int32_t seatModelId = -1;
  VectorClass seatPosition = {0, 0, 0};
  char canopyNodeName[ACFT_NAME] = {};
  int32_t canopyNodeId = -1;
  int32_t canopyAnimationIndex = -1;
  char headNodeName[ACFT_NAME] = {};
  int32_t headNodeId = -1;
  int32_t pitchAnimationIndex = -1, rollAnimationIndex = -1, yawAnimationIndex = -1;
  float crewMass = 80;
};

// Extends the crew seat with gun aiming, so code handling seats can treat a gunner's place through
// the CrewSeatDataClass part.
struct GunnerStationDataClass : CrewSeatDataClass {
  int32_t gunnerId = 1;
  char bodyNodeName[ACFT_NAME] = {};
  int32_t bodyNodeId = -1;
  char pitchNodeName[ACFT_NAME] = {}, yawNodeName[ACFT_NAME] = {};
  int32_t pitchNodeId = -1, yawNodeId = -1;
  float gunRange = 0;
  float pitchRate = 0;
  float maxPitch = 0, minPitch = 0, defaultPitch = 0;
  int32_t yawLimited = 0;
  float yawRate = 0;
  float maxYaw = 0, minYaw = 0, defaultYaw = 0;
  int32_t fireChance = 100;
  float fireTime = 1;
  float aimOffset = 0;
};

enum FixedGunFlags : uint32_t { GUN_EJECT_SHELLS = 0x1, GUN_SYNCHRONIZED = 0x2, GUN_ALLOW_UNJAM = 0x4 };
struct FixedGunDataClass : SystemDataClass {
  int32_t gunGroup = 0;
  // Copied into the published gun list together with the ammunition, so missions know the gun by
  // name before gunTypeIndex and gunType are bound.
  char gunTypeName[ACFT_NAME] = {};
  int32_t gunTypeIndex = -1;
  const void* gunType = nullptr;   // the bullet module's record, set at binding
  VectorClass muzzlePosition = {0, 0, 0};
  VectorClass aimDirection = {0, 1, 0};
  int32_t controlIndex = -1;
  VectorClass lightPosition = {0, 0, 0};
  // Rounds loaded, published as cartridges. Reloads are a separate number that neither the
  // published list nor the combat rating takes into account.
  int16_t ammunition = 0;
  int16_t reloads = 0;
  int16_t tracerLoading = 6;
  uint32_t flags = 0;
  VectorClass ejectPosition = {0, 0, 0};
  VectorClass ejectVelocity = {0, 0, 0};
  int32_t portAnimationIndex = -1, fireAnimationIndex = -1, reloadAnimationIndex = -1;
  float reloadTime = 0;
  float portAnimationTime = 1;
};

// Unlike fixed guns, these do not appear in the type's published gun list, and each adds a flat
// 0.5 to the rating's gun sum whatever its ammunition.
struct FlexibleGunDataClass : SystemDataClass {
  char gunTypeName[ACFT_NAME] = {};
  int32_t gunTypeIndex = -1;
  const void* gunType = nullptr;
  VectorClass muzzlePosition = {0, 0, 0};
  VectorClass muzzleOffset = {0, 0, 0};      // from the pitch pivot, set at binding
  VectorClass pitchPivotOffset = {0, 0, 0};
  VectorClass yawPivotPosition = {0, 0, 0};
  int32_t gunnerId = 1;
  int16_t ammunition = 0;
  int16_t reloads = 0;
  int16_t tracerLoading = 6;
  int16_t burstAmount = 0;
  float reloadTime = 0;
};

enum StationType : int16_t { STATION_EXTERNAL = 0, STATION_SEMI_RECESSED = 1, STATION_INTERNAL = 2 };
enum StationFlags : uint32_t {
  STATION_AUTOMATIC_DOORS = 1u << 1,
  STATION_NO_JETTISON_TANK = 1u << 3,
  STATION_MOVING_PYLON = 1u << 4,
  // Two bits, one of them STATION_MOVING_PYLON. A plain nonzero test is also true for a pylon that
  // only moves, so compare the masked value with the full constant to recognise a rotating one.
  STATION_ROTATING_PYLON = (1u << 4) | (1u << 5),
  STATION_OFFSET_REFERENCE = 1u << 6,
  STATION_RACK_OUTSIDE_ONLY = 1u << 8,
  STATION_RACK_INSIDE_ONLY = 1u << 9,
};
// publishStations masks the station's flags with the side constants and copies the result as it
// is. If either pair drifted apart, the rack sides would be lost or swapped, hence the check at
// compile time.
static_assert(uint32_t(STATION_RACK_OUTSIDE_ONLY) == uint32_t(STATION_SIDE_LEFT_ONLY) &&
                  uint32_t(STATION_RACK_INSIDE_ONLY) == uint32_t(STATION_SIDE_RIGHT_ONLY),
              "missions read the rack-side flags as they are stored");
// Weapon classes of "AllowedWeaponClass": bit n is word n of kWeaponClassWords.
extern const char* const kWeaponClassWords[32];
// Bit numbers, not masks: shift before testing. WEAPON_FT is 23, so its mask is 1u << 23, or
// 0x00800000. The numbers have to follow the order of kWeaponClassWords.
enum WeaponClassBit : int { WEAPON_ARM = 10, WEAPON_IRM = 12, WEAPON_SAHM = 13, WEAPON_AHM = 14, WEAPON_FT = 23 };

struct WeaponStationDataClass : SystemDataClass {
  // Published as flightStation, while groupIndex below is published as stationNumber. Keep the two
  // apart when matching a mission's stations to these records.
  int16_t stationIndex = 0;
  int16_t groupIndex = -1;
  int16_t stationType = STATION_EXTERNAL;
  // Published as the station's capacity. weaponPositions has ACFT_MAX_STATION_WEAPONS slots, so a
  // larger count must not be used to index it.
  int16_t weaponCount = 1;
  uint32_t flags = 0;
  VectorClass attachmentPosition = {0, 0, 0};
  VectorClass attachmentAngles = {0, 0, 0};
  float missileRollAngle = 0;
  VectorClass ejectVelocity = {0, 0, 0};
  // Mask over the weapon class bits. A value equal to the tank bit alone marks a pure tank
  // station, which the combat rating skips.
  uint32_t allowedClasses = 0;
  // Starts with each bit set, so a station without a given standard excludes none.
  uint32_t attachmentStandards = 0xFFFFFFFFu;
  float loadLimit = 0;
  char nodeName[ACFT_NAME] = {};
  int32_t nodeId = -1;
  float pylonMass = 0, pylonDragArea = 0;
  char railNodeName[ACFT_NAME] = {};
  int32_t railNodeId = -1;
  float railMass = 0, railHeight = 0;
  // Shorter fixed length than the shared constant implies nothing about the published field, so
  // copies are bounded by the size of the destination.
  char specificStationCode[16] = {};
  // A tank is offered to missions only when this name is set and allowedClasses also has the tank
  // bit.
  char fuelTankName[ACFT_NAME] = {};
  char fuelTankNodeName[ACFT_NAME] = {};
  int32_t offsetReferenceNodeId = -1;
  VectorClass weaponPositions[ACFT_MAX_STATION_WEAPONS] = {};
  int32_t bombBayAnimationIndex = -1;
  float bombBayOpenTime = 0, bombBayCloseTime = 0;
  float diameterLimit = 0, lengthLimit = 0;
};

enum JammerKind : int32_t { JAMMER_NOISE = 0, JAMMER_DECEPTIVE = 1, JAMMER_DUAL_MODE = 2 };
struct EcmJammerDataClass : SystemDataClass {
  int32_t kind = JAMMER_NOISE;
  float strength = 0;
  float minFrequency = 0, maxFrequency = 0;
};

struct DecoyDispenserDataClass : SystemDataClass {
  VectorClass ejectPosition = {0, 0, 0};
  VectorClass ejectVelocity = {0, 0, 0};
  int16_t flares = 0;
  int16_t chaff = 0;
};

struct SensorSystemDataClass : SystemDataClass {
  CameraDataClass camera = {};
};

// ---- sounds -----------------------------------------------------------------------------------------
// One order for the fifteen sounds: the module's ids, a type's names and its ids all follow it.
enum AircraftSoundKind : int {
  SOUND_BREATHING = 0,
  SOUND_WIND,
  SOUND_STALL,
  SOUND_ENGINE,
  SOUND_AFTERBURNER,
  SOUND_DAMAGED_ENGINE,
  SOUND_GEAR,
  SOUND_FLAPS,
  SOUND_AIRBRAKES,
  SOUND_LANDING,
  SOUND_GUN_JAM,
  SOUND_GUN_RELOAD,
  SOUND_GUN_OUT_OF_AMMO,
  SOUND_GUN_UNJAM,
  SOUND_GUN_UNJAM_FAIL,
  SOUND_KIND_COUNT
};
extern const char* const kSoundNameKeys[SOUND_KIND_COUNT];

struct AircraftSoundDataClass {
  char names[SOUND_KIND_COUNT][ACFT_NAME];
  int32_t ids[SOUND_KIND_COUNT];
  // Squared so that a squared distance can be compared without a root: a range of 2000 m is held
  // as 4,000,000.
  float audibleRangeSquared;         // m2, of the engine and gun sounds
  VectorClass engineSoundPosition;
};

struct WindSoundDataClass {
  float minSpeed, minFrequency, minFrequencySpeed, maxFrequency, maxFrequencySpeed;
  float minVolume, minVolumeSpeed, maxVolume, maxVolumeSpeed;
};

// ---- AI data --------------------------------------------------------------------------------------
struct AIDataClass {
  float aileronDeltaRoll, aileronRollRate, elevatorDeltaPitch, elevatorPitchRate;
  float throttleDeltaSpeed, throttleVelocity, deltaSpeedForAfterburner, deltaSpeedForAirbrakes;
  float pitchForThrottle, maxPitchForAltitude, minPitchForAltitude, pitchForAltitude;
  float pitchForVerticalVelocity, rollForHeading, rollForHeadingRate, minRollHeading, maxRollForHeading;
  float pitchForRoll, maxAlpha, maxRollCombat, maxRollFormation, maxPitchCombat;
  float formationRollForPosition, formationRollForVelocity;
  float rollForGunAttack, rollForGunAttackRate, rudderForGunAttack;
  float rudderForHeading, rudderForYawRate, rudderForSideslip;
  float takeOffRotationAngle;
  float maxAlphaAllHighLift;
  float landingPitchForSpeed, landingThrottleForAltitude, landingThrottleForVerticalSpeed;
  int16_t minSkill, maxSkill;
};

struct DogfightDataClass {
  float safeAltitude;
  // Cosines of angles, to compare with the dot product of two unit vectors. A larger value means a
  // narrower cone: 60 degrees is 0.5 and 30 degrees is 0.866.
  float lookoutCosine, defensiveCosine;
  int16_t chanceDefensiveTurn, chanceBreakTurn, chanceHardTurn, chanceTurnDirection, chanceContinue,
      chanceUseVertical, fightWithoutAmmo, chanceCheckNewTarget;
  // Squared ranges, so compare them with squared distances: 800 m is held as 640,000.
  float maxRocketRangeSquared, maxCannonRangeSquared, optimalCannonRangeSquared, minCannonRangeSquared;
  float cannonFireCosine, rearIrMissileFireCosine, allAspectIrMissileFireCosine, radarMissileFireCosine;
  float maxPitchInput, maxRollForGunAttack, shortBurst, longBurst;
  float maxRudderForGunAttack, maxRudderForManeuver;
  int16_t missileDetectChance;
};

struct AttackProfileDataClass {
  // Ranges in this record are squared but heights are not. A roll-in at 3000 m range and 1500 m
  // height holds 9,000,000 and 1500.
  float rollInRangeSquared, rollInHeight;
  float pullOutRangeSquared, pullOutHeight;
  float releaseRangeSquared, releaseHeight;
  float secondPassRangeSquared, secondPassHeight;
  int16_t releaseCount;
  float releaseInterval;
  float rollInAngle;
  float aimPitchOffset;
  float aimSpread;
};

// ---- cockpit (the seat views) -------------------------------------------------------------------------
struct CockpitFileData;
// Holds owned raw pointers, so a plain copy would leave two owners of the same data. It lives
// inside AircraftTypeClass, which cannot be copied.
struct AircraftCockpitDataClass {
  CockpitFileData* file = nullptr;     // owned: instruments, gunsights, weapon ids (cockpit/CockpitData.h)
  int32_t loaded = 0;                  // 1 while the cockpit graphics are loaded
  CockpitSeatViewClass* seats = nullptr;  // owned
  int32_t seatCount = 0;
  // The weapon panel: "HUDMode" (bit n allows HUD mode n) and the ripple tables.
  uint16_t hudModes = 0;
  int32_t rippleQuantity[16] = {};
  int32_t rippleInterval[16] = {};  // ms
};

// ---- the type record ------------------------------------------------------------------------------------
enum ComponentOrderTable : int {
  // Each value selects a row of AircraftTypeClass::componentOrder, so ORDER_TABLE_COUNT has to
  // stay last.
  ORDER_Y_ASCENDING = 0, ORDER_X_DESCENDING, ORDER_X_ASCENDING, ORDER_Y_DESCENDING, ORDER_Z_DESCENDING,
  ORDER_Z_ASCENDING, ORDER_TABLE_COUNT
};

// Everything known about one aircraft type. The base part is what missions see, including the
// station and gun lists filled from the system records after reading. acftReadAircraftData fills
// the data; the ids and node numbers marked -1 wait for binding.
struct AircraftTypeClass : AircraftTypeInfo {
  AircraftTypeClass();
  // The type owns its component block and cockpit data through raw pointers, so a member-wise copy
  // would free them twice.
  AircraftTypeClass(const AircraftTypeClass&) = delete;
  AircraftTypeClass& operator=(const AircraftTypeClass&) = delete;
  ~AircraftTypeClass();

  int32_t bound = 0;                   // 1 once bound to the running flight
  float emptyMass = 1;                 // kg, at least 1
  // The file's inertia divided by the empty mass, so multiply by a mass to get an inertia: 50,000
  // at 5000 kg is held as 10.
  VectorClass inertiaPerMass = {0, 0, 0};
  VectorClass cgPosition = {0, 0, 0};  // model axes
  float referenceSpan = 0;
  // Allocated with new[], so it has to be released with delete[]. It is null when the type has no
  // components.
  AircraftComponentDataClass* components = nullptr;  // owned block
  // Includes entries whose section was missing. Loops over the tree must skip those with an index
  // below 0.
  int32_t componentCount = 0;
  int16_t componentOrder[ORDER_TABLE_COUNT][ACFT_MAX_COMPONENTS] = {};
  uint32_t typeFlags = 0;              // AircraftTypeFlags
  int16_t gearContactCount = 0;
  int16_t gunnerCount = 0;
  int16_t highestStationId = 0;
  int16_t highestGunGroup = 0;
  int16_t highestFuelTankId = 0;
  // With a count of 0 the default landing speed is raised to 1.1 times the stall speed. With
  // exactly 1, positive landing, take-off and catapult settings are changed to 2.
  int16_t flapSettingCount = 0;
  // Empty mass plus totalFuel, over the empty mass. Weapons are not included.
  float fullLoadMassRatio = 1;
  float maxFirstFlapDeploy = 0;
  float maxSecondFlapDeploy = 0;
  float maxGearDeploySpeed = 0;
  float groundHeight = 0;              // of the centre of gravity standing on the gear
  float groundPitch = 0;               // radians
  // A quarter turn works as "no limit yet": components with a stall model lower both by taking
  // minimums. The full value includes manual high-lift devices, the clean one only automatic
  // devices.
  float cleanMaxAlpha = 1.5707964f, fullMaxAlpha = 1.5707964f;  // radians
  float totalFuel = 0;
  int16_t cockpitPositionSet = 0;      // 1 from the first seat, 2 from a seat marked for it
  VectorClass cockpitPosition = {0, 0, 0};
  AircraftCockpitDataClass cockpit;
  AircraftSoundDataClass sound = {};
  AIDataClass ai = {};
  DogfightDataClass dogfight[ACFT_SKILL_LEVELS] = {};
  AttackProfileDataClass attack[ACFT_ATTACK_PROFILES] = {};
};

// Frees one system record of any type.
void acftDeleteSystemRecord(SystemDataClass* record);
