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

constexpr int kRoleFighter = 0, kRoleBomber = 2, kRoleTransport = 3;
constexpr float kCos30 = 0.8660254f;

const AircraftTypeClass* typeOf(BaseObjectClass* o) {
  auto* jet = dynamic_cast<JetbodyClass*>(o);
  return jet ? jet->Type() : nullptr;
}

int relationToPlayer(BaseObjectClass* o) { return g_ObjWorld.msn ? g_ObjWorld.msn->msnGetRelationToPlayer(o) : 0; }

void radio(int sender, int receiver, int message) {
  if (g_ObjWorld.msn) g_ObjWorld.msn->msnPlayFriendlyRadioMessage(sender, receiver, message);
}

}  // namespace

int AircraftAIClass::EngageAirTarget(int targetId, int forced, int enter, int keep) {
  // A reversal or a stall recovery is flown out first.
  if (m_State == STATE_VERTICAL_REVERSAL || m_State == STATE_STALL_RECOVERY) return 1;
  BaseObjectClass* own = Own();
  const int ownId = own ? own->GetID() : -1;
  if (forced && !IsPlayer() && m_State != STATE_RADAR_MISSILE_ATTACK) m_Radar.SetMode(3);

  // The target.
  int detected = 0, held = 0;
  if (targetId != -1) {
    m_TargetTimer = 0.0f;
    detected = 1;
    SetTarget(targetId);
    m_Flags = forced ? (m_Flags | AI_TARGET_FORCED) : (m_Flags & ~AI_TARGET_FORCED);
    if (m_Radar.radar && m_Target) {
      m_Radar.radar->CanDetect(m_Target, 0);
      if (m_Radar.GetTargetId() != m_TargetID) m_Radar.SetTarget(m_TargetID);
    }
  } else {
    if (m_Flags & AI_ENGAGE_ORDERED) {
      if (!m_Target) {
        m_Flags &= ~AI_ENGAGE_ORDERED;
      } else {
        detected = m_Radar.radar ? m_Radar.radar->CanDetect(m_Target, 0) : 1;
        if (detected && m_Radar.GetTargetId() != m_TargetID) m_Radar.SetTarget(m_TargetID);
      }
    } else {
      m_Radar.SearchTarget();
      detected = ReviewTargets();
    }
    if (!detected && m_Target) {
      if (m_Flags & AI_ENGAGE_ORDERED) {
        held = 1;
      } else {
        detected = m_Radar.radar ? m_Radar.radar->CanDetect(m_Target, m_FlightFlag87) : 0;
        if (!detected) {
          if (m_State == STATE_RADAR_MISSILE_ATTACK) held = 1;
          else if (m_Flags & AI_ENGAGE_AIR)
            held = m_TargetTimer <= 5.0f || m_Skill == 4 || (m_Skill == 3 && rndPercentChance(50));
        }
      }
    }
  }

  const int canFight = !(Role() == kRoleBomber || Role() == kRoleTransport || m_Owner->damageState >= 3 ||
                         !HasAirToAirWeapons());
  const int cannotFight = !canFight;
  const uint32_t weapons = m_Air->weaponWord;
  const bool guns = weapons & 0x1, rockets = weapons & 0x2, rearIr = weapons & 0x8, allIr = weapons & 0x10,
             radarMissiles = weapons & 0x20;
  const bool wasEngaged = (m_Flags & AI_ENGAGED) != 0;
  int choice = -1;
  int close = 0;

  // Whether it may be engaged.
  BaseObjectClass* t = m_Target;
  ObjectDamageClass* damage = aiInterface<ObjectDamageClass>(t, OBJECT_KIND_DAMAGE);
  const bool valid = m_TargetID != -1 && IsLive(t) && g_ObjWorld.flags.air && (t->GetFlags() & g_ObjWorld.flags.air) &&
                     (detected || held) && (!damage || damage->GetDamageState() < 3);
  bool committed = false;
  bool decided = false;  // a choice (or none) was reached by the steps below
  if (valid) {
    // The set-up.
    m_GoalSpeed = m_FC->GetCornerSpeed() * TasFactor();
    m_MaxPitch = m_AIData->maxPitchCombat;
    m_MaxRoll = m_AIData->maxRollCombat;
    m_Flags |= AI_STEER;
    m_ThrottleFactor = 1.0f;
    ObjectMotionClass* motion = MotionOf(t);
    ObjectInfoClass* info = aiInterface<ObjectInfoClass>(t, OBJECT_KIND_INFO);
    PositionClass tp{0.0, 0.0, 0.0};
    VectorClass tf{0.0f, 1.0f, 0.0f};
    if (motion) {
      motion->GetPosition(&tp);
      motion->GetForward(&tf);
    }
    const PositionClass& op = m_Owner->body->position;
    VectorClass dir{float(tp.x - op.x), float(tp.y - op.y), float(tp.z - op.z)};
    const float dist2 = dir.Dot(dir);
    if (dist2 > 0.0f) dir = dir * (1.0f / std::sqrt(dist2));
    const VectorClass fwd = OwnForward();
    const float noseCos = fwd.Dot(dir);
    const float threatCos = -tf.Dot(dir);
    const float alignCos = fwd.Dot(tf);
    const int chanceA = 15 + 20 * m_Skill;
    const int chanceB = 25 + 25 * m_Skill;
    int controllerNo = 0;
    if (m_CommanderOrders) controllerNo = TellFlight(FLIGHT_CMD_OBJECTIVE_DONE, -1);
    const int defensiveOnly = m_Owner->damageState >= 2 || Role() != kRoleFighter || controllerNo != 0;
    const AircraftTypeClass* targetType = typeOf(t);
    const int targetIsBomber = targetType && targetType->mission.aircraftRole == kRoleBomber;
    const float targetSpeed = info ? info->GetSpeed() : 0.0f;
    const float targetG = info ? info->GetValue(20) : 1.0f;
    const float ownSpeed = Speed();
    const float closeRange = 500.0f + 100.0f * std::max(0.0f, targetG - 1.0f);
    const float closeRange2 = closeRange * closeRange;
    const DogfightDataClass& d = *m_Dogfight;
    const bool attackState = m_State >= 8 && m_State <= 12;

    // The range gate.
    float R = 8000.0f;
    if (cannotFight || defensiveOnly ||
        (!attackState && !(m_Flags & AI_ENGAGE_ORDERED) && !radarMissiles &&
         (m_State == STATE_EVADE || m_State == STATE_EXTEND || m_State == STATE_CLIMB_AWAY || !rndPercentChance(chanceA))))
      R = 3500.0f;

    auto disengage = [&]() {
      if (m_State == STATE_EVADE || m_State == STATE_EXTEND || m_State == STATE_CLIMB_AWAY)
        choice = m_State;
      else
        choice = ownSpeed < targetSpeed ? STATE_EXTEND : STATE_EVADE;
      if (rndPercentChance(chanceA) && targetType) {
        if (m_Type->flightControl.maxSpeedSeaLevel > targetType->flightControl.maxSpeedSeaLevel)
          choice = STATE_EXTEND;
        else if (m_Type->flightControl.machLimit > targetType->flightControl.machLimit)
          choice = STATE_CLIMB_AWAY;
      }
    };

    // The defensive choices, made beyond and inside the gate below.
    auto defensive = [&]() {
      m_Flags &= ~AI_TARGET_FORCED;
      choice = STATE_EXTEND;
      bool energy = true;
      if (cannotFight && threatCos < 0.0f) {
        choice = STATE_EXTEND;
      } else {
        const MatrixClass& m = m_Owner->body->orientation;
        const float bodyX = m.row[0].Dot(dir);
        auto callBreak = [&]() {
          if (relationToPlayer(own) == 1 && threatCos > kCos30 && noseCos < 0.0f) radio(ownId, -1, 64);
        };
        if (noseCos > d.lookoutCosine) {
          bool done = false;
          if (!keep) {
            if ((m_State == STATE_DEFENSIVE_TURN || m_State == STATE_BREAK_TURN || m_State == STATE_HARD_TURN) &&
                m_TargetTimer < 15.0f && !(m_State == STATE_DEFENSIVE_TURN && noseCos > 0.0f) &&
                rndPercentChance(d.chanceContinue)) {
              choice = m_State;
              m_TurnRight = m_TurnAngle >= 0.0f;
              done = true;
            } else if (radarMissiles && noseCos < 0.0f && rndPercentChance(chanceA)) {
              choice = ownSpeed < targetSpeed ? STATE_EXTEND : STATE_CLIMB_AWAY;
              done = true;
            }
          }
          if (!done) {
            if (noseCos < 0.0f && m_Owner->damageState <= 2 && Height() > d.safeAltitude &&
                rndPercentChance(d.chanceDefensiveTurn)) {
              choice = STATE_DEFENSIVE_TURN;
            } else if (keep || threatCos > kCos30 || rndPercentChance(d.chanceBreakTurn)) {
              choice = STATE_BREAK_TURN;
            } else if (rndPercentChance(d.chanceHardTurn)) {
              choice = STATE_HARD_TURN;
            } else {
              choice = -1;
            }
            m_TurnRight = rndPercentChance(d.chanceTurnDirection) ? bodyX >= 0.0f : rndPercentChance(50);
            callBreak();
          }
        } else {
          if (!rndPercentChance(chanceA)) {
            choice = defensiveOnly ? STATE_EXTEND : -1;
          } else if (keep) {
            callBreak();
            choice = STATE_BREAK_TURN;
          } else if ((m_State == STATE_BREAK_TURN || m_State == STATE_HARD_TURN) && rndPercentChance(d.chanceContinue)) {
            choice = m_State;
            m_TurnRight = rndPercentChance(chanceA) ? m_TurnAngle >= 0.0f : rndPercentChance(50);
          } else {
            if (rndPercentChance(d.chanceBreakTurn / 2)) choice = STATE_BREAK_TURN;
            else if (rndPercentChance(d.chanceHardTurn)) choice = STATE_HARD_TURN;
            else choice = -1;
            m_TurnRight = rndPercentChance(50);
          }
        }
      }
      // Without energy to climb the aircraft runs instead.
      if (energy && ownSpeed < m_GoalSpeed && Pitch() > m_AIData->maxPitchCombat && !rndPercentChance(d.chanceUseVertical))
        choice = STATE_EXTEND;
    };

    // The attack choice, made beyond and inside the gate below.
    auto attack = [&]() {
      m_Flags |= AI_TARGET_FORCED;
      const bool gunReady = dist2 < d.maxCannonRangeSquared && ownSpeed > targetSpeed && guns;
      choice = STATE_DOGFIGHT;
      if (m_State == STATE_DOGFIGHT && m_TargetTimer > 15.0f && noseCos < kCos30 && !(m_Flags & AI_ENGAGE_ORDERED) &&
          targetG > m_Air->loadFactor && !rndPercentChance(chanceA))
        choice = STATE_EXTEND;
      if (cannotFight && threatCos < 0.0f) choice = STATE_EXTEND;
      if (detected) {
        if (noseCos > kCos30 || (noseCos > 0.0f && alignCos > kCos30)) {
          if (targetIsBomber && radarMissiles && dist2 > closeRange2) {
            choice = STATE_RADAR_MISSILE_ATTACK;
          } else if (!(!targetIsBomber && gunReady && m_State == STATE_GUN_ATTACK)) {
            if (allIr && dist2 > closeRange2) choice = STATE_ALL_ASPECT_IR_ATTACK;
            else if (rearIr && threatCos < 0.0f && dist2 > closeRange2) choice = STATE_REAR_IR_ATTACK;
            else if (guns && dist2 < d.maxCannonRangeSquared)
              choice = rockets && (m_State == STATE_ROCKET_ATTACK || targetIsBomber) ? STATE_ROCKET_ATTACK
                                                                                      : STATE_GUN_ATTACK;
            else if (rockets && dist2 < d.maxRocketRangeSquared) choice = STATE_ROCKET_ATTACK;
            else if (radarMissiles) choice = STATE_RADAR_MISSILE_ATTACK;
            if ((choice == STATE_REAR_IR_ATTACK || choice == STATE_ALL_ASPECT_IR_ATTACK) && gunReady && !targetIsBomber &&
                m_State != STATE_RADAR_MISSILE_ATTACK && !rndPercentChance(chanceA))
              choice = STATE_GUN_ATTACK;
          } else {
            choice = STATE_GUN_ATTACK;
          }
          if (choice == STATE_GUN_ATTACK && threatCos > 0.0f && m_Skill <= 2 && !rndPercentChance(chanceA))
            choice = STATE_DOGFIGHT;
          if (choice != m_State && choice != STATE_DOGFIGHT && relationToPlayer(own) != 1 && noseCos > kCos30 &&
              threatCos < -kCos30)
            radio(-1, m_TargetID, 54);
          if (ObjectOrdersClass* o = OrdersOf(t)) o->ChangeThreat(ownId, 0);
        } else if (noseCos < 0.0f && m_TargetTimer > 2.0f * m_Skill + 5.0f) {
          choice = STATE_EXTEND;
        }
      }
      m_GoalSpeed = targetSpeed;
    };

    if (dist2 > R * R) {
      // Beyond the gate.
      int controllerAsks = 0;
      if (m_CommanderOrders) {
        int id = m_TargetID;
        controllerAsks = TellFlight(FLIGHT_CMD_OBJECTIVE_TARGET, -1, reinterpret_cast<intptr_t>(&id));
      }
      if (cannotFight) disengage();
      else if (radarMissiles && (m_Flags & (AI_ENGAGE_AIR | AI_ENGAGE_ORDERED))) choice = STATE_RADAR_MISSILE_ATTACK;
      else if ((m_Flags & AI_ENGAGE_ORDERED) || controllerAsks) choice = STATE_PURSUIT;
      else if (defensiveOnly) disengage();
      else if (((m_Flags & AI_TARGET_FORCED) || noseCos > 0.0f || threatCos > kCos30) &&
               (threatCos >= 0.0f || targetSpeed <= ownSpeed))
        choice = STATE_PURSUIT;
      else if (IsLiveAirTarget(m_AttackObject)) choice = STATE_ESCORT;
      else if (rndPercentChance(chanceA)) disengage();
      else choice = -1;
    } else {
      // Inside the gate.
      int go = 7;
      if (Role() == kRoleBomber || Role() == kRoleTransport || m_Owner->damageState >= 3) {
        go = 7;
      } else if ((m_Flags & AI_ENGAGE_ORDERED) || targetIsBomber) {
        close = 1;
        go = 8;
      } else if ((!defensiveOnly && d.fightWithoutAmmo) || HasAirToAirWeapons()) {
        if ((m_Flags & AI_TARGET_FORCED) && noseCos > kCos30) close = 1;
        else if (m_State == STATE_GUN_ATTACK && noseCos > 0.0f) close = 1;
        if (!close) {
          if (!rndPercentChance(chanceB) && !((m_Flags & AI_TARGET_FORCED) && rndPercentChance(chanceA))) {
            go = 7;
          } else if (noseCos > d.defensiveCosine) {
            close = 1;
          } else if (defensiveOnly) {
            go = 7;
          } else if (m_Flags & AI_TARGET_FORCED) {
            if (threatCos >= kCos30) go = 7;
            else close = 1;
          } else if (threatCos >= kCos30 || (!allIr && threatCos >= 0.0f) || !rndPercentChance(chanceA)) {
            go = 7;
          } else {
            close = 1;
          }
        }
        if (close) go = 8;
        // The gun attack is not left while the trigger is held.
        if (m_State == STATE_GUN_ATTACK && guns && Control(12) >= 1.0f) go = 9;
      } else {
        go = 7;
      }
      if (go == 7) defensive();
      else if (go == 8) attack();
      else choice = STATE_GUN_ATTACK;
    }
    decided = true;
  }

  // Commit or release.
  if (decided && choice != -1) {
    if (!(choice == STATE_RADAR_MISSILE_ATTACK && !detected)) {
      // Clean up for the fight: the drop tanks go. Order 24 would jettison every store, the
      // missiles of this fight among them (and told to the flight, every member's).
      if (!(m_Air->flags & FLIGHT_JETTISON)) Command(ORDER_DROP_TANKS);
      if (detected && !wasEngaged && (m_State == STATE_ESCORT || m_State == STATE_FORMATION) &&
          (close || (OrdersOf(t) && OrdersOf(t)->GetTargetID() != -1)) && relationToPlayer(own) == 1)
        radio(ownId, -1, 49);
    }
    m_Flags |= AI_ENGAGED;
    m_StepDone = 1;
    committed = true;
  } else {
    committed = decided && canFight && wasEngaged;
    if (!committed) {
      m_Flags &= ~(AI_ENGAGED | AI_ENGAGE_ORDERED);
      m_StepDone = 0;
      SetTarget(-1);
      if (canFight && IsLiveAirTarget(m_AttackObject)) choice = STATE_ESCORT;
    }
  }

  // Enter the chosen state when asked to.
  if (enter) {
    if (choice == -1) return committed ? 1 : 0;
    const int turn = m_TurnRight;
    return EnterState(choice, &turn, 1);
  }
  return committed ? 1 : 0;
}
