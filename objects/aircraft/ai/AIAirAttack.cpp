// The air weapon attacks: the lead-computing gun pass with its bursts and pauses, the rocket
// salvo, the infrared missile attacks and the radar missile attack flown as a lead pursuit.
#include <algorithm>
#include <cmath>

#include "AIShared.h"
#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "Commands.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/weapons.h"

namespace {

// Angles here are in radians; limits written in degrees are multiplied by this.
constexpr float kDeg = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr float kCos30 = 0.8660254f;


// The own axes turned about the right axis by a boresight angle: right, line, up.
struct LineAxes {
  VectorClass right, line, up;
};

// Forward and up turn together, so the three axes stay perpendicular. A positive angle lifts the
// line towards up: at 0.1 radians it is 0.995 forward plus 0.0998 up. An angle of 0 gives back the
// own axes.
LineAxes lineAxes(const MatrixClass& m, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {m.row[0], m.row[1] * c + m.row[2] * s, m.row[2] * c - m.row[1] * s};
}

float targetValue(BaseObjectClass* o, int id) {
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(o, OBJECT_KIND_INFO);
  return info ? info->GetValue(id) : 0.0f;
}

float targetSpeedOf(BaseObjectClass* o) {
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(o, OBJECT_KIND_INFO);
  return info ? info->GetSpeed() : 0.0f;
}

// A target without a combat interface counts as 5 in radius, so the spread sums below still have a
// size to work with.
float targetRadius(BaseObjectClass* o) {
  ObjectCombatClass* c = aiInterface<ObjectCombatClass>(o, OBJECT_KIND_COMBAT);
  return c ? c->GetRadius() : 5.0f;
}

VectorClass forwardOf(BaseObjectClass* o) { return aiMotionOf(o).forward; }
VectorClass anglesOf(BaseObjectClass* o) { return aiMotionOf(o).angles; }

}  // namespace

// The roll of the gun and rear-aspect attacks: the lift vector on the aim (a) blended, close to
// the line, with matching the target's bank and turning to its heading (scaled by gain).
float AIAirCombatClass::AttackRoll(float x, float y, float z, float fireCos, float gain, float* aimRoll) {
  const AIDataClass& a = *ai.m_AIData;
  // This is the roll that would bring the aim above the canopy: 0 when it is straight up, a
  // quarter turn when it lies to the right.
  float ra = std::atan2(x, z);
  // Close to the line, an aim below the wings is folded into the upper half with its sign kept:
  // 170 degrees becomes 10 and -170 becomes -10. A small error low on the nose therefore asks for
  // no roll to inverted.
  if (std::fabs(ra) > 0.5f * kPi && y > fireCos) ra = (ra > 0.0f ? kPi : -kPi) - ra;
  *aimRoll = ra;
  const VectorClass tAngles = anglesOf(ai.m_Target);
  const float h = aiWrapPi(tAngles.y - ai.Heading());
  // The target's bank is matched only while the headings differ by at most 90 degrees; against one
  // coming the other way its bank gives no guide.
  const float w = std::fabs(h) > 0.5f * kPi ? 0.0f : aiWrapPi(tAngles.z - ai.Roll());
  const float Q = aiClamp(h * a.rollForHeading, -a.maxRollForHeading, a.maxRollForHeading);
  // The bank wanted for the heading change is added, at half weight, only when it turns the same
  // way as the aim asks, so it cannot pull the roll away from the target.
  const float U = gain * ((Q - ai.Roll()) * ra > 0.0f ? w + (Q - ai.Roll()) * 0.5f : w);
  if (y > fireCos) {
    // V is the weight of the aim against the matching, at least 0.1. With x = 0.3 and z = 0.1 it
    // is 2 * (0.09 + 0.01) = 0.2, so a fifth of the demand comes from the aim.
    const float V = aiClamp(2.0f * (x * x + z * z), 0.1f, 1.0f);
    return ai.ClampRoll(U * (1.0f - V) + ra * V);
  }
  // Outside the fire cone the blend goes by the sideways error alone: x = 0.25 takes half of each
  // part, and x = 0.5 takes the aim alone, which meets the return below without a jump.
  if (std::fabs(x) <= 0.5f) return U * (1.0f - 2.0f * std::fabs(x)) + ra * 2.0f * std::fabs(x);
  return ra;
}

// The attack steps fly on only against an attackable target; else the pilot flies straight.
int AIAirCombatClass::KeepAttacking() {
  if (ai.IsTargetAttackable()) return 1;
  // The state has already changed when 0 is returned, so the calling step must leave at once and
  // not steer for the old attack.
  ai.EnterState(STATE_STRAIGHT, nullptr, 1);
  return 0;
}

// A missile leaves; the next may follow sooner for a Veteran or Ace still without a shot.
void AIAirCombatClass::LaunchMissile(float soon, float later) {
  ai.RequestRelease();
  // m_ShotFired has to be read before it is set below. With waits of 4 and 8, a pilot of skill 3
  // waits 4 after the first missile and 8 after the next, while one of skill 2 waits 8 each time.
  ai.m_WeaponTimer = ai.m_Skill >= 3 && !m_ShotFired ? soon : later;
  m_ShotFired = 1;
}

// The attack entries refuse a target that cannot be attacked, and the step is not done.
bool AIAirCombatClass::RefuseUnattackable() {
  if (ai.IsTargetAttackable()) return false;
  ai.m_StepDone = 0;
  return true;
}

// ---- entries ------------------------------------------------------------------------------------------

int AIAirCombatClass::EnterGunAttack(const void*) {
  if (RefuseUnattackable()) return 0;
  // Entering again from the same state keeps the running burst and the burst count, which
  // StepGunAttack adds to the skill as experience.
  if (ai.m_State != STATE_GUN_ATTACK) {
    ai.m_Interval = ai.m_Dogfight->shortBurst;
    ai.m_WeaponTimer = 0.0f;
    ai.m_Phase = 0;
    ai.m_SubPhase = 0;
  }
  // StepGunAttack sets the phase to 1 when it opens fire. Entering again with the trigger released
  // and the pause over clears it, which allows the next burst.
  if (ai.Control(12) <= 0.0f && ai.m_WeaponTimer <= 0.0f) ai.m_Phase = 0;
  // The jitter is drawn once per entry, so it acts as a steady elevator error through the attack
  // and not as a tremble from step to step.
  ai.m_PitchJitter = objRandomFloat(0.2f);
  return 1;
}

int AIAirCombatClass::EnterRocketAttack(const void*) {
  if (RefuseUnattackable()) return 0;
  ai.Command(ORDER_SELECT_ROCKET);
  if (ai.m_State != STATE_ROCKET_ATTACK) ai.m_WeaponTimer = 0.0f;
  ai.m_PitchJitter = -objRandomFloat(0.2f);
  return 1;
}

int AIAirCombatClass::EnterIrAttack(int state) {
  if (RefuseUnattackable()) return 0;
  ai.Command(state == STATE_REAR_IR_ATTACK ? ORDER_SELECT_REAR_IR_MISSILE : ORDER_SELECT_ALL_ASPECT_IR_MISSILE);
  // States 10 to 12 share one count, one wait and one shot flag. Changing between them keeps all
  // three, so a change of missile attack cannot skip the wait or the limit of two in MissileReady.
  if (!(ai.m_State >= 10 && ai.m_State <= 12)) {
    ai.m_Count = 0;
    ai.m_WeaponTimer = 0.0f;
    m_ShotFired = 0;
  }
  ai.m_TargetTimer = 0.0f;
  ai.m_PitchJitter = -objRandomFloat(0.2f);
  return 1;
}

int AIAirCombatClass::EnterRadarMissileAttack(const void*) {
  if (RefuseUnattackable()) return 0;
  ai.Command(ORDER_SELECT_RADAR_MISSILE);
  ai.Command(ORDER_AIRBRAKE_IN);
  // The player's radar is left as he set it. For the AI, mode and target are set here to what
  // StepRadarMissileAttack demands before it launches.
  if (!ai.IsPlayer()) {
    ai.m_Radar.SetMode(4);
    ai.m_Radar.SetTarget(ai.m_TargetID);
  }
  ai.m_TargetTimer = 0.0f;
  ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * ai.TasFactor();
  if (!(ai.m_State >= 10 && ai.m_State <= 12)) {
    ai.m_Count = 0;
    ai.m_WeaponTimer = 0.0f;
    m_ShotFired = 0;
  }
  return 1;
}

// ---- the gun pass --------------------------------------------------------------------------------------

void AIAirCombatClass::StepGunAttack() {
  if (!KeepAttacking()) return;
  const DogfightDataClass& df = *ai.m_Dogfight;
  const AIDataClass& a = *ai.m_AIData;
  BaseObjectClass* target = ai.m_Target;
  const float targetG = targetValue(target, 20);
  // Bursts already fired count like skill, up to 4 in all: a pilot of skill 1 with two bursts
  // behind him aims like one of skill 3.
  const float experience = std::min(4.0f, float(ai.m_SubPhase + ai.m_Skill));
  VectorClass aim;
  // The last argument goes from 1 to the target's full value as experience grows. With a target
  // value of 5, experience 1 gives 0.4 * 4 + 1 = 2.6, and from 2.5 upwards it is the full 5.
  ai.GetManeuverLeadAimPoint(&aim, target, 0.001f, aiClamp(0.4f * experience, 0.0f, 1.0f) * (targetG - 1.0f) + 1.0f);
  {
    // The rounds leave with the aircraft's own velocity on top of the muzzle speed: the lead is
    // the target's motion relative to the shooter, or every crossing shot trails by the own
    // speed's share across the line.
    const PositionClass tp = aiMotionOf(target).p, &op = ai.m_Owner->body->position;
    const VectorClass r{float(tp.x - op.x), float(tp.y - op.y), float(tp.z - op.z)};
    // The 0.001 is time per distance, the same as in the lead above. At a range of 500 the flight
    // takes 0.5, so an own speed of 200 shifts the aim back by 100.
    aim = aim - ai.m_Owner->body->velocity * (std::sqrt(r.Dot(r)) * 0.001f);
  }
  float d2 = aim.Dot(aim);
  float d = std::sqrt(d2);
  if (d > 0.0f) aim = aim * (1.0f / d);
  const LineAxes g = lineAxes(ai.m_Owner->body->orientation, ai.m_Type->flightControl.gunBoresightAngle);
  const float x = g.right.Dot(aim), y = g.line.Dot(aim), z = g.up.Dot(aim);
  // Range is measured along the gun line and kept squared, to compare with the squared limits. A
  // target 600 away with y = 0.5 counts as 300, or 90000.
  const float r2 = (y * d) * (y * d);
  const bool inRange = r2 < df.maxCannonRangeSquared;
  if (inRange && ai.m_Owner->damageState <= 1 && df.maxCannonRangeSquared > 0.0f) {
    // The tracking aid: the nose is eased towards the aim.
    const float step = (1.0f - d2 / df.maxCannonRangeSquared) * ai.FrameTime() * 0.05f;
    // The range test above uses the distance along the line, but the step uses the full distance,
    // which can exceed the limit. The step is then negative and would turn the clamp bounds round.
    if (step > 0.0f) {
      VectorClass angles = ai.m_Owner->body->angles;
      // The clamp keeps rounding in the normalised aim from pushing asin out of its domain.
      const float wantPitch = std::asin(aiClamp(aim.z, -1.0f, 1.0f));
      const float wantHeading = std::atan2(aim.x, aim.y);
      angles.x += aiClamp(wantPitch - angles.x, -step, step);
      angles.y += aiClamp(aiWrapPi(wantHeading - angles.y), -step, step);
      ai.m_Owner->body->SetAngles(angles);
    }
  }
  // Roll.
  float ra = 0.0f;
  if (std::fabs(aiWrapPi(anglesOf(target).y - ai.Heading())) > 0.5f * kPi) m_AuxFlag = 0;
  const float demand = AttackRoll(x, y, z, df.cannonFireCosine, a.rollForGunAttack, &ra);
  ai.SetRoll(demand + ai.m_Owner->body->angularVelocity.y * a.rollForGunAttackRate);
  // Bursts and pauses.
  float& trigger = ai.Control(12);
  float lateral = 0.0f, pitchOffset = 0.0f;
  // m_WeaponTimer has two roles. While the trigger is held it counts up to m_Interval, the length
  // of the burst; after that it holds the pause and counts down to 0.
  if (trigger >= 1.0f) {
    ai.m_WeaponTimer += ai.FrameTime();
    if (ai.m_WeaponTimer > ai.m_Interval) {
      trigger = 0.0f;
      ai.Control(13) = 0.0f;
      // The pause shortens with skill. With a longBurst of 2, skills 0 to 3 wait 2, 1.5, 1 and
      // 0.5; skill 4 waits half a shortBurst.
      if (ai.m_Skill == 0) ai.m_WeaponTimer = df.longBurst;
      else if (ai.m_Skill == 4) ai.m_WeaponTimer = df.shortBurst * 0.5f;
      else ai.m_WeaponTimer = df.longBurst * (1.0f - 0.25f * ai.m_Skill);
      ++ai.m_SubPhase;
    } else if (ai.m_Interval > 0.0f && d > 0.0f) {
      const float f = ai.m_WeaponTimer / ai.m_Interval;
      // The burst walks across the target: f grows from 0 to 1, and the offset with it, up to the
      // angle of the target's radius. With a radius of 10 at a distance of 500, half way through
      // the burst it is 0.01. m_AuxFlag reverses the direction.
      lateral = targetRadius(target) * f / d * (m_AuxFlag ? -1.0f : 1.0f);
      pitchOffset = (m_AuxFlag ? -0.25f : 0.25f) * f;
    }
  } else if (ai.m_WeaponTimer > 0.0f) {
    ai.m_WeaponTimer -= ai.FrameTime();
  }
  // Pitch.
  float p = std::atan2(z + lateral, y) * 5.0f;
  if (trigger < 1.0f && std::fabs(p) < std::fabs(x)) p -= std::min(std::fabs(x), 2.5f * kDeg);
  const float pitchDemand = pitchOffset + (p < 0.0f ? 2.0f * p : p);
  // A positive pitch demand gives a negative elevator value. The rate term opposes the rotation
  // already present, so the nose does not swing past the aim.
  ai.Control(0) = aiFinite(aiClamp(-(pitchDemand * a.elevatorDeltaPitch) -
                                    2.0f * a.elevatorPitchRate * ai.m_Owner->body->angularVelocity.x - ai.m_PitchJitter,
                                -1.0f, 1.0f));
  // Rudder.
  if (y > 0.0f && demand * ra > 0.0f) {
    float r = (1.0f - std::fabs(z)) * x * a.rudderForGunAttack * 10.0f;
    if (r * ai.Roll() < 0.0f) r *= 0.5f;
    ai.Control(2) = aiFinite(aiClamp(r, -df.maxRudderForGunAttack, df.maxRudderForGunAttack));
  } else {
    ai.SetRudder();
  }
  // Speed.
  const float targetSpeed = targetSpeedOf(target);
  // k is positive when the target flies away along the line of sight and negative when it comes
  // towards the shooter. Only a departing target earns extra speed below.
  const float k = forwardOf(target).Dot(aim);
  if (inRange) {
    if (r2 < df.minCannonRangeSquared) {
      // SetSpeed takes the difference from the present speed, so the negative own speed asks for a
      // full stop, the strongest slowing there is.
      ai.SetSpeed(ai.Speed() > targetSpeed ? -ai.Speed() : 0.0f, 1);
    } else {
      float goal = targetSpeed;
      // With an optimal range of 500, a faster shooter at 400 aims for (160000 - 250000) * 0.001 =
      // 90 less than the target's speed. At 700, behind a target with k = 1, the goal is 24 above
      // it.
      if (r2 < df.optimalCannonRangeSquared && ai.Speed() > targetSpeed)
        goal += (r2 - df.optimalCannonRangeSquared) * 0.001f;
      else if (r2 >= df.optimalCannonRangeSquared && k > 0.0f)
        goal += k * (r2 - df.optimalCannonRangeSquared) * 0.0001f;
      ai.SetSpeed(goal - ai.Speed(), 1);
    }
  } else {
    const float goal = k > 0.0f ? std::max(ai.m_GoalSpeed, targetSpeed) + k * d2 * 0.0001f : ai.m_GoalSpeed;
    ai.SetSpeed(goal - ai.Speed(), 0);
  }
  // Opening fire.
  if (inRange && trigger < 1.0f && (ai.m_Air->weaponWord & 0x1)) {
    const bool pause = ai.m_WeaponTimer > 0.0f;
    // A burst normally needs phase 0, which comes with a new entry. Skill 4 may fire again without
    // one, once the pause is over and the target is within optimal range.
    bool may = ai.m_Phase == 0 || (ai.m_Skill == 4 && !pause && r2 < df.optimalCannonRangeSquared);
    if (may && std::fabs(ai.Roll()) < df.maxRollForGunAttack) {
      float forward = y;
      // The allowed miss is half the target's radius, and less during a pause. For a radius of 10
      // it is 5; in a pause with experience 2 it is 0.7 * 5 = 3.5.
      const float spread = (pause ? 0.15f * experience + 0.4f : 1.0f) * 0.5f * targetRadius(target);
      if (d > 0.0f) {
        // Aim error across the line against the spread the burst covers at this range.
        const float miss = std::sqrt(x * x + z * z) * d;
        // Only the part of the miss beyond the spread is turned into an angle: a miss of 8 against
        // a spread of 5 at 500 leaves 3, about 0.006 radians. A miss inside the spread keeps the
        // plain cosine.
        if (miss > spread) forward = std::cos(std::max(0.0f, std::atan2(miss - spread, d * y)));
      }
      if (forward > df.cannonFireCosine) {
        const bool longBurst = ai.m_Air->loadFactor <= 2.5f && !pause && std::fabs(ra) < 5.0f * kDeg &&
                               (r2 <= df.optimalCannonRangeSquared ||
                                (r2 >= df.maxCannonRangeSquared * 0.5f && std::fabs(targetG) >= 2.5f &&
                                 rndPercentChance(25)));
        if (longBurst && r2 <= df.optimalCannonRangeSquared) ai.Control(13) = 1.0f;
        ai.m_Phase = 1;
        ai.m_Interval = longBurst ? df.longBurst : df.shortBurst;
        // The timer changes here from pause to burst length, so any remaining pause is dropped
        // before the trigger goes down.
        ai.m_WeaponTimer = 0.0f;
        trigger = 1.0f;
        // The walk of the burst starts towards the side on which the aim lies now, above or below
        // the line.
        m_AuxFlag = z < 0.0f;
      }
    }
  }
  ai.CheckStall();
}

// ---- rockets -------------------------------------------------------------------------------------------

void AIAirCombatClass::StepRocketAttack() {
  if (!KeepAttacking()) return;
  const AIDataClass& a = *ai.m_AIData;
  BaseObjectClass* target = ai.m_Target;
  VectorClass aim;
  // The target's value is scaled by skill in quarters: a value of 4 counts as 0 at skill 0, 2 at
  // skill 2 and 4 at skill 4.
  ai.GetManeuverLeadAimPoint(&aim, target, 0.001f, targetValue(target, 20) * ai.m_Skill * 0.25f);
  const float d2 = aim.Dot(aim);
  if (d2 > 0.0f) aim = aim * (1.0f / std::sqrt(d2));
  const LineAxes l = lineAxes(ai.m_Owner->body->orientation, ai.m_Type->flightControl.rocketBoresightAngle);
  const float x = l.right.Dot(aim), y = l.line.Dot(aim), z = l.up.Dot(aim);
  const float ra = std::atan2(x, z);
  const VectorClass tAngles = anglesOf(target);
  const float c = (aiWrapPi(tAngles.y - ai.Heading()) * 0.5f + x) * a.rollForHeading * 0.5f;
  const float w = aiWrapPi(tAngles.z - ai.Roll());
  // The weighting is that of AttackRoll, but without a fire cone around it: from 45 degrees off
  // the line the sum of squares reaches 0.5, and the aim alone decides the roll.
  const float u = aiClamp(2.0f * (x * x + z * z), 0.1f, 1.0f);
  ai.SetRoll(ai.ClampRoll((w + c) * (1.0f - u) + u * ra));
  ai.Control(2) = 0.0f;
  // The gain of 5 saturates at 0.2 radians, about 11.5 degrees of pitch error.
  const float A = aiClamp(std::atan2(z, y) * 5.0f, -1.0f, 1.0f);
  ai.Control(0) = aiFinite(aiClamp(-(A * a.elevatorDeltaPitch) - 2.0f * a.elevatorPitchRate * ai.m_Owner->body->angularVelocity.x -
                                    ai.m_PitchJitter,
                                -1.0f, 1.0f));
  if (A > 0.0f) {
    ai.m_PitchCorrection = std::fabs(ra) * a.pitchForRoll;
    ai.ApplyPitchCorrection();
  }
  const float targetSpeed = targetSpeedOf(target);
  const float k = ai.OwnForward().Dot(aim);
  // The limits are squared distances: 4000000 is 2000, 1000000 is 1000 and 250000 is 500.
  if (d2 < 4000000.0f) {
    if (d2 < 250000.0f) {
      ai.SetSpeed(ai.Speed() > targetSpeed ? -ai.Speed() : 0.0f, ai.Speed() > targetSpeed);
    } else {
      float goal = targetSpeed;
      if (d2 < 1000000.0f && ai.Speed() > targetSpeed) goal -= (1000000.0f - d2) * 0.001f;
      else if (d2 >= 1000000.0f && k > 0.0f) goal += k * (d2 - 1000000.0f) * 0.0001f;
      ai.SetSpeed(goal - ai.Speed(), 0);
    }
    // Better pilots hold their fire longer: skill 0 starts at 1400, skill 4 at 1000.
    const float reach = 1400.0f - 100.0f * ai.m_Skill;
    if (d2 < reach * reach) {
      ai.m_WeaponTimer -= ai.FrameTime();
      if (ai.m_WeaponTimer < 0.0f) {
        // The timer is reset whether or not a rocket leaves, so the aim is tested once per 0.09
        // and the salvo keeps that spacing. The cone narrows from 2 degrees at skill 0 to 1 degree
        // at skill 4.
        ai.m_WeaponTimer = 0.09f;
        if (y > std::cos((2.0f - 0.25f * ai.m_Skill) * kDeg) && (ai.m_Air->weaponWord & 0x2)) ai.RequestRelease();
      }
    }
  } else {
    const float goal = k > 0.0f ? std::max(ai.m_GoalSpeed, targetSpeed) + std::min(ai.m_GoalSpeed, d2 * 0.0001f) * k : ai.m_GoalSpeed;
    ai.SetSpeed(goal - ai.Speed(), 0);
  }
  ai.Control(2) = 0.0f;
  ai.CheckStall();
}

// ---- missiles ------------------------------------------------------------------------------------------

int AIAirCombatClass::MissileReady(float aimCos, float fireCos, float distance) {
  const WeaponTypeRecord* m = ai.m_Air->commands ? ai.m_Air->commands->selectedStore : nullptr;
  if (!m || !(ai.m_Air->weaponWord & 0x38)) return 0;
  if (ai.m_WeaponTimer > 0.0f || ai.m_Count >= 2) return 0;
  if (!(aimCos > fireCos) || m->storeKind != STORE_MISSILE) return 0;
  // A smaller cosine is a wider cone. A fire cone wider than the seeker's could launch at a target
  // the seeker cannot see: 0.90 against a gimbal cosine of 0.94 is refused.
  if (fireCos < m->guidance.cosHalfFovGimbal) return 0;
  // Skill stretches the load at which a pilot will launch. With a limit of 4, skill 0 launches up
  // to 4 and skill 2 up to 5.6.
  if ((0.2f * ai.m_Skill + 1.0f) * m->guidance.maneuverLimit < std::fabs(ai.m_Air->loadFactor)) return 0;
  return distance < m->guidance.maxRange;
}

int AIAirCombatClass::MissileRule(float aimCos, float fireCos, float distance) {
  // The bank test is kept out of MissileReady so that StepAllAspectIrAttack can ask whether bank
  // alone holds up the launch, and level the wings for it.
  return MissileReady(aimCos, fireCos, distance) && std::fabs(ai.Roll()) < 10.0f * kDeg;
}

void AIAirCombatClass::StepRearIrAttack() {
  if (!KeepAttacking()) return;
  const DogfightDataClass& df = *ai.m_Dogfight;
  if (ai.m_WeaponTimer > 0.0f) ai.m_WeaponTimer -= ai.FrameTime();
  BaseObjectClass* target = ai.m_Target;
  PositionClass tp{0.0, 0.0, 0.0};
  VectorClass tv{0.0f, 0.0f, 0.0f};
  if (ObjectMotionClass* mo = ai.MotionOf(target)) {
    mo->GetPosition(&tp);
    mo->GetVelocity(&tv);
  }
  const VectorClass tf = forwardOf(target);
  const float alignCos = ai.OwnForward().Dot(tf);
  const PositionClass& op = ai.m_Owner->body->position;
  VectorClass aim{float(tp.x - op.x), float(tp.y - op.y), float(tp.z - op.z)};
  // The aim falls back behind the target the more the headings differ, which draws the shooter
  // round to its tail. Flying the same way, the aim is the target itself; at a cosine of 0.5, a
  // target speed of 200 moves it back by 100.
  aim = aim - tv * (1.0f - alignCos);
  const float D = aim.Length();
  if (D > 0.0f) aim = aim * (1.0f / D);
  const MatrixClass& m = ai.m_Owner->body->orientation;
  const float x = m.row[0].Dot(aim), y = m.row[1].Dot(aim), z = m.row[2].Dot(aim);
  float ra = 0.0f;
  const float demand = AttackRoll(x, y, z, df.rearIrMissileFireCosine, 1.0f, &ra);
  ai.SetRoll(demand);
  float p = std::atan2(z, y) * 2.5f;
  if (std::fabs(p) < std::fabs(x)) p -= std::min(std::fabs(x), kDeg);
  if (p < 0.0f) p *= 2.0f;
  ai.SetPitch(p);
  ai.Control(0) = aiFinite(ai.Control(0) - ai.m_PitchJitter);
  if (y > 0.0f && demand * ra > 0.0f) {
    float r = x * 5.0f;
    if (r * ai.Roll() < 0.0f) r *= 0.5f;
    ai.Control(2) = aiFinite(aiClamp(r, -df.maxRudderForManeuver, df.maxRudderForManeuver));
  } else {
    ai.SetRudder();
  }
  const float targetSpeed = targetSpeedOf(target);
  const float k = ai.OwnForward().Dot(aim);
  if (D < 1000.0f) {
    ai.SetSpeed(ai.Speed() > targetSpeed ? -ai.Speed() : 0.0f, ai.Speed() > targetSpeed);
  } else {
    const float goal = targetSpeed + (k > 0.0f ? (D - 1000.0f) * k * 0.0001f : 0.0f);
    ai.SetSpeed(goal - ai.Speed(), 0);
  }
  // D is the distance to the shifted aim point, and it is this that is held against the missile's
  // range.
  if (MissileRule(ai.OwnForward().Dot(aim), df.rearIrMissileFireCosine, D)) {
    LaunchMissile(4.0f, 8.0f);
  }
  ai.CheckStall();
}

void AIAirCombatClass::StepAllAspectIrAttack() {
  if (!KeepAttacking()) return;
  const DogfightDataClass& df = *ai.m_Dogfight;
  const AIDataClass& a = *ai.m_AIData;
  if (ai.m_WeaponTimer > 0.0f) ai.m_WeaponTimer -= ai.FrameTime();
  BaseObjectClass* target = ai.m_Target;
  VectorClass aim;
  ai.GetManeuverLeadAimPoint(&aim, target, 0.001f, 0.0f);
  const float D = aim.Length();
  if (D > 0.0f) aim = aim * (1.0f / D);
  const MatrixClass& m = ai.m_Owner->body->orientation;
  const float x = m.row[0].Dot(aim), y = m.row[1].Dot(aim), z = m.row[2].Dot(aim);
  float e = x * a.rollForHeading * 0.5f;
  // A demand that would end beyond 90 degrees of bank goes the other way round. From a bank of 80,
  // a demand of 20 would end at 100; it becomes -160 and ends at -80.
  if (std::fabs(aiWrapPi(ai.Roll() + e)) > 0.5f * kPi) e += e > 0.0f ? -kPi : kPi;
  // The launch wants the wings within 10 degrees of level, and the turn onto the target leaves
  // them banked with the target on the nose, where nothing above rolls them out: when all but
  // the bank would launch (a missile selected, the target in its range), the pilot levels them.
  // Out of range he keeps turning with the target.
  if (MissileReady(y, df.allAspectIrMissileFireCosine, D)) e = -aiWrapPi(ai.Roll());
  ai.SetRoll(e);
  ai.Control(2) = 0.0f;
  const float p = std::atan2(z, y) * 2.0f;
  ai.SetPitch(p);
  ai.Control(0) = aiFinite(ai.Control(0) - ai.m_PitchJitter);
  if (p > 0.0f) {
    ai.m_PitchCorrection = std::fabs(e) * a.pitchForRoll;
    ai.ApplyPitchCorrection();
  }
  const float targetSpeed = targetSpeedOf(target);
  const float k = ai.OwnForward().Dot(aim);
  if (D < 2000.0f) {
    ai.SetSpeed(ai.Speed() > targetSpeed ? -ai.Speed() : 0.0f, ai.Speed() > targetSpeed);
  } else {
    const float goal = k > 0.0f ? targetSpeed + (D - 2000.0f) * k * 0.0001f : ai.m_GoalSpeed;
    ai.SetSpeed(goal - ai.Speed(), 0);
  }
  if (MissileRule(k, df.allAspectIrMissileFireCosine, D)) {
    LaunchMissile(4.0f, 8.0f);
  }
  ai.SetRudder();
  ai.CheckStall();
}

void AIAirCombatClass::StepRadarMissileAttack() {
  if (!KeepAttacking()) return;
  const DogfightDataClass& df = *ai.m_Dogfight;
  if (ai.m_WeaponTimer > 0.0f) ai.m_WeaponTimer -= ai.FrameTime();
  float cap = 30.0f;
  // The limit is set anew each step, so a narrower one from an earlier step does not last once the
  // target is out of the missile's range. StepPursuit runs last, after the final value is chosen.
  ai.m_MaxRoll = 90.0f * kDeg;
  const WeaponTypeRecord* missile = ai.m_Air->commands ? ai.m_Air->commands->selectedStore : nullptr;
  BaseObjectClass* target = ai.m_Target;
  PositionClass tp{0.0, 0.0, 0.0};
  VectorClass tv{0.0f, 0.0f, 0.0f};
  if (ObjectMotionClass* mo = ai.MotionOf(target)) {
    mo->GetPosition(&tp);
    mo->GetVelocity(&tv);
  }
  const PositionClass& op = ai.m_Owner->body->position;
  VectorClass r{float(tp.x - op.x), float(tp.y - op.y), float(tp.z - op.z)};
  const float distance = r.Length();
  if (missile && missile->storeKind == STORE_MISSILE && distance < missile->guidance.maxRange) {
    // The lead time grows with distance up to 30: at 12000 it is 12, and beyond 30000 it stays at
    // 30. The same value goes to StepPursuit, so the launch test and the steering use one lead.
    cap = std::min(30.0f, distance / 1000.0f);
    VectorClass aim = r + tv * cap;
    const float l = aim.Length();
    if (l > 0.0f) aim = aim * (1.0f / l);
    const float c = ai.OwnForward().Dot(aim);
    if (!(ai.m_WeaponTimer > 0.0f) && ai.m_Count < 2) {
      // The radar tracks the target: track-while-scan or single target.
      const int mode = ai.m_Radar.GetMode();
      // The radar must be on this pilot's own target, not just on any; a mode change or another
      // target holds the launch back.
      const bool tracks = (mode == 3 || mode == 4) && ai.m_Radar.GetTargetId() == ai.m_TargetID;
      // Identification is demanded only when m_FlightFlag87 is set; otherwise the target's flags
      // are not looked at.
      const bool identified = !ai.m_FlightFlag87 || (target->GetFlags() & g_ObjWorld.flags.identified);
      if (c > df.radarMissileFireCosine && std::fabs(ai.Roll()) < 10.0f * kDeg && tracks && c >= missile->guidance.cosHalfFovGimbal &&
          (0.2f * ai.m_Skill + 1.0f) * missile->guidance.maneuverLimit >= std::fabs(ai.m_Air->loadFactor) && identified) {
        LaunchMissile(5.0f, 10.0f);
      }
    }
    // Within 30 degrees of the lead the bank is held to 20, so that the 10 degrees the launch
    // demands are soon reached. Farther off, 45 leaves room to turn.
    ai.m_MaxRoll = c > kCos30 ? 20.0f * kDeg : 45.0f * kDeg;
  }
  StepPursuit(cap);
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.CheckStall();
}
