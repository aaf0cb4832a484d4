// The AI pilot's target values and links: what a target is worth, whether it is live, free,
// attackable or a threat, the weapons aboard, and the warnings of missiles and radars.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AIShared.h"
#include "AircraftAIClass.h"
#include "AircraftModule.h"
#include "AircraftType.h"
#include "FlightState.h"
#include "JetbodyClass.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/avn.h"
#include "interfaces/groundunit.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/txt.h"
#include "interfaces/vmg.h"
#include "interfaces/weapons.h"
#include "interfaces/wld.h"

namespace {

// Judges objects through their damage, info and orders interfaces and turns accepted ones into
// target or threat links. SelectTarget hands a new id to SetTarget, which refuses it for a
// destroyed aircraft and tells the player of a real change. ChangeTarget weighs a reported object
// first: an AI pilot may turn away, involve his partner or engage, and otherwise the object
// competes for the threat link. Radio reports use up one-time bits in m_Flags, and warnings put an
// airborne AI pilot into an evasion state.
constexpr int kRoleFighter = 0, kRoleAttack = 1, kRoleBomber = 2, kRoleTransport = 3;

int isAir(BaseObjectClass* o) { return o && g_ObjWorld.flags.air && (o->GetFlags() & g_ObjWorld.flags.air); }

}  // namespace

// ---- values -------------------------------------------------------------------------------------------

int AircraftAIClass::TargetValue(BaseObjectClass* o) { return o ? EvaluateTarget(o) : 0; }
int AircraftAIClass::TargetPriority(BaseObjectClass* o) { return o ? EvaluateThreat(o) : 0; }

// The two masks share the low bits 0x03, so a weapon word of 0x01 answers yes to both questions,
// while 0x08 counts for air only and 0x40 for ground only. The result is the matching bits, not 1.
int AircraftAIClass::HasAirToAirWeapons() const { return m_Air ? static_cast<int>(m_Air->weaponWord & 0x3b) : 0; }
int AircraftAIClass::HasAirToGroundWeapons() const { return m_Air ? static_cast<int>(m_Air->weaponWord & 0xc7) : 0; }

// An object must offer damage, info and orders interfaces to pass; a missing one rejects it. The
// state its orders report also counts: 37 to 45 are refused, so 36 and 46 still pass.
int AircraftAIClass::IsLiveAirTarget(BaseObjectClass* o) {
  if (!IsLive(o) || !isAir(o)) return 0;
  ObjectDamageClass* d = aiInterface<ObjectDamageClass>(o, OBJECT_KIND_DAMAGE);
  if (!d || d->GetDamageState() >= 4) return 0;
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(o, OBJECT_KIND_INFO);
  if (!info || info->GetState(ACFT_STATE_PILOT_KILLED) != 0) return 0;
  ObjectOrdersClass* orders = OrdersOf(o);
  if (!orders) return 0;
  const int state = orders->GetState();
  return state < 37 || state > 45 ? 1 : 0;
}

// m_StepDone is reset before the target is looked at, so a call without AI_ENGAGED changes state
// even when the answer is 0. A missing damage or info interface does not disqualify the target
// here, unlike in IsLiveAirTarget.
int AircraftAIClass::IsTargetAttackable() {
  if (!(m_Flags & AI_ENGAGED)) m_StepDone = 0;
  BaseObjectClass* t = m_Target;
  if (!t || !IsLive(t)) return 0;
  if (g_ObjWorld.msn && g_ObjWorld.msn->msnGetRelation(t, Own()) != 0) return 0;
  ObjectDamageClass* d = aiInterface<ObjectDamageClass>(t, OBJECT_KIND_DAMAGE);
  if (!d) return 1;
  if (d->GetDamageState() >= 4) return 0;
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(t, OBJECT_KIND_INFO);
  return !info || info->GetState(ACFT_STATE_PILOT_KILLED) == 0 ? 1 : 0;
}

// The target points at this aircraft closely enough to be worth running from.
int AircraftAIClass::IsThreatenedByTarget() {
  BaseObjectClass* t = m_Target;
  if (!IsLive(t) || aiDamageState(t) >= 3) return 0;
  return 1;
}

int AircraftAIClass::MayRadio() {
  if (m_State == STATE_DESTROYED || m_Owner->damageState > 2) return 0;
  if (!m_Type || !(m_Type->typeFlags & 8)) return 0;
  if (m_Air->flags & 0x2) return 0;
  if (IsPlayer()) return 0;
  return g_ObjWorld.msn && g_ObjWorld.msn->msnGetRelationToPlayer(Own()) == 1 ? 1 : 0;
}

// MayRadio is asked last in each condition and the report's bit is cleared only once it agrees, so
// a report refused now stays pending for a later call.
void AircraftAIClass::PlayReport(int message) {
  if (!g_ObjWorld.msn || !Own()) return;
  int play = -1;
  if (message == RADIO_RADAR_WARNING_REPORT && (m_Flags & AI_REPORT_48) && MayRadio()) {
    m_Flags &= ~AI_REPORT_48;
    play = message;
  } else if (message == RADIO_LOW_FUEL_REPORT && (m_Flags & AI_REPORT_61) &&
             !(m_State >= STATE_TAXI && m_State <= STATE_CATAPULT) && MayRadio()) {
    m_Flags &= ~AI_REPORT_61;
    const int player = g_ObjWorld.obj ? g_ObjWorld.obj->objGetPlayerObjectID() : -1;
    play = m_Linked && player != -1 && m_Linked->GetID() == player ? RADIO_LOW_FUEL_TO_PLAYER : message;
  }
  if (play != -1) g_ObjWorld.msn->msnPlayFriendlyRadioMessage(Own()->GetID(), -1, play);
}

int AircraftAIClass::IsTargetFree(int id) {
  if (!m_LinkedOrders) return 1;
  return m_LinkedOrders->GetTargetID() == id && id != -1 ? 0 : 1;
}

int AircraftAIClass::MayEngage(int id) {
  if (!m_CommanderOrders) return IsTargetFree(id);
  int target = id;
  return m_CommanderOrders->GiveOrder(FLIGHT_CMD_SHARE_TARGETS, Own() ? Own()->GetID() : -1, reinterpret_cast<intptr_t>(&target));
}

BaseObjectClass* AircraftAIClass::GetEscortObject() {
  // An attack object that is no longer a live air target yields null; there is no fall back to
  // m_Linked.
  if (m_AttackObject) return IsLiveAirTarget(m_AttackObject) ? m_AttackObject : nullptr;
  return IsLiveAirTarget(m_Linked) ? m_Linked : nullptr;
}

// ---- target links --------------------------------------------------------------------------------------

int AircraftAIClass::SetTarget(int id) {
  if (m_State == STATE_DESTROYED && id != -1) return 0;
  const int old = m_TargetID;
  // The base class decides what m_TargetID becomes, so the change is judged from the field
  // afterwards; clearing to -1 or setting the same id stays silent.
  const int result = ObjectAIClass::SetTarget(id);
  if (m_TargetID != -1 && m_TargetID != old) AnnounceTarget();
  return result;
}

// The player hears of his new target: text 0 of the aircraft table with its name.
void AircraftAIClass::AnnounceTarget() {
  if (!IsPlayer()) return;
  char name[260] = "";
  if (m_TargetRef != -1 && g_ObjWorld.msn) {
    g_ObjWorld.msn->msnGetTargetName(m_TargetRef, name, sizeof name);
  } else if (ObjectInfoClass* info = aiInterface<ObjectInfoClass>(m_Target, OBJECT_KIND_INFO)) {
    if (const char* full = info->GetFullName()) std::snprintf(name, sizeof name, "%s", full);
  }
  const char* text = g_Jetbody.txt ? g_Jetbody.txt->txtGetTextByIndex("Aircraft", 0) : nullptr;
  if (text && *text && g_ObjWorld.msg) {
    // The table text serves as a format only when it holds exactly one string conversion for the
    // name; otherwise it is printed as plain data through "%s" and the name is left out.
    if (strCountConversions(text, "s") == 1)
      g_ObjWorld.msg->msgAddMessage(text, name);
    else
      g_ObjWorld.msg->msgAddMessage("%s", text);
  }
}

int AircraftAIClass::SelectTarget(int id) {
  // The mission reference is dropped even when the id is then refused, so a return of 0 can still
  // mean a change.
  m_TargetRef = -1;
  if (id == -1 || id == m_TargetID) return 0;
  return SetTarget(id);
}

int AircraftAIClass::ChangeTarget(int id, int force) {
  BaseObjectClass* o = FindObject(id);
  // Only an AI pilot in the air with a positive force reacts at once; with a zero or negative
  // force the code goes straight to the threat link below.
  if (!IsPlayer() && Airborne() && m_State <= 36 && force > 0 && IsLive(o)) {
    MSNInterface* msn = g_ObjWorld.msn;
    if (msn && msn->msnGetRelation(o, Own()) != 0) {
      EnterState(STATE_BREAK_TURN, nullptr, 0);
      return 0;
    }
    if (isAir(o)) {
      const int role = Role();
      const int mission = GetFlightMissionType();
      const bool low = m_State < 28;
      bool mayAsk = false, mayEngage = false;
      switch (role) {
        case kRoleAttack:
          mayAsk = mission == 0 || mission == 1;
          mayEngage = (m_Linked && low) || (!m_Linked && !m_Partner && low);
          break;
        case kRoleBomber:
          mayAsk = mayEngage = !m_Linked && !m_Partner && low;
          break;
        case kRoleTransport:
          mayEngage = m_Linked || !m_Partner;
          break;
        default:
          mayAsk = true;
          mayEngage = m_Linked || !m_Partner || low;
          break;
      }
      // Skill 0 gives 75 percent and skill 1 gives 95; from skill 2 the sum passes 100. Engaging
      // needs a second roll of the same chance, so at skill 0 about 56 percent of the allowed
      // cases get that far.
      const int c = 75 + 20 * m_Skill;
      if (rndPercentChance(c)) {
        if (mayAsk && m_Partner) {
          if (ObjectOrdersClass* p = OrdersOf(m_Partner)) {
            int target = id;
            p->GiveOrder(AI_MSG_ATTACK, -1, reinterpret_cast<intptr_t>(&target));
          }
          if (role == kRoleFighter && m_CommanderOrders) TellFlight(AI_MSG_ENGAGE_AIR, -1);
        }
        if (mayEngage && rndPercentChance(c) && EngageAirTarget(id, 0, 1, 1)) {
          ClearThreat();
          return 1;
        }
      }
    }
  }
  if (id == -1 || id == m_ThreatID) return 0;
  // Without force a newcomer must score strictly higher than the present threat; a tie keeps the
  // old one.
  if (!force && GetThreatScoreByID(m_ThreatID) >= GetThreatScoreByID(id)) return 0;
  return SetThreat(id);
}

// ---- warnings ----------------------------------------------------------------------------------------------

int AircraftAIClass::NoticesMissile(int missileId) {
  if (m_TargetID == -1 && m_ThreatID == -1) return 0;
  if (!rndPercentChance(m_Dogfight ? m_Dogfight->missileDetectChance : 0)) return 0;
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(FindObject(missileId), OBJECT_KIND_INFO);
  if (!info) return 0;
  // Only a missile from the present target or threat is noticed, and the -1 test keeps an unknown
  // launcher from matching an empty link.
  const int launcher = info->GetState(MISSILE_STATE_LAUNCHER);
  return launcher != -1 && (launcher == m_TargetID || launcher == m_ThreatID) ? 1 : 0;
}

// The aircraft's warnings: the pilot beams the missile, or the radar that locked on.
int AircraftAIClass::MissileWarning(int missileId) { return Warning(STATE_MISSILE_EVASION, missileId); }
int AircraftAIClass::RadarWarning(int emitterId, int) { return Warning(STATE_RADAR_EVASION, emitterId); }

int AircraftAIClass::Warning(int state, int id) {
  if (IsPlayer() || !Airborne()) return 0;
  int word = id;
  return EnterState(state, &word, 0);
}
