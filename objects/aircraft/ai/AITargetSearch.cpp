// The target searches (AITargetSearch.h): over the object manager's groups, the player's
// selections and target memory, and the review of the target against the radar's and the
// second target.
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

// Scores the objects of a manager group against one of three shared records and keeps the best id,
// which then becomes the pilot's target. A search fills its record with place, axis and range,
// walks one or more groups and reads bestId; the callback picks the scoring by kind. The records
// are static and reused, so they are set again before each search. Player selections go from the
// view to the surroundings and then step through the manager's order. ReviewTargets walks no
// group: it weighs the current target, the radar's and the threat with percentage rolls.
constexpr float kCos10 = 0.98480775f;
constexpr float kSearchRange = 4000.0f;

int isAir(BaseObjectClass* o) { return o && g_ObjWorld.flags.air && (o->GetFlags() & g_ObjWorld.flags.air); }
int isGround(BaseObjectClass* o) { return o && g_ObjWorld.flags.ground && (o->GetFlags() & g_ObjWorld.flags.ground); }

int lineOfSight(const PositionClass& a, const PositionClass& b) {
  return g_ObjWorld.wld ? g_ObjWorld.wld->wldIsLineOfSightClear(&a, &b, 1) : 1;
}

// An object without a motion interface is placed at the world origin.
PositionClass positionOf(BaseObjectClass* o) {
  PositionClass p{0.0, 0.0, 0.0};
  if (ObjectMotionClass* m = aiInterface<ObjectMotionClass>(o, OBJECT_KIND_MOTION)) m->GetPosition(&p);
  return p;
}

VectorClass offsetOf(const PositionClass& to, const PositionClass& from) {
  return {float(to.x - from.x), float(to.y - from.y), float(to.z - from.z)};
}

int opposingMask(BaseObjectClass* own) {
  const int side = g_ObjWorld.msn && own ? g_ObjWorld.msn->msnGetObjectOpposingSide(own) : 0;
  return side | g_ObjWorld.flags.targetable;
}

// The records of the searches, refilled at every search.
TargetTrackClass s_General{}, s_Near{}, s_View{};

// The player's target memory: one player per session.
struct PlayerMemory {
  // timer counts towards the next automatic search, countdown is the time a target may still stay
  // out of view, and memoryTime is how long a dropped one can be taken back.
  float timer = 0.0f, countdown = 5.0f, memoryTime = 0.0f;
  int remembered = -1;
  int due = 0;
} s_Player;

// The walk's context behind the manager's record.
struct SearchWalk {
  // This must stay the first member: walkCallback gets a pointer to the record and casts it back
  // to the whole walk.
  ObjectEnumerationRecord r;
  TargetTrackClass* track;
  int kind;  // 0 general, 1 near, 2 view, 3 near among the named flight's members
};

// The general search's score: -1 when the candidate is skipped.
float scoreGeneral(TargetTrackClass& t, BaseObjectClass* o) {
  const int id = o->GetID();
  if (id == t.ownId) return -1.0f;
  if (t.filterFlag && t.filter != -1 &&
      !(g_ObjWorld.msn && g_ObjWorld.msn->msnIsFlightMember(id, t.filter)))
    return -1.0f;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(o, OBJECT_KIND_SIGNATURE);
  if (!sig) return -1.0f;
  float R = sig->GetVisibleDistance();
  const int targeting = g_ObjWorld.targeting;
  // With the flight filter on, the targeting setting stretches the visible distance: doubled at 0
  // or 1 when visibility matters; when it does not, doubled at 1 and set to 100000 at 0. Without
  // the filter it is used as it stands.
  if (t.filterFlag && t.visibilityFlag) {
    if (targeting <= 1) R *= 2.0f;
  } else if (t.filterFlag && !t.visibilityFlag) {
    if (targeting == 1) R *= 2.0f;
    if (targeting == 0) R = 100000.0f;
  }
  const PositionClass p = positionOf(o);
  VectorClass u = offsetOf(p, t.centre);
  const float d2 = u.Dot(u);
  if (d2 > R * R) return -1.0f;
  if (aiDamageState(o) > 2) return -1.0f;
  // An object exactly at the centre keeps a zero offset, which avoids a division by zero and gives
  // a cosine of 0.
  if (d2 > 0.0f) u = u * (1.0f / std::sqrt(d2));
  const float score = aiSearchScore(u.Dot(t.axis), d2, t.range2, t.inverseRange2);
  // The sight test comes last, so it is made only for a candidate that would beat the best so far;
  // an equal score keeps the earlier one.
  if (!(score > t.bestScore)) return -1.0f;
  const bool skipSight = t.filterFlag && !t.visibilityFlag && targeting == 0;
  if (!skipSight && !lineOfSight(t.centre, p)) return -1.0f;
  return score;
}

// The near and view searches: inside a cone about the axis, nearer scores higher.
float scoreCone(TargetTrackClass& t, BaseObjectClass* o, float coneCos, int useSignatureRange) {
  const int id = o->GetID();
  if (id == t.ownId) return -1.0f;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(o, OBJECT_KIND_SIGNATURE);
  if (!sig) return -1.0f;
  const PositionClass p = positionOf(o);
  VectorClass u = offsetOf(p, t.centre);
  const float d2 = u.Dot(u);
  float limit2 = t.range2;
  if (useSignatureRange) {
    float R = sig->GetVisibleDistance();
    if (g_ObjWorld.targeting == 0) R = 100000.0f;
    else if (g_ObjWorld.targeting == 1) R *= 2.0f;
    limit2 = R * R;
  }
  if (d2 > limit2) return -1.0f;
  if (aiDamageState(o) > 2) return -1.0f;
  if (d2 > 0.0f) u = u * (1.0f / std::sqrt(d2));
  // The view search keeps the candidate nearest the view line (its best starts at cos 10);
  // the near search weighs nearness by how far inside the cone it lies.
  const float cosine = u.Dot(t.axis);
  const float c = cosine - coneCos;
  if (!(c > 0.0f)) return -1.0f;
  // For a near cone of 0.9 and an object at half the range with cosine 0.95, the near score is (1
  // - 0.25) * 0.05 = 0.0375; dead ahead at the same distance it is 0.075.
  const float score = useSignatureRange ? cosine : (1.0f - d2 * t.inverseRange2) * c;
  if (!(score > t.bestScore)) return -1.0f;
  if (g_ObjWorld.targeting != 0 && !lineOfSight(t.centre, p)) return -1.0f;
  return score;
}

int walkCallback(BaseObjectClass* o, ObjectEnumerationRecord* record) {
  auto* w = reinterpret_cast<SearchWalk*>(record);
  if (!o || !o->IsActive()) return 0;
  TargetTrackClass& t = *w->track;
  float s = -1.0f;
  if (w->kind == 0) s = scoreGeneral(t, o);
  else if (w->kind == 1) s = t.hasNearItem ? scoreCone(t, o, t.nearCone, 0) : -1.0f;
  else if (w->kind == 3)
    s = t.hasNearItem && g_ObjWorld.msn && g_ObjWorld.msn->msnIsFlightMember(o->GetID(), t.filter)
            ? scoreCone(t, o, t.nearCone, 0)
            : -1.0f;
  else s = scoreCone(t, o, kCos10, 1);
  // The scoring functions have already compared against bestScore, so a value from 0 up is a new
  // winner. The callback returns 0 throughout and hands its result over through the track.
  if (s >= 0.0f) {
    t.bestScore = s;
    t.bestId = o->GetID();
  }
  return 0;
}

// The best score is not reset here, so walks over several groups with one record compete, and the
// later group must beat the earlier one's best.
void walkGroup(TargetTrackClass& t, int kind, int group, int mask) {
  if (!g_ObjWorld.obj) return;
  SearchWalk w{};
  w.r.mode = 0;
  w.r.groupId = group;
  w.r.flagMask = mask;
  w.r.callback = walkCallback;
  w.track = &t;
  w.kind = kind;
  g_ObjWorld.obj->objEnumerateObjects(0, 1, &w.r);
}

// The player's stepping: the next object from the current one that passes the sight tests.
struct StepWalk {
  ObjectEnumerationRecord r;
  int ownId;
  int friendly;
  PositionClass eye;
};

int stepCallback(BaseObjectClass* o, ObjectEnumerationRecord* record) {
  auto* w = reinterpret_cast<StepWalk*>(record);
  if (!o || !o->IsActive() || o->GetID() == w->ownId) return 0;
  MSNInterface* msn = g_ObjWorld.msn;
  if (msn && (msn->msnGetRelationToPlayer(o) == 1) != (w->friendly != 0)) return 0;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(o, OBJECT_KIND_SIGNATURE);
  if (!sig || aiDamageState(o) > 2) return 0;
  const PositionClass p = positionOf(o);
  const VectorClass u = offsetOf(p, w->eye);
  float R = sig->GetVisibleDistance();
  // At targeting 0 range and sight are ignored, but side, signature and damage have been checked
  // by now.
  if (g_ObjWorld.targeting == 0) return 1;
  if (g_ObjWorld.targeting == 1) R *= 2.0f;
  if (u.Dot(u) > R * R) return 0;
  return lineOfSight(w->eye, p);
}

}  // namespace

// ---- the search record ------------------------------------------------------------------------------------

void TargetTrackClass::SetObject(BaseObjectClass* object) {
  // The filter, its flags and the near values are left untouched, and the records are shared
  // between searches, so a caller must set those it relies on.
  ownId = object ? object->GetID() : -1;
  bestScore = 0.0f;
  range2 = 0.0f;
  bestId = -1;
  inverseRange2 = 1.0f;
  hasNearItem = 0;
  centre = {0.0, 0.0, 0.0};
  axis = {0.0f, 1.0f, 0.0f};
  if (ObjectMotionClass* m = aiInterface<ObjectMotionClass>(object, OBJECT_KIND_MOTION)) {
    m->GetPosition(&centre);
    m->GetForward(&axis);
  }
}

void TargetTrackClass::SetView(BaseObjectClass* object, int mask, const PositionClass& position,
                               const VectorClass& direction) {
  SetObject(object);
  filter = mask;
  bestScore = kCos10;
  centre = position;
  axis = direction;
}

void TargetTrackClass::SetObjectWithSize(BaseObjectClass* own, BaseObjectClass* given) {
  SetObject(own);
  ObjectInfoClass* info = aiInterface<ObjectInfoClass>(given, OBJECT_KIND_INFO);
  void* item = nullptr;
  // Without the item hasNearItem stays 0 and the near searches find nothing. The item is read as
  // two floats, the range and then the cosine of the cone.
  if (!info || !info->GetObjectValue(3, &item) || !item) return;
  const float* v = static_cast<const float*>(item);
  nearRange = v[0];
  nearCone = v[1];
  hasNearItem = 1;
  range2 = nearRange * nearRange;
  if (range2 > 1.0f) inverseRange2 = 1.0f / range2;
}

void TargetTrackClass::SetRange(float range) {
  range2 = range * range;
  // A zero range gives an inverse of 1 instead of dividing by zero; 4000 gives 16000000 and
  // 6.25e-8.
  inverseRange2 = range2 > 0.0f ? 1.0f / range2 : 1.0f;
}

// ---- searches ----------------------------------------------------------------------------------------------

void AITargetSearchClass::FindTarget() {
  BaseObjectClass* own = ai.Own();
  if (!own) return;
  int mission = -1, flight = -1;
  if (ai.m_CommanderOrders) {
    mission = ai.GetFlightMissionType();
    flight = ai.TellFlight(FLIGHT_CMD_FLIGHT_INDEX, -1);
  } else {
    // A pilot without a commander is treated as on mission 0 with no flight index, so the filtered
    // pass is skipped and just aircraft are searched.
    mission = 0;
  }
  const int kind = ai.GetWaypointKind(ai.m_WaypointIndex);
  TargetTrackClass& t = s_General;
  t.SetObject(own);
  t.filter = flight;
  t.SetRange(kSearchRange);
  t.filterFlag = 1;
  t.visibilityFlag = kind == WAYPOINT_KIND_OBJECTIVE_POINT ? 0 : 1;
  t.extraFlag = 0;
  const int mask = opposingMask(own);
  const bool airMission = (mission >= 0 && mission <= 3) || mission == 18;
  const bool groundMission = (mission >= 5 && mission <= 7) || mission == 17;
  // The first pass is limited to members of the flight the index names. A hit ends the search
  // before the threat or anyone else is considered.
  if (flight != -1) {
    if (airMission) walkGroup(t, 0, g_ObjWorld.aircraftGroup, mask);
    else if (groundMission) walkGroup(t, 0, g_ObjWorld.landunitGroup, mask);
    if (t.bestId != -1) {
      ai.SetTarget(t.bestId);
      return;
    }
  }
  t.filterFlag = 0;
  t.visibilityFlag = 1;
  t.bestScore = 0.0f;
  t.bestId = -1;
  if (ai.m_Threat) {
    BaseObjectClass* second = ai.m_Threat;
    const bool hostile = !g_ObjWorld.msn || g_ObjWorld.msn->msnGetRelation(second, own) == 0;
    // The threat is scored alone against a best of 0, so being hostile and live is not enough: it
    // must be in range, in sight and score above 0. If it fails, the link is cleared.
    if (ai.IsLive(second) && hostile && scoreGeneral(t, second) >= 0.0f) {
      ai.SetTarget(second->GetID());
      return;
    }
    ai.ClearThreat();
  }
  // Missions 0 to 3, 17 and 18 reach just the aircraft here, 5 to 7 just the ground units, and
  // others, such as 4, both. If nothing is found the present target stays.
  if (!(mission >= 5 && mission <= 7)) walkGroup(t, 0, g_ObjWorld.aircraftGroup, mask);
  if (!(airMission || mission == 17)) walkGroup(t, 0, g_ObjWorld.landunitGroup, mask);
  if (t.bestId != -1) ai.SetTarget(t.bestId);
}

void AITargetSearchClass::FindTargetAround(int withGround) {
  BaseObjectClass* own = ai.Own();
  if (!own) return;
  const int mission = ai.m_CommanderOrders ? ai.GetFlightMissionType() : 0;
  TargetTrackClass& t = s_General;
  t.SetObject(own);
  t.SetRange(kSearchRange);
  t.filter = ai.TellFlight(FLIGHT_CMD_FLIGHT_INDEX, -1);
  if (!ai.m_CommanderOrders) t.filter = -1;
  t.filterFlag = 0;
  t.visibilityFlag = 1;
  t.extraFlag = 0;
  const int mask = opposingMask(own);
  // A nonzero argument asks for aircraft and zero for ground units, and the mission must suit it:
  // on mission 2 a zero walks no group and leaves the target alone.
  if (((mission >= 0 && mission <= 3) || mission == 18) && withGround) walkGroup(t, 0, g_ObjWorld.aircraftGroup, mask);
  if (((mission >= 5 && mission <= 7) || mission == 17) && !withGround)
    walkGroup(t, 0, g_ObjWorld.landunitGroup, mask);
  if (t.bestId != -1) ai.SetTarget(t.bestId);
}

void AITargetSearchClass::FindTargetNear(BaseObjectClass* object, int kind) {
  BaseObjectClass* own = ai.Own();
  if (!own || !object) return;
  TargetTrackClass& t = s_Near;
  t.SetObjectWithSize(own, object);
  if (!t.hasNearItem) return;
  // The members of the enemy flight the own flight names come first.
  const int flight = ai.m_CommanderOrders ? ai.TellFlight(FLIGHT_CMD_FLIGHT_INDEX, -1) : -1;
  if (flight != -1) {
    t.filter = flight;
    walkGroup(t, 3, g_ObjWorld.aircraftGroup, opposingMask(own));
  }
  if (kind != 4 && t.bestId == -1) walkGroup(t, 1, g_ObjWorld.landunitGroup, opposingMask(own));
  if (t.bestId != -1) ai.SetTarget(t.bestId);
}

// ---- the player's selections ---------------------------------------------------------------------------

int AITargetSearchClass::SelectTargetAhead(int withFilter, int air, int ground) {
  BaseObjectClass* own = ai.Own();
  // The old target is given up before looking, so a failed search leaves the pilot without one.
  ai.SetTarget(-1);
  ai.m_TargetRef = -1;
  if (!own) return 0;
  PositionClass eye = ai.m_Owner->body->position;
  VectorClass axis = ai.OwnForward();
  // The eye and axis come from the view when its module is there, otherwise from the aircraft
  // itself. Row 1 of the view matrix is taken as the forward axis, matching the default axis in
  // SetObject.
  if (g_ObjWorld.vmg) {
    MatrixClass m = MatrixClass::Identity();
    g_ObjWorld.vmg->vmgGetViewPosition(&eye);
    g_ObjWorld.vmg->vmgGetViewOrientation(&m);
    axis = m.row[1];
  }
  TargetTrackClass& t = s_View;
  t.SetView(own, withFilter ? opposingMask(own) : 0, eye, axis);
  const int mask = withFilter ? opposingMask(own) : g_ObjWorld.flags.targetable;
  if (air) walkGroup(t, 2, g_ObjWorld.aircraftGroup, mask);
  if (ground) walkGroup(t, 2, g_ObjWorld.landunitGroup, mask);
  if (t.bestId != -1 && t.bestId != own->GetID()) ai.SetTarget(t.bestId);
  return ai.m_TargetID != -1;
}

namespace {

int stepToNext(int ownId, int startId, int direction, int group, int friendly, const PositionClass& eye) {
  if (!g_ObjWorld.obj) return -1;
  StepWalk w{};
  w.r.mode = 1;
  w.r.groupId = group;
  w.r.flagMask = g_ObjWorld.flags.targetable;
  w.r.callback = stepCallback;
  w.ownId = ownId;
  w.friendly = friendly;
  w.eye = eye;
  int id = g_ObjWorld.obj->objEnumerateObjects(startId, direction >= 0 ? 1 : -1, &w.r);
  // Past the last one the walk starts again from the other end.
  if (id == -1 && startId > 0) id = g_ObjWorld.obj->objEnumerateObjects(0, direction >= 0 ? 1 : -1, &w.r);
  return id;
}

}  // namespace

int AITargetSearchClass::SelectAirTarget(int direction, int a, int b) { return SelectPlayerTarget(1, direction, a, b); }
// The player's next ground target. With a mission target of his flight still standing, the keys
// go between that target and an object by it, as the flight picks one for a member; without
// one, the selected store's seeker looks first, then the view and the search around.
int AITargetSearchClass::SelectGroundTarget(int direction, int a, int b) {
  BaseObjectClass* own = ai.Own();
  if (!own) return 0;
  if (ai.m_Target && !isGround(ai.m_Target)) ai.SetTarget(-1);
  MSNInterface* msn = g_ObjWorld.msn;
  const int objective = ai.m_CommanderOrders ? ai.m_CommanderOrders->OrdersReserved13() : -1;
  // The first press takes the objective's reference; a press while it is held asks the flight for
  // an object by it, which replaces the reference if it is live and on the ground. The answer is 1
  // even when none was found.
  if (direction == 0 && objective != -1 && msn && msn->msnGetTargetDamageState(objective) < DAMAGE_DESTROYED) {
    s_Player.timer = 0.0f;
    if (ai.m_TargetRef == objective) {
      // The flight would not hand its player's own target on; as an AI member he is asked.
      const int flags = own->GetFlags();
      // The flag is lifted just for this one call, and the saved word is written back straight
      // after, so the aircraft counts as the player's again before anything else runs.
      own->SetFlags(flags & ~g_ObjWorld.flags.playerObject);
      const int near = ai.TellFlight(FLIGHT_CMD_FIND_TARGET, own->GetID());
      own->SetFlags(flags);
      BaseObjectClass* o = near > 0 ? ai.FindObject(near) : nullptr;
      if (isGround(o) && ai.IsLive(o)) {
        // The reference goes first because AnnounceTarget, run from SetTarget, prefers its name to
        // the object's.
        ai.m_TargetRef = -1;
        ai.SetTarget(near);
      }
    } else {
      ai.SetTarget(-1);
      ai.m_TargetRef = objective;
      // SetTarget(-1) announces nothing, so the objective has to be announced here, once the
      // reference is set.
      ai.AnnounceTarget();
    }
    return 1;
  }
  if (direction == 0 && ai.m_TargetID == -1) {
    // The selected store's own seeker picks from what lies inside its reach.
    ObjectInfoClass* info = aiInterface<ObjectInfoClass>(own, OBJECT_KIND_INFO);
    void* store = nullptr;
    const int kind = info ? info->GetState(ACFT_STATE_GUIDANCE_KIND) : -1;
    if (info) info->GetObjectValue(ACFT_ITEM_SELECTED_STORE, &store);
    if (store && kind >= GUIDANCE_COMMAND && kind <= GUIDANCE_TARGET_POINT + 1)
      FindTargetNear(static_cast<BaseObjectClass*>(store), kind);
    else if (store && kind == GUIDANCE_GROUND_SEEKER)
      s_Near.SetObjectWithSize(own, static_cast<BaseObjectClass*>(store));
    if (ai.m_TargetID != -1) return 1;
  }
  return SelectPlayerTarget(0, direction, a, b);
}

// The player's next target: the one nearest the view, then the nearest around, then the next
// in the manager's order from the current one.
int AITargetSearchClass::SelectPlayerTarget(int air, int direction, int a, int b) {
  BaseObjectClass* own = ai.Own();
  if (!own) return 0;
  s_Player.timer = 0.0f;
  MSNInterface* msn = g_ObjWorld.msn;
  if (ai.m_Target) {
    const bool wrongKind = air ? !isAir(ai.m_Target) : !isGround(ai.m_Target);
    // For aircraft, direction doubles as the wanted side: nonzero keeps a friendly target, 0 keeps
    // the others.
    const bool wrongSide = air && msn && (msn->msnGetRelationToPlayer(ai.m_Target) == 1) != (direction != 0);
    if (wrongKind || wrongSide) ai.SetTarget(-1);
  }
  if (air) ai.m_TargetRef = -1;
  if (direction == 0 && ai.m_TargetID == -1) {
    SelectTargetAhead(1, air, !air);
    if (ai.m_TargetID == -1) FindTargetAround(air);
    if (ai.m_TargetID != -1) return 1;
  }
  if (a && ai.m_TargetID != -1) return 1;
  // An id of -1 is raised to 0 so the step starts at the beginning, and a b of 0 counts as one
  // step forward. Here direction serves as the friendly flag.
  const int next = stepToNext(own->GetID(), std::max(0, ai.m_TargetID), b != 0 ? b : 1,
                              air ? g_ObjWorld.aircraftGroup : g_ObjWorld.landunitGroup, direction,
                              ai.m_Owner->body->position);
  if (next != -1) ai.SetTarget(next);
  return ai.m_TargetID != -1;
}

int AITargetSearchClass::IsTargetInView(BaseObjectClass* o) {
  if (!ai.IsLive(o)) return 0;
  const int targeting = g_ObjWorld.targeting;
  // At targeting 0 or 1 a radar lock in mode 3 counts as in view, without a test of distance or
  // sight.
  if (targeting <= 1 && g_Jetbody.avn && g_Jetbody.avn->avnGetRadarMode() == 3) {
    BaseObjectClass* locked = nullptr;
    g_Jetbody.avn->avnGetLockedTarget(&locked);
    if (locked == o) return 1;
  }
  if (targeting == 0) return 1;
  ObjectSignatureClass* sig = aiInterface<ObjectSignatureClass>(o, OBJECT_KIND_SIGNATURE);
  if (!sig) return 0;
  const float R = 2.0f * sig->GetVisibleDistance();
  const PositionClass p = positionOf(o);
  const VectorClass u = offsetOf(p, ai.m_Owner->body->position);
  if (u.Dot(u) > R * R) return 0;
  return lineOfSight(ai.m_Owner->body->position, p);
}

void AITargetSearchClass::UpdatePlayerTargetMemory() {
  if (!ai.IsPlayer() || !ai.Airborne()) return;
  PlayerMemory& m = s_Player;
  m.timer += ai.FrameTime();
  int due = 0;
  if (m.timer > 5.0f) {
    m.timer = 0.0f;
    due = g_ObjWorld.targeting <= 1;
  }
  ai.CheckLinks();
  ai.AdvanceWaypoint();
  if (ai.m_TargetRef == -1) {
    if (ai.m_Target) {
      // Holding a target keeps the timer at 0, so the next automatic search comes at least five
      // seconds after its loss.
      m.timer = 0.0f;
      if (IsTargetInView(ai.m_Target)) {
        m.countdown = 5.0f;
        m.remembered = -1;
      } else {
        m.countdown -= ai.FrameTime();
        if (m.countdown < 0.0f) {
          // The id is saved before SetTarget(-1) wipes it. A target out of view for five seconds
          // is dropped here and can return by itself during the next thirty if it comes into view.
          m.remembered = ai.m_TargetID;
          m.memoryTime = 30.0f;
          ai.SetTarget(-1);
        }
      }
    } else if (m.remembered != -1) {
      m.memoryTime -= ai.FrameTime();
      BaseObjectClass* r = ai.FindObject(m.remembered);
      if (!ai.IsLive(r) || m.memoryTime < 0.0f) {
        m.remembered = -1;
      } else if (IsTargetInView(r)) {
        ai.SetTarget(m.remembered);
        m.remembered = -1;
        m.countdown = 5.0f;
      }
    } else if (due) {
      FindTarget();
    }
  }
  if (due && ai.GetWaypointKind(ai.m_WaypointIndex) == WAYPOINT_KIND_OBJECTIVE_POINT) TakeFlightTarget();
}

void AITargetSearchClass::TakeFlightTarget() {
  if (ai.m_TargetID != -1 || ai.m_TargetRef != -1 || !ai.m_CommanderOrders) return;
  // The flight's objective, a query of its orders table (an order 13 would go to its members).
  const int ref = ai.m_CommanderOrders->OrdersReserved13();
  if (ref == -1) return;
  if (g_ObjWorld.msn && g_ObjWorld.msn->msnGetTargetDamageState(ref) >= 4) return;
  ai.m_TargetRef = ref;
  ai.SetTarget(-1);
}

// ---- review ---------------------------------------------------------------------------------------------

int AITargetSearchClass::ReviewTargets() {
  const int radarId = ai.m_Radar.GetTargetId();
  if (!(ai.m_Flags & AI_ENGAGE_ORDERED)) {
    BaseObjectClass* target = ai.m_Target;
    const int vc = ai.TargetValue(target);
    const int pc = ai.TargetPriority(target);
    BaseObjectClass* radar = radarId != ai.m_TargetID ? ai.FindObject(radarId) : nullptr;
    if (radar && !(isAir(radar) && ai.IsLive(radar))) radar = nullptr;
    const int vr = radar ? ai.TargetValue(radar) : 0;
    BaseObjectClass* candidate = nullptr;
    int pn = 0;
    if (ai.m_Threat && ai.m_Threat != target && isAir(ai.m_Threat) && ai.IsLive(ai.m_Threat)) {
      candidate = ai.m_Threat;
      pn = ai.TargetPriority(candidate);
      // The threat is used up by this look: its link is cleared whether or not it becomes the
      // target.
      ai.ClearThreat();
    }
    const bool attackState = ai.m_State >= STATE_GUN_ATTACK && ai.m_State <= STATE_REAR_IR_ATTACK;
    auto escortThreat = [&]() {
      // Without a better one the object that threatens the escorted aircraft.
      BaseObjectClass* escort = ai.GetEscortObject();
      if (!escort) return;
      ObjectOrdersClass* o = ai.OrdersOf(escort);
      const int threat = o ? o->GetThreatID() : -1;
      if (threat != -1 && threat != ai.m_TargetID && ai.IsLive(ai.FindObject(threat))) {
        ai.SetTarget(threat);
        ai.m_TargetTimer = 0.0f;
      }
    };
    // The priority works as the percent chance to keep the target: at 80 a review follows in about
    // one call of five, and once the timer passes 30 in every call.
    auto review = [&]() { return ai.m_TargetTimer > 30.0f || !rndPercentChance(pc); };
    if (ai.m_Flags & AI_TARGET_FORCED) {
      // A forced target resists: outside the attack states the candidate replaces it outright just
      // when the roll on the target's value fails and the one on the candidate's priority
      // succeeds. With 60 and 50 that is 0.4 * 0.5, or 20 percent.
      if (attackState || !candidate || rndPercentChance(vc) || !rndPercentChance(pn)) {
        if (ai.m_TargetTimer > 30.0f || rndPercentChance(ai.m_Dogfight->chanceCheckNewTarget)) {
          // A radar object worth more than the target displaces even the threat candidate, but in
          // an attack state no switch follows.
          if (radar && vr > vc) candidate = radar;
          if (!attackState) {
            if (candidate) {
              ai.SetTarget(candidate->GetID());
              ai.m_TargetTimer = 0.0f;
            } else {
              escortThreat();
            }
          }
        }
      } else {
        ai.SetTarget(candidate->GetID());
        ai.m_TargetTimer = 0.0f;
      }
    } else if (!candidate || pc >= pn) {
      if (review()) {
        if (radar && vr > vc) {
          ai.SetTarget(radar->GetID());
          ai.m_TargetTimer = 0.0f;
        } else {
          escortThreat();
        }
      }
    } else {
      ai.SetTarget(candidate->GetID());
      ai.m_TargetTimer = 0.0f;
    }
  }
  // The answer is taken after any switch, with the radar id read at the start: 1 when the radar is
  // already on the target now held.
  return radarId != -1 && radarId == ai.m_TargetID ? 1 : 0;
}

