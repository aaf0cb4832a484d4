/*
 * Runs a game object from its creation record to its release: components, body motion, damage,
 * drawing and sounds. DoInitialize fills the state, AddComponent and SetController attach the
 * parts, and EnterWorld picks the main component and makes the object active. Update then runs
 * controller, components and damage for a step, while IntegrateMotion uses the mass and time that
 * step left in m_State. Hits and kills reach the object between steps; UpdateDamageState turns
 * STATUS_KILLED into destruction, and IsFinished gives the resources back. Components and
 * controller share m_State, so its flags and sums carry most of the order between the methods.
 */
#include "GameObjectClass.h"

#include <cmath>
#include <cstring>

#include "ComponentClass.h"
#include "DamageEffects.h"
#include "ObjectAIClass.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/snd.h"
#include "interfaces/wld.h"

namespace {

// -1 marks an empty sound or handle. Zeroing alone would not do, because StopAllSounds takes a
// handle of 0 as one to stop.
void resetSoundSlot(SoundSlotClass& slot) {
  slot.soundId = -1;
  slot.handle = -1;
  slot.state = SOUND_SLOT_IDLE;
  slot.sampleCount = 0;
  slot.offsetSum = {0.0f, 0.0f, 0.0f};
}

float effectSizeOf(ComponentClass* main) { return main ? main->GetEffectSize() : 1.0f; }

}  // namespace

GameObjectClass::GameObjectClass() {
  std::memset(&m_State, 0, sizeof m_State);
  for (SoundSlotClass& slot : m_State.sounds) resetSoundSlot(slot);
  sphereClear(&m_Sphere);
  boxClear(&m_Extents);
}

GameObjectClass::~GameObjectClass() {
  // Release normally emptied the list; a bare delete must still not leak the components.
  for (int i = 0; i < m_Components.GetCount(); ++i) delete GetComponent(i);
  m_Components.Free();
  strFree(&m_TypeName);
}

int GameObjectClass::IsNetworkCopy() const { return objIsNetworkCopy(m_Flags); }

int GameObjectClass::IsRemote() const { return (m_Flags & g_ObjWorld.flags.remoteObject) != 0; }

// Damage moves upward here, so a light hit cannot lower the state of an object already destroyed.
void GameObjectClass::RaiseDamageState(int atLeast) {
  if (m_State.damageState < atLeast) m_State.damageState = atLeast;
}

// Each cast selects the table for the kind before the pointer becomes void*, so the caller must
// cast back to exactly that class. An unknown kind writes null and returns 0.
int GameObjectClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  void* p = nullptr;
  switch (kind) {
    case OBJECT_KIND_BASE: p = static_cast<BaseObjectClass*>(this); break;
    case OBJECT_KIND_INFO: p = static_cast<ObjectInfoClass*>(&m_InfoTable); break;
    case OBJECT_KIND_MOTION: p = static_cast<ObjectMotionClass*>(&m_MotionTable); break;
    case OBJECT_KIND_COMBAT: p = static_cast<ObjectCombatClass*>(&m_CombatTable); break;
    case OBJECT_KIND_DAMAGE: p = static_cast<ObjectDamageClass*>(&m_DamageTable); break;
    case OBJECT_KIND_ORDERS: p = static_cast<ObjectOrdersClass*>(&m_OrdersTable); break;
    case OBJECT_KIND_SIGNATURE: p = static_cast<ObjectSignatureClass*>(&m_SignatureTable); break;
    case OBJECT_KIND_NET_SYNC: p = static_cast<ObjectNetSyncClass*>(&m_NetSyncTable); break;
    default: break;
  }
  *out = p;
  return p != nullptr;
}

int GameObjectClass::IsActive() { return m_Active && !(m_Flags & g_ObjWorld.flags.asleep); }

void GameObjectClass::Update(float dt) {
  // Written as a negation so that a NaN time is refused along with zero and negative ones.
  if (!(dt > 0.0f) || !m_State.model) return;
  m_State.frameTime = dt;
  UpdateController();
  UpdateComponents();
  UpdateDamageState();
}

// Asking can release the object. Past DAMAGE_DESTROYED it gives everything back first and reports
// afterwards, which works because the release leaves the ids and the body position alone.
// ReleaseResources also clears m_Active, so the same call already returns 1. An inactive object
// not yet marked removed is released without a report.
int GameObjectClass::IsFinished() {
  if (m_State.damageState > DAMAGE_DESTROYED) {
    ReleaseResources();
    ReportDestroyed();
  }
  if (!m_Active && m_State.damageState != DAMAGE_REMOVED) ReleaseResources();
  return m_Active == 0;
}

// Removing also removes the components. The way back lowers the damage state to DAMAGE_DESTROYED
// and does nothing for the components. Returns the resulting state in either case.
int GameObjectClass::SetRemoved(int removed) {
  if (removed && m_State.damageState < DAMAGE_REMOVED) {
    for (int i = 0; i < m_Components.GetCount(); ++i) GetComponent(i)->Remove();
    m_State.damageState = DAMAGE_REMOVED;
  } else if (!removed && m_State.damageState > DAMAGE_DESTROYED) {
    m_State.damageState = DAMAGE_DESTROYED;
  }
  return m_State.damageState;
}

void GameObjectClass::DoInitialize(const void* record) {
  // This forgets the model and controller pointers without giving them back, so an object used
  // before must go through ReleaseResources first. The pointers to object, body and sphere are set
  // again just below.
  std::memset(&m_State, 0, sizeof m_State);
  m_Body.Reset();
  const ObjectCreationRecord* r = static_cast<const ObjectCreationRecord*>(record);
  m_State.object = this;
  m_State.body = &m_Body;
  m_State.sphere = &m_Sphere;
  for (SoundSlotClass& slot : m_State.sounds) resetSoundSlot(slot);
  m_FireHandle = -1;
  // Without a record the object keeps its flags and type name, and has a reset body and empty
  // sound slots.
  if (!r) return;
  m_State.creatorData = r->creatorData;
  char name[sizeof r->typeName + 1];
  std::memcpy(name, r->typeName, sizeof r->typeName);
  name[sizeof r->typeName] = '\0';  // a record without a terminator is not read past its end
  strFree(&m_TypeName);
  m_TypeName = strDuplicate(name);
  m_Flags = r->flags;
  m_Body.position = {r->position[0], r->position[1], r->position[2]};
  // Angles are pitch, heading, roll, and y is the forward axis, so the heading and the forward
  // speed both go into the middle component.
  m_Body.SetAngles({0.0f, r->heading, 0.0f});
  m_Body.SetBodyVelocity({0.0f, r->forwardSpeed, 0.0f});
  m_State.heading = r->heading;
  m_State.forwardSpeed = r->forwardSpeed;
}

void GameObjectClass::ReleaseResources() {
  // Runs at finish and again at release: everything given back is cleared, so a later run
  // finds nothing left to give.
  StopAllSounds();
  // The controller is told and then forgotten, not deleted here.
  if (m_State.controller) {
    m_State.controller->Reserved2();
    m_State.controller = nullptr;
  }
  if (m_WorldCell != -1) {
    if (g_ObjWorld.wld) g_ObjWorld.wld->wldRemoveObject(this, &m_WorldCell);
    m_WorldCell = -1;
  }
  for (int i = 0; i < m_Components.GetCount(); ++i) delete GetComponent(i);
  m_Components.Free();
  m_MainComponent = nullptr;
  if (m_State.model) {
    if (g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseModelInstance(&m_State.model);
    m_State.model = nullptr;
  }
  strFree(&m_TypeName);
  m_Active = 0;
  m_State.damageState = DAMAGE_REMOVED;
}

// Takes ownership even on failure: a component that the list cannot hold is deleted, so the caller
// must not use the pointer after a 0.
int GameObjectClass::AddComponent(ComponentClass* component) {
  if (!component) return 0;
  if (!m_Components.Add(component)) {
    delete component;
    return 0;
  }
  return 1;
}

int GameObjectClass::EnterWorld() {
  if (m_State.model) {
    // The last index plus one is the count: -1 gives 0 animations, and larger counts stop at the
    // size of the state's animation arrays.
    int count = m_State.model->GetLastAnimation() + 1;
    m_AnimationCount = count < 0 ? 0 : (count > OBJECT_MAX_ANIMATIONS ? OBJECT_MAX_ANIMATIONS : count);
  }
  // The first root in list order becomes the main component, so the order of the AddComponent
  // calls matters when there are several roots.
  m_MainComponent = nullptr;
  for (int i = 0; i < m_Components.GetCount() && !m_MainComponent; ++i)
    if (GetComponent(i)->IsRoot()) m_MainComponent = GetComponent(i);
  UpdateExtents();
  int cell = g_ObjWorld.wld ? g_ObjWorld.wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell) : -1;
  m_Active = 1;
  return cell;
}

void GameObjectClass::SetController(ObjectAIClass* controller, BaseObjectClass* commander) {
  m_State.controller = controller;
  if (controller) controller->Init(&m_State, commander);
}

void GameObjectClass::UpdateController() {
  ObjectAIClass* ai = m_State.controller;
  // A remote object's controller does not run.
  if (ai && ai->IsActive() && !IsRemote()) ai->Update();
}

void GameObjectClass::UpdateComponents() {
  if (m_State.status & STATUS_STOPPED) return;
  // The sums must start from zero each step, since IntegrateMotion multiplies massSum by gravity;
  // a leftover sum would make the object heavier step by step.
  m_State.massSum = 0.0f;
  m_State.stepSums[0] = m_State.stepSums[1] = m_State.stepSums[2] = 0.0f;
  // Extents are rebuilt on demand, before the forces, so the components work with the box and
  // sphere of the parts still active.
  if (m_State.status & STATUS_EXTENTS_DIRTY) {
    UpdateExtents();
    m_State.status &= ~STATUS_EXTENTS_DIRTY;
  }
  for (int i = 0; i < m_Components.GetCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    if (c->IsActive()) c->UpdateForces();
  }
}

// Belongs after UpdateComponents, which prepares massSum and the forces for the step. The clamp
// comes before the derived state and the world cell, so the cell is chosen from a position inside
// the bounds.
void GameObjectClass::IntegrateMotion() {
  if (m_State.status & STATUS_STOPPED) return;
  if (IsRemote()) {
    // A remote object coasts on its present velocity, with local forces and weight left out.
    m_Body.bodyForce = m_Body.bodyMoment = {0.0f, 0.0f, 0.0f};
  } else {
    // Gravity is a world vector but bodyForce is in body axes, hence the rotation. With a mass of
    // 1000 and gravity (0, 0, -10), the weight is (0, 0, -10000) before it is turned.
    VectorClass weight = g_ObjWorld.gravityVector * m_State.massSum, body;
    m_Body.WorldToBodyVector(body, weight);
    m_Body.bodyForce = m_Body.bodyForce + body;
  }
  m_Body.IntegrateDefault(m_State.frameTime);
  // The world manager's 2-D position is the x and y head of a world position.
  if (g_ObjWorld.wld) g_ObjWorld.wld->wldClampToBounds2D(reinterpret_cast<Position2Class*>(&m_Body.position));
  UpdateDerivedState();
  if (g_ObjWorld.wld) g_ObjWorld.wld->wldUpdateObjectCell(this, &m_Body.position, &m_WorldCell);
}

void GameObjectClass::UpdateDerivedState() {
  // The heading is brought into 0 up to but not including two pi: -0.5 becomes about 5.78. The
  // body's own angle stays unwrapped.
  float heading = m_Body.angles.y;
  while (heading < 0.0f) heading += OBJ_TWO_PI;
  while (heading >= OBJ_TWO_PI) heading -= OBJ_TWO_PI;
  m_State.heading = heading;
  m_State.forwardSpeed = m_Body.bodyVelocity.y;
}

void GameObjectClass::UpdateExtents() {
  boxClear(&m_Extents);  // all zeros: the box always holds the body origin
  for (int i = 0; i < m_Components.GetCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    if (c->IsActive()) c->ExtendBox(&m_Extents);
  }
  VectorClass centre = (m_Extents.maximum + m_Extents.minimum) * 0.5f;
  m_Sphere.centre = centre;
  // Half the box diagonal plus 6 percent. A box from (-1, -2, 0) to (1, 2, 2) has its centre at
  // (0, 0, 1) and a half diagonal of 2.45, so the radius is about 2.60.
  m_Sphere.radius = 1.06f * (m_Extents.maximum - centre).Length();
}

void GameObjectClass::UpdateDamageState() {
  // Published in the shared world data before the components run, and overwritten by the next
  // object's step.
  g_ObjWorld.stepVelocity = m_Body.velocity;
  g_ObjWorld.stepAngles = m_Body.angles;
  int intact = 0;
  int count = m_Components.GetCount();
  for (int i = 0; i < count; ++i) {
    ComponentClass* c = GetComponent(i);
    int index = c->GetIndex();
    if (index < 0 || index >= OBJECT_MAX_COMPONENTS || !m_State.attached[index]) continue;
    if (c->IsActive() && c->IsAttached()) {
      c->Update();
      ++intact;
    } else {
      // Clearing the attached entry makes this clean-up happen once per component; later steps
      // skip it at the index test above.
      c->RemoveNodes(0);
      c->Destroy(0, (m_Flags & g_ObjWorld.flags.netObject) != 0);
      m_State.attached[index] = 0;
    }
  }
  // An object built of several parts dies when at most one is left: with five components, losing
  // the fourth kills it. One built of a single component is exempt, and a network copy does not
  // decide its own death.
  if (count > 1 && intact <= 1 && !IsNetworkCopy()) m_State.status |= STATUS_KILLED;
  if (m_State.status & STATUS_KILLED) {
    // Destroy sets DAMAGE_REMOVED and clears STATUS_KILLED, so a later step does not destroy the
    // object again.
    if (m_State.damageState <= DAMAGE_DESTROYED && !IsNetworkCopy()) {
      Destroy();
      ReportDestroyed();
    }
  } else if (m_State.status & STATUS_ON_FIRE) {
    g_DamageEffects.UpdateFire(&m_FireHandle, &m_State, effectSizeOf(m_MainComponent));
    RaiseDamageState(DAMAGE_DESTROYED);
  }
  ObjectAIClass* ai = m_State.controller;
  // Tested last, so an object destroyed in this step loses its controller in the same step.
  if (ai && ai->IsActive() && m_State.damageState == DAMAGE_REMOVED) ai->SetActive(0);
}

void GameObjectClass::Destroy() {
  m_State.status |= STATUS_ON_FIRE;
  for (int i = 0; i < m_Components.GetCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    if (c != m_MainComponent && c->IsActive()) c->Destroy(1, 0);
  }
  // The main component goes after all the others. It stays allocated until ReleaseResources, so
  // its effect size can still scale the explosion below.
  if (m_MainComponent && m_MainComponent->IsActive()) m_MainComponent->Destroy(1, 0);
  g_DamageEffects.StartExplosion(&m_State, effectSizeOf(m_MainComponent));
  // A network copy shows the destruction but neither marks itself removed nor sends the message,
  // which keeps copies from echoing it.
  if (!IsNetworkCopy()) {
    m_State.damageState = DAMAGE_REMOVED;
    if (m_Flags & g_ObjWorld.flags.netObject) SendNetMessage(NETMSG_DESTROYED, 0, nullptr);
  }
  m_State.status &= ~(STATUS_ON_FIRE | STATUS_KILLED);
}

void GameObjectClass::ReportDestroyed() {
  if (m_State.status & STATUS_REPORTED) return;
  // Set before the mission module is looked for, so a missing module also uses up the one report.
  // UpdateDamageState and IsFinished can therefore both call this for the same object.
  m_State.status |= STATUS_REPORTED;
  if (!g_ObjWorld.msn) return;
  MissionEventRecord entry = {};
  entry.kind = MISSION_EVENT_DESTROYED;
  entry.count = 1;
  entry.actorId = m_KillerID;
  entry.objectId = m_ID;
  entry.value = m_KillerWeapon;
  entry.further[0] = entry.further[1] = -1;
  entry.x = m_Body.position.x;
  entry.y = m_Body.position.y;
  g_ObjWorld.msn->msnAddEventLogEntry(&entry);
}

void GameObjectClass::StopMotion() {
  if (m_State.status & STATUS_STOPPED) return;
  // With this flag set, UpdateComponents and IntegrateMotion return at once; damage, drawing and
  // sounds go on.
  m_State.status |= STATUS_STOPPED;
  m_Body.velocity = m_Body.bodyVelocity = {0.0f, 0.0f, 0.0f};
  m_Body.angularVelocity = {0.0f, 0.0f, 0.0f};
}

void GameObjectClass::ApplyHit(const VectorClass* impact, const VectorClass* from, float energy, int attackerId,
                               int attackerWeapon) {
  if (!(m_State.status & STATUS_INVULNERABLE)) {
    int side = dmgArmorSideOfDirection(from);
    // The hit passes through the components in list order, each returning the energy left over: if
    // the first returns 40 of 100, the next one struck meets 40, and the loop ends at 0. List
    // order therefore decides which part shields another.
    for (int i = 0; i < m_Components.GetCount() && energy > 0.0f; ++i) {
      ComponentClass* c = GetComponent(i);
      if (c->IsActive() && c->IsHitBy(impact, from)) energy = c->TakeHit(impact, from, side, energy);
    }
    RaiseDamageState(DAMAGE_LIGHT);
  }
  // The attacker is noted even when the object is invulnerable; ReportDestroyed later names
  // whoever was noted last.
  m_KillerID = attackerId;
  m_KillerWeapon = attackerWeapon;
  m_HitReset = 0;
}

void GameObjectClass::_ApplyBlastDamage(const VectorClass* centre, float energy, float radiusSquared, int attackerId,
                                        int attackerWeapon) {
  if (!(m_State.status & STATUS_INVULNERABLE)) {
    shellPrintf("_ApplyBlastDamage, PE=%.0f, MD2=%.2f", energy, radiusSquared);
    int side = dmgArmorSideOfDirection(centre);
    // Unlike a hit, a blast reaches every active component with its full energy; nothing is used
    // up on the way. The last argument is true for the first component in the list.
    for (int i = 0; i < m_Components.GetCount(); ++i) {
      ComponentClass* c = GetComponent(i);
      if (c->IsActive()) c->TakeBlast(centre, side, energy, radiusSquared, i == 0);
    }
    RaiseDamageState(DAMAGE_LIGHT);
  }
  m_KillerID = attackerId;
  m_KillerWeapon = attackerWeapon;
  m_HitReset = 0;
}

void GameObjectClass::SetKilledBy(const VectorClass* fromVector, int killerId) {
  // A kill credited to the object itself is ignored. Otherwise this just sets the flag, and the
  // destruction follows in UpdateDamageState; -1 means no weapon.
  if (killerId == m_ID) return;
  m_State.status |= STATUS_KILLED;
  m_KillerID = killerId;
  m_KillerWeapon = -1;
  m_HitReset = 0;
}

// ---- drawing and sounds ----------------------------------------------------------------------

void GameObjectClass::UpdateGraphics(float dt) {
  m_State.frameTime = dt;
  if (g_ObjWorld.camera) g_ObjWorld.camera->GetRelativePosition(&m_State.cameraRelative, &m_Body.position);
  m_State.cameraDistanceSquared = m_State.cameraRelative.Dot(m_State.cameraRelative);
  m_State.status &= ~STATUS_DRAWN;
  // Cleared before UpdateModel, where the components run again, so an animation not flagged in
  // this frame keeps its last position in the model.
  for (int i = 0; i < m_AnimationCount; ++i) m_State.animationFlags[i] = 0;
  UpdateModel();
}

void GameObjectClass::UpdateModel() {
  ModelClass* model = m_State.model;
  // Relies on the camera distance that UpdateGraphics has just worked out. Beyond the visible
  // range STATUS_DRAWN stays clear and the components skip their model work.
  if (!model || !model->IsVisibleAtDistance(m_State.cameraDistanceSquared)) return;
  m_State.status |= STATUS_DRAWN;
  model->SetDrawAllNodes(m_InsideView == 0);
  for (int i = 0; i < m_Components.GetCount(); ++i) {
    ComponentClass* c = GetComponent(i);
    if (c->IsActive()) c->UpdateModel();
  }
  for (int i = 0; i < m_AnimationCount; ++i) {
    if (m_State.animationFlags[i]) model->SetAnimationPosition(i, m_State.animationPositions[i]);
  }
  model->AddToSceneWithTransform(&m_State.cameraRelative, &m_Body.orientation, 0);
}

void GameObjectClass::UpdateViewState() {
  // The distance is squared, so the limit has to be a square too: 500 metres would be 250000.
  // Leaving the range stops the sounds once, and m_NearSounds prevents repeats.
  if (m_State.cameraDistanceSquared < m_NearSoundDistance) {
    UpdateSounds();
    m_NearSounds = 1;
  } else if (m_NearSounds) {
    StopAllSounds();
    m_NearSounds = 0;
  }
}

void GameObjectClass::StopAllSounds() {
  SNDInterface* snd = g_ObjWorld.snd;
  for (int i = 0; i < m_SoundSlotCount && i < OBJECT_SOUND_SLOTS; ++i) {
    SoundSlotClass& slot = m_State.sounds[i];
    if (slot.handle != -1 && snd) snd->sndStopSound(&slot.handle);
    slot.handle = -1;
  }
}

void GameObjectClass::UpdateSounds() {
  SNDInterface* snd = g_ObjWorld.snd;
  if (!snd) return;
  for (int i = 0; i < m_SoundSlotCount && i < OBJECT_SOUND_SLOTS; ++i) {
    SoundSlotClass& slot = m_State.sounds[i];
    if (slot.state <= SOUND_SLOT_IDLE) continue;
    int state = slot.state;
    if (state == SOUND_SLOT_RESTART && slot.soundId != -1) {
      // Dropping the handle without stopping the sound makes the play call below start a new one.
      slot.handle = -1;
      state = SOUND_SLOT_PLAY;
    } else if (state == SOUND_SLOT_KEEP) {
      // Keep continues a sound that is still playing and does not start one that has ended.
      state = (slot.soundId != -1 && slot.handle != -1 && snd->sndIsPlaying(slot.handle)) ? SOUND_SLOT_PLAY
                                                                                          : SOUND_SLOT_STOP;
    }
    if (state == SOUND_SLOT_PLAY && slot.soundId == -1) state = SOUND_SLOT_STOP;
    if (state == SOUND_SLOT_PLAY) {
      PositionClass at = m_Body.position;
      if (slot.sampleCount > 0) {
        // The source is the mean of the offsets gathered since the last play: (2, 0, 0) and (4, 0,
        // 0) give (3, 0, 0). Without samples the sound comes from the body position.
        m_Body.BodyToWorldPoint(at, slot.offsetSum * (1.0f / slot.sampleCount));
        slot.offsetSum = {0.0f, 0.0f, 0.0f};
        slot.sampleCount = 0;
      }
      snd->sndPlaySound3D(&slot.handle, slot.soundId, &at, 0);
      if (slot.handle != -1) {
        snd->sndSetSoundVelocity(slot.handle, &m_Body.velocity);
        snd->sndSetVolume(slot.handle, 100);
      }
    } else if (state == SOUND_SLOT_STOP && slot.handle != -1) {
      snd->sndStopSound(&slot.handle);
    }
    // A request lasts for one pass, so a sound that is to go on must be asked for again before the
    // next.
    slot.state = SOUND_SLOT_STOP;
  }
}
