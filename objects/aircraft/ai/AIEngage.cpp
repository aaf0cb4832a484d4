// The air engagement decision: whether to fight the air target, run from it, or turn against
// it, and with which weapon; the pivot between the route states and the combat states.
#include <algorithm>
#include <cmath>

#include "AIShared.h"
#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "Commands.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "JetbodyClass.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "interfaces/groundunit.h"
#include "interfaces/msn.h"

namespace {

// Decides at each think what the pilot does about an air target, and enters the state that
// results. EngageAirTarget builds a short-lived AirEngagement and runs it in a fixed order: settle
// the target, check that it may be engaged, measure the geometry, choose by range, then commit or
// release. Each stage fills members that later ones read, so the order matters. The answer
// collects in choice, where -1 leaves the pilot's state alone, and much of it is rolled against
// skill, so equal situations can end differently.
constexpr int kRoleFighter = 0, kRoleBomber = 2, kRoleTransport = 3;
// Cosine of 30 degrees: a larger cosine means inside a cone of 30 degrees to either side.
constexpr float kCos30 = 0.8660254f;

// Null for an object that is not a jetbody, and for a null object; users of the result test for
// it.
const AircraftTypeClass* typeOf(BaseObjectClass* o) {
  auto* jet = dynamic_cast<JetbodyClass*>(o);
  return jet ? jet->Type() : nullptr;
}

// Without a mission the answer is 0, which differs from the 1 the friendly radio calls ask for.
int relationToPlayer(BaseObjectClass* o) { return g_ObjWorld.msn ? g_ObjWorld.msn->msnGetRelationToPlayer(o) : 0; }

void radio(int sender, int receiver, int message) {
  if (g_ObjWorld.msn) g_ObjWorld.msn->msnPlayFriendlyRadioMessage(sender, receiver, message);
}

}  // namespace

// One air engagement decision: its steps, over the pilot and what it sees of the target at this
// think. The choice of state is the decision's answer; -1 keeps the pilot's own.
class AircraftAIClass::AirEngagement {
 public:
  AirEngagement(AircraftAIClass& pilot, int keep) : p(pilot), keep(keep) {
    own = p.Own();
    ownId = own ? own->GetID() : -1;
  }

  // A target given takes over (forced or not); otherwise the radar and the review of targets
  // keep the current one, or it is held for a while after contact is lost.
  void TrackTarget(int targetId, int forced) {
    // Done for a forced engagement even when no target id is given. The player's radar is left
    // alone, and so is one guiding a radar missile attack.
    if (forced && !p.IsPlayer() && p.m_State != STATE_RADAR_MISSILE_ATTACK) p.m_Radar.SetMode(3);
    if (targetId != -1) {
      p.m_TargetTimer = 0.0f;
      // A target given counts as detected whatever the radar says; the CanDetect result below is
      // not used.
      detected = 1;
      p.SetTarget(targetId);
      p.m_Flags = forced ? (p.m_Flags | AI_TARGET_FORCED) : (p.m_Flags & ~AI_TARGET_FORCED);
      if (p.m_Radar.radar && p.m_Target) {
        p.m_Radar.radar->CanDetect(p.m_Target, 0);
        if (p.m_Radar.GetTargetId() != p.m_TargetID) p.m_Radar.SetTarget(p.m_TargetID);
      }
      return;
    }
    // An ordered target is kept without review, and the order lapses when the target is gone. An
    // aircraft without radar counts it as seen.
    if (p.m_Flags & AI_ENGAGE_ORDERED) {
      if (!p.m_Target) {
        p.m_Flags &= ~AI_ENGAGE_ORDERED;
      } else {
        detected = p.m_Radar.radar ? p.m_Radar.radar->CanDetect(p.m_Target, 0) : 1;
        if (detected && p.m_Radar.GetTargetId() != p.m_TargetID) p.m_Radar.SetTarget(p.m_TargetID);
      }
    } else {
      p.m_Radar.SearchTarget();
      detected = p.m_TargetSearch.ReviewTargets();
    }
    if (detected || !p.m_Target) return;
    // An ordered target stays held for as long as it exists, seen or not.
    if (p.m_Flags & AI_ENGAGE_ORDERED) {
      held = 1;
      return;
    }
    detected = p.m_Radar.radar ? p.m_Radar.radar->CanDetect(p.m_Target, p.m_FlightFlag87) : 0;
    if (detected) return;
    if (p.m_State == STATE_RADAR_MISSILE_ATTACK)
      held = 1;
    else if (p.m_Flags & AI_ENGAGE_AIR)
      held = p.m_TargetTimer <= 5.0f || p.m_Skill == 4 || (p.m_Skill == 3 && rndPercentChance(50));
  }

  // Whether the aircraft can fight at all, with what, and whether the target may be engaged.
  bool MayEngage() {
    // Bombers, transports, damage of 3 or more, or no air weapons rule out a fight. These members
    // are set even when the answer is no, since Commit reads canFight and wasEngaged in both
    // cases.
    canFight = !(p.Role() == kRoleBomber || p.Role() == kRoleTransport || p.m_Owner->damageState >= 3 ||
                 !p.HasAirToAirWeapons());
    cannotFight = !canFight;
    const uint32_t weapons = p.m_Air->weaponWord;
    guns = weapons & 0x1;
    rockets = weapons & 0x2;
    rearIr = weapons & 0x8;
    allIr = weapons & 0x10;
    radarMissiles = weapons & 0x20;
    wasEngaged = (p.m_Flags & AI_ENGAGED) != 0;
    t = p.m_Target;
    ObjectDamageClass* damage = aiInterface<ObjectDamageClass>(t, OBJECT_KIND_DAMAGE);
    // A held target passes like a detected one. One without a damage interface counts as
    // undamaged.
    return p.m_TargetID != -1 && IsLive(t) && g_ObjWorld.flags.air && (t->GetFlags() & g_ObjWorld.flags.air) &&
           (detected || held) && (!damage || damage->GetDamageState() < 3);
  }

  // The combat set points, and the geometry and odds the choices weigh.
  void SetUp() {
    // Default set points for whichever state follows; Attack later replaces the corner speed with
    // the target's speed.
    p.m_GoalSpeed = p.m_FC->GetCornerSpeed() * p.TasFactor();
    p.m_MaxPitch = p.m_AIData->maxPitchCombat;
    p.m_MaxRoll = p.m_AIData->maxRollCombat;
    p.m_Flags |= AI_STEER;
    p.m_ThrottleFactor = 1.0f;
    ObjectMotionClass* motion = p.MotionOf(t);
    ObjectInfoClass* info = aiInterface<ObjectInfoClass>(t, OBJECT_KIND_INFO);
    PositionClass tp{0.0, 0.0, 0.0};
    VectorClass tf{0.0f, 1.0f, 0.0f};
    if (motion) {
      motion->GetPosition(&tp);
      motion->GetForward(&tf);
    }
    const PositionClass& op = p.m_Owner->body->position;
    dir = VectorClass{float(tp.x - op.x), float(tp.y - op.y), float(tp.z - op.z)};
    dist2 = dir.Dot(dir);
    // At zero distance dir stays a zero vector, so the cosines taken from it are 0 and no division
    // by zero occurs.
    if (dist2 > 0.0f) dir = dir * (1.0f / std::sqrt(dist2));
    const VectorClass fwd = p.OwnForward();
    noseCos = fwd.Dot(dir);
    threatCos = -tf.Dot(dir);
    alignCos = fwd.Dot(tf);
    // Percentages from skill: 15 and 25 at skill 0, 75 and 100 at skill 3, 95 and 125 at skill 4,
    // so chanceB stops holding back the better pilots.
    chanceA = 15 + 20 * p.m_Skill;
    chanceB = 25 + 25 * p.m_Skill;
    int controllerNo = 0;
    if (p.m_CommanderOrders) controllerNo = p.TellFlight(FLIGHT_CMD_OBJECTIVE_DONE, -1);
    // Damage, a role other than fighter, or a nonzero answer from the flight makes the pilot fight
    // defensively.
    defensiveOnly = p.m_Owner->damageState >= 2 || p.Role() != kRoleFighter || controllerNo != 0;
    targetType = typeOf(t);
    targetIsBomber = targetType && targetType->mission.aircraftRole == kRoleBomber;
    targetSpeed = info ? info->GetSpeed() : 0.0f;
    targetG = info ? info->GetValue(20) : 1.0f;
    ownSpeed = p.Speed();
    // Missiles are passed over inside this distance, which grows with the target's turning: 500 at
    // 1 g, 800 at 4 g.
    const float closeRange = 500.0f + 100.0f * std::max(0.0f, targetG - 1.0f);
    closeRange2 = closeRange * closeRange;
    d = p.m_Dogfight;
  }

  // The range gate: 8 km, or 3.5 km for an aircraft that will not or may not press the fight.
  bool BeyondGate() const {
    const int state = p.m_State;
    const bool attackState = state >= 8 && state <= 12;
    // Radar missiles, an attack state or an order keep the long gate for a pilot who may press.
    // Others roll chanceA at each think unless already running, so at skill 2 the gate is 8 km in
    // 55 percent of thinks.
    float R = 8000.0f;
    if (cannotFight || defensiveOnly ||
        (!attackState && !(p.m_Flags & AI_ENGAGE_ORDERED) && !radarMissiles &&
         (state == STATE_EVADE || state == STATE_EXTEND || state == STATE_CLIMB_AWAY || !rndPercentChance(chanceA))))
      R = 3500.0f;
    return dist2 > R * R;
  }

  void ChooseBeyondGate() {
    int controllerAsks = 0;
    if (p.m_CommanderOrders) {
      int id = p.m_TargetID;
      // The id travels as an address inside an integer, so the local must outlive the call.
      controllerAsks = p.TellFlight(FLIGHT_CMD_OBJECTIVE_TARGET, -1, reinterpret_cast<intptr_t>(&id));
    }
    const uint32_t flags = p.m_Flags;
    // The order of the tests is the priority: an aircraft that cannot fight leaves even under
    // orders, and radar missiles come before a plain pursuit. An unordered pursuit needs a forced
    // target, the target ahead or its nose on us, and is skipped when the target flies away faster
    // than we do.
    if (cannotFight) Disengage();
    else if (radarMissiles && (flags & (AI_ENGAGE_AIR | AI_ENGAGE_ORDERED))) choice = STATE_RADAR_MISSILE_ATTACK;
    else if ((flags & AI_ENGAGE_ORDERED) || controllerAsks) choice = STATE_PURSUIT;
    else if (defensiveOnly) Disengage();
    else if (((flags & AI_TARGET_FORCED) || noseCos > 0.0f || threatCos > kCos30) &&
             (threatCos >= 0.0f || targetSpeed <= ownSpeed))
      choice = STATE_PURSUIT;
    else if (p.IsLiveAirTarget(p.m_AttackObject)) choice = STATE_ESCORT;
    else if (rndPercentChance(chanceA)) Disengage();
    else choice = -1;
  }

  // Inside the gate: close in and attack, turn defensive, or stay in a gun attack whose trigger
  // is held.
  void ChooseInsideGate() {
    enum { DEFEND, ATTACK, HOLD_GUN } go = DEFEND;
    const uint32_t flags = p.m_Flags;
    if (p.Role() == kRoleBomber || p.Role() == kRoleTransport || p.m_Owner->damageState >= 3) {
      go = DEFEND;
    } else if ((flags & AI_ENGAGE_ORDERED) || targetIsBomber) {
      // Besides leading to the attack, close allows the engagement call in Commit.
      close = 1;
      go = ATTACK;
    } else if ((!defensiveOnly && d->fightWithoutAmmo) || p.HasAirToAirWeapons()) {
      // A forced target in the nose cone, or a gun attack with the target still ahead, skips the
      // rolls, so a good position is not given up by chance.
      if ((flags & AI_TARGET_FORCED) && noseCos > kCos30) close = 1;
      else if (p.m_State == STATE_GUN_ATTACK && noseCos > 0.0f) close = 1;
      if (!close) {
        // The nerve to close in: at skill 0 with an unforced target, 75 percent of thinks turn
        // defensive here.
        if (!rndPercentChance(chanceB) && !((flags & AI_TARGET_FORCED) && rndPercentChance(chanceA))) {
          go = DEFEND;
        } else if (noseCos > d->defensiveCosine) {
          close = 1;
        } else if (defensiveOnly) {
          go = DEFEND;
        } else if (flags & AI_TARGET_FORCED) {
          if (threatCos >= kCos30) go = DEFEND;
          else close = 1;
        } else if (threatCos >= kCos30 || (!allIr && threatCos >= 0.0f) || !rndPercentChance(chanceA)) {
          go = DEFEND;
        } else {
          close = 1;
        }
      }
      if (close) go = ATTACK;
      // The gun attack is not left while the trigger is held.
      if (p.m_State == STATE_GUN_ATTACK && guns && p.Control(12) >= 1.0f) go = HOLD_GUN;
    }
    if (go == DEFEND) Defend();
    else if (go == ATTACK) Attack();
    else choice = STATE_GUN_ATTACK;
  }

  // Commit to the choice (the drop tanks go, the engagement is called), or release the target.
  bool Commit(bool decided) {
    // A choice of -1 is no commitment; it falls through to the tests below.
    if (decided && choice != -1) {
      // A radar attack on a target that is merely held keeps the tanks until contact returns.
      if (!(choice == STATE_RADAR_MISSILE_ATTACK && !detected)) {
        // Order 24 would jettison every store, the missiles of this fight among them (and told
        // to the flight, every member's).
        if (!(p.m_Air->flags & FLIGHT_JETTISON)) p.Command(ORDER_DROP_TANKS);
        // The call is made once, on first engaging out of escort or formation, when closing in or
        // when the target itself has a target.
        if (detected && !wasEngaged && (p.m_State == STATE_ESCORT || p.m_State == STATE_FORMATION) &&
            (close || (p.OrdersOf(t) && p.OrdersOf(t)->GetTargetID() != -1)) && relationToPlayer(own) == 1)
          radio(ownId, -1, 49);
      }
      p.m_Flags |= AI_ENGAGED;
      p.m_StepDone = 1;
      return true;
    }
    // A pilot already engaged who chose nothing stays engaged in his present state.
    if (decided && canFight && wasEngaged) return true;
    p.m_Flags &= ~(AI_ENGAGED | AI_ENGAGE_ORDERED);
    p.m_StepDone = 0;
    p.SetTarget(-1);
    // The escort may still be entered although the result is false, as EngageAirTarget looks at
    // choice separately.
    if (canFight && p.IsLiveAirTarget(p.m_AttackObject)) choice = STATE_ESCORT;
    return false;
  }

  int choice = -1;

 private:
  // Away from the target: extend or evade (a state already running on goes on), or the way the
  // own type outruns the target's.
  void Disengage() {
    const int state = p.m_State;
    if (state == STATE_EVADE || state == STATE_EXTEND || state == STATE_CLIMB_AWAY)
      choice = state;
    else
      choice = ownSpeed < targetSpeed ? STATE_EXTEND : STATE_EVADE;
    // With chanceA the type data overrule the first choice: better sea level speed means
    // extending, otherwise a better Mach limit means climbing away. If neither is better, the
    // first choice stands.
    if (rndPercentChance(chanceA) && targetType) {
      if (p.m_Type->flightControl.maxSpeedSeaLevel > targetType->flightControl.maxSpeedSeaLevel)
        choice = STATE_EXTEND;
      else if (p.m_Type->flightControl.machLimit > targetType->flightControl.machLimit)
        choice = STATE_CLIMB_AWAY;
    }
  }

  void CallBreak() const {
    // Called when the target's nose is on us and it sits behind our wing line.
    if (relationToPlayer(own) == 1 && threatCos > kCos30 && noseCos < 0.0f) radio(ownId, -1, 64);
  }

  // The defensive turns against a target in the lookout cone, or a run.
  void Defend() {
    p.m_Flags &= ~AI_TARGET_FORCED;
    choice = STATE_EXTEND;
    // An unarmed aircraft that the target is not facing just extends.
    if (!(cannotFight && threatCos < 0.0f)) {
      if (noseCos > d->lookoutCosine) DefendInLookout();
      else DefendOutsideLookout();
    }
    // Without energy to climb the aircraft runs instead.
    if (ownSpeed < p.m_GoalSpeed && p.Pitch() > p.m_AIData->maxPitchCombat && !rndPercentChance(d->chanceUseVertical))
      choice = STATE_EXTEND;
  }

  void DefendInLookout() {
    const int state = p.m_State;
    // With keep set, neither a running turn nor a run is considered, which leaves the defensive
    // turn or the break turn.
    if (!keep) {
      // A turn may go on for up to 15 seconds, but a defensive turn ends once it has brought the
      // target ahead.
      if ((state == STATE_DEFENSIVE_TURN || state == STATE_BREAK_TURN || state == STATE_HARD_TURN) &&
          p.m_TargetTimer < 15.0f && !(state == STATE_DEFENSIVE_TURN && noseCos > 0.0f) &&
          rndPercentChance(d->chanceContinue)) {
        choice = state;
        // EngageAirTarget passes m_TurnRight to the entry, which overrides the side in use, so the
        // present side has to be copied back.
        p.m_TurnRight = p.m_TurnAngle >= 0.0f;
        return;
      }
      if (radarMissiles && noseCos < 0.0f && rndPercentChance(chanceA)) {
        choice = ownSpeed < targetSpeed ? STATE_EXTEND : STATE_CLIMB_AWAY;
        return;
      }
    }
    if (noseCos < 0.0f && p.m_Owner->damageState <= 2 && p.Height() > d->safeAltitude &&
        rndPercentChance(d->chanceDefensiveTurn)) {
      choice = STATE_DEFENSIVE_TURN;
    } else if (keep || threatCos > kCos30 || rndPercentChance(d->chanceBreakTurn)) {
      choice = STATE_BREAK_TURN;
    } else if (rndPercentChance(d->chanceHardTurn)) {
      choice = STATE_HARD_TURN;
    } else {
      choice = -1;
    }
    const float bodyX = p.m_Owner->body->orientation.row[0].Dot(dir);
    // dir along the right axis is positive for a target on the right, so a successful roll turns
    // toward it.
    p.m_TurnRight = rndPercentChance(d->chanceTurnDirection) ? bodyX >= 0.0f : rndPercentChance(50);
    CallBreak();
  }

  void DefendOutsideLookout() {
    const int state = p.m_State;
    // A target outside the lookout cone is first a matter of noticing: at skill 0 nothing is done
    // about it in 85 percent of thinks, short of extending when defensive.
    if (!rndPercentChance(chanceA)) {
      choice = defensiveOnly ? STATE_EXTEND : -1;
    } else if (keep) {
      CallBreak();
      choice = STATE_BREAK_TURN;
    } else if ((state == STATE_BREAK_TURN || state == STATE_HARD_TURN) && rndPercentChance(d->chanceContinue)) {
      choice = state;
      p.m_TurnRight = rndPercentChance(chanceA) ? p.m_TurnAngle >= 0.0f : rndPercentChance(50);
    } else {
      // The break turn gets half its usual chance here, and the side is a coin toss.
      if (rndPercentChance(d->chanceBreakTurn / 2)) choice = STATE_BREAK_TURN;
      else if (rndPercentChance(d->chanceHardTurn)) choice = STATE_HARD_TURN;
      else choice = -1;
      p.m_TurnRight = rndPercentChance(50);
    }
  }

  // The attack: a dogfight, or the weapon for the aspect and the range when the nose is on.
  void Attack() {
    const int state = p.m_State;
    // Remembered for the next think, where it makes ChooseInsideGate readier to close again.
    p.m_Flags |= AI_TARGET_FORCED;
    choice = STATE_DOGFIGHT;
    // After 15 seconds of turning against a target that pulls more g and is not in the nose cone,
    // a failed chanceA roll breaks off the dogfight.
    if (state == STATE_DOGFIGHT && p.m_TargetTimer > 15.0f && noseCos < kCos30 && !(p.m_Flags & AI_ENGAGE_ORDERED) &&
        targetG > p.m_Air->loadFactor && !rndPercentChance(chanceA))
      choice = STATE_EXTEND;
    if (cannotFight && threatCos < 0.0f) choice = STATE_EXTEND;
    if (detected) {
      // The weapon is chosen with the target in the nose cone, or ahead and flying much the same
      // way. The target's pilot is then given this aircraft as a threat.
      if (noseCos > kCos30 || (noseCos > 0.0f && alignCos > kCos30)) {
        ChooseWeapon();
        if (ObjectOrdersClass* o = p.OrdersOf(t)) o->ChangeThreat(ownId, 0);
      } else if (noseCos < 0.0f && p.m_TargetTimer > 2.0f * p.m_Skill + 5.0f) {
        choice = STATE_EXTEND;
      }
    }
    p.m_GoalSpeed = targetSpeed;
  }

  void ChooseWeapon() {
    const int state = p.m_State;
    const bool gunReady = dist2 < d->maxCannonRangeSquared && ownSpeed > targetSpeed && guns;
    // Bombers beyond close range get the radar missile first.
    if (targetIsBomber && radarMissiles && dist2 > closeRange2) {
      choice = STATE_RADAR_MISSILE_ATTACK;
    } else if (!(!targetIsBomber && gunReady && state == STATE_GUN_ATTACK)) {
      // The first match wins, from all-aspect missile to rear-aspect, gun, rockets and radar
      // missile. If nothing matches, the dogfight set by Attack stands.
      if (allIr && dist2 > closeRange2) choice = STATE_ALL_ASPECT_IR_ATTACK;
      else if (rearIr && threatCos < 0.0f && dist2 > closeRange2) choice = STATE_REAR_IR_ATTACK;
      else if (guns && dist2 < d->maxCannonRangeSquared)
        choice = rockets && (state == STATE_ROCKET_ATTACK || targetIsBomber) ? STATE_ROCKET_ATTACK : STATE_GUN_ATTACK;
      else if (rockets && dist2 < d->maxRocketRangeSquared) choice = STATE_ROCKET_ATTACK;
      else if (radarMissiles) choice = STATE_RADAR_MISSILE_ATTACK;
      // With a gun solution at hand, a failed chanceA roll prefers the gun to the heat seeker: 85
      // percent of the time at skill 0, 5 at skill 4.
      if ((choice == STATE_REAR_IR_ATTACK || choice == STATE_ALL_ASPECT_IR_ATTACK) && gunReady && !targetIsBomber &&
          state != STATE_RADAR_MISSILE_ATTACK && !rndPercentChance(chanceA))
        choice = STATE_GUN_ATTACK;
    } else {
      choice = STATE_GUN_ATTACK;
    }
    // Pilots up to skill 2 tend to avoid a gun pass against a target facing them: at skill 2, 45
    // percent turn it into a dogfight.
    if (choice == STATE_GUN_ATTACK && threatCos > 0.0f && p.m_Skill <= 2 && !rndPercentChance(chanceA))
      choice = STATE_DOGFIGHT;
    // Sent to the target when a new attack starts from within 30 degrees of its tail.
    if (choice != state && choice != STATE_DOGFIGHT && relationToPlayer(own) != 1 && noseCos > kCos30 &&
        threatCos < -kCos30)
      radio(-1, p.m_TargetID, 54);
  }

  AircraftAIClass& p;
  const int keep;
  BaseObjectClass* own = nullptr;
  int ownId = -1;
  int detected = 0, held = 0, close = 0;
  bool canFight = false, cannotFight = true, wasEngaged = false;
  bool guns = false, rockets = false, rearIr = false, allIr = false, radarMissiles = false;
  BaseObjectClass* t = nullptr;
  VectorClass dir{0.0f, 0.0f, 0.0f};
  float dist2 = 0.0f, noseCos = 0.0f, threatCos = 0.0f, alignCos = 0.0f;
  int chanceA = 0, chanceB = 0;
  int defensiveOnly = 0;
  const AircraftTypeClass* targetType = nullptr;
  bool targetIsBomber = false;
  float targetSpeed = 0.0f, targetG = 1.0f, ownSpeed = 0.0f, closeRange2 = 0.0f;
  // Null until SetUp has run, so the choosers must not be called before it.
  const DogfightDataClass* d = nullptr;
};

int AircraftAIClass::EngageAirTarget(int targetId, int forced, int enter, int keep) {
  // A reversal or a stall recovery is flown out first.
  if (m_State == STATE_VERTICAL_REVERSAL || m_State == STATE_STALL_RECOVERY) return 1;
  // Lives for one decision; what must last until the next think is written to the pilot.
  AirEngagement e(*this, keep);
  e.TrackTarget(targetId, forced);
  bool decided = false;
  if (e.MayEngage()) {
    e.SetUp();
    if (e.BeyondGate()) e.ChooseBeyondGate();
    else e.ChooseInsideGate();
    decided = true;
  }
  const bool committed = e.Commit(decided);
  // Tested after Commit because releasing the target can turn the choice into an escort. With
  // enter at 0 the decision is reported without entering the chosen state.
  if (!enter || e.choice == -1) return committed ? 1 : 0;
  // A local copy, so the entry can change the pilot while reading it; EnterTurn takes it as the
  // side.
  const int turn = m_TurnRight;
  return EnterState(e.choice, &turn, 1);
}
