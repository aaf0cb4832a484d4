/*
 * Carries a unit from its creation record to its wreck. InitUnit looks up the type, then builds
 * model, components, controller, detect and weapon systems around the shared m_State and the unit
 * link. In each step of a LandunitClass the sensors run first, then the AI, the turret and the
 * components, so each stage works on what the one before left. Hits spend their energy on
 * components; a lost component marks the shared status as killed, and once the damage state has
 * passed DAMAGE_DESTROYED, IsFinished leaves the wreck and deactivates the unit.
 */
#include "UnitObject.h"

#include <cmath>
#include <cstring>
#include <new>

#include "DamageEffects.h"
#include "Position2Class.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "UnitModule.h"
#include "UnitProfile.h"
#include "UnitSystems.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"
#include "interfaces/wld.h"

ObjectDLLClass* g_LandunitClassObject = nullptr;

namespace {

// InitUnit's sound set-up fills two of these, slot 0 for the engine and slot 1 for movement.
constexpr int kSoundSlots = 5;
// The impact the world found lies on a box's surface; the segment reaches this far past it so
// that the box it entered is crossed.
constexpr float kHitReach = 1.0f;

}  // namespace

void UnitComponentClass::Destroy(int detach, int send) {
  // A component that is already inactive is left alone, so a repeated call neither runs the base
  // destruction again nor marks the unit again.
  if (!IsActive()) return;
  ComponentClass::Destroy(detach, send);
  // The status word is shared by the whole unit, which is how the loss of one component reaches
  // it.
  if (m_Owner) m_Owner->status |= STATUS_KILLED;
}

// ---- the unit layer ---------------------------------------------------------------------------------------

UnitObjectClass::UnitObjectClass() = default;
UnitObjectClass::~UnitObjectClass() = default;

int UnitObjectClass::IsNetUnit() const { return (m_Flags & g_ObjWorld.flags.netObject) != 0; }

// Kinds listed here are answered with the unit's own tables, the rest by the game object. The
// casts to the interface type matter: receivers such as unitInterface cast the void pointer
// straight back to that type, so it has to hold that base's address.
int UnitObjectClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  void* p = nullptr;
  switch (kind) {
    case OBJECT_KIND_OBJECT: p = static_cast<BaseObjectClass*>(this); break;
    case OBJECT_KIND_FACTORY: p = g_LandunitClassObject; break;
    case OBJECT_KIND_INFO: p = static_cast<ObjectInfoClass*>(&m_UnitInfo); break;
    case OBJECT_KIND_DAMAGE: p = static_cast<ObjectDamageClass*>(&m_UnitDamage); break;
    case OBJECT_KIND_ORDERS: p = static_cast<ObjectOrdersClass*>(&m_UnitOrders); break;
    case OBJECT_KIND_SIGNATURE: p = static_cast<ObjectSignatureClass*>(&m_UnitSignature); break;
    case OBJECT_KIND_NET_SYNC: p = static_cast<ObjectNetSyncClass*>(&m_UnitNetSync); break;
    default: return GameObjectClass::GetInterface(kind, out);
  }
  *out = p;
  // The class object may still be null; the caller then gets null and 0.
  return p != nullptr;
}

// The index is the one in the type record, not the place in the component list. The two differ as
// soon as InitUnit skips a component.
ComponentClass* UnitObjectClass::ComponentByIndex(int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < GetComponentCount(); ++i)
    if (GetComponent(i)->GetIndex() == index) return GetComponent(i);
  return nullptr;
}

SystemClass* UnitObjectClass::SystemAt(int componentIndex, int systemIndex) const {
  ComponentClass* c = ComponentByIndex(componentIndex);
  return c && systemIndex >= 0 && systemIndex < c->GetSystemCount() ? c->GetSystem(systemIndex) : nullptr;
}

// Walks the type's hit order along the segment from the shooter to just past the impact. TakeHit
// returns the energy that is left, which goes on to the next component crossed, until it is used
// up. The points must be in the frame HitsSegment expects, as they are passed on unchanged.
void UnitObjectClass::ApplyHit(const VectorClass* impact, const VectorClass* from, float energy, int attackerId,
                               int attackerWeapon) {
  if (!(m_State.status & STATUS_INVULNERABLE) && m_Type) {
    int side = dmgArmorSideOfDirection(from);
    VectorClass along = *impact - *from;
    float length = along.Length();
    // Lengthens the segment by kHitReach: with 50 between from and impact, the factor is 1/50 and
    // the end lies at 51. When the points coincide there is no direction to extend along, and the
    // division is avoided.
    VectorClass end = length > VECTOR_EPSILON ? *impact + along * (kHitReach / length) : *impact;
    for (int i = 0; i < LANDUNIT_MAX_COMPONENTS && energy > 0.0f; ++i) {
      int index = m_Type->hitOrder[i];
      // A negative entry ends the hit order.
      if (index < 0) break;
      ComponentClass* c = ComponentByIndex(index);
      if (c && c->IsActive() && c->HitsSegment(from, &end)) energy = c->TakeHit(impact, from, side, energy);
    }
    // Reached even when no component was crossed, so any hit on a vulnerable unit with a type asks
    // for at least light damage.
    RaiseDamageState(DAMAGE_LIGHT);
  }
  // The attacker is recorded for invulnerable units too; a later hit replaces the earlier one.
  m_KillerID = attackerId;
  m_KillerWeapon = attackerWeapon;
  m_HitReset = 0;
}

// Searches the whole unit, so a gun and its station may sit in different components. The first
// station with the gun's id wins. Guns with id -1 or without a matching station keep the turret
// they have. The components must already be added.
void UnitObjectClass::LinkGunStations() {
  for (int i = 0; i < GetComponentCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    for (int k = 0; k < c->GetSystemCount(); ++k) {
      auto* gun = dynamic_cast<GunSystemClass*>(c->GetSystem(k));
      if (!gun || gun->Data().gunnerId == -1) continue;
      GunnerSystemClass* station = nullptr;
      for (int j = 0; j < GetComponentCount() && !station; ++j) {
        ComponentClass* d = GetComponent(j);
        for (int n = 0; n < d->GetSystemCount() && !station; ++n) {
          auto* g = dynamic_cast<GunnerSystemClass*>(d->GetSystem(n));
          if (g && g->Data().gunnerId == gun->Data().gunnerId) station = g;
        }
      }
      if (station) gun->SetTurret(&station->Turret());
    }
  }
}

void UnitObjectClass::InitSoundSlots() {
  m_SoundSlotCount = kSoundSlots;
  m_NearSoundDistance = m_Type ? m_Type->soundReach : 0.0f;
  if (!m_Type) return;
  if (m_Type->engineSoundId != -1) {
    m_State.sounds[0].soundId = m_Type->engineSoundId;
    // A slot is given its sound in the stopped state; ids of -1 leave the slot untouched.
    m_State.sounds[0].state = SOUND_SLOT_STOP;
  }
  if (m_Type->movementSoundId != -1) {
    m_State.sounds[1].soundId = m_Type->movementSoundId;
    m_State.sounds[1].state = SOUND_SLOT_STOP;
  }
}

void UnitObjectClass::UpdateUnit(float dt) {
  GameObjectClass::Update(dt);
  // The flag in the link makes the swap happen once. Without a graphics interface the flag stays
  // clear, so a later call tries again.
  if (!m_Type || !m_Link || m_State.damageState < DAMAGE_HEAVY || m_Type->damagedModelId == -1 ||
      (m_Link->flags & UNIT_DAMAGED_MODEL))
    return;
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!gfx) return;
  // The old instance is released first because the new one takes over the same pointer.
  if (m_State.model) gfx->gfxReleaseModelInstance(&m_State.model);
  m_State.model = gfx->gfxCreateModelInstance(m_Type->damagedModelId);
  m_Link->flags |= UNIT_DAMAGED_MODEL;
}

// ---- commands ----------------------------------------------------------------------------------------------

int UnitObjectClass::HandleCommand(int code, int, intptr_t data) {
  ObjectAIClass* ai = m_State.controller;
  switch (code) {
    case UNIT_CMD_DATA_LINK:
      if (!data) return 0;
      m_Detect.dataLinkSource.Set(reinterpret_cast<BaseObjectClass*>(data));
      return 1;
    case UNIT_CMD_TRACKED_TARGET: {
      BaseObjectClass* t = m_Detect.Target();
      // Answers with an object id, or -1 while the radar is no further than acquiring or the
      // target is not alive.
      return m_Detect.radarState > RADAR_ACQUIRING && unitIsAlive(t) ? t->GetID() : -1;
    }
    case UNIT_CMD_MISSILE_LAUNCHED:
      ++m_Weapon.missilesInFlight;
      return 0;
    case UNIT_CMD_MISSILE_ENDED:
      --m_Weapon.missilesInFlight;
      // Holds back UNIT_CMD_GUIDE for two seconds after a missile ends, once the others have ended
      // too.
      m_Weapon.missileTimer = 2.0f;
      // The radar drops from guiding to tracking when the last missile has ended, not before. The
      // count is held at 0 in case more ends than launches are reported.
      if (m_Weapon.missilesInFlight <= 0) {
        m_Weapon.missilesInFlight = 0;
        if (m_Detect.radarState == RADAR_GUIDING) m_Detect.radarState = RADAR_TRACKING;
      }
      return 0;
    case UNIT_CMD_MISSILES_IN_FLIGHT:
      return m_Weapon.missilesInFlight;
    case UNIT_CMD_GUIDE:
      // One guided missile at a time: grants guidance when none is in flight, the wait has run out
      // and the radar is tracking. The grant moves the radar to guiding, so a second request is
      // refused.
      if (m_Weapon.missilesInFlight == 0 && m_Weapon.missileTimer <= 0.0f && m_Detect.radarState == RADAR_TRACKING) {
        m_Detect.radarState = RADAR_GUIDING;
        return 1;
      }
      return 0;
    case UNIT_CMD_MISSILE_READY:
      return ai && (ai->GetStateFlags() & UNIT_AI_MISSILE_AVAILABLE) ? 1 : 0;
    case UNIT_CMD_LAUNCH_AT:
      if (!data) return 0;
      m_Weapon.SetTarget(reinterpret_cast<BaseObjectClass*>(data));
      m_Weapon.missileTrigger = 1;
      // Starts the time on target at the full launch time, so the ordered launch need not settle
      // first; snap lets the turret reach the target in one slew.
      m_Weapon.settleTimer = m_Type ? m_Type->weapon.missileLaunchTime : 0.0f;
      m_Weapon.snap = 1;
      return 1;
    default:
      return 0;
  }
}

// ---- the ground unit ---------------------------------------------------------------------------------------

int LandunitClass::GetInterface(int kind, void** out) { return UnitObjectClass::GetInterface(kind, out); }

// The AI and the link are members of this object, so the pointers the unit layer keeps to them
// last as long as it does.
void LandunitClass::DoInitialize(const void* record) { InitUnit(record, &m_AI, &m_UnitLink); }

// Needs m_Type, so InitUnit calls it after the type lookup. Without a terrain interface the height
// stays as it was, and without a world interface so does the orientation of a unit on the ground.
void UnitObjectClass::PlaceUnit(const LandunitCreationRecord* r) {
  PositionClass& p = m_Body.position;
  if (TERInterface* ter = g_ObjWorld.ter) p.z = ter->terGetHeight(p.x, p.y);
  if (m_Type->mission.role == LANDUNIT_BALLOON) {
    // Added to the terrain height found above: ground at 200 and a maximum altitude of 300 put the
    // balloon at 500.
    p.z += m_Type->movement.maxAltitude;
    m_Body.SetOrientation(MatrixClass::Identity());
  } else if (WLDInterface* wld = g_ObjWorld.wld) {
    MatrixClass ground = MatrixClass::Identity();
    Position2Class at{p.x, p.y};
    wld->wldGetGroundOrientation(&at, r->heading, &ground);
    m_Body.SetOrientation(ground);
  }
}

// The order matters: the type is needed by everything after it, the body is placed before the
// components are made, and the guns are linked once components and weapon system exist. The unit
// enters the world last, when it is complete.
int UnitObjectClass::InitUnit(const void* record, ObjectAIClass* ai, UnitLinkClass* link) {
  GameObjectClass::DoInitialize(record);
  const auto* r = static_cast<const LandunitCreationRecord*>(record);
  m_State.status |= STATUS_ON_GROUND;
  *link = {};
  link->flags = UNIT_HALTED;
  link->detect = &m_Detect;
  link->weapon = &m_Weapon;
  m_Link = link;
  m_Type = nullptr;
  // On failure m_Type stays null, so later code has to check it; the link is already set and can
  // be used.
  if (!r || !g_Unit.types || !g_Unit.types->GetType(r->typeIndex, &m_Type) || !m_Type) {
    m_Type = nullptr;
    shellPrintf("Landunit: object %d names no ground type (index %d); it stays without one", m_ID,
                r ? r->typeIndex : -1);
    return 0;
  }
  // Held within 0..4: a record with 7 gives 4, one with -1 gives 0.
  m_CrewSkill = r->crewSkill < 0 ? 0 : (r->crewSkill > 4 ? 4 : r->crewSkill);
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (gfx && m_Type->modelId != -1) {
    m_State.model = gfx->gfxCreateModelInstanceEx(m_Type->modelId, r->textureSet, &r->textureKey);
    if (m_State.model && g_Unit.shadow > 1) m_State.model->SetCastShadow(1);
  }
  PlaceUnit(r);
  UpdateDerivedState();
  float mass = 0.0f;
  for (int i = 0; i < m_Type->componentCount; ++i) {
    ComponentDataClass* d = &m_Type->components[i];
    // The index also addresses m_State.attached, so an entry outside the range is skipped, and its
    // mass is not counted.
    if (d->index < 0 || d->index >= LANDUNIT_MAX_COMPONENTS) continue;
    mass += d->mass;
    auto* c = new (std::nothrow) UnitComponentClass(d, &m_State);
    if (c && AddComponent(c)) m_State.attached[d->index] = 1;
  }
  // A type whose components weigh nothing leaves the body's mass as it was.
  if (mass > 0.0f) m_Body.SetMass(mass);
  SetController(ai, static_cast<BaseObjectClass*>(r->ownerFormation));
  m_Detect.Start(&m_Type->detect, &m_State);
  m_Weapon.Start(&m_Type->weapon, &m_State);
  LinkGunStations();
  InitSoundSlots();
  EnterWorld();
  return 1;
}

// Turns the balloon toward the wind direction plus half a turn, the shorter way, by at most
// turnRate * dt. With wind 0, heading 3.0 and a step of 0.05 the difference is about 0.14, so the
// heading becomes 3.05; within one step of the goal it lands on it exactly.
void LandunitClass::TurnIntoWind(float dt) {
  float wind = g_ObjWorld.env ? g_ObjWorld.env->envGetWindDirection() : 0.0f;
  float heading = m_Body.angles.y;
  float difference = mathWrapAnglePi(wind + static_cast<float>(OBJ_PI) - heading);
  // Written as a negation so that a NaN difference also returns and never reaches the body.
  if (!(std::fabs(difference) > VECTOR_EPSILON)) return;
  float step = m_Type->movement.turnRate * dt;
  heading += std::fabs(difference) <= step ? difference : (difference > 0.0f ? step : -step);
  m_Body.SetAngles({0.0f, heading, 0.0f});
  UpdateDerivedState();
}

void LandunitClass::Update(float dt) {
  // A unit without a model does nothing here, not even its damage step.
  if (!m_State.model) return;
  m_State.frameTime = dt;
  // At dt 0 sensors, AI, weapons and components stand still, while the damage state below is still
  // updated.
  if (dt > 0.0f) {
    if (g_UnitProfile.on) ++g_UnitProfile.steps;
    {
      UnitProfileScope sensors(UNIT_PROFILE_SENSORS);
      m_Detect.Update();
    }
    {
      UnitProfileScope ai(UNIT_PROFILE_AI);
      UpdateController();
    }
    {
      UnitProfileScope weapons(UNIT_PROFILE_WEAPONS);
      m_Weapon.Update();
    }
    UpdateComponents();
    if (m_Type && m_Type->mission.role == LANDUNIT_BALLOON) TurnIntoWind(dt);
    // Cleared after the turret and the components have run, so the AI's weapon flags last for one
    // step.
    m_AI.ResetWeaponFlags();
  }
  // The systems' updates: the guns, rails and gunner stations are most of it.
  UnitProfileScope weapons(UNIT_PROFILE_WEAPONS);
  UpdateDamageState();
}

// Needs m_Type, which the caller checks. Wreck and effect are independent: either is left out when
// its id is -1 or its interface is absent.
void UnitObjectClass::LeaveWreck() {
  const PositionClass& at = m_Body.position;
  if (m_Type->destroyedModelId != -1 && g_ObjWorld.obj && g_Unit.hulkClass >= 0) {
    WreckCreationRecord w{};
    w.wreckType = -1;
    w.modelId = m_Type->destroyedModelId;
    w.position[0] = at.x;
    w.position[1] = at.y;
    w.position[2] = at.z;
    w.orientation = m_Body.orientation;
    g_ObjWorld.obj->objCreateObject(g_Unit.hulkClass, g_Unit.wreckGroup, &w);
  }
  if (m_Type->destroyedEffectId != -1 && g_ObjWorld.pts) {
    // A copy, so that placing this effect does not alter the shared parameters.
    ParticleEffectParams e = g_ObjWorld.particle;
    e.position[0] = at.x;
    e.position[1] = at.y;
    e.position[2] = at.z;
    e.size = 1.0f;
    int handle = -1;
    g_ObjWorld.pts->ptsCreateEffect(&handle, m_Type->destroyedEffectId, &e, 0.0f);
    ++g_Unit.destructionEffects;
  }
}

int LandunitClass::IsFinished() {
  // Clearing m_Active makes this branch run once, so repeated calls do not leave a second wreck.
  // DAMAGE_DESTROYED itself is not enough; the state must have gone beyond it.
  if (m_Active && m_State.damageState > DAMAGE_DESTROYED) {
    if (m_Type) LeaveWreck();
    m_Active = 0;
  }
  return GameObjectClass::IsFinished();
}
