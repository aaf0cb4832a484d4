/*
 * Runs a ground unit's decisions: the mode it is in, the target it holds and what its weapon
 * system is told to fire at. CheckLinks turns stored ids back into pointers, Think copies a mode
 * from the linked object or the commander, and that mode's routine picks a task. SetTask carries
 * the task out and records it in m_State, falling back to Stop when the task fails. While
 * m_Engaging is set, Think leaves the modes alone and only repeats the current task.
 */
#include "LandunitAI.h"

#include "DetectSystem.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "Turret.h"
#include "UnitObject.h"

namespace {

// An id of -1 means no object. That and an absent object interface both give null, so callers need
// a single test.
BaseObjectClass* objectOf(int id) { return id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr; }

}  // namespace

void LandunitAIClass::Init(ObjectStateBlock* owner, BaseObjectClass* commander) {
  ObjectAIClass::Init(owner, commander);
  UnitObjectClass* unit = unitOf(owner);
  // Without a unit the link stays null, and Detect and Weapon then return null; this is why their
  // results are tested before use.
  m_UnitLink = unit ? unit->Link() : nullptr;
  m_Engaging = 0;
  m_LinkedID = -1;
  m_CommanderID = commander ? commander->GetID() : -1;
}

DetectSystemClass* LandunitAIClass::Detect() const { return m_UnitLink ? m_UnitLink->detect : nullptr; }
WeaponSystemClass* LandunitAIClass::Weapon() const { return m_UnitLink ? m_UnitLink->weapon : nullptr; }

void LandunitAIClass::SetLinkedObject(int id) {
  ObjectAIClass::SetLinkedObject(id);
  // The id follows what the base class accepted: if m_Linked is null after its call, -1 is kept
  // and CheckLinks has nothing to look up.
  m_LinkedID = m_Linked ? id : -1;
}

// Objects are deleted in the pass that finds them finished: the links are held by id and
// looked up again before they are used.
void LandunitAIClass::CheckLinks() {
  m_Commander = objectOf(m_CommanderID);
  // A link that is gone or inactive loses its id as well as its pointers, so a later pass does not
  // look it up again. A live one has its orders pointer fetched afresh.
  if (!m_Commander || !m_Commander->IsActive()) {
    m_Commander = nullptr;
    m_CommanderOrders = nullptr;
    m_CommanderID = -1;
  } else {
    m_CommanderOrders = OrdersOf(m_Commander);
  }
  m_Linked = objectOf(m_LinkedID);
  if (!m_Linked || !m_Linked->IsActive()) {
    m_Linked = nullptr;
    m_LinkedOrders = nullptr;
    m_LinkedID = -1;
  } else {
    m_LinkedOrders = OrdersOf(m_Linked);
  }
  m_Target = objectOf(m_TargetID);
  // Targets are judged by unitIsAlive, links by IsActive. m_Engaging is not touched here;
  // EngageStep or the next Think ends the engagement once m_Target is null.
  if (!unitIsAlive(m_Target)) ClearTarget();
  m_Threat = objectOf(m_ThreatID);
  if (!unitIsAlive(m_Threat)) ClearThreat();
  m_ExtraTarget = objectOf(m_ExtraTargetID);
  if (!unitIsAlive(m_ExtraTarget)) ClearExtraTarget();
}

int LandunitAIClass::GiveOrder(int mode, int parameter) { return SetMode(mode, parameter); }

// ---- modes ----------------------------------------------------------------------------------------------

int LandunitAIClass::SetMode(int mode, int parameter) {
  // A mode already held is not entered again, even with a different parameter.
  if (mode == m_Order || mode < 0 || mode > 6) return 0;
  int ok = 0;
  switch (mode) {
    case 0: ok = EnterMode0(); break;
    case 2: ok = EnterMode2(parameter); break;
    case 4: ok = EnterMode4(parameter); break;
    case 6: ok = EnterMode6(parameter); break;
    default: ok = EnterMode1(); break;  // 1, 3 and 5
  }
  // The mode is recorded only when its enter method succeeds. After a refusal m_Order still
  // differs from the wanted mode, so Think asks again next period.
  if (ok) {
    m_Order = mode;
    m_Parameter = parameter;
  }
  return ok;
}

int LandunitAIClass::EnterMode0() {
  if (DetectSystemClass* d = Detect()) d->SetMode(DETECT_VISUAL);
  ClearExtraTarget();
  return 1;
}

int LandunitAIClass::EnterVisualMode() {
  if (DetectSystemClass* d = Detect()) d->SetMode(DETECT_VISUAL);
  return 1;
}

int LandunitAIClass::EnterMode1() {
  if (DetectSystemClass* d = Detect()) d->SetMode(DETECT_TRACK);
  if (WeaponSystemClass* w = Weapon()) w->SetWeaponsFree(1);
  return 1;
}

int LandunitAIClass::EnterMode2(int targetId) {
  if (DetectSystemClass* d = Detect()) d->SetMode(DETECT_TRACK);
  if (WeaponSystemClass* w = Weapon()) w->SetWeaponsFree(1);
  // Detection and weapons are already set when a missing target makes this mode fail. Mode 4
  // accepts -1 and is entered without a reference object.
  if (targetId == -1) return 0;
  SetExtraTarget(targetId);
  return 1;
}

int LandunitAIClass::EnterMode4(int targetId) {
  if (targetId != -1) SetExtraTarget(targetId);
  if (DetectSystemClass* d = Detect()) d->SetMode(DETECT_TRACK);
  if (WeaponSystemClass* w = Weapon()) w->SetWeaponsFree(1);
  return 1;
}

int LandunitAIClass::EnterMode6(int targetId) {
  // With a target, detection and weapons stay as the previous mode left them. Without one they are
  // set here, but the result 0 keeps the old m_Order.
  if (targetId != -1) {
    SetExtraTarget(targetId);
    return 1;
  }
  if (DetectSystemClass* d = Detect()) d->SetMode(DETECT_VISUAL);
  if (WeaponSystemClass* w = Weapon()) w->SetWeaponsFree(1);
  return 0;
}

// ---- think -------------------------------------------------------------------------------------------------

void LandunitAIClass::Think() {
  // If the repeated task fails, SetTask calls Stop, which clears m_Engaging, and the modes take
  // over again from the next period.
  if (m_Engaging) {
    // Re-checks the target every period and gives the weapon system its next burst.
    SetTask(m_State, m_TargetID);
    return;
  }
  m_Engaging = 0;
  // The linked object's orders come before the commander's. With neither, the unit falls to mode 5
  // without a target.
  int wanted = 5, parameter = -1;
  if (m_LinkedOrders) {
    wanted = m_LinkedOrders->GetOrder();
    parameter = m_LinkedOrders->GetParameter();
  } else if (m_CommanderOrders) {
    wanted = m_CommanderOrders->GetOrder();
    parameter = m_CommanderOrders->GetParameter();
  }
  if (wanted != m_Order) SetMode(wanted, parameter);
  if (DetectSystemClass* d = Detect()) d->VisualSearch(m_ThinkPeriod);
  // The switch uses m_Order, not the wanted mode, so after a refused change the old mode's routine
  // keeps running. Mode 0 shares the default branch with mode 5.
  switch (m_Order) {
    case 1:
    case 3: ThinkMode1(); break;
    case 2: ThinkMode2(); break;
    case 4: ThinkMode4(); break;
    case 6: ThinkMode6(); break;
    default: ThinkMode5(); break;
  }
}

// The first roll decides whether the unit reacts to its threat, the second whether it engages or
// cancels. The result is 1 even if the engagement fails, so the caller seeks no other target this
// period.
int LandunitAIClass::ApplyAssignedTarget() {
  if (!m_Threat) return 0;
  if (!RollChance(GetThreatChance(m_ThreatID), 0)) return 0;
  if (RollChance(GetAttackChance(m_ThreatID), 0))
    SetTask(TASK_ENGAGE, m_ThreatID);
  else
    SetTask(TASK_CANCEL_6, m_ThreatID);
  return 1;
}

int LandunitAIClass::EngageDetectedTarget(int radarCondition) {
  DetectSystemClass* d = Detect();
  BaseObjectClass* t = d ? d->Target() : nullptr;
  // A detected target counts only while a gun or a missile is available. With radarCondition set,
  // the radar must also be past its searching state.
  if (!t || !(m_StateFlags & (UNIT_AI_GUN_AVAILABLE | UNIT_AI_MISSILE_AVAILABLE))) return 0;
  if (radarCondition && d->radarState <= RADAR_SEARCHING) return 0;
  SetTask(TASK_ENGAGE, t->GetID());
  return 1;
}

// Both tasks end in Stop unless a derived class overrides them; here they differ only in the
// m_State they leave.
void LandunitAIClass::GoIdle() { SetTask(m_Linked ? TASK_FORMATION : TASK_ROUTE, -1); }

int LandunitAIClass::ThinkRadarFirst() {
  if (ApplyAssignedTarget()) return 1;
  if (EngageDetectedTarget(1)) return 1;
  GoIdle();
  return 0;
}

void LandunitAIClass::ThinkMode1() {
  if (ApplyAssignedTarget() || EngageDetectedTarget(0)) return;
  GoIdle();
}

void LandunitAIClass::ThinkMode2() {
  if (ApplyAssignedTarget()) return;
  DetectSystemClass* d = Detect();
  // The reference object is preferred, but only while it is also the detection system's current
  // target; otherwise whatever is detected will do.
  if (m_ExtraTarget && d && d->target.id == m_ExtraTargetID) {
    SetTask(TASK_ENGAGE, m_ExtraTargetID);
    return;
  }
  if (EngageDetectedTarget(0)) return;
  // SetTask has no case for TASK_STOP, so this takes its failure path: Stop runs and m_State
  // becomes TASK_NONE.
  SetTask(TASK_STOP, -1);
}

void LandunitAIClass::ThinkMode4() {
  if (ApplyAssignedTarget()) return;
  ObjectOrdersClass* orders = m_ExtraTarget ? OrdersOf(m_ExtraTarget) : nullptr;
  if (!orders) return;
  // The unit supports its reference object by engaging that object's threat, rolled on that
  // object's score for it. When nothing qualifies, the current task stays.
  int assigned = orders->GetThreatID();
  if (assigned == -1 || !objectOf(assigned)) return;
  if (RollChance(orders->GetThreatScoreByID(assigned), 0)) SetTask(TASK_ENGAGE, assigned);
}

void LandunitAIClass::ThinkMode5() {
  if (m_Threat) {
    // Attack is rolled before threat, the reverse of ApplyAssignedTarget. If both rolls fail, the
    // unit still looks for a detected target.
    if (RollChance(GetAttackChance(m_ThreatID), 0)) {
      SetTask(TASK_ENGAGE, m_ThreatID);
      return;
    }
    if (RollChance(GetThreatChance(m_ThreatID), 0)) {
      SetTask(TASK_CANCEL_6, m_ThreatID);
      return;
    }
  }
  if (EngageDetectedTarget(0)) return;
  SetTask(m_Linked ? TASK_FORMATION : TASK_HOLD, -1);
}

void LandunitAIClass::ThinkMode6() {
  if (ApplyAssignedTarget()) return;
  DetectSystemClass* d = Detect();
  BaseObjectClass* t = d ? d->Target() : nullptr;
  if (!t) return;
  int chance = GetAttackChance(t->GetID());
  // Two separate rolls: a unit in this mode seldom takes a target of its own.
  int first = RollChance(chance, 0);
  // Both must succeed: if each passes half the time, the target is taken a quarter of the time.
  int second = RollChance(chance, 0);
  if (first && second) SetTask(TASK_ENGAGE, t->GetID());
}

// ---- tasks --------------------------------------------------------------------------------------------------

int LandunitAIClass::ChangeTask(int task, int targetId) { return SetTask(task, targetId); }

void LandunitAIClass::ResetWeaponFlags() { m_StateFlags &= ~(UNIT_AI_GUN_AVAILABLE | UNIT_AI_MISSILE_AVAILABLE); }

int LandunitAIClass::SetTask(int task, int targetId) {
  int ok = 0;
  switch (task) {
    case TASK_HOLD: ok = Hold(); break;
    case TASK_ROUTE: ok = FollowRoute(); break;
    case TASK_FORMATION: ok = FollowLeader(); break;
    case TASK_ENGAGE: ok = Engage(targetId); break;
    case TASK_CANCEL_6:
    case TASK_CANCEL_7:
    case TASK_CANCEL_8: ok = Stop(); break;
    default: break;
  }
  // m_State changes only after the task's method has run. A failed task, or a value without a
  // case, ends with no target and TASK_NONE.
  if (ok) {
    m_State = task;
    return ok;
  }
  Stop();
  m_State = TASK_NONE;
  return 0;
}

int LandunitAIClass::Stop() {
  if (WeaponSystemClass* w = Weapon()) w->SetTarget(nullptr);
  ClearTarget();
  m_Engaging = 0;
  return 1;
}

int LandunitAIClass::Engage(int targetId) {
  if (targetId == -1) return 0;
  // Repeating the same id skips SetTarget, so the periodic re-check goes straight to the
  // visibility test. If that fails, SetTask's Stop drops the target just set.
  if (targetId != m_TargetID) SetTarget(targetId);
  DetectSystemClass* d = Detect();
  if (!m_Target || !d || !d->CanSee(m_Target)) return 0;
  if (WeaponSystemClass* w = Weapon()) w->SetTarget(m_Target);
  m_Engaging = 1;
  return 1;
}

void LandunitAIClass::TaskStep() {
  switch (m_State) {
    case TASK_HOLD: HoldStep(); break;
    case TASK_ROUTE: RouteStep(); break;
    case TASK_FORMATION: StationStep(); break;
    case TASK_ENGAGE: EngageStep(); break;
    default: break;
  }
}

void LandunitAIClass::EngageStep() {
  // The target can be lost between two thinks. TASK_NONE has no case in SetTask, so this stops the
  // weapon system without waiting for the next period.
  if (!m_Target) SetTask(TASK_NONE, -1);
}
