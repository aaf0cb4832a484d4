// What the flight model of the aircraft being stepped shares module-wide: its flight-model
// level, the atmosphere at its altitude, the flow at the component being computed, the routines
// by which systems add mass and drag, and the step helpers of the moving parts. An aircraft
// sets these at the start of its own step, so every routine it calls reads its values.
#pragma once
#include <algorithm>
#include <cmath>

#include "FlightState.h"
#include "LookupTable1DClass.h"
#include "PositionClass.h"
#include "VectorClass.h"

struct ObjectStateBlock;

struct FlightModelWorld {
  int level;                  // 0 simplified, 1 normal, 2 full
  float inverseSpeedOfSound;  // s/m
  float densityRatioRoot;
  float trueAirspeedFactor;   // 1 / densityRatioRoot
  float airDensity;           // kg/m3
  float weaponReleaseTimer;   // s, the player's
  float heldAltitude;         // m, the player's autopilot
  float easyRollRate;         // rad/s, ordered; 0: the list's
  float easyPitchGain;        // ordered
  int stepCounter;
};
extern FlightModelWorld g_FlightModel;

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
extern ComponentFlowClass g_ComponentFlow;

// A table's value at x; a table without values (most of a component's coefficient tables) gives
// its default without the call, as Interpolate would.
inline float acftLookUp(const LookupTable1DClass& table, float x) {
  return table.GetValues() ? table.Interpolate(x) : table.m_Default;
}

// Mass at the centre of gravity (fuel tanks, crew).
void acftAddCentralMass(ObjectStateBlock* owner, int ignored, float mass);
// Mass at a body point (tanks, stations): at level 2 also inertia and a rolling moment.
void acftAddPointMass(ObjectStateBlock* owner, const VectorClass& point, float mass);
// The drag of an area at a body point along the airflow; with addToDragSum also counted in the
// flight control's drag sum. Answers the force.
VectorClass acftAddPointDrag(ObjectStateBlock* owner, const VectorClass& point, float area, int addToDragSum);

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
