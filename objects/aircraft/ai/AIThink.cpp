// The AI pilot's think cycle: orders from the flight, the guards, the per-order plans, the
// aircraft switches that follow the order, and the message interface.
#include <algorithm>
#include <cstring>

#include "AIShared.h"
#include "AircraftAIClass.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightState.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "interfaces/env.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"

namespace {

constexpr int kRoleFighter = 0, kRoleAttack = 1, kRoleBomber = 2, kRoleTransport = 3;

// Reads a message argument whose address travels as an integer. A zero pointer returns false and
// leaves out untouched, so callers must test the result before using their uninitialised variable.
template <class T>
bool readArgument(intptr_t pointer, T* out) {
  if (!pointer) return false;
  std::memcpy(out, reinterpret_cast<const void*>(pointer), sizeof(T));
  return true;
}

}  // namespace

int AircraftAIClass::Command(AircraftOrder code) { return m_OwnerOrders ? m_OwnerOrders->GiveOrder(code, -1, 0) : 0; }

// Without a flight this answers 0, the same as a refusal, so callers fall back to their own plan
// in both cases.
int AircraftAIClass::TellFlight(int code, int intArgument, intptr_t pointer) {
  return m_CommanderOrders ? m_CommanderOrders->GiveOrder(code, intArgument, pointer) : 0;
}

// ---- engaging from the route -------------------------------------------------------------------------------

namespace {

int isLiveAir(BaseObjectClass* o) {
  return o && o->IsActive() && g_ObjWorld.flags.air && (o->GetFlags() & g_ObjWorld.flags.air);
}

}  // namespace

// Consumes the noted threat: it is copied, then cleared, so a refused one is not weighed again
// next cycle. With AI_ENGAGE_AIR any positive priority will do. Otherwise bombers and transports
// need 100, and the other roles need 50 unless AI_MAY_ENGAGE is set. A priority of 60 with neither
// flag sends a fighter but not a bomber.
int AircraftAIClass::EngageSecondTarget() {
  BaseObjectClass* second = m_Threat;
  const int id = m_ThreatID;
  ClearThreat();
  if (!isLiveAir(second) || !IsLive(second) || !IsTargetFree(id)) return 0;
  const int priority = TargetPriority(second);
  if (priority <= 0) return 0;
  if (!(m_Flags & AI_ENGAGE_AIR)) {
    if (Role() == kRoleBomber || Role() == kRoleTransport) {
      if (priority < 100) return 0;
    } else if (!(m_Flags & AI_MAY_ENGAGE) && priority < 50) {
      return 0;
    }
  }
  return EngageAirTarget(id, 1, 1, 0);
}

// Uses the target that Think's SearchTarget call left in the radar. One of the two engage flags
// must be set, and MayEngage has the last word before the attack starts.
int AircraftAIClass::EngageRadarTarget() {
  const int id = m_Radar.GetTargetId();
  BaseObjectClass* o = FindObject(id);
  if (!isLiveAir(o) || !IsLive(o) || !IsTargetFree(id) || TargetValue(o) <= 0) return 0;
  if (!(m_Flags & AI_ENGAGE_AIR) && !(m_Flags & AI_MAY_ENGAGE)) return 0;
  if (!MayEngage(id)) return 0;
  return EngageAirTarget(id, 1, 1, 0);
}

// Flies the route but leaves it for air targets. A strike flight skips both target checks. Other
// flights try the noted threat first, and only an unlinked aircraft on a sweep or patrol goes on
// to the radar's target.
void AircraftAIClass::ThinkOrder1() {
  m_Flags &= ~AI_ENGAGED;
  if (GetFlightMissionType() == MISSION_STRIKE) {
    m_Radar.SetMode(1);
  } else if (!EngageSecondTarget()) {
    const int mission = GetFlightMissionType();
    if (!m_Linked && (mission == MISSION_SWEEP || mission == MISSION_CAP)) {
      m_Radar.SetMode(2);
      if (EngageRadarTarget()) return;
    } else {
      m_Radar.SetMode(1);
    }
  } else {
    return;
  }
  ThinkDefault();
}

void AircraftAIClass::ThinkOrder2() {
  int engaged = 0;
  const int id = m_Radar.GetTargetId();
  BaseObjectClass* o = FindObject(id);
  if (isLiveAir(o) && IsLive(o)) {
    int candidate = id;
    if (!MayEngage(id)) {
      candidate = -1;
      // The flight gets the address of this id and can put another target in its place. The value
      // is therefore read back and checked again for being live, airborne and not of relation 1.
      int offered = id;
      if (TellFlight(FLIGHT_CMD_SHARED_TARGET, Own() ? Own()->GetID() : -1, reinterpret_cast<intptr_t>(&offered))) {
        BaseObjectClass* other = FindObject(offered);
        if (isLiveAir(other) && IsLive(other) && !(g_ObjWorld.msn && g_ObjWorld.msn->msnGetRelation(other, Own()) == 1))
          candidate = offered;
      }
    }
    if (candidate != -1) engaged = EngageAirTarget(candidate, 1, 1, 0);
  }
  if (!engaged) {
    // With nothing of its own to attack, the pilot escorts the aircraft it is linked to, provided
    // that one reports an engagement. A pilot of this class answers nonzero only while AI_ENGAGED
    // is set.
    if (IsLiveAirTarget(m_Linked) && m_LinkedOrders && m_LinkedOrders->GiveOrder(AI_MSG_ENGAGEMENT, -1, 0)) {
      m_AttackObject = m_Linked;
      EnterState(STATE_ESCORT, nullptr, 1);
    } else {
      ThinkDefault();
    }
  }
  // Tested last because ThinkDefault clears AI_ENGAGED, and the radar mode must follow the outcome
  // of this cycle.
  if (!(m_Flags & AI_ENGAGED) && HasAirToAirWeapons()) m_Radar.SetMode(3);
}

// The attack run for a ground target (an object id, or a mission target reference with bit 30)
// by the weapons aboard.
int AircraftAIClass::EngageGroundTarget(int id) {
  // These two manoeuvres are not interrupted. Returning 1 counts as success, so ThinkOrder5 does
  // not go on to ThinkDefault and replace the state.
  if (m_State == STATE_VERTICAL_REVERSAL || m_State == STATE_STALL_RECOVERY) return 1;
  if (!IsPlayer()) m_Radar.SetMode(5);
  // STATE_STRAIGHT doubles as the mark for no attack found, and is tested as such below.
  int candidate = STATE_STRAIGHT;
  const uint32_t w = m_Air->weaponWord;
  // The test for -1 must come before the bit 30 test, because -1 has that bit set too and would
  // pass for a mission target reference.
  if (id != -1) {
    m_CountLimit = 1;
    const bool reference = (id & 0x40000000) != 0;
    BaseObjectClass* o = reference ? nullptr : FindObject(id);
    const bool ground = o && IsLive(o) && g_ObjWorld.flags.ground && (o->GetFlags() & g_ObjWorld.flags.ground);
    ObjectInfoClass* info = ground ? aiInterface<ObjectInfoClass>(o, OBJECT_KIND_INFO) : nullptr;
    const int category = info ? static_cast<int>(info->GetValue(0)) : 0;
    // True only when the target's category is 6 to 11 and weapon bit 0x40 is present, so it
    // already means that a missile run is possible. An object without an info interface counts as
    // category 0.
    const bool emitter = category >= 6 && category <= 11 && (w & 0x40);
    // At or below the type's release height bombs go in level, above it in a dive.
    const int bombing = Height() <= m_Type->attack[0].releaseHeight ? STATE_LEVEL_BOMBING : STATE_DIVE_BOMBING;
    if (reference) {
      // An object target and a mission reference exclude each other: each branch resets one to -1
      // and sets the other.
      SetTarget(-1);
      m_TargetRef = id;
      // For a reference, bombs come before rockets; for an object below, rockets come before
      // bombs. Weapon bits 0x6 thus give a bombing run here and a rocket run there.
      if (w & 0x80) candidate = STATE_GUIDED_RUN;
      else if (w & 0x4) candidate = bombing;
      else if (w & 0x2) candidate = STATE_ROCKET_RUN;
      else if (w & 0x1) candidate = STATE_STRAFE_RUN;
    } else if (ground) {
      // An id of no live ground object is dropped unread.
      m_TargetRef = -1;
      SetTarget(id);
      // An emitter takes the missile run ahead of all other weapons. With bits 0xC0, category 7
      // gets a missile run and category 3 a guided run.
      if (w & 0x80) candidate = emitter ? STATE_MISSILE_RUN : STATE_GUIDED_RUN;
      else if (emitter) candidate = STATE_MISSILE_RUN;
      else if (w & 0x2) candidate = STATE_ROCKET_RUN;
      else if (w & 0x4) candidate = bombing;
      else if (w & 0x1) candidate = STATE_STRAFE_RUN;
    }
  }
  // Bombers never dive or strafe: a dive becomes level bombing, and a strafing run becomes no
  // attack at all.
  if (Role() == kRoleBomber) {
    if (candidate == STATE_DIVE_BOMBING) candidate = STATE_LEVEL_BOMBING;
    if (candidate == STATE_STRAFE_RUN) candidate = STATE_STRAIGHT;
  }
  // Any damage rules out strafing, while the other runs are still flown by a damaged aircraft.
  if (candidate == STATE_STRAIGHT || (candidate == STATE_STRAFE_RUN && m_Owner->damageState > 0)) {
    EnterState(STATE_STRAIGHT, nullptr, 1);
  } else if (const int r = EnterState(candidate, nullptr, 1)) {
    // With AI_ENGAGED clear and m_StepDone set, later Think cycles re-enter this state instead of
    // calling EngageAirTarget.
    m_Flags &= ~AI_ENGAGED;
    m_StepDone = 1;
    return r;
  }
  // Reached when no run was chosen or EnterState refused it. The 0 lets ThinkOrder5 fall back to
  // ThinkDefault.
  SetTarget(-1);
  return 0;
}

// The ground engagement order: a second target, the radar's ground object, or the flight's.
void AircraftAIClass::ThinkOrder5() {
  if (EngageSecondGroundTarget()) return;
  BaseObjectClass* own = Own();
  const int ownId = own ? own->GetID() : -1;
  int target = -1;
  BaseObjectClass* radar = FindObject(m_Radar.GetTargetId());
  // Relation 1 to the own aircraft rules a target out. Without the mission interface no relation
  // is known and the object passes.
  const auto liveEnemyGround = [&](BaseObjectClass* o) {
    return o && IsLive(o) && g_ObjWorld.flags.ground && (o->GetFlags() & g_ObjWorld.flags.ground) &&
           !(g_ObjWorld.msn && g_ObjWorld.msn->msnGetRelation(o, own) == 1);
  };
  if (liveEnemyGround(radar)) {
    // The target is taken from this variable after the call, so an id written there by the flight
    // is used. If the flight refuses, no other target is asked for in this cycle.
    int offered = radar->GetID();
    if (TellFlight(FLIGHT_CMD_MAY_ENGAGE, ownId, reinterpret_cast<intptr_t>(&offered))) target = offered;
  } else {
    const int named = TellFlight(FLIGHT_CMD_FIND_TARGET, ownId);
    if (liveEnemyGround(FindObject(named))) target = named;
  }
  if (target == -1 || !EngageGroundTarget(target)) ThinkDefault();
}

// Clears the threat even when it is not taken, as EngageSecondTarget does, but here fighters have
// the lower bar. Without AI_ENGAGE_GROUND a fighter needs priority 50 or AI_MAY_ENGAGE, and the
// other roles need 100. A priority of 60 is enough for a fighter only.
int AircraftAIClass::EngageSecondGroundTarget() {
  BaseObjectClass* o = m_Threat;
  const int id = m_ThreatID;
  ClearThreat();
  int result = 0;
  if (o && IsLive(o) && g_ObjWorld.flags.ground && (o->GetFlags() & g_ObjWorld.flags.ground) && IsTargetFree(id)) {
    const int priority = TargetPriority(o);
    const bool fighter = Role() == kRoleFighter;
    if (priority > 0 && ((m_Flags & AI_ENGAGE_GROUND) || (!fighter && priority >= 100) ||
                         (fighter && ((m_Flags & AI_MAY_ENGAGE) || priority >= 50))))
      result = EngageGroundTarget(id);
  }
  return result;
}

// ---- orders ---------------------------------------------------------------------------------------------

int AircraftAIClass::BeginOrder(int kind, int) {
  if (m_State == STATE_DESTROYED) return 0;
  if (kind != AI_ORDER_NONE && kind == m_Order) return 0;
  int result = 0;
  switch (kind) {
    case AI_ORDER_NONE:
      ClearExtraTarget();
      m_Flags &= ~(AI_ENGAGE_ORDERED | AI_ENGAGED);
      m_StepDone = 0;
      m_AttackObject = nullptr;
      result = 1;
      break;
    case AI_ORDER_ROUTE:
      // Only the unlinked aircraft does this: when the flight's current waypoint belongs to the
      // landing, going back to the route makes the whole flight think again.
      if (!(m_Flags & AI_RETURNING) && !m_Linked && m_CommanderOrders) {
        const int k = GetWaypointKind(m_CommanderOrders->GetCurrentWaypoint());
        if (k == WAYPOINT_KIND_APPROACH || k == WAYPOINT_KIND_LAND_LINEUP || k == WAYPOINT_KIND_LAND_TOUCHDOWN)
          TellFlight(AI_MSG_RETHINK, -1);
      }
      result = 1;
      break;
    case AI_ORDER_ENGAGE_AIR: result = 1; break;
    case AI_ORDER_ROUTE_BOMBING:
      FetchWaypoints();
      Command(ORDER_SELECT_BOMB);
      if (!m_Linked && Own()) TellFlight(ORDER_SELECT_BOMB, Own()->GetID());
      m_Radar.SetMode(1);
      result = 1;
      break;
    case AI_ORDER_ENGAGE_GROUND: result = HasAirToGroundWeapons() ? 1 : 0; break;
    case AI_ORDER_LOITER:
      m_StepDone = 1;
      result = 1;
      break;
    case AI_ORDER_GROUND_HOLD: result = 1; break;
    case AI_ORDER_TAKEOFF:
      m_StepDone = 1;
      Command(ORDER_BRAKES_RELEASE);
      result = 1;
      break;
    case AI_ORDER_APPROACH: {
      const int count = WaypointCount();
      // Approach and landing need the last two waypoints. An unlinked pilot without them goes to
      // the route, yet the call still returns 0 because the approach was not begun.
      if (count < 2) {
        if (!m_Linked) BeginOrder(AI_ORDER_ROUTE, 0);
        return 0;
      }
      // The approach aims at the last waypoint but one, and the last one serves to offset the
      // holding goal. With five waypoints the goal is index 3, the previous one 2 and the
      // reference 4.
      SetCurrentWaypoint(count - 2);
      m_Waypoint = Waypoint(count - 2);
      m_PrevWaypoint = Waypoint(count - 3);
      m_GoalPosition = m_Waypoint->m_Position;
      if (MissionWaypointClass* next = Waypoint(count - 1)) {
        m_TakeoffLanding.OffsetGoalForHolding(next->m_Position, m_Waypoint->m_Position, 0.0f);
      }
      m_StepDone = 1;
      result = 1;
      break;
    }
    case AI_ORDER_LAND: {
      const int count = WaypointCount();
      if (count < 2) return 0;
      SetCurrentWaypoint(count - 1);
      m_Waypoint = Waypoint(count - 1);
      m_PrevWaypoint = Waypoint(count - 2);
      m_GoalPosition = m_Waypoint->m_Position;
      m_StepDone = 1;
      result = 1;
      break;
    }
    case AI_ORDER_RETURN: {
      if (IsPlayer()) return 0;
      m_Radar.SetMode(1);
      ClearTarget();
      if (!(m_Air->flags & FLIGHT_JETTISON)) Command(ORDER_JETTISON);
      int index = -1;
      // Searches backwards for the last waypoint that is not part of the landing. If six waypoints
      // end with line-up and touchdown, index 3 is chosen.
      for (int i = WaypointCount() - 1; i >= 0; --i) {
        const int k = GetWaypointKind(i);
        if (k != WAYPOINT_KIND_LAND_LINEUP && k != WAYPOINT_KIND_LAND_TOUCHDOWN) {
          index = i;
          break;
        }
      }
      if (index < 0) return 0;
      SetCurrentWaypoint(index);
      m_Waypoint = Waypoint(index);
      m_PrevWaypoint = Waypoint(index - 1);
      m_GoalPosition = m_Waypoint->m_Position;
      int position = 0;
      void* group = nullptr;
      if (m_Commander && Own() && m_Commander->GetInterface(OBJECT_KIND_FORMATION, &group) && group)
        position = std::max(0, static_cast<FormationGroupClass*>(group)->GetMemberRank(Own()->GetID()));
      m_GoalPosition.z += 150.0 * position;
      // From now on HandleMessage turns away calls to join an attack, break, rethink or return
      // again.
      m_Flags |= AI_RETURNING;
      result = 1;
      break;
    }
    default: return 0;
  }
  if (result) m_Order = kind;
  return result;
}

// The fallback of the order plans. In the air it follows the link or the route; on the ground it
// makes the present position and heading the goal, so the aircraft stays where it stands.
void AircraftAIClass::ThinkDefault() {
  m_Flags &= ~AI_ENGAGED;
  if (Airborne()) {
    EnterState(m_Linked ? STATE_FORMATION : STATE_WAYPOINT, nullptr, 1);
  } else {
    m_GoalPosition = m_Owner->body->position;
    m_GoalHeading = Heading();
    EnterState(STATE_PARKED, nullptr, 1);
  }
}

// Runs one cycle by falling priority, and the first stage that applies ends it: destruction, the
// player's own branch, the ground and threat guards, the return home, a step in progress. Only
// then are new orders taken and dispatched by m_Order. Heavy damage can start a return before the
// guards are asked. Every exit except destruction goes through UpdateAircraftSwitches.
void AircraftAIClass::Think() {
  if (m_Owner->damageState >= 4 || (m_Air->flags & FLIGHT_PILOT_KILLED)) {
    EnterState(STATE_DESTROYED, nullptr, 0);
    return;
  }
  if (IsPlayer()) {
    if (Airborne()) m_TargetSearch.UpdatePlayerTargetMemory();
    // For the player the ground guard works only under autopilot, so it does not take over from
    // manual flying.
    if ((m_Air->flags & FLIGHT_AUTOPILOT) && CheckGroundClearance()) {
      UpdateAircraftSwitches();
      return;
    }
    if (m_CommanderOrders) {
      if (m_StepDone) {
        EnterState(m_State, nullptr, 1);
      } else {
        m_CommanderOrders->SetCurrentWaypoint(m_WaypointIndex);
        const int c = m_CommanderOrders->GetOrder();
        // Only take-off, approach and landing are passed on to the player; any other flight order
        // becomes the route. A take-off order is ignored once airborne.
        if (c != m_Order) {
          if (c == AI_ORDER_TAKEOFF) {
            if (!Airborne()) BeginOrder(AI_ORDER_TAKEOFF, 0);
          } else if (c == AI_ORDER_APPROACH || c == AI_ORDER_LAND) {
            BeginOrder(c, 0);
          } else {
            BeginOrder(AI_ORDER_ROUTE, 0);
          }
        }
        switch (m_Order) {
          case AI_ORDER_TAKEOFF:
            if (!EnterState(STATE_TAKEOFF_ROLL, nullptr, 1)) SetCurrentWaypoint(m_WaypointIndex + 1);
            break;
          case AI_ORDER_APPROACH: EnterState(STATE_APPROACH, nullptr, 1); break;
          case AI_ORDER_LAND: EnterState(STATE_FINAL, nullptr, 1); break;
          default: ThinkDefault(); break;
        }
      }
    }
    UpdateAircraftSwitches();
    return;
  }

  const int damage = m_Owner->damageState;
  // Skill decides how much damage sends a pilot home: state 1 at skill 0, state 2 up to skill 1,
  // state 3 for everyone. At damage 2, skill 1 returns and skill 2 fights on.
  if (damage >= 3 || (damage >= 2 && m_Skill <= 1) || (damage >= 1 && m_Skill == 0)) {
    Command(ORDER_JETTISON);
    // States from 37 up are not broken off, the same limit that AI_MSG_RETHINK keeps. Repeated
    // calls in later cycles are refused by BeginOrder.
    if (m_State <= 36) BeginOrder(AI_ORDER_RETURN, 0);
  }
  // The ground comes first: when that guard acts, threats are not checked. Both stand before the
  // return branch, so an aircraft flying home still avoids them.
  if (CheckGroundClearance() || CheckThreat()) {
    UpdateAircraftSwitches();
    return;
  }
  if (m_Order == AI_ORDER_RETURN) {
    EnterState(STATE_RETURN, nullptr, 1);
    UpdateAircraftSwitches();
    return;
  }
  // While m_StepDone is set, neither the flight's orders nor the radar search below are reached.
  // An engaged pilot carries on with its air attack, and if that fails the current state is
  // re-entered.
  if (m_StepDone) {
    if (!(m_Flags & AI_ENGAGED) || !EngageAirTarget(-1, m_Flags & AI_TARGET_FORCED, 1, 0)) EnterState(m_State, nullptr, 1);
    UpdateAircraftSwitches();
    return;
  }
  m_StepDone = 0;
  const int c = m_CommanderOrders ? m_CommanderOrders->GetOrder() : 0;
  // Landing waits until there is no engagement, target or threat left. A landing order also begins
  // with the approach.
  if (!(m_Flags & AI_ENGAGED) && m_TargetID == -1 && m_ThreatID == -1 &&
      (c == AI_ORDER_APPROACH || c == AI_ORDER_LAND)) {
    BeginOrder(AI_ORDER_APPROACH, 0);
  } else if ((m_Flags & AI_MAY_ENGAGE) && (m_Flags & AI_ENGAGE_AIR) && HasAirToAirWeapons()) {
    BeginOrder(AI_ORDER_ENGAGE_AIR, 0);
  } else if ((m_Flags & AI_MAY_ENGAGE) && (m_Flags & AI_ENGAGE_GROUND) && HasAirToGroundWeapons()) {
    BeginOrder(AI_ORDER_ENGAGE_GROUND, 0);
  } else if (m_Linked && m_LinkedOrders) {
    m_Radar.SetTarget(m_LinkedOrders->GetTargetID());
    const int leaderOrder = m_LinkedOrders->GetOrder();
    if (leaderOrder != m_Order) BeginOrder(leaderOrder, 0);
  } else if (c == AI_ORDER_TAKEOFF && Airborne()) {
    // The flight's take-off order stands until it has all its members up: one already
    // airborne flies the route (taking it again sent it to taxi, refused, then straight).
    if (m_Order != AI_ORDER_ROUTE) BeginOrder(AI_ORDER_ROUTE, 0);
  } else if (c == m_Order) {
    BeginOrder(AI_ORDER_NONE, 0);
  } else if (BeginOrder(c, 0)) {
    // Reached only when the order was newly accepted, so the flight is told once rather than in
    // each cycle.
    if (c == AI_ORDER_ENGAGE_AIR && Role() == kRoleFighter) TellFlight(AI_MSG_ENGAGE_AIR, -1);
    if (c == AI_ORDER_ENGAGE_GROUND && Role() == kRoleAttack) TellFlight(AI_MSG_ENGAGE_GROUND, -1);
    if (c == AI_ORDER_ROUTE && TellFlight(FLIGHT_CMD_OBJECTIVE_DONE, -1)) TellFlight(AI_MSG_RETHINK, -1);
  }
  // Must run before the dispatch, since the route and engagement plans read the radar's target id.
  m_Radar.SearchTarget();
  switch (m_Order) {
    case AI_ORDER_ROUTE: ThinkOrder1(); break;
    case AI_ORDER_ENGAGE_AIR: ThinkOrder2(); break;
    case AI_ORDER_ENGAGE_GROUND: ThinkOrder5(); break;
    case AI_ORDER_ROUTE_BOMBING:
      if (!(m_Air->flags & FLIGHT_DROP_TANKS)) {
        ThinkDefault();
      } else {
        m_Flags &= ~(0x200u | AI_ENGAGED);
        EnterState(m_Linked ? STATE_FORMATION : STATE_ROUTE_BOMBING, nullptr, 1);
        Command(ORDER_SELECT_BOMB);
      }
      break;
    case AI_ORDER_LOITER: EnterState(STATE_LOITER, nullptr, 1); break;
    case AI_ORDER_TAKEOFF:
      if (EnterState(STATE_TAXI, nullptr, 1) && m_CommanderOrders) SetCurrentWaypoint(m_WaypointIndex + 1);
      break;
    case AI_ORDER_APPROACH: EnterState(STATE_APPROACH, nullptr, 1); break;
    case AI_ORDER_LAND: EnterState(STATE_FINAL, nullptr, 1); break;
    case AI_ORDER_RETURN: EnterState(STATE_RETURN, nullptr, 1); break;
    default: ThinkDefault(); break;
  }
  UpdateAircraftSwitches();
}

// Sets gear, flaps, bay doors and lights from the order and state in force. It runs at the end of
// a cycle so that it sees the state just entered. The approach leaves gear, flaps and doors as
// they are.
void AircraftAIClass::UpdateAircraftSwitches() {
  switch (m_Order) {
    case AI_ORDER_APPROACH: break;
    case AI_ORDER_GROUND_HOLD:
    case AI_ORDER_TAKEOFF:
    case AI_ORDER_LAND: {
      Command(ORDER_GEAR_DOWN);
      int setting = 0;
      if (m_Order == AI_ORDER_GROUND_HOLD) setting = 2;
      else if (m_Order == AI_ORDER_TAKEOFF) setting = m_FC->GetFlapSetting((m_HomeObject && m_ParkingId >= 0) ? 2 : 1);
      else setting = m_FC->GetFlapSetting(0);
      Command(setting == 2 ? ORDER_FLAPS_19 : (setting == 1 ? ORDER_FLAPS_18 : ORDER_FLAPS_STEP));
      break;
    }
    default:
      if (!(m_Air->flags & FLIGHT_ON_HOST)) {
        if (Airborne()) Command(ORDER_GEAR_UP);
        // Flaps stay as they are during the climb-out and below 166, so a low aircraft does not
        // lose them early.
        if (m_State != STATE_CLIMB_OUT && Height() >= 166.0f) Command(ORDER_FLAPS_STEP);
      }
      // Open bay doors are left alone in states 8 to 12 and 28 to 36 and ordered closed in all
      // others.
      if (!(m_State >= 8 && m_State <= 12) && !(m_State >= 28 && m_State <= 36) && (m_Air->flags & FLIGHT_BOMB_BAY))
        Command(ORDER_DOORS_CLOSE);
      break;
  }
  if (!Airborne() && g_ObjWorld.env && g_ObjWorld.env->envGetLightLevel() < 0.25f) Command(ORDER_LIGHTS_ON);
}

// ---- messages ----------------------------------------------------------------------------------------

int AircraftAIClass::HandleMessage(int code, int intArgument, intptr_t pointer) {
  const bool player = IsPlayer() != 0;
  const bool returning = (m_Flags & AI_RETURNING) != 0;
  const bool destroyed = m_State == STATE_DESTROYED;
  switch (code) {
    case AI_MSG_PARTNER: {
      if (!pointer || m_Partner) return 0;
      auto* object = reinterpret_cast<BaseObjectClass*>(pointer);
      // Only a live object of the manager: the pointer names it, its id must find it again.
      if (FindObject(object->GetID()) != object || !IsLive(object)) return 0;
      m_Partner = object;
      return 1;
    }
    case AI_MSG_TAKEOFF_CLEARED:
    case AI_MSG_TAKEOFF_HOLD:
      // The clearance is recorded for the player too, but only an AI pilot is sent to taxi.
      // Writing m_Order directly lets a repeated message enter the taxi state again, which
      // BeginOrder would refuse.
      if (code == AI_MSG_TAKEOFF_CLEARED) m_Flags |= AI_TAKEOFF_CLEARANCE;
      else m_Flags &= ~AI_TAKEOFF_CLEARANCE;
      if (player) return 0;
      m_Order = AI_ORDER_GROUND_HOLD;
      return EnterState(STATE_TAXI, nullptr, 0);
    case AI_MSG_GOAL_POINT: {
      PositionClass p;
      if (!readArgument(pointer, &p)) return 0;
      m_GoalPosition = p;
      return 0;
    }
    case AI_MSG_GOAL_HEADING:
    case AI_MSG_GOAL_ALTITUDE:
    case AI_MSG_GOAL_SPEED: {
      float v;
      if (!readArgument(pointer, &v)) return 0;
      (code == AI_MSG_GOAL_HEADING ? m_GoalHeading : code == AI_MSG_GOAL_ALTITUDE ? m_GoalAltitude : m_GoalSpeed) = v;
      return 0;
    }
    case AI_MSG_COUNT_UP: ++m_Count; return 1;
    case AI_MSG_COUNT_DOWN:
      // The count never falls below zero. When the last one is gone, radar mode 4 drops back to 3.
      if (--m_Count < 1) {
        m_Count = 0;
        if (m_Radar.GetMode() == 4) m_Radar.SetMode(3);
      }
      return 1;
    case AI_MSG_ENGAGEMENT:
      // Answers 0 when not engaged, 1 in a gun attack, 2 for a forced target and 3 otherwise.
      if (!(m_Flags & AI_ENGAGED)) return 0;
      if (m_State == STATE_GUN_ATTACK) return 1;
      return (m_Flags & AI_TARGET_FORCED) ? 2 : 3;
    case AI_MSG_ATTACK: {
      // Answers -1 for the player or a destroyed aircraft, 1 when the pilot or target is unfit, 2
      // when weapons are lacking or a mission reference yields no run, and 0 when the attack
      // begins. A null argument also gives 0.
      if (player || destroyed) return -1;
      int id;
      if (!readArgument(pointer, &id)) return 0;
      if (m_State == STATE_MISSILE_EVASION || Role() == kRoleTransport || !Airborne() || m_Owner->damageState >= 3)
        return 1;
      // References must be sorted out before FindObject, as they are not object ids.
      if (id & 0x40000000) {
        if (!EngageGroundTarget(id)) return 2;
        m_Flags |= AI_ENGAGE_ORDERED;
        return 0;
      }
      BaseObjectClass* o = FindObject(id);
      if (!IsLive(o)) return 1;
      if (g_ObjWorld.msn && g_ObjWorld.msn->msnGetRelation(o, Own()) == 1) return 1;
      if (g_ObjWorld.flags.air && (o->GetFlags() & g_ObjWorld.flags.air)) {
        if (Role() == kRoleBomber) return 1;
        if (!HasAirToAirWeapons()) return 2;
        if (!EngageAirTarget(id, 1, 1, 0)) return 1;
        // Set only after the attack has begun, so a failed order leaves the flags unchanged. Bits
        // 0x20 and 0x40 exclude each other: the air branch clears 0x40 and the ground branch 0x20.
        m_Flags = (m_Flags | 0x130u) & ~0x40u;
        return 0;
      }
      if (!HasAirToGroundWeapons()) return 2;
      if (!EngageGroundTarget(id)) return 1;
      m_Flags = (m_Flags | 0x150u) & ~0x20u;
      return 0;
    }
    case AI_MSG_JOIN_ATTACK: {
      if (player || returning || Role() == kRoleBomber || Role() == kRoleTransport || !Airborne() || destroyed) return 0;
      BaseObjectClass* o = FindObject(intArgument);
      if (IsLive(o) && g_ObjWorld.flags.air && (o->GetFlags() & g_ObjWorld.flags.air) && o != Own()) {
        m_AttackObject = o;
        if (EnterState(STATE_ESCORT, nullptr, 0)) Command(ORDER_LIGHTS_OFF);
      }
      return 0;
    }
    case AI_MSG_BREAK:
      if (player || !Airborne() || returning || (m_State >= 49 && m_State <= 51)) return 0;
      // The aircraft whose own id comes with the message does not break; the others do.
      if (Own() && intArgument != Own()->GetID()) {
        EnterState(STATE_BREAK_TURN, nullptr, 0);
        m_AttackObject = nullptr;
        m_Flags = (m_Flags | 0x30u) & ~0x42u;
        // Keeps the break turn going in the next cycles instead of taking a new order.
        m_StepDone = 1;
      }
      return 0;
    case AI_MSG_RETHINK:
      if (player || returning || !Airborne() || m_State >= 37) return 0;
      m_Flags &= ~0x172u;
      m_AttackObject = nullptr;
      // Has to be cleared before ThinkNow, or Think would continue the old step and never reach
      // the orders.
      m_StepDone = 0;
      ClearExtraTarget();
      ClearThreat();
      ThinkNow();
      return 0;
    case AI_MSG_RETURN:
      if (player || returning || !Airborne() || destroyed) return 0;
      return BeginOrder(AI_ORDER_RETURN, 0);
    case AI_MSG_RETURNING: return Airborne() && !destroyed && returning ? 1 : 0;
    case AI_MSG_ENGAGE_AIR:
    case AI_MSG_ENGAGE_GROUND:
      // Refusals answer 1 as well, so the sender cannot tell them from acceptance.
      if (player || returning || Role() == kRoleBomber || Role() == kRoleTransport || destroyed) return 1;
      if (code == AI_MSG_ENGAGE_GROUND && !Airborne()) return 1;
      m_AttackObject = nullptr;
      if (code == AI_MSG_ENGAGE_AIR) m_Flags = (m_Flags | 0x30u) & ~0x40u;
      else m_Flags = (m_Flags | 0x50u) & ~0x22u;
      // A pilot already engaged keeps its present fight; the new flags take effect when it next
      // chooses an order.
      if (!(m_Flags & AI_ENGAGED)) {
        m_StepDone = 0;
        ThinkNow();
      }
      Command(ORDER_LIGHTS_OFF);
      return 1;
    case FLIGHT_CMD_ELEMENT_FORMATION: case FLIGHT_CMD_ELEMENT_FORMATION + 1: case FLIGHT_CMD_ELEMENT_FORMATION + 2:
    case FLIGHT_CMD_ELEMENT_FORMATION + 3: case FLIGHT_CMD_FLIGHT_FORMATION: case FLIGHT_CMD_MISSION_TYPE:
    case FLIGHT_CMD_OBJECTIVE: case FLIGHT_CMD_FLIGHT_INDEX: case FLIGHT_CMD_WIDEN_FLIGHT: case FLIGHT_CMD_CLOSE_FLIGHT:
    case FLIGHT_CMD_WIDEN_ELEMENT: case FLIGHT_CMD_CLOSE_ELEMENT:
      return TellFlight(code, intArgument, pointer);
    case AI_MSG_FLIGHT_ID: return m_Commander ? m_Commander->GetID() : -1;
    case AI_MSG_ATTACK_AIR: {
      if (player || returning || !Airborne() || destroyed) return 0;
      int id;
      if (!readArgument(pointer, &id)) return 0;
      BaseObjectClass* o = FindObject(id);
      if (!IsLive(o)) return 0;
      const int r = EngageAirTarget(id, 1, 1, 0);
      Command(ORDER_LIGHTS_OFF);
      return r;
    }
    case AI_MSG_STATE: return m_State;
    case AI_MSG_HAS_TARGET_REF: return m_TargetRef != -1 ? 1 : 0;
    case ORDER_EJECT:
      // Stays set after the call, so ORDER_EJECTED can report it later.
      m_HoldFlag = 1;
      ThinkNow();
      return 1;
    case ORDER_EJECTED: return m_HoldFlag;
    case FLIGHT_CMD_OBJECTIVE_DONE: return TellFlight(FLIGHT_CMD_OBJECTIVE_DONE, -1, pointer);
    case PILOT_MESSAGE_ON_HOST:
      // Parks the aircraft only when it has no parking place at a home object.
      if (!m_HomeObject || m_ParkingId < 0) RequestState(STATE_PARKED, nullptr, 0);
      ThinkNow();
      return 0;
    case AI_MSG_STEER: {
      int on;
      if (!readArgument(pointer, &on)) return 0;
      if (on) m_Flags |= AI_STEER;
      else m_Flags &= ~AI_STEER;
      return 0;
    }
    case AI_MSG_THINK_NOW: ThinkNow(); return 0;
    default: return 0;
  }
}
