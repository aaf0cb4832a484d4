// The aircraft's simulation step: the order of one sub-step, the component step with the
// flight-model trace, the motion integration, the derived flight state, the simplified model of
// level 0, the departure and spin model, the player's autopilot and blackout.
#include <algorithm>
#include <cmath>

#include "AircraftModule.h"
#include "FlightModel.h"
#include "FlightTrace.h"
#include "JetbodyClass.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PlayerControlList.h"
#include "Position2Class.h"
#include "interfaces/msn.h"
#include "interfaces/avn.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/flt.h"
#include "interfaces/groundunit.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"
#include "interfaces/wld.h"

namespace {

constexpr float kPi = 3.14159265f;

// Squares the size and keeps the sign: 0.5 becomes 0.25, -0.5 becomes -0.25, while -1, 0 and 1
// stay put. A small deflection is softened without losing full travel.
float signedSquare(float v) { return v * std::fabs(v); }

Position2Class* plan(PositionClass& p) { return reinterpret_cast<Position2Class*>(&p); }

}  // namespace

// One step runs in a fixed order: atmosphere, controls, cleared sums, components that fill those
// sums, departure, motion, then the state that depends on the motion. Moving a block breaks this,
// since the integration uses the mass, inertia and forces that the component step has just summed.
void JetbodyClass::Update(float dt) {
  AircraftFlightState& f = m_Flight;
  if (!m_State.model || !m_Type || (f.flags & FLIGHT_SHUT_DOWN)) return;
  m_State.frameTime = dt;
  ENVInterface* env = g_ObjWorld.env;
  WLDInterface* wld = g_ObjWorld.wld;
  // The atmosphere queries further down take no altitude of their own, so the height has to be set
  // before them.
  if (env) env->envSetAtmosphereAltitude(float(m_Body.position.z));
  // Written as a negated test so that NaN is caught along with zero and negative times; 1 / dt
  // below relies on it.
  if (!(dt > 0.0f) || !std::isfinite(dt)) {
    // No time passes: the aircraft stays where it is, only its derived state follows.
    m_State.frameTime = 0.0f;
    if (wld) wld->wldClampToBounds2D(plan(m_Body.position));
    // With frameTime at zero this call gives a turn rate of 0 and leaves the blackout level alone,
    // as both would divide by the time.
    UpdateDerivedState();
    if (wld) wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
    return;
  }
  const bool player = (m_State.status & STATUS_PLAYER) != 0;
  const JetbodyListSettings& settings = g_ListSettings;
  if (player && settings.weaponReleaseDelay > 0.0f)
    g_PlayerFlight.weaponReleaseTimer = std::max(0.0f, g_PlayerFlight.weaponReleaseTimer - dt);

  // The step context: everything its components and systems read of this step.
  AircraftStepContext& w = m_StepContext;
  if (env) {
    w.inverseSpeedOfSound = env->envGetCurrentInverseSpeedOfSound();
    w.densityRatioRoot = env->envGetCurrentDensityRatioRoot();
    w.airDensity = env->envGetCurrentAirDensity();
  }
  // A density ratio root of 0.5 gives a factor of 2; a root of zero falls back to 1 instead of
  // dividing by it.
  w.trueAirspeedFactor = w.densityRatioRoot > 0.0f ? 1.0f / w.densityRatioRoot : 1.0f;
  w.dt = dt;
  f.inverseFrameTime = 1.0f / dt;
  w.level = LevelFor(this);
  m_Radar.Update();

  if (player && !IsRemote() && (f.flags & FLIGHT_ON_GROUND) && !(f.flags & (FLIGHT_HAS_HOST | FLIGHT_AIRBORNE)))
    TakeHost();
  // A player's aircraft on its host is flown off it by its pilot until the brakes hold it.
  const bool onHost = (f.flags & FLIGHT_ON_HOST) != 0;
  const bool heldOff = onHost && player && !(f.flags & FLIGHT_WHEEL_BRAKES);
  // The status bit is dropped from here until after the motion, so whatever reads m_State.status
  // in between treats the aircraft as not the player's. The local player flag keeps the true
  // answer for this method's own tests.
  if (heldOff) m_State.status &= ~STATUS_PLAYER;

  // Kept from before UpdateController changes the controls, so that the end of the control block
  // can tell a new press from an input that is still held.
  m_LastReleaseInput = acftControl(&f, 14);
  UpdateController();

  if (!IsRemote() && player && m_ControlValues) {
    if ((f.flags & FLIGHT_AUTOPILOT) || (m_State.status & STATUS_PLAYER_HELD_OFF)) {
      // While something else flies, these three controls still come straight from the player; the
      // loop also stops at the end of a shorter control array.
      for (int c = 12; c <= 14 && c < m_ControlValueCount; ++c) m_ControlValues[c] = g_PlayerControls.GetValue(c);
      if (!settings.noAutoPilotDisengage && g_ObjWorld.ctl) {
        for (int c = 0; c <= 1; ++c) {
          const int id = g_PlayerControls.GetBoundId(c);
          // An axis value of 600 scales to 0.6 and passes the threshold, 500 does not. One
          // deflected axis clears the held-off bit first and the autopilot only if that bit was
          // already gone; both axes deflected together can clear the two in a single step.
          if (id != -1 && std::fabs(g_ObjWorld.ctl->ctlGetAxisValue(id) * 0.001f) > 0.5f) {
            if (m_State.status & STATUS_PLAYER_HELD_OFF)
              m_State.status &= ~STATUS_PLAYER_HELD_OFF;
            else
              f.flags &= ~FLIGHT_AUTOPILOT;
          }
        }
      }
    } else if (w.level >= 2 && m_ControlValueCount >= 2) {
      m_ControlValues[0] = signedSquare(m_ControlValues[0]);
      m_ControlValues[1] = signedSquare(m_ControlValues[1]);
    }
    // Tested again after the stick check above, so an autopilot that was just disengaged no longer
    // writes the controls in this step.
    if (f.flags & FLIGHT_AUTOPILOT) RunAutopilot();
    // The release input's press releases; outside a network flight, whose releases come as commands.
    const bool network = g_Jetbody.flt && g_Jetbody.flt->fltIsNetworkReady();
    // Fires on the rise from 0 or less to 1 or more between two steps; holding the input at 1 does
    // not repeat the command.
    if (!network && m_LastReleaseInput <= 0.0f && acftControl(&f, 14) >= 1.0f) RunCommand(CMD_RELEASE);
  }
  // After the player's controls: a press of this step starts its release sequence at once.
  if (!IsRemote()) RunReleaseStep(dt);

  // The sums the systems fill during the step.
  f.tanksFed = 0;
  f.fuelQuantity = f.internalFuel = 0.0f;
  f.fuelFlow = 0.0f;
  f.stepForceSum = 0.0f;
  f.stallValue = 0.0f;
  f.afterburnerStage = 0;
  f.stallFlag = f.mach < m_Type->flightControl.machLimit ? 1.0f : 0.0f;
  // Temperature of the air brought to rest in the inlet, from kelvin to Celsius: 288.15 K at Mach
  // 1 gives 288.15 * 1.2 - 273.15 = 72.63.
  if (player && env) f.inletTemperature = env->envGetCurrentAirTemperature() * (1.0f + 0.2f * f.mach * f.mach) - 273.15f;
  f.flags &= ~FLIGHT_GROUND_CONTACT;
  f.stepFlags &= ~0x30u;
  f.weaponWord &= ~(0xFFFFu | 0x200000u | 0x400000u);
  f.wheelsOnGround = f.wheelsOnWater = 0;
  f.contactSum = {0.0f, 0.0f, 0.0f};
  f.depthSum = 0.0f;
  // The counts gathered so far are handed over as totals before they restart at zero; swapping
  // these lines would lose them.
  f.chaffTotal = f.chaffCount;
  f.flareTotal = f.flareCount;
  f.chaffCount = f.flareCount = 0;
  f.systemFlags = (f.systemFlags & ~SYSFLAG_STEP_BITS) | SYSFLAG_PITCH_HELD;
  if ((f.flags & FLIGHT_ON_HOST) && (f.flags & FLIGHT_WHEEL_BRAKES))
    f.systemFlags |= SYSFLAG_HOLDING;
  else
    f.systemFlags &= ~SYSFLAG_HOLDING;

  UpdateComponents();
  const VectorClass& perMass = m_Type->inertiaPerMass;
  // The type's inertia per unit of mass is scaled by the whole mass, so this has to wait until the
  // component step has completed massSum. The three sums then serve as the inertia for the
  // departure moments and the integration.
  m_State.stepSums[0] += perMass.x * m_State.massSum;
  m_State.stepSums[1] += perMass.y * m_State.massSum;
  m_State.stepSums[2] += perMass.z * m_State.massSum;

  if (player && w.level >= 2) {
    RunDeparture();
  } else if (!player && !(f.flags & FLIGHT_ON_GROUND) &&
             (!(f.departure & (DEPART_PILOT_OPPOSES | DEPART_AI_CLEAR)) || m_State.damageState > DAMAGE_LIGHT)) {
    // An aircraft without a player is offered a departure here unless its pilot is opposing one;
    // RunDeparture still checks speed, yaw and sideslip before one begins.
    if (!(f.departure & DEPART_PILOT_OPPOSES)) f.departure |= DEPART_MAY_DEPART;
    RunDeparture();
  }

  // Option 0 burns nothing and option 1 burns half for the player; the flow must be adjusted
  // before the draw below is taken from it.
  if (player && g_Jetbody.options.fuelUsage == 0) f.fuelFlow = 0.0f;
  if (player && g_Jetbody.options.fuelUsage == 1) f.fuelFlow *= 0.5f;
  // The share of one tank: a flow of 4 over 0.05 s from two tanks is 0.1 each. With no tank fed
  // the divisor is 1, which avoids a division by zero.
  f.fuelDraw = f.fuelFlow * dt / (f.tanksFed > 1 ? f.tanksFed : 1);

  if (w.level == 0) {
    RunSimplifiedModel();
  } else {
    IntegrateMotion();
  }
  // Given back before UpdateDamageState and the cockpit update, which read the status bit.
  if (heldOff) m_State.status |= STATUS_PLAYER;
  // Uses the flag as it was at the start of the step, because the component step may have cleared
  // FLIGHT_ON_HOST; UpdateHostStep then still runs once and releases the host. It follows the
  // integration so that its position and velocity have the last word.
  if (onHost) UpdateHostStep(onHost);
  UpdateDamageState();

  const float speedSquared = m_Body.velocity.Dot(m_Body.velocity);
  // Clear of the ground, the stall value fades out below 10 m/s: at 5 m/s it keeps 0.01 * 25 =
  // 0.25 of itself, and at 10 m/s the factor reaches 1, so there is no jump. With wheels on the
  // ground it is zero.
  if (f.wheelsOnGround == 0) {
    if (speedSquared < 100.0f) {
      f.departure &= ~DEPART_MAY_DEPART;
      f.stallValue *= 0.01f * speedSquared;
    }
  } else {
    f.departure &= ~DEPART_MAY_DEPART;
    f.stallValue = 0.0f;
  }
  // When no tank of the active group fed in this step, the next lower group takes over, down to
  // group 0.
  if (f.tanksFed == 0 && f.activeTankGroup > 0) --f.activeTankGroup;
  f.stepValue = f.stepForceSum * m_Body.inverseMass;
  if (m_State.status & STATUS_PLAYER) {
    m_Cockpit.Update();
    if (g_Jetbody.avn) g_Jetbody.avn->avnUpdate(dt);
  }
  // FLIGHT_ENGINE_RAN is cleared a few lines below, so it has to be set anew during each step; a
  // step without it raises the damage state to at least disabled.
  if (!(f.flags & FLIGHT_ENGINE_RAN) && m_State.damageState < DAMAGE_DISABLED) m_State.damageState = DAMAGE_DISABLED;
  UpdateFuelState();
  if (f.stepFlags & STEP_NOISE_JAMMING) ReportJamming();
  f.flags &= ~(FLIGHT_ENGINE_RAN | FLIGHT_RETRACT_GEAR);
  f.stepFlags &= ~0x06u;
  UpdateSmoke();
}

// On its catapult the aircraft goes where the shuttle is, with the ship, until the stroke; on the
// stroke the catapult's push (a tenth more than the shuttle's acceleration, as an AI pilot's own
// launch pushes: following the shuttle itself left it slower than it stalls off the bow) and its
// own thrust carry it along the deck, and the shuttle's return lets it go.
void JetbodyClass::UpdateHostStep(int wasOnHost) {
  if (!wasOnHost) return;
  AircraftFlightState& f = m_Flight;
  ObjectOrdersClass* deck = nullptr;
  ObjectMotionClass* motion = nullptr;
  if (m_Host) {
    void* p = nullptr;
    if (m_Host->GetInterface(OBJECT_KIND_ORDERS, &p)) deck = static_cast<ObjectOrdersClass*>(p);
    p = nullptr;
    if (m_Host->GetInterface(OBJECT_KIND_MOTION, &p)) motion = static_cast<ObjectMotionClass*>(p);
  }
  ShipCatapultRecord at{};
  at.catapultId = m_DeckSpot;
  int spot = m_DeckSpot;
  // Without a deck, a spot or the on-host flag the state reads as returning. The next test then
  // stops at its first condition, which is what keeps the null deck pointer from being called.
  const int state = deck && m_DeckSpot >= 0 && (f.flags & FLIGHT_ON_HOST)
                        ? deck->GiveOrder(SHIP_CMD_CATAPULT_STATE, m_ID, reinterpret_cast<intptr_t>(&spot))
                        : CATAPULT_RETURNING;
  if (state == CATAPULT_RETURNING || !deck->GiveOrder(SHIP_CMD_CATAPULT_SHUTTLE, m_ID, reinterpret_cast<intptr_t>(&at)) ||
      !std::isfinite(at.launchHeading) || !std::isfinite(at.shuttle[0] + at.shuttle[1] + at.shuttle[2])) {
    LeaveHost();
    return;
  }
  VectorClass hostVelocity{0.0f, 0.0f, 0.0f};
  if (motion) motion->GetVelocity(&hostVelocity);
  // fmod keeps the sign of its input, so a negative heading needs one more turn: -0.5 becomes
  // about 5.78.
  float heading = std::fmod(at.launchHeading, 2.0f * kPi);
  if (heading < 0.0f) heading += 2.0f * kPi;
  const float deckHeight = float(at.shuttle[2]) + m_Type->groundHeight;
  const float s = std::sin(heading), c = std::cos(heading);
  VectorClass v = m_Body.velocity;
  if (state == CATAPULT_LAUNCHING) {
    // Over what its own thrust and drag gave it along the deck this step; on its gear, so that
    // its pilot may rotate and lift it off the deck (then it no longer sits on the host).
    const float along = (v.x - hostVelocity.x) * s + (v.y - hostVelocity.y) * c;
    // A backward speed counts as zero, and a non-finite one leaves the stroke speed of the step
    // before.
    m_StrokeSpeed = std::max(0.0f, std::isfinite(along) ? along : m_StrokeSpeed);
    ShipCatapultRecord push{};
    push.catapultId = m_DeckSpot;
    if (deck->GiveOrder(SHIP_CMD_CATAPULT_PUSH, m_ID, reinterpret_cast<intptr_t>(&push))) {
      const float a = std::hypot(push.acceleration[0], push.acceleration[1], push.acceleration[2]);
      // An acceleration of 30 m/s² over 0.02 s adds 1.1 * 30 * 0.02 = 0.66 m/s. A refused push
      // order adds nothing, and the stroke goes on with its own thrust.
      if (std::isfinite(a)) m_StrokeSpeed += 1.1f * a * m_State.frameTime;
    }
    m_Body.SetAngles({m_Body.angles.x, heading, m_Body.angles.z});
    m_Body.SetVelocity({hostVelocity.x + s * m_StrokeSpeed, hostVelocity.y + c * m_StrokeSpeed, v.z});
    return;
  }
  // Until the stroke the integrated motion is thrown away: position, attitude and rates are set
  // outright, and the velocity is the ship's, or zero if the host offers no motion interface.
  m_StrokeSpeed = 0.0f;
  m_Body.position.x = at.shuttle[0];
  m_Body.position.y = at.shuttle[1];
  m_Body.position.z = deckHeight;
  m_Body.SetAngles({m_Type->groundPitch, heading, 0.0f});
  m_Body.angularVelocity = {0.0f, 0.0f, 0.0f};
  m_Body.SetVelocity(hostVelocity);
}

void JetbodyClass::LeaveHost() {
  // A pilot flying the jet off its catapult may have resumed its route already this step: once,
  // or its flight counted it airborne twice.
  if (m_AI.GetFlightPhase() < FLIGHT_PHASE_AIRBORNE) m_AI.ResumeAfterTakeoff();
  // With FLIGHT_ON_HOST gone, the next Update no longer calls UpdateHostStep; the host pointer and
  // spot are dropped with it so that nothing refers to the old deck.
  m_Flight.flags &= ~(FLIGHT_HAS_HOST | FLIGHT_ON_HOST | FLIGHT_ON_GROUND);
  m_Host = nullptr;
  m_DeckSpot = -1;
  m_StrokeSpeed = 0.0f;
}

// Works on the quantity that the component step summed, so it has to run after it. Above the
// reserve nothing happens; below it a pilot other than the player reports once, latched by
// m_LowFuelTold, and the player gets a warning flag only at empty.
void JetbodyClass::UpdateFuelState() {
  AircraftFlightState& f = m_Flight;
  if (f.fuelQuantity > f.reserveFuel) return;
  if (!(m_State.status & STATUS_PLAYER)) {
    if (!m_LowFuelTold) {
      m_AI.SendMessage(PILOT_MESSAGE_LOW_FUEL, 0, 0);
      m_AI.PlayReport(RADIO_LOW_FUEL_REPORT);
      m_LowFuelTold = 1;
    }
    // An AI pilot never runs dry: it has been told, and flies home.
    if (f.fuelQuantity <= 0.0f) f.fuelQuantity = 1.0f;
  } else if (f.fuelQuantity <= 0.0f) {
    f.flags |= FLIGHT_WARNING;
  }
}

// A noise jammer gives the aircraft away: the mission hears once that it is detected.
void JetbodyClass::ReportJamming() {
  // The value is a flag mask. Zero means there is no such flag to set, and an aircraft already
  // carrying it has been reported, which is how the event stays single.
  const int detected = g_ObjWorld.flags.detected;
  if (!detected || (GetFlags() & detected)) return;
  if (MSNInterface* msn = g_ObjWorld.msn) {
    MissionEventRecord e{};
    e.kind = MISSION_EVENT_RADAR_DETECTION;
    e.count = 1;
    e.actorId = m_ID;
    e.objectId = e.value = e.further[0] = e.further[1] = -1;
    msn->msnAddEventLogEntry(&e);
  }
  SetFlags(GetFlags() | detected);
}

void JetbodyClass::UpdateSmoke() {
  const int effect = g_Jetbody.effectIds[EFFECT_AIRCRAFT_SMOKE];
  PTSInterface* pts = g_ObjWorld.pts;
  // Smoke needs a disabled aircraft that is neither stopped nor on fire. Otherwise the handle goes
  // back to -1, so that a later call does not carry on with the old emitter.
  if (effect < 0 || !pts || m_State.damageState < DAMAGE_DISABLED || (m_State.status & (STATUS_STOPPED | STATUS_ON_FIRE))) {
    m_SmokeHandle = -1;
    return;
  }
  // This parameter block is shared through g_ObjWorld, so the fields used here are filled in again
  // on each call.
  ParticleEffectParams& p = g_ObjWorld.particle;
  p.position[0] = m_Body.position.x;
  p.position[1] = m_Body.position.y;
  p.position[2] = m_Body.position.z;
  p.size = 1.0f;
  pts->ptsUpdateEmitter(&m_SmokeHandle, effect, &p, 0.0f);
}

// ---- the component step ---------------------------------------------------------------------------

namespace {
constexpr float kFirstLiftOffMargin = 0.5f;  // m
}  // namespace

// Sorts the aircraft into airborne or near the ground ahead of the components. FLIGHT_NEAR_GROUND,
// set here, decides whether UpdateComponents goes on to UpdateGroundContact.
void JetbodyClass::UpdateGroundProximity() {
  AircraftFlightState& f = m_Flight;
  WLDInterface* wld = g_ObjWorld.wld;
  const float radius = std::max(m_GroundRadius, m_Type->groundHeight);
  float above = f.heightAboveGround - (wld ? wld->wldGetMaxProviderHeight() : 0.0f);
  // Over a deck the height is the deck's: the terrain under a ship at sea is its sea bed, so the
  // height above the terrain less the tallest deck left an aircraft parked on a carrier falling.
  if (wld && wld->wldIsOverHeightProvider(m_Body.position.x, m_Body.position.y))
    above = std::min(above, float(m_Body.position.z - wld->wldGetGroundHeight(m_Body.position.x, m_Body.position.y)));
  // An aircraft that has not flown yet stands at its centre-of-gravity height, the radius
  // itself: the gear's first spring-back lifted it a few millimetres over and made a parked
  // aircraft airborne, so its pilot refused every ground state. It leaves the ground once
  // clear of it by a margin.
  const float margin = (f.flags & FLIGHT_AIRBORNE) ? 0.0f : kFirstLiftOffMargin;
  // With a radius of 2 m the first lift-off needs more than 2.5 m, later ones just over 2 m. A
  // remote aircraft takes this branch at whatever height it has, so it gets no ground contact of
  // its own here.
  if (above > radius + margin || IsRemote()) {
    if ((m_State.status & STATUS_PLAYER) && !(f.flags & FLIGHT_AIRBORNE) &&
        m_AI.GetFlightPhase() < FLIGHT_PHASE_AIRBORNE)
      m_AI.SetFlightPhase(FLIGHT_PHASE_TAKEOFF);
    f.flags |= FLIGHT_AIRBORNE;
    f.flags &= ~(FLIGHT_ON_GROUND | FLIGHT_ON_HOST | FLIGHT_WHEEL_BRAKES | FLIGHT_NEAR_GROUND | FLIGHT_WEAPONS_SAFE);
  } else {
    f.flags |= FLIGHT_NEAR_GROUND;
    f.wheelsOnGround = 0;
  }
}

// The dampers and the proximity test come before the base class steps the components, and ground
// contact after them. For the player the trace opens before the first of these and closes after
// the last, so that it covers the complete force and moment.
void JetbodyClass::UpdateComponents() {
  if (m_State.status & STATUS_STOPPED) return;
  const bool player = (m_State.status & STATUS_PLAYER) != 0;
  if (player) g_FlightTrace.BeginStep(m_Flight.stallValue, m_Body.bodyVelocity, m_Body.angularVelocity);
  if (!IsRemote()) m_FlightControl.ApplyDampers(m_StepContext.level);
  UpdateGroundProximity();
  m_State.status &= ~STATUS_ON_GROUND;
  GameObjectClass::UpdateComponents();
  if (m_Flight.flags & FLIGHT_NEAR_GROUND) UpdateGroundContact();
  // The height is the one UpdateDerivedState left after the last motion. A player with the
  // collision option at 0 is exempt from this check.
  if (!IsRemote() && m_Flight.heightAboveGround < 0.0f && (!player || g_Jetbody.options.collision > 0)) {
    // Through the sea's surface (taken as the ground there) it splashes as the airframe would.
    WLDInterface* wld = g_ObjWorld.wld;
    const bool deck = wld && wld->wldIsOverHeightProvider(m_Body.position.x, m_Body.position.y);
    // Over a deck the water test is skipped and the aircraft is killed directly; elsewhere that
    // happens only if CrashIntoWater returns false.
    if (deck || !CrashIntoWater(m_Body.position)) m_State.status |= STATUS_KILLED;
  }
  if (player) g_FlightTrace.EndStep(m_Body.bodyForce, m_Body.bodyMoment);
}

// ---- motion ----------------------------------------------------------------------------------------

void JetbodyClass::IntegrateMotion() {
  if (m_State.status & STATUS_STOPPED) return;
  if (IsRemote()) {
    // A remote aircraft gets neither forces nor weight from this side, so the step carries it on
    // with the velocity it has.
    m_Body.bodyForce = m_Body.bodyMoment = {0.0f, 0.0f, 0.0f};
  } else {
    VectorClass weight;
    // The components' forces are in body axes, so gravity is turned into them before it is added.
    m_Body.WorldToBodyVector(weight, g_ObjWorld.gravityVector * m_State.massSum);
    m_Body.bodyForce = m_Body.bodyForce + weight;
  }
  m_Body.SetMass(m_State.massSum);
  m_Body.SetInertia({m_State.stepSums[0], m_State.stepSums[1], m_State.stepSums[2]});
  if (m_StepContext.level < 2)
    m_Body.Integrate(m_State.frameTime, kPi);
  else
    m_Body.IntegrateDefault(m_State.frameTime);
  WLDInterface* wld = g_ObjWorld.wld;
  // Clamped before the derived state, so that height and object cell belong to the position the
  // aircraft keeps.
  if (wld) wld->wldClampToBounds2D(plan(m_Body.position));
  UpdateDerivedState();
  if (wld) wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
}

void JetbodyClass::UpdateDerivedState() {
  GameObjectClass::UpdateDerivedState();
  AircraftFlightState& f = m_Flight;
  const float dt = m_State.frameTime;
  f.altitude = float(m_Body.position.z);
  ENVInterface* env = g_ObjWorld.env;
  const float density = env ? env->envGetCurrentAirDensity() : m_StepContext.airDensity;
  f.dynamicPressure = 0.5f * density * m_Body.bodyVelocity.Dot(m_Body.bodyVelocity);
  const double x = m_Body.position.x, y = m_Body.position.y;
  if (TERInterface* ter = g_ObjWorld.ter) {
    f.heightAboveGround = float(m_Body.position.z - ter->terGetElevation(x, y));
    // The first height only decides whether a closer look is due. Below 500 m, with the sea bed at
    // -40, the water at 0 and the aircraft at 30, the result is 30 and not 70.
    if (f.heightAboveGround < 500.0f) {
      // At sea the terrain's height is its sea bed: the surface under the aircraft is the
      // water's, or a pilot flared tens of metres under the waves and flew on under them.
      float ground = ter->terGetHeight(x, y);
      if (ter->terIsWater(x, y)) ground = std::max(ground, ter->terGetWaterHeight(x, y));
      f.heightAboveGround = float(m_Body.position.z - ground);
    }
  } else if (WLDInterface* wld = g_ObjWorld.wld) {
    f.heightAboveGround = float(m_Body.position.z - wld->wldGetGroundHeight(x, y));
  } else {
    f.heightAboveGround = float(m_Body.position.z);
  }
  // The factor is 1 / 9.81, turning the acceleration into g, and the up axis adds gravity's share:
  // steady level flight gives 0 + 1 = 1, steady inverted flight -1. Level 0 is left out because
  // RunSimplifiedModel has already set its own value.
  if (m_StepContext.level >= 1) f.loadFactor = m_Body.bodyAcceleration.z * 0.1019368f + m_Body.orientation.row[2].z;
  const float heading = m_Body.angles.y;
  // The difference is wrapped so that crossing north stays small: from 6.25 to 0.03 is a turn of
  // about +0.063, not -6.22.
  f.turnRate = dt > 0.0f ? mathWrapAnglePi(heading - m_LastHeading) / dt : 0.0f;
  m_LastHeading = heading;
  if ((m_State.status & STATUS_PLAYER) && g_Jetbody.options.blackout > 0 && dt > 0.0f) UpdateBlackout(f.loadFactor);
  // Flow angles mean little near standstill, so their limit grows with the square of the speed: 0
  // at rest, 0.1 rad at 1 m/s, 1.6 rad at 4 m/s.
  const float limit = 0.1f * m_Body.velocity.Dot(m_Body.velocity);
  f.alpha = std::clamp(f.alpha, -limit, limit);
  f.beta = std::clamp(f.beta, -limit, limit);
}

// Keeps one signed level: positive builds towards blackout, negative towards redout. It divides by
// frameTime, so the caller must make sure that time has passed.
void JetbodyClass::UpdateBlackout(float g) {
  const JetbodyListSettings& s = g_ListSettings;
  const float dt = m_State.frameTime, g0 = m_LastLoadFactor;
  const float doubled = g_Jetbody.options.blackout == 2 ? 2.0f : 1.0f;
  float& b = m_BlackoutLevel;
  if (g > s.blackoutStartG) {
    // A load that is still rising weighs more: from 5 to 6 g within 0.1 s the weight is 1 + 1 /
    // 0.1 = 11, at a steady load it is 1. Option 2 doubles either.
    const float w = (g > g0 ? 1.0f + (g - g0) / dt : 1.0f) * doubled;
    b += dt * (g - s.blackoutStartG) * s.blackoutAmount * w;
  } else if (g < s.redoutStartG) {
    const float w = (g < g0 ? 1.0f + (g0 - g) / dt : 1.0f) * doubled;
    b -= dt * (s.redoutStartG - g) * s.redoutAmount * w;
  } else if (std::fabs(b) <= s.restoreRate) {
    b = 0.0f;
  } else {
    b += b > 0.0f ? -s.restoreRate : s.restoreRate;
  }
  b = std::clamp(b, -2.0f, 2.0f);
  m_LastLoadFactor = g;
}

// ---- the flight-model level 0 ------------------------------------------------------------------------

void JetbodyClass::RunSimplifiedModel() {
  if (m_State.status & STATUS_STOPPED) return;
  AircraftFlightState& f = m_Flight;
  const FlightControlDataClass& fc = m_Type->flightControl;
  RigidBodyClass& body = m_Body;
  WLDInterface* wld = g_ObjWorld.wld;
  const float dt = m_State.frameTime;
  const float mass = m_State.massSum;
  const bool onGround = f.wheelsOnGround > 0;
  bool hold = false, deckHold = false;
  if (onGround) {
    hold = (f.flags & FLIGHT_WHEEL_BRAKES) != 0;
    if (wld && wld->wldIsOverHeightProvider(body.position.x, body.position.y)) deckHold = (f.flags & FLIGHT_HOOK_DOWN) != 0;
  }
  VectorClass v;
  body.WorldToBodyVector(v, body.velocity);
  VectorClass& force = body.bodyForce;
  if (!onGround) {
    VectorClass weight;
    body.WorldToBodyVector(weight, g_ObjWorld.gravityVector * mass);
    const float forwardUp = body.orientation.row[1].z;
    // In a dive with the gear down the weight is scaled by the nose's downward slope: 30 degrees
    // nose down leaves half of it, which holds back the gain in speed.
    if ((f.flags & FLIGHT_GEAR_DOWN) && forwardUp < 0.0f) weight = weight * std::fabs(forwardUp);
    force = force + weight;
  }
  // Only the side force on the ground is kept; the wing holds the aircraft up by construction.
  if (!onGround) force.x = 0.0f;
  force.z = 0.0f;
  // The thrust of the last step; held on the ground it is taken back off.
  const float power = m_FlightControl.m_LastThrust;
  const float drr = m_StepContext.densityRatioRoot;
  if (hold || deckHold) {
    force.y -= power;
  } else {
    // The control's middle, 0.5, is neutral. Below it the aircraft is slowed in proportion to
    // speed: at 0, with 100 m/s and 10000 kg, -0.5 * 100 * 10000 * 0.005 = -25000 N, or 2.5 m/s².
    // Above it extra thrust is added, but only under Mach 0.8 and below stall speed, with 60
    // percent of it for FLIGHT_FLAPS_1 and none for FLIGHT_FLAPS_2.
    const float d = acftControl(&f, 3) - 0.5f;
    if (d <= 0.0f) {
      force.y += d * v.y * mass * 0.005f;
    } else if (f.mach < 0.8f && drr > 0.0f && v.y < fc.stallSpeed / drr) {
      if (f.flags & FLIGHT_FLAPS_2) {
      } else if (f.flags & FLIGHT_FLAPS_1) {
        force.y += d * 0.6f * power;
      } else {
        force.y += d * power;
      }
    }
  }

  const float ve = drr * v.y;
  // The stall share runs from 0 at stall speed to 1 at standstill: with a stall speed of 60 and an
  // equivalent airspeed of 45 it is 0.25. A stall speed of zero turns it off.
  const float s = ve < fc.stallSpeed && fc.stallSpeed > 0.0f ? 1.0f - ve / fc.stallSpeed : 0.0f;
  v.x = 0.0f;
  if (onGround) v.z = 0.0f;
  // Mach limit times the speed of sound; the small floor keeps a zero inverse from being divided
  // by.
  v.y = std::min(v.y, fc.machLimit / std::max(m_StepContext.inverseSpeedOfSound, 1e-6f));
  body.SetBodyVelocity(v);

  body.bodyMoment = {0.0f, 0.0f, 0.0f};
  float limitG = fc.maxG;
  const int role = m_Type->mission.aircraftRole;
  if (role == AIRCRAFT_FIGHTER) limitG = std::max(limitG, 7.33f);
  if (role == AIRCRAFT_ATTACK) limitG = std::max(limitG, 6.0f);
  const float upZ = body.orientation.row[2].z;
  const float pitchInput = acftControl(&f, 0);
  // Negative input pulls the nose up. Banking adds some pull to help hold the turn: at 60 degrees
  // the up axis has 0.5 left, which adds 0.25 * -0.5 = -0.125.
  const float c = std::clamp(pitchInput + 0.25f * (std::fabs(upZ) - 1.0f), -1.0f, 1.0f);
  float k, rateFactor;
  // Up to corner speed both load and rate grow with speed. Beyond it the load stays at its limit
  // and the rate falls as corner speed over speed, so twice the corner speed turns half as fast.
  if (ve <= fc.cornerSpeed) {
    k = fc.cornerSpeed > 0.0f ? (1.0f - s) * ve / fc.cornerSpeed : 0.0f;
    rateFactor = k;
  } else {
    k = 1.0f;
    rateFactor = ve > 0.0f ? (1.0f - s) * fc.cornerSpeed / ve : 0.0f;
  }
  float kq = 0.08f * limitG;
  if (pitchInput >= 0.0f) {
    // At full authority a full push gives 1 - 4 = -3 g; a full pull in the other branch gives
    // exactly limitG.
    f.loadFactor = 1.0f - 4.0f * c * k;
    kq *= 0.667f;
  } else {
    f.loadFactor = 1.0f - (limitG - 1.0f) * c * k;
  }
  float pitchRate = -kq * c * rateFactor;
  // The player's own setting wins if positive, then the list's, then 1.8 rad/s. The role factors
  // apply to whichever was chosen, so a bomber on the default gets 0.792.
  float rollLimit = g_PlayerFlight.easyRollRate > 0.0f    ? g_PlayerFlight.easyRollRate
                    : g_ListSettings.easyModeMaxRollRate > 0.0f ? g_ListSettings.easyModeMaxRollRate
                                                                 : 1.8f;
  if (role == AIRCRAFT_ATTACK) rollLimit *= 0.9f;
  if (role == AIRCRAFT_BOMBER) rollLimit *= 0.44f;
  if (role == AIRCRAFT_TRANSPORT) rollLimit *= 0.38f;
  float rollRate = (1.0f - s) * acftControl(&f, 1) * rollLimit;
  float yawRate = -0.05f * acftControl(&f, 2);
  if (!onGround) {
    float stall = s;
    if (f.flags & FLIGHT_FLAPS_1) stall *= 0.6667f;
    if (f.flags & FLIGHT_FLAPS_2) stall *= 0.3333f;
    if (stall > 0.0f) {
      // Below stall speed the nose drops whatever the stick says; the up axis gives the sign, so
      // an inverted aircraft also drops towards the ground. Flaps weaken it: a share of 0.3
      // becomes 0.2 with FLIGHT_FLAPS_1.
      pitchRate -= upZ * stall;
      yawRate += body.orientation.row[1].y * stall;
    }
  } else {
    pitchRate *= 1.0f - s;
    rollRate = 0.0f;
    yawRate *= f.wheelsOnGround > 0 ? 1.0f + s : 1.0f - s;
    if (wld && wld->wldIsOverHeightProvider(body.position.x, body.position.y)) {
      void* object = nullptr;
      if (wld->wldGetProviderObject(&object) && object) {
        void* motion = nullptr;
        static_cast<BaseObjectClass*>(object)->GetInterface(OBJECT_KIND_MOTION, &motion);
        if (motion) {
          VectorClass deck, local;
          static_cast<ObjectMotionClass*>(motion)->GetVelocity(&deck);
          body.WorldToBodyVector(local, deck);
          body.SetBodyVelocity(body.bodyVelocity - local);
        }
      }
    }
    if (hold || deckHold) {
      VectorClass brake;
      body.BodyToWorldVector(brake, body.bodyVelocity * ((deckHold ? -1.0f : -0.5f) * mass));
      VectorClass local;
      body.WorldToBodyVector(local, brake);
      force = force + local;
    }
  }
  VectorClass& rates = body.angularVelocity;
  // Pitch and roll rates approach their targets with a step tied to the frame time, about 0.079
  // and 0.209 rad/s for 0.1 s, while the yaw rate is taken at once.
  rates.x = mathStepToward(1.0f, rates.x, pitchRate, dt * kPi / 4.0f);
  rates.y = mathStepToward(1.0f, rates.y, rollRate, dt * 2.0f * kPi / 3.0f);
  rates.z = yawRate;
  // The flow angles are set from the stick, not from the motion: a full pull reads as 3 degrees of
  // alpha, full control 2 as 1.5 degrees of beta.
  f.alpha = pitchInput * -0.05235988f;
  f.beta = acftControl(&f, 2) * -0.02617994f;

  body.SetMass(mass);
  body.SetInertia({m_State.stepSums[0], m_State.stepSums[1], m_State.stepSums[2]});
  body.bodyMoment = {0.0f, 0.0f, 0.0f};
  // Saved before the integration, which would otherwise turn side and vertical forces into a drift
  // off the nose.
  const VectorClass kept = body.bodyVelocity;
  body.IntegrateDefault(dt);
  // The flight path follows the nose: only the forward speed comes from the forces.
  body.SetBodyVelocity({kept.x, body.bodyVelocity.y, kept.z});
  if (onGround && wld) {
    const float ground = wld->wldGetGroundHeight(body.position.x, body.position.y) + m_Type->groundHeight;
    // Corrects only an aircraft that sank below its standing height: it is lifted back and
    // levelled to its parked attitude, with its heading kept.
    if (body.position.z < ground) {
      body.position.z = ground;
      body.SetAngles({m_Type->groundPitch, body.angles.y, 0.0f});
    }
  }
  if (wld) wld->wldClampToBounds2D(plan(body.position));
  UpdateDerivedState();
  if (wld) wld->wldUpdateObjectCell(this, &body.position, &m_WorldCell);
}

// ---- departure and spin ------------------------------------------------------------------------------

void JetbodyClass::RunDeparture() {
  AircraftFlightState& f = m_Flight;
  RigidBodyClass& body = m_Body;
  const float dt = m_State.frameTime;
  const float speedSquared = body.velocity.Dot(body.velocity);
  // Fades the effect out at low speed: 10 m/s gives 0.25, and from 20 m/s on it is 1.
  const float m = speedSquared < 400.0f ? 0.0025f * speedSquared : 1.0f;
  const float y = body.angularVelocity.z, b = f.beta;
  uint32_t& bits = f.departure;
  float& a = f.departureAmount;
  // Entry takes at least 20 m/s and either a yaw rate of 0.5 rad/s or 10 degrees of sideslip with
  // the same sign as the yaw. Meeting it again during a recovery cancels the recovery, but keeps
  // the side and the amount.
  if ((bits & DEPART_MAY_DEPART) && m >= 1.0f && (std::fabs(y) >= 0.5f || (std::fabs(b) >= 0.17453292f && y * b > 0.0f))) {
    bits &= ~DEPART_RECOVERING;
    if (!(bits & DEPART_DIRECTION)) {
      a = 0.0f;
      bits |= y <= 0.0f ? DEPART_SIDE_A : DEPART_SIDE_B;
    }
  }
  if (!(bits & DEPART_DIRECTION)) {
    // These three bits are requests for a single step; they are cleared on both ways out and have
    // to be set again before the next call.
    bits &= ~(DEPART_MAY_DEPART | DEPART_PILOT_OPPOSES | DEPART_AI_CLEAR);
    return;
  }
  const float d = (bits & DEPART_SIDE_A) ? 1.0f : -1.0f;
  if (bits & DEPART_PILOT_OPPOSES)
    bits |= DEPART_OPPOSE_COPY;
  else
    bits &= ~DEPART_OPPOSE_COPY;
  const float rudder = acftControl(&f, 2);
  const bool opposing = (bits & DEPART_OPPOSE_COPY) && rudder * d < 0.0f;
  const float e = opposing ? 0.8f * std::fabs(rudder) : 0.0f;
  // Too little speed, a yaw that has turned against the spin or a stall value below 1 takes the
  // amount down by 1 per second. Opposite rudder alone is slower, 0.2 per second at full
  // deflection.
  if (m < 1.0f || y * d > 0.0f || f.stallValue < 1.0f) {
    a -= dt;
    bits |= DEPART_RECOVERING;
  } else if (opposing) {
    a -= std::fabs(rudder) * dt * 0.2f;
    bits |= DEPART_RECOVERING;
  }
  if (!(bits & DEPART_RECOVERING) && !(bits & DEPART_DEVELOPED)) {
    // Build-up takes 8 seconds at 0.125 per second; the amount is held at 1 once developed.
    a += dt * 0.125f;
    if (a >= 1.0f) {
      bits |= DEPART_DEVELOPED;
      a = 1.0f;
    }
  } else if (bits & DEPART_RECOVERING) {
    bits &= ~DEPART_DEVELOPED;
    if (a <= 0.0f) {
      bits &= ~(DEPART_DIRECTION | DEPART_DEVELOPED | DEPART_RECOVERING);
      a = 0.0f;
    }
  }
  a = std::min(a, m);
  if (bits & DEPART_DIRECTION) {
    // The spin aims at 50 degrees of alpha and 120 degrees per second of yaw. In recovery opposite
    // rudder shrinks both: with full rudder and an amount of 0.5, g is 0.2 + 0.8 * 0.5 = 0.6, so
    // the aims become 34 degrees and 72 degrees per second.
    float th = 0.87266463f, ty = 2.0943952f;
    if (bits & DEPART_RECOVERING) {
      const float g = (1.0f - e) + e * a;
      th = g * 0.6981317f + 0.17453292f;
      ty = g * 2.0943952f;
    }
    if (d > 0.0f) ty = -ty;
    float yawError = ty - y;
    if (opposing) yawError *= 1.0f - e;
    float target = th;
    if (f.alpha < 0.0f) target = -th;
    const float pitchError = target - f.alpha;
    const float gravity = g_ObjWorld.gravity;
    // Pulls the motion towards 60 m/s along the spin's flow angle, with at most one gravity of
    // acceleration. At 50 degrees the forward aim is about 38.6 m/s, so 98.6 m/s is slowed by 1
    // m/s².
    const float gust1 = std::clamp((60.0f * std::cos(th) - body.bodyVelocity.y) / 60.0f, -gravity, gravity);
    const float gust2 = std::clamp((-60.0f * std::sin(target) - body.bodyVelocity.z) / 60.0f, -gravity, gravity);
    const float k = m * a;
    const float mass = m_State.massSum;
    VectorClass& moment = body.bodyMoment;
    // At k = 1 half of the existing moment is taken out and the pull towards the spin put in its
    // place; at k = 0 the moment is untouched.
    moment.x += m_State.stepSums[0] * k * pitchError * 0.5f - moment.x * k * 0.5f;
    moment.z += m_State.stepSums[2] * k * yawError * 0.5f - moment.z * k * 0.5f;
    VectorClass& force = body.bodyForce;
    force.x -= k * mass * f.beta;
    force.y += k * mass * gust1;
    force.z += k * mass * gust2;
  }
  bits &= ~(DEPART_MAY_DEPART | DEPART_PILOT_OPPOSES | DEPART_AI_CLEAR);
}

// ---- the player's autopilot ----------------------------------------------------------------------------

void JetbodyClass::RunAutopilot() {
  const AIDataClass& ai = m_Type->ai;
  AircraftFlightState& f = m_Flight;
  const RigidBodyClass& body = m_Body;
  const int level = m_StepContext.level;
  if (!m_ControlValues || m_ControlValueCount < 2) return;
  const float roll = body.angles.z, pitch = body.angles.x;
  float rollCommand = -roll * ai.aileronDeltaRoll;
  // Damping by the roll rate; level 0 goes without, as its rates are already led by the controls.
  if (level >= 1) rollCommand += ai.aileronRollRate * body.angularVelocity.y;
  float& held = g_PlayerFlight.heldAltitude;
  // The held altitude follows the aircraft while its pitch is outside 0 to 10 degrees, and moves
  // up whenever it is higher. At 1010 with 1000 held it becomes 1010; at 990 the 1000 stays and
  // the autopilot climbs back.
  if (pitch > 0.17453292f || pitch < 0.0f || f.altitude > held) held = f.altitude;
  const float target = std::clamp(ai.pitchForVerticalVelocity * body.velocity.z + (held - f.altitude) * ai.pitchForAltitude,
                                  ai.minPitchForAltitude, ai.maxPitchForAltitude);
  float error = target - pitch;
  // Shows how far the elevator still works vertically: 1 with level wings, near 0 on edge,
  // negative when inverted.
  float c = 1.0f - std::fabs(body.orientation.row[0].z);
  if (body.orientation.row[2].z < 0.0f) c = -c;
  if (error < 0.0f)
    error *= c;
  else
    error = error < c && c != 0.0f ? error / c : 1.0f;
  float pitchCommand = -(error * ai.elevatorDeltaPitch);
  if (level >= 1) pitchCommand -= ai.elevatorPitchRate * body.angularVelocity.x;
  m_ControlValues[0] = std::clamp(pitchCommand, -1.0f, 1.0f);
  m_ControlValues[1] = std::clamp(rollCommand, -1.0f, 1.0f);
}

void JetbodyClass::UpdateDamageState() {
  const bool player = (m_State.status & STATUS_PLAYER) != 0;
  const bool autopilot = (m_Flight.flags & FLIGHT_AUTOPILOT) || (m_State.status & STATUS_PLAYER_HELD_OFF);
  // The flight control steps before the base class's damage update. Update calls this after the
  // motion, with the player's status bit already restored, so the flags passed are the true ones.
  m_FlightControl.Step(m_StepContext.level, player, autopilot);
  InputObjectClass::UpdateDamageState();
}
