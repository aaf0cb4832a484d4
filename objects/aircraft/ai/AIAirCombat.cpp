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

// Entry methods accept or refuse a manoeuvre by returning 1 or 0 and load the shared AI object
// with goals, limits, flags and a timer; step methods then turn those goals into control commands
// as the manoeuvre runs. Nothing is kept in this class itself: state, target, goal heading, pitch,
// speed and altitude live in `ai`, and some fields change meaning with the state. Steps that lose
// their reason to run mostly hand over to the straight state, and steep attitudes can hand over to
// the vertical reversal, which later returns to the state it interrupted. Goals particular to a
// reversal are written after its entry succeeds.
constexpr float kDeg = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr int kRoleFighter = 0, kRoleAttack = 1, kRoleBomber = 2, kRoleTransport = 3;


}  // namespace

// ---- shared pieces ---------------------------------------------------------------------------------------

float AIAirCombatClass::PitchCommand(float e) const {
  // Scales a pitch error by bank: F is 1 with level wings, shrinks towards 0 at 90 degrees and
  // turns negative when inverted. With row[0].z at 0.5, F is 0.5, so an error of 0.2 gives 0.4 and
  // -0.2 gives -0.1.
  const MatrixClass& m = ai.m_Owner->body->orientation;
  float F = 1.0f - std::fabs(m.row[0].z);
  if (ai.UpZ() < 0.0f) F = -F;
  if (e <= 0.0f) return e * F;
  // A positive error can only be below F when F is positive, so this never divides by zero; a
  // vertical bank or inverted flight falls through to 1.
  if (e < F) return e / F;
  return 1.0f;
}

// Limits the elevation angle to the combat pitch range, so a target almost straight above or below
// can't ask for a steeper climb or dive than that.
float AIAirCombatClass::AimElevation(const PositionClass& aim) const {
  const float h = ai.HorizontalDistance(aim, ai.m_Owner->body->position);
  const float e = std::atan2(float(aim.z - ai.Altitude()), h);
  return aiClamp(e, -ai.m_AIData->maxPitchCombat, ai.m_AIData->maxPitchCombat);
}

// Starts a reversal when the nose must drop by more than 45 degrees, or when it is above the
// combat pitch limit and the aim lies more than 15 degrees below the horizon. The height test here
// is only a first filter, as EnterVerticalReversal has a higher floor.
void AIAirCombatClass::TryVerticalReversal(const PositionClass& aim, float pitchError) {
  if (ai.CheckStall() || !(ai.Height() > 1000.0f)) return;
  const float elevation = AimElevation(aim);
  if (!(pitchError < -45.0f * kDeg || (ai.Pitch() > ai.m_AIData->maxPitchCombat && elevation < -15.0f * kDeg))) return;
  const float bearing = ai.BearingTo(aim);
  const float error = aiWrapPi(bearing - ai.Heading());
  if (ai.EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
    // These goals go in only after the entry succeeds, so a refusal leaves the current manoeuvre's
    // values intact. The sign of m_TurnAngle later picks the side of the roll.
    ai.m_GoalHeading = bearing;
    ai.m_TurnAngle = error;
    ai.m_GoalPitch = std::max(-15.0f * kDeg, elevation);
  }
}

// Adds pull to hold a banked turn, growing with roll up to 1 radian. Load factor below skill + 1
// adds more: with skill 3, a load factor of 2.5 and a roll of 1.05, the extra is 1 * 1.5 * 0.1 =
// 0.15. It adds to m_PitchCorrection, so callers follow it with ApplyPitchCorrection.
void AIAirCombatClass::BreakTurnPitchCorrection() {
  const float r = std::min(std::fabs(ai.Roll()), 1.0f);
  ai.m_PitchCorrection += r * ai.m_AIData->pitchForRoll;
  const float n = ai.m_Air->loadFactor;
  if (ai.m_Skill + 1 > n) ai.m_PitchCorrection += r * (ai.m_Skill + 1 - n) * 0.1f;
}

// The steered fights: against an attackable target, the timer from 0 when the state is new.
int AIAirCombatClass::EnterSteered(int state) {
  if (!ai.IsTargetAttackable()) return 0;
  ai.m_Flags |= AI_STEER;
  // The timer survives re-entry into the same state, so it measures the whole fight and not the
  // time since the last decision.
  if (ai.m_State != state) ai.m_TargetTimer = 0.0f;
  return 1;
}

// ---- entries -------------------------------------------------------------------------------------------

int AIAirCombatClass::EnterPursuit(const void*) {
  if (!ai.IsTargetAttackable()) return 0;
  ai.Command(ORDER_AIRBRAKE_IN);
  if (ai.m_State != STATE_PURSUIT) ai.m_TargetTimer = 0.0f;
  return 1;
}

int AIAirCombatClass::EnterDogfight(const void*) { return EnterSteered(STATE_DOGFIGHT); }

int AIAirCombatClass::EnterVerticalReversal(const void*) {
  // Re-entry must leave everything alone: going on would store the reversal as its own resume
  // state and clear the roll phase halfway through.
  if (ai.m_State == STATE_VERTICAL_REVERSAL) return 1;
  if (ai.Height() < 1666.7f) return 0;
  ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * ai.TasFactor();
  ai.m_Flags |= AI_STEER;
  // m_State still names the interrupted manoeuvre here; StepVerticalReversal goes back to it when
  // the nose has dropped far enough.
  ai.m_ResumeState = ai.m_State;
  ai.m_SubPhase = 0;
  ai.m_StepDone = 1;
  // Raises a goal pitch left over from earlier to the combat limit; the callers in this file
  // replace it with their own value once the entry succeeds.
  ai.m_GoalPitch = std::max(ai.m_GoalPitch, -ai.m_AIData->maxPitchCombat);
  return 1;
}

int AIAirCombatClass::EnterDefensiveTurn(const void*) { return EnterSteered(STATE_DEFENSIVE_TURN); }

// The break turn (60 degrees of bank) and the hard turn (45): the side from the argument's word,
// else kept on re-entry, else chosen.
int AIAirCombatClass::EnterTurn(int state, const void* argument) {
  // Compared before anything changes, because a repeated entry keeps its timer, altitude goal and
  // side of turn.
  const bool again = ai.m_State == state;
  if (!again) {
    ai.SetClimbToSafeAltitude();
    ai.m_TargetTimer = 0.0f;
  }
  const float angle = state == STATE_BREAK_TURN ? 1.0471976f : 0.7853982f;
  // The argument points to an int: nonzero turns right with a positive angle, zero turns left. It
  // overrides the side already being flown, even on re-entry.
  if (argument) {
    ai.m_TurnAngle = *static_cast<const int*>(argument) ? angle : -angle;
  } else if (!again) {
    // The formation test binds tighter than the choice, so only a break turn out of formation uses
    // the sign of m_GoalPoint.x; a value of -20 there gives a left bank of -1.047. Other new turns
    // pick a side at even odds.
    const bool right = state == STATE_BREAK_TURN && ai.m_State == STATE_FORMATION ? ai.m_GoalPoint.x >= 0.0f
                                                                               : rndPercentChance(50) != 0;
    ai.m_TurnAngle = right ? angle : -angle;
  }
  ai.m_Flags |= AI_STEER;
  if (state == STATE_BREAK_TURN) {
    ai.m_ThrottleFactor = 1.0f;
  } else {
    if (!(ai.m_Flags & AI_ENGAGED)) ai.m_StepDone = 0;
    ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
  }
  return 1;
}

// Shared entry for evading, extending and climbing away. When the target is no longer a threat it
// clears the engagement flags and the target and refuses the state.
int AIAirCombatClass::EnterRunAway(int state) {
  if (!ai.IsThreatenedByTarget()) {
    ai.m_Flags &= ~(AI_ENGAGED | AI_ENGAGE_ORDERED);
    ai.m_StepDone = 0;
    ai.SetTarget(-1);
    return 0;
  }
  const bool again = ai.m_State == state;
  if (!again) ai.m_TargetTimer = 0.0f;
  if (state == STATE_EVADE && !again) ai.SetClimbToSafeAltitude();
  if (state == STATE_EXTEND) ai.SetSafeAltitudeGoal();
  // The climb goal is the aircraft's ceiling or 12000, whichever is lower.
  if (state == STATE_CLIMB_AWAY && !again) ai.m_GoalAltitude = std::min(ai.m_Type->flightControl.ceiling, 12000.0f);
  // A new entry must compute a heading; a repeated one keeps the old heading with a chance of
  // chanceContinue percent, so the escape course isn't redrawn at each decision.
  if (!(again && rndPercentChance(ai.m_Dogfight->chanceContinue))) {
    const AIObjectMotion t = aiMotionOf(ai.m_Target);
    // Points directly away from the target. A bearing of 2.0 becomes 5.14 and wraps to -1.14.
    ai.m_GoalHeading = aiWrapPi(ai.BearingTo(t.p) + kPi);
  }
  ai.Command(ORDER_AIRBRAKE_IN);
  ai.m_ThrottleFactor = 1.0f;
  ai.m_Flags |= AI_STEER;
  ai.m_MaxPitch = ai.m_AIData->maxPitchForAltitude;
  ai.m_MaxRoll = ai.m_AIData->maxRollForHeading;
  return 1;
}

// Handles both a warning with a missile id and a repeat without an argument. The repeat only
// renews the safe altitude and the random heading offset, leaving target, timer and throttle as
// they were.
int AIAirCombatClass::EnterMissileEvasion(const void* argument) {
  if (ai.Role() == kRoleBomber) return 0;
  if ((ai.m_State >= 8 && ai.m_State <= 12) || (ai.m_State >= 28 && ai.m_State != STATE_MISSILE_EVASION && ai.m_State != STATE_RADAR_EVASION))
    return 0;
  if (!argument) {
    ai.SetSafeAltitudeGoal();
    ai.RandomizeHeadingOffset();
    return 1;
  }
  const int id = *static_cast<const int*>(argument);
  BaseObjectClass* missile = ai.FindObject(id);
  // The id may name an object that is gone or isn't a missile, so life, type flag and weapon
  // interface are checked before any AI state changes.
  if (!ai.IsLive(missile) || !(g_ObjWorld.flags.missile && (missile->GetFlags() & g_ObjWorld.flags.missile))) return 0;
  if (!aiInterface<WeaponGuidanceClass>(missile, OBJECT_KIND_WEAPON)) return 0;
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(missile, OBJECT_KIND_INFO);
  BaseObjectClass* own = ai.Own();
  if (info && own && info->GetState(MISSILE_STATE_TARGET) == own->GetID()) ai.SetTarget(id);
  const int seeker = info ? info->GetState(MISSILE_STATE_GUIDANCE_TYPE) : 0;
  // Against a heat seeker the throttle drops with skill, so skill 3 flies at 0.2; other guidance
  // types get full throttle.
  ai.m_ThrottleFactor = seeker == GUIDANCE_HEAT ? 0.1f * (5 - ai.m_Skill) : 1.0f;
  ai.m_MaxPitch = ai.m_AIData->maxPitchCombat;
  ai.m_MaxRoll = ai.m_AIData->maxRollCombat;
  ai.SetSafeAltitudeGoal();
  ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * ai.TasFactor();
  ai.m_Flags = (ai.m_Flags & ~AI_ENGAGED) | AI_STEER;
  if (ai.Role() == kRoleFighter) ai.m_Flags |= 0x30;
  else if (ai.Role() == kRoleAttack) ai.m_Flags |= 0x50;
  ai.m_StepDone = 1;
  const int mission = ai.GetFlightMissionType();
  const bool attackRun = ai.m_State >= 28 && ai.m_State <= 36;
  if (ai.Role() != kRoleFighter) {
    // The && order matters: the flight is told that the objective is done only outside an attack
    // run and a SEAD mission, and stores are jettisoned only if that call succeeds. Tanks go in
    // either case.
    if (!attackRun && mission != MISSION_SEAD && ai.TellFlight(FLIGHT_CMD_OBJECTIVE_DONE, -1)) ai.Command(ORDER_JETTISON);
    ai.Command(ORDER_DROP_TANKS);
  } else {
    ai.Command(attackRun || mission == MISSION_SEAD ? ORDER_DROP_TANKS : ORDER_JETTISON);
  }
  // An aircraft in its formation slot warns the flight; otherwise a fighter asks its partner for
  // help. Both pass this aircraft's id, or -1 if it has no object.
  if (ai.m_State == STATE_FORMATION && (ai.m_Flags & AI_IN_SLOT)) {
    ai.TellFlight(AI_MSG_BREAK, own ? own->GetID() : -1);
  } else if (ai.Role() == kRoleFighter && ai.m_Partner) {
    if (ObjectOrdersClass* p = ai.OrdersOf(ai.m_Partner)) p->GiveOrder(AI_MSG_JOIN_ATTACK, own ? own->GetID() : -1, 0);
  }
  ai.m_TargetTimer = 0.0f;
  ai.RandomizeHeadingOffset();
  return 1;
}

// Accepts a radar threat by object id, or continues the evasion when called without an argument.
// The skill minimum of 3 applies only to the first case.
int AIAirCombatClass::EnterRadarEvasion(const void* argument) {
  if (ai.Role() == kRoleBomber || ai.Role() == kRoleTransport) return 0;
  if (ai.m_State >= 8 && ai.m_State != STATE_RADAR_EVASION) return 0;
  if (!argument) {
    // Once more than 10 has built up on the timer, a repeat restarts it and may refuse to
    // continue, with a chance of chanceCheckNewTarget percent.
    if (ai.m_TargetTimer > 10.0f) {
      ai.m_TargetTimer = 0.0f;
      if (rndPercentChance(ai.m_Dogfight->chanceCheckNewTarget)) return 0;
    }
    ai.SetSafeAltitudeGoal();
    ai.RandomizeHeadingOffset();
    return 1;
  }
  if (ai.m_Skill < 3) return 0;
  const int id = *static_cast<const int*>(argument);
  BaseObjectClass* e = ai.FindObject(id);
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  if (!ai.IsLive(e) || !(e->GetFlags() & (f.air | f.ground))) return 0;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(e, OBJECT_KIND_SIGNATURE);
  BaseObjectClass* own = ai.Own();
  // The emitter must have this very aircraft as its radar target and a radar state above 1.
  // StepRadarEvasion repeats the test, so the two must stay in agreement or a fresh evasion would
  // end at once.
  if (!sig || !own || sig->GetRadarTargetID() != own->GetID() || sig->GetRadarState() <= 1) return 0;
  ai.SetTarget(id);
  ai.m_ThrottleFactor = 1.0f;
  ai.m_MaxPitch = ai.m_AIData->maxPitchForAltitude;
  ai.m_MaxRoll = ai.m_AIData->maxRollForHeading;
  ai.SetSafeAltitudeGoal();
  ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * ai.TasFactor();
  ai.m_StepDone = 1;
  ai.m_TargetTimer = 0.0f;
  ai.m_Flags = (ai.m_Flags & ~AI_ENGAGED) | AI_STEER;
  if ((e->GetFlags() & f.ground) && (ai.GetFlightMissionType() == MISSION_SEAD || ai.Role() == kRoleAttack)) ai.m_Flags |= 0x50;
  else if ((e->GetFlags() & f.air) && ai.Role() == kRoleFighter) {
    ai.m_Flags |= 0x30;
    if (ObjectOrdersClass* p = ai.OrdersOf(ai.m_Partner)) p->GiveOrder(AI_MSG_JOIN_ATTACK, own->GetID(), 0);
  }
  ai.RandomizeHeadingOffset();
  return 1;
}

// ---- steps ----------------------------------------------------------------------------------------------

void AIAirCombatClass::StepPursuit(float leadCap) {
  if (!ai.IsTargetAttackable()) return;
  ai.m_TargetTimer += ai.FrameTime();
  const AIObjectMotion t = aiMotionOf(ai.m_Target);
  const VectorClass ownForward = ai.OwnForward();
  // The dot product of the two noses: near 1 when both fly the same way, negative when they face
  // each other.
  const float k = t.forward.Dot(ownForward);
  VectorClass aimVelocity = t.v;
  // When the noses oppose, own speed is added to the closing estimate. Head-on, with the target at
  // -250 and own speed 200 on the same axis, k is -1 and the result is -450. Only the time to go
  // uses this; the lead itself uses the target's real velocity.
  if (k < 0.0f) aimVelocity = aimVelocity + ai.m_Owner->body->velocity * k;
  const PositionClass& op = ai.m_Owner->body->position;
  VectorClass r{float(t.p.x - op.x), float(t.p.y - op.y), 0.0f};
  const float aimSpeed = fvecApproxLength2D(&aimVelocity);
  const float tgo = aiPursuitTimeToGo(fvecApproxLength2D(&r), aimSpeed, leadCap);
  PositionClass aim = t.p;
  aim.x += t.v.x * tgo;
  aim.y += t.v.y * tgo;
  aim.z += t.v.z * tgo;
  // Skilled pilots aim above the target, by 20 at skill 3. The altitude floor comes afterwards so
  // that it has the last word.
  if (ai.m_Skill > 1) aim.z += 10.0 * (ai.m_Skill - 1);
  aim.z = ai.SafeAltitudeFloor(float(aim.z));
  ai.Control(3) = k > 0.0f ? 1.0f : ai.m_FC->GetMaxNormalThrottle();
  const float error = AimElevation(aim) - ai.Pitch();
  const float command = PitchCommand(error);
  ai.SetPitch(command);
  ai.SetHeadingCombat(aiWrapPi(ai.BearingTo(aim) - ai.Heading()), command);
  ai.ApplyPitchCorrection();
  ai.SetRudder();
  // Comes last because it may change the state and overwrite the goals after this frame's controls
  // are set.
  TryVerticalReversal(aim, error);
}

void AIAirCombatClass::StepDogfight() {
  if (!ai.IsTargetAttackable()) {
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  ai.m_TargetTimer += ai.FrameTime();
  const AIObjectMotion t = aiMotionOf(ai.m_Target);
  const PositionClass& op = ai.m_Owner->body->position;
  const float dx = float(t.p.x - op.x), dy = float(t.p.y - op.y);
  const float d2 = dx * dx + dy * dy;
  const float e = aiDogfightLead(d2);
  PositionClass aim = t.p;
  // The offset is subtracted, so a positive e aims behind the target along its path and a negative
  // one aims ahead of it.
  aim.x -= t.v.x * e;
  aim.y -= t.v.y * e;
  aim.z -= t.v.z * e;
  // While aiming behind, skill also lowers the aim point: e of 2 at skill 3 takes off 2 * 2 * 2.5
  // = 10, before the altitude floor is applied.
  if (e > 0.0f && ai.m_Skill > 1) aim.z -= e * (ai.m_Skill - 1) * 2.5f;
  aim.z = ai.SafeAltitudeFloor(float(aim.z));
  // Speed.
  VectorClass h{float(aim.x - op.x), float(aim.y - op.y), 0.0f};
  const float hd = std::sqrt(h.x * h.x + h.y * h.y);
  const VectorClass fwd = ai.OwnForward();
  const float ahead = fwd.x * h.x + fwd.y * h.y;
  float goal = ai.m_GoalSpeed;
  const float targetSpeed = t.v.Length();
  if (ahead > 0.0f && hd > 0.0f && (ai.m_GoalSpeed > ai.Speed() || targetSpeed > ai.m_GoalSpeed)) {
    // Raises the speed goal by the target's excess speed and by distance, weighted by how far
    // ahead the aim lies. Dead ahead at 500 with a target 20 faster, that adds 20 + 50 = 70. The
    // test on hd above prevents a division by zero.
    goal += ahead / hd * (std::max(0.0f, targetSpeed - ai.m_GoalSpeed) + 0.0002f * d2);
    if (ai.m_Air->weaponWord & 0x1) goal += 5.1444f;
  }
  ai.SetSpeed(goal - ai.Speed(), 0);
  const float elevation = AimElevation(aim);
  const float error = elevation - ai.Pitch();
  const float command = PitchCommand(error);
  ai.SetPitch(command);
  float he = aiWrapPi(ai.BearingTo(aim) - ai.Heading());
  // Below the horizon the heading error fades with depression: at -0.25 radians 75 percent
  // remains, and below -1 radian none does, leaving the pitch command to dominate.
  if (elevation < 0.0f) he *= elevation < -1.0f ? 0.0f : elevation + 1.0f;
  ai.SetHeadingCombat(he, command);
  // With the aim abeam or behind, the pull follows the bank angle directly; when the nose should
  // go down instead, any pull left over is halved.
  if (ahead <= 0.0f) ai.m_PitchCorrection = std::fabs(ai.Roll());
  else if (command < 0.0f && ai.m_PitchCorrection > 0.0f) ai.m_PitchCorrection *= 0.5f;
  ai.ApplyPitchCorrection();
  float rudder = ai.m_Owner->body->orientation.row[0].z * error * 10.0f;
  // In a bank the rudder also moves the nose up or down, so it may serve the pitch error, but only
  // while it pushes towards the heading error too. Otherwise the normal rudder rule applies.
  if (rudder * he > 0.0f) {
    if (rudder * ai.Roll() < 0.0f) rudder *= 0.5f;
    const float limit = ai.m_Dogfight->maxRudderForManeuver;
    ai.Control(2) = aiFinite(aiClamp(rudder, -limit, limit));
  } else {
    ai.SetRudder();
  }
  // The range is squared, so 1.2 means about 1.1 times the maximum cannon range; closer in, the
  // fight is not broken off for a reversal.
  if (d2 > 1.2f * ai.m_Dogfight->maxCannonRangeSquared) TryVerticalReversal(aim, error);
}

void AIAirCombatClass::StepDefensiveTurn() {
  if (!ai.IsTargetAttackable()) {
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  ai.m_TargetTimer += ai.FrameTime();
  const AIObjectMotion t = aiMotionOf(ai.m_Target);
  const PositionClass& op = ai.m_Owner->body->position;
  const VectorClass w{float(t.p.x - op.x), float(t.p.y - op.y), float(t.p.z - op.z)};
  const MatrixClass& m = ai.m_Owner->body->orientation;
  // Expresses the line to the target in body axes: right, forward and up.
  const float x = m.row[0].Dot(w), y = m.row[1].Dot(w), z = m.row[2].Dot(w);
  // The roll that would bring the target into the plane above the canopy; a target exactly on the
  // nose axis needs none.
  const float r = (x == 0.0f && z == 0.0f) ? 0.0f : std::atan2(x, z);
  const float rollError = ai.ClampRoll(ai.Roll() + r) - ai.Roll();
  ai.SetRoll(rollError);
  if (y > 0.0f) {
    float p = 0.0f;
    // Pulls towards a target ahead only as the roll lines up: at 0.25 radians of roll left, 75
    // percent of the clamped pitch error is used, and from 1 radian on none.
    if (std::fabs(r) < 1.0f) p = (ai.ClampPitch(std::atan2(z, y) + ai.Pitch()) - ai.Pitch()) * (1.0f - std::fabs(r));
    ai.SetPitch(p);
  } else {
    // With the target behind, the turn is flown by load factor: 7 when lined up, 3.5 at half a
    // radian off, and 1 from a radian outwards.
    ai.SetLoadFactor(std::fabs(r) < 1.0f ? (1.0f - std::fabs(r)) * 7.0f : 1.0f);
  }
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  const float limit = ai.m_Dogfight->maxRudderForManeuver;
  ai.Control(2) = aiFinite(aiClamp(std::fabs(m.row[0].z) * rollError, -limit, limit));
  if (ai.CheckStall()) return;
  if (ai.Height() > 1000.0f && ai.Pitch() > ai.m_AIData->maxPitchCombat) {
    const float bearing = ai.BearingTo(t.p);
    if (ai.EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
      // Both branches wrap to the same heading, away from the target; it is the sign of rollError
      // in m_TurnAngle that decides the side of the roll.
      ai.m_GoalHeading = aiWrapPi(rollError >= 0.0f ? bearing + kPi : bearing - kPi);
      ai.m_TurnAngle = rollError;
      ai.m_GoalPitch = -15.0f * kDeg;
    }
  } else if (ai.Pitch() < -ai.m_AIData->maxPitchCombat) {
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
  }
}

void AIAirCombatClass::StepBreakTurn() {
  ai.m_TargetTimer += ai.FrameTime();
  // Clears m_StepDone once the turn has lasted four longer than the think period.
  if (ai.m_TargetTimer >= ai.m_ThinkPeriod + 4.0f) ai.m_StepDone = 0;
  const float before = ai.Control(0);
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.SetRoll(ai.m_TurnAngle - ai.Roll());
  // Only a height deficit counts, so being above the goal altitude never asks for a descent in
  // this turn.
  const float altitudeError = std::max(0.0f, ai.m_GoalAltitude - ai.Altitude());
  ai.SetAltitude(altitudeError, 0.0f);
  BreakTurnPitchCorrection();
  ai.ApplyPitchCorrection();
  // Takes the control value found at the start of the step off a result that is still positive:
  // 0.25 before and 0.75 after leaves 0.5.
  if (before > 0.0f && ai.Control(0) > 0.0f) ai.Control(0) -= before;
  const MatrixClass& m = ai.m_Owner->body->orientation;
  float rudder = altitudeError * m.row[0].z * 10.0f;
  if (rudder * ai.Control(1) < 0.0f) rudder *= 0.5f;
  const float limit = ai.m_Dogfight->maxRudderForManeuver;
  ai.Control(2) = aiFinite(aiClamp(rudder, -limit, limit));
  if (ai.CheckStall()) return;
  if (ai.Height() > 1000.0f && ai.Pitch() > ai.m_AIData->maxPitchCombat) {
    // m_TurnAngle is still the bank goal here, so the remaining roll and the heading are read
    // before the entry; the field then takes over as the side of the reversal.
    const float diff = aiWrapPi(ai.m_TurnAngle - ai.Roll());
    const float heading = ai.Heading();
    if (ai.EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
      ai.m_GoalHeading = aiWrapPi(heading + (diff >= 0.0f ? 0.5f * kPi : -0.5f * kPi));
      ai.m_GoalPitch = -15.0f * kDeg;
      ai.m_TurnAngle = diff;
    }
  }
}

void AIAirCombatClass::StepHardTurn() {
  ai.m_TargetTimer += ai.FrameTime();
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.SetRoll(ai.m_TurnAngle - ai.Roll());
  // Unlike the break turn, the altitude error keeps its sign, so this turn also descends to its
  // goal.
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
  ai.SetRudder();
  ai.CheckStall();
}

void AIAirCombatClass::StepRunAway() {
  ai.m_TargetTimer += ai.FrameTime();
  ai.Control(3) = 1.0f;
  const float error = aiWrapPi(ai.m_GoalHeading - ai.Heading());
  // Climbing away uses the ordinary heading control; evading and extending use the combat turn
  // with a fixed pitch command of -1.
  if (ai.m_State == STATE_CLIMB_AWAY) ai.SetHeading(error);
  else ai.SetHeadingCombat(error, -1.0f);
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
}

void AIAirCombatClass::StepVerticalReversal() {
  const float l = aiWrapPi(ai.m_GoalHeading - ai.Heading());
  float m = aiWrapPi(ai.Roll());
  const bool right = ai.m_TurnAngle >= 0.0f;
  const float rightZ = std::fabs(ai.m_Owner->body->orientation.row[0].z);
  float v, pull = 0.0f;
  if (right) {
    // Latches once the roll passes 90 degrees. From then on a roll that wraps from 179 to -179 is
    // read as 181, so the aircraft keeps rolling the same way through inverted instead of turning
    // back.
    if (m > 90.0f * kDeg) ai.m_SubPhase = 1;
    if (ai.m_SubPhase && m < 0.0f) m += 2.0f * kPi;
    v = kPi;
    // Pull starts only once the wings have banked to the chosen side, and then follows the bank,
    // with pitchForRoll as its lower bound.
    if (m > 0.0f) pull = aiClamp(rightZ, ai.m_AIData->pitchForRoll, 1.0f);
  } else {
    if (m < -90.0f * kDeg) ai.m_SubPhase = 1;
    if (ai.m_SubPhase && m > 0.0f) m -= 2.0f * kPi;
    v = -kPi;
    if (m < 0.0f) pull = aiClamp(rightZ, ai.m_AIData->pitchForRoll, 1.0f);
  }
  // The bank goal is inverted flight shifted by the heading error, up to 45 degrees: rolling right
  // with 30 degrees to go, it becomes 150.
  if (std::fabs(l) < 45.0f * kDeg) v -= l;
  else v -= l > 0.0f ? 45.0f * kDeg : -45.0f * kDeg;
  // The gain is ten times higher until the roll passes 90 degrees, then drops to 1 for the
  // approach to the bank goal.
  ai.SetRoll((v - m) * (ai.m_SubPhase ? 1.0f : 10.0f));
  // Turns positive once the nose is more than 30 degrees below the goal pitch; a goal of -15 ends
  // the manoeuvre below -45.
  const float A = ai.m_GoalPitch - 30.0f * kDeg - ai.Pitch();
  if (pull <= 0.0f || A >= 0.0f) ai.SetPitch(0.0f);
  else ai.SetPitch(pull * 90.0f * kDeg * 4.0f);
  if (ai.Control(0) > 0.0f) ai.Control(0) = 0.0f;
  ai.Control(2) = 0.0f;
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 1);
  ai.m_PitchCorrection = 0.0f;
  if (A > 0.0f) {
    const int resume = ai.m_ResumeState;
    // The resume state is copied out first, since both fields are overwritten before the
    // interrupted state is entered again.
    ai.m_ResumeState = STATE_VERTICAL_REVERSAL;
    ai.m_State = STATE_VERTICAL_REVERSAL;
    ai.EnterState(resume, nullptr, 1);
  }
}

// The heading error that puts the threat on the nearer beam, less the entry's random offset;
// speed and altitude go to their goals.
float AIAirCombatClass::BeamHeading(const PositionClass& threat) {
  float g = aiWrapPi(ai.BearingTo(threat) - ai.Heading());
  // A threat 30 degrees to the right gives -60, a left turn that leaves it at 90 degrees. In the
  // evasion states m_GoalHeading holds an offset and not a course, so an offset of 10 makes this
  // -50.
  g += g > 0.0f ? -90.0f * kDeg : 90.0f * kDeg;
  g += g > 0.0f ? -ai.m_GoalHeading : ai.m_GoalHeading;
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
  return g;
}

void AIAirCombatClass::StepMissileEvasion() {
  BaseObjectClass* missile = ai.m_Target;
  const bool valid = ai.IsLive(missile) && g_ObjWorld.flags.missile && (missile->GetFlags() & g_ObjWorld.flags.missile) &&
                     aiInterface<WeaponGuidanceClass>(missile, OBJECT_KIND_WEAPON);
  bool beam = false;
  if (valid) {
    ai.m_TargetTimer += ai.FrameTime();
    ObjectInfoClass* info = aiInterface<ObjectInfoClass>(missile, OBJECT_KIND_INFO);
    BaseObjectClass* own = ai.Own();
    const bool atMe = info && own && info->GetState(MISSILE_STATE_TARGET) == own->GetID();
    // Evasion lasts while the missile is aimed at this aircraft; otherwise it stops when the timer
    // reaches 6 less the skill, so 3 at skill 3.
    beam = ai.m_TargetTimer < 6.0f - ai.m_Skill || atMe;
  }
  if (!beam) {
    ai.SetTarget(-1);
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    ai.m_Flags |= AI_REPORT_48;
    return;
  }
  const float g = BeamHeading(aiMotionOf(missile).p);
  // The combat turn is used only above 250; lower down the ordinary heading control takes over.
  if (ai.Height() > 250.0f) ai.SetHeadingCombat(g, -ai.Pitch());
  else ai.SetHeading(g);
  BreakTurnPitchCorrection();
  ai.ApplyPitchCorrection();
}

void AIAirCombatClass::StepRadarEvasion() {
  BaseObjectClass* e = ai.m_Target;
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(e, OBJECT_KIND_SIGNATURE);
  BaseObjectClass* own = ai.Own();
  const bool valid = ai.IsLive(e) && (e->GetFlags() & (f.air | f.ground)) && sig && own &&
                     sig->GetRadarTargetID() == own->GetID() && sig->GetRadarState() > 1;
  // Ends as soon as the emitter is gone, looks at another object or drops to a radar state of 1 or
  // less. The target is cleared before the straight state is entered.
  if (!valid) {
    ai.SetTarget(-1);
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    ai.m_Flags |= AI_REPORT_48;
    return;
  }
  ai.SetHeading(BeamHeading(aiMotionOf(e).p));
  ai.ApplyPitchCorrection();
  // This timer feeds the check in EnterRadarEvasion that can end a long evasion.
  ai.m_TargetTimer += ai.FrameTime();
}
