// The aircraft's flight state: the record every component and system of an aircraft reaches
// through the object's shared state block, with its flag words. The aircraft clears it when it
// is initialised; the step resets the per-step sums before the components run.
#pragma once
#include <cstdint>

#include "ObjectStateBlock.h"
#include "interfaces/aircraft.h"

class EngineClass;
class FlightControlClass;
struct AircraftTypeClass;
struct AircraftCommandState;

// The flight flag word. Bits 0x01 to 0x40 and 0x4000000 belong to the weapon stations and guns.
enum FlightFlagBits : uint32_t {
  FLIGHT_RELEASE_HELD = 0x01,
  FLIGHT_RIPPLE_PENDING = 0x02,
  FLIGHT_DROP_TANKS = 0x04,
  FLIGHT_DROP_TANKS_RELEASE = 0x08,
  FLIGHT_FIXED_GUNS = 0x10,
  FLIGHT_WEAPONS_SAFE = 0x20,
  FLIGHT_JETTISON = 0x40,
  FLIGHT_WARNING = 0x80,
  FLIGHT_FLAPS_1 = 0x100,
  FLIGHT_FLAPS_2 = 0x200,
  FLIGHT_AIRBRAKE = 0x400,
  FLIGHT_GEAR_DOWN = 0x800,
  FLIGHT_HOOK_DOWN = 0x1000,
  FLIGHT_NAV_LIGHTS = 0x2000,
  FLIGHT_LIGHTS_STEADY = 0x4000,  // also lights a switched-off light
  FLIGHT_WHEEL_BRAKES = 0x8000,   // also holds the aircraft on its host
  FLIGHT_GROUND_CONTACT = 0x10000,
  FLIGHT_HAS_HOST = 0x20000,
  FLIGHT_ON_HOST = 0x40000,
  FLIGHT_STRUCTURE_DAMAGED = 0x100000,
  FLIGHT_SHUT_DOWN = 0x200000,
  FLIGHT_ON_GROUND = 0x400000,
  FLIGHT_AIRBORNE = 0x800000,
  FLIGHT_ENGINE_RAN = 0x1000000,  // also "an engine is present"
  FLIGHT_PILOT_KILLED = 0x2000000,
  FLIGHT_BOMB_BAY = 0x4000000,
  FLIGHT_RETRACT_GEAR = 0x8000000,  // air start: the gear goes up at once
  FLIGHT_AUTOPILOT = 0x10000000,
  FLIGHT_NEAR_GROUND = 0x20000000,
};

// The systems' own bits, which the flight flag word has no room for. Step bits are cleared
// before every component step.
enum SystemFlagBits : uint32_t {
  SYSFLAG_CONTROLS_DAMAGED = 0x1,
  SYSFLAG_PITCH_SURFACE = 0x2,     // step: a surface on the pitch channel ran
  SYSFLAG_YAW_SURFACE = 0x4,       // step: a surface on the yaw channel ran
  SYSFLAG_PITCH_HELD = 0x8,        // step: no pitch surface moved by 0.05 or more
  SYSFLAG_GEAR_IN_TRANSIT = 0x10,  // step: a gear is between up and down
  SYSFLAG_HOLDING = 0x20,          // the gear holds the aircraft in place
  SYSFLAG_GEAR_GONE = 0x40,
  SYSFLAG_START_COMPRESSED = 0x80,  // the gear's shocks start half compressed
  SYSFLAG_FULL_TABLES = 0x100,      // the surfaces use their full model at every level
  SYSFLAG_CAMERA = 0x200,           // an EO camera is fitted
  SYSFLAG_DESIGNATOR = 0x400,       // a laser designator is fitted
  SYSFLAG_STEP_BITS = SYSFLAG_PITCH_SURFACE | SYSFLAG_YAW_SURFACE | SYSFLAG_PITCH_HELD | SYSFLAG_GEAR_IN_TRANSIT,
};

// The departure and spin state.
enum DepartureBits : uint32_t {
  DEPART_SIDE_A = 0x01,
  DEPART_SIDE_B = 0x02,
  DEPART_DEVELOPED = 0x04,
  DEPART_MAY_DEPART = 0x10,
  DEPART_RECOVERING = 0x20,
  DEPART_PILOT_OPPOSES = 0x40,
  DEPART_OPPOSE_COPY = 0x80,
  DEPART_AI_CLEAR = 0x100,
  DEPART_DIRECTION = DEPART_SIDE_A | DEPART_SIDE_B,
};

// The aircraft's sound slots, one per sound of its type that its systems keep playing.
enum AircraftSoundSlot : int {
  ACFT_SLOT_ENGINE = 0,
  ACFT_SLOT_AFTERBURNER,
  ACFT_SLOT_DAMAGED_ENGINE,
  ACFT_SLOT_GEAR,
  ACFT_SLOT_FLAPS,
  ACFT_SLOT_AIRBRAKE,
  ACFT_SLOT_COUNT
};

constexpr int ACFT_ENGINE_SLOTS = 16;

struct EngineTableClass {
  int32_t count;
  EngineClass* engines[ACFT_ENGINE_SLOTS];
};

struct AircraftFlightState {
  float inverseFrameTime;
  float altitude;           // m
  float mach;
  float dynamicPressure;    // Pa
  float loadFactor;         // g
  float alpha;              // rad
  float beta;               // rad
  float heightAboveGround;  // m
  float airspeed;           // equivalent airspeed, m/s
  float forwardSpeed;       // m/s
  float turnRate;           // rad/s
  float turnProduct;
  float work[2];
  float cosAlpha, sinAlpha;
  float wingIncidence;      // rad
  int16_t activeTankGroup;
  int16_t tanksFed;         // tanks of the active group that held fuel this step
  float fuelQuantity;       // kg, summed by the tanks each step
  float internalFuel;       // kg, the internal tanks' part of it
  float stepValue;          // the per-step force sum over the mass of the last step
  float stepForceSum;
  float fuelFlow;           // kg/s, summed by the engines each step
  float fuelDraw;           // kg each tank of the active group gives this step
  float inletTemperature;   // degrees C
  float inletValue;
  float stallFlag;          // 1 below the type's Mach limit
  float stallValue;         // 0 unstalled .. 1 stalled, raised by the lifting components
  uint32_t departure;       // DepartureBits
  float departureAmount;
  float* controls;          // one value per player control
  int32_t controlCount;
  uint8_t loadout[AIRCRAFT_LOADOUT_SIZE];
  EngineTableClass engines;
  int16_t wheelsOnGround;
  int16_t wheelsOnWater;
  int16_t lastWheelsOnGround;
  int16_t afterburnerStage;  // the largest stage of this step
  uint32_t flags;            // FlightFlagBits
  uint32_t systemFlags;      // SystemFlagBits
  uint32_t stepFlags;
  uint32_t weaponWord;
  float engineSoundPitch;
  int32_t engineSoundVolume;
  float blipValue, blipTimer;
  float reserveFuel;         // kg
  FlightControlClass* flightControl;
  const AircraftTypeClass* type;
  // The pilot's selections (gun groups, stations, ripple) and the selected station, 0..31 or -1;
  // null on a stand-in without an aircraft.
  AircraftCommandState* commands;
  int16_t* selectedStation;
  // The countermeasures the dispensers hold, added up each step.
  int16_t chaffTotal, flareTotal;
  int16_t chaffCount, flareCount;  // being summed this step
  // Set by the animation commands, read and cleared by the animated parts.
  int32_t animationTriggers[10];
  // The collision points in the ground this step: their body points times depth, and the depths.
  VectorClass contactSum;
  float depthSum;
};

inline AircraftFlightState* acftFlightState(ObjectStateBlock* owner) {
  return owner ? static_cast<AircraftFlightState*>(owner->flightState) : nullptr;
}

// A control input of the aircraft, 0 outside its controls.
inline float acftControl(const AircraftFlightState* f, int index) {
  return f && f->controls && index >= 0 && index < f->controlCount ? f->controls[index] : 0.0f;
}
