/*
 * Finds and holds one unit's target. Each step first discards a dead target and follows the data
 * link, then a local unit with a running radar either works the lock it holds or sweeps for a new
 * target; the search by eye runs separately on its own timer. These paths share one target
 * reference, so a change to how one of them sets or clears it affects the others. Start has to
 * come first, since the steps return early without data, and the timers carry state from one step
 * to the next.
 */
#include "DetectSystem.h"

#include <cmath>
#include <initializer_list>

#include "ObjectAIClass.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "SensorRoutines.h"
#include "Turret.h"
#include "UnitProfile.h"
#include "UnitModule.h"
#include "UnitObject.h"
#include "interfaces/msn.h"
#include "interfaces/wld.h"

namespace {

// Two timers in TrackingBranch use this period: stateTimer for the loss to clutter and searchTimer
// for the test of a weak lock.
constexpr float kLockCheckPeriod = 4.0f;  // s between the checks of a held lock

ObjectSignatureClass* signatureOf(BaseObjectClass* o) { return unitInterface<ObjectSignatureClass>(o, OBJECT_KIND_SIGNATURE); }

// The plain unit position is filled in first, so an object without a signature still yields a
// usable point.
PositionClass centreOf(BaseObjectClass* o) {
  PositionClass p = unitPositionOf(o);
  if (ObjectSignatureClass* s = signatureOf(o)) s->GetCenter(&p);
  return p;
}

PositionClass sightPointOf(BaseObjectClass* o) {
  PositionClass p = unitPositionOf(o);
  if (ObjectSignatureClass* s = signatureOf(o)) s->GetTopPoint(&p);
  return p;
}

float squared(const VectorClass& v) { return v.Dot(v); }

// With no world module loaded, each line counts as clear. Radar callers pass 1 for throughClouds;
// the search by eye passes 0.
int lineOfSight(const PositionClass& a, const PositionClass& b, int throughClouds) {
  return g_ObjWorld.wld ? g_ObjWorld.wld->wldIsLineOfSightClear(&a, &b, throughClouds) : 1;
}

// The clutter step keeps the loss it caused, in percent of the signal it was given.
float applyClutter(float signal, float clutterHeight, BaseObjectClass* target, float* lossPercent) {
  // A signal of 80 that comes back as 60 gives a loss of 25 percent. The test for a positive
  // signal keeps the division away from zero.
  float after = radarApplyGroundClutter(signal, clutterHeight, target);
  *lossPercent = signal > 0.0f ? (1.0f - after / signal) * 100.0f : 0.0f;
  return after;
}

// Callers test the detected or identified flag before the call and set it afterwards, which keeps
// one object from being reported at every search.
void logSighting(int kind, int actorId, BaseObjectClass* target) {
  if (!g_ObjWorld.msn || !target) return;
  MissionEventRecord e{};
  e.kind = static_cast<int16_t>(kind);
  e.count = 1;
  e.actorId = actorId;
  e.objectId = target->GetID();
  e.value = e.further[0] = e.further[1] = -1;
  g_ObjWorld.msn->msnAddEventLogEntry(&e);
}

}  // namespace

// Only groupId changes between the two walks, so whatever the callback gathers behind the record
// carries over from aircraft to land units. That is how one nearest candidate comes out of both
// groups. The caller fills in the mode, mask and callback beforehand.
void detectWalkTargetGroups(int targetType, ObjectEnumerationRecord* r) {
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj) return;
  UnitProfileScope walks(UNIT_PROFILE_WALKS);
  if (targetType & UNIT_TARGET_AIR) {
    r->groupId = g_ObjWorld.aircraftGroup;
    obj->objEnumerateObjects(0, 1, r);
    if (g_UnitProfile.on) ++g_UnitProfile.walks;
  }
  if (targetType & UNIT_TARGET_GROUND) {
    r->groupId = g_ObjWorld.landunitGroup;
    obj->objEnumerateObjects(0, 1, r);
    if (g_UnitProfile.on) ++g_UnitProfile.walks;
  }
}

// ---- set-up and modes ------------------------------------------------------------------------------

void DetectSystemClass::Start(const UnitDetectDataClass* d, ObjectStateBlock* o) {
  // The pointer is kept, not the contents, so the data has to outlive this object.
  data = d;
  owner = o;
  mode = DETECT_OFF;
  radarState = RADAR_OFF;
  stateTimer = signal = clutterLoss = 0.0f;
  target.Clear();
  dataLinkSource.Clear();
  // Units of one group do not search in step.
  searchTimer = objRandomFloat(d ? d->searchTime : 0.0f);
  visualTimer = objRandomFloat(d ? d->visualSearchTime : 0.0f);
}

BaseObjectClass* DetectSystemClass::Self() const { return owner ? owner->object : nullptr; }

int DetectSystemClass::IsRemote() const { return objIsRemote(Self()); }

int DetectSystemClass::EnemyMask() const {
  return g_ObjWorld.msn ? g_ObjWorld.msn->msnGetObjectOpposingSide(Self()) : 0;
}

// The checks run downwards and each feeds the next: track asked of a type that has just the visual
// flag becomes search, then visual. Asking for the mode already in force returns early and keeps
// the target and the timers.
void DetectSystemClass::SetMode(int wanted) {
  if (!data) return;
  int m = wanted;
  if (m == DETECT_TRACK && !(data->flags & UNIT_DETECT_TRACK_RADAR)) m = DETECT_SEARCH;
  if (m == DETECT_SEARCH && !(data->flags & UNIT_DETECT_SEARCH_RADAR)) m = DETECT_VISUAL;
  if (m == DETECT_VISUAL && !(data->flags & UNIT_DETECT_VISUAL)) m = DETECT_OFF;
  if (m < DETECT_OFF || m > DETECT_TRACK) m = DETECT_OFF;
  if (m == mode) return;
  if (m == DETECT_SEARCH)
    radarState = RADAR_SEARCHING;
  else if (m == DETECT_TRACK)
    radarState = radarState == RADAR_OFF ? RADAR_SEARCHING : radarState;
  else
    radarState = RADAR_OFF;
  mode = m;
  stateTimer = 0.0f;
  target.Clear();
}

// ---- the step ----------------------------------------------------------------------------------------

void DetectSystemClass::Update() {
  // Without data or an owner nothing below can run; the later helpers use both unchecked.
  if (!data || !owner) return;
  BaseObjectClass* current = target.Get();
  if (current && !unitIsAlive(current)) {
    target.Clear();
    current = nullptr;
  }
  FollowDataLink();
  // A copy's radar follows its owner's records.
  if (IsRemote() || mode < DETECT_SEARCH || radarState == RADAR_OFF) return;
  // Read again because FollowDataLink may have set or cleared the target.
  current = target.Get();
  if (current && mode == DETECT_TRACK)
    TrackingBranch(current);
  else
    SearchBranch();
}

void DetectSystemClass::FollowDataLink() {
  BaseObjectClass* source = dataLinkSource.Get();
  if (!source || !unitIsAlive(source)) {
    // Tells a link whose source died or vanished from no link at all. Below the radar modes the
    // target may have come over the link, so it goes too; a radar keeps its own.
    if (dataLinkSource.IsSet()) {
      dataLinkSource.Clear();
      if (mode < DETECT_SEARCH) target.Clear();
    }
    return;
  }
  // A target already held in a radar mode wins over the linked one. Otherwise the target is
  // cleared and taken afresh at each step, so it follows the source's choice.
  if (IsRemote() || (target.IsSet() && mode >= DETECT_SEARCH)) return;
  target.Clear();
  ObjectSignatureClass* sig = signatureOf(source);
  // A track radar accepts whatever target the source names, as it must acquire it itself. The
  // other modes need a source that is already tracking.
  if (!sig || (mode != DETECT_TRACK && sig->GetRadarState() < RADAR_TRACKING)) return;
  BaseObjectClass* t = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(sig->GetRadarTargetID()) : nullptr;
  if (!t || !unitIsAlive(t)) return;
  target.Set(t);
  if (mode == DETECT_TRACK) {
    radarState = RADAR_ACQUIRING;
    stateTimer = 0.0f;
  }
}

// Clearing the target sends the next Update to SearchBranch, even in track mode.
void DetectSystemClass::LoseLock() {
  target.Clear();
  radarState = RADAR_SEARCHING;
  stateTimer = 0.0f;
  signal = 0.0f;
}

void DetectSystemClass::TrackingBranch(BaseObjectClass* t) {
  const float dt = owner->frameTime;
  // Comes first because it also refreshes clutterLoss, which the loss check below uses when the
  // radar covers air targets.
  float s = TrackSignal(t);
  int lost = 0;
  // A target given while the radar only searched (by another object, say) is acquired from
  // the start: held at searching it would never be tracked.
  if (s > 0.0f && radarState < RADAR_ACQUIRING) {
    radarState = RADAR_ACQUIRING;
    stateTimer = 0.0f;
  }
  if (s > 0.0f && radarState == RADAR_ACQUIRING) {
    // A weak return slows acquisition: at signal 50 and a step of 0.1 s the timer gains 0.05 s, so
    // a trackTime of 2 s takes about 4 s. The cap at 100 keeps a strong return from beating real
    // time.
    stateTimer += (s < 100.0f ? s : 100.0f) * 0.01f * dt;
    if (stateTimer > data->trackTime) {
      radarState = RADAR_TRACKING;
      if (ObjectSignatureClass* sig = signatureOf(t)) sig->NotifyRadarContact(Self()->GetID(), 3);
    }
  } else if (s > 0.0f && radarState >= RADAR_TRACKING) {
    stateTimer += dt;
    // A loop, so that a long step still makes its full number of checks: 9 s on the timer gives
    // two and leaves 1 s.
    while (stateTimer > kLockCheckPeriod) {
      stateTimer -= kLockCheckPeriod;
      if (rndPercentChance(static_cast<int>(clutterLoss))) lost = 1;
    }
  }
  if (s > 0.0f && !lost) {
    signal = s;
    searchTimer += dt;
    while (searchTimer > kLockCheckPeriod && !lost) {
      searchTimer -= kLockCheckPeriod;
      WeaponSystemClass* weapon = unitOf(owner)->Link()->weapon;
      // The weak lock is tested only while no missile is in flight. A signal of 70 skips the test
      // 70 percent of the time.
      if (weapon && weapon->missilesInFlight == 0 && !rndPercentChance(static_cast<int>(signal)))
        lost = !LockHolds(t, s);
    }
  }
  if (s <= 0.0f || lost) LoseLock();
}

// 1 when no other enemy lies near enough to the target to draw the weak lock off it.
int DetectSystemClass::LockHolds(BaseObjectClass* t, float s) {
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj) return 1;
  // The weaker the signal, the wider the circle: signal 40 gives 0.3 of the track range, and 100
  // or more gives zero, which the minimum range check below turns into a lock that holds.
  float f = (1.0f - 0.01f * s) * 0.5f;
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  float radius = f * data->trackRange;
  if (!(data->minimumRange < radius)) return 1;
  PositionClass radar = GetRadarWorldPosition();
  const ObjectFlagMasks& m = g_ObjWorld.flags;
  ObjectEnumerationRecord r{};
  r.mode = 2;
  r.flagMask = EnemyMask() | m.identified | m.detected | m.targetable;
  r.radius = radius;
  r.centre[0] = radar.x;
  r.centre[1] = radar.y;
  r.centre[2] = radar.z;
  int type = data->flags & UNIT_DETECT_TARGET_TYPE_MASK;
  for (int group : {g_ObjWorld.aircraftGroup, g_ObjWorld.landunitGroup}) {
    bool wanted = group == g_ObjWorld.aircraftGroup ? (type & UNIT_TARGET_AIR) : (type & UNIT_TARGET_GROUND);
    if (!wanted) continue;
    r.groupId = group;
    int id = -1;
    {
      UnitProfileScope walks(UNIT_PROFILE_WALKS);
      id = obj->objEnumerateObjects(0, 1, &r);
      if (g_UnitProfile.on) ++g_UnitProfile.walks;
    }
    // Finding the tracked target itself does not count against the lock.
    if (id != -1 && id != t->GetID()) return 0;
  }
  return 1;
}

void DetectSystemClass::SearchBranch() {
  if (!(data->flags & UNIT_DETECT_SEARCH_RADAR)) return;
  searchTimer += owner->frameTime;
  if (!(searchTimer > data->searchTime)) return;
  // Subtracting the period keeps the remainder, so sweeps stay on their average rhythm. At most
  // one sweep is made in a step.
  searchTimer -= data->searchTime;
  radarState = RADAR_SEARCHING;
  int best = Sweep();
  BaseObjectClass* found = best != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(best) : nullptr;
  BaseObjectClass* self = Self();
  if (found) {
    target.Set(found);
    // The event is logged before the flag is set, and just for an object no one has detected yet.
    if (!unitHasFlag(found, g_ObjWorld.flags.detected)) {
      logSighting(MISSION_EVENT_RADAR_DETECTION, self->GetID(), found);
      unitAddFlags(found, g_ObjWorld.flags.detected);
    }
  }
  // A radar that sweeps is seen.
  unitAddFlags(self, g_ObjWorld.flags.detected);
  if (found && mode == DETECT_TRACK) {
    // The sweep used the search radar's range and power, so the track radar must pass its own test
    // and a roll: signal 35 starts acquiring about 35 times in 100.
    float s = TrackSignal(found);
    if (s > 0.0f && rndPercentChance(static_cast<int>(s))) {
      radarState = RADAR_ACQUIRING;
      stateTimer = 0.0f;
      signal = s;
    } else {
      // The next sweep tries again: a target held without acquiring would never be tracked.
      target.Clear();
    }
  }
}

// ---- the radar's arithmetic --------------------------------------------------------------------------

PositionClass DetectSystemClass::GetRadarWorldPosition() const {
  // Without an owner or a body the world origin is returned, not an error.
  PositionClass p{0.0, 0.0, 0.0};
  if (!owner || !owner->body) return p;
  VectorClass at = data ? VectorClass{data->radarPosition[0], data->radarPosition[1], data->radarPosition[2]}
                        : VectorClass{0.0f, 0.0f, 0.0f};
  owner->body->BodyToWorldPoint(p, at);
  return p;
}

float DetectSystemClass::TrackSignal(BaseObjectClass* t) {
  ObjectSignatureClass* sig = signatureOf(t);
  if (!sig) return 0.0f;
  PositionClass radar = GetRadarWorldPosition();
  PositionClass at = centreOf(t);
  // The altitude limit is measured from the radar, not from the ground or sea level.
  if (!(at.z - radar.z < data->maximumAltitude)) return 0.0f;
  float d2 = squared(unitOffset(at, radar));
  // Distances stay squared throughout to save a root. Both limits are exclusive.
  if (!(d2 < data->trackRange * data->trackRange) || !(d2 > data->minimumRange * data->minimumRange)) return 0.0f;
  float s = radarReturnSignal(d2, sig->GetRadarCrossSection(&radar), data->trackPower);
  if (!(s > 1.0f)) return 0.0f;
  // The clutter step applies to radars whose data covers air targets, whatever the candidate is.
  if (data->flags & UNIT_TARGET_AIR) {
    s = applyClutter(s, data->minimumAltitude, t, &clutterLoss);
    if (!(s > 0.0f)) return 0.0f;
  }
  s = radarApplyJamming(s, Self(), t);
  if (!(s > 1.0f)) return 0.0f;
  return lineOfSight(at, radar, 1) ? s : 0.0f;
}

int DetectSystemClass::SweepTest(BaseObjectClass* c, float* d2Out) {
  ObjectSignatureClass* sig = signatureOf(c);
  if (!sig) return 0;
  PositionClass radar = GetRadarWorldPosition();
  PositionClass at = centreOf(c);
  if (!(at.z - radar.z < data->maximumAltitude)) return 0;
  float d2 = squared(unitOffset(at, radar));
  if (!(d2 > data->minimumRange * data->minimumRange) || !(d2 < data->searchRange * data->searchRange)) return 0;
  float s = radarReturnSignal(d2, sig->GetRadarCrossSection(&radar), data->searchPower);
  if (!(s > 1.0f)) return 0;
  if (data->flags & UNIT_TARGET_AIR) {
    float loss = 0.0f;
    s = applyClutter(s, data->minimumAltitude, c, &loss);
    if (!(s > 0.0f)) return 0;
  }
  if (sig->IsJamming()) {
    s -= sig->GetJammingToward(&radar);
    if (!(s > 1.0f)) return 0;
  }
  // The roll comes before the line of sight, so the world is queried just for candidates that
  // would be picked up.
  if (!rndPercentChance(static_cast<int>(s)) || !lineOfSight(at, radar, 1)) return 0;
  *d2Out = d2;
  // Sent for each object that passes, including those that are not the nearest and do not become
  // the target.
  sig->NotifyRadarContact(Self()->GetID(), 1);
  return 1;
}

// The context of a walk over a group: the record comes first, as the object manager hands it
// back to the callback.
struct DetectSweepWalk {
  ObjectEnumerationRecord r;
  DetectSystemClass* self;
  BaseObjectClass* unit;
  // Holds -1 until a candidate passes; bestD2 has no meaning before that.
  int best;
  float bestD2;
};

int DetectSystemClass::Sweep() {
  DetectSweepWalk w{};
  w.self = this;
  w.unit = Self();
  w.best = -1;
  w.r.mode = 0;
  w.r.flagMask = EnemyMask() | g_ObjWorld.flags.targetable;
  // The lambda captures nothing, so its working state has to travel behind the record it is
  // handed. On equal distances the first object found stays.
  w.r.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
    auto* walk = reinterpret_cast<DetectSweepWalk*>(r);
    float d2 = 0.0f;
    if (o == walk->unit || !unitIsAlive(o) || !walk->self->SweepTest(o, &d2)) return 0;
    if (walk->best == -1 || d2 < walk->bestD2) {
      walk->best = o->GetID();
      walk->bestD2 = d2;
    }
    return 0;
  };
  detectWalkTargetGroups(data->flags & UNIT_DETECT_TARGET_TYPE_MASK, &w.r);
  return w.best;
}

// ---- by eye --------------------------------------------------------------------------------------------

int detectVisualCandidate(BaseObjectClass* self, BaseObjectClass* c, const PositionClass& eye, float range,
                          float visualMinimumAltitude, float* d2Out) {
  if (!c || c == self || !unitIsAlive(c)) return 0;
  if (unitHasFlag(c, g_ObjWorld.flags.air) && unitHeightAboveGround(c) < visualMinimumAltitude) return 0;
  int state = unitDamageState(c);
  if (state >= DAMAGE_DESTROYED) return 0;
  PositionClass at = sightPointOf(c);
  // d2Out is read as well as written: the caller starts it at the largest squared distance it
  // accepts, and each pass lowers it.
  float d2 = squared(unitOffset(at, eye));
  // A disabled object is hard to pick out: it counts four times as far squared.
  if (state == DAMAGE_DISABLED) d2 *= 4.0f;
  ObjectSignatureClass* sig = signatureOf(c);
  // An object without a signature has a visible distance of 0 and so fails the next test.
  float seen = sig ? sig->GetVisibleDistance() : 0.0f;
  if (!(d2 < range * range) || !(d2 < seen * seen)) return 0;
  if (d2 >= *d2Out) return 0;
  // Left until last, so only a candidate nearer than the best so far costs a query.
  if (!lineOfSight(at, eye, 0)) return 0;
  *d2Out = d2;
  return 1;
}

namespace {

struct VisualWalk {
  // Must stay the first member, because the callback casts the record's address back to the whole
  // walk.
  ObjectEnumerationRecord r;
  BaseObjectClass* unit;
  PositionClass eye;
  float range, minimumAltitude;
  int best;
  float bestD2;
};

// Needs an owner with a body; unlike the radar position it has no fallback.
PositionClass eyeOf(ObjectStateBlock* owner, const UnitDetectDataClass* d) {
  PositionClass eye{0.0, 0.0, 0.0};
  owner->body->BodyToWorldPoint(eye, {d->viewportPosition[0], d->viewportPosition[1], d->viewportPosition[2]});
  return eye;
}

float visualRangeOf(const UnitDetectDataClass* d) {
  if (!(d->flags & UNIT_DETECT_VISUAL)) return 0.0f;
  float range = d->visualRange;
  // Without night sight a light level of 0 halves the range and 1 leaves it whole: 4000 m at level
  // 0.5 becomes 3000 m.
  if (!(d->flags & UNIT_DETECT_NIGHT_SIGHT)) range *= (g_Unit.lightLevel + 1.0f) * 0.5f;
  return range;
}

}  // namespace

void DetectSystemClass::VisualSearch(float dt) {
  if (!data || mode == DETECT_OFF) return;
  UnitProfileScope visual(UNIT_PROFILE_VISUAL);
  visualTimer += dt;
  if (!(visualTimer > data->visualSearchTime)) return;
  visualTimer -= data->visualSearchTime;
  // A target found by eye has to be found again at each search. One held in a radar mode or with a
  // link set survives a search that finds nothing.
  if (!(mode >= DETECT_SEARCH || dataLinkSource.IsSet())) {
    target.Clear();
    if (radarState > RADAR_SEARCHING) radarState = RADAR_SEARCHING;
  }
  float range = visualRangeOf(data);
  OBJInterface* obj = g_ObjWorld.obj;
  if (!(range > 0.0f) || !obj) return;
  VisualWalk w{};
  w.unit = Self();
  w.eye = eyeOf(owner, data);
  w.range = range;
  w.minimumAltitude = data->visualMinimumAltitude;
  w.best = -1;
  w.bestD2 = range * range;
  w.r.mode = 0;
  w.r.flagMask = EnemyMask() | g_ObjWorld.flags.targetable;
  w.r.callback = [](BaseObjectClass* o, ObjectEnumerationRecord* r) {
    auto* walk = reinterpret_cast<VisualWalk*>(r);
    if (detectVisualCandidate(walk->unit, o, walk->eye, walk->range, walk->minimumAltitude, &walk->bestD2))
      walk->best = o->GetID();
    return 0;
  };
  detectWalkTargetGroups(data->flags & UNIT_DETECT_TARGET_TYPE_MASK, &w.r);
  BaseObjectClass* found = w.best != -1 ? obj->objGetObject(w.best) : nullptr;
  if (!found) return;
  target.Set(found);
  const ObjectFlagMasks& m = g_ObjWorld.flags;
  if (!unitHasFlag(found, m.identified)) {
    logSighting(MISSION_EVENT_VISUAL_IDENTIFICATION, w.unit->GetID(), found);
    // Setting detected as well keeps a later radar sweep from logging the same object as a new
    // detection.
    unitAddFlags(found, m.detected | m.identified);
  }
}

int DetectSystemClass::CanSee(BaseObjectClass* object) {
  if (!object || !data) return 0;
  // A target the radar is at least acquiring, or one held while a link is set, counts as seen
  // without any test by eye.
  if (object->GetID() == target.id && (radarState > RADAR_SEARCHING || dataLinkSource.IsSet())) return 1;
  float range = visualRangeOf(data);
  float d2 = range * range;
  return range > 0.0f && detectVisualCandidate(Self(), object, eyeOf(owner, data), range, data->visualMinimumAltitude, &d2);
}

// ---- what others ask of the radar ---------------------------------------------------------------------

float DetectSystemClass::GetRadarStrengthAt(const PositionClass* point, int lineOfSightWanted) {
  if (!HasRadar() || radarState <= RADAR_OFF || !point) return 0.0f;
  if (!(data->flags & (UNIT_DETECT_SEARCH_RADAR | UNIT_DETECT_TRACK_RADAR))) return 0.0f;
  PositionClass radar = GetRadarWorldPosition();
  float d2 = squared(unitOffset(*point, radar));
  // Reach is a squared distance, so the radar is felt out to about 1.41 times its search range.
  // Strength is 100 at the radar and 50 at the search range itself.
  float reach = 2.0f * data->searchRange * data->searchRange;
  if (!(d2 < reach)) return 0.0f;
  if (lineOfSightWanted && !lineOfSight(*point, radar, 1)) return 0.0f;
  return (1.0f - d2 / reach) * 100.0f;
}

int DetectSystemClass::GetRadarTargetID() {
  BaseObjectClass* t = target.Get();
  return t && unitIsAlive(t) ? t->GetID() : -1;
}

void DetectSystemClass::SetRadarMode(int number) {
  if (!HasRadar()) return;
  SetMode(number == 1 ? DETECT_SEARCH : (number >= 2 && number <= 4 ? DETECT_TRACK : DETECT_OFF));
  // Keeps the number as asked, even when SetMode fell back to a lesser mode.
  radarModeNumber = number;
}

// The radar state is left alone; in track mode TrackingBranch raises a searching radar to
// acquiring once the target gives a return.
void DetectSystemClass::SetRadarTarget(int id) {
  if (id == -1 || !HasRadar()) {
    target.Clear();
    return;
  }
  BaseObjectClass* t = g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  target.Set(t);
}

void DetectSystemClass::OnJammed(int jammerId, int code) {
  if (code != 1 || !HasRadar() || target.id != jammerId || jammerId == -1 || radarState <= RADAR_SEARCHING) return;
  // With a lock resistance of 30 the chance starts at 70. Signal 80 scales it by 0.7 to 49, and
  // backup optics bring it to 39.
  float chance = 100.0f - static_cast<float>(data->lockResistance);
  if (signal > 50.0f) {
    chance *= 1.0f - (signal - 50.0f) * 0.01f;
    if (data->flags & UNIT_DETECT_BACKUP_OPTICS) chance -= 10.0f;
  }
  if (!rndPercentChance(static_cast<int>(std::ceil(chance)))) return;
  // A strong track drops back one stage, while a weak one or one still acquiring falls to
  // searching. The target stays set, so a track radar can start acquiring it again.
  radarState = radarState == RADAR_ACQUIRING || signal < 50.0f ? RADAR_SEARCHING : RADAR_ACQUIRING;
  stateTimer = 0.0f;
}
