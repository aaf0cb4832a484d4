/*
 * Adds trim and damping to the control inputs before the components run, then learns from the sums
 * they leave. ApplyDampers uses the trim and stall value kept by the last Step, so its corrections
 * rest on the step before. Step moves the lift, drag and thrust sums into the last-step fields and
 * zeroes them, so whatever adds to them must run between two calls of Step. Init comes first, and
 * UpdatePowerLimit needs the engines already in the flight state's table.
 */
#include "FlightControl.h"

#include <algorithm>
#include <cmath>

#include "FlightState.h"
#include "ObjectStateBlock.h"
#include "RigidBodyClass.h"
#include "systems/AircraftSystems.h"

void FlightControlClass::Init(ObjectStateBlock* owner, const FlightControlDataClass* data) {
  *this = FlightControlClass();
  m_Owner = owner;
  m_Data = data;
  m_StallSpeed = data ? data->stallSpeed : 0.0f;
}

void FlightControlClass::UpdatePowerLimit() {
  const AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  for (int i = 0; i < f->engines.count; ++i) {
    EngineClass* e = f->engines.engines[i];
    if (!e || !e->HasAfterburner()) continue;
    m_HasAfterburner = 1;
    // The limit can only fall from 1: dry maxima of 0.9 and 0.8 leave 0.8, whatever the order of
    // the engines.
    m_PowerLimit = std::min(m_PowerLimit, e->GetMaxDryThrottle());
  }
}

float FlightControlClass::GetMaxNormalThrottle() const { return m_HasAfterburner ? m_PowerLimit - 0.01f : 0.85f; }

int FlightControlClass::GetFlapSetting(int kind) const {
  if (!m_Data) return 0;
  if (kind == 1) return m_Data->flapSettingForTakeOff;
  if (kind == 2) return m_Data->flapSettingForCatapult;
  return m_Data->flapSettingForLanding;
}

void FlightControlClass::Step(int level, int isPlayer, int autopilot) {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f || !m_Data) return;
  const FlightControlDataClass& d = *m_Data;
  const float dt = m_Owner->frameTime;
  m_LastLift = m_LiftSum;
  m_LastDrag = m_DragSum;
  m_LastThrust = m_ThrustSum;
  m_LiftSum = m_DragSum = m_ThrustSum = 0.0f;

  // What throttle holds level flight: this step's throttle per newton times the drag.
  const float throttle = acftControl(f, 3);
  if (throttle > 0.1f && m_LastThrust > 1.0f) {
    // Throttle 0.8 giving 40000 N against 30000 N of drag makes the level throttle 0.6; a cruise
    // throttle of 0.65 then moves to 0.635, so one odd step barely shifts it.
    m_ThrottlePerThrust = throttle / m_LastThrust;
    m_LevelThrottle = m_ThrottlePerThrust > ACFT_TINY ? m_ThrottlePerThrust * m_LastDrag : 1.0f;
    m_CruiseThrottle = std::clamp(0.7f * m_CruiseThrottle + 0.3f * m_LevelThrottle, 0.0f, m_PowerLimit);
  }

  if (level == 0) {
    m_Trim = m_TrimTarget = 0.0f;
  } else {
    const float n = f->loadFactor;
    const bool aiLike = !isPlayer || autopilot;
    float limit = d.autoTrimLimit;
    bool skipLimit = false;
    if (f->stallValue <= 0.0f && f->wheelsOnGround == 0 && (f->systemFlags & SYSFLAG_PITCH_HELD)) {
      bool steady;
      if (aiLike) {
        steady = std::fabs(n - 1.0f) < 0.05f;
        if (steady && m_Owner->damageState < DAMAGE_HEAVY && f->airspeed < d.cruiseSpeed) {
          limit = std::min(0.8f, d.autoTrimLimit);
          skipLimit = true;
        }
      } else {
        steady = std::fabs(n - 1.0f) < 1.0f;
      }
      const bool inRange = !isPlayer || level < 2 ||
                           (f->mach <= d.autoTrimMaxMach && f->airspeed > d.stallSpeed && f->airspeed < d.maxSpeedSeaLevel);
      const float m = m_PitchMomentSum;
      if (inRange && steady && std::fabs(m) > ACFT_TINY) {
        const float c0 = acftControl(f, 0);
        // The pitch input that would turn the surfaces' moment m into m + last - first, taking
        // moment as proportional to input: input -0.2 with m 1000, first 500 and last 0 gives
        // -0.1. A refused value leaves the old target standing.
        const float u = -((m_FirstMoment - m - m_LastMoment) / m) * c0;
        if (c0 * m < 0.0f && std::fabs(u) < limit) m_TrimTarget = u;
      }
    }
    // At 0.1 per second a new target of 0.05 takes half a second to reach, so the trim never
    // jumps.
    m_Trim = mathStepToward(0.1f, m_Trim, m_TrimTarget, dt);
    if (!skipLimit) {
      m_Trim = std::clamp(m_Trim, -d.autoTrimLimit, d.autoTrimLimit);
      m_TrimTarget = std::clamp(m_TrimTarget, -d.autoTrimLimit, d.autoTrimLimit);
    }
  }

  // The lift slope is learnt from unstalled flight.
  if (f->alpha > 0.01f && m_LastLift > 0.0f && f->stallValue <= 0.0f) {
    const float slope = m_LastLift / f->alpha;
    m_LiftPerAlpha = m_LiftPerAlpha < 0.0f ? 0.3f * slope + 0.7f * m_LiftPerAlpha : slope;
  }
  // Kept for ApplyDampers, which fades the damping by it in the next step.
  m_KeptStall = f->stallValue;
  m_FirstMoment = m_PitchMomentSum = m_LastMoment = 0.0f;
  const RigidBodyClass* body = m_Owner->body;
  // Stall speed grows with the root of the mass: 1.44 times the empty mass gives 1.2 times the
  // speed.
  m_StallSpeed = d.stallSpeed * std::sqrt(std::max(0.0f, body ? body->mass : 0.0f) * d.inverseEmptyMass);
}

void FlightControlClass::ApplyDampers(int level) {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f || !m_Data || level == 0 || !f->controls || f->controlCount < 4) return;
  const FlightControlDataClass& d = *m_Data;
  float* c = f->controls;
  const VectorClass& w = m_Owner->body->angularVelocity;
  if (f->wheelsOnGround == 0 && m_Owner->damageState < DAMAGE_DISABLED && !(f->flags & FLIGHT_PILOT_KILLED) &&
      m_KeptStall < 1.0f && !(f->departure & DEPART_DIRECTION)) {
    // Only the full level fades damping as the stall deepens. Above Mach 0.8 the gain also drops
    // with the square of Mach + 0.2, to a quarter at Mach 1.8.
    float t = level == 1 ? 1.0f : 1.0f - m_KeptStall;
    const float m = f->mach + 0.2f;
    if (m > 1.0f) t /= m * m;
    const float L = d.damperLimit;
    auto limited = [L](float v) { return std::clamp(v, -L, L); };
    c[0] += m_Trim + limited(t * d.pitchDamper * w.x);
    float roll;
    if (level >= 2) {
      const float p = w.y, input = c[1];
      // Damping eases off when the stick asks for the roll already under way: input 0.25 halves it
      // and 0.5 or more ends it, so a commanded roll is not resisted.
      float e = 1.0f;
      if (p < 0.0f && input < 0.0f) e = input < -0.5f ? 0.0f : 2.0f * input + 1.0f;
      if (p > 0.0f && input > 0.0f) e = input > 0.5f ? 0.0f : 1.0f - 2.0f * input;
      roll = -(t * p * e * d.rollDamper);
    } else {
      roll = -0.5f * w.y;
    }
    c[1] += limited(roll);
    if (level >= 2) c[2] += limited(t * (d.sideslipDamper * f->beta + d.yawDamper * w.z));
  }
  // Runs even when damping was skipped, so the components get inputs within range.
  for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i], -1.0f, 1.0f);
  c[3] = std::clamp(c[3], 0.0f, 1.0f);
}
