// The AI pilot's life: initialisation, the per-frame update and link check, the state machine
// and the entries that only set goals, the route index and the values the states read.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "AircraftAIClass.h"
#include "AircraftModule.h"
#include "AircraftType.h"
#include "FlightControl.h"
#include "FlightModel.h"
#include "FlightState.h"
#include "JetbodyClass.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"
#include "weapons/WeaponStation.h"

namespace {

// Types already named for steering gains of 0.
std::set<std::string> s_GainsTold;

// Shows text n of the aircraft table with a number, when the text has exactly one integer
// conversion; any other text is shown as it stands.
void tellNumber(int n, int number) {
  // Without the text table or the message service nothing is shown, and a missing or empty text is
  // dropped without a message.
  if (!g_Jetbody.txt || !g_ObjWorld.msg) return;
  const char* text = g_Jetbody.txt->txtGetTextByIndex("Aircraft", n);
  if (!text || !*text) return;
  // Only a text with one integer conversion may serve as the format. Any other goes in as the
  // argument of "%s", so a percent sign in it is not read as a conversion.
  if (strCountConversions(text, "di") == 1)
    g_ObjWorld.msg->msgAddMessage(text, number);
  else
    g_ObjWorld.msg->msgAddMessage("%s", text);
}

}  // namespace

// ---- the values the states read ------------------------------------------------------------------

BaseObjectClass* AircraftAIClass::Own() const { return m_Owner ? m_Owner->object : nullptr; }
// Answers 0 without a flight state. The readers below it go straight through m_Owner and its body,
// so they need an owner that has one.
float AircraftAIClass::Height() const { return m_Air ? m_Air->heightAboveGround : 0.0f; }
float AircraftAIClass::Altitude() const { return static_cast<float>(m_Owner->body->position.z); }
float AircraftAIClass::Speed() const { return m_Owner->body->velocity.Length(); }
float AircraftAIClass::Pitch() const { return m_Owner->body->angles.x; }
float AircraftAIClass::Heading() const { return m_Owner->body->angles.y; }
float AircraftAIClass::Roll() const { return m_Owner->body->angles.z; }
float AircraftAIClass::UpZ() const { return m_Owner->body->orientation.row[2].z; }
float AircraftAIClass::FrameTime() const { return m_Owner->frameTime; }
// A frame of zero length gives 0 instead of a division by zero, so a rate multiplied by it
// vanishes for that frame. A frame of 0.02 s gives 50.
float AircraftAIClass::InverseFrameTime() const {
  return m_Owner->frameTime > 0.0f ? 1.0f / m_Owner->frameTime : 0.0f;
}
float AircraftAIClass::TasFactor() const {
  // A factor that is zero or negative counts as 1, so goal speeds multiplied by it keep their
  // plain value instead of dropping to nothing.
  const float factor = StepContext().trueAirspeedFactor;
  return factor > 0.0f ? factor : 1.0f;
}
float& AircraftAIClass::Control(int index) {
  // Callers get a reference they may write to. When the control does not exist they get this
  // spare, set back to 0 on each such call, so a write is lost and a read gives 0.
  static float s_Spare = 0.0f;
  if (!m_Air || !m_Air->controls || index >= m_Air->controlCount) return s_Spare = 0.0f;
  return m_Air->controls[index];
}
int AircraftAIClass::Airborne() const { return m_Air && (m_Air->flags & FLIGHT_AIRBORNE) ? 1 : 0; }
int AircraftAIClass::IsPlayer() const { return m_Owner && (m_Owner->status & STATUS_PLAYER) ? 1 : 0; }
int AircraftAIClass::HasAfterburner() const { return m_FC && m_FC->m_HasAfterburner ? 1 : 0; }
int AircraftAIClass::Role() const { return m_Type ? m_Type->mission.aircraftRole : 0; }

float AircraftAIClass::BearingTo(const PositionClass& p) const {
  const PositionClass& o = m_Owner->body->position;
  const double dx = p.x - o.x, dy = p.y - o.y;
  // With no horizontal offset there is no direction, so the own heading is returned and a heading
  // error taken from it is 0.
  if (dx == 0.0 && dy == 0.0) return Heading();
  // The x offset comes first, so the angle runs from +y towards +x: a point straight along +y
  // gives 0, one along +x gives half pi.
  return static_cast<float>(std::atan2(dx, dy));
}

float AircraftAIClass::HorizontalDistance(const PositionClass& a, const PositionClass& b) const {
  return static_cast<float>(std::hypot(a.x - b.x, a.y - b.y));
}

// Mass times gravity over the lift per unit angle of attack, limited; the fallback when the
// slope is not known yet.
float AircraftAIClass::LevelAlpha(float limit, float fallback) const {
  // Written as "not greater than 0" so that a NaN slope takes the fallback too. For example, mass
  // 10000, gravity 9.8 and a slope of 980000 per radian give 0.1 rad, unless the limit is smaller.
  if (!m_FC || !(m_FC->m_LiftPerAlpha > 0.0f)) return fallback;
  return std::min(limit, m_Owner->massSum * g_ObjWorld.gravity / m_FC->m_LiftPerAlpha);
}

// An aircraft answers for itself; other objects go by their damage state, as the ground units
// judge it, since the game-object base's combat table answers 0 for every object.
int AircraftAIClass::IsLive(BaseObjectClass* object) {
  if (!object || !object->IsActive()) return 0;
  void* p = nullptr;
  const bool combat = object->GetInterface(OBJECT_KIND_COMBAT, &p) && p;
  if (combat && static_cast<ObjectCombatClass*>(p)->IsAlive()) return 1;
  // An aircraft reaching this line did not report itself alive through the combat interface, and
  // that is final: its damage state is not asked.
  if (dynamic_cast<JetbodyClass*>(object)) return 0;
  if (object->GetInterface(OBJECT_KIND_DAMAGE, &p) && p)
    return static_cast<ObjectDamageClass*>(p)->GetDamageState() < DAMAGE_DESTROYED ? 1 : 0;
  // With no damage interface to ask, an object that has a combat interface already failed the test
  // above and is dead. One with neither counts as live for as long as it is active.
  return combat ? 0 : 1;
}

// ---- initialisation ---------------------------------------------------------------------------------

void AircraftAIClass::Init(ObjectStateBlock* owner, BaseObjectClass* commander) {
  ObjectAIClass::Init(owner, commander);
  m_StepDone = 0;
  m_Flags = 0;
  m_WaypointIndex = -1;
  m_OwnerOrders = owner ? OrdersOf(owner->object) : nullptr;
  m_HomeObject = m_AttackObject = m_Partner = nullptr;
  m_Waypoint = m_PrevWaypoint = nullptr;
  // The next pointers hang on one another: flight state, then flight control and type, then the
  // type's AI data. One missing link leaves the later ones null, and the test further down catches
  // that.
  m_Air = owner ? static_cast<AircraftFlightState*>(owner->flightState) : nullptr;
  m_FC = m_Air ? m_Air->flightControl : nullptr;
  m_Type = m_Air ? m_Air->type : nullptr;
  m_AIData = m_Type ? &m_Type->ai : nullptr;
  JetbodyClass* jet = owner ? dynamic_cast<JetbodyClass*>(owner->object) : nullptr;
  m_Radar.radar = jet ? &jet->Radar() : nullptr;
  m_GoalHeading = m_GoalPitch = m_TurnAngle = m_GoalAltitude = 0.0f;
  m_TargetTimer = 0.0f;
  m_Count = m_CountLimit = 0;
  m_Phase = m_SubPhase = 0;
  m_Interval = 0.0f;
  m_ResumeState = 0;
  m_MaxPitch = m_MaxRoll = m_PitchJitter = m_AfterburnerTimer = m_WeaponTimer = 0.0f;
  m_LastHeadingError = 0.0f;
  m_TargetRef = -1;
  m_ParkingId = -1;
  m_GoalSpeed = m_FC ? m_FC->GetCruiseSpeed() : 0.0f;
  m_ThrottleFactor = 1.0f;
  m_State = STATE_NONE;
  m_FlightFlag87 = TellFlight(FLIGHT_CMD_RULES_OF_ENGAGEMENT, 0) != 0 ? 1 : 0;

  int skill = 2;
  if (owner && owner->creatorData) {
    const int v = m_DataValue;
    // Maps the data value to a level: 0 and below give 0, 1 to 3 stand as they are, 4 and above
    // give 4. Without creator data the level stays at 2.
    skill = v <= 0 ? 0 : (v > 3 ? 4 : v);
  }
  if (m_AIData) {
    // The type's own bounds come next, the maximum last, so it wins if the two cross. A level of 4
    // on a type with maxSkill 3 becomes 3.
    skill = std::max<int>(skill, m_AIData->minSkill);
    skill = std::min<int>(skill, m_AIData->maxSkill);
  }
  // The level indexes the type's dogfight table on the next line, so it must be within the table
  // whatever the type data says.
  m_Skill = std::clamp(skill, 0, ACFT_SKILL_LEVELS - 1);
  m_Dogfight = m_Type ? &m_Type->dogfight[m_Skill] : nullptr;
  // The state entries and steps read these pointers without testing them, so a pilot lacking any
  // one must stay inactive and enter no state.
  if (!m_Air || !m_FC || !m_AIData || !m_Dogfight) {
    m_Active = 0;  // not an aircraft: nothing to fly
    return;
  }

  // Steering gains of 0 leave the pilot without hands: worth a line once per type.
  const AIDataClass& a = *m_AIData;
  // The insert is the last operand, so a type name is recorded only when all four gains are 0, and
  // its second part is true only the first time.
  if (a.elevatorDeltaPitch == 0.0f && a.elevatorPitchRate == 0.0f && a.aileronDeltaRoll == 0.0f &&
      a.aileronRollRate == 0.0f && s_GainsTold.insert(m_Type->name).second) {
    shellPrintf("AI pilot: type %s has no steering gains in its AIData", m_Type->name);
  }

  // A pilot starting on the ground takes its present place and heading as goals before the parked
  // entry runs. One starting in the air flies straight.
  if (!Airborne()) {
    m_GoalPosition = m_Owner->body->position;
    m_GoalHeading = Heading();
    EnterState(STATE_PARKED, nullptr, 1);
  } else {
    EnterState(STATE_STRAIGHT, nullptr, 1);
  }

  if (m_Type->typeFlags & TYPE_HAS_RADIO) {
    if (m_Air->flags & FLIGHT_FIXED_GUNS) m_Flags |= AI_CALL_GUNS_EMPTY;
    // The call is armed only if there are missiles at the start, in the weapon word or on a
    // station. An aircraft that never had any will therefore not report them gone.
    if ((m_Air->weaponWord & CAPABILITY_MISSILES) || StoresAboard(CAPABILITY_MISSILES)) m_Flags |= AI_CALL_MISSILES_GONE;
    m_Flags |= AI_REPORT_61 | AI_REPORT_48;
  } else {
    m_Flags |= AI_REPORT_61 | AI_MAY_ENGAGE;
  }
  // Ranges are kept squared so they can be compared with squared distances without a root. 2000
  // becomes 4000000, and its inverse is stored to save a division.
  m_WeaponRangeSq = 2000.0f * 2000.0f;
  m_InvWeaponRangeSq = 1.0f / m_WeaponRangeSq;
  m_RadarRangeSq = m_Radar.GetSearchRange() * m_Radar.GetSearchRange();
}

// The stores of the stations with a capability bit.
int AircraftAIClass::StoresAboard(uint32_t capability) const {
  const JetbodyClass* jet = m_Owner ? dynamic_cast<const JetbodyClass*>(m_Owner->object) : nullptr;
  if (!jet) return 0;
  int n = 0;
  jet->ForEachSystem([&](SystemClass* s) {
    const auto* station = dynamic_cast<const WeaponStationClass*>(s);
    // One shared bit is enough to count a station, and its stores are added once however many of
    // the bits match.
    if (station && (station->GetCapabilityBits() & capability)) n += station->GetStoreCount();
  });
  return n;
}

// ---- per frame ---------------------------------------------------------------------------------------

void AircraftAIClass::Update() {
  // A target reference of -1 means none. It is dropped when there is no commander, and also once
  // the mission reports damage state 4 or more for it.
  if (!m_CommanderOrders) m_TargetRef = -1;
  if (m_TargetRef != -1 && g_ObjWorld.msn && g_ObjWorld.msn->msnGetTargetDamageState(m_TargetRef) >= 4)
    m_TargetRef = -1;
  StepRadioCalls();
  // Links are checked before Think and StepState, so neither works with a target that was deleted
  // since the last frame. This runs for an inactive pilot as well.
  CheckLinks();
  if (!m_Active) return;
  m_ThinkTimer += FrameTime();
  // One think a frame however long the frame: the timer keeps the rest.
  if (m_ThinkTimer > m_ThinkPeriod) {
    // With a period of 0.5 s, a 1.2 s frame gives one think and leaves 0.7 s, so the next frame
    // thinks again. Long frames spread their thinks instead of running them together.
    m_ThinkTimer -= m_ThinkPeriod;
    Think();
  }
  // The flag is read again because Think has run since the first test. A pilot that went inactive
  // there must not be stepped.
  if (m_Active) StepState();
}

void AircraftAIClass::StepRadioCalls() {
  // Each row pairs an armed flag with the weapons it watches, whether the present state is an
  // attack with them, and the two messages to try.
  const struct {
    uint32_t flag, weapons;
    bool inAttack;
    int message, friendly;
  } calls[] = {{AI_CALL_GUNS_EMPTY, CAPABILITY_GUNS, m_State == STATE_GUN_ATTACK || m_State == STATE_STRAFE_RUN,
                RADIO_GUNS_EMPTY, RADIO_GUNS_EMPTY_FRIENDLY},
               {AI_CALL_MISSILES_GONE, CAPABILITY_MISSILES, m_State >= STATE_GUN_ATTACK && m_State <= STATE_RADAR_MISSILE_ATTACK,
                RADIO_MISSILES_GONE, RADIO_MISSILES_GONE_FRIENDLY}};
  for (const auto& c : calls) {
    // The flag is tested before m_Air is read. Init clears the flags and leaves them clear when it
    // finds no aircraft, so such a pilot passes through here without touching the null pointer.
    if (!(m_Flags & c.flag) || (m_Air->weaponWord & c.weapons)) continue;
    // Disarmed before the attack and radio tests, so the call has one chance. If the weapons run
    // out outside an attack it is dropped, not kept for later.
    m_Flags &= ~c.flag;
    if (!c.inAttack || !MayRadio()) continue;
    const int own = Own()->GetID();
    // The friendly message is only the second choice, played when the first call answers 0.
    if (!g_ObjWorld.msn->msnPlayRadioMessage(own, -1, c.message, nullptr))
      g_ObjWorld.msn->msnPlayFriendlyRadioMessage(own, -1, c.friendly);
  }
}

// The player flies: the pilot still thinks and flies what the autopilot hands it.
void AircraftAIClass::UpdatePlayer() {
  if (m_Air && (m_Air->flags & FLIGHT_AUTOPILOT)) Update();
}

void AircraftAIClass::CheckLinks() {
  // A target the manager deleted in its finish pass (a missile that burst) is dropped by its id
  // before anything reads it: the base only asks the object it still points at.
  if (m_Target && FindObject(m_TargetID) != m_Target) ClearTarget();
  if (m_Threat && FindObject(m_ThreatID) != m_Threat) ClearThreat();
  if (m_ExtraTarget && FindObject(m_ExtraTargetID) != m_ExtraTarget) ClearExtraTarget();
  ObjectAIClass::CheckLinks();
  // Partner and attack object must be live, while the home object need only be active, so a badly
  // damaged home is still kept.
  if (m_Partner && !IsLive(m_Partner)) m_Partner = nullptr;
  if (m_AttackObject && !IsLive(m_AttackObject)) m_AttackObject = nullptr;
  if (m_HomeObject && !m_HomeObject->IsActive()) m_HomeObject = nullptr;
  if (!m_Linked) return;
  ObjectOrdersClass* leader = m_LinkedOrders;
  int keep = leader != nullptr;
  if (keep) {
    const int order = leader->GetOrder();
    // The message serves as a question: an answer of 0 keeps the link. It is put only to a leader
    // that is not already on approach or landing.
    keep = order != AI_ORDER_APPROACH && order != AI_ORDER_LAND && leader->GiveOrder(AI_MSG_RETURNING, -1, 0) == 0;
  }
  if (keep) {
    void* p = nullptr;
    if (m_Linked->GetInterface(OBJECT_KIND_DAMAGE, &p) && p)
      keep = static_cast<ObjectDamageClass*>(p)->GetDamageState() < 3;
    // Cleared so that the pointer from the damage query cannot pass for an info interface. A
    // leader lacking either interface is not dropped for that.
    p = nullptr;
    if (keep && m_Linked->GetInterface(OBJECT_KIND_INFO, &p) && p)
      keep = static_cast<ObjectInfoClass*>(p)->GetState(ACFT_STATE_PILOT_KILLED) == 0;
  }
  // A wingman that lost its leader has no one to follow, so the link and the orders pointer go
  // together and the pilot thinks at the next update.
  if (!keep) {
    m_Linked = nullptr;
    m_LinkedOrders = nullptr;
    ThinkNow();
  }
}

// Puts the timer past the period, so the next Update of an active pilot thinks. It is set rather
// than added to, so repeated calls do not pile up. One second is left over, which brings further
// thinks in the following frames if the period is short.
void AircraftAIClass::ThinkNow() { m_ThinkTimer = m_ThinkPeriod + 1.0f; }

void AircraftAIClass::SetLinkedObject(int id) {
  ObjectAIClass::SetLinkedObject(id);
  if (!m_LinkedOrders) return;
  // The leader learns its wingman; an airborne wingman joins at once.
  m_LinkedOrders->GiveOrder(AI_MSG_PARTNER, 0, reinterpret_cast<intptr_t>(Own()));
  if (Airborne()) EnterState(STATE_FORMATION, nullptr, 0);
}


// ---- the state machine --------------------------------------------------------------------------------

int AircraftAIClass::EnterState(int state, const void* argument, int fallback) {
  // While an entry runs, m_State still holds the state being left. EnterDefault,
  // EnterStallRecovery, SaveResumeState and EnterDestroyed compare against it, so it must not be
  // set before the switch.
  int result = 0;
  switch (state) {
    case STATE_WAYPOINT: result = m_RouteFormation.GotoWaypointAction(argument); break;
    case STATE_FORMATION: result = m_RouteFormation.EnterFormation(argument); break;
    case STATE_RETURN: result = m_RouteFormation.EnterReturn(argument); break;
    case STATE_LOITER: result = m_RouteFormation.EnterLoiter(argument); break;
    case STATE_ESCORT: result = EnterEscort(argument); break;
    case STATE_TAXI: result = m_TakeoffLanding.EnterTaxi(argument); break;
    case STATE_LINE_UP: result = m_TakeoffLanding.EnterLineUp(argument); break;
    case STATE_PARKED: result = m_TakeoffLanding.EnterParked(argument); break;
    case STATE_TAKEOFF_ROLL: result = m_TakeoffLanding.EnterTakeoffRoll(argument); break;
    case STATE_ROTATE: result = m_TakeoffLanding.EnterRotate(argument); break;
    case STATE_APPROACH: result = m_TakeoffLanding.EnterApproach(argument); break;
    case STATE_FINAL: result = m_TakeoffLanding.EnterFinal(argument); break;
    case STATE_LANDING_ROLL: result = m_TakeoffLanding.EnterLandingRoll(argument); break;
    case STATE_CATAPULT: result = m_TakeoffLanding.EnterCatapult(argument); break;
    case STATE_STALL_RECOVERY: result = EnterStallRecovery(argument); break;
    case STATE_CLIMB_OUT: result = m_TakeoffLanding.EnterClimbOut(argument); break;
    case STATE_COLLISION_AVOIDANCE: result = EnterCollisionAvoidance(argument); break;
    case STATE_DESTROYED: result = EnterDestroyed(argument); break;
    case STATE_GUN_ATTACK: result = m_AirCombat.EnterGunAttack(argument); break;
    case STATE_ROCKET_ATTACK: result = m_AirCombat.EnterRocketAttack(argument); break;
    case STATE_REAR_IR_ATTACK:
    case STATE_ALL_ASPECT_IR_ATTACK: result = m_AirCombat.EnterIrAttack(state); break;
    case STATE_RADAR_MISSILE_ATTACK: result = m_AirCombat.EnterRadarMissileAttack(argument); break;
    case STATE_PURSUIT: result = m_AirCombat.EnterPursuit(argument); break;
    case STATE_DOGFIGHT: result = m_AirCombat.EnterDogfight(argument); break;
    case STATE_VERTICAL_REVERSAL: result = m_AirCombat.EnterVerticalReversal(argument); break;
    case STATE_DEFENSIVE_TURN: result = m_AirCombat.EnterDefensiveTurn(argument); break;
    case STATE_BREAK_TURN:
    case STATE_HARD_TURN: result = m_AirCombat.EnterTurn(state, argument); break;
    case STATE_EVADE:
    case STATE_EXTEND:
    case STATE_CLIMB_AWAY: result = m_AirCombat.EnterRunAway(state); break;
    case STATE_MISSILE_EVASION: result = m_AirCombat.EnterMissileEvasion(argument); break;
    case STATE_RADAR_EVASION: result = m_AirCombat.EnterRadarEvasion(argument); break;
    case STATE_ROUTE_BOMBING: result = m_GroundAttack.EnterRouteBombing(argument); break;
    case STATE_LEVEL_BOMBING: result = m_GroundAttack.EnterLevelBombing(argument); break;
    case STATE_DIVE_BOMBING: result = m_GroundAttack.EnterDiveBombing(argument); break;
    case STATE_ROCKET_RUN:
    case STATE_STRAFE_RUN: result = m_GroundAttack.EnterGroundRun(state); break;
    case STATE_MISSILE_RUN:
    case STATE_GUIDED_RUN: result = m_GroundAttack.EnterMissileRun(state); break;
    // States without an entry of their own refuse.
    default: result = 0; break;
  }
  if (result != 0) {
    // An entry answers 0 to refuse, and 2 to accept while leaving m_State as the entry left it.
    // Any other value makes the requested state current.
    if (result != 2) m_State = state;
  } else {
    // Without a fallback a refused entry leaves the old state flying, and the controls below are
    // not touched.
    if (!fallback) return 0;
    // The refused state's argument is handed on, and EnterDefault reads it as a float altitude. A
    // call with fallback must therefore pass null or a pointer to a float. The caller still gets
    // 0, though the state is now straight flight.
    EnterDefault(argument);
    m_State = STATE_STRAIGHT;
  }
  // Controls 12 and 13 keep their values only in the gun attack and the strafe run. Any other
  // state reached here starts with both at 0.
  if (m_State != STATE_GUN_ATTACK && m_State != STATE_STRAFE_RUN) {
    Control(12) = 0.0f;
    Control(13) = 0.0f;
  }
  return result;
}

void AircraftAIClass::StepState() {
  // The fight dives and turns faster than a think period allows for: its states look ahead for
  // the ground every frame (the guard answers at once above 1666.7 m).
  if (((m_State >= STATE_GUN_ATTACK && m_State <= STATE_CLIMB_AWAY) || m_State == STATE_MISSILE_EVASION ||
       m_State == STATE_RADAR_EVASION || m_State == STATE_COLLISION_AVOIDANCE) &&
      m_State != STATE_VERTICAL_REVERSAL)
    CheckGroundClearance();
  // m_State is read after the ground check, so a state change made there is flown in this same
  // frame.
  switch (m_State) {
    case STATE_WAYPOINT: m_RouteFormation.StepWaypoint(); break;
    case STATE_FORMATION: m_RouteFormation.StepFormation(); break;
    case STATE_RETURN: m_RouteFormation.StepReturn(); break;
    case STATE_LOITER: m_RouteFormation.StepLoiter(); break;
    case STATE_ESCORT: StepEscort(); break;
    case STATE_TAXI: m_TakeoffLanding.StepTaxi(); break;
    case STATE_LINE_UP: m_TakeoffLanding.StepLineUp(); break;
    case STATE_PARKED: m_TakeoffLanding.StepParked(); break;
    case STATE_TAKEOFF_ROLL: m_TakeoffLanding.StepTakeoffRoll(); break;
    case STATE_ROTATE: m_TakeoffLanding.StepRotate(); break;
    case STATE_APPROACH: m_TakeoffLanding.StepApproach(); break;
    case STATE_FINAL: m_TakeoffLanding.StepFinal(); break;
    case STATE_LANDING_ROLL: m_TakeoffLanding.StepLandingRoll(); break;
    case STATE_CATAPULT: m_TakeoffLanding.StepCatapult(); break;
    case STATE_STALL_RECOVERY: StepStallRecovery(); break;
    case STATE_CLIMB_OUT: m_TakeoffLanding.StepClimbOut(); break;
    case STATE_COLLISION_AVOIDANCE: StepCollisionAvoidance(); break;
    case STATE_DESTROYED: StepDestroyed(); break;
    case STATE_GUN_ATTACK: m_AirCombat.StepGunAttack(); break;
    case STATE_ROCKET_ATTACK: m_AirCombat.StepRocketAttack(); break;
    case STATE_REAR_IR_ATTACK: m_AirCombat.StepRearIrAttack(); break;
    case STATE_ALL_ASPECT_IR_ATTACK: m_AirCombat.StepAllAspectIrAttack(); break;
    case STATE_RADAR_MISSILE_ATTACK: m_AirCombat.StepRadarMissileAttack(); break;
    case STATE_PURSUIT: m_AirCombat.StepPursuit(0.0f); break;
    case STATE_DOGFIGHT: m_AirCombat.StepDogfight(); break;
    case STATE_VERTICAL_REVERSAL: m_AirCombat.StepVerticalReversal(); break;
    case STATE_DEFENSIVE_TURN: m_AirCombat.StepDefensiveTurn(); break;
    case STATE_BREAK_TURN: m_AirCombat.StepBreakTurn(); break;
    case STATE_HARD_TURN: m_AirCombat.StepHardTurn(); break;
    case STATE_EVADE:
    case STATE_EXTEND:
    case STATE_CLIMB_AWAY: m_AirCombat.StepRunAway(); break;
    case STATE_MISSILE_EVASION: m_AirCombat.StepMissileEvasion(); break;
    case STATE_RADAR_EVASION: m_AirCombat.StepRadarEvasion(); break;
    case STATE_ROUTE_BOMBING: m_GroundAttack.StepRouteBombing(); break;
    case STATE_LEVEL_BOMBING: m_GroundAttack.StepLevelBombing(); break;
    case STATE_DIVE_BOMBING: m_GroundAttack.StepDiveBombing(); break;
    case STATE_ROCKET_RUN:
    case STATE_STRAFE_RUN: m_GroundAttack.StepGroundRun(m_State); break;
    case STATE_MISSILE_RUN:
    case STATE_GUIDED_RUN: m_GroundAttack.StepMissileRun(m_State); break;
    // Straight flight has no case of its own and is flown here, together with any state not listed
    // above.
    default: m_RouteFormation.StepStraight(); break;
  }
  FinishStep();
}

int AircraftAIClass::EnterDefault(const void* argument) {
  // The settings are made only when coming from another state. Entering again while already
  // straight changes nothing but the altitude, and that only if one is given.
  if (m_State != STATE_STRAIGHT) {
    SetClimbToSafeAltitude();
    m_GoalSpeed = m_FC->GetCruiseSpeed() * TasFactor();
    m_MaxPitch = m_AIData->maxPitchForAltitude;
    m_MaxRoll = m_AIData->maxRollForHeading;
    m_Flags = (m_Flags | AI_STEER) & ~AI_ENGAGED;
    m_StepDone = 0;
    m_ThrottleFactor = m_FC->GetMaxNormalThrottle();
  }
  // Comes after the climb to a safe altitude is set, so a given altitude replaces that goal.
  if (argument) m_GoalAltitude = *static_cast<const float*>(argument);
  return 1;
}

int AircraftAIClass::EnterStallRecovery(const void*) {
  // The timer restarts only on a fresh entry. Entering again during a recovery must not push back
  // the 30 s limit in StepStallRecovery.
  if (m_State != STATE_STALL_RECOVERY) m_TargetTimer = 0.0f;
  // The goal pitch is 10 degrees nose down.
  m_GoalPitch = -0.17453292f;
  m_GoalSpeed = m_FC->GetMaxSpeedSL() * TasFactor();
  m_MaxPitch = m_AIData->maxPitchForAltitude;
  m_MaxRoll = m_AIData->maxRollForHeading;
  m_Flags |= AI_STEER;
  m_ThrottleFactor = 0.0f;
  // Must run while m_State is still the state being left, as that is what StepStallRecovery goes
  // back to.
  SaveResumeState();
  m_StepDone = 1;
  return 1;
}

// Wings level, the nose pushed to the recovery pitch, until the wing flies again and the speed
// is back; a pilot who has not recovered after 30 s gives up.
void AircraftAIClass::StepStallRecovery() {
  SetRoll(-Roll());
  Control(2) = 0.0f;
  const float below = m_GoalPitch - Pitch();
  // The push is ten times stronger than the pull. At 5 degrees nose up the error is -15 and is
  // passed as -150; at 20 degrees nose down it is +10 and stays +10, so the nose comes up gently.
  SetPitch(below < 0.0f ? below * 10.0f : below);
  SetSpeed(m_GoalSpeed - Speed(), 0);
  m_PitchCorrection = 0.0f;
  // Both must hold: no stall left, and speed at least 2 percent over the stall speed corrected by
  // the airspeed factor. A stall speed of 60 with a factor of 1.1 asks for about 67.3.
  if (m_Air->stallValue <= 0.0f && Speed() >= 1.02f * m_FC->GetStallSpeed() * TasFactor()) {
    // The entry closed the throttle; the state resumed flies with the normal limit again, not at
    // idle until the next think.
    m_ThrottleFactor = 1.0f;
    EnterState(m_ResumeState, nullptr, 1);
    return;
  }
  m_TargetTimer += FrameTime();
  // The flag is part of the test, so giving up happens once and does not force a think in every
  // later frame.
  if (m_TargetTimer > 30.0f && !(m_Air->flags & FLIGHT_PILOT_KILLED)) {
    m_Air->flags |= FLIGHT_PILOT_KILLED;
    ThinkNow();
  }
}

int AircraftAIClass::EnterCollisionAvoidance(const void*) {
  SaveResumeState();
  m_Flags |= AI_STEER;
  m_ThrottleFactor = m_FC->GetMaxNormalThrottle();
  m_GoalSpeed = m_FC->GetCornerSpeed() * TasFactor();
  return 1;
}

void AircraftAIClass::SaveResumeState() {
  bool givenUp = false;
  // Only a computer pilot with an air target it was not ordered to engage may give the target up
  // here. The player keeps his.
  if (!IsPlayer() && !(m_Flags & AI_ENGAGE_ORDERED) && m_Target && g_ObjWorld.flags.air &&
      (m_Target->GetFlags() & g_ObjWorld.flags.air)) {
    // Skill 0 always gives up, skill 1 keeps the target with a 25 percent chance, skill 2 with 50,
    // and higher levels keep it. At any level, being refused by MayEngage ends it.
    if (m_Skill == 0 || (m_Skill <= 2 && !rndPercentChance(25 * m_Skill)) || !MayEngage(m_TargetID)) {
      m_Radar.SetMode(0);
      SetTarget(-1);
      ClearThreat();
      m_Flags &= ~AI_ENGAGED;
      givenUp = true;
    }
  }
  // Leaving one of these states for another keeps the resume state saved earlier. Otherwise a
  // stall during an avoidance would come back to the avoidance and lose the original task.
  if (m_State >= STATE_STALL_RECOVERY && m_State <= STATE_COLLISION_AVOIDANCE) return;
  if (m_State >= 7 && m_State <= 27) {
    if (givenUp || !m_Target) {
      // With no target left the old fight cannot be resumed. The pilot escorts if its attack
      // object or leader is a live air target and its own damage state is 2 or less, otherwise it
      // flies straight.
      m_ResumeState = (m_Owner->damageState > 2 || !(IsLiveAirTarget(m_AttackObject) || IsLiveAirTarget(m_Linked)))
                          ? STATE_STRAIGHT
                          : STATE_ESCORT;
    } else {
      // A defensive turn is resumed as a break turn; the other states in this range are resumed as
      // they were.
      m_ResumeState = m_State == STATE_DEFENSIVE_TURN ? STATE_BREAK_TURN : m_State;
    }
    return;
  }
  m_ResumeState = m_State;
}

// ---- route index -----------------------------------------------------------------------------------------

int AircraftAIClass::WaypointCount() { return m_CommanderOrders ? m_CommanderOrders->GetWaypointCount() : 0; }

MissionWaypointClass* AircraftAIClass::Waypoint(int index) {
  // Any index outside the route gives null, so callers may ask for the one before the first or
  // after the last without a test of their own.
  if (!m_CommanderOrders || index < 0 || index >= WaypointCount()) return nullptr;
  void* record = nullptr;
  m_CommanderOrders->GetWaypoint(index, &record);
  return static_cast<MissionWaypointClass*>(record);
}

int AircraftAIClass::GetWaypointKind(int index) {
  MissionWaypointClass* w = Waypoint(index);
  return w ? w->m_Type : -1;
}

void AircraftAIClass::FetchWaypoints() {
  if (m_CommanderOrders) m_WaypointIndex = m_CommanderOrders->GetCurrentWaypoint();
  // At index 0 this asks for -1 and gets null, so the first waypoint has no previous one. Without
  // a commander the index stays as it was and both pointers become null.
  m_PrevWaypoint = Waypoint(m_WaypointIndex - 1);
  m_Waypoint = Waypoint(m_WaypointIndex);
}

void AircraftAIClass::SetCurrentWaypoint(int index) {
  if (m_CommanderOrders) {
    // With a commander an index outside the route is ignored and the old one stays. Without one
    // there is no route to check against, so the index is taken as given.
    if (index < 0 || index >= WaypointCount()) return;
    m_CommanderOrders->SetCurrentWaypoint(index);
  }
  m_WaypointIndex = index;
  m_LocalWaypoint = index;
}

void AircraftAIClass::AdvanceWaypoint() {
  // A linked wingman does not advance the route; that is left to a pilot without a leader.
  if (m_Linked || !m_CommanderOrders) return;
  const int count = WaypointCount();
  // Stops at the last waypoint. An empty route stops here too, since -1 is not below -1.
  if (m_WaypointIndex >= count - 1) return;
  // From -1, before the route has begun, the first waypoint is taken without a position test.
  // After that the current one must have been reached.
  if (m_WaypointIndex != -1 && !m_CommanderOrders->IsAtWaypoint(m_WaypointIndex, &m_Owner->body->position)) return;
  // The player counts from 1 and is told the next waypoint: on reaching index 2 the next is index
  // 3, shown as 4.
  if (IsPlayer()) tellNumber(1, m_WaypointIndex + 2);
  SetWaypointIndexAnnounced(m_WaypointIndex + 1);
}

void AircraftAIClass::SetWaypointIndexAnnounced(int index) {
  if (m_State == STATE_DESTROYED) return;
  const int old = m_WaypointIndex;
  SetCurrentWaypoint(index);
  // Compared after the call because SetCurrentWaypoint may refuse the index. Only a real change
  // from a valid waypoint is told, again counted from 1.
  if (IsPlayer() && old >= 0 && m_WaypointIndex != old) tellNumber(2, m_WaypointIndex + 1);
}

// The flight answers its mission type from its orders' first slot; an order 1 would add to its
// start time.
int AircraftAIClass::GetFlightMissionType() { return m_CommanderOrders ? m_CommanderOrders->OrdersReserved1() : -1; }

void AircraftAIClass::ResumeAfterTakeoff() {
  m_Flags |= AI_STEER;
  m_Air->flags |= FLIGHT_AIRBORNE;
  m_FlightPhase = FLIGHT_PHASE_AIRBORNE;
  BeginOrder(AI_ORDER_ROUTE, 0);
  // A leader still at the start of the route goes on to waypoint 1 before the waypoint state is
  // entered. On a route with a single waypoint the call is refused and the index stays.
  if (!m_Linked && m_CommanderOrders && m_CommanderOrders->GetCurrentWaypoint() <= 0) SetCurrentWaypoint(1);
  EnterState(STATE_WAYPOINT, nullptr, 0);
  BaseObjectClass* own = Own();
  TellFlight(FLIGHT_CMD_AIRBORNE, own ? own->GetID() : -1);
  if (!IsPlayer()) Command(ORDER_GEAR_UP);
  if (m_HomeObject && m_ParkingId >= 0) {
    // The deck gets the address of this local, which is good only for the length of the call. Home
    // object and parking id are cleared afterwards because the release needs both.
    int catapult = m_ParkingId;
    if (ObjectOrdersClass* deck = OrdersOf(m_HomeObject))
      deck->GiveOrder(SHIP_CMD_RELEASE_CATAPULT, own ? own->GetID() : -1, reinterpret_cast<intptr_t>(&catapult));
  }
  m_HomeObject = nullptr;
  m_ParkingId = -1;
}

// Level 0 gives 60 percent of x, and each level adds 7.5: 100 becomes 75 at level 2 and 90 at
// level 4.
float AircraftAIClass::SkillScaled(float x) const { return (60.0f + 7.5f * m_Skill) * x * 0.01f; }

int AircraftAIClass::Sleep() {
  // The player's aircraft refuses to sleep and answers 0. Others answer 1, even when no sleep flag
  // is defined to set.
  if (IsPlayer()) return 0;
  BaseObjectClass* own = Own();
  if (own && g_ObjWorld.flags.asleep) own->SetFlags(own->GetFlags() | g_ObjWorld.flags.asleep);
  return 1;
}

// A wrapped angle, for the states.
float aiWrap(float a) { return mathWrapAnglePi(a); }

// ---- collision avoidance and the fall --------------------------------------------------------------------------

void AircraftAIClass::StepCollisionAvoidance() {
  BaseObjectClass* other = FindObject(m_NearestId);
  const RigidBodyClass& b = *m_Owner->body;
  if (other && other->IsActive()) {
    PositionClass op{0, 0, 0};
    VectorClass ov{0, 0, 0};
    if (ObjectMotionClass* motion = MotionOf(other)) {
      motion->GetPosition(&op);
      motion->GetVelocity(&ov);
    }
    // As far as the guard looked: at the speed the two close at, not the own speed alone
    // (that let the state end at once for an aircraft met head-on).
    const VectorClass rv{ov.x - b.velocity.x, ov.y - b.velocity.y, ov.z - b.velocity.z};
    // Two aircraft meeting head-on at 200 m/s each close at 400 m/s. With a think period of up to
    // 2 s the factor is 4, so the avoidance holds within 1600 m.
    const float c = std::max(Speed(), rv.Length()) * (std::max(m_ThinkPeriod, 2.0f) + 2.0f);
    const double dx = op.x - b.position.x, dy = op.y - b.position.y, dz = op.z - b.position.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    // Positive while the other object lies ahead of the own velocity. Once it is abeam or behind,
    // the avoidance ends even if it is still close.
    const double ahead = dx * b.velocity.x + dy * b.velocity.y + dz * b.velocity.z;
    if (double(c) * c > d2 && ahead > 0.0) {
      // Moves away vertically: down if the other is higher, otherwise up, which includes the same
      // height. The demand is half the look-ahead distance, 800 m for 1600.
      SetAltitude(dz > 0.0 ? -c * 0.5f : c * 0.5f, 0.0f);
      VectorClass body;
      b.WorldToBodyVector(body, {static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)});
      // Banks 60 degrees away from the other object, whose side is read from its x offset in the
      // own body axes.
      const float bank = body.x > 0.0f ? -1.0471976f : 1.0471976f;
      SetRoll(bank - Roll());
      float otherSpeed = 0.0f;
      void* p = nullptr;
      if (other->GetInterface(OBJECT_KIND_INFO, &p) && p) otherSpeed = static_cast<ObjectInfoClass*>(p)->GetSpeed();
      // The goal is the lower of the own goal speed and the other's speed, so the pilot does not
      // speed up past it.
      SetSpeed(std::min(m_GoalSpeed, otherSpeed) - Speed(), 0);
      SetRudder();
      return;
    }
  }
  SetSpeed(0.0f, 0);
  SetAltitude(0.0f, 0.0f);
  SetRoll(-Roll());
  SetRudder();
  // Resuming the avoidance itself would never leave it, so that case becomes straight flight. The
  // neutral demands above come first, so the next state does not inherit the bank.
  const int resume = m_ResumeState == STATE_COLLISION_AVOIDANCE ? STATE_STRAIGHT : m_ResumeState;
  EnterState(resume, nullptr, 1);
}

int AircraftAIClass::EnterDestroyed(const void*) {
  // The player keeps his radar mode and target; only a computer pilot lets go of them.
  if (!IsPlayer()) {
    m_Radar.SetMode(0);
    ClearTarget();
  }
  m_Flags &= ~AI_STEER;
  // Opens both limits to 90 degrees, so the normal limits on pitch and roll do not hold back the
  // fall.
  m_MaxPitch = m_MaxRoll = 1.5707964f;
  m_StepDone = 1;
  // A second entry stops here. Drawing again would change the turn in the middle of the fall.
  if (m_State == STATE_DESTROYED) return 1;
  m_TurnAngle = objRandomFloat(1.0f) + 0.5f;
  // The sign is set against the present yaw acceleration, and the goal pitch on the next line is
  // 30 degrees nose down.
  if (m_Owner->body->angularAcceleration.y > 0.0f) m_TurnAngle = -m_TurnAngle;
  m_GoalPitch = -0.5235988f;
  return 1;
}

void AircraftAIClass::StepDestroyed() {
  // Here m_TurnAngle is not an angle but a fixed control value, drawn on entry and held every
  // frame, while the pitch is steered towards the goal and control 3 is kept at 0.
  Control(1) = m_TurnAngle;
  SetPitch(m_GoalPitch - Pitch());
  Control(3) = 0.0f;
}
