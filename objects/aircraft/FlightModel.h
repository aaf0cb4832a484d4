// What the flight model shares module-wide: the player's persistent flight values, the step
// context an aircraft hands its components and systems, the routines by which systems add mass
// and drag, and the step helpers of the moving parts.
#pragma once
#include <algorithm>
#include <cmath>

#include "FlightState.h"
#include "LookupTable1DClass.h"
#include "PositionClass.h"
#include "VectorClass.h"

struct ObjectStateBlock;

// The player's, kept across steps and aircraft.
struct PlayerFlightValues {
  float weaponReleaseTimer;  // s
  float heldAltitude;        // m, the autopilot's
  float easyRollRate;        // rad/s, ordered; 0: the list's
  float easyPitchGain;       // ordered
};
extern PlayerFlightValues g_PlayerFlight;

// The local flow at the component whose aerodynamics run; its systems read it.
struct ComponentFlowClass {
  VectorClass velocity;  // body axes, m/s
  VectorClass rates;     // pitch q, roll p, yaw r (body axes)
  float dynamicPressure;
  float alpha, beta;
  float forwardSpeed;
  float mach;
  float equivalentSpeed;
  float cosAlpha, sinAlpha;
};

// What an aircraft's step hands its pilot, its components and, through them, their systems: its
// flight-model level and the air at its altitude, filled once at the start of the step, and the
// flow at the component being computed. The components share the one flow in their order: one
// whose velocity has no angle of attack keeps the angle of the one before it.
struct AircraftStepContext {
  int level = 1;                               // 0 simplified, 1 normal, 2 full
  float inverseSpeedOfSound = 1.0f / 340.29f;  // s/m
  float densityRatioRoot = 1.0f;
  float trueAirspeedFactor = 1.0f;  // 1 / densityRatioRoot
  float airDensity = 1.225f;        // kg/m3
  float dt = 0.0f;                  // s, the step's
  ComponentFlowClass flow = {};
};

// The read side of an aircraft system (and of its pilot): the step context its component links
// it to when it is made. An unlinked system (a stand-in) reads the defaults.
class AircraftStepInput {
 public:
  // A system that holds systems of its own links them too.
  virtual void LinkStep(const AircraftStepContext* step) { m_Step = step; }

 protected:
  ~AircraftStepInput() = default;
  const AircraftStepContext* LinkedStep() const { return m_Step; }
  const AircraftStepContext& StepContext() const { return m_Step ? *m_Step : s_Unlinked; }
  const ComponentFlowClass& StepFlow() const { return StepContext().flow; }

 private:
  static const AircraftStepContext s_Unlinked;
  const AircraftStepContext* m_Step = nullptr;
};

// A table's value at x; a table without values (most of a component's coefficient tables) gives
// its default without the call, as Interpolate would.
inline float acftLookUp(const LookupTable1DClass& table, float x) {
  return table.GetValues() ? table.Interpolate(x) : table.m_Default;
}

// Mass at the centre of gravity (fuel tanks, crew).
void acftAddCentralMass(const AircraftStepContext& step, ObjectStateBlock* owner, int ignored, float mass);
// Mass at a body point (tanks, stations): at level 2 also inertia and a rolling moment.
void acftAddPointMass(const AircraftStepContext& step, ObjectStateBlock* owner, const VectorClass& point, float mass);
// The drag of an area at a body point along the airflow; with addToDragSum also counted in the
// flight control's drag sum. Answers the force.
VectorClass acftAddPointDrag(const AircraftStepContext& step, ObjectStateBlock* owner, const VectorClass& point,
                             float area, int addToDragSum);

class ModelClass;
// A point given in a model node's own axes, in world coordinates.
PositionClass acftNodeWorldPoint(ModelClass* model, int node, const VectorClass& offset);

// The current value moved toward the target by at most rate x dt.
float mathStepToward(float rate, float current, float target, float dt);

// A surface's travel: the range it may move in and its rate per second; above the dynamic
// pressure limit (when positive) the range, the step and the target shrink with limit / q.
struct SurfaceLimiterClass {
  float min, max, rate, pressureLimit;
};
// Inline: every control surface and flap takes a step of it each sub-step.
inline float acftLimitedStep(const SurfaceLimiterClass& l, float current, float target, float dt, float q) {
  float lo = l.min, hi = l.max, step = l.rate * dt;
  if (l.pressureLimit > 0.0f && q > l.pressureLimit) {
    const float k = l.pressureLimit / q;
    lo *= k;
    hi *= k;
    step *= k;
    target *= k;
  }
  target = std::clamp(target, lo, hi);
  if (std::fabs(target - current) <= step) return target;
  return current + (target > current ? step : -step);
}

// 2^-23: below it a command or a speed counts as none.
constexpr float ACFT_TINY = 1.1920929e-7f;
