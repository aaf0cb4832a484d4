// The AI pilot's small fake aircraft: a rigid body, a flight state and a control block, a type
// record with its AI data and a creator record giving the skill. Tests set what they need.
#pragma once
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "ObjectStateBlock.h"
#include "RigidBodyClass.h"
#include "ai/AircraftAIClass.h"

namespace aitest {

// Radians per degree, so the 70 degree roll limit below is stored as about 1.22.
constexpr float kFakeDeg = 0.017453292f;

class SkillData final : public ObjectCreatorDataClass {
 public:
  // Read afresh on each GetDataValue call; tests set it before Init.
  int skill = 2;
  float GetThinkPeriod() override { return 4.0f; }
  int GetDataValue() override { return skill; }
};

// The owner's parts the pilot reads and writes.
struct FakeAircraft {
  RigidBodyClass body;
  ObjectStateBlock state{};
  AircraftFlightState flight{};
  FlightControlClass control;
  FlightControlDataClass controlData{};
  AircraftTypeClass type;
  // Backs flight.controls, so whatever is written through the flight state shows here and in the
  // accessors below.
  float controls[16] = {};
  SkillData data;
  // Declared last, so it is destroyed first, while the parts it was given still exist.
  AircraftAIClass ai;

  explicit FakeAircraft(bool airborne = true, double height = 2000) {
    // These pointers lead to this object's own members, so a copy would still point into the
    // original; keep each instance in place.
    state.body = &body;
    state.flightState = &flight;
    state.frameTime = 1.0f / 60.0f;
    state.creatorData = &data;
    flight.controls = controls;
    flight.controlCount = 16;
    flight.flightControl = &control;
    flight.type = &type;
    flight.flags = airborne ? FLIGHT_AIRBORNE : FLIGHT_ON_GROUND;
    flight.heightAboveGround = static_cast<float>(height);
    // The height also goes into heightAboveGround, which puts the ground at zero; a test that
    // moves the body must set that field itself.
    body.position = {1000, 2000, height};
    body.SetAngles({0.0f, 0.5f, 0.0f});
    body.SetVelocity({0, 150, 0});
    controlData.stallSpeed = 60;
    controlData.cruiseSpeed = 200;
    controlData.climbSpeed = 160;
    controlData.cornerSpeed = 150;
    controlData.maxSpeedSeaLevel = 300;
    controlData.maxG = 9;
    controlData.landingSpeedFactor = 1.2f;
    control.m_Data = &controlData;
    control.m_Owner = &state;
    // Repeats controlData.stallSpeed by hand; change the two together.
    control.m_StallSpeed = 60;
    control.m_CruiseThrottle = 0.6f;
    AIDataClass& a = type.ai;
    a.elevatorDeltaPitch = 1.5f;
    a.elevatorPitchRate = 1.0f;
    a.aileronDeltaRoll = 1.0f;
    a.rollForHeading = 2.0f;
    a.rollForHeadingRate = 0.5f;
    a.maxRollForHeading = 70 * kFakeDeg;
    a.maxPitchForAltitude = 25 * kFakeDeg;
    a.minPitchForAltitude = -20 * kFakeDeg;
    a.throttleDeltaSpeed = 0.02f;
    a.throttleVelocity = 0.05f;
    a.maxAlpha = 15 * kFakeDeg;
    a.takeOffRotationAngle = 9 * kFakeDeg;
    a.minSkill = 0;
    a.maxSkill = 4;
    // Every record gets the same values, so the result does not depend on which one is used.
    for (DogfightDataClass& d : type.dogfight) {
      d.safeAltitude = 300;
      d.maxRudderForManeuver = 1;
      d.maxPitchInput = 1;
    }
  }
  // Kept apart from the constructor so that tests can change skill, flags or type data first; null
  // means no flight. The parameter hides the flight member here.
  void Init(BaseObjectClass* flight = nullptr) { ai.Init(&state, flight); }
  float& Elevator() { return controls[0]; }
  float& Aileron() { return controls[1]; }
  float& Rudder() { return controls[2]; }
  float& Throttle() { return controls[3]; }
};

}  // namespace aitest
