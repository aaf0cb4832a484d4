// The jammer, the decoy dispenser, the designator and camera, and the animated parts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AircraftModule.h"
#include "Commands.h"
#include "EquipmentSystems.h"
#include "FlightModel.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "interfaces/msn.h"
#include "interfaces/weapons.h"

namespace {

// Runs an aircraft's jammer, decoy dispenser, sensors and moving parts. The systems meet in the
// owner's flight state: they read request bits and triggers there, and write back presence bits
// and the stores left. Releasing a decoy creates an object, walks other objects to tell those that
// follow the aircraft, then logs a mission event. Sensors raise a presence bit when built and
// clear it when disabled. An animated part turns a trigger into a timed move and publishes its
// position to the owner for the model.
AircraftFlightState* flightOf(ObjectStateBlock* owner) { return acftFlightState(owner); }
int ownerId(ObjectStateBlock* owner) { return owner && owner->object ? owner->object->GetID() : -1; }

// The walks over other objects' guidance: the aircraft's id, and what to tell each one that
// follows it.
struct GuidanceWalk {
  // Must stay the first member: the enumeration hands the callbacks a pointer to this record, and
  // they cast it back to the whole GuidanceWalk.
  ObjectEnumerationRecord record;
  int aircraftId;
  int mode;  // 0 jam, 1 decoy
  int jammerType;
  float strength;
  int decoyId, decoyKind;
};

int guidanceCallback(BaseObjectClass* object, ObjectEnumerationRecord* r) {
  auto* w = reinterpret_cast<GuidanceWalk*>(r);
  void* p = nullptr;
  if (!object || !object->GetInterface(OBJECT_KIND_WEAPON, &p) || !p) return 0;
  auto* guidance = static_cast<WeaponGuidanceClass*>(p);
  // Only weapons homing on this aircraft are told; one that follows another target keeps its
  // guidance untouched.
  if (guidance->GetTargetID() != w->aircraftId) return 0;
  if (w->mode == 0)
    guidance->Jam(w->jammerType, w->strength);
  else
    guidance->Decoy(w->decoyKind, w->decoyId);
  return 0;
}

// The ground units whose radars follow the aircraft are told of its chaff.
int groundCallback(BaseObjectClass* object, ObjectEnumerationRecord* r) {
  auto* w = reinterpret_cast<GuidanceWalk*>(r);
  void* p = nullptr;
  if (!object || !object->GetInterface(OBJECT_KIND_SIGNATURE, &p) || !p) return 0;
  auto* sig = static_cast<ObjectSignatureClass*>(p);
  if (sig->GetRadarState() > 1 && sig->GetRadarTargetID() == w->aircraftId)
    sig->SetSignature24(w->aircraftId, w->decoyId, w->decoyKind);
  return 0;
}

// Clears only the enumeration record, so the caller's own fields survive and one GuidanceWalk can
// serve two walks in a row, as Release does for chaff.
void walkGroup(GuidanceWalk* w, int groupId, ObjectEnumerationCallback callback) {
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj || groupId < 0) return;
  std::memset(&w->record, 0, sizeof w->record);
  w->record.mode = 0;
  w->record.groupId = groupId;
  w->record.callback = callback;
  obj->objEnumerateObjects(0, 1, &w->record);
}

}  // namespace

// ---- jammer ------------------------------------------------------------------------------------------

EcmJammerClass::EcmJammerClass(const EcmJammerDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {}

void EcmJammerClass::Update() {
  AircraftFlightState* f = flightOf(m_Owner);
  if (!m_Active || !f) return;
  // The presence bit is raised even with the jammer switched off; the switch is tested only
  // afterwards.
  f->weaponWord |= WEAPON_ECM_PRESENT;
  if (!(f->stepFlags & STEP_ECM_ON)) return;
  if (m_Record->kind == JAMMER_NOISE) {
    f->stepFlags |= STEP_NOISE_JAMMING;
    return;
  }
  f->stepFlags |= STEP_DECEPTIVE_JAMMING;
  m_Timer += m_Owner->frameTime;
  if (m_Timer < 5.0f) return;
  // Subtracting the period instead of zeroing keeps the remainder: at 5.02 the next period starts
  // from 0.02, so the interval does not drift with the frame time.
  m_Timer -= 5.0f;
  GuidanceWalk w{};
  w.aircraftId = ownerId(m_Owner);
  w.mode = 0;
  w.jammerType = m_Record->kind;
  w.strength = m_Record->strength;
  walkGroup(&w, -1, guidanceCallback);
}

void EcmJammerClass::Disable(int detach, int send) {
  AircraftFlightState* f = flightOf(m_Owner);
  if (m_Active && f) {
    f->weaponWord &= ~WEAPON_ECM_PRESENT;
    f->stepFlags &= ~STEP_ECM_ON;
  }
  SystemClass::Disable(detach, send);
}

// ---- decoy dispenser -----------------------------------------------------------------------------------

DecoyDispenserClass::DecoyDispenserClass(const DecoyDispenserDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner),
      m_Record(record),
      m_Chaff(record->chaff),
      m_Flares(record->flares),
      m_Timer(std::min(objRandomFloat(0.5f), 0.4999f)) {}

// A request loads a salvo, and one timer paces chaff and flares together. The player's request
// zeroes the timer, so a single decoy leaves in this same step. For others it loads four, released
// 0.5 seconds apart, and a request that persists refills the salvo to four.
void DecoyDispenserClass::Update() {
  AircraftFlightState* f = flightOf(m_Owner);
  if (!m_Active || !f) return;
  const bool player = (m_Owner->status & STATUS_PLAYER) != 0;
  if (m_Flares > 0 && (f->stepFlags & STEP_FLARE)) {
    if (player) {
      m_Timer = 0.0f;
      m_FlareSalvo = 1;
    } else {
      m_FlareSalvo = 4;
    }
  }
  if (m_Chaff > 0 && (f->stepFlags & STEP_CHAFF)) {
    if (player) {
      m_Timer = 0.0f;
      m_ChaffSalvo = 1;
    } else {
      m_ChaffSalvo = 4;
    }
  }
  if (m_ChaffSalvo > 0 || m_FlareSalvo > 0) {
    m_Timer -= m_Owner->frameTime;
    if (m_Timer <= 0.0f) {
      if (m_ChaffSalvo > 0) {
        // The salvo counts down even when the store is empty, so a salvo of four with two left
        // releases two and still ends.
        --m_ChaffSalvo;
        if (m_Chaff > 0) {
          --m_Chaff;
          Release(DECOY_CHAFF);
        }
      }
      if (m_FlareSalvo > 0) {
        --m_FlareSalvo;
        if (m_Flares > 0) {
          --m_Flares;
          Release(DECOY_FLARE);
        }
      }
      m_Timer = 0.5f;
    }
  }
  // Added to the sum, not assigned, so that several dispensers on one aircraft are counted
  // together.
  f->flareCount = static_cast<int16_t>(f->flareCount + m_Flares);
  f->chaffCount = static_cast<int16_t>(f->chaffCount + m_Chaff);
}

int DecoyDispenserClass::Release(int kind) {
  RigidBodyClass* body = m_Owner ? m_Owner->body : nullptr;
  if (!body) return -1;
  DecoyCreationRecord r{};
  r.kind = kind;
  PositionClass at;
  body->BodyToWorldPoint(at, m_Record->ejectPosition);
  r.position[0] = at.x;
  r.position[1] = at.y;
  r.position[2] = at.z;
  VectorClass v, world;
  body->GetBodyPointVelocity(v, m_Record->ejectPosition);
  // The velocity of the ejection point, which includes the aircraft's rotation, and the ejection
  // velocity are added in body axes and then turned into world axes together.
  body->BodyToWorldVector(world, v + m_Record->ejectVelocity);
  r.velocity[0] = world.x;
  r.velocity[1] = world.y;
  r.velocity[2] = world.z;
  OBJInterface* obj = g_ObjWorld.obj;
  const int id = obj ? obj->objCreateObject(g_Jetbody.decoyClass, g_Jetbody.decoyGroup, &r) : -1;
  GuidanceWalk w{};
  w.aircraftId = ownerId(m_Owner);
  w.mode = 1;
  w.decoyId = id;
  w.decoyKind = kind;
  walkGroup(&w, g_Jetbody.missileGroup, guidanceCallback);
  // Radars of ground units are told of chaff only; the missile walk above runs for both kinds.
  if (kind == DECOY_CHAFF && obj) walkGroup(&w, obj->objGetGroupID("LandunitGroup"), groundCallback);
  if (MSNInterface* msn = g_ObjWorld.msn) {
    MissionEventRecord e{};
    e.kind = MISSION_EVENT_DECOY_RELEASED;
    e.count = 1;
    e.actorId = w.aircraftId;
    e.objectId = -1;
    e.value = kind;
    e.further[0] = e.further[1] = -1;
    e.x = at.x;
    e.y = at.y;
    msn->msnAddEventLogEntry(&e);
  }
  return id;
}

// ---- designator and camera -----------------------------------------------------------------------------

SensorSystemClass::SensorSystemClass(const SensorSystemDataClass* record, ObjectStateBlock* owner, uint32_t presentBit)
    : SystemClass(record, owner), m_Record(record), m_PresentBit(presentBit) {
  if (AircraftFlightState* f = flightOf(owner)) f->systemFlags |= presentBit;
}

void SensorSystemClass::Disable(int detach, int send) {
  AircraftFlightState* f = flightOf(m_Owner);
  if (m_Active && f) f->systemFlags &= ~m_PresentBit;
  SystemClass::Disable(detach, send);
}

// ---- animated parts ------------------------------------------------------------------------------------

AnimationSystemClass::AnimationSystemClass(const AnimationDataClass* record, ObjectStateBlock* owner)
    : SystemClass(record, owner), m_Record(record) {
  m_Position01 = std::clamp(record->initialPosition, 0.0f, 1.0f);
  // Target equals position, so the part rests where the record puts it until a trigger arrives.
  m_Target = m_Position01;
  AircraftFlightState* f = flightOf(owner);
  const int k = record->controlIndex - CMD_ANIMATION_FIRST;
  if (f && k >= 0 && k < 10) f->animationTriggers[k] = 0;
}

void AnimationSystemClass::UpdateModel() {
  AircraftFlightState* f = flightOf(m_Owner);
  const int k = m_Record->controlIndex - CMD_ANIMATION_FIRST;
  if (f && k >= 0 && k < 10 && f->animationTriggers[k]) {
    // The trigger is used up here, so one command gives one reversal.
    f->animationTriggers[k] = 0;
    m_Moving = 1;
    // The target is toggled, not the position: a trigger in mid-move turns the part back. A part
    // resting at 0.4 goes to 0 first.
    m_Target = m_Target > 0.0f ? 0.0f : 1.0f;
  }
  if (m_Moving) {
    const float step = m_Owner->frameTime * m_Record->rate;
    // The last step snaps to the target instead of passing it: with a step of 0.05, a part at 0.97
    // bound for 1 lands on 1 and stops.
    if (std::fabs(m_Target - m_Position01) <= step) {
      m_Position01 = m_Target;
      m_Moving = 0;
    } else {
      m_Position01 += m_Target > m_Position01 ? step : -step;
    }
  }
  const int a = m_Record->animationIndex;
  if (a >= 0 && a < OBJECT_MAX_ANIMATIONS) {
    m_Owner->animationFlags[a] = 1;
    m_Owner->animationPositions[a] = m_Position01;
  }
}
