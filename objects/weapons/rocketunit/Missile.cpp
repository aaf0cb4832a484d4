/*
 * Builds a missile or store from its creation record, carries it on its mount, launches it,
 * assigns its target and draws it. Other modules reach it through GetInterface, which hands out
 * small interface objects that forward to the one MissileClass, so they share its body, state
 * flags and ids. DoInitialize has to run first, because it sets type, warhead and guidance and
 * marks the object active. Then SetMounted(1) makes it follow its carrier, and SetMounted(0) runs
 * the launch steps and restarts flightTime. Carrier() and Target() look their objects up again
 * from the stored ids, since either object may be deleted meanwhile.
 */
#include "Missile.h"

#include <cmath>
#include <cstring>

#include "MissileTypeList.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "Rocketunit.h"
#include "Seekers.h"
#include "Shell.h"
#include "VectorMath.h"
#include "WeaponModule.h"
#include "interfaces/avn.h"
#include "interfaces/gfx.h"
#include "interfaces/net.h"
#include "interfaces/obj.h"

RocketunitState g_Rocketunit;

// The index is shared by all callers and moves on with each call. The mask wraps it from 255 back
// to 0, so it stays inside the table.
void wpnNextDirection(float* c, float* s) {
  RocketunitState& r = g_Rocketunit;
  *c = r.directions[r.nextDirection][0];
  *s = r.directions[r.nextDirection][1];
  r.nextDirection = (r.nextDirection + 1) & 255;
}

AVNInterface* wpnAvionics() {
  RocketunitState& r = g_Rocketunit;
  // The flag is set before the lookup, so a lookup that finds nothing is not repeated; callers
  // then keep getting null until avionicsAsked is cleared.
  if (!r.avionicsAsked) {
    r.avionicsAsked = 1;
    shellGetInterface("AVN", &r.avn);
  }
  return r.avn;
}

// ---- the interfaces by kind ------------------------------------------------------------------

struct MissileClass::Tables {
  struct Info final : ObjectInfoClass {
    MissileClass* o;
    int GetInterface(int kind, void** out) override { return o->GetInterface(kind, out); }
    const char* GetTypeName() override { return o->type ? o->type->name : nullptr; }
    const char* GetFullName() override { return GetTypeName(); }
    int GetInfoCode() override { return o->typeIndex; }
    void GetTypeRecord(void** out) override {
      if (out) *out = o->type;
    }
    float GetSpeed() override { return 0.0f; }
    float GetHeading() override { return 0.0f; }
    float GetValue(int) override { return 0.0f; }
    // An unknown id gives -1, which is also the answer for a launcher or target that is not set.
    // The motor states read 0 while the missile is mounted.
    int GetState(int id) override {
      switch (id) {
        case MISSILE_STATE_LAUNCHER: return o->launcherId;
        case MISSILE_STATE_TARGET: return o->targetId;
        case MISSILE_STATE_GUIDANCE_TYPE: return o->guidance ? o->guidance->guidanceType : 0;
        case MISSILE_STATE_RELEASED: return !o->mounted;
        case MISSILE_STATE_BOOSTING: return !o->mounted && (o->state & MSF_BOOSTING);
        case MISSILE_STATE_SUSTAINING: return !o->mounted && (o->state & MSF_SUSTAINING);
        default: return -1;
      }
    }
    int GetFlagValue(int) override { return 0; }
    // A null out gives 0 and writes nothing. Otherwise *out is written in either case, with null
    // for another id, and the result says whether there is something in it.
    int GetObjectValue(int id, void** out) override {
      if (!out) return 0;
      *out = id == MISSILE_DATA_GUIDANCE ? o->guidance : nullptr;
      return *out != nullptr;
    }
  } info;
  struct Motion final : ObjectMotionClass {
    MissileClass* o;
    int GetInterface(int kind, void** out) override { return o->GetInterface(kind, out); }
    void GetPosition(PositionClass* out) override { *out = o->body.position; }
    void GetVelocity(VectorClass* out) override { *out = o->body.velocity; }
    void GetOrientation(MatrixClass* out) override { *out = o->body.orientation; }
    // The rows of the orientation are the body's axes in world terms, and row 1 points forward.
    void GetForward(VectorClass* out) override { *out = o->body.orientation.row[1]; }
    void GetAngles(VectorClass* out) override { *out = o->body.angles; }
    void SetPosition(const PositionClass* p) override { o->body.position = *p; }
    void SetVelocity(const VectorClass* v) override { o->body.SetVelocity(*v); }
    // The velocity along the body's axes depends on the orientation as well as on the world
    // velocity, so the same world velocity is set again after the turn. SetAngles does likewise.
    void SetOrientation(const MatrixClass* m) override {
      o->body.SetOrientation(*m);
      o->body.SetVelocity(o->body.velocity);
    }
    void SetAngles(const VectorClass* a) override {
      o->body.SetAngles(*a);
      o->body.SetVelocity(o->body.velocity);
    }
  } motion;
  struct Mount final : ObjectMountClass {
    MissileClass* o;
    int GetInterface(int kind, void** out) override { return o->GetInterface(kind, out); }
    int IsMounted() override { return o->mounted; }
    void SetMounted(int m) override { o->SetMounted(m); }
    // The id is what lasts: Carrier() rebuilds the pointer from it, so the two must be set
    // together.
    void SetCarrier(BaseObjectClass* c) override {
      o->carrier = c;
      o->carrierId = c ? c->GetID() : -1;
    }
    // Carrier() runs before the id is read, so a deleted carrier gives -1 and not its old id.
    int GetCarrierID() override { return o->Carrier() ? o->carrierId : -1; }
    int IsShown() override { return o->shownMounted; }
    void SetShown(int s) override { o->shownMounted = s; }
    void UpdateMounted() override {
      BaseObjectClass* c = o->Carrier();
      if (o->mounted && c && c->IsActive()) o->FollowCarrier();
    }
    void SetMountOffset(const VectorClass* v) override { o->mountOffset = *v; }
    // The nine floats are compared with the identity, and one difference above VECTOR_EPSILON
    // clears mountIdentity, which makes FollowCarrier multiply the matrices. Reading them from
    // row[0].x relies on the three rows lying one after another without gaps.
    void SetMountOrientation(const MatrixClass* m) override {
      o->mountOrientation = *m;
      const MatrixClass id = MatrixClass::Identity();
      const float* a = &m->row[0].x;
      const float* b = &id.row[0].x;
      o->mountIdentity = 1;
      for (int i = 0; i < 9; ++i)
        if (std::fabs(a[i] - b[i]) > VECTOR_EPSILON) o->mountIdentity = 0;
    }
    void GetMountOffset(VectorClass* out) override { *out = o->mountOffset; }
    void GetMountOrientation(MatrixClass* out) override { *out = o->mountOrientation; }
    ModelClass* GetModelInstance() override { return o->model; }
    // The missile takes the instance over: ReleaseResources gives it back, as does DoInitialize
    // when another model is wanted.
    void SetModel(int id, ModelClass* instance) override {
      o->modelId = id;
      o->model = instance;
    }
  } mount;
  struct Net final : ObjectNetSyncClass {
    MissileClass* o;
    int GetInterface(int kind, void** out) override { return o->GetInterface(kind, out); }
    void HandleNetMessage(int code, const void* data, int length, int sender) override {
      o->ReceiveMessage(code, data, length, sender);
    }
    int GetNetState2() override { return 0; }
    int GetNetState3(void*) override { return 0; }
    void SetNetState4(const void*) override {}
    int GetSyncRecordLength() override { return 0; }
    int BuildSyncRecord(void*) override { return o->m_Active; }
    void ApplySyncRecord(const void*, int, int) override {}
    void MakeNetObject() override { o->m_Flags |= g_ObjWorld.flags.netObject; }
    void MakeRemoteObject() override { o->m_Flags |= g_ObjWorld.flags.remoteObject; }
    float GetSendInterval() override { return 0.5f; }
  } net;
  struct Guidance final : WeaponGuidanceClass {
    MissileClass* o;
    void SetTarget(int id) override { o->SetTarget(id); }
    int GetTargetID() override { return o->targetId; }
    void Jam(int, float strength) override { o->Jam(strength); }
    void Decoy(int kind, int decoyId) override { o->Decoy(kind, decoyId); }
    int GetGuidanceType() override { return o->guidance ? o->guidance->guidanceType : 0; }
    void CopyGuidance(const WeaponTypeRecord* other) override { o->CopyGuidance(other); }
    // Other store kinds get no warhead or guidance block in DoInitialize, so they answer 0 and a
    // null record. A null out just asks about the kind.
    int GetTypeRecord(const WeaponTypeRecord** out) override {
      bool storeKind = o->type && (o->type->storeKind == STORE_UNGUIDED || o->type->storeKind == STORE_MISSILE);
      if (out) *out = storeKind ? o->type : nullptr;
      return storeKind;
    }
    int HasAimPoint() override { return (o->state & MSF_AIM_POINT) != 0; }
    void ClearAimPoint() override { o->state &= ~MSF_AIM_POINT; }
    // A null point changes nothing. Both offsets are zeroed first, so that the scatter of an
    // earlier point does not carry over to this one.
    void SetAimPoint(const WeaponAimPoint* p, int randomOffset) override {
      if (!p) return;
      o->aimPoint = *p;
      o->state |= MSF_AIM_POINT;
      o->aimOffset = o->aimOffsetFirst = 0.0f;
      if (randomOffset) o->RandomAimOffset();
    }
    int GetAimPoint(WeaponAimPoint* out) override {
      if (!(o->state & MSF_AIM_POINT) || !out) return 0;
      *out = o->aimPoint;
      // The stored point stays exact and the scatter goes into the copy, along the horizontal
      // direction (aimCos, aimSin). An offset of 20 along (0.6, 0.8) moves x by 12 and y by 16.
      out->position[0] += o->aimOffset * o->aimCos;
      out->position[1] += o->aimOffset * o->aimSin;
      return 1;
    }
  } guidance;
};

// The interface objects find the missile through their o pointers, which must be set before
// GetInterface gives one out.
MissileClass::MissileClass() : m_Tables(new Tables) {
  m_Tables->info.o = m_Tables->motion.o = m_Tables->mount.o = m_Tables->net.o = m_Tables->guidance.o = this;
}

MissileClass::~MissileClass() {
  ReleaseResources();
  delete m_Tables;
}

// Gives 1 and the interface, or 0 and null for an unknown kind. The casts matter: the caller gets
// a void pointer and must receive the address of the very base class it will cast back to. Apart
// from the shared factory, the pointers end with the missile.
int MissileClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  switch (kind) {
    case OBJECT_KIND_OBJECT:
    case OBJECT_KIND_BASE: *out = static_cast<BaseObjectClass*>(this); break;
    case OBJECT_KIND_FACTORY: *out = g_WeaponClassObject; break;
    case OBJECT_KIND_INFO: *out = static_cast<ObjectInfoClass*>(&m_Tables->info); break;
    case OBJECT_KIND_MOTION: *out = static_cast<ObjectMotionClass*>(&m_Tables->motion); break;
    case OBJECT_KIND_MOUNT: *out = static_cast<ObjectMountClass*>(&m_Tables->mount); break;
    case OBJECT_KIND_NET_SYNC: *out = static_cast<ObjectNetSyncClass*>(&m_Tables->net); break;
    case OBJECT_KIND_WEAPON: *out = static_cast<WeaponGuidanceClass*>(&m_Tables->guidance); break;
    default: *out = nullptr; break;
  }
  return *out != nullptr;
}

BaseObjectClass* MissileClass::Carrier() {
  // Looked up by id: a carrier the object manager deleted is gone, never a stale pointer.
  carrier = carrierId != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(carrierId) : nullptr;
  // Forgetting the id too makes the loss final, so an object that later got the same id could not
  // pass for the carrier.
  if (!carrier) carrierId = -1;
  return carrier;
}

// A mission target reference has no object, so it gives null while targetId still holds it; test
// targetId to learn whether there is a target. Unlike Carrier(), a failed lookup leaves the id
// alone, and Update clears it.
BaseObjectClass* MissileClass::Target() {
  if (targetId == -1 || (targetId & TARGET_REFERENCE_BIT)) return target = nullptr;
  target = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(targetId) : nullptr;
  return target;
}

int MissileClass::IsRemoteObject() const { return (m_Flags & g_ObjWorld.flags.remoteObject) != 0; }

// m_Active stays 0 until the last line, so a null record or a type index without a record leaves
// an inactive object.
void MissileClass::DoInitialize(const void* data) {
  m_Active = 0;
  const auto* r = static_cast<const MissileCreationRecord*>(data);
  RocketunitTypeList& list = g_RocketunitFactory.list;
  WeaponTypeRecord* w = r ? list.Type(r->typeIndex) : nullptr;
  if (!w) return;
  body.Reset();
  effects = w->effects;
  type = w;
  typeIndex = r->typeIndex;
  GFXInterface* gfx = g_ObjWorld.gfx;
  int wanted = r->modelId != -1 ? r->modelId : w->modelId;
  // An instance that is already the wanted model is kept. The release has to null the pointer,
  // because the creation below runs only when model is null.
  if (model && wanted != modelId && gfx) gfx->gfxReleaseModelInstance(&model);
  modelId = wanted;
  if (!model && gfx && modelId != -1) model = gfx->gfxCreateModelInstance(modelId);
  if (model) model->SetCastShadow(g_Rocketunit.shadow >= 2);

  body.position = {r->position[0], r->position[1], r->position[2]};
  // The record's velocity is along the missile's own axes, so the angles must be set before it.
  body.SetAngles({r->angles[0], r->angles[1], r->angles[2]});
  body.SetBodyVelocity({r->bodyVelocity[0], r->bodyVelocity[1], r->bodyVelocity[2]});
  float m = w->mass, half = w->diameter * 0.5f;
  body.SetMass(m);
  // Inertia of a solid cylinder with its long axis along y. For mass 90, length 3 and diameter 0.2
  // it is (0.75 + 0.0025) * 90 = 67.725 across and 0.005 * 90 = 0.45 about the long axis.
  float transverse = (w->length * w->length / 12.0f + half * half / 4.0f) * m;
  body.SetInertia({transverse, half * half / 2.0f * m, transverse});
  trailHandle = flameHandle = -1;
  state = 0;
  weight = g_ObjWorld.gravity * m;
  warhead = nullptr;
  guidance = nullptr;
  if (w->storeKind != STORE_UNGUIDED && w->storeKind != STORE_MISSILE) {
    // MSF_WORLD_WEIGHT says that worldForce already holds the weight, so AerodynamicForces does
    // not set it again. A guided missile starts without it, because steered flight puts the weight
    // into the body force.
    body.worldForce = g_ObjWorld.gravityVector * m;
    state = MSF_WORLD_WEIGHT;
  } else {
    // Both pointers lead into the type record, which other missiles of the type use too; nothing
    // may be changed there for one missile.
    warhead = &w->warhead;
    guidance = &w->guidance;
    if (warhead->fuzeDistance > 0.0f) state |= MSF_AIR_BURST_ARMED;
    if (guidance->guidanceType != GUIDANCE_NONE) {
      state |= MSF_GUIDED;
    } else {
      body.worldForce = g_ObjWorld.gravityVector * m;
      state |= MSF_WORLD_WEIGHT;
    }
    if (w->storeKind == STORE_MISSILE) {
      if (w->missile.boosterNode != -1) state |= MSF_BOOSTER_ATTACHED;
      if (w->missile.guidanceFlags & GUIDANCE_FLAG_LOFT) state |= MSF_LOFT;
      // The duration must be positive because UpdateGraphics divides by it.
      if (w->missile.animationSequence != -1 && w->missile.animationDuration > 0.0f) state |= MSF_ANIMATING;
    }
  }
  searchTimer = rampTime = offBoresightTime = flightTime = 0.0f;
  target = nullptr;
  targetId = -1;
  remoteLaunch = resultPending = targetAssigned = 0;
  previousLine = {0.0f, 1.0f, 0.0f};
  lineFresh = 0;
  mounted = 0;
  shownMounted = 1;
  carrier = nullptr;
  carrierId = -1;
  launcherId = -1;
  m_Active = 1;
}

// Nonzero just marks the store as mounted. Zero launches it, if it has a carrier and a type. Pass
// zero once per launch, since the launch orders, warning and timer reset run again on each such
// call.
void MissileClass::SetMounted(int flag) {
  mounted = flag;
  BaseObjectClass* c = Carrier();
  if (flag || !c || !type) return;
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  launcherId = c->GetID();
  int carried = c->GetFlags();
  bool storeKind = type->storeKind == STORE_UNGUIDED || type->storeKind == STORE_MISSILE;
  if (storeKind) m_Flags |= f.missile;
  bool guided = storeKind && guidance && guidance->guidanceType != GUIDANCE_NONE;
  BaseObjectClass* t = Target();
  // Who launched it decides how hard its guidance is and who makes its blast.
  enum { PLAYER, REMOTE, AI } launch;
  // The order of the tests decides mixed cases: a guided store from a remote carrier counts as AI
  // when its target is the player's object, unless the net reports the launcher as a player's
  // object.
  if (carried & f.playerObject)
    launch = PLAYER;
  else if (guided && g_ObjWorld.net && g_ObjWorld.net->netIsPlayerObject(launcherId))
    launch = REMOTE;
  else if (guided && t && (t->GetFlags() & f.playerObject))
    launch = AI;
  else if (carried & f.remoteObject)
    launch = REMOTE;
  else
    launch = AI;
  if (launch == PLAYER) {
    int e = g_Rocketunit.weaponEffectiveness;
    // Setting 0 gives easy, 1 medium and any other value realistic. The first two start with
    // MSF_TERMINAL_ROLLED already set.
    state |= e == 0 ? MSF_EASY | MSF_TERMINAL_ROLLED : e == 1 ? MSF_MEDIUM | MSF_TERMINAL_ROLLED : MSF_REALISTIC;
    m_Flags |= f.playerLaunched;
    resultPending = 1;
  } else if (launch == REMOTE) {
    state |= MSF_EASY;
    // remoteLaunch keeps Detonate and Submunitions from adding a blast here, and the cleared
    // resultPending keeps EndOfFlight from logging a miss.
    remoteLaunch = 1;
    resultPending = 0;
  } else {
    state |= MSF_REALISTIC;
    resultPending = 1;
  }
  if (guided) {
    if (auto* orders = wpnInterface<ObjectOrdersClass>(c, OBJECT_KIND_ORDERS))
      orders->GiveOrder((carried & f.air) ? MISSILE_ORDER_AIR_LAUNCHED : MISSILE_ORDER_GROUND_LAUNCHED, -1, 0);
    if (t) WarnTarget(MISSILE_WARNING_LAUNCH);
  } else if (storeKind && !(state & MSF_EASY)) {
    LaunchDispersion();
  }
  // Motor phases, the animation and the longest flight time all count from this zero.
  flightTime = 0.0f;
  m_Flags |= f.weaponInFlight;
}

// A mission reference is taken as it is, an object only when it exists and is active. Anything
// else leaves the missile without a target.
void MissileClass::SetTarget(int id) {
  int old = targetId;
  target = nullptr;
  targetId = -1;
  if (id != -1) {
    if (id & TARGET_REFERENCE_BIT) {
      targetId = id;
    } else if (BaseObjectClass* o = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr; o && o->IsActive()) {
      targetId = id;
      target = o;
    }
  }
  wpnAvionics();
  BaseObjectClass* c = Carrier();
  if (c && (c->GetFlags() & g_ObjWorld.flags.playerObject)) m_Flags |= g_ObjWorld.flags.playerTarget;
  targetAssigned = 1;
  // Naming the same target again leaves the line of sight and the ramp running; a change restarts
  // both.
  if (id == old || !type) return;
  lineFresh = 0;
  rampTime = 0.0f;
  bool randomAim = type->storeKind == STORE_MISSILE && guidance && guidance->guidanceType != GUIDANCE_NONE &&
                   (type->missile.guidanceFlags & GUIDANCE_FLAG_RANDOM_AIM);
  bool guidedStore = type->storeKind == STORE_UNGUIDED && guidance && guidance->guidanceType != GUIDANCE_NONE;
  if (randomAim || guidedStore) {
    state &= ~MSF_AIM_POINT;
    ChooseAimPoint();
  }
}

// Takes over the whole type record, so type, warhead and guidance are moved together and keep
// pointing into one record. A different store kind is refused. typeIndex, effects, mass and weight
// stay as they were at creation.
void MissileClass::CopyGuidance(const WeaponTypeRecord* other) {
  if (!other || !type || other->storeKind != type->storeKind) return;
  if (other->storeKind != STORE_UNGUIDED && other->storeKind != STORE_MISSILE) return;
  type = const_cast<WeaponTypeRecord*>(other);
  warhead = &type->warhead;
  guidance = &type->guidance;
  if (type->storeKind == STORE_MISSILE) {
    if (type->missile.boosterNode != -1)
      state |= MSF_BOOSTER_ATTACHED;
    else
      state &= ~MSF_BOOSTER_ATTACHED;
    if (type->missile.guidanceFlags & GUIDANCE_FLAG_LOFT)
      state |= MSF_LOFT;
    else
      state &= ~MSF_LOFT;
  }
}

void MissileClass::FollowCarrier() {
  BaseObjectClass* c = Carrier();
  auto* motion = wpnInterface<ObjectMotionClass>(c, OBJECT_KIND_MOTION);
  if (!motion) return;
  PositionClass at{};
  MatrixClass turn{};
  VectorClass v{};
  motion->GetPosition(&at);
  motion->GetOrientation(&turn);
  motion->GetVelocity(&v);
  // The offset is measured along the carrier's axes. With (2, -1, 0) on an unturned carrier the
  // store sits 2 along x and 1 behind along y.
  VectorClass offset = turn.row[0] * mountOffset.x + turn.row[1] * mountOffset.y + turn.row[2] * mountOffset.z;
  body.position = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
  MatrixClass own = turn;
  if (!mountIdentity) fmatMultiply(&own, &turn, &mountOrientation);
  body.SetOrientation(own);
  // The store leaves with its carrier's speed unless its launcher gives it another.
  body.SetVelocity(v);
}

void MissileClass::UpdateGraphics(float) {
  if (!m_Active) return;
  if ((state & MSF_ANIMATING) && type) {
    const WeaponMissileData& m = type->missile;
    // Runs from 0 to 1: with start 0.5 and duration 2, flight time 1.5 gives 0.5. From 2.5 on it
    // is held at 1, set one last time and the flag cleared. Before the start it is negative and
    // nothing is set.
    float t = (flightTime - m.animationStart) / m.animationDuration;
    if (t >= 1.0f) {
      t = 1.0f;
      state &= ~MSF_ANIMATING;
    }
    if (model && t >= 0.0f) model->SetAnimationPosition(m.animationSequence, t);
  }
  if (mounted) {
    BaseObjectClass* c = Carrier();
    if (c && c->IsActive()) {
      FollowCarrier();
    } else if (!c || !(c->GetFlags() & g_ObjWorld.flags.asleep)) {
      // The carrier is deleted, or inactive without being asleep, and the store ends with it.
      // Under a sleeping carrier it stays active at its last pose.
      carrier = nullptr;
      carrierId = -1;
      m_Active = 0;
      return;
    }
    if (!shownMounted) return;
  }
  CameraClass* camera = g_ObjWorld.camera;
  if (!model || !camera) return;
  VectorClass at{};
  camera->GetRelativePosition(&at, &body.position);
  // The dot product is the squared distance, so 300 away is passed as 90000.
  if (model->IsVisibleAtDistance(at.Dot(at))) model->AddToSceneWithTransform(&at, &body.orientation, 0);
}

// The pointer is cleared, so the destructor's call finds nothing to give back when the resources
// were released before.
void MissileClass::ReleaseResources() {
  if (model && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseModelInstance(&model);
  model = nullptr;
  m_Active = 0;
}
