/*
 * Simulates one aircraft's target sensors: a radar that sweeps a group of objects, acquires the
 * nearest return by chance and builds up a lock, and a search by eye. Start binds the owner and
 * the sensor data; after that each Update checks that the held target still exists, then copies
 * the avionics for a player's aircraft, or runs Track or Sweep for others. Both work through
 * RadarReturn::Signal, where zero means no return. The target is held as an object id, with -1 for
 * none, and the mode, state and lock timer decide what the next step does. SearchTarget and
 * CanDetect use sight rules instead and share visTest.
 */
#include "AircraftRadar.h"

#include "AircraftModule.h"

#include <cmath>

#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "ObjectsNear.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "SensorRoutines.h"
#include "Shell.h"
#include "interfaces/aircraft.h"
#include "interfaces/avn.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

namespace {

constexpr float kDopplerNotchSpeed = 33.44f;
constexpr float kDopplerClutterHeight = 50.0f;
constexpr float kPlainClutterHeight = 1000.0f;
// A target's centre against the position the world's grid holds it at, a step old.
constexpr float kSweepMargin = 200.0f;  // metres

// Null when the object is null or refuses the kind. The cast from void* is unchecked, so T must be
// the type the object hands out for that kind.
template <class T>
T* interfaceOf(BaseObjectClass* object, int kind) {
  void* p = nullptr;
  if (!object || !object->GetInterface(kind, &p)) return nullptr;
  return static_cast<T*>(p);
}

ObjectSignatureClass* signatureOf(BaseObjectClass* o) { return interfaceOf<ObjectSignatureClass>(o, OBJECT_KIND_SIGNATURE); }

// Points from the second argument to the first. The subtraction comes before the narrowing to
// float, so large coordinates do not lose their small difference.
VectorClass offset(const PositionClass& to, const PositionClass& from) {
  return {float(to.x - from.x), float(to.y - from.y), float(to.z - from.z)};
}

// Every bit of the mask must be set: mask 6 against flags 4 gives 0. An empty mask counts as not
// set.
int hasFlag(BaseObjectClass* o, int mask) { return mask && (o->GetFlags() & mask) == mask; }
void addFlags(BaseObjectClass* o, int mask) { o->SetFlags(o->GetFlags() | mask); }

// With no world interface the line counts as clear.
int lineOfSight(const PositionClass& from, const PositionClass& to, int throughClouds) {
  return g_ObjWorld.wld ? g_ObjWorld.wld->wldIsLineOfSightClear(&from, &to, throughClouds) : 1;
}

void logEvent(int kind, int ownerId, int targetId) {
  if (!g_ObjWorld.msn) return;
  MissionEventRecord e{};
  e.kind = static_cast<int16_t>(kind);
  e.count = 1;
  e.actorId = ownerId;
  e.objectId = targetId;
  e.value = e.further[0] = e.further[1] = -1;
  g_ObjWorld.msn->msnAddEventLogEntry(&e);
}

int hasInterceptRadar(const DetectSystemDataClass* d) { return d && (d->flags & DETECT_AIR_INTERCEPT_RADAR); }

// Whether a body-axes offset lies in front and inside the scan limits.
int insideScan(const VectorClass& b, const DetectSystemDataClass* d) {
  // The y axis points forward. Dropping y <= 0 keeps both angles within a quarter turn, and each
  // is then compared separately, in radians: an offset of (10, 100, 0) has azimuth 0.0997 and
  // elevation 0.
  if (!(b.y > 0.0f)) return 0;
  return std::fabs(std::atan2(b.x, b.y)) < d->azimuthLimit && std::fabs(std::atan2(b.z, b.y)) < d->elevationLimit;
}

// What one search over a group keeps: the record first, as the object manager hands it back.
struct RadarSearchContext {
  ObjectEnumerationRecord r;
  ObjectStateBlock* owner;
  const DetectSystemDataClass* data;
  int ownerId;
  // An object id, -1 until something is found; bestD2 means nothing before then.
  int best;
  float bestD2;
  float rangeSquared;
};

struct VisualSearchContext {
  // Must stay the first member: visTestTarget casts the record pointer back to the whole context.
  ObjectEnumerationRecord r;
  int ownerId;
  int skippedId;
  int best;
  float bestD2;
  PositionClass eye;
};

// Without a mission no side bits are added and the mask is the targetable flag alone.
int enemyMask(BaseObjectClass* self) {
  int side = g_ObjWorld.msn ? g_ObjWorld.msn->msnGetObjectOpposingSide(self) : 0;
  return side | g_ObjWorld.flags.targetable;
}

}  // namespace

// The radar test and the track strength share their steps; a sweep adds the chance.
struct RadarReturn {
  // Runs the tests in turn and gives 0 at the first that fails: range, raw signal, ground clutter,
  // jamming, then scan limits and line of sight. The caller supplies the range and power, so
  // searching and tracking can differ in reach. The data pointer must not be null.
  static float Signal(ObjectStateBlock* owner, const DetectSystemDataClass* d, BaseObjectClass* target,
                      float rangeSquared, float power, bool sweep) {
    ObjectSignatureClass* sig = signatureOf(target);
    if (!sig || !owner->body) return 0.0f;
    const PositionClass& self = owner->body->position;
    PositionClass at{};
    sig->GetCenter(&at);
    const VectorClass to = offset(at, self);
    const float d2 = to.Dot(to);
    // Written as a negated less-than so that a distance that is not a number is rejected too.
    if (!(d2 < rangeSquared)) return 0.0f;
    float s = radarReturnSignal(d2, sig->GetRadarCrossSection(&self), power);
    if (!(s > 1.0f)) return 0.0f;
    // A set with Doppler look-down suffers clutter only when radarIsLookDown says so, and must
    // then pass the speed gate as well. Any other set gets clutter, with the larger height, for
    // each target below its own altitude.
    if (d->flags & DETECT_DOPPLER_LOOKDOWN) {
      if (radarIsLookDown(target, &to, d2)) {
        const float r = std::sqrt(d2);
        // A target at exactly the radar's position gets a zero direction instead of a division by
        // zero.
        const VectorClass n = r > 0.0f ? VectorClass{to.x / r, to.y / r, to.z / r} : VectorClass{0.0f, 0.0f, 0.0f};
        if (!radarPassesDopplerGate(target, &n, kDopplerNotchSpeed)) return 0.0f;
        s = radarApplyGroundClutter(s, kDopplerClutterHeight, target);
      }
    } else if (to.z < 0.0f) {
      s = radarApplyGroundClutter(s, kPlainClutterHeight, target);
    }
    if (!(s > 0.0f)) return 0.0f;
    if (sweep) {
      // Jamming is taken off before the draw: signal 60 against jamming 25 leaves 35 for the
      // percent chance. The cast drops fractions, so 1.9 is drawn as 1.
      if (sig->IsJamming()) {
        s -= sig->GetJammingStrength(owner->object);
        if (!(s > 1.0f)) return 0.0f;
      }
      if (!rndPercentChance(static_cast<int>(s))) return 0.0f;
    } else {
      // No draw on this path, so a held track does not flicker at random from frame to frame.
      s = radarApplyJamming(s, owner->object, target);
      if (!(s > 0.0f)) return 0.0f;
    }
    VectorClass body{};
    owner->body->WorldToBodyPoint(body, at);
    if (!insideScan(body, d) || !lineOfSight(at, self, 1)) return 0.0f;
    return s;
  }
};

namespace {

// Keeps the nearest return, not the strongest; at equal distance the first one stays. Every target
// that passes is notified of the contact, including those that lose to a nearer one.
int radarTestTarget(BaseObjectClass* o, ObjectEnumerationRecord* r) {
  auto* c = reinterpret_cast<RadarSearchContext*>(r);
  if (!o || o->GetID() == c->ownerId) return 0;
  ObjectStateBlock* owner = c->owner;
  const DetectSystemDataClass* d = c->data;
  if (!(RadarReturn::Signal(owner, d, o, c->rangeSquared, d->searchPower, true) > 0.0f)) return 0;
  // Not null here, since Signal gives 0 for an object without a signature.
  ObjectSignatureClass* sig = signatureOf(o);
  PositionClass at{};
  sig->GetCenter(&at);
  const VectorClass to = offset(at, owner->body->position);
  const float d2 = to.Dot(to);
  if (c->best == -1 || d2 < c->bestD2) {
    c->best = o->GetID();
    c->bestD2 = d2;
  }
  sig->NotifyRadarContact(c->ownerId, 1);
  return 0;
}

// The sight test: 1 when the object is nearer than the best so far and seen.
int visTest(VisualSearchContext* c, BaseObjectClass* o) {
  if (!o) return 0;
  const int id = o->GetID();
  if (id == c->ownerId || id == c->skippedId) return 0;
  ObjectSignatureClass* sig = signatureOf(o);
  if (!sig) return 0;
  PositionClass at{};
  sig->GetTopPoint(&at);
  const VectorClass to = offset(at, c->eye);
  float d2 = to.Dot(to);
  const float seen = sig->GetVisibleDistance();
  if (!(d2 < seen * seen)) return 0;
  ObjectDamageClass* damage = interfaceOf<ObjectDamageClass>(o, OBJECT_KIND_DAMAGE);
  const int state = damage ? damage->GetDamageState() : 0;
  if (state >= DAMAGE_DESTROYED) return 0;
  // A disabled object is hard to pick out: it counts twice as far.
  if (state >= DAMAGE_DISABLED) d2 *= 4.0f;
  // The range check above used the true distance, but this contest uses the weighted one: a
  // disabled object at 1000 counts as 2000 and loses to an intact one at 1500.
  if (c->best != -1 && !(d2 < c->bestD2)) return 0;
  // Sight passes 0 for throughClouds, where the radar passes 1.
  if (!lineOfSight(at, c->eye, 0)) return 0;
  c->best = id;
  c->bestD2 = d2;
  const ObjectFlagMasks& m = g_ObjWorld.flags;
  // The event and flags come once per object, at its first sighting. During a search this also
  // reaches an object that was best for a moment and is later beaten by a nearer one.
  if (!hasFlag(o, m.identified)) {
    logEvent(16, c->ownerId, id);
    addFlags(o, m.detected | m.identified);
  }
  return 1;
}

int visTestTarget(BaseObjectClass* o, ObjectEnumerationRecord* r) {
  visTest(reinterpret_cast<VisualSearchContext*>(r), o);
  return 0;
}

}  // namespace

// ---- set-up and modes ------------------------------------------------------------------------------

void AircraftRadarClass::Start(ObjectStateBlock* owner, const DetectSystemDataClass* data) {
  // Both pointers are kept, not copied, so the owner and the data must outlive their use here.
  // Update does nothing while either is null.
  m_Owner = owner;
  m_Data = data;
  m_Mode = AIRCRAFT_RADAR_NONE;
  m_State = AIRCRAFT_RADAR_IDLE;
  m_SearchFlag = 0;
  m_LockTimer = 0.0f;
  m_SkippedId = -1;
  m_TargetId = -1;
  // Aircraft of one flight do not sweep in step.
  m_SearchTimer = objRandomFloat(data ? data->searchTime : 0.0f);
}

BaseObjectClass* AircraftRadarClass::Self() const { return m_Owner ? m_Owner->object : nullptr; }

int AircraftRadarClass::IsRemoteOwner() const {
  BaseObjectClass* self = Self();
  const int remote = g_ObjWorld.flags.remoteObject;
  return self && remote && (self->GetFlags() & remote);
}

// Looked up afresh on each call, so no object pointer is held between steps; callers must handle
// null.
BaseObjectClass* AircraftRadarClass::GetTarget() const {
  if (m_TargetId == -1 || !g_ObjWorld.obj) return nullptr;
  return g_ObjWorld.obj->objGetObject(m_TargetId);
}

// An id that finds no object becomes -1. Mode, state and lock timer are left as they were.
void AircraftRadarClass::SetTarget(int id) {
  BaseObjectClass* t = id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  m_TargetId = t ? t->GetID() : -1;
}

// Returns the mode now in force, which can differ from the one asked for: without an intercept
// radar, a search request gives off.
int AircraftRadarClass::SetMode(int mode) {
  ApplyMode(mode);
  return m_Mode;
}

void AircraftRadarClass::ApplyMode(int m) {
  if (m >= AIRCRAFT_RADAR_SEARCH && m <= AIRCRAFT_RADAR_SINGLE_TARGET && !hasInterceptRadar(m_Data))
    m = AIRCRAFT_RADAR_OFF;
  // Comes after the substitution above, so repeating a request, even a refused one, does not
  // disturb the state or the lock timer.
  if (m == m_Mode) return;
  if (m < AIRCRAFT_RADAR_OFF || m > AIRCRAFT_RADAR_GROUND) {
    DropTarget();
    m_State = AIRCRAFT_RADAR_IDLE;
    m_LockTimer = 0.0f;
  } else if (m == AIRCRAFT_RADAR_SEARCH) {
    m_State = AIRCRAFT_RADAR_SEARCHING;
  } else if (m == AIRCRAFT_RADAR_TRACK_WHILE_SCAN || m == AIRCRAFT_RADAR_SINGLE_TARGET) {
    // Raises an idle radar only. Going from track-while-scan to single target keeps a running
    // track and its timer.
    if (m_State <= AIRCRAFT_RADAR_IDLE) m_State = AIRCRAFT_RADAR_SEARCHING;
  } else {
    m_State = AIRCRAFT_RADAR_IDLE;
    m_LockTimer = 0.0f;
  }
  m_Mode = m;
}

void AircraftRadarClass::SetState(int s) {
  m_State = s;
  switch (s) {
    case 1: m_Mode = AIRCRAFT_RADAR_SEARCH; break;
    case 2: m_Mode = AIRCRAFT_RADAR_TRACK_WHILE_SCAN; m_SearchFlag = 0; break;
    case 3:
    case 4: m_Mode = AIRCRAFT_RADAR_SINGLE_TARGET; m_SearchFlag = 0; break;
    default: m_Mode = AIRCRAFT_RADAR_OFF; break;
  }
  // State 1 falls in here too: it selects search mode and lets the target go. States 2 to 4 keep
  // the target.
  if (s < 2 || s > 4) {
    DropTarget();
    m_SearchFlag = 1;
  }
}

float AircraftRadarClass::GetSearchRange() const {
  return hasInterceptRadar(m_Data) ? m_Data->searchRange : AIRCRAFT_RADAR_DEFAULT_RANGE;
}

// ---- the step ----------------------------------------------------------------------------------------

void AircraftRadarClass::Update() {
  if (!m_Owner || !m_Data || !m_Owner->body) return;
  BaseObjectClass* target = GetTarget();
  // Done before the player and remote branches, so those do not start from a target that has gone
  // inactive.
  if (!target || !target->IsActive()) {
    DropTarget();
    target = nullptr;
  }
  if (m_Owner->status & STATUS_PLAYER) {
    SyncFromAvionics();
    return;
  }
  if (IsRemoteOwner() || m_Mode <= AIRCRAFT_RADAR_OFF || m_State <= AIRCRAFT_RADAR_IDLE) return;
  // Search mode sweeps even while it holds a target; the other modes stop sweeping once they have
  // one.
  if (target && m_Mode != AIRCRAFT_RADAR_SEARCH)
    Track(target);
  else
    Sweep();
}

void AircraftRadarClass::Track(BaseObjectClass* target) {
  const float s = GetTrackStrength(target);
  if (!(s > 0.0f)) {
    m_State = AIRCRAFT_RADAR_SEARCHING;
    DropTarget();
    m_LockTimer = 0.0f;
    return;
  }
  m_SearchFlag = 0;
  if (m_State < AIRCRAFT_RADAR_LOCKED && m_Mode == AIRCRAFT_RADAR_SINGLE_TARGET) {
    // Strength sets the pace, capped at 100: at strength 50 the timer gains half the frame time,
    // so a trackTime of 4 takes 8. Track-while-scan does not advance it.
    m_LockTimer += (s < 100.0f ? s : 100.0f) * m_Owner->frameTime * 0.01f;
    if (m_LockTimer > m_Data->trackTime) {
      m_State = AIRCRAFT_RADAR_LOCKED;
      // Sent once per lock, because the locked state fails the outer test on later frames.
      if (ObjectSignatureClass* sig = signatureOf(target)) sig->NotifyRadarContact(Self()->GetID(), 3);
    }
  }
}

void AircraftRadarClass::Sweep() {
  m_SearchTimer += m_Owner->frameTime;
  if (!(m_SearchTimer > m_Data->searchTime)) return;
  // Subtracting instead of zeroing carries the excess over: with a searchTime of 2, a timer at 2.1
  // restarts from 0.1 and the average rate holds.
  m_SearchTimer -= m_Data->searchTime;
  m_State = AIRCRAFT_RADAR_SEARCHING;
  OBJInterface* obj = g_ObjWorld.obj;
  BaseObjectClass* self = Self();
  if (!obj || !self) return;
  RadarSearchContext c{};
  c.owner = m_Owner;
  c.data = m_Data;
  c.ownerId = self->GetID();
  c.best = -1;
  c.rangeSquared = m_Data->searchRange * m_Data->searchRange;
  c.r.mode = 0;
  c.r.groupId = m_Mode == AIRCRAFT_RADAR_GROUND ? g_ObjWorld.landunitGroup : g_ObjWorld.aircraftGroup;
  c.r.flagMask = enemyMask(self);
  c.r.callback = radarTestTarget;
  // Nothing beyond the search range answers, not even with a chance drawn.
  objWalkNear(&c.r, m_Owner->body->position, m_Data->searchRange + kSweepMargin);
  // Each sweep keeps what it found: a target the last one found and this one did not is gone.
  BaseObjectClass* found = c.best != -1 ? obj->objGetObject(c.best) : nullptr;
  m_TargetId = found ? found->GetID() : -1;
  if (!found) return;
  const int detected = g_ObjWorld.flags.detected;
  if (!hasFlag(found, detected)) {
    logEvent(15, c.ownerId, m_TargetId);
    addFlags(found, detected);
  }
  if (m_Mode == AIRCRAFT_RADAR_TRACK_WHILE_SCAN || m_Mode == AIRCRAFT_RADAR_SINGLE_TARGET) {
    // Detection used the search range and power; acquisition must also pass with the track values
    // and then win a second draw.
    const float s = GetTrackStrength(found);
    if (s > 0.0f && rndPercentChance(static_cast<int>(s))) {
      m_LockTimer = 0.0f;
      m_SearchFlag = 0;
      m_State = AIRCRAFT_RADAR_TRACKING;
      return;
    }
    // Not acquired: the next sweep tries again. Kept, the target would be tracked and locked
    // from the next frame on as if the chance had come up.
    DropTarget();
  }
  m_SearchFlag = 0;
}

void AircraftRadarClass::SyncFromAvionics() {
  // The avionics the player's type holds; asking the registry each step would log its absence
  // each step for a type without avionics.
  AVNInterface* avn = g_Jetbody.avn;
  if (!avn) return;
  const int a = avn->avnGetRadarMode();
  int mode = AIRCRAFT_RADAR_OFF;
  BaseObjectClass* locked = nullptr;
  if (a == 5) {
    mode = AIRCRAFT_RADAR_GROUND;
  } else if (a == 1 || a == 4) {
    mode = AIRCRAFT_RADAR_SEARCH;
  } else if (a == 2 || a == 3) {
    avn->avnGetLockedTarget(&locked);
    // Without an active locked target the mode falls back to search. The block below relies on
    // this when it uses locked without a null check.
    mode = locked && locked->IsActive() ? (a == 2 ? AIRCRAFT_RADAR_TRACK_WHILE_SCAN : AIRCRAFT_RADAR_SINGLE_TARGET)
                                        : AIRCRAFT_RADAR_SEARCH;
  }
  m_Mode = mode;
  if (mode == AIRCRAFT_RADAR_TRACK_WHILE_SCAN || mode == AIRCRAFT_RADAR_SINGLE_TARGET) {
    m_TargetId = locked->GetID();
    // Depends on the numbering of the mode and state constants; renumbering either set changes the
    // state stored here.
    m_State = mode - 1;
    m_SearchFlag = 0;
    return;
  }
  m_State = mode == AIRCRAFT_RADAR_SEARCH ? AIRCRAFT_RADAR_SEARCHING : AIRCRAFT_RADAR_IDLE;
  DropTarget();
  m_SearchFlag = 1;
}

// ---- by eye --------------------------------------------------------------------------------------------

void AircraftRadarClass::SearchTarget() {
  BaseObjectClass* self = Self();
  OBJInterface* obj = g_ObjWorld.obj;
  if (!self || !m_Owner->body || !obj || IsRemoteOwner()) return;
  // With the radar off, each call searches again and may replace the target. In the other modes a
  // held target ends the call.
  if (m_Mode == AIRCRAFT_RADAR_NONE || (m_TargetId != -1 && m_Mode != AIRCRAFT_RADAR_OFF)) return;
  DropTarget();
  VisualSearchContext c{};
  c.ownerId = self->GetID();
  c.skippedId = m_SkippedId;
  c.best = -1;
  c.eye = m_Owner->body->position;
  c.r.mode = 0;
  c.r.groupId = m_Mode == AIRCRAFT_RADAR_GROUND ? g_ObjWorld.landunitGroup : g_ObjWorld.aircraftGroup;
  c.r.flagMask = enemyMask(self);
  c.r.callback = visTestTarget;
  obj->objEnumerateObjects(0, 1, &c.r);
  if (c.best == -1) return;
  if (BaseObjectClass* found = obj->objGetObject(c.best)) {
    m_TargetId = found->GetID();
    // Set to 1 for a target found by eye; Track and Sweep clear it for one held by radar.
    m_SearchFlag = 1;
  }
}

int AircraftRadarClass::CanDetect(BaseObjectClass* target, int force) {
  if (!target) return 0;
  // A target already tracked or locked counts as detected without a sight test, unless force is
  // set.
  if (!force && m_State > AIRCRAFT_RADAR_SEARCHING && target->GetID() == m_TargetId) return 1;
  BaseObjectClass* self = Self();
  if (!self || !m_Owner->body) return 0;
  VisualSearchContext c{};
  c.ownerId = self->GetID();
  c.skippedId = -1;
  // With no best so far, visTest has no rival to compare, so the answer rests on sight alone. A
  // first sighting still logs its event and sets the flags.
  c.best = -1;
  c.eye = m_Owner->body->position;
  return visTest(&c, target);
}

// ---- what others ask of the radar ---------------------------------------------------------------------

float AircraftRadarClass::GetTrackStrength(BaseObjectClass* target) {
  if (!target || !m_Owner || !m_Data) return 0.0f;
  return RadarReturn::Signal(m_Owner, m_Data, target, m_Data->trackRange * m_Data->trackRange, m_Data->trackPower,
                             false);
}

float AircraftRadarClass::GetTargetQuality(const PositionClass* position, int lineOfSightWanted) {
  if (m_State <= AIRCRAFT_RADAR_IDLE || !position || !m_Owner || !m_Owner->body || !m_Data) return 0.0f;
  const float r = m_Data->searchRange;
  const PositionClass& self = m_Owner->body->position;
  const VectorClass to = offset(*position, self);
  const float d2 = to.Dot(to);
  // Quality falls with the squared distance and reaches zero at about 1.41 times the search range.
  // With a range of 100, reach is 20000: distance 50 gives 87.5 and distance 100 gives 50.
  const float reach = 2.0f * r * r;
  if (!(d2 < reach)) return 0.0f;
  VectorClass body{};
  m_Owner->body->WorldToBodyPoint(body, *position);
  if (!insideScan(body, m_Data)) return 0.0f;
  if (lineOfSightWanted && !lineOfSight(*position, self, 1)) return 0.0f;
  return (1.0f - d2 / reach) * 100.0f;
}
