// The air combat maneuvers: lead pursuit, the turning fight, the defensive, break and hard
// turns, running away, the vertical reversal and the evasion of missiles and radars.
#include <algorithm>
#include <cmath>

#include "AIShared.h"
#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"
#include "interfaces/weapons.h"

namespace {

// Flies the pilot's air combat states. An entry either refuses with 0 or stores goals, limits and
// flags in the pilot and returns 1; the matching step later turns them into stick, rudder and
// throttle commands. While an entry runs, m_State still names the state being left, so several
// entries can tell a fresh start from a repeat and restart m_TargetTimer just for the former. The
// steps that hand over to the vertical reversal fill in its goals after its entry has succeeded,
// and the reversal afterwards resumes the state it interrupted.
constexpr float kDeg = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr int kRoleFighter = 0, kRoleAttack = 1, kRoleBomber = 2, kRoleTransport = 3;


}  // namespace

// ---- shared pieces ---------------------------------------------------------------------------------------

float AircraftAIClass::PitchCommand(float e) const {
  // Row 0 is the right axis, so F is 1 with level wings, falls to 0 at 90 degrees of bank and is
  // negative when inverted. An upward error is divided by F and capped at 1, a downward one
  // multiplied: at 60 degrees of bank F is about 0.134, so +0.1 gives 0.75 but -0.1 gives -0.013.
  const MatrixClass& m = m_Owner->body->orientation;
  float F = 1.0f - std::fabs(m.row[0].z);
  if (UpZ() < 0.0f) F = -F;
  if (e <= 0.0f) return e * F;
  // A positive e below F implies a positive F, so the division can't meet zero. Inverted, an
  // upward error falls through to the full command of 1.
  if (e < F) return e / F;
  return 1.0f;
}

float AircraftAIClass::AimElevation(const PositionClass& aim) const {
  // A point straight above or below has zero horizontal distance; atan2 then yields 90 degrees up
  // or down, and the clamp brings it to the combat pitch limit.
  const float h = HorizontalDistance(aim, m_Owner->body->position);
  const float e = std::atan2(float(aim.z - Altitude()), h);
  return aiClamp(e, -m_AIData->maxPitchCombat, m_AIData->maxPitchCombat);
}

void AircraftAIClass::TryVerticalReversal(const PositionClass& aim, float pitchError) {
  // The negated comparison also turns away a height that is not a number.
  if (CheckStall() || !(Height() > 1000.0f)) return;
  const float elevation = AimElevation(aim);
  // Either the aim lies over 45 degrees below the nose, or the nose is above the combat pitch
  // limit while the aim is over 15 degrees below the horizon.
  if (!(pitchError < -45.0f * kDeg || (Pitch() > m_AIData->maxPitchCombat && elevation < -15.0f * kDeg))) return;
  const float bearing = BearingTo(aim);
  const float error = aiWrapPi(bearing - Heading());
  // The goals are written after the entry because EnterVerticalReversal refuses below 1666.7 of
  // height, and a refusal must leave the current state's goals alone. It also clamps m_GoalPitch,
  // which is then replaced here. The sign of m_TurnAngle later picks the side of the roll.
  if (EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
    m_GoalHeading = bearing;
    m_TurnAngle = error;
    // The goal is no steeper than 15 degrees down: an aim at -40 degrees gives -15, one at -5
    // gives -5.
    m_GoalPitch = std::max(-15.0f * kDeg, elevation);
  }
}

void AircraftAIClass::BreakTurnPitchCorrection() {
  // Roll in radians, capped at 1, weights both additions, so the full correction comes at about 57
  // degrees of bank and none with level wings.
  const float r = std::min(std::fabs(Roll()), 1.0f);
  m_PitchCorrection += r * m_AIData->pitchForRoll;
  const float n = m_Air->loadFactor;
  // A pilot wants skill + 1 g in the turn and gets 0.1 for each g short of it. Skill 3 at 2.5 g
  // and steep bank adds (4 - 2.5) * 0.1 = 0.15. The sum takes effect in the ApplyPitchCorrection
  // call that follows in the callers.
  if (m_Skill + 1 > n) m_PitchCorrection += r * (m_Skill + 1 - n) * 0.1f;
}

// ---- entries -------------------------------------------------------------------------------------------

int AircraftAIClass::EnterPursuit(const void*) {
  if (!IsTargetAttackable()) return 0;
  Command(ORDER_AIRBRAKE_IN);
  // A repeated entry keeps the timer running, so it measures the time spent in the state across
  // thinks.
  if (m_State != STATE_PURSUIT) m_TargetTimer = 0.0f;
  return 1;
}

int AircraftAIClass::EnterDogfight(const void*) {
  if (!IsTargetAttackable()) return 0;
  m_Flags |= AI_STEER;
  if (m_State != STATE_DOGFIGHT) m_TargetTimer = 0.0f;
  return 1;
}

int AircraftAIClass::EnterVerticalReversal(const void*) {
  // A repeat must stop here: going on would record the reversal as its own m_ResumeState and
  // restart the roll phase.
  if (m_State == STATE_VERTICAL_REVERSAL) return 1;
  if (Height() < 1666.7f) return 0;
  m_GoalSpeed = m_FC->GetCornerSpeed() * TasFactor();
  m_Flags |= AI_STEER;
  m_ResumeState = m_State;
  // Phase 0 lasts until the roll passes 90 degrees toward the chosen side.
  m_SubPhase = 0;
  m_StepDone = 1;
  m_GoalPitch = std::max(m_GoalPitch, -m_AIData->maxPitchCombat);
  return 1;
}

int AircraftAIClass::EnterDefensiveTurn(const void*) {
  if (!IsTargetAttackable()) return 0;
  m_Flags |= AI_STEER;
  if (m_State != STATE_DEFENSIVE_TURN) m_TargetTimer = 0.0f;
  return 1;
}

// The break turn (60 degrees of bank) and the hard turn (45): the side from the argument's word,
// else kept on re-entry, else chosen.
int AircraftAIClass::EnterTurn(int state, const void* argument) {
  const bool again = m_State == state;
  if (!again) {
    // The altitude goal is set once per turn; a repeat keeps flying to the first one.
    SetClimbToSafeAltitude();
    m_TargetTimer = 0.0f;
  }
  const float angle = state == STATE_BREAK_TURN ? 1.0471976f : 0.7853982f;
  if (argument) {
    // Any nonzero word means right, a positive bank. An argument overrides the running turn's
    // side, so a caller wanting to continue a turn must pass that side.
    m_TurnAngle = *static_cast<const int*>(argument) ? angle : -angle;
  } else if (!again) {
    // A break out of formation goes to the side of the goal point, with zero counted as right;
    // other fresh turns toss a coin.
    const bool right = state == STATE_BREAK_TURN && m_State == STATE_FORMATION ? m_GoalPoint.x >= 0.0f
                                                                               : rndPercentChance(50) != 0;
    m_TurnAngle = right ? angle : -angle;
  }
  m_Flags |= AI_STEER;
  if (state == STATE_BREAK_TURN) {
    m_ThrottleFactor = 1.0f;
  } else {
    if (!(m_Flags & AI_ENGAGED)) m_StepDone = 0;
    m_ThrottleFactor = m_FC->GetMaxNormalThrottle();
  }
  return 1;
}

int AircraftAIClass::EnterRunAway(int state) {
  // With no threat left there is nothing to run from: the target and both engagement flags are
  // dropped before the refusal.
  if (!IsThreatenedByTarget()) {
    m_Flags &= ~(AI_ENGAGED | AI_ENGAGE_ORDERED);
    m_StepDone = 0;
    SetTarget(-1);
    return 0;
  }
  const bool again = m_State == state;
  if (!again) m_TargetTimer = 0.0f;
  // The three ways of running differ in altitude. Evading climbs to a safe altitude once,
  // extending renews its safe altitude goal on each entry, and climbing away heads once for the
  // type's ceiling or 12000, whichever is lower.
  if (state == STATE_EVADE && !again) SetClimbToSafeAltitude();
  if (state == STATE_EXTEND) SetSafeAltitudeGoal();
  if (state == STATE_CLIMB_AWAY && !again) m_GoalAltitude = std::min(m_Type->flightControl.ceiling, 12000.0f);
  // A repeat keeps its heading with the chance chanceContinue; a fresh run or a failed roll points
  // directly away from the target. A bearing of 0.5 gives 3.64, wrapped to about -2.64.
  if (!(again && rndPercentChance(m_Dogfight->chanceContinue))) {
    const AIObjectMotion t = aiMotionOf(m_Target);
    m_GoalHeading = aiWrapPi(BearingTo(t.p) + kPi);
  }
  Command(ORDER_AIRBRAKE_IN);
  m_ThrottleFactor = 1.0f;
  m_Flags |= AI_STEER;
  m_MaxPitch = m_AIData->maxPitchForAltitude;
  m_MaxRoll = m_AIData->maxRollForHeading;
  return 1;
}

int AircraftAIClass::EnterMissileEvasion(const void* argument) {
  if (Role() == kRoleBomber) return 0;
  // The attack states 8 to 12 and the states from 28 up are not interrupted, except that either
  // evasion may pass into this one.
  if ((m_State >= 8 && m_State <= 12) || (m_State >= 28 && m_State != STATE_MISSILE_EVASION && m_State != STATE_RADAR_EVASION))
    return 0;
  // Without a missile id this is a renewal of the evasion: new altitude goal and heading offset,
  // while target, throttle and timer stay as they are.
  if (!argument) {
    SetSafeAltitudeGoal();
    RandomizeHeadingOffset();
    return 1;
  }
  const int id = *static_cast<const int*>(argument);
  BaseObjectClass* missile = FindObject(id);
  // The mask itself is tested too, since an unset one would match no object.
  if (!IsLive(missile) || !(g_ObjWorld.flags.missile && (missile->GetFlags() & g_ObjWorld.flags.missile))) return 0;
  if (!aiInterface<WeaponGuidanceClass>(missile, OBJECT_KIND_WEAPON)) return 0;
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(missile, OBJECT_KIND_INFO);
  BaseObjectClass* own = Own();
  // The missile becomes the target when it is homing on this aircraft; StepMissileEvasion reads it
  // back from m_Target.
  if (info && own && info->GetState(MISSILE_STATE_TARGET) == own->GetID()) SetTarget(id);
  const int seeker = info ? info->GetState(MISSILE_STATE_GUIDANCE_TYPE) : 0;
  // Against a heat seeker the engine is throttled back, more so by better pilots: 0.5 at skill 0,
  // 0.1 at skill 4. Other seekers get full throttle.
  m_ThrottleFactor = seeker == GUIDANCE_HEAT ? 0.1f * (5 - m_Skill) : 1.0f;
  m_MaxPitch = m_AIData->maxPitchCombat;
  m_MaxRoll = m_AIData->maxRollCombat;
  SetSafeAltitudeGoal();
  m_GoalSpeed = m_FC->GetCornerSpeed() * TasFactor();
  m_Flags = (m_Flags & ~AI_ENGAGED) | AI_STEER;
  if (Role() == kRoleFighter) m_Flags |= 0x30;
  else if (Role() == kRoleAttack) m_Flags |= 0x50;
  m_StepDone = 1;
  const int mission = GetFlightMissionType();
  const bool attackRun = m_State >= 28 && m_State <= 36;
  if (Role() != kRoleFighter) {
    // Outside SEAD the stores go when the flight answers with nonzero; the tanks go in either
    // case.
    if (!attackRun && mission != MISSION_SEAD && TellFlight(FLIGHT_CMD_OBJECTIVE_DONE, -1)) Command(ORDER_JETTISON);
    Command(ORDER_DROP_TANKS);
  } else {
    Command(attackRun || mission == MISSION_SEAD ? ORDER_DROP_TANKS : ORDER_JETTISON);
  }
  // A wingman in his slot reports the break to the flight. Otherwise a fighter with a partner
  // calls that partner in, passing its own id.
  if (m_State == STATE_FORMATION && (m_Flags & AI_IN_SLOT)) {
    TellFlight(AI_MSG_BREAK, own ? own->GetID() : -1);
  } else if (Role() == kRoleFighter && m_Partner) {
    if (ObjectOrdersClass* p = OrdersOf(m_Partner)) p->GiveOrder(AI_MSG_JOIN_ATTACK, own ? own->GetID() : -1, 0);
  }
  m_TargetTimer = 0.0f;
  RandomizeHeadingOffset();
  return 1;
}

int AircraftAIClass::EnterRadarEvasion(const void* argument) {
  if (Role() == kRoleBomber || Role() == kRoleTransport) return 0;
  if (m_State >= 8 && m_State != STATE_RADAR_EVASION) return 0;
  if (!argument) {
    // At most once in ten seconds of evasion the pilot may give it up. Zeroing the timer before
    // the roll spaces the chances out even when he stays.
    if (m_TargetTimer > 10.0f) {
      m_TargetTimer = 0.0f;
      if (rndPercentChance(m_Dogfight->chanceCheckNewTarget)) return 0;
    }
    SetSafeAltitudeGoal();
    RandomizeHeadingOffset();
    return 1;
  }
  // This gate follows the renewal branch, so it applies to starting an evasion and not to
  // continuing one.
  if (m_Skill < 3) return 0;
  const int id = *static_cast<const int*>(argument);
  BaseObjectClass* e = FindObject(id);
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  if (!IsLive(e) || !(e->GetFlags() & (f.air | f.ground))) return 0;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(e, OBJECT_KIND_SIGNATURE);
  BaseObjectClass* own = Own();
  // The emitter's radar must be on this aircraft with a state above 1. StepRadarEvasion repeats
  // the test and ends the evasion once it fails.
  if (!sig || !own || sig->GetRadarTargetID() != own->GetID() || sig->GetRadarState() <= 1) return 0;
  SetTarget(id);
  m_ThrottleFactor = 1.0f;
  m_MaxPitch = m_AIData->maxPitchForAltitude;
  m_MaxRoll = m_AIData->maxRollForHeading;
  SetSafeAltitudeGoal();
  m_GoalSpeed = m_FC->GetCornerSpeed() * TasFactor();
  m_StepDone = 1;
  m_TargetTimer = 0.0f;
  m_Flags = (m_Flags & ~AI_ENGAGED) | AI_STEER;
  if ((e->GetFlags() & f.ground) && (GetFlightMissionType() == MISSION_SEAD || Role() == kRoleAttack)) m_Flags |= 0x50;
  else if ((e->GetFlags() & f.air) && Role() == kRoleFighter) {
    m_Flags |= 0x30;
    if (ObjectOrdersClass* p = OrdersOf(m_Partner)) p->GiveOrder(AI_MSG_JOIN_ATTACK, own->GetID(), 0);
  }
  RandomizeHeadingOffset();
  return 1;
}

// ---- steps ----------------------------------------------------------------------------------------------

void AircraftAIClass::StepPursuit(float leadCap) {
  if (!IsTargetAttackable()) return;
  m_TargetTimer += FrameTime();
  const AIObjectMotion t = aiMotionOf(m_Target);
  const VectorClass ownForward = OwnForward();
  // Both are unit vectors: 1 means flying the same way, -1 head on.
  const float k = t.forward.Dot(ownForward);
  VectorClass aimVelocity = t.v;
  // When the two are opposed, own velocity joins in, scaled by k, so the speed approaches the
  // closing speed. Head on at 250 each, k is -1 and the sum has length 500, which shortens the
  // lead time.
  if (k < 0.0f) aimVelocity = aimVelocity + m_Owner->body->velocity * k;
  const PositionClass& op = m_Owner->body->position;
  VectorClass r{float(t.p.x - op.x), float(t.p.y - op.y), 0.0f};
  const float aimSpeed = fvecApproxLength2D(&aimVelocity);
  const float tgo = aiPursuitTimeToGo(fvecApproxLength2D(&r), aimSpeed, leadCap);
  PositionClass aim = t.p;
  aim.x += t.v.x * tgo;
  aim.y += t.v.y * tgo;
  aim.z += t.v.z * tgo;
  // Better pilots aim above the target, by 30 at skill 4, before the floor keeps the point off the
  // ground.
  if (m_Skill > 1) aim.z += 10.0 * (m_Skill - 1);
  aim.z = SafeAltitudeFloor(float(aim.z));
  // Full throttle in a chase, normal power when the target comes the other way.
  Control(3) = k > 0.0f ? 1.0f : m_FC->GetMaxNormalThrottle();
  const float error = AimElevation(aim) - Pitch();
  const float command = PitchCommand(error);
  SetPitch(command);
  SetHeadingCombat(aiWrapPi(BearingTo(aim) - Heading()), command);
  ApplyPitchCorrection();
  SetRudder();
  // This comes last because it can change the state; the controls for this frame are already set.
  TryVerticalReversal(aim, error);
}

void AircraftAIClass::StepDogfight() {
  if (!IsTargetAttackable()) {
    EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  m_TargetTimer += FrameTime();
  const AIObjectMotion t = aiMotionOf(m_Target);
  const PositionClass& op = m_Owner->body->position;
  const float dx = float(t.p.x - op.x), dy = float(t.p.y - op.y);
  const float d2 = dx * dx + dy * dy;
  // A positive e puts the aim behind the target along its path, a negative one ahead of it.
  const float e = aiDogfightLead(d2);
  PositionClass aim = t.p;
  aim.x -= t.v.x * e;
  aim.y -= t.v.y * e;
  aim.z -= t.v.z * e;
  // Lagging, a better pilot also aims lower: with e at 1 and skill 4, by 7.5.
  if (e > 0.0f && m_Skill > 1) aim.z -= e * (m_Skill - 1) * 2.5f;
  aim.z = SafeAltitudeFloor(float(aim.z));
  // Speed.
  VectorClass h{float(aim.x - op.x), float(aim.y - op.y), 0.0f};
  const float hd = std::sqrt(h.x * h.x + h.y * h.y);
  const VectorClass fwd = OwnForward();
  const float ahead = fwd.x * h.x + fwd.y * h.y;
  float goal = m_GoalSpeed;
  const float targetSpeed = t.v.Length();
  // Extra speed is added when the aim is ahead and there is catching up to do, in proportion to
  // how well the nose points at it. With a goal of 200, a target at 250 and 500 between them, a
  // nose-on pilot adds 50 + 0.0002 * 250000 = 100. The test on hd keeps the division from zero.
  if (ahead > 0.0f && hd > 0.0f && (m_GoalSpeed > Speed() || targetSpeed > m_GoalSpeed)) {
    goal += ahead / hd * (std::max(0.0f, targetSpeed - m_GoalSpeed) + 0.0002f * d2);
    if (m_Air->weaponWord & 0x1) goal += 5.1444f;
  }
  SetSpeed(goal - Speed(), 0);
  const float elevation = AimElevation(aim);
  const float error = elevation - Pitch();
  const float command = PitchCommand(error);
  SetPitch(command);
  float he = aiWrapPi(BearingTo(aim) - Heading());
  // Below the horizon the heading error fades with the dive, to 60 percent at -0.4 radians and to
  // nothing at -1, so the pilot pitches down rather than rolls around.
  if (elevation < 0.0f) he *= elevation < -1.0f ? 0.0f : elevation + 1.0f;
  SetHeadingCombat(he, command);
  // With the aim abeam or behind, the pull follows the bank; with it ahead and the nose going
  // down, a leftover pull is halved.
  if (ahead <= 0.0f) m_PitchCorrection = std::fabs(Roll());
  else if (command < 0.0f && m_PitchCorrection > 0.0f) m_PitchCorrection *= 0.5f;
  ApplyPitchCorrection();
  float rudder = m_Owner->body->orientation.row[0].z * error * 10.0f;
  // In a bank the rudder moves the nose vertically. It is used for that when it also helps the
  // heading error, halved if it works against the bank; otherwise SetRudder decides.
  if (rudder * he > 0.0f) {
    if (rudder * Roll() < 0.0f) rudder *= 0.5f;
    const float limit = m_Dogfight->maxRudderForManeuver;
    Control(2) = aiFinite(aiClamp(rudder, -limit, limit));
  } else {
    SetRudder();
  }
  // Squared range, so a reversal is considered from about 1.1 times cannon range outward, not in a
  // gun fight.
  if (d2 > 1.2f * m_Dogfight->maxCannonRangeSquared) TryVerticalReversal(aim, error);
}

void AircraftAIClass::StepDefensiveTurn() {
  if (!IsTargetAttackable()) {
    EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  m_TargetTimer += FrameTime();
  const AIObjectMotion t = aiMotionOf(m_Target);
  const PositionClass& op = m_Owner->body->position;
  const VectorClass w{float(t.p.x - op.x), float(t.p.y - op.y), float(t.p.z - op.z)};
  const MatrixClass& m = m_Owner->body->orientation;
  // The target in body axes: x to the right, y ahead, z above.
  const float x = m.row[0].Dot(w), y = m.row[1].Dot(w), z = m.row[2].Dot(w);
  // r is the roll that brings the target over the canopy, 90 degrees for one off the right wing.
  // The test avoids atan2 returning pi for a zero x and a negative zero z.
  const float r = (x == 0.0f && z == 0.0f) ? 0.0f : std::atan2(x, z);
  // The limit applies to the resulting bank, not to the change.
  const float rollError = ClampRoll(Roll() + r) - Roll();
  SetRoll(rollError);
  if (y > 0.0f) {
    float p = 0.0f;
    // Ahead, the pitch toward the target fades in as the roll lines up: full at r = 0, 60 percent
    // at 0.4, none from 1 radian.
    if (std::fabs(r) < 1.0f) p = (ClampPitch(std::atan2(z, y) + Pitch()) - Pitch()) * (1.0f - std::fabs(r));
    SetPitch(p);
  } else {
    // Behind, the pilot pulls by load factor instead: 7 g when lined up, 4.2 g at r = 0.4, and 1 g
    // while still rolling from 1 radian or more.
    SetLoadFactor(std::fabs(r) < 1.0f ? (1.0f - std::fabs(r)) * 7.0f : 1.0f);
  }
  SetSpeed(m_GoalSpeed - Speed(), 0);
  const float limit = m_Dogfight->maxRudderForManeuver;
  Control(2) = aiFinite(aiClamp(std::fabs(m.row[0].z) * rollError, -limit, limit));
  if (CheckStall()) return;
  if (Height() > 1000.0f && Pitch() > m_AIData->maxPitchCombat) {
    const float bearing = BearingTo(t.p);
    if (EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
      m_GoalHeading = aiWrapPi(rollError >= 0.0f ? bearing + kPi : bearing - kPi);
      m_TurnAngle = rollError;
      m_GoalPitch = -15.0f * kDeg;
    }
  } else if (Pitch() < -m_AIData->maxPitchCombat) {
    EnterState(STATE_STRAIGHT, nullptr, 1);
  }
}

void AircraftAIClass::StepBreakTurn() {
  m_TargetTimer += FrameTime();
  // The turn is given at least a think period plus four seconds before it counts as finished.
  if (m_TargetTimer >= m_ThinkPeriod + 4.0f) m_StepDone = 0;
  // Saved before the set calls below change it, for the subtraction after the pitch correction.
  const float before = Control(0);
  SetSpeed(m_GoalSpeed - Speed(), 0);
  SetRoll(m_TurnAngle - Roll());
  // Clamped at zero, so the turn climbs back to its goal but does not dive to it.
  const float altitudeError = std::max(0.0f, m_GoalAltitude - Altitude());
  SetAltitude(altitudeError, 0.0f);
  BreakTurnPitchCorrection();
  ApplyPitchCorrection();
  if (before > 0.0f && Control(0) > 0.0f) Control(0) -= before;
  const MatrixClass& m = m_Owner->body->orientation;
  float rudder = altitudeError * m.row[0].z * 10.0f;
  if (rudder * Control(1) < 0.0f) rudder *= 0.5f;
  const float limit = m_Dogfight->maxRudderForManeuver;
  Control(2) = aiFinite(aiClamp(rudder, -limit, limit));
  if (CheckStall()) return;
  if (Height() > 1000.0f && Pitch() > m_AIData->maxPitchCombat) {
    // Both are taken before the handover, as m_TurnAngle is about to change from the bank of this
    // turn to the roll direction of the reversal.
    const float diff = aiWrapPi(m_TurnAngle - Roll());
    const float heading = Heading();
    if (EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
      m_GoalHeading = aiWrapPi(heading + (diff >= 0.0f ? 0.5f * kPi : -0.5f * kPi));
      m_GoalPitch = -15.0f * kDeg;
      m_TurnAngle = diff;
    }
  }
}

void AircraftAIClass::StepHardTurn() {
  m_TargetTimer += FrameTime();
  SetSpeed(m_GoalSpeed - Speed(), 0);
  SetRoll(m_TurnAngle - Roll());
  SetAltitude(m_GoalAltitude - Altitude(), 0.0f);
  SetRudder();
  // Called for its own effect; the step has nothing left to skip.
  CheckStall();
}

void AircraftAIClass::StepRunAway() {
  m_TargetTimer += FrameTime();
  Control(3) = 1.0f;
  const float error = aiWrapPi(m_GoalHeading - Heading());
  if (m_State == STATE_CLIMB_AWAY) SetHeading(error);
  else SetHeadingCombat(error, -1.0f);
  SetAltitude(m_GoalAltitude - Altitude(), 0.0f);
}

void AircraftAIClass::StepVerticalReversal() {
  const float l = aiWrapPi(m_GoalHeading - Heading());
  float m = aiWrapPi(Roll());
  const bool right = m_TurnAngle >= 0.0f;
  const float rightZ = std::fabs(m_Owner->body->orientation.row[0].z);
  float v, pull = 0.0f;
  if (right) {
    // Past 90 degrees the phase latches. From then on a roll that wraps from 180 to -170 is read
    // as 190, so the error stays continuous through inverted flight. The left side mirrors this.
    if (m > 90.0f * kDeg) m_SubPhase = 1;
    if (m_SubPhase && m < 0.0f) m += 2.0f * kPi;
    v = kPi;
    if (m > 0.0f) pull = aiClamp(rightZ, m_AIData->pitchForRoll, 1.0f);
  } else {
    if (m < -90.0f * kDeg) m_SubPhase = 1;
    if (m_SubPhase && m > 0.0f) m -= 2.0f * kPi;
    v = -kPi;
    if (m < 0.0f) pull = aiClamp(rightZ, m_AIData->pitchForRoll, 1.0f);
  }
  // The roll goal is inverted, less the remaining heading error up to 45 degrees, which steers the
  // pull toward the goal heading. To the right, an error of 20 degrees gives 160 and one of 60
  // gives 135.
  if (std::fabs(l) < 45.0f * kDeg) v -= l;
  else v -= l > 0.0f ? 45.0f * kDeg : -45.0f * kDeg;
  // The gain of ten makes the roll brisk until the 90 degree mark.
  SetRoll((v - m) * (m_SubPhase ? 1.0f : 10.0f));
  // A turns positive once the nose is 30 degrees below the goal: with a goal of -15, at -45
  // degrees. The pull stops there and the reversal ends.
  const float A = m_GoalPitch - 30.0f * kDeg - Pitch();
  if (pull <= 0.0f || A >= 0.0f) SetPitch(0.0f);
  else SetPitch(pull * 90.0f * kDeg * 4.0f);
  if (Control(0) > 0.0f) Control(0) = 0.0f;
  Control(2) = 0.0f;
  SetSpeed(m_GoalSpeed - Speed(), 1);
  m_PitchCorrection = 0.0f;
  if (A > 0.0f) {
    // Copied first because the member is overwritten next. Entering with the reversal as current
    // state makes the resumed state start fresh.
    const int resume = m_ResumeState;
    m_ResumeState = STATE_VERTICAL_REVERSAL;
    m_State = STATE_VERTICAL_REVERSAL;
    EnterState(resume, nullptr, 1);
  }
}

// The heading error that puts the threat on the nearer beam, less the entry's random offset;
// speed and altitude go to their goals.
float AircraftAIClass::BeamHeading(const PositionClass& threat) {
  // A threat 30 degrees right gives -60: turning 60 left leaves it 90 off the right side. One at
  // 150 right gives +60.
  float g = aiWrapPi(BearingTo(threat) - Heading());
  g += g > 0.0f ? -90.0f * kDeg : 90.0f * kDeg;
  // During an evasion m_GoalHeading holds the offset, not a heading. A positive one shortens the
  // turn: 60 becomes 50 with an offset of 10.
  g += g > 0.0f ? -m_GoalHeading : m_GoalHeading;
  SetSpeed(m_GoalSpeed - Speed(), 0);
  SetAltitude(m_GoalAltitude - Altitude(), 0.0f);
  return g;
}

void AircraftAIClass::StepMissileEvasion() {
  BaseObjectClass* missile = m_Target;
  const bool valid = IsLive(missile) && g_ObjWorld.flags.missile && (missile->GetFlags() & g_ObjWorld.flags.missile) &&
                     aiInterface<WeaponGuidanceClass>(missile, OBJECT_KIND_WEAPON);
  bool beam = false;
  if (valid) {
    m_TargetTimer += FrameTime();
    ObjectInfoClass* info = aiInterface<ObjectInfoClass>(missile, OBJECT_KIND_INFO);
    BaseObjectClass* own = Own();
    const bool atMe = info && own && info->GetState(MISSILE_STATE_TARGET) == own->GetID();
    // Any missile is beamed for the first 6 - skill seconds, so skill 4 reassesses after 2. After
    // that the evasion lasts while the missile homes on this aircraft.
    beam = m_TargetTimer < 6.0f - m_Skill || atMe;
  }
  if (!beam) {
    SetTarget(-1);
    EnterState(STATE_STRAIGHT, nullptr, 1);
    m_Flags |= AI_REPORT_48;
    return;
  }
  const float g = BeamHeading(aiMotionOf(missile).p);
  // The combat turn is kept for heights above 250; lower down the plain heading control is used.
  if (Height() > 250.0f) SetHeadingCombat(g, -Pitch());
  else SetHeading(g);
  BreakTurnPitchCorrection();
  ApplyPitchCorrection();
}

void AircraftAIClass::StepRadarEvasion() {
  BaseObjectClass* e = m_Target;
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(e, OBJECT_KIND_SIGNATURE);
  BaseObjectClass* own = Own();
  // IsLive comes first so that a lost target is not asked for its flags.
  const bool valid = IsLive(e) && (e->GetFlags() & (f.air | f.ground)) && sig && own &&
                     sig->GetRadarTargetID() == own->GetID() && sig->GetRadarState() > 1;
  if (!valid) {
    SetTarget(-1);
    EnterState(STATE_STRAIGHT, nullptr, 1);
    m_Flags |= AI_REPORT_48;
    return;
  }
  SetHeading(BeamHeading(aiMotionOf(e).p));
  ApplyPitchCorrection();
  m_TargetTimer += FrameTime();
}
