// The attack runs against ground targets: route and level bombing, dive bombing, the rocket run,
// the strafe and the two guided-missile runs. Each entry is the run's planner: the think runs it
// again every period and it moves the pass through its phases (0 approach, 1 attack, 2 extend,
// 3 reposition); the steps fly the phase every frame and release the weapons.
#include <algorithm>
#include <cmath>
#include <set>

#include "AIShared.h"
#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "JetbodyClass.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "weapons/WeaponStation.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/ter.h"

namespace {

constexpr float kDeg = 0.017453292f;
constexpr float kPointed = 30.0f * kDeg;
constexpr uint32_t kReleasing = 0x200;  // releasing, or released in this pass
// Seconds that the frame countdown will not use up before the planner, which runs every period,
// sets the timer again; it therefore means "do not release".
constexpr float kNoRelease = 9999.0f;

// These values index the type's attack array and also the name table in AttackProfile, so the
// order of all three has to match.
enum Profile { kLevel = 0, kDive = 1, kRocket = 2, kStrafe = 3 };

// A profile whose ranges and heights all stayed at the built-in zeros.
bool emptyProfile(const AttackProfileDataClass& p) {
  return p.rollInRangeSquared == 0.0f && p.rollInHeight == 0.0f && p.pullOutRangeSquared == 0.0f &&
         p.pullOutHeight == 0.0f && p.releaseRangeSquared == 0.0f && p.releaseHeight == 0.0f &&
         p.secondPassRangeSquared == 0.0f && p.secondPassHeight == 0.0f;
}

// a / b, or the fallback where b is 0 (or not a number).
float safeRatio(float a, float b, float fallback) {
  // The division runs before b is tested. For floats that yields an infinity or a NaN instead of a
  // trap, and the next line throws it away.
  const float r = a / b;
  return b != 0.0f && std::isfinite(r) ? r : fallback;
}

}  // namespace

// ---- shared pieces -------------------------------------------------------------------------------------

const AttackProfileDataClass& AIGroundAttackClass::AttackProfile(int index) const {
  // The set is static, so all pilots share it: insert reports true just the first time for a type
  // and index pair, and planners that run every period log an empty profile once.
  static std::set<std::pair<const void*, int>> named;
  const AttackProfileDataClass& p = ai.m_Type->attack[index];
  if (emptyProfile(p) && named.insert({ai.m_Type, index}).second) {
    static const char* const kNames[] = {"LevelBombAI", "DiveBombAI", "RocketAttackAI", "StrafeAI"};
    shellPrintf("AI pilot: type %s has no %s attack profile (its values are all 0)", ai.m_Type->name, kNames[index]);
  }
  return p;
}

// Speaks only for aircraft whose relation to the player is 1. The dive, rocket and strafe runs
// send 71 when a pass turns to the attack and 72 when it breaks off; the level and missile runs
// send neither.
void AIGroundAttackClass::StrikeRadio(int message) {
  if (g_ObjWorld.msn && ai.Own() && g_ObjWorld.msn->msnGetRelationToPlayer(ai.Own()) == 1)
    g_ObjWorld.msn->msnPlayRadioMessage(ai.Own()->GetID(), -1, message, nullptr);
}

// Where the run aims: the target object, or the mission target of the reference 2 m up.
int AIGroundAttackClass::StrikePoint(PositionClass* out) {
  // A live target object wins over the mission reference. With neither, the result is 0, which
  // makes a planner refuse the run and a step leave for straight flight.
  if (ai.m_Target && ai.IsLive(ai.m_Target)) {
    if (ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(ai.m_Target, OBJECT_KIND_SIGNATURE)) {
      sig->GetCenter(out);
      return 1;
    }
    *out = aiMotionOf(ai.m_Target).p;
    return 1;
  }
  if (ai.m_TargetRef != -1 && g_ObjWorld.msn && g_ObjWorld.msn->msnGetTargetPosition(ai.m_TargetRef, out)) {
    out->z += 2.0;
    return 1;
  }
  return 0;
}

// The common start of the planners: the capability, the target point, the weapon selection and
// the geometry. 1 to go on; 0 refused; 2 when the target went to another run.
int AIGroundAttackClass::StrikeStart(uint32_t capability, const AttackProfileDataClass& p, StrikeGeometry* g) {
  // Without the weapon for this run the target is offered to EngageGroundTarget. Result 2 means
  // the state has really changed, so the caller must return at once: phase, goals and flags now
  // belong to the other run. The mission reference is offered only when no target object is held.
  if (!(ai.m_Air->weaponWord & capability)) {
    const int id = ai.m_TargetRef != -1 && !ai.m_Target ? ai.m_TargetRef : ai.m_TargetID;
    const int before = ai.m_State;
    if (id != -1 && ai.EngageGroundTarget(id) && ai.m_State != before) return 2;
    return 0;
  }
  if (!StrikePoint(&g->target)) return 0;
  // All geometry runs from the aircraft to the target: dx and dy point at it, e is the signed turn
  // that would put it on the nose, and h is positive while the aircraft is above it.
  const PositionClass& own = ai.m_Owner->body->position;
  g->dx = static_cast<float>(g->target.x - own.x);
  g->dy = static_cast<float>(g->target.y - own.y);
  g->r2 = g->dx * g->dx + g->dy * g->dy;
  g->horizontal = std::sqrt(g->r2);
  g->bearing = ai.BearingTo(g->target);
  g->e = aiWrapPi(g->bearing - ai.Heading());
  g->h = static_cast<float>(own.z - g->target.z);
  // This is a squared range, to be compared with r2. At twice the roll-in height the factor below
  // is 2 * 2 = 4, which doubles the range itself.
  g->o = p.rollInRangeSquared;
  // Above the roll-in height the roll-in starts further out; a profile without one keeps its range.
  if (p.rollInHeight > 0.0f && g->h > p.rollInHeight) g->o *= (g->h / p.rollInHeight) * (g->h / p.rollInHeight);
  g->pointed = std::fabs(g->e) < kPointed;
  return 1;
}

// The extend leg: away from the target along the line from it, at the given height.
void AIGroundAttackClass::StrikeExtend(const StrikeGeometry& g, float factor, double height) {
  // With the target 2000 m east and a factor of 10, the goal lies 20000 m west of the aircraft.
  // The point is far enough off not to be reached during the leg, so the heading stays steady.
  const PositionClass& own = ai.m_Owner->body->position;
  ai.m_GoalPosition = {own.x - factor * g.dx, own.y - factor * g.dy, height};
  ai.m_GoalHeading = ai.BearingTo(ai.m_GoalPosition);
  ai.m_GoalAltitude = static_cast<float>(height);
  ai.m_GoalSpeed = ai.m_FC->GetMaxSpeedSL() * ai.TasFactor();
}

// The release timer of a level pass: the time to the release point less a spread of the stick.
float AIGroundAttackClass::LevelReleaseTimer(float horizontal, float fallHeight, float interval) {
  // Speed is weighted 0.7 present to 0.3 goal, to allow for the change still to come. With 3000 m
  // to go, v = 200 m/s and a fall of 10 s, the timer is (3000 - 2000) / 200 = 5 s. Five bombs at
  // 0.2 s then take off a random draw scaled to 4 * 0.2 = 0.8 s, so that the stick straddles the
  // target.
  const float t = aiBombFallTime(fallHeight, g_ObjWorld.gravity);
  if (t < 0.0f) return kNoRelease;  // the aircraft or the blend is not above the point
  const VectorClass& v3 = ai.m_Owner->body->velocity;
  const float ground = std::sqrt(v3.x * v3.x + v3.y * v3.y);
  const float v = 0.7f * ground + 0.3f * ai.m_GoalSpeed;
  float timer = horizontal - v * t;
  // At 1 m/s or less the division is left out, as it would blow the value up.
  if (v > 1.0f) timer /= v;
  return timer - objRandomFloat(std::max(0, ai.m_CountLimit - 1) * interval);
}

// ---- level bombing -------------------------------------------------------------------------------------

int AIGroundAttackClass::EnterLevelBombing(const void*) {
  const AttackProfileDataClass& p = AttackProfile(kLevel);
  StrikeGeometry g;
  // Both 0 and 2 go straight back to the caller; after 2 nothing may be written, because another
  // run has already been set up.
  const int start = StrikeStart(CAPABILITY_BOMBS, p, &g);
  if (start != 1) return start;
  ai.Command(ORDER_SELECT_BOMB);
  const int from = ai.m_State;
  // Coming back from its own state, the reversal or a stall recovery continues the running pass
  // with its phase. Any other state starts a new pass and clears what that state left in the
  // shared flags, timer and count.
  if (from == STATE_VERTICAL_REVERSAL || from == STATE_LEVEL_BOMBING || from == STATE_STALL_RECOVERY) {
    if (ai.m_Phase == 2) {
      // The extend leg lasts until the second-pass range is exceeded; only then does a new attack
      // start, with its count at 0.
      if (g.r2 > p.secondPassRangeSquared) {
        ai.m_Phase = 1;
        ai.m_Count = 0;
      }
    } else {
      ai.m_Phase = 1;
      // Once bombs are falling, nearness no longer breaks off the pass. The stick is completed and
      // StepLevelBombing switches to extend itself.
      if (!(ai.m_Flags & kReleasing) && g.r2 < p.pullOutRangeSquared) ai.m_Phase = 2;
    }
  } else {
    ai.m_Flags &= ~kReleasing;
    ai.m_TargetTimer = 0.0f;
    ai.m_Count = 0;
    // A switch from another run, a state from route bombing up to 36, starts with the extend leg,
    // as does a target that is too near, or one inside the second-pass range and 30 degrees or
    // more off the nose.
    const bool fromRun = from >= STATE_ROUTE_BOMBING && from <= 36;
    ai.m_Phase = fromRun || g.r2 < p.pullOutRangeSquared || (g.r2 < p.secondPassRangeSquared && !g.pointed) ? 2 : 1;
  }
  const AIDataClass& a = *ai.m_AIData;
  ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
  ai.m_MaxPitch = a.maxPitchForAltitude;
  ai.m_MaxRoll = g.pointed ? a.maxRollForHeading : a.maxRollCombat;
  ai.m_Flags &= ~AI_STEER;
  const double release = g.target.z + p.releaseHeight;
  const float tas = ai.TasFactor();
  if (ai.m_Phase == 2) {
    ai.m_GoalSpeed = ai.m_FC->GetMaxSpeedSL() * tas;
    // Below cruise speed the normal throttle limit is lifted until the speed is regained.
    if (ai.Speed() < ai.m_FC->GetCruiseSpeed() * tas) ai.m_ThrottleFactor = 1.0f;
    StrikeExtend(g, 100.0f, release);
    ai.m_Flags &= ~kReleasing;
  } else {
    ai.m_GoalSpeed = ai.m_FC->GetCruiseSpeed() * tas;
    // While the stick is falling, the present altitude is held and the goal, timer and count stay
    // untouched. Setting them again here would restart the stick at every think.
    if (ai.m_Flags & kReleasing) {
      ai.m_GoalAltitude = ai.Altitude();
    } else {
      // The profile's count is cut to the bombs aboard, so the pass can end even with a part load.
      ai.m_CountLimit = static_cast<int16_t>(std::min<int>(p.releaseCount, ai.StoresAboard(CAPABILITY_BOMBS)));
      // The run descends to the release height but does not climb to it: an aircraft already lower
      // stays at its altitude.
      ai.m_GoalAltitude = static_cast<float>(std::min<double>(ai.Altitude(), release));
      ai.m_GoalPosition = g.target;
      ai.m_GoalHeading = g.bearing;
      if (!g.pointed) {
        ai.m_TargetTimer = kNoRelease;
      } else {
        // The height expected at release lies between the present and the goal one. At 1000 m with
        // a goal of 500 m over a target at 0 it is 700 + 150 = 850 m.
        const float blend = 0.7f * ai.Altitude() + 0.3f * ai.m_GoalAltitude - static_cast<float>(g.target.z);
        ai.m_TargetTimer = LevelReleaseTimer(g.horizontal, blend, p.releaseInterval);
        if (ai.m_Air->weaponWord & WEAPON_WAITING_FOR_DOORS) ai.Command(ORDER_DOORS_OPEN);
      }
      ai.m_Count = 0;
    }
  }
  ai.m_StepDone = 1;
  return 1;
}

// Flies the goals of the last think every frame and counts the release timer down. Speed, height
// and heading are steered in both phases, but bombs leave only in phase 1.
void AIGroundAttackClass::StepLevelBombing() {
  if (!ai.m_Target && ai.m_TargetRef == -1) {
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  const AttackProfileDataClass& p = ai.m_Type->attack[kLevel];
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
  ai.SetHeadingCombat(aiWrapPi(ai.m_GoalHeading - ai.Heading()), -ai.Pitch());
  ai.ApplyPitchCorrection();
  if (ai.m_Phase != 1 || !(ai.m_Air->weaponWord & CAPABILITY_BOMBS)) return;
  ai.m_TargetTimer -= ai.FrameTime();
  // A timer that has run out stays below 0 until the roll is within 2.5 degrees, so a banked
  // aircraft releases late rather than not at all.
  if (ai.m_TargetTimer < 0.0f && std::fabs(ai.Roll()) < 2.5f * kDeg) {
    // This flag tells EnterLevelBombing to leave the timer and count alone from now on.
    ai.m_Flags |= kReleasing;
    ai.m_TargetTimer = p.releaseInterval;
    ai.RequestRelease();
    // After the last bomb of the stick the pass goes to extend at once, without waiting for the
    // next think.
    if (++ai.m_Count >= ai.m_CountLimit) {
      ai.m_Flags &= ~kReleasing;
      ai.m_Phase = 2;
    }
  }
}

// ---- bombing at a route point --------------------------------------------------------------------------

int AIGroundAttackClass::EnterRouteBombing(const void*) {
  // Route bombing aims at the waypoint and needs no target; without a waypoint the run is refused.
  MissionWaypointClass* point = ai.m_Waypoint;
  if (!point) return 0;
  const AIDataClass& a = *ai.m_AIData;
  const AttackProfileDataClass& p = AttackProfile(kLevel);
  ai.m_MaxPitch = a.maxPitchForAltitude;
  ai.m_MaxRoll = a.maxRollForHeading;
  ai.m_StepDone = 1;
  // After the first release the goals and timer stay as planned; going on would overwrite the
  // interval that StepRouteBombing is counting down.
  if (ai.m_Flags & kReleasing) return 1;
  // The limit here only widens the spread in LevelReleaseTimer. StepRouteBombing does not count
  // bombs but releases for as long as the weapon word shows any.
  ai.m_CountLimit = static_cast<int16_t>(ai.StoresAboard(CAPABILITY_BOMBS));
  PositionClass at = point->m_Position;
  const float ground = g_ObjWorld.ter ? g_ObjWorld.ter->terGetHeight(at.x, at.y) : 0.0f;
  // Waypoint heights may be given above the ground, while the goal altitude is absolute, so the
  // terrain height is added. The same ground height serves below as the level the bombs fall to.
  if (point->m_Flags & WAYPOINT_ABOVE_GROUND) at.z += ground;
  ai.m_GoalPosition = at;
  ai.m_GoalAltitude = static_cast<float>(std::min<double>(ai.Altitude(), at.z));
  // A waypoint without a speed leaves the goal speed as it was.
  if (point->m_Speed > 0.0f) ai.m_GoalSpeed = point->m_Speed;
  const float c = aiWrapPi(ai.BearingTo(at) - ai.Heading());
  // With the point 30 degrees or more off the nose, the aircraft turns with the combat roll limit
  // and the release is held back.
  if (std::fabs(c) >= kPointed) {
    ai.m_MaxRoll = a.maxRollCombat;
    ai.m_TargetTimer = kNoRelease;
  } else {
    const float blend = 0.7f * ai.Altitude() + 0.3f * ai.m_GoalAltitude - ground;
    ai.m_TargetTimer = LevelReleaseTimer(ai.HorizontalDistance(at, ai.m_Owner->body->position), blend, p.releaseInterval);
    if (ai.m_Air->weaponWord & WEAPON_WAITING_FOR_DOORS) ai.Command(ORDER_DOORS_OPEN);
  }
  return 1;
}

void AIGroundAttackClass::StepRouteBombing() {
  const AttackProfileDataClass& p = ai.m_Type->attack[kLevel];
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  // The bearing is taken afresh every frame, as the goal position is fixed, whereas
  // StepLevelBombing follows the heading of the last think.
  ai.SetHeading(aiWrapPi(ai.BearingTo(ai.m_GoalPosition) - ai.Heading()));
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
  ai.ApplyPitchCorrection();
  // No bombs are left, so the step reports itself unfinished by clearing the mark that
  // EnterRouteBombing set.
  if (!(ai.m_Air->weaponWord & CAPABILITY_BOMBS)) {
    ai.m_StepDone = 0;
    return;
  }
  ai.m_TargetTimer -= ai.FrameTime();
  if (ai.m_TargetTimer < 0.0f && std::fabs(ai.Roll()) < 5.0f * kDeg) {
    ai.m_Flags |= kReleasing;
    ai.m_TargetTimer = p.releaseInterval;
    // If there is a linked aircraft with orders, the release goes to it first. The own release is
    // requested only when the link is absent or does not take the order; the interval restarts
    // either way.
    if (!(ai.m_Linked && ai.m_LinkedOrders && ai.m_LinkedOrders->GiveOrder(ORDER_RELEASE, -1, 0))) ai.RequestRelease();
  }
}

// ---- dive bombing --------------------------------------------------------------------------------------

int AIGroundAttackClass::EnterDiveBombing(const void*) {
  const AttackProfileDataClass& p = AttackProfile(kDive);
  StrikeGeometry g;
  const int start = StrikeStart(CAPABILITY_BOMBS, p, &g);
  if (start != 1) return start;
  ai.Command(ORDER_SELECT_BOMB);
  ai.Command(ORDER_DROP_TANKS);
  const int from = ai.m_State;
  if (from == STATE_VERTICAL_REVERSAL || from == STATE_DIVE_BOMBING || from == STATE_STALL_RECOVERY) {
    switch (ai.m_Phase) {
      case 1:
        // Too near or too low ends the attack. StepDiveBombing tests the same limits every frame,
        // since a think comes only once a period.
        if (g.r2 < p.pullOutRangeSquared || ai.Height() < p.pullOutHeight) {
          ai.m_Phase = 2;
          StrikeRadio(72);
        }
        break;
      case 2:
        // The extend leg ends once the aircraft is far enough, high enough and still pointing
        // away; phase 3 then turns it back towards the target.
        if (!g.pointed && g.r2 > p.secondPassRangeSquared && g.h > p.secondPassHeight) ai.m_Phase = 3;
        break;
      case 3:
        if (g.pointed && g.r2 < g.o) {
          ai.m_Phase = 1;
          StrikeRadio(71);
          ai.m_Count = 0;
        }
        break;
      default:
        // From the approach, being in range and high enough leads straight to the attack when the
        // nose is within 30 degrees, otherwise to a reposition turn first.
        if (g.r2 < g.o && g.h > p.secondPassHeight) {
          if (!g.pointed) {
            ai.m_Phase = 3;
          } else {
            ai.m_Phase = 1;
            StrikeRadio(71);
            ai.m_Count = 0;
          }
        }
        break;
    }
  } else {
    ai.m_Flags &= ~kReleasing;
    ai.m_TargetTimer = 0.0f;
    ai.m_Count = 0;
    const bool fromRun = from >= STATE_ROUTE_BOMBING && from <= 36;
    // The order of the tests matters: too near, or near and off the nose, gives extend; in roll-in
    // range, high or off the nose gives reposition; only a far, low target ahead gives the plain
    // approach.
    if (fromRun || g.r2 < p.pullOutRangeSquared || (g.r2 < p.secondPassRangeSquared && !g.pointed))
      ai.m_Phase = 2;
    else if (g.r2 < g.o || g.h > p.secondPassHeight || !g.pointed)
      ai.m_Phase = 3;
    else
      ai.m_Phase = 0;
  }
  const AIDataClass& a = *ai.m_AIData;
  const double base = g.target.z + p.rollInHeight;
  const float tas = ai.TasFactor();
  ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
  ai.m_MaxPitch = a.maxPitchForAltitude;
  ai.m_MaxRoll = a.maxRollCombat;
  ai.m_GoalAltitude = static_cast<float>(base);
  switch (ai.m_Phase) {
    case 1:
      // Aim point, jitter and release altitude are planned afresh at each think up to the first
      // bomb and then frozen, so the stick is dropped on one solution.
      if (!(ai.m_Flags & kReleasing)) {
        ai.m_CountLimit = static_cast<int16_t>(std::min<int>(p.releaseCount, ai.StoresAboard(CAPABILITY_BOMBS)));
        ai.m_GoalPosition = g.target;
        ai.m_GoalHeading = g.bearing;
        // The bomb's fall through the release height at the sink rate: the positive root, or none.
        const float s = -ai.m_Owner->body->velocity.z;
        float t1 = 0.0f, t2 = 0.0f, t = 0.0f;
        // Solves 0.5 * g * t * t + s * t = release height for the fall time t. With s = 100 m/s
        // and 500 m, t is about 4.15 s.
        if (mathSolveQuadratic(0.5f * g_ObjWorld.gravity, s, -p.releaseHeight, &t1, &t2))
          t = t2 > 0.0f ? t2 : (t1 > 0.0f ? t1 : 0.0f);
        // Raises the aim by the part of the fall that gravity adds to the sink rate: in the same
        // example 500 - 415 = about 85 m. With no positive root t is 0 and the whole release
        // height is added.
        ai.m_GoalPosition.z += p.releaseHeight - t * s;
        // Starts the stick with the nose low by a random draw scaled to half a degree per bomb.
        // StepDiveBombing then adds one degree for each bomb gone, which walks the stick across
        // the target.
        ai.m_PitchJitter = -objRandomFloat(ai.m_CountLimit * 0.5f * kDeg);
        // In a dive this field holds the release altitude, not a time. StepDiveBombing compares
        // the altitude with it and must not count it down.
        ai.m_TargetTimer = static_cast<float>(g.target.z + p.releaseHeight);
        if (ai.m_Air->weaponWord & WEAPON_WAITING_FOR_DOORS) ai.Command(ORDER_DOORS_OPEN);
      }
      ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * tas;
      ai.m_Flags &= ~AI_STEER;
      break;
    case 2:
      StrikeExtend(g, 10.0f, base);
      if (ai.Height() < p.pullOutHeight) ai.m_ThrottleFactor = 1.0f;
      ai.m_Flags = (ai.m_Flags | AI_STEER) & ~kReleasing;
      break;
    case 3:
      ai.m_GoalPosition = {g.target.x, g.target.y, base};
      ai.m_GoalHeading = g.bearing;
      ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * tas;
      ai.m_Flags &= ~AI_STEER;
      break;
    default: {
      ai.m_GoalPosition = g.target;
      // The approach heads off to one side, more so as it closes in: at twice the roll-in range
      // the squared ratio is 1/4 and the offset 3.75 degrees, and from the roll-in range inwards
      // it is the full 15. The sign of e keeps the target on the side where it already is.
      const float G = std::min(15.0f * kDeg, safeRatio(g.o, g.r2, 1.0f) * 15.0f * kDeg);
      ai.m_GoalHeading = g.e > 0.0f ? g.bearing - G : g.bearing + G;
      ai.m_GoalSpeed = ai.m_FC->GetMaxSpeedSL() * tas;
      ai.m_Flags = (ai.m_Flags | AI_STEER) & ~kReleasing;
      break;
    }
  }
  ai.m_StepDone = 1;
  return 1;
}

// The end of a pass: extend away, the radio call.
void AIGroundAttackClass::EndPass() {
  ai.m_Phase = 2;
  ai.m_Flags &= ~kReleasing;
  StrikeRadio(72);
}

// The nose turned directly towards the aim by at most the rate (radians a second).
void AIGroundAttackClass::TurnNoseTowards(const VectorClass& aim, float rate) {
  // Writes the body's angles directly, on top of what the controls do. At 4 degrees a second and a
  // 0.05 s frame, each angle moves by at most 0.2 degrees.
  const float step = rate * ai.FrameTime();
  VectorClass angles = ai.m_Owner->body->angles;
  const float len = std::sqrt(aim.Dot(aim));
  // The negated comparisons also reject NaN, so a bad aim or frame time leaves the attitude
  // unchanged.
  if (!(len > 0.0f) || !(step > 0.0f)) return;
  const float wantPitch = std::asin(aiClamp(aim.z / len, -1.0f, 1.0f));
  // Heading 0 lies along +y, hence x comes first. The wrap below takes the short way round: from
  // 350 to 10 degrees is +20, not -340.
  const float wantHeading = std::atan2(aim.x, aim.y);
  angles.x += aiClamp(wantPitch - angles.x, -step, step);
  angles.y += aiClamp(aiWrapPi(wantHeading - angles.y), -step, step);
  ai.m_Owner->body->SetAngles(angles);
}

void AIGroundAttackClass::StepDiveBombing() {
  const AttackProfileDataClass& p = ai.m_Type->attack[kDive];
  PositionClass target;
  if (!StrikePoint(&target)) {
    // Only a pass in its attack phase announces the break-off; the phase is tested before it is
    // overwritten.
    if (ai.m_Phase == 1) StrikeRadio(72);
    ai.m_Flags &= ~kReleasing;
    ai.m_Phase = 2;
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 1);
  const PositionClass& own = ai.m_Owner->body->position;
  // Two aims are in use: r leads to the planned goal, raised for the bomb's fall, and steers the
  // pitch, while e and r2 are taken to the target itself for heading and pull-out.
  const VectorClass r{static_cast<float>(ai.m_GoalPosition.x - own.x), static_cast<float>(ai.m_GoalPosition.y - own.y),
                      static_cast<float>(ai.m_GoalPosition.z - own.z)};
  const MatrixClass& m = ai.m_Owner->body->orientation;
  // Row 1 is the nose axis and row 2 the up axis, so atan2(z, y) is the pitch error as seen from
  // the aircraft; y > 0 means that the aim is ahead.
  const float y = m.row[1].Dot(r), z = m.row[2].Dot(r);
  const float e = aiWrapPi(ai.BearingTo(target) - ai.Heading());
  const float dx = static_cast<float>(target.x - own.x), dy = static_cast<float>(target.y - own.y);
  const float r2 = dx * dx + dy * dy;
  if (ai.m_Phase == 1 && y > 0.0f) {
    ai.Control(2) = 0.0f;
    const float aimPitch = ai.m_Count * kDeg + std::atan2(z, y) + p.aimPitchOffset + ai.m_PitchJitter;
    // Proportional pull with damping: the first part reaches its limit at an error of 0.2 radians,
    // about 11.5 degrees, and the second works against the present pitch rate to stop overshoot.
    ai.Control(0) = aiFinite(-(aiClamp(5.0f * aimPitch, -1.0f, 1.0f) * ai.m_AIData->elevatorDeltaPitch) -
                          2.0f * ai.m_AIData->elevatorPitchRate * ai.m_Owner->body->angularVelocity.x);
    ai.SetHeadingCombat(e, aimPitch);
    ai.ApplyPitchCorrection();
    if (r2 < p.pullOutRangeSquared || ai.Height() < p.pullOutHeight || !(ai.m_Air->weaponWord & CAPABILITY_BOMBS)) {
      EndPass();
      return;
    }
    if (!(ai.m_Flags & kReleasing)) {
      // The first bomb needs all of these: below the planned release altitude, nearly level wings
      // and the nose within 10 degrees of the aim.
      if (ai.Altitude() < ai.m_TargetTimer && std::fabs(ai.Roll()) < 5.0f * kDeg && aimPitch > -10.0f * kDeg &&
          aimPitch < 10.0f * kDeg) {
        // A timer of 0 drops below 0 in the block that follows, so the first bomb leaves in this
        // same frame.
        ai.m_WeaponTimer = 0.0f;
        ai.m_Flags |= kReleasing;
      }
    }
    if (ai.m_Flags & kReleasing) {
      ai.m_WeaponTimer -= ai.FrameTime();
      if (ai.m_WeaponTimer < 0.0f) {
        ai.m_WeaponTimer = p.releaseInterval;
        ai.RequestRelease();
        // The count ends the pass only against a target object. Against a mission reference the
        // release goes on until range, height or an empty rack ends it.
        if (++ai.m_Count >= ai.m_CountLimit && ai.m_TargetRef == -1) {
          EndPass();
          return;
        }
      }
    }
    TurnNoseTowards(r, (0.8f * ai.m_Skill + 2.0f) * kDeg);
    const float dive = ai.Pitch();
    // The aim lies more than 20 degrees below a nose already 20 degrees down: too steep to push
    // over. The vertical reversal takes over, and since EnterDiveBombing continues the pass from
    // that state, the phase is kept.
    if (!(ai.m_Flags & kReleasing) && std::fabs(e) < 90.0f * kDeg && aimPitch < -20.0f * kDeg && dive < -20.0f * kDeg &&
        ai.EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
      ai.m_TurnAngle = e;
      // Takes the steeper of the two: a dive of -25 degrees with a roll-in angle of 45 gives -45.
      ai.m_GoalPitch = std::min(dive, -p.rollInAngle);
    }
    return;
  }
  ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
  ai.SetHeadingCombat(aiWrapPi(ai.m_GoalHeading - ai.Heading()), -ai.Pitch());
  ai.ApplyPitchCorrection();
  // Phase 1 gets here only when the aim is no longer ahead; if bombs had begun to fall, the pass
  // is over.
  if (ai.m_Phase == 1 && (ai.m_Flags & kReleasing)) EndPass();
}

// ---- rocket run and strafe -----------------------------------------------------------------------------

int AIGroundAttackClass::EnterGroundRun(int state) {
  // One planner serves rockets and strafe; the state picks the profile, the capability and the few
  // branches that differ.
  const bool rockets = state == STATE_ROCKET_RUN;
  const AttackProfileDataClass& p = AttackProfile(rockets ? kRocket : kStrafe);
  StrikeGeometry g;
  const int start = StrikeStart(rockets ? CAPABILITY_ROCKETS : CAPABILITY_GUNS, p, &g);
  if (start != 1) return start;
  if (rockets) ai.Command(ORDER_SELECT_ROCKET);
  ai.Command(ORDER_DROP_TANKS);
  // True while the target is seen less than 30 degrees below the horizon: from 1000 m up, the
  // horizontal range must exceed about 1732 m.
  const bool shallow = g.h * g.h * 3.0f < g.r2;
  const int from = ai.m_State;
  // The reversal ends pointing down at the target, so the attack starts directly; rockets get a
  // new salvo count.
  if (from == STATE_VERTICAL_REVERSAL) {
    ai.m_Phase = 1;
    ai.m_SubPhase = 0;
    if (rockets) ai.m_Count = 0;
    ai.m_WeaponTimer = 0.0f;
  } else if (from == state || from == STATE_STALL_RECOVERY) {
    switch (ai.m_Phase) {
      case 1:
        if (g.r2 < p.pullOutRangeSquared || ai.Height() < p.pullOutHeight) {
          ai.m_Phase = 2;
          StrikeRadio(72);
          if (!rockets) ai.Control(12) = 0.0f;
        }
        break;
      case 2:
        if (shallow && g.r2 > p.secondPassRangeSquared && g.h > p.secondPassHeight) ai.m_Phase = 3;
        break;
      case 3:
        // With the target off the nose, the turn continues only while there is room. Nearer than
        // the mean of the two squared ranges, the aircraft extends again.
        if (!g.pointed) {
          if (g.r2 < (p.pullOutRangeSquared + p.secondPassRangeSquared) * 0.5f) ai.m_Phase = 2;
        } else if (g.r2 < g.o) {
          ai.m_Phase = 1;
          StrikeRadio(71);
        }
        break;
      default:
        if (g.r2 < g.o) {
          if (!g.pointed) {
            ai.m_Phase = 2;
          } else {
            ai.m_Phase = 1;
            StrikeRadio(71);
          }
        }
        break;
    }
  } else {
    const bool fromRun = from >= STATE_ROUTE_BOMBING && from <= 36;
    // For the strafe a count above 0 is left over from an earlier state, as the strafe does not
    // count; it starts with the extend leg like a switch from another run.
    if ((!rockets && ai.m_Count > 0) || fromRun) {
      ai.m_Phase = 2;
    } else if (shallow && g.r2 >= p.pullOutRangeSquared) {
      if (g.r2 >= p.secondPassRangeSquared) {
        ai.m_Phase = g.r2 < g.o ? 3 : 0;
      } else {
        // Between the pull-out and second-pass ranges the permitted angle off the nose grows from
        // 0 to 30 degrees. A quarter of the way, in squared range, it is 7.5 degrees; beyond that
        // the aircraft extends first.
        const float share = safeRatio(g.r2 - p.pullOutRangeSquared, p.secondPassRangeSquared - p.pullOutRangeSquared, 1.0f);
        ai.m_Phase = share * 30.0f * kDeg >= std::fabs(g.e) ? 3 : 2;
      }
    } else {
      ai.m_Phase = 2;
    }
  }
  const AIDataClass& a = *ai.m_AIData;
  const float tas = ai.TasFactor();
  ai.m_MaxPitch = 10.0f * kDeg;
  ai.m_MaxRoll = a.maxRollCombat;
  ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
  // For the strafe the release interval is the length of a burst, which StepGroundRun measures
  // with the weapon timer.
  if (!rockets) ai.m_Interval = p.releaseInterval;
  const float A = static_cast<float>(g.target.z) + p.rollInHeight;
  // Caps the climb to the roll-in height A at the greater of the present altitude and twice the
  // pull-out level. At 300 m with a pull-out height of 100 m over a target at 0, the goal stays
  // 300 even if A is 1000.
  const float C = std::max(2.0f * (static_cast<float>(g.target.z) + p.pullOutHeight), ai.Altitude());
  switch (ai.m_Phase) {
    case 1:
      ai.m_GoalAltitude = std::min(C, A);
      ai.m_GoalPosition = g.target;
      ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * tas;
      ai.m_Flags &= ~AI_STEER;
      if (rockets) {
        // The salvo size and its aiming error are drawn once per pass; the flag keeps later thinks
        // from drawing them again.
        if (!(ai.m_Flags & kReleasing)) {
          ai.m_Flags |= kReleasing;
          ai.m_CountLimit = static_cast<int16_t>(std::min<int>(p.releaseCount, ai.StoresAboard(CAPABILITY_ROCKETS)));
          ai.m_PitchJitter = (objRandomFloat(1.0f) - 0.7f) * kDeg;
        }
        // The sight line to the target less the distance flown while the salvo leaves, raised by
        // the rockets' drop. (Scaling the difference by 1.5 and adding the own pitch, re-planned
        // every think, steepened the dive at each think: the pass flew into the ground short of
        // the release range.)
        ai.m_GoalPitch = std::atan2(-g.h, std::max(1.0f, g.horizontal - ai.Speed() * 0.392f)) + RocketElevation(g.horizontal, g.h);
      } else if (ai.Control(12) < 1.0f) {
        ai.m_PitchJitter = (objRandomFloat(1.0f) - 0.7f) * kDeg;
      }
      break;
    case 2:
      StrikeExtend(g, 10.0f, A);
      if (ai.Speed() < ai.m_FC->GetCornerSpeed() * tas || ai.Height() < p.pullOutHeight) ai.m_ThrottleFactor = 1.0f;
      ai.m_Flags |= AI_STEER;
      ai.m_Flags &= ~kReleasing;
      break;
    case 3:
      ai.m_GoalPosition = g.target;
      // Pointed at the target but too high for a shallow run: a goal far below the ground asks for
      // a descent as steep as the limits allow.
      ai.m_GoalAltitude = g.pointed && !shallow ? A - 10000.0f : A;
      ai.m_GoalHeading = g.bearing;
      ai.m_GoalSpeed = ai.m_FC->GetCornerSpeed() * tas;
      ai.m_Flags &= ~AI_STEER;
      break;
    default: {
      ai.m_GoalAltitude = std::min(C, A);
      ai.m_GoalPosition = g.target;
      const float most = (rockets ? 15.0f : 5.0f) * kDeg;
      const float G = std::min(most, safeRatio(g.o, g.r2, 1.0f) * most);
      ai.m_GoalHeading = g.e > 0.0f ? g.bearing - G : g.bearing + G;
      ai.m_GoalSpeed = ai.m_FC->GetMaxSpeedSL() * tas;
      ai.m_Flags |= AI_STEER;
      break;
    }
  }
  ai.m_StepDone = 1;
  return 1;
}

// The rocket's elevation above the line of sight for the drop over the range: the selected
// rocket's own ballistics where it has them, else a fall at the rocket speed of 500 m/s.
float AIGroundAttackClass::RocketElevation(float horizontal, float height) const {
  // At 2000 m the flight takes 4 s, the drop is about 78 m and the elevation 2.2 degrees. A
  // distance of 0 gives no elevation.
  const float d = std::sqrt(horizontal * horizontal + height * height);
  const float t = d * 0.002f;
  return d > 0.0f ? std::atan2(0.5f * g_ObjWorld.gravity * t * t, d) : 0.0f;
}

void AIGroundAttackClass::StepGroundRun(int state) {
  const bool rockets = state == STATE_ROCKET_RUN;
  const AttackProfileDataClass& p = ai.m_Type->attack[rockets ? kRocket : kStrafe];
  PositionClass target;
  if (!StrikePoint(&target)) {
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  const PositionClass& own = ai.m_Owner->body->position;
  const float dx = static_cast<float>(target.x - own.x), dy = static_cast<float>(target.y - own.y);
  const float r2 = dx * dx + dy * dy, horizontal = std::sqrt(r2);
  const float h = static_cast<float>(own.z - target.z);
  const float e = aiWrapPi(ai.BearingTo(target) - ai.Heading());
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 1);
  // A reference, so each write to it below moves the gun trigger itself.
  float& trigger = ai.Control(12);
  if (ai.m_Phase != 1) {
    // Extend, approach, reposition.
    if (!rockets && trigger >= 1.0f) trigger = 0.0f;
    // Forgets the side of the last pass, so that the product with it is 0 on the first attack
    // frame.
    m_LastLateral = 0.0f;
    ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
    const float he = aiClamp(aiWrapPi(ai.m_GoalHeading - ai.Heading()), -90.0f * kDeg, 90.0f * kDeg);
    // A strafe extends very low, so below 100 m it turns with the plain heading control rather
    // than the combat one.
    if (ai.m_Phase == 2 && !rockets && ai.Height() < 100.0f)
      ai.SetHeading(he);
    else
      ai.SetHeadingCombat(he, ai.m_Phase == 2 ? 10.0f * kDeg - ai.Pitch() : -ai.Pitch());
    ai.ApplyPitchCorrection();
    return;
  }
  // The aim: ballistic lead to the target at the weapon's flight time per metre.
  VectorClass aim;
  // Seconds of flight per metre: 500 m/s for rockets, 1000 m/s for shells.
  const float k = rockets ? 0.002f : 0.001f;
  if (ai.m_Target && ai.IsLive(ai.m_Target)) {
    ai.GetManeuverLeadAimPoint(&aim, ai.m_Target, k, 1.0f);
  } else {
    ai.GetBallisticAimPoint(&aim, &target, k);
  }
  const bool inRange = r2 <= p.releaseRangeSquared;
  // Walks the aim through the target, by up to 2 degrees over the salvo or burst before the
  // profile's scaling. After 4 of 8 rockets it is 1 degree.
  float spread = 0.0f;
  if (rockets)
    spread = safeRatio(ai.m_Count * 2.0f, ai.m_CountLimit, 0.0f) * kDeg;
  else if (trigger >= 1.0f)
    spread = safeRatio(ai.m_WeaponTimer, ai.m_Interval, 0.0f) * 2.0f * kDeg;
  // C is the pitch to fly: the planned rocket pitch, or for guns the sight line down to the
  // target, plus jitter, spread and the profile's offset.
  float C = (ai.m_PitchJitter + spread) * p.aimSpread + p.aimPitchOffset +
            (rockets ? ai.m_GoalPitch : -std::atan2(h, horizontal));
  // Still far out and low, the aircraft does not start down yet; descending here would use up the
  // height needed for the pass.
  if (!inRange && r2 > p.secondPassRangeSquared && h < p.secondPassHeight && C < 0.0f) C = 0.0f;
  const float angle = rockets ? ai.m_Type->flightControl.rocketBoresightAngle : ai.m_Type->flightControl.gunBoresightAngle;
  const MatrixClass& m = ai.m_Owner->body->orientation;
  const float c = std::cos(angle), s = std::sin(angle);
  // The weapon's axis in world space: the nose axis tilted by the boresight angle towards the up
  // axis.
  const VectorClass line = m.row[1] * c + m.row[2] * s;
  const float len = std::sqrt(aim.Dot(aim));
  const VectorClass unit = len > 0.0f ? aim * (1.0f / len) : line;
  const float lateral = m.row[0].Dot(unit);
  const float ahead = line.Dot(unit);
  // The size is the cosine of the pitch, which softens the pull as the nose nears the vertical;
  // the sign turns it round when the aircraft is upside down.
  const float F = std::sqrt(m.row[0].z * m.row[0].z + m.row[2].z * m.row[2].z) * (m.row[2].z < 0.0f ? -1.0f : 1.0f);
  if (ahead > 0.0f) {
    // Crossed since the last frame; the first frame of a pass has no side yet and counts.
    const bool crossed = lateral * m_LastLateral <= 0.0f;
    // Fine aiming starts when the nose swings across the target within 8 degrees, and m_SubPhase
    // then holds it until the error exceeds that. Waiting for the crossing keeps the stronger
    // gains out of the turn-in.
    if (std::fabs(e) < 8.0f * kDeg && (ai.m_SubPhase || crossed)) {
      ai.SetPitch((C - ai.Pitch()) * F * 10.0f);
      // Within half a degree the wings are levelled; the rest of the error is left to the sideways
      // correction below.
      if (std::fabs(e) < 0.5f * kDeg)
        ai.SetRoll(-ai.Roll());
      else
        ai.SetHeading(10.0f * e);
      ai.Control(2) = aiFinite(aiClamp(lateral * 10.0f, -1.0f, 1.0f));
      ai.m_SubPhase = 1;
    } else {
      ai.SetPitch((C - ai.Pitch()) * F * 5.0f);
      ai.SetHeadingCombat(e, C - ai.Pitch());
      ai.ApplyPitchCorrection();
      ai.Control(2) = aiFinite(aiClamp(lateral, -1.0f, 1.0f));
      ai.m_SubPhase = 0;
      if (!rockets) trigger = 0.0f;
    }
  } else {
    ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
    if (ai.Height() > (rockets ? 250.0f : 100.0f))
      ai.SetHeadingCombat(e, -ai.Pitch());
    else
      ai.SetHeading(e);
    ai.m_SubPhase = 0;
  }
  m_LastLateral = lateral;
  // The pull-out: nearer than the limit, too low, or the weapon gone. A full salvo or burst pulls
  // out earlier; against some objects at the release range.
  const bool complete = rockets ? (ai.m_CountLimit > 0 && ai.m_Count >= ai.m_CountLimit)
                                 : trigger >= 1.0f && ai.m_WeaponTimer >= ai.m_Interval;
  ObjectInfoClass* info = ai.m_Target ? aiInterface<ObjectInfoClass>(ai.m_Target, OBJECT_KIND_INFO) : nullptr;
  const float limit = aiPullOutLimit(p.pullOutRangeSquared, p.releaseRangeSquared, complete,
                                     info ? static_cast<int>(info->GetValue(0)) : 0);
  const bool weapon = (ai.m_Air->weaponWord & (rockets ? CAPABILITY_ROCKETS : CAPABILITY_GUNS)) != 0;
  if (r2 < limit || ai.Height() < p.pullOutHeight || !weapon) {
    // Cleared before the phase changes, so the next pass starts with coarse aiming, a full salvo
    // and the trigger released.
    ai.m_SubPhase = 0;
    if (rockets) ai.m_Count = 0;
    trigger = 0.0f;
    EndPass();
    return;
  }
  const float aimCos = line.Dot(unit);
  if (rockets) {
    ai.m_WeaponTimer -= ai.FrameTime();
    if (ai.m_WeaponTimer < 0.0f && inRange) {
      if (ai.m_Count < ai.m_CountLimit) {
        const bool first = ai.m_Count == 0;
        // Only the first rocket has to pass the aiming test; the rest follow at the interval so
        // that the salvo stays together.
        if (!first || aiFirstRocketMayLeave(ai.Roll(), e, aimCos)) {
          ai.m_WeaponTimer = p.releaseInterval;
          ai.RequestRelease();
          ++ai.m_Count;
        }
      } else {
        // The salvo is gone but the pull-out has not come yet: wait for the rockets' flight time
        // less half a salvo, then allow another. At 2000 m with 8 rockets at 0.1 s this is 4 - 0.4
        // = 3.6 s; a single rocket waits 1 s more.
        ai.m_WeaponTimer = std::sqrt(r2 + h * h) * 0.002f - p.releaseCount * p.releaseInterval * 0.5f +
                        (p.releaseCount == 1 ? 1.0f : 0.0f);
        ai.m_Count = 0;
      }
    }
  } else if (trigger >= 1.0f) {
    // While firing, the timer counts up to the burst length, which drives both the spread and the
    // completed-burst test above. Leaving the release range stops the fire.
    ai.m_WeaponTimer += ai.FrameTime();
    if (!inRange) trigger = 0.0f;
  } else {
    ai.m_WeaponTimer += ai.FrameTime();
    if (ai.m_WeaponTimer > 1.5f * ai.m_Interval) ai.m_WeaponTimer = 0.0f;
    // Fire opens with the target within 2.5 degrees in heading and the aim within 8 degrees of the
    // gun axis; the timer restarts so the burst gets its full length.
    if (inRange && std::fabs(e) < 2.5f * kDeg && aimCos > std::cos(8.0f * kDeg)) {
      trigger = 1.0f;
      ai.m_WeaponTimer = 0.0f;
    }
  }
  // The run aid, and the reversal into a steep dive from out of range.
  TurnNoseTowards(aim, (rockets ? 1.6f * ai.m_Skill + 2.0f : 2.0f * ai.m_Skill + 4.0f) * kDeg);
  const float pitchError = C - ai.Pitch();
  // Only out of range, where there is still room to roll over and pull down; in range the pass
  // goes on as it is.
  if (!inRange && std::fabs(e) < 90.0f * kDeg && pitchError < -20.0f * kDeg && C < -20.0f * kDeg &&
      ai.EnterState(STATE_VERTICAL_REVERSAL, nullptr, 0)) {
    ai.m_TurnAngle = e;
    ai.m_GoalPitch = std::min(C, -p.rollInAngle);
  }
}

// ---- the guided-missile runs ---------------------------------------------------------------------------

int AIGroundAttackClass::EnterMissileRun(int state) {
  const bool radar = state == STATE_MISSILE_RUN;
  // Both missile runs borrow the rocket profile for their ranges and heights.
  const AttackProfileDataClass& p = AttackProfile(kRocket);
  StrikeGeometry g;
  const int start = StrikeStart(radar ? CAPABILITY_ANTI_RADAR : CAPABILITY_GUIDED_GROUND, p, &g);
  if (start != 1) return start;
  ai.Command(radar ? ORDER_SELECT_ANTI_RADAR_MISSILE : ORDER_SELECT_GUIDED_AG_MISSILE);
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(ai.Own(), OBJECT_KIND_INFO);
  // M and m come from the own aircraft's info and serve as the outer and inner ranges; without
  // that info both are 0.
  const float M = info ? info->GetValue(42) : 0.0f, m = info ? info->GetValue(43) : 0.0f;
  // An attack is possible beyond the inner and pull-out ranges, with the target less than 30
  // degrees below the horizon.
  const bool ok = m * m < g.r2 && g.r2 > p.pullOutRangeSquared && g.r2 > 3.0f * g.h * g.h;
  const float lo = std::min(g.h, p.secondPassHeight);
  // Despite its name this is true when the aircraft is far enough out: beyond the middle of m and
  // M, for example 5000 m for 1000 and 9000, or beyond the second-pass range with a flat enough
  // sight line.
  const bool near = ((m + M) * 0.5f) * ((m + M) * 0.5f) < g.r2 ||
                    (g.r2 > p.secondPassRangeSquared && g.r2 > lo * lo * 13.928204f);
  const int from = ai.m_State;
  if (from == STATE_VERTICAL_REVERSAL || from == state || from == STATE_STALL_RECOVERY) {
    // An attack goes on while ok holds, but leaving the extend leg needs near as well. The
    // stricter test stops the phase from flipping at the limit.
    if (ai.m_Phase == 2) {
      if (ok && near) {
        ai.m_Phase = 1;
        ai.m_SubPhase = 0;
      }
    } else {
      ai.m_Phase = ok ? 1 : 2;
    }
  } else {
    ai.m_Flags &= ~kReleasing;
    ai.m_TargetTimer = 0.0f;
    ai.m_Count = 0;
    ai.m_SubPhase = 0;
    ai.m_Phase = ok && near ? 1 : 2;
  }
  const AIDataClass& a = *ai.m_AIData;
  ai.m_GoalSpeed = ai.m_FC->GetCruiseSpeed() * ai.TasFactor();
  ai.m_ThrottleFactor = ai.m_FC->GetMaxNormalThrottle();
  ai.m_MaxPitch = a.maxPitchCombat;
  ai.m_MaxRoll = a.maxRollCombat;
  const float top = static_cast<float>(g.target.z) + p.rollInHeight;
  float v = top;
  float safe = 0.0f;
  if (!radar) {
    const float ground = g_ObjWorld.ter ? g_ObjWorld.ter->terGetHeight(ai.m_Owner->body->position.x, ai.m_Owner->body->position.y)
                                        : 0.0f;
    // Keeps at least 166 m of clearance over the ground and the target, even if the pilot's safe
    // altitude is lower.
    const float margin = std::max(ai.m_Dogfight->safeAltitude, 166.0f);
    safe = ground + margin;
    // Takes the highest of the present altitude and the two clearances, but no more than the
    // roll-in height above the target.
    v = std::min(top, std::max({ai.Altitude(), safe, static_cast<float>(g.target.z) + margin}));
  }
  if (ai.m_Phase == 2) {
    StrikeExtend(g, 10.0f, radar ? v : std::max(safe, v));
    ai.m_GoalSpeed = ai.m_FC->GetCruiseSpeed() * ai.TasFactor();
  } else {
    ai.m_GoalAltitude = radar ? std::min(ai.Altitude(), v) : v;
    ai.m_GoalPosition = g.target;
    ai.m_GoalHeading = g.bearing;
    // After the first missile the heading goes 45 degrees to one side of the target. The releasing
    // flag is cleared only at a count of 0, so no second missile leaves until a fresh entry resets
    // the count.
    if (ai.m_Count >= 1)
      ai.m_GoalHeading = g.e > 0.0f ? g.bearing - 45.0f * kDeg : g.bearing + 45.0f * kDeg;
    else
      ai.m_Flags &= ~kReleasing;
  }
  ai.m_Flags |= AI_STEER;
  ai.m_StepDone = 1;
  return 1;
}

void AIGroundAttackClass::StepMissileRun(int state) {
  const bool radar = state == STATE_MISSILE_RUN;
  const AttackProfileDataClass& p = ai.m_Type->attack[kRocket];
  PositionClass target;
  if (!StrikePoint(&target)) {
    ai.EnterState(STATE_STRAIGHT, nullptr, 1);
    return;
  }
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(ai.Own(), OBJECT_KIND_INFO);
  const float M = info ? info->GetValue(42) : 0.0f, m = info ? info->GetValue(43) : 0.0f;
  const PositionClass& own = ai.m_Owner->body->position;
  const float dx = static_cast<float>(target.x - own.x), dy = static_cast<float>(target.y - own.y);
  const float r2 = dx * dx + dy * dy, h = static_cast<float>(own.z - target.z);
  // The error is against the planned heading, not the target, so the turn away after a shot is
  // flown as well.
  const float e = aiWrapPi(ai.m_GoalHeading - ai.Heading());
  const uint32_t capability = radar ? CAPABILITY_ANTI_RADAR : CAPABILITY_GUIDED_GROUND;
  const bool weapon = (ai.m_Air->weaponWord & capability) != 0;
  // A more skilled pilot has the wider window: at skill 5 it is 2 degrees either side.
  const float fireWindow = (0.2f * ai.m_Skill + 1.0f) * kDeg;
  const float reach = ai.SkillScaled(M);
  ai.SetSpeed(ai.m_GoalSpeed - ai.Speed(), 0);
  if (radar) {
    ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
    ai.SetHeadingCombat(e, -ai.Pitch());
    ai.ApplyPitchCorrection();
    if (ai.m_Phase != 1) return;
    const float d2 = r2 + h * h;
    // Measured along the slant range d2: the pass breaks off when the target is more than 30
    // degrees below the horizon, too near, or the weapon is gone.
    if (d2 >= p.pullOutRangeSquared && 4.0f * h * h <= d2 && weapon) {
      if (!(ai.m_Flags & kReleasing) && std::fabs(ai.Roll()) < 5.0f * kDeg && d2 < reach * reach) {
        // This missile leaves only with the nose above the horizon, so half a degree up is asked
        // for first and the shot waits until the pitch is positive.
        ai.SetPitch(0.5f * kDeg - ai.Pitch());
        if (ai.Pitch() > 0.0f && std::fabs(e) < fireWindow) {
          ai.RequestRelease();
          ai.m_Flags |= kReleasing;
          ++ai.m_Count;
        }
      }
    } else {
      ai.m_Phase = 2;
    }
    return;
  }
  if (ai.m_Phase != 1) {
    ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
    ai.SetHeadingCombat(e, -ai.Pitch());
    ai.ApplyPitchCorrection();
    return;
  }
  VectorClass aim;
  if (ai.m_Target && ai.IsLive(ai.m_Target))
    ai.GetManeuverLeadAimPoint(&aim, ai.m_Target, 0.001f, 1.0f);
  else
    ai.GetBallisticAimPoint(&aim, &target, 0.001f);
  const float aimPitch = std::atan2(aim.z, std::sqrt(aim.x * aim.x + aim.y * aim.y));
  // In the attack the guided run steers by the aim point itself; the planned heading matters only
  // in the extend phase.
  const float be = aiWrapPi(std::atan2(aim.x, aim.y) - ai.Heading());
  const MatrixClass& mm = ai.m_Owner->body->orientation;
  if (mm.row[1].Dot(aim) > 0.0f) {
    if (std::fabs(be) < 10.0f * kDeg) {
      // Nearly lined up, the nose is kept from rising above the horizon, even if the aim is
      // higher.
      ai.SetPitch(std::min(aimPitch, 0.0f) - ai.Pitch());
      ai.SetHeading(10.0f * be);
    } else {
      ai.SetPitch(aimPitch - ai.Pitch());
      ai.SetHeadingCombat(be, aimPitch - ai.Pitch());
    }
  } else {
    ai.SetAltitude(ai.m_GoalAltitude - ai.Altitude(), 0.0f);
    ai.SetHeadingCombat(be, -ai.Pitch());
  }
  ai.ApplyPitchCorrection();
  // Checked before the shot, so nothing is fired from too near or too steep. Here the limit is a
  // height above half the horizontal range, about 27 degrees.
  if (r2 < m * m || r2 < p.pullOutRangeSquared || 4.0f * h * h > r2 || !weapon) {
    ai.m_Phase = 2;
    return;
  }
  // The shot needs nearly level wings, an aim between 0 and 5 degrees below the horizon, the
  // skill-scaled range and the heading window all in one frame; the flag then blocks a repeat.
  if (!(ai.m_Flags & kReleasing) && std::fabs(ai.Roll()) < 5.0f * kDeg && aimPitch > -5.0f * kDeg && aimPitch < 0.0f &&
      r2 < reach * reach && std::fabs(be) < fireWindow) {
    ai.RequestRelease();
    ai.m_Flags |= kReleasing;
    ++ai.m_Count;
  }
}
