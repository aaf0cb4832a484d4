// Jet, propeller and rocket engines, their thrust-vectoring nozzles and the reaction-control
// thrusters: throttle, thrust, fuel flow and the moments they put on the aircraft, their gauges,
// effects, nodes and sounds.
#include <algorithm>
#include <cmath>

#include "AircraftModule.h"
#include "AircraftSystems.h"
#include "FlightControl.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "interfaces/gfx.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"

namespace {

constexpr float kPi = 3.14159265f;

int isPlayer(const ObjectStateBlock* owner) { return (owner->status & STATUS_PLAYER) != 0; }

// An index outside the animation table is ignored, so callers may hand over a record's index
// unchecked.
void setAnimation(ObjectStateBlock* owner, int index, float position) {
  if (index < 0 || index >= OBJECT_MAX_ANIMATIONS) return;
  owner->animationFlags[index] = 1;
  owner->animationPositions[index] = position;
}

// An emitter placed at a world point and pointed along a world direction.
void runEmitter(int* handle, int emitterId, const PositionClass& at, const VectorClass& direction, float size) {
  PTSInterface* pts = g_ObjWorld.pts;
  // With no particle interface or a negative emitter id the handle falls to -1, so the next real
  // call does not carry on with the old emitter.
  if (!pts || emitterId < 0) {
    *handle = -1;
    return;
  }
  ParticleEffectParams p = {};
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
  VectorClass angles{0, 0, 0};
  // The particle call takes its orientation as three angles, so the direction vector is converted
  // first.
  fvecSetAnglesFromDirection(&angles, &direction);
  p.direction[0] = angles.x;
  p.direction[1] = angles.y;
  p.direction[2] = angles.z;
  p.size = size;
  pts->ptsUpdateEmitter(handle, emitterId, &p, 0.0f);
}

// Unlike runEmitter, this leaves the handle as it was when no effect can be started.
void startEffect(int* handle, int effectId, const PositionClass& at) {
  PTSInterface* pts = g_ObjWorld.pts;
  if (!pts || effectId < 0) return;
  ParticleEffectParams p = {};
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
  p.size = 1.0f;
  pts->ptsCreateEffect(handle, effectId, &p, 0.0f);
}

}  // namespace

// ---- thrust vectoring -------------------------------------------------------------------------

ThrustVectorClass::ThrustVectorClass(const EngineDataClass* record)
    : m_Record(record),
      m_Direction(record->thrustDirection),
      m_Arm(record->thrustMomentArm),
      m_ExhaustPosition(record->exhaustPosition),
      m_NozzleAngle(record->thrustAngles.x),
      m_Cos(std::cos(record->thrustAngles.x)),
      m_Sin(std::sin(record->thrustAngles.x)) {}

// Slews the deflection toward the clamped control at the record's rate. A control index outside
// the aircraft's controls leaves the nozzle where it is, and the trigonometry in SetDeflection is
// redone only when the deflection has changed.
void ThrustVectorClass::Update(const AircraftFlightState* f, float dt) {
  const EngineDataClass* r = m_Record;
  const int index = r->vectorControlIndex;
  if (index < 0 || index >= f->controlCount) return;
  const float target = std::clamp(f->controls[index], r->vectorMin, r->vectorMax);
  const float next = mathStepToward(r->vectorControlRate, m_Deflection, target, dt);
  if (next != m_Deflection) SetDeflection(next);
}

// Sets the nozzle at once, without the rate limit of Update. Deflection 0 is the record's base
// pitch and 1 its maximum vectored pitch: with base 0 and maximum 1.5, a deflection of 0.5 gives
// 0.75 radians. Direction, arm and exhaust position all derive from that angle and must change
// together, or force, moment and effects would disagree.
void ThrustVectorClass::SetDeflection(float deflection) {
  const EngineDataClass* r = m_Record;
  m_Deflection = deflection;
  const float base = r->thrustAngles.x, heading = r->thrustAngles.y;
  m_NozzleAngle = base + (r->maxVectoredPitch - base) * m_Deflection;
  m_Cos = std::cos(m_NozzleAngle);
  m_Sin = std::sin(m_NozzleAngle);
  // A unit vector, with y forward and z up: heading 0 and angle 0 give (0, 1, 0), and a quarter
  // turn of the nozzle gives (0, 0, 1).
  m_Direction = {std::sin(heading) * m_Cos, std::cos(heading) * m_Cos, m_Sin};
  // Position cross direction is the moment of one unit of thrust; ApplyThrust only has to scale
  // it.
  m_Arm = fvecCrossByValue(r->thrustPosition, m_Direction);
  // The exhaust turns about the right axis through the thrust position.
  const VectorClass d = r->exhaustPosition - r->thrustPosition;
  // Only the turn away from the base angle is applied, because the record's exhaust position
  // already belongs to the base angle. An exhaust 2 behind the pivot, d = (0, -2, 0), ends 2 below
  // it after a quarter turn.
  const float turn = m_NozzleAngle - base, c = std::cos(turn), s = std::sin(turn);
  m_ExhaustPosition = r->thrustPosition + VectorClass{d.x, d.y * c - d.z * s, d.y * s + d.z * c};
}

// Turns a moment given in the nozzle's own axes into body axes by rotating it about x through the
// nozzle angle, then adds it to the body's running sum. The x part is unchanged by that rotation.
void ThrustVectorClass::AddMoment(RigidBodyClass* body, const VectorClass& m) const {
  body->bodyMoment.x += m.x;
  body->bodyMoment.y += m_Cos * m.y - m_Sin * m.z;
  body->bodyMoment.z += m_Sin * m.y + m_Cos * m.z;
}

// ---- the engine base ----------------------------------------------------------------------------

EngineClass::EngineClass(const EngineDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner),
      m_Engine(record),
      m_GasTemperature(record->gasTempIdle),
      m_OilLossRate(record->oilLossRate),
      m_OilQuantity(record->oilQuantity),
      m_OilPressure(record->oilPressIdle) {
  m_Fire.Init(owner, &g_GameObjectData.fire, 0);
  // Owned by the engine and deleted in its destructor. Elsewhere a null m_Vector means a fixed
  // nozzle, and the record's own direction, arm and exhaust position are used.
  if (record->engineFlags & ENGINE_THRUST_VECTORING) m_Vector = new ThrustVectorClass(record);
  AircraftFlightState* f = Flight();
  const int index = record->engineIndex;
  if (f && index >= 0 && index < ACFT_ENGINE_SLOTS) {
    f->engines.engines[index] = this;
    // The count is the highest used index plus one, not the number of engines, and the destructor
    // does not lower it. Anyone walking the slots must therefore expect null entries below the
    // count.
    if (f->engines.count < index + 1) f->engines.count = index + 1;
  }
}

EngineClass::~EngineClass() {
  delete m_Vector;
  AircraftFlightState* f = Flight();
  const int index = m_Engine->engineIndex;
  // The slot is cleared only while it still points here, so an engine that has since taken the
  // same index stays registered.
  if (f && index >= 0 && index < ACFT_ENGINE_SLOTS && f->engines.engines[index] == this) f->engines.engines[index] = nullptr;
}

void EngineClass::OnHit() {
  if (!(m_Engine->engineFlags & ENGINE_FIRE_SUPPRESSION)) m_Fire.OnArmorPiercingHit();
}

// Suppression is a matter of chance here, while in OnHit it blocks the fire call outright. A
// failed roll, or a missing fire record, lets the blast through to the fire.
void EngineClass::OnBlast() {
  const ObjectFireData* fire = m_Fire.fire;
  if ((m_Engine->engineFlags & ENGINE_FIRE_SUPPRESSION) && fire && rndPercentChance(fire->suppressionChance)) return;
  m_Fire.OnHighExplosiveHit();
}

void EngineClass::GetExhaustWorldPosition(PositionClass* out) {
  if (!out) return;
  const VectorClass& at = m_Vector ? m_Vector->m_ExhaustPosition : m_Engine->exhaustPosition;
  m_Owner->body->BodyToWorldPoint(*out, at);
}

// The result tells whether the engine is free of fire, not whether it stopped: 0 while it burns, 1
// otherwise, whatever the flag. Only a nonzero flag stops the engine.
int EngineClass::Shutdown(int flag) {
  if (flag) m_Running = 0;
  return m_Fire.burning ? 0 : 1;
}

// Scales thrust down by how far the aircraft is beyond its Mach, speed and ceiling limits; the
// cuts multiply. Without a flight control there are no limits and the thrust comes back unchanged.
float EngineClass::LimitThrust(float thrust) const {
  const AircraftFlightState* f = Flight();
  const FlightControlClass* fc = f ? f->flightControl : nullptr;
  if (!fc) return thrust;
  // Each limit alone may take all of it: two cut factors never multiply back into thrust.
  auto cut = [&](float excess, float rate) {
    if (excess > 0.0f) {
      const float k = 1.0f - rate * excess;
      thrust = k > 0.0f ? thrust * k : 0.0f;
    }
  };
  // The rates set how soon thrust is gone: 0.05 over the Mach limit halves it and 0.1 removes it,
  // as do 20 over the speed limit or 250 over the ceiling.
  cut(f->mach - fc->GetMachLimit(), 10.0f);
  cut(f->airspeed - fc->GetMaxSpeedSL(), 0.05f);
  // A ceiling of zero or less means that no ceiling applies.
  if (fc->GetCeiling() > 0.0f) cut(f->altitude - fc->GetCeiling(), 0.004f);
  return thrust;
}

// Adds force and moment to the body's sums, so several engines can act in one step. The damage
// scaling happens only here; m_LastThrust and the flight control's thrust sum keep the value from
// before it.
void EngineClass::ApplyThrust(float thrust) {
  const float t = thrust * (1.0f - 0.25f * m_DamageFraction);
  RigidBodyClass* body = m_Owner->body;
  const VectorClass& d = m_Vector ? m_Vector->m_Direction : m_Engine->thrustDirection;
  const VectorClass& arm = m_Vector ? m_Vector->m_Arm : m_Engine->thrustMomentArm;
  body->bodyForce = body->bodyForce + d * t;
  body->bodyMoment = body->bodyMoment + arm * t;
}

void EngineClass::MoveThrottle(float command, float dt) {
  const float target = std::clamp(command, m_Engine->throttleMin, m_Engine->throttleMax);
  // The result is clamped as well as the target, so a throttle that starts outside the record's
  // range is brought inside at once. A command of 0 therefore settles at throttleMin, which need
  // not be zero.
  m_Throttle = std::clamp(mathStepToward(m_Engine->throttleRate, m_Throttle, target, dt), m_Engine->throttleMin,
                          m_Engine->throttleMax);
}

void EngineClass::UpdateAnimation() {
  const EngineDataClass* r = m_Engine;
  if (r->animationIndex >= 0) {
    // The time for one cycle runs linearly from the minimum-power to the maximum-power value. A
    // zero or negative period holds the phase still instead of dividing by it.
    const float period = r->minPowerAnimationTime + (r->maxPowerAnimationTime - r->minPowerAnimationTime) * m_Throttle;
    if (period > 0.0f) {
      // A frame of 0.1 with a period of 0.5 advances the phase by 0.2. The wrap is a loop because
      // one long frame can span several cycles.
      m_AnimationPhase += m_Owner->frameTime / period;
      while (m_AnimationPhase > 1.0f) m_AnimationPhase -= 1.0f;
    }
    setAnimation(m_Owner, r->animationIndex, m_AnimationPhase);
  }
  // A nozzle on control 0 has its deflection mapped from -1..1 onto 0..1, so -0.5 shows as 0.25;
  // on other controls the deflection is used directly.
  if (m_Vector && r->vectorAnimationIndex >= 0)
    setAnimation(m_Owner, r->vectorAnimationIndex,
                 r->vectorControlIndex != 0 ? m_Vector->m_Deflection : (m_Vector->m_Deflection + 1.0f) * 0.5f);
}

// Returns 0 when the engine may show no effects, and then the position and direction are not
// filled in, so callers must test the result first. It reads the flight state unchecked; both
// Update methods return early when there is none.
int EngineClass::UpdateContrail(bool allowed, PositionClass* at, VectorClass* direction, bool* contrail) {
  *contrail = false;
  if ((m_Owner->status & STATUS_ON_FIRE) && !m_KeepEffects) {
    // A burning aircraft shows its own fire: the engine's effects stop.
    m_ContrailHandle = m_ExhaustHandle = -1;
    return 0;
  }
  const AircraftFlightState* f = Flight();
  GetExhaustWorldPosition(at);
  // This is the way the thrust pushes; callers negate it to point the exhaust.
  m_Owner->body->BodyToWorldVector(*direction, m_Vector ? m_Vector->m_Direction : m_Engine->thrustDirection);
  *contrail = allowed && m_Running && f->altitude > g_Jetbody.contrailAltitude && !m_Fire.burning &&
              !(m_Engine->engineFlags & ENGINE_NO_CONTRAIL);
  if (*contrail)
    runEmitter(&m_ContrailHandle, g_Jetbody.effectIds[EMITTER_CONTRAIL], *at, *direction, 1.0f);
  else
    m_ContrailHandle = -1;
  return 1;
}

// Works out where oil pressure and gas temperature should settle, then eases both toward it.
// Pressure comes first because the temperature target depends on this frame's pressure. The
// callers act on the temperature afterwards: an overheated jet catches fire and an overheated
// propeller engine seizes.
void EngineClass::UpdatePlayerGauges(float idleSpeed, float extraGas) {
  const EngineDataClass* r = m_Engine;
  const float dt = m_Owner->frameTime;
  float oil = GaugeTarget(r->oilPressIdle, r->oilPressSpan, m_EngineSpeed, idleSpeed);
  float gas = GaugeTarget(r->gasTempIdle, r->gasTempSpan, m_EngineSpeed, idleSpeed) + extraGas;
  const float d = m_DamageFraction;
  if (d > 0.0f) {
    oil *= d;
    gas += (1.0f - d) * r->damageTempDelta;
  }
  m_OilQuantity += m_OilLossRate * dt;
  // Below the minimum quantity the pressure target falls in proportion: half the minimum oil gives
  // half the pressure.
  if (m_OilQuantity < r->minOilQuantity && r->minOilQuantity > 0.0f) oil *= m_OilQuantity / r->minOilQuantity;
  m_OilPressure = Approach(m_OilPressure, oil, r->oilPressRate, dt);
  if (m_Running && m_OilPressure < r->lowOilPress) gas += (r->lowOilPress - m_OilPressure) * r->tempRisePerOilPress;
  if (m_Fire.burning) gas += r->damageTempDelta;
  m_GasTemperature = Approach(m_GasTemperature, gas, r->gasTempRate, dt);
}

// At or above idle speed the gauge climbs linearly from its idle reading. Below it the reading
// shrinks in proportion: idle reading 40, idle speed 50 and speed 25 give 20. An idle speed of 1
// or less yields 0 below idle, which also avoids dividing by zero. Propeller engines pass 0 and so
// stay on the linear part.
float EngineClass::GaugeTarget(float idle, float span, float s, float i) {
  if (s >= i) return idle + (s - i) * span;
  return i > 1.0f ? s * idle / i : 0.0f;
}

// The step grows with the gap, so the needle slows as it closes in. With rate 2 and dt 0.1, a gap
// of 5 moves by 1, and a gap of 100 moves by 2 because the gap counts as 10 at most. The lower
// bound of 0.01 lets it arrive instead of creeping forever.
float EngineClass::Approach(float value, float target, float rate, float dt) {
  const float gap = std::fabs(target - value);
  const float step = std::clamp(gap, 0.01f, 10.0f) * rate * dt;
  if (gap <= step) return target;
  return value + (target > value ? step : -step);
}

// ---- jet engines ----------------------------------------------------------------------------------

JetEngineClass::JetEngineClass(const JetEngineDataClass* record, ObjectStateBlock* owner)
    : EngineClass(record, owner), m_Record(record) {
  m_Nozzle = record->settings[JET_IDLE].nozzle;
}

// The throttle above which the afterburner range begins; without an afterburner the whole travel
// is dry.
float JetEngineClass::GetMaxDryThrottle() {
  return HasAfterburner() ? m_Record->settings[JET_MAX].throttle : 1.0f;
}

// Heat relative to idle gas temperature, 1 at idle, and ten times as much in any afterburner
// stage. A record without a positive idle temperature gives 0.
float JetEngineClass::GetHeatFactor() {
  const float idle = m_Record->gasTempIdle;
  const float heat = idle > 0.0f ? m_GasTemperature / idle : 0.0f;
  return m_Stage > 0 ? heat * 10.0f : heat;
}

void JetEngineClass::UpdateForces() {
  AircraftFlightState* f = Flight();
  if (!f) return;
  const JetEngineDataClass* r = m_Record;
  const float dt = m_Owner->frameTime;
  const int player = isPlayer(m_Owner);
  f->flags |= FLIGHT_ENGINE_RAN;
  const int input = r->throttleControlIndex;
  // The share of dry power in use. It stays 0 when the engine is stopped or its control does not
  // exist, and the step then ends below without thrust.
  float b = 0.0f;
  if (m_Running && input >= 0 && input < f->controlCount) {
    MoveThrottle(f->controls[input], dt);
    b = m_Throttle;
    if (HasAfterburner()) {
      const float dry = GetMaxDryThrottle();
      if ((!player || StepContext().level >= 2) && r->maxAfterburnerAltitude > 0.0f &&
          f->altitude > r->maxAfterburnerAltitude)
        b = std::min(b, dry);
      if (b < dry) {
        m_Stage = 0;
        // Stretches the dry part of the travel over the full dry power: with the dry limit at 0.8,
        // a throttle of 0.4 gives 0.5. The cap keeps it just short of the full power that the
        // afterburner branch sets.
        b = std::min(0.999f, b / dry);
      } else {
        const int n = r->afterburnerStages;
        m_Stage = 1;
        // Rounding up divides the travel above the dry limit into equal stages. With a limit of
        // 0.8, four stages and a throttle of 0.87, 0.07 / 0.2 * 4 = 1.4 gives stage 2.
        if (n >= 2) m_Stage = int16_t(std::clamp(int(std::ceil((b - dry) / (1.0f - dry) * n)), 1, n));
        b = 1.0f;
      }
    }
  } else if (!m_Running) {
    // A stopped engine winds its throttle down at the normal rate instead of dropping it at once.
    MoveThrottle(0.0f, dt);
    m_Stage = 0;
  }
  m_InletHot = f->mach > 1.0f && (player ? f->inletTemperature > r->maxInletTemperature : f->stallFlag < 1.0f);
  // Moved before the early return, so the nozzle follows its control even with the engine dead,
  // and before the thrust, so the force uses this step's direction.
  if (m_Vector) m_Vector->Update(f, dt);
  if (b <= 0.0f) {
    m_LastThrust = 0.0f;
    return;
  }

  float thrust = b * r->dryThrust;
  if (StepContext().level >= 2) {
    thrust *= r->dryMachTable.Interpolate(f->mach);
    // The spool's angular momentum turns the aircraft against its rates.
    const float h0 = r->turbineAngularMomentum;
    if (h0 > 0.0f) {
      const float s = (r->engineFlags & ENGINE_ROTATION_NEGATIVE) ? -1.0f : 1.0f, h = b * h0;
      const VectorClass& w = m_Owner->body->angularVelocity;
      // The gyroscopic moment of a spool turning about the y axis. It has no y part: a rate about
      // z gives a moment about x, and a rate about x gives one about z.
      const VectorClass m{s * h * w.z, 0.0f, -s * h * w.x};
      if (m_Vector)
        m_Vector->AddMoment(m_Owner->body, m);
      else
        m_Owner->body->bodyMoment = m_Owner->body->bodyMoment + m;
    }
  }
  const int n = r->afterburnerStages;
  if (m_Stage > 0 && n > 0) {
    const float wet = r->wetMachTable.Interpolate(f->mach) * r->wetThrust;
    // Partial stages lie evenly between full dry and full wet thrust: dry 10000, wet 16000 and
    // stage 1 of 4 give 11500. The last stage takes the wet value exactly.
    thrust = m_Stage == n ? wet : thrust + (wet - thrust) * float(m_Stage) / float(n);
  }
  thrust *= r->altitudeTable.Interpolate(f->altitude);
  const float limited = LimitThrust(thrust);
  m_LastThrust = limited;
  if (limited > 0.0f) {
    ApplyThrust(limited);
    if (f->flightControl) f->flightControl->m_ThrustSum += limited;
  }
  // Consumption per unit of thrust is a straight line through its Mach 0 and Mach 1 values and
  // continues beyond: 0.8 and 1.0 give 1.1 at Mach 1.5. It uses the thrust before LimitThrust, so
  // an engine held back by a speed limit still burns for its throttle setting.
  float flow = std::max(r->minFuelFlow,
                        (r->fuelConsumptionMach0 + (r->fuelConsumptionMach1 - r->fuelConsumptionMach0) * f->mach) * thrust);
  if (m_Stage > 0) {
    flow *= r->afterburnerConsumptionRatio;
    // With several engines the aircraft keeps the highest stage among them.
    if (f->afterburnerStage < m_Stage) f->afterburnerStage = m_Stage;
  }
  m_FuelFlow = flow;
  f->fuelFlow += flow;
}

// Finds the two neighbouring power settings around the throttle and interpolates engine speed and
// nozzle opening between them. The search takes the first setting that reaches the throttle, so it
// relies on the settings being in ascending order; JET_MAX remains when none up to JET_MIL does.
void JetEngineClass::UpdateThrottleSegment() {
  const JetEngineDataClass* r = m_Record;
  const JetPowerSettingClass* s = r->settings;
  if (m_Stage > 0 && r->settingCount > JET_FULL_AB) {
    m_Segment = JET_FULL_AB;
  } else {
    m_Segment = JET_MAX;
    for (int k = JET_IDLE; k <= JET_MIL; ++k)
      if (s[k].throttle >= m_Throttle) {
        m_Segment = int16_t(k);
        break;
      }
  }
  // Idle has no lower neighbour to interpolate from. A stopped engine reads zero speed only once
  // its throttle has wound down into this segment; until then its speed follows the throttle.
  if (m_Segment == JET_IDLE) {
    m_EngineSpeed = m_Running ? s[JET_IDLE].rpm : 0.0f;
    m_Nozzle = s[JET_IDLE].nozzle;
    return;
  }
  const JetPowerSettingClass& a = s[m_Segment - 1];
  const JetPowerSettingClass& b = s[m_Segment];
  // The inverse step belongs to the upper setting. Between throttles 0.2 and 0.8, with an inverse
  // step of 1 / 0.6, a throttle of 0.5 gives 0.5, halfway in both speed and nozzle.
  const float t = std::clamp((m_Throttle - a.throttle) * b.inverseThrottleStep, 0.0f, 1.0f);
  m_EngineSpeed = a.rpm + (b.rpm - a.rpm) * t;
  m_Nozzle = a.nozzle + (b.nozzle - a.nozzle) * t;
}

void JetEngineClass::Update() {
  AircraftFlightState* f = Flight();
  if (!f) return;
  const JetEngineDataClass* r = m_Record;
  const float dt = m_Owner->frameTime;
  const float idle = r->settings[JET_IDLE].rpm;
  if (isPlayer(m_Owner)) {
    if (f->fuelQuantity <= 0.0f) m_Running = 0;
    // Must precede the gauges, which read the engine speed set here.
    UpdateThrottleSegment();
    const float inlet = m_InletHot && f->inletTemperature > r->maxInletTemperature
                            ? f->inletTemperature - r->maxInletTemperature
                            : 0.0f;
    UpdatePlayerGauges(idle, inlet);
    if (m_GasTemperature > r->overheatTemp) m_Fire.burning = 1;
  } else {
    // Other aircraft get a temperature straight from the throttle, with no lag, oil or
    // overheating.
    m_GasTemperature = r->gasTempIdle + r->gasTempSpan * m_Throttle;
  }

  // Effects: contrail, fire, exhaust or afterburner plume.
  PositionClass at;
  VectorClass direction;
  bool contrail;
  if (UpdateContrail(true, &at, &direction, &contrail)) {
    if (m_Fire.burning) {
      PositionClass fireAt;
      m_Owner->body->BodyToWorldPoint(fireAt, m_Position);
      // Fire shares the exhaust's handle but burns at the engine's own position, not at the nozzle
      // exit.
      startEffect(&m_ExhaustHandle, g_Jetbody.effectIds[EFFECT_ENGINE_FIRE], fireAt);
    } else {
      int emitter = -1;
      float size = r->exhaustEffectSize;
      // A contrail replaces the dry exhaust, but an afterburner plume is shown alongside it.
      if (m_Running && m_Stage == 0 && !contrail) {
        const bool airborne = f->flags & FLIGHT_AIRBORNE;
        bool show = airborne;
        if (r->engineFlags & ENGINE_EXHAUST_ON_VECTOR_ONLY)
          show = (airborne || m_Segment > 1) && m_Vector && m_Vector->m_Deflection > r->minVectorInput;
        if (show) emitter = r->exhaustEmitterId;
      } else if (m_Running && m_Stage > 0 && r->afterburnerStages > 0) {
        emitter = r->afterburnerEmitterId;
        // The plume starts above half size and reaches full size at the last stage: stage 1 of 4
        // gives 0.625.
        size = (m_Stage * 0.5f / r->afterburnerStages + 0.5f) * r->afterburnerEffectSize;
      }
      if (emitter < 0) {
        m_ExhaustHandle = -1;
      } else {
        // Switching between exhaust and afterburner drops the handle, so the new emitter is not
        // run on the old one's handle.
        if (emitter != m_LastExhaustEffect) m_ExhaustHandle = -1;
        runEmitter(&m_ExhaustHandle, emitter, at, -direction, size);
      }
      m_LastExhaustEffect = emitter;
    }
  }
  if (m_Fire.burning) m_Fire.Update(dt);
}

void JetEngineClass::UpdateModel() {
  AircraftFlightState* f = Flight();
  const JetEngineDataClass* r = m_Record;
  if (f && m_Running) {
    const float idle = r->settings[JET_IDLE].rpm;
    if (!isPlayer(m_Owner)) {
      // Update does not set the speed for other aircraft, so idle stands in; where a nozzle is
      // animated, UpdateThrottleSegment then replaces it with the interpolated speed.
      m_EngineSpeed = idle;
      if (r->nozzleAnimationIndex >= 0) UpdateThrottleSegment();
    }
    if (m_Stage > 0) m_Owner->sounds[ACFT_SLOT_AFTERBURNER].state = SOUND_SLOT_PLAY;
    m_Owner->sounds[ACFT_SLOT_ENGINE].state = SOUND_SLOT_PLAY;
    f->engineSoundPitch = idle > 0.0f ? m_EngineSpeed / idle : 1.0f;
    f->engineSoundVolume = std::clamp(int(m_EngineSpeed * 100.0f), 0, 100);
    UpdateAnimation();
  }
  ModelClass* model = m_Owner->model;
  if (!model) return;
  // Done outside the running block so that the plume node is also hidden after the engine stops
  // and its stage returns to 0.
  if (r->afterburnerNodeId >= 0) model->SetNodeVisible(r->afterburnerNodeId, m_Stage > 0);
  if (r->nozzleAnimationIndex >= 0) setAnimation(m_Owner, r->nozzleAnimationIndex, std::clamp(m_Nozzle, 0.0f, 1.0f));
}

// ---- propeller engines -------------------------------------------------------------------------------

PropEngineClass::PropEngineClass(const PropEngineDataClass* record, ObjectStateBlock* owner)
    : EngineClass(record, owner), m_Record(record) {
  // Both angles start equal because UpdateModel limits each frame's turn against the last one.
  m_BladeAngle = m_LastBladeAngle = objRandomFloat(kPi);
  AircraftFlightState* f = Flight();
  if (f && (f->flags & FLIGHT_AIRBORNE)) {
    m_Running = 1;
    m_PropSpeed = record->idlePropSpeed;
  } else {
    m_Running = 0;
    m_Countdown = 5;
  }
}

VectorClass PropEngineClass::ThrustDirection() const {
  return m_Vector ? m_Vector->m_Direction : m_Record->thrustDirection;
}

void PropEngineClass::UpdateForces() {
  AircraftFlightState* f = Flight();
  if (!f) return;
  const PropEngineDataClass* r = m_Record;
  const float dt = m_Owner->frameTime;
  const int player = isPlayer(m_Owner);
  if (!m_Seized && !m_Struck) f->flags |= FLIGHT_ENGINE_RAN;
  // A starved, seized, struck or knocked-out propeller never starts again.
  if (!m_Running && !m_Seized && !m_Struck && !m_KnockedOut && f->fuelQuantity > 0.0f && m_Countdown > 0) {
    // From 5 the engine starts on the fourth step that passes these conditions, when the count
    // reaches 1. Setting it to 0 then bars any restart after a later stop.
    if (--m_Countdown <= 1) {
      m_Running = 1;
      m_Countdown = 0;
    }
  }
  if ((f->flags & FLIGHT_NEAR_GROUND) && m_Running && !objIsRemote(m_Owner->object) &&
      (!player || g_Jetbody.options.landing > 0))
    CheckGroundStrike();

  const int input = r->throttleControlIndex;
  float target = 0.0f;
  const float before = m_Throttle;
  if (m_Running && !m_Seized && !m_Struck && !m_Stopped && input >= 0 && input < f->controlCount) {
    float command = f->controls[input];
    if (StepContext().level >= 2 && (r->engineFlags & ENGINE_BLIP_SWITCH)) {
      // While either control holds the blip, the throttle command is 0 and the held time adds up.
      // On release the command is full throttle, whatever the throttle control says. UpdateModel
      // also silences the engine while blipValue is positive.
      if (acftControl(f, 15) > 0.0f || acftControl(f, 3) <= r->blipThreshold) {
        f->blipValue = 1.0f;
        m_BlipTimer += dt;
        command = 0.0f;
      } else {
        f->blipValue = 0.0f;
        command = 1.0f;
        // The cost of a long blip falls due on release: over 300 the engine burns at once, over
        // 120 the fire is treated as if hit by high explosive, and shorter holds do nothing.
        if (m_BlipTimer > 300.0f)
          m_Fire.burning = 1;
        else if (m_BlipTimer > 120.0f)
          m_Fire.OnHighExplosiveHit();
        m_BlipTimer = 0.0f;
      }
    }
    MoveThrottle(command, dt);
    // A constant-speed propeller takes its target from the throttle's movement, not its position.
    // With a maximum of 200 it seeks 200 while the throttle opens, 180 while it closes and 190
    // while it rests.
    if (r->engineFlags & ENGINE_CONSTANT_SPEED)
      target = m_Throttle > before ? r->maxPropSpeed : (m_Throttle < before ? 0.9f * r->maxPropSpeed : 0.95f * r->maxPropSpeed);
    else
      target = r->idlePropSpeed + m_Throttle * (r->maxPropSpeed - r->idlePropSpeed);
  } else if (m_Running && !m_Seized && !m_Struck && !m_Stopped) {
    target = 0.0f;
  } else if (m_Seized) {
    m_Throttle = 0.0f;
  } else {
    MoveThrottle(0.0f, dt);
  }
  if (m_Vector) m_Vector->Update(f, dt);

  const ComponentFlowClass& flow = StepFlow();
  const float a = r->altitudeTable.Interpolate(f->altitude);
  m_ManifoldPressure = a * (r->minManifoldPressure + (r->maxManifoldPressure - r->minManifoldPressure) * m_Throttle);
  const float power = a * m_Throttle * r->seaLevelPower;
  const float v = flow.forwardSpeed;
  // Thrust is power over forward speed: 300000 at speed 100 gives 3000. At speed 1 or below the
  // power itself is used, which avoids a division near zero; the static limit further down caps
  // the result.
  float thrust = v > 1.0f ? power / v : power;

  // Propeller speed toward its target.
  float w = m_PropSpeed;
  const float diff = target - w;
  float accel;
  // A constant-speed propeller is driven in proportion to the gap both ways. Others are driven
  // only when speeding up and slow down at a fixed rate.
  if (diff > 0.0f || (r->engineFlags & ENGINE_CONSTANT_SPEED)) {
    accel = r->seaLevelPower * diff / r->maxPropSpeed * 0.5f;
    if (r->momentOfInertia * w > 1.0f) accel /= r->momentOfInertia * w;
  } else {
    accel = -r->maxPropSpeed;
    if (r->momentOfInertia > 1.0f) accel /= r->momentOfInertia;
  }
  accel = std::clamp(accel, -31.415926f, 31.415926f);
  const float next = w + accel * dt;
  // A step that would cross the target lands on it: from 99 toward 100, acceleration 20 and dt 0.1
  // would give 101, so 100 is taken. This also holds a speed already at its target, where the
  // slowing branch above still runs.
  const bool reaches = (accel > 0.0f && w <= target && next >= target) || (accel < 0.0f && w >= target && next <= target);
  m_PropSpeed = std::max(reaches ? target : next, 0.0f);
  w = m_PropSpeed;

  if (w > 0.001f) {
    if (StepContext().level <= 0) {
      if (m_Throttle < 0.1f) thrust *= 10.0f * m_Throttle;
      thrust *= r->bestEfficiency;
    } else {
      // The table is read by advance ratio, forward speed over revolutions per second times
      // diameter. Speed 50, 200 radians per second and diameter 2 give about 0.785.
      thrust *= r->efficiencyTable.Interpolate(2.0f * kPi * v / (w * r->propDiameter));
    }
    thrust = std::min(thrust, r->staticThrust);
    if (m_Struck) thrust *= 0.1f;
    const VectorClass d = ThrustDirection();
    if (StepContext().level >= 2 && !(f->flags & FLIGHT_PILOT_KILLED)) {
      const float g = w > 1.0f ? 1.0f / w : 1.0f;
      float torque = -(power * r->torqueFactor * r->momentOfInertia * g);
      // The torque reaction fades with forward speed: half is left at 200 and none from 400.
      if (v > 0.0f) torque *= std::clamp(1.0f - 0.0025f * v, 0.0f, 1.0f);
      const float sign = (r->engineFlags & ENGINE_ROTATION_NEGATIVE) ? -1.0f : 1.0f;
      // A vectoring unit gets the torque reaction alone; the gyroscopic and P-factor parts belong
      // to the fixed propeller below. In both cases the rotation sign flips the whole moment.
      if (m_Vector) {
        m_Vector->AddMoment(m_Owner->body, d * (torque * sign));
      } else {
        const VectorClass q = d * torque;
        const float spin = r->momentOfInertia * w;
        const float pFactor = g * r->pFactor * r->propDiameter * thrust * 0.5f;
        const VectorClass& lv = flow.velocity;
        VectorClass m{spin * flow.rates.z + q.x - pFactor * lv.x, q.y,
                      q.z - spin * flow.rates.x + pFactor * (lv.y * d.z + lv.z * d.y)};
        m_Owner->body->bodyMoment = m_Owner->body->bodyMoment + m * sign;
      }
    }
    // Momentum theory over the disc area pi D^2 / 4, as the static limit uses.
    const float rho = StepContext().airDensity;
    const float disc = 0.7853982f * r->propDiameter * r->propDiameter;
    // The speed the disc adds to the air, kept for GetPropWash. Thrust 1800, density 1 and disc
    // area 4 give 15 at rest but only 5 at forward speed 40. It uses the thrust before
    // LimitThrust.
    m_InducedVelocity = rho > 0.0f && thrust > 0.0f ? 0.5f * (std::sqrt(2.0f * thrust / (rho * disc) + v * v) - v) : 0.0f;
    const float limited = LimitThrust(thrust);
    if (limited > 0.0f) {
      ApplyThrust(limited);
      if (f->flightControl) f->flightControl->m_ThrustSum += limited;
    }
  } else {
    m_InducedVelocity = 0.0f;
  }
  if (m_Running) {
    m_FuelFlow = std::max(r->minFuelFlow, power * r->specificFuelConsumption);
    f->fuelFlow += m_FuelFlow;
  }
  m_EngineSpeed = w * r->inverseMaxPropSpeed;
  m_LastThrottle = m_Throttle;
}

void PropEngineClass::CheckGroundStrike() {
  TERInterface* ter = g_ObjWorld.ter;
  if (!ter || m_Struck) return;
  const PropEngineDataClass* r = m_Record;
  RigidBodyClass* body = m_Owner->body;
  PositionClass centre;
  body->BodyToWorldPoint(centre, r->hubOffset);
  const float half = 0.5f * r->propDiameter;
  float h = ter->terGetHeight(centre.x, centre.y);
  // Cheap first test: when the ground at the hub is more than a blade's length below it, the tip
  // is not looked at.
  if (h < centre.z - half) return;
  // The blade tip straight below the hub, in the disc's plane.
  const VectorClass d = ThrustDirection();
  VectorClass down{0.0f, 0.0f, -half};
  // Removing the part along the thrust axis puts the offset in the disc's plane. With a level axis
  // the tip is a full radius below the hub; with a vertical axis the offset shrinks to nothing.
  down = down - d * down.Dot(d);
  PositionClass tip;
  body->BodyToWorldPoint(tip, r->hubOffset + down);
  h = ter->terGetHeight(tip.x, tip.y);
  if (h >= tip.z) {
    m_Struck = 1;
    m_Stopped = 1;
    m_PropSpeed = 0.0f;
    // Called after m_Struck is set, since that flag selects the damaged propeller node.
    SetPropNodes(1);
  }
}

// The share of the wash at a body point, from geometry alone: 1 within the propeller radius,
// falling evenly to 0 at one diameter from the axis. With diameter 3, a point 2.25 out gets 0.5.
// Points level with or ahead of the disc get 0, but the distance and offset are filled in
// regardless.
float PropEngineClass::WashFactor(const VectorClass& point, const VectorClass& d, float* r, VectorClass* rel) const {
  *rel = point - m_Record->hubOffset;
  const float along = rel->Dot(d);
  const float diameter = m_Record->propDiameter;
  *r = fvecCrossByValue(d, *rel).Length();
  if (along >= 0.0f || *r >= diameter) return 0.0f;
  const float half = 0.5f * diameter;
  return *r < half ? 1.0f : 1.0f - (*r - half) / half;
}

float PropEngineClass::GetPropWashFactor(const VectorClass& point) {
  float r;
  VectorClass rel;
  if (!m_Vector) return WashFactor(point, m_Record->thrustDirection, &r, &rel);
  // A vectoring unit: the largest share over its travel; the unit is left straight after.
  float best = 0.0f;
  for (int i = 0; i <= 10; ++i) {
    // Sets the deflection directly, so a call made with the nozzle turned also discards its
    // current position.
    m_Vector->SetDeflection(0.1f * i);
    best = std::max(best, WashFactor(point, m_Vector->m_Direction, &r, &rel));
  }
  m_Vector->SetDeflection(0.0f);
  return best;
}

// Turns the induced velocity of the latest UpdateForces into the air velocity at a point: a part
// along the thrust axis and a swirl around it. The result is always 1; outside the wash the vector
// is simply zero.
int PropEngineClass::GetPropWash(VectorClass* out, const VectorClass& point) {
  const VectorClass d = ThrustDirection();
  float r;
  VectorClass rel;
  const float factor = WashFactor(point, d, &r, &rel);
  const float m = m_InducedVelocity * factor;
  VectorClass swirl{0.0f, 0.0f, 0.0f};
  if (r > ACFT_TINY) {
    const float s = (m_Record->engineFlags & ENGINE_ROTATION_NEGATIVE) ? -1.0f : 1.0f;
    // The cross product is as long as the distance r, so dividing by r leaves a swirl of the same
    // strength at any distance: wash 15 and diameter 3 give 5. On the axis there is no swirl
    // direction, hence the check above.
    swirl = fvecCrossByValue(d, rel) * (s * m / (r * m_Record->propDiameter));
  }
  *out = d * m - swirl;
  return 1;
}

// Shows one of the propeller nodes: damaged after a strike, static when stopping or stopped,
// otherwise fast, slow or static by speed. A model without a slow node uses the fast one in its
// place.
void PropEngineClass::SetPropNodes(int stopping) {
  ModelClass* model = m_Owner->model;
  if (!model) return;
  const PropEngineDataClass* r = m_Record;
  int show = r->staticPropNodeId;
  if (m_Struck && r->damagedPropNodeId >= 0) {
    show = r->damagedPropNodeId;
  } else if (!stopping && !m_Stopped) {
    const int slow = r->slowPropNodeId >= 0 ? r->slowPropNodeId : r->fastPropNodeId;
    if (r->fastPropNodeId >= 0 && m_PropSpeed >= r->fastPropSpeed)
      show = r->fastPropNodeId;
    else if (m_PropSpeed >= r->slowPropSpeed && slow >= 0)
      show = slow;
  }
  // The model is touched only when the choice changes.
  if (show == m_VisibleNode) return;
  for (int node : {r->staticPropNodeId, r->slowPropNodeId, r->fastPropNodeId, r->damagedPropNodeId})
    if (node >= 0) model->SetNodeVisible(node, node == show);
  m_VisibleNode = show;
}

void PropEngineClass::Update() {
  AircraftFlightState* f = Flight();
  if (!f) return;
  const PropEngineDataClass* r = m_Record;
  const float dt = m_Owner->frameTime;
  if (f->fuelQuantity <= 0.0f && m_Running) {
    // An empty tank stops the propeller engine on every aircraft; JetEngineClass::Update does so
    // only for the player.
    m_Running = 0;
    if (!m_Stopped) SetPropNodes(1);
  }
  if (isPlayer(m_Owner)) {
    UpdatePlayerGauges(0.0f, 0.0f);
    if (m_GasTemperature > r->overheatTemp && !m_Seized) {
      // Nothing here clears the seizure. UpdateForces then holds the throttle at zero, and the
      // start countdown is barred.
      m_Seized = 1;
      if (!m_Stopped) SetPropNodes(1);
      m_Stopped = 1;
    }
  } else {
    m_GasTemperature = r->gasTempIdle + r->gasTempSpan * m_Throttle;
  }
  PositionClass at;
  VectorClass direction;
  bool contrail;
  if (UpdateContrail(!m_Seized, &at, &direction, &contrail)) {
    if (m_Fire.burning || m_Seized) {
      PositionClass fireAt;
      m_Owner->body->BodyToWorldPoint(fireAt, r->fireEffectPosition);
      startEffect(&m_ExhaustHandle, g_Jetbody.effectIds[m_Fire.burning ? EFFECT_ENGINE_FIRE : EFFECT_ENGINE_DAMAGE], fireAt);
    } else if (m_Running && !contrail && (f->flags & FLIGHT_AIRBORNE) && r->exhaustEmitterId >= 0) {
      runEmitter(&m_ExhaustHandle, r->exhaustEmitterId, at, -direction, r->exhaustEffectSize);
    } else {
      m_ExhaustHandle = -1;
    }
  }
  if (m_Fire.burning) m_Fire.Update(dt);
}

void PropEngineClass::UpdateModel() {
  AircraftFlightState* f = Flight();
  const PropEngineDataClass* r = m_Record;
  const float dt = m_Owner->frameTime;
  // The spinner may turn at most 0.39 of the blade spacing a frame, so it never strobes backwards.
  float angle = m_BladeAngle + m_PropSpeed * dt;
  const float limit = r->bladeAngleStep;
  angle = std::clamp(angle, m_LastBladeAngle - limit, m_LastBladeAngle + limit);
  // Wrapped only after the clamp: wrapping first could turn a small step across pi into a jump of
  // nearly a full turn, which the clamp would then distort.
  angle = mathWrapAnglePi(angle);
  m_BladeAngle = m_LastBladeAngle = angle;
  ModelClass* model = m_Owner->model;
  if (model && r->spinnerNodeId >= 0) {
    const bool reverse = (r->engineFlags & ENGINE_REVERSE_PROP) != 0;
    const bool counter = (r->engineFlags & ENGINE_ROTATION_NEGATIVE) != 0;
    // The two flags cancel: a reversed propeller that also rotates negatively turns the same way
    // as one with neither.
    model->SetNodeRoll(r->spinnerNodeId, reverse != counter ? -angle : angle);
  }
  SetPropNodes(0);
  if (f && m_Running && f->blipValue <= 0.0f) {
    m_Owner->sounds[ACFT_SLOT_ENGINE].state = SOUND_SLOT_PLAY;
    f->engineSoundPitch = 1.0f + 0.4f * m_Throttle;
    f->engineSoundVolume = int(20.0f + 80.0f * m_Throttle);
    UpdateAnimation();
  }
}

int PropEngineClass::ApplyDamage(float damage) {
  // A destroyed propeller engine stays where it is, seized and smoking.
  if (damage >= m_Structure) {
    Disable(0, 1);
    return 1;
  }
  return SystemClass::ApplyDamage(damage);
}

// Marks the engine as beyond restarting and raises the aircraft's damage state to heavy, without
// lowering a worse one.
void PropEngineClass::Disable(int detach, int send) {
  m_Stopped = 1;
  m_Seized = 1;
  m_KnockedOut = 1;
  m_Running = 0;
  if (m_Owner->damageState < DAMAGE_HEAVY) m_Owner->damageState = DAMAGE_HEAVY;
  // Without detaching, the base class is not called and the send argument has no effect;
  // ApplyDamage relies on this to leave the destroyed engine in place.
  if (!detach) return;
  ModelClass* model = m_Owner->model;
  const PropEngineDataClass* r = m_Record;
  if (model) {
    for (int node : {r->fastPropNodeId, r->slowPropNodeId, r->staticPropNodeId, r->damagedPropNodeId})
      if (node >= 0) model->SetNodeVisible(node, 0);
  }
  SystemClass::Disable(detach, send);
}

// ---- rocket engines and thrusters ----------------------------------------------------------------

RocketEngineClass::RocketEngineClass(const RocketEngineDataClass* record, ObjectStateBlock* owner)
    : EngineClass(record, owner) {}

void RocketEngineClass::UpdateForces() {
  if (AircraftFlightState* f = Flight()) f->flags |= FLIGHT_ENGINE_RAN;
}

ReactionControlSystemClass::ReactionControlSystemClass(const ReactionControlDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {}

// Opens a thruster toward its control input and adds its force and moment in proportion. Each
// early return leaves the opening as it was, so the thruster resumes from there.
void ReactionControlSystemClass::UpdateForces() {
  AircraftFlightState* f = acftFlightState(m_Owner);
  if (!f) return;
  const ReactionControlDataClass* r = m_Record;
  if (r->vectorControlIndex >= 0) {
    // The thruster works only while the vectoring control has reached its minimum. An index beyond
    // the aircraft's controls counts as fully vectored.
    const float gate = r->vectorControlIndex < f->controlCount ? f->controls[r->vectorControlIndex] : 1.0f;
    if (gate < r->minVectorInput) return;
  }
  if (r->controlIndex < 0 || r->controlIndex >= f->controlCount) return;
  float command = f->controls[r->controlIndex];
  if (r->reverseInput) command = -command;
  // The clamp drops negative commands, so two thrusters with opposite reverseInput can share one
  // control: at -0.6 the reversed one heads for 0.6 and the other for 0.
  m_Fraction = mathStepToward(r->throttleRate, m_Fraction, std::clamp(command, 0.0f, 1.0f), m_Owner->frameTime);
  if (!(m_Fraction > 0.0f)) return;
  RigidBodyClass* body = m_Owner->body;
  body->bodyForce = body->bodyForce + r->thrust * m_Fraction;
  body->bodyMoment = body->bodyMoment + r->moment * m_Fraction;
}
