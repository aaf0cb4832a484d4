// The AI pilot's hands: set points that turn pitch, roll, heading, altitude and speed goals
// into the control block's inputs, the limits every state flies within, and the guards the
// think runs before it plans (ground clearance, collision threat, stall).
#include <algorithm>
#include <cmath>

#include "AircraftAIClass.h"
#include "AircraftModule.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "FlightTrace.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "ObjectsNear.h"
#include "RigidBodyClass.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kDeg = 0.017453292f;
constexpr int kRoleBomber = 2, kRoleTransport = 3;

// When the bounds cross, lo wins. A NaN fails both comparisons and comes out as lo, so FinishStep
// runs finite first to get a centred control instead of full deflection.
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// A value that is not a finite number becomes 0: nothing of the kind reaches the controls.
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// ---- pitch and roll -------------------------------------------------------------------------------------

void AircraftAIClass::SetPitch(float e) {
  const float q = m_Owner->body->angularVelocity.x;
  // A positive e asks for nose up and gives a negative input: throughout these set points,
  // negative Control(0) is pull and positive is push.
  Control(0) = finite(-(e * m_AIData->elevatorDeltaPitch) - q * m_AIData->elevatorPitchRate);
  if (g_FlightTrace.IsWriting() && IsPlayer()) g_FlightTrace.Printf("|SetPitch: \t%5.2f\t%5.2f\t", e, q);
}

void AircraftAIClass::SetRoll(float e) {
  const float p = m_Owner->body->angularVelocity.y;
  Control(1) = finite(e * m_AIData->aileronDeltaRoll + p * m_AIData->aileronRollRate);
}

// Folds in the pull (positive) or push (negative) that the heading and speed set points have
// gathered, so it has to run after them and before FinishStep, which drops whatever is left.
// Clearing it here keeps one correction from being applied twice.
void AircraftAIClass::ApplyPitchCorrection() {
  float f = 1.0f;
  const float h = Height();
  // A push fades out towards the ground: at 250 m only half of it is applied. A pull is never
  // weakened.
  if (m_PitchCorrection < 0.0f && h < 500.0f) f = h * 0.002f;
  Control(0) = finite(Control(0) - m_PitchCorrection * f);
  m_PitchCorrection = 0.0f;
}

// Below 150 m the bank goal stays within 90 deg, so no state can ask for inverted flight there;
// higher up the full half turn is open.
float AircraftAIClass::ClampRoll(float b) const {
  const float limit = Height() < 150.0f ? kHalfPi : 3.1415927f;
  return clampf(b, -limit, limit);
}

float AircraftAIClass::ClampPitch(float p) const {
  // Below 150 m the nose goal may go no lower than 10 deg under the horizon.
  const float lo = Height() < 150.0f ? -0.17453292f : -kHalfPi;
  return clampf(p, lo, kHalfPi);
}

// ---- heading ----------------------------------------------------------------------------------------------

void AircraftAIClass::SetHeadingCombat(float h, float p) {
  const AIDataClass& a = *m_AIData;
  const float c = UpZ();
  bool inverted = false;
  float g;
  // With the goal in the forward half, a climb cuts the bank limit to as little as half of
  // m_MaxRoll. A dive raises it above 90 deg: p = -0.2 gives 108 deg, and from -0.5 down it stays
  // at 135 deg.
  if (std::fabs(h) < kHalfPi) {
    if (p >= 0.0f) {
      g = m_MaxRoll * std::max(1.0f - p, 0.5f);
    } else {
      g = p >= -0.5f ? (1.0f - p) * kHalfPi : 2.3561945f;
      inverted = true;
    }
    g = std::max(g, a.maxRollForHeading);
  } else {
    g = kHalfPi;
  }
  if (Role() == kRoleBomber || Role() == kRoleTransport) {
    g = std::min(g, a.maxRollCombat);
    inverted = false;
  }
  const float height = Height();
  // Under 250 m the bank limit shrinks in proportion to height: at 125 m, no more than 45 deg.
  if (height < 250.0f) g = std::min(g, kHalfPi) * height * 0.004f;
  float v = h * a.rollForHeading - (h - m_LastHeadingError) * InverseFrameTime() * a.rollForHeadingRate;
  v = clampf(v, -g, g);
  // For a goal well below, the bank is mirrored about the vertical so that lift pulls the nose
  // down: 60 deg becomes 120 deg to the same side. It needs more than 500 m of height and a
  // heading error above 5 deg.
  if (inverted && p < -0.1f && height > 500.0f && std::fabs(h) > 5.0f * kDeg && (m_Flags & AI_ENGAGED) &&
      std::fabs(v) < kHalfPi)
    v = v > 0.0f ? kPi - v : -kPi - v;
  SetRoll(v - Roll());
  float& elevator = Control(0);
  // Same signs mean the aircraft is already banked into the turn, so pulling brings the nose
  // towards the goal; otherwise a pull would carry it away, and the elevator is faded out instead.
  if (h * Roll() > 0.0f) {
    float F = (1.0f + 0.3f * m_Skill) * a.pitchForRoll;
    // The pull is full from 60 deg of bank on and falls to nothing with wings level: an upright
    // component of 0.75 leaves half of it.
    if (std::fabs(c) > 0.5f) F *= 1.0f - 2.0f * (std::fabs(c) - 0.5f);
    if (p < 0.0f && c > 0.0f) F += p * c;
    // A push still waiting from an earlier set point is replaced, not summed, so that it cannot
    // eat up the turn's pull.
    if (F > 0.0f) m_PitchCorrection = m_PitchCorrection < 0.0f ? F : m_PitchCorrection + F;
    // Caps the push at the upright component: none is left at 90 deg of bank, and inverted the
    // stick must pull by at least that much.
    if (elevator > c) elevator = c;
  } else {
    elevator *= std::fabs(c);
  }
  if (m_Owner->damageState <= 1) {
    // Besides the controls, the body itself is turned towards the goal, at up to 1 deg/s for skill
    // 0 and 2.6 deg/s for skill 4. Damage state 2 and above loses this help.
    const float step = (1.0f + 0.4f * m_Skill) * kDeg * FrameTime();
    VectorClass angles = m_Owner->body->angles;
    angles.y += clampf(h, -step, step);
    m_Owner->body->SetAngles(angles);
  }
  m_LastHeadingError = h;
  if (c > 0.0f) {
    const float maxRudder = m_Dogfight->maxRudderForManeuver;
    float q = clampf(h * a.rudderForHeading, -maxRudder, maxRudder);
    // Rudder that works against the current aileron input is halved.
    if (q * Control(1) < 0.0f) q *= 0.5f;
    const float alphaTerm = a.maxAlpha > 0.0f ? 1.0f + m_Air->alpha / a.maxAlpha : 1.0f;
    Control(2) = finite(c * q * alphaTerm);
  } else {
    Control(2) = 0.0f;
  }
  if (g_FlightTrace.IsWriting() && IsPlayer())
    g_FlightTrace.Printf("_SetHeadingCombat:\t%5.3f\t%5.3f\t%5.3f\t%5.3f\n", h, p, g, v);
}

// The calmer turn for travel. Small errors get a gentle bank and no pull, larger ones a steeper
// bank with a pull to match; low speed, high alpha and low height then tighten it. Unlike the
// combat turn it wraps its error itself and ends with SetRudder, which centres the slip.
void AircraftAIClass::SetHeading(float x) {
  const AIDataClass& a = *m_AIData;
  const float h = mathWrapAnglePi(x);
  const float rate = (h - m_LastHeadingError) * InverseFrameTime();
  float v = h * a.rollForHeading;
  float g = m_MaxRoll;
  bool coupling = true;
  float k1 = 1.0f, k2 = 1.0f;
  // Within 5 deg the gain is halved, the rate term is ten times stronger and the bank stops at 10
  // deg.
  if (std::fabs(h) < 5.0f * kDeg) {
    v = 0.5f * h * a.rollForHeading - 10.0f * a.rollForHeadingRate * rate;
    g = std::min(g, 10.0f * kDeg);
    coupling = false;
  } else if (std::fabs(h) < 45.0f * kDeg) {
    v -= a.rollForHeadingRate * rate;
    // Up to 45 deg of error the bank may be twice the error: 10 deg off the heading allows 20 deg
    // of bank.
    g = std::min(g, 2.0f * std::fabs(h));
  }
  // On a landing order neither the alpha nor the stall speed limits apply, so the turn keeps its
  // bank and pull at approach speeds.
  if (m_Order != AI_ORDER_LAND) {
    if (a.maxAlpha > 0.0f && m_Air->alpha <= a.maxAlpha)
      k1 = 1.0f - m_Air->alpha / a.maxAlpha;
    else
      coupling = false;
    const float S = m_FC->GetStallSpeed() * TasFactor();
    const float m = (m_Air->flags & (FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2)) ? 0.5f : 0.0f;
    const float speed = Speed();
    // Below the stall speed the bank is held to 10 deg with no pull. Over the next 12.86 m/s the
    // limit grows from 10 to 20 deg and the pull factor k2 from 0 to 1: halfway, 15 deg and half
    // the pull. With flaps out the limit in this band starts at 15 deg.
    if (speed < S) {
      g = std::min(g, 10.0f * kDeg);
      coupling = false;
      k2 = 0.0f;
    } else if (speed > S + 12.8611f) {
      k2 = 1.0f;
    } else {
      k2 = (speed - S) * 0.0777538f;
      g = std::min(g, (std::max(k2, m) + 1.0f) * 10.0f * kDeg);
    }
  }
  const float height = Height();
  if (height < 250.0f) g = std::min(g, kHalfPi) * std::max(height, 0.0f) * 0.004f;
  v = clampf(v, -g, g);
  SetRoll(v - Roll());
  if (coupling) {
    const float c = UpZ();
    float& elevator = Control(0);
    if (h * Roll() > 0.0f) {
      // 1/c - 1 is the extra lift a level turn needs: 0.41 at 45 deg of bank, 1 at 60 deg, where
      // the fixed value takes over without a step.
      m_PitchCorrection += c > 0.5f ? (1.0f / c - 1.0f) * a.pitchForRoll : a.pitchForRoll;
      // This scales the whole pending correction, including what SetSpeed has added before, so the
      // order of the two calls changes the result.
      m_PitchCorrection *= k2 * k1;
      if (elevator > c) elevator = c;
    } else {
      elevator *= std::fabs(c);
    }
  }
  const float step = kDeg * FrameTime();
  VectorClass angles = m_Owner->body->angles;
  angles.y += clampf(h, -step, step);
  m_Owner->body->SetAngles(angles);
  m_LastHeadingError = h;
  SetRudder();
}

// ---- altitude, load factor, speed ---------------------------------------------------------------------------

void AircraftAIClass::SetAltitude(float e, float offset) {
  const AIDataClass& a = *m_AIData;
  const float vz = m_Owner->body->velocity.z;
  const float B = LevelAlpha(0.13962634f, 0.06981317f);
  float g = e * a.pitchForAltitude + (vz - offset) * a.pitchForVerticalVelocity + B;
  const float f = Pitch();
  if (f > 0.0f) {
    float U = m_MaxPitch;
    // The limit is wide while the nose is low and closes to m_MaxPitch as the nose gets there.
    // With a 30 deg maximum, a nose at 15 deg may still aim for 75, one at 30 deg only for 30. The
    // lower limit mirrors this.
    if (m_MaxPitch > 0.0f && f < m_MaxPitch) U += (1.0f - f / m_MaxPitch) * kHalfPi;
    g = std::min(g, U);
  } else {
    const float minPitch = a.minPitchForAltitude;
    float L = minPitch;
    if (minPitch < 0.0f && f > minPitch) L -= (1.0f - f / minPitch) * kHalfPi;
    g = std::max(g, L);
  }
  const float d = g - f;
  // k is 1 with wings level and falls to 0 at 90 deg of bank; inverted it turns negative, so that
  // lowering the nose becomes a pull.
  float k = 1.0f - std::fabs(m_Owner->body->orientation.row[0].z);
  if (UpZ() < 0.0f) k = -k;
  float demand;
  if (d <= 0.0f)
    demand = d * k;
  else if (d < k)
    demand = d / k;
  else
    demand = 1.0f;
  if (g_FlightTrace.IsWriting() && IsPlayer())
    g_FlightTrace.Printf("|SetAltitude: \t%5.1f\t%5.1f\t%5.2f\t%5.2f\t%5.2f\t%5.2f\t%5.2f\t%5.2f\t", e, vz, g, demand, f,
                         a.maxAlpha > 0.0f ? m_Air->alpha / a.maxAlpha : 0.0f, m_FC->m_LiftPerAlpha, B);
  SetPitch(finite(demand));
}

// 1 g leaves the stick centred and 6 g is full pull.
void AircraftAIClass::SetLoadFactor(float n) { Control(0) = clampf(-0.2f * (n - 1.0f), -1.0f, 1.0f); }

// Sets the throttle for a speed error x (positive asks for more speed) and returns 1 with the
// afterburner lit. What the throttle cannot deliver goes into m_PitchCorrection, trading height
// against speed.
int AircraftAIClass::SetSpeed(float x, int airbrakes) {
  const AIDataClass& a = *m_AIData;
  x = finite(x);
  const float cruise = m_FC->m_CruiseThrottle;
  // An error within 1.29 m/s leaves the throttle at cruise, corrected by the acceleration alone.
  // That correction is doubled here, and also when the aircraft is accelerating the wrong way.
  const bool deadBand = std::fabs(x) < 1.2861099f;
  float w = deadBand ? cruise : cruise + x * a.throttleDeltaSpeed;
  float acc = m_Owner->body->bodyAcceleration.y;
  if (deadBand || acc * x < 0.0f) acc *= 2.0f;
  w += acc * a.throttleVelocity;
  float b = 0.0f, m = m_ThrottleFactor;
  const float u = m_FC->GetMaxNormalThrottle();
  float& throttle = Control(3);
  const bool wasAfterburner = throttle > u;
  // Keeps the afterburner from flickering. After each switch a 2 s timer runs: while it runs, a
  // lit burner is held just above the normal maximum u, and an unlit one is capped just below it.
  // Lighting also needs a large enough speed error and a throttle factor above u.
  if (HasAfterburner()) {
    m_AfterburnerTimer -= FrameTime();
    if (wasAfterburner && m_AfterburnerTimer > 0.0f) {
      b = u + 0.03f;
      m = std::max(m, u + 0.03f);
    } else if (!wasAfterburner &&
               !(m_AfterburnerTimer <= 0.0f && x >= a.deltaSpeedForAfterburner && m_ThrottleFactor > u)) {
      m = std::min(m, u - 0.01f);
    }
  }
  throttle = finite(std::min(std::max(w, b), std::max(m, b)));
  // A demand below idle raises the nose to lose speed, by at most 10 deg.
  if (w < 0.0f) {
    m_PitchCorrection += std::min(-w * a.pitchForThrottle, 10.0f * kDeg);
  } else if (w > m && Height() > 2.0f * m_Dogfight->safeAltitude) {
    const float f = std::min(1.0f, (Height() - 2.0f * m_Dogfight->safeAltitude) * 0.01f);
    m_PitchCorrection -= std::min((w - m) * a.pitchForThrottle * f, 10.0f * kDeg);
  }
  if (airbrakes && w <= 0.0f && x < 0.0f) {
    // An error between this threshold and 0 sends neither command, so the airbrake keeps its
    // position and does not flap in and out around one value.
    if (x < a.deltaSpeedForAirbrakes) Command(ORDER_AIRBRAKE_OUT);
  } else {
    Command(ORDER_AIRBRAKE_IN);
  }
  if (g_FlightTrace.IsWriting() && IsPlayer())
    g_FlightTrace.Printf("|SetSpeed: \t%5.2f\t%5.2f\t%5.2f\t%5.2f\t%5.2f\t%5.2f\t%5.2f\t", x, acc, cruise, w,
                         m_PitchCorrection, m, cruise);
  const bool isAfterburner = throttle > u;
  if (isAfterburner != wasAfterburner) m_AfterburnerTimer = 2.0f;
  return isAfterburner ? 1 : 0;
}

void AircraftAIClass::SetRudder() {
  const AIDataClass& a = *m_AIData;
  const float limit = m_Dogfight->maxRudderForManeuver;
  const float r = m_Owner->body->angularVelocity.z;
  // Steers against sideslip with a yaw rate term, within the same rudder limit the combat turn
  // uses.
  Control(2) = finite(clampf(m_Air->beta * a.rudderForSideslip - r * a.rudderForYawRate, -limit, limit));
}

// The combat pulls are held to the type's load factor and short of the stall; the gun pass is
// held too, since its aim gain pulls full stick at a few degrees off (10-22 g in a 7.3 g type).
void AircraftAIClass::FinishStep() {
  Control(1) = clampf(finite(Control(1)), -1.0f, 1.0f);
  // Pull is negative, so lo is the pull limit: raising it towards 0 weakens the strongest pull
  // allowed.
  float lo = -1.0f, hi = 1.0f;
  const bool combat = m_State == STATE_PURSUIT || m_State == STATE_DOGFIGHT || m_State == STATE_DEFENSIVE_TURN ||
                      m_State == STATE_BREAK_TURN || m_State == STATE_HARD_TURN || m_State == STATE_MISSILE_EVASION ||
                      m_State == STATE_GUN_ATTACK;
  const float t = m_Air->stallValue;
  if (!combat) {
    // Outside combat the limit eases with the stall value: 1 leaves half the pull, 2 leaves none.
    if (t > 0.0f) lo = std::max(-1.0f, 0.5f * t - 1.0f);
  } else {
    if (m_Flags & AI_ENGAGED) {
      lo = -m_Dogfight->maxPitchInput;
      hi = m_Dogfight->maxPitchInput;
    }
    const float G = m_FC->GetMaxG();
    // The load at which the pilot starts to ease off grows with skill: 2 g at skill 0, 6 g at
    // skill 2, never beyond the type's limit.
    const float l = std::min(G, 2.0f * (m_Skill + 1));
    const float n = m_Air->loadFactor;
    if (n > G + 1.0f) {
      lo = 0.0f;
    } else if (n > l && G + 1.0f > l) {
      // Between the pilot's load and 1 g over the type's limit the pull fades on a square curve.
      // With G = 7.3 and l = 6, a load of 7.15 g gives s = 0.5 and lo = -0.75.
      const float s = (n - l) / (G + 1.0f - l);
      lo = std::max(lo, s * s - 1.0f);
    }
    const float margin = 0.3f + 0.1f * m_Skill;
    // Past the margin each bit of stall value takes away as much pull: at skill 2 the margin is
    // 0.5, so a value of 0.8 leaves 0.7 of the stick.
    if (t > margin) lo = std::max(lo, t - margin - 1.0f);
  }
  // Near a deep stall lo can rise above hi. Taking the larger of the two as the upper bound lets
  // lo win, which forces a push.
  Control(0) = std::min(std::max(finite(Control(0)), lo), std::max(hi, lo));
  Control(2) = clampf(finite(Control(2)), -1.0f, 1.0f);
  Control(3) = clampf(finite(Control(3)), 0.0f, 1.5f);
  m_PitchCorrection = 0.0f;
}

// ---- goals near the ground -------------------------------------------------------------------------------------

void AircraftAIClass::SetClimbToSafeAltitude() {
  // Altitude minus height is the elevation of the ground below. An aircraft under the floor climbs
  // to it; one above holds its present altitude, cut to the ceiling if the type has one.
  const float floor = Altitude() - Height() + m_Dogfight->safeAltitude;
  const float ceiling = m_FC->GetCeiling();
  m_GoalAltitude = Altitude() <= floor ? floor : (ceiling > 0.0f ? std::min(Altitude(), ceiling) : Altitude());
}

// Unlike the climb goal above, this one also leads down to the safe altitude when the aircraft is
// higher.
void AircraftAIClass::SetSafeAltitudeGoal() { m_GoalAltitude = Altitude() - Height() + m_Dogfight->safeAltitude; }

float AircraftAIClass::SafeAltitudeFloor(float altitude) const {
  const float vz = m_Owner->body->velocity.z;
  const float sink = vz < 0.0f ? -vz : 0.0f;
  // Six seconds of the present sink are added to the floor, so a descent at 20 m/s raises it by
  // 120 m.
  return std::max(altitude, Altitude() - Height() + m_Dogfight->safeAltitude + 6.0f * sink);
}

void AircraftAIClass::RandomizeHeadingOffset() {
  // From skill 4 on there is no offset; below that the random range widens by 2 deg for each level
  // missing.
  m_GoalHeading = m_Skill >= 4 ? 0.0f : objRandomFloat((4 - m_Skill) * 0.034906585f);
}

// ---- guards ---------------------------------------------------------------------------------------------------

int AircraftAIClass::CheckGroundClearance() {
  const float height = Height();
  if (!(m_Flags & AI_STEER) || !Airborne() || m_Owner->damageState >= 3 || (m_State >= 37 && m_State <= 45) ||
      height >= 1666.7f)
    return 0;
  float safe = m_Dogfight->safeAltitude;
  // States 28 to 36 may work down to 30 m; inverted flight then doubles whichever margin applies.
  if (m_State >= 28 && m_State <= 36) safe = std::min(safe, 30.0f);
  if (UpZ() < 0.0f) safe *= 2.0f;
  // After takeoff the aircraft is bound to be below the safe altitude, so low height alone must
  // not trigger the guard.
  const bool afterTakeoff = m_PrevWaypoint && m_PrevWaypoint->m_Type == WAYPOINT_KIND_TAKEOFF;
  bool act = height < safe && !afterTakeoff;
  if (!act) {
    const RigidBodyClass& b = *m_Owner->body;
    const double px = b.position.x + 6.0 * b.velocity.x, py = b.position.y + 6.0 * b.velocity.y;
    const float dz = 6.0f * b.velocity.z;
    const float terrain = g_ObjWorld.ter ? g_ObjWorld.ter->terGetHeight(px, py) : 0.0f;
    const float z = Altitude();
    const float ground = z - height;
    if (dz < 0.0f) {
      // In a descent the clearance is checked against both the ground below and the terrain at the
      // point six seconds ahead. At 400 m, sinking 50 m/s with 150 m required, 100 m would remain
      // and the guard acts.
      act = height + dz < safe || (z + dz) - terrain < safe;
    } else {
      const float rise = terrain - ground;
      // Level or climbing, the terrain ahead counts only if it is higher. Normally the climb is
      // not credited: 300 m of height against a 200 m rise leaves 100 m. After takeoff it is, or
      // every hill would break off the departure.
      if (rise > 0.0f) act = afterTakeoff ? (rise > dz && (z + dz) - terrain < safe) : (height - rise < safe);
    }
  }
  if (!act) return 0;
  m_Flags &= ~AI_ENGAGED;
  return EnterState(STATE_CLIMB_OUT, nullptr, 0);
}

namespace {

// The nearest other object to an aircraft, for the collision guard.
constexpr double kThreatSearchMargin = 200.0;  // metres
struct NearestSearch {
  // Has to stay the first member: the walk hands the callback a pointer to the record, which is
  // cast back to the whole search.
  ObjectEnumerationRecord record;
  BaseObjectClass* self;
  PositionClass at;
  BaseObjectClass* best;
  double bestSq;
};

int nearestCallback(BaseObjectClass* object, ObjectEnumerationRecord* record) {
  auto* s = reinterpret_cast<NearestSearch*>(record);
  // The pilot's own aircraft would otherwise be found at distance 0 and win every search.
  if (object == s->self || !object->IsActive()) return 0;
  void* p = nullptr;
  // A formation answers its lead's motion: no body to steer clear of (the lead would forever
  // avoid its own flight).
  if (object->GetInterface(OBJECT_KIND_FORMATION, &p) && p) return 0;
  // A store on its rails rides with its carrier, whose own body is the one to miss: an armed
  // aircraft found its missiles a metre off, avoided them every think and never fought.
  if (object->GetInterface(OBJECT_KIND_MOUNT, &p) && p && static_cast<ObjectMountClass*>(p)->IsMounted()) return 0;
  if (!object->GetInterface(OBJECT_KIND_MOTION, &p) || !p) return 0;
  PositionClass pos;
  static_cast<ObjectMotionClass*>(p)->GetPosition(&pos);
  const double dx = pos.x - s->at.x, dy = pos.y - s->at.y, dz = pos.z - s->at.z;
  const double d2 = dx * dx + dy * dy + dz * dz;
  if (d2 < s->bestSq) {
    s->bestSq = d2;
    s->best = object;
  }
  return 0;
}

float radiusOf(BaseObjectClass* o) {
  void* p = nullptr;
  // -1 marks an object without a radius, distinct from a real radius of 0; CheckThreat then falls
  // back to 2 m for the pair.
  if (!o || !o->GetInterface(OBJECT_KIND_COMBAT, &p) || !p) return -1.0f;
  return static_cast<ObjectCombatClass*>(p)->GetRadius();
}

}  // namespace

int AircraftAIClass::CheckThreat() {
  if (!Airborne() || m_State > 36 || m_State == STATE_FORMATION || m_State == STATE_MISSILE_EVASION ||
      m_State == STATE_RADAR_EVASION || !g_ObjWorld.obj)
    return 0;
  NearestSearch s{};
  s.record.mode = 0;
  s.record.groupId = -1;
  s.record.callback = nearestCallback;
  s.self = Own();
  s.at = m_Owner->body->position;
  s.best = nullptr;
  s.bestSq = 1e30;
  // What the guard turns from lies within its look-ahead at the own speed: the nearest found
  // there is the nearest of all. Without one there the whole world is walked, as a faster
  // object closing may still be near enough. The margin covers positions a step old. The
  // grid holds no missiles and decoys: their groups are walked beside it.
  const float look = (m_State >= 28 && m_State <= 36) ? 1.0f : m_ThinkPeriod + 2.0f;
  // With a think period of 1 s at 200 m/s this is 600 m, and the walk covers 800 m. A hit out in
  // the margin is not accepted below, since something nearer in time may lie beyond the grid walk.
  const double near = double(look) * Speed();
  objWalkNear(&s.record, s.at, float(near + kThreatSearchMargin));
  for (int group : {g_Jetbody.missileGroup, g_Jetbody.decoyGroup}) {
    if (group == -1) continue;
    // The same search carries on through these groups, so best stays the nearest over all the
    // walks.
    s.record.groupId = group;
    g_ObjWorld.obj->objEnumerateObjects(0, 1, &s.record);
  }
  s.record.groupId = -1;
  if (!s.best || !(s.bestSq <= near * near)) {
    s.best = nullptr;
    s.bestSq = 1e30;
    g_ObjWorld.obj->objEnumerateObjects(-1, 0, &s.record);
  }
  BaseObjectClass* other = s.best;
  // The target and the attack object are approached on purpose and must not trigger the avoidance.
  if (!other || !IsLive(other) || other == m_Target || other == m_AttackObject) return 0;
  // An escort flies close to its commander's group, so members of that group are ignored.
  if (m_State == STATE_ESCORT && m_Commander && other->GetID() != -1) {
    void* group = nullptr;
    if (m_Commander->GetInterface(OBJECT_KIND_FORMATION, &group) && group &&
        static_cast<FormationGroupClass*>(group)->FindMember(other->GetID()) != -1)
      return 0;
  }
  if (m_State == STATE_LEVEL_BOMBING && Role() != kRoleBomber) return 0;
  const float ownR = radiusOf(Own()), otherR = radiusOf(other);
  const float r = (ownR < 0.0f || otherR < 0.0f) ? 2.0f : ownR + otherR;
  const double d2 = s.bestSq;
  // Bodies that already touch need no prediction.
  bool act = d2 <= double(r) * r;
  if (!act) {
    // The guard runs once a think: it looks ahead to the next one at the speed the two close
    // at, and takes their closest approach on the way. Looking 2 s ahead at the own speed,
    // two aircraft meeting head-on closed the last 700 m between two thinks unseen.
    // The avoidance step looks as far.
    // Two seconds more than the think period: what the turn away takes.
    const float t = look;
    void* p = nullptr;
    VectorClass ov{0, 0, 0};
    PositionClass op = s.at;
    if (other->GetInterface(OBJECT_KIND_MOTION, &p) && p) {
      static_cast<ObjectMotionClass*>(p)->GetVelocity(&ov);
      static_cast<ObjectMotionClass*>(p)->GetPosition(&op);
    }
    const VectorClass& v = m_Owner->body->velocity;
    const double rvx = ov.x - v.x, rvy = ov.y - v.y, rvz = ov.z - v.z;
    const double closing = std::sqrt(rvx * rvx + rvy * rvy + rvz * rvz);
    const double reach = t * std::max(double(Speed()), closing);
    if (d2 >= reach * reach) return 0;
    const double rx = op.x - s.at.x, ry = op.y - s.at.y, rz = op.z - s.at.z;
    const double rv2 = rvx * rvx + rvy * rvy + rvz * rvz;
    // Time of closest approach, held between now and the look-ahead: 600 m apart and closing at
    // 400 m/s gives 1.5 s. A pair drawing apart gets 0, as does one with almost no relative
    // motion, which would divide by 0.
    const double tc = rv2 > 1e-6 ? std::clamp(-(rx * rvx + ry * rvy + rz * rvz) / rv2, 0.0, double(t)) : 0.0;
    const double dx = rx + rvx * tc, dy = ry + rvy * tc, dz = rz + rvz * tc;
    const double D2 = dx * dx + dy * dy + dz * dz;
    const bool friendly = g_ObjWorld.msn && g_ObjWorld.msn->msnGetRelation(other, Own()) == 1;
    // A pass within 1.2 times the joined radii counts as a collision; a friendly aircraft beside
    // an escort may come as near as the radii themselves.
    const float limit = (friendly && (m_State == STATE_FORMATION || m_State == STATE_ESCORT)) ? r : 1.2f * r;
    if (D2 < double(limit) * limit) {
      act = true;
    } else if (!(m_State == STATE_FORMATION && friendly) && D2 < d2) {
      // A wider pass still counts if the two are getting closer and the other lies in the forward
      // half of the flight path; one coming up from behind is left to do its own avoiding.
      const double ahead = (op.x - s.at.x) * v.x + (op.y - s.at.y) * v.y + (op.z - s.at.z) * v.z;
      act = ahead > 0.0;
    }
  }
  if (!act) return 0;
  m_NearestId = other->GetID();
  m_Flags &= ~AI_ENGAGED;
  return EnterState(STATE_COLLISION_AVOIDANCE, nullptr, 0);
}

int AircraftAIClass::CheckStall() {
  int enter = 0;
  // A better pilot flies closer to the stall: skill 0 recovers from a value of 0.2, skill 4 from
  // 1.0. An engage order lifts this test, but not the speed test that follows.
  if (!(m_Flags & AI_ENGAGE_ORDERED) && m_Air->stallValue >= (m_Skill + 1) * 0.2f) enter = 1;
  if (!enter && m_FC->GetStallSpeed() * TasFactor() > Speed()) enter = 1;
  if (!enter) return 0;
  return EnterState(STATE_STALL_RECOVERY, nullptr, 0) ? 1 : 0;
}

int AircraftAIClass::StepAirborne() {
  // The takeoff counts as done at 10 m; until then 0 is returned and the state goes on.
  if (Height() < 10.0f) return 0;
  ResumeAfterTakeoff();
  return 1;
}

// ---- direct help near the ground ----------------------------------------------------------------------------

void AircraftAIClass::SettleHeight(double h, float rate) {
  RigidBodyClass& b = *m_Owner->body;
  const double z = b.position.z;
  const double s = rate * FrameTime();
  const double target = h - z > s ? z + s : (h - z < -s ? z - s : h);
  // Just half of the limited step is taken, so the height moves at no more than half of rate and,
  // once near h, halves the remaining gap each frame.
  if (std::isfinite(target)) b.position.z = (z + target) * 0.5;
}

void AircraftAIClass::SetTaxiSpeed(float speed, float acceleration) {
  RigidBodyClass& b = *m_Owner->body;
  VectorClass v = b.bodyVelocity;
  const float step = acceleration * FrameTime();
  // Changes the forward speed alone and leaves the sideways and vertical parts alone; as in
  // SettleHeight, half of the limited step is applied.
  const float next = v.y + clampf(speed - v.y, -step, step);
  v.y = finite((v.y + next) * 0.5f);
  b.SetBodyVelocity(v);
}

void AircraftAIClass::SlewPosition(const PositionClass& point, float rate, int withHeight) {
  RigidBodyClass& b = *m_Owner->body;
  const double step = rate * FrameTime();
  auto slew = [&](double& value, double goal) {
    // Each axis has its own limit, so a diagonal correction moves faster than one along a single
    // axis.
    const double next = value + std::max(-step, std::min(goal - value, step));
    if (std::isfinite(next)) value = (value + next) * 0.5;
  };
  slew(b.position.x, point.x);
  slew(b.position.y, point.y);
  if (withHeight) slew(b.position.z, point.z);
}

void AircraftAIClass::SlewVelocity(const VectorClass& goal, float rate, int withVertical) {
  RigidBodyClass& b = *m_Owner->body;
  const float step = rate * FrameTime();
  VectorClass v = b.velocity;
  auto slew = [](float& value, float to, float s) {
    const float next = value + clampf(to - value, -s, s);
    if (std::isfinite(next)) value = (value + next) * 0.5f;
  };
  slew(v.x, goal.x, step);
  slew(v.y, goal.y, step);
  // The vertical speed follows at a tenth of the rate, which leaves climb and descent mostly to
  // the flight controls.
  if (withVertical) slew(v.z, goal.z, 0.1f * step);
  b.SetVelocity(v);
}
