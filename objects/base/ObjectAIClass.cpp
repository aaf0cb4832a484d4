/*
 * Base controller that keeps an object's links, scores targets and threats, and works out aim
 * points and bearings. Init ties it to the owner's state block and resets it; Update then drops
 * links to inactive objects and calls Think once per think period. Scoring and aiming read the
 * owner's body directly, so they need a valid owner. Route questions go to the commander's orders,
 * while the current waypoint comes from a linked object if there is one. Think and AfterUpdate are
 * empty here, for derived classes to fill.
 */
#include "ObjectAIClass.h"

#include <cmath>

#include "IntConversions.h"
#include "ObjectStateBlock.h"
#include "ObjectVectorMath.h"
#include "ObjectWorld.h"
#include "PercentChance.h"
#include "RigidBodyClass.h"
#include "Shell.h"
#include "interfaces/obj.h"

namespace {

constexpr float kDefaultThinkPeriod = 4.0f;  // seconds

// Null counts as inactive, so callers can pass the result of FindObject unchecked.
int isActiveObject(BaseObjectClass* o) { return o && o->IsActive(); }

// Without a motion interface the result is the zero position, not an error; callers to whom that
// matters test the motion pointer first.
PositionClass positionOf(ObjectMotionClass* motion) {
  PositionClass p{0.0, 0.0, 0.0};
  if (motion) motion->GetPosition(&p);
  return p;
}

VectorClass velocityOf(ObjectMotionClass* motion) {
  VectorClass v{0.0f, 0.0f, 0.0f};
  if (motion) motion->GetVelocity(&v);
  return v;
}

// Subtracts in double and narrows only the difference, which keeps precision for two close points
// far from the world origin.
VectorClass offset(const PositionClass& to, const PositionClass& from) {
  return {static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y), static_cast<float>(to.z - from.z)};
}

// 100 (1 - d^2 / R^2) truncated; beyond the integer range (and for R^2 = 0) the lowest
// integer.
int32_t rangeTerm(float squaredDistance, float inverseSquaredRange) {
  // Half the range gives 100 * (1 - 0.25) = 75, the full range gives 0 and twice the range gives
  // -300, so distant objects score well below zero.
  return objTruncToInt(100.0f * (1.0f - squaredDistance * inverseSquaredRange));
}

}  // namespace

BaseObjectClass* ObjectAIClass::FindObject(int id) {
  if (id == -1 || !g_ObjWorld.obj) return nullptr;
  return g_ObjWorld.obj->objGetObject(id);
}

// The void* is cast straight back, so GetInterface has to store an ObjectMotionClass pointer
// exactly, not a pointer to the whole object.
ObjectMotionClass* ObjectAIClass::MotionOf(BaseObjectClass* object) {
  void* p = nullptr;
  if (!object || !object->GetInterface(OBJECT_KIND_MOTION, &p)) return nullptr;
  return static_cast<ObjectMotionClass*>(p);
}

ObjectOrdersClass* ObjectAIClass::OrdersOf(BaseObjectClass* object) {
  void* p = nullptr;
  if (!object || !object->GetInterface(OBJECT_KIND_ORDERS, &p)) return nullptr;
  return static_cast<ObjectOrdersClass*>(p);
}

// Returns a reference into the live body, so the value moves with the owner. There is no null
// check: owner and body must both exist.
const PositionClass& ObjectAIClass::OwnPosition() const { return m_Owner->body->position; }

// Row 1 of the orientation is the forward axis, matching the bearings below, which count from +y.
VectorClass ObjectAIClass::OwnForward() const { return m_Owner->body->orientation.row[1]; }

void ObjectAIClass::Init(ObjectStateBlock* owner, BaseObjectClass* commander) {
  m_Active = 1;
  m_Order = m_State = m_Parameter = m_StateFlags = 0;
  m_ThinkPeriod = kDefaultThinkPeriod;
  m_DataValue = 1;
  // The defaults above stay in force when the owner has no creator data.
  if (owner && owner->creatorData) {
    m_ThinkPeriod = owner->creatorData->GetThinkPeriod();
    m_DataValue = owner->creatorData->GetDataValue();
  }
  // Controllers created together think at different moments.
  m_ThinkTimer = g_Shell.rnd ? g_Shell.rnd->rndGetFloat(m_ThinkPeriod) : 0.0f;
  m_GoalValue = 0.0f;
  m_LocalWaypoint = -1;
  m_Owner = owner;
  m_Commander = commander;
  // Kept beside m_Commander to save a query on each route question; the two must be cleared
  // together.
  m_CommanderOrders = commander ? OrdersOf(commander) : nullptr;
  m_Linked = nullptr;
  m_LinkedOrders = nullptr;
  ClearTarget();
  ClearThreat();
  ClearExtraTarget();
  m_SecondRange = 0.0f;
  m_EngageRange = 0.0f;
  // Matches no stored range yet. RaiseEngageRange replaces it once a squared range above 1
  // arrives.
  m_EngageRangeInverse = 1.0f;
}

void ObjectAIClass::Reserved2() {}
int ObjectAIClass::IsActive() { return m_Active; }
void ObjectAIClass::SetActive(int active) { m_Active = active; }
int ObjectAIClass::GetStateFlags() { return m_StateFlags; }
void ObjectAIClass::SetStateFlags(int flags) { m_StateFlags = flags; }
// Returns the mask it was given, not the resulting flags; ClearStateFlags likewise returns the
// inverted mask.
int ObjectAIClass::AddStateFlags(int mask) {
  m_StateFlags |= mask;
  return mask;
}
int ObjectAIClass::ClearStateFlags(int mask) {
  m_StateFlags &= ~mask;
  return ~mask;
}
int ObjectAIClass::GiveOrder(int, int) { return -1; }
int ObjectAIClass::GetOrder() { return m_Order; }
int ObjectAIClass::SendMessage(int, int, int) { return -1; }
int ObjectAIClass::GetState() { return m_State; }
void ObjectAIClass::SetParameter(int value) { m_Parameter = value; }
int ObjectAIClass::GetParameter() { return m_Parameter; }
int ObjectAIClass::HandleEvent(int, int, int) { return 0; }
void ObjectAIClass::RequestThink() { ThinkNow(); }

int ObjectAIClass::AssignTarget(int id) {
  // Naming the present target again returns 0, so a result of 1 means that the target really
  // changed.
  if (id == -1 || id == m_TargetID) return 0;
  return SetTarget(id);
}

int ObjectAIClass::ChangeThreat(int id, int force) {
  if (id == -1 || id == m_ThreatID) return 0;
  // A tie keeps the present threat, which prevents switching back and forth between equals. With
  // no threat the present score is 0, so an unforced candidate must score above 0: 75 is taken,
  // -25 is refused.
  if (!force && GetThreatScoreByID(m_ThreatID) >= GetThreatScoreByID(id)) return 0;
  return SetThreat(id);
}

int ObjectAIClass::GetTargetID() { return m_TargetID; }
int ObjectAIClass::GetThreatID() { return m_ThreatID; }

// ---- route questions, passed up to the commander -----------------------------------------

int ObjectAIClass::GetWaypointCount() { return m_CommanderOrders ? m_CommanderOrders->GetWaypointCount() : 0; }

// While linked, the index goes to the linked object and m_LocalWaypoint keeps its old value, which
// becomes current again once the link is dropped.
void ObjectAIClass::SetCurrentWaypoint(int index) {
  if (m_LinkedOrders)
    m_LinkedOrders->SetCurrentWaypoint(index);
  else
    m_LocalWaypoint = index;
}

int ObjectAIClass::GetCurrentWaypoint() {
  return m_LinkedOrders ? m_LinkedOrders->GetCurrentWaypoint() : m_LocalWaypoint;
}

int ObjectAIClass::IsAtWaypoint(int index, const PositionClass* position) {
  return m_CommanderOrders ? m_CommanderOrders->IsAtWaypoint(index, position) : 0;
}

int ObjectAIClass::GetWaypointPosition(int index, PositionClass* out) {
  return m_CommanderOrders ? m_CommanderOrders->GetWaypointPosition(index, out) : 0;
}

int ObjectAIClass::GetWaypoint(int index, void** out) {
  return m_CommanderOrders ? m_CommanderOrders->GetWaypoint(index, out) : -1;
}

float ObjectAIClass::GetWaypointFloat(int index) {
  return m_CommanderOrders ? m_CommanderOrders->GetWaypointFloat(index) : 0.0f;
}

float ObjectAIClass::GetWaypointValue(int index) {
  return m_CommanderOrders ? m_CommanderOrders->GetWaypointValue(index) : 0.0f;
}

// A linked object answers from its own current waypoint. Otherwise the local index is looked up in
// the commander's route; it starts at -1 and is passed on as it is.
int ObjectAIClass::GetCurrentWaypointPosition(PositionClass* out) {
  if (m_LinkedOrders) return m_LinkedOrders->GetCurrentWaypointPosition(out);
  return m_CommanderOrders ? m_CommanderOrders->GetWaypointPosition(m_LocalWaypoint, out) : 0;
}

int ObjectAIClass::GetCurrentWaypointRecord(void** out) {
  if (m_LinkedOrders) return m_LinkedOrders->GetCurrentWaypointRecord(out);
  return m_CommanderOrders ? m_CommanderOrders->GetWaypoint(m_LocalWaypoint, out) : 0;
}

float ObjectAIClass::GetRouteFloat() { return m_CommanderOrders ? m_CommanderOrders->GetRouteFloat() : 0.0f; }

float ObjectAIClass::GetCurrentWaypointValue() {
  return m_CommanderOrders ? m_CommanderOrders->GetCurrentWaypointValue() : 0.0f;
}

// ---- links ---------------------------------------------------------------------------------

int ObjectAIClass::GetLinkedObjectID() { return m_Linked ? m_Linked->GetID() : -1; }

void ObjectAIClass::SetLinkedObject(int id) {
  // Cleared first so that no path leaves the orders of the former object behind. An id of -1
  // therefore simply unlinks.
  m_LinkedOrders = nullptr;
  m_Linked = FindObject(id);
  if (m_Linked) {
    m_LinkedOrders = OrdersOf(m_Linked);
    // An object without orders is no use as a link, so m_Linked and m_LinkedOrders are either both
    // set or both null.
    if (!m_LinkedOrders) m_Linked = nullptr;
  }
}

void ObjectAIClass::SetGoalPoint(const VectorClass* point) { m_GoalPoint = *point; }
void ObjectAIClass::SetGoalValue(float value) { m_GoalValue = value; }
float ObjectAIClass::GetGoalValue() { return m_GoalValue; }

// Takes a squared range and only ever raises it, so the longest of several ranges wins whatever
// the order of calls. Init is what resets it.
void ObjectAIClass::RaiseEngageRange(float squaredRange) {
  if (squaredRange > m_EngageRange) {
    m_EngageRange = squaredRange;
    // The inverse saves a division in scoring. For a range of 100 the argument is 10000 and the
    // inverse 0.0001. Values up to 1 leave the inverse alone, and GetRangeFraction ignores such
    // ranges.
    if (squaredRange > 1.0f) m_EngageRangeInverse = 1.0f / squaredRange;
  }
}

void ObjectAIClass::RaiseSecondRange(float value) {
  if (value > m_SecondRange) m_SecondRange = value;
}

float ObjectAIClass::GetEngageRange() { return m_EngageRange; }
float ObjectAIClass::GetSecondRange() { return m_SecondRange; }

int ObjectAIClass::GetTargetScoreByID(int id) {
  // An unknown id scores 0, which is not the lowest score: a real object that is far away can
  // score below it.
  BaseObjectClass* o = FindObject(id);
  return o ? EvaluateTarget(o) : 0;
}

int ObjectAIClass::GetThreatScoreByID(int id) {
  BaseObjectClass* o = FindObject(id);
  return o ? EvaluateThreat(o) : 0;
}

void ObjectAIClass::Update() {
  // Comes before the active test, so that even a switched-off controller lets go of objects that
  // became inactive.
  CheckLinks();
  if (!m_Active) return;
  m_ThinkTimer += m_Owner ? m_Owner->frameTime : 0.0f;
  // Once per step however large the excess: the phase stays where the random start put it.
  if (m_ThinkTimer > m_ThinkPeriod) {
    // With a period of 4, a timer at 3.9 and a frame of 0.2, the timer reaches 4.1, Think runs and
    // 0.1 is left. Subtracting before Think lets a ThinkNow call made inside it stand for the next
    // update.
    m_ThinkTimer -= m_ThinkPeriod;
    Think();
  }
  AfterUpdate();
}

// ---- aiming --------------------------------------------------------------------------------

void ObjectAIClass::GetBallisticAimPoint(VectorClass* out, const PositionClass* point, float k) {
  // k is flight time per unit of distance, so k times the range is the time of flight. The results
  // are offsets from the owner, not world positions.
  VectorClass r = offset(*point, OwnPosition());
  float t = k * r.Length();
  *out = r;
  // Lifts the aim by the fall during the flight: at range 1000 with k = 0.002, t is 2, and a
  // gravity value of 10 adds 20. The time is not recomputed for the raised point.
  out->z += 0.5f * g_ObjWorld.gravity * t * t;
}

void ObjectAIClass::GetBallisticAimPointToObject(VectorClass* out, BaseObjectClass* object, float k) {
  // A null object is replaced by the owner's own position, which gives a zero vector.
  PositionClass p = object ? positionOf(MotionOf(object)) : OwnPosition();
  GetBallisticAimPoint(out, &p, k);
}

void ObjectAIClass::GetRelativePosition(VectorClass* out, const PositionClass* point) {
  *out = offset(*point, OwnPosition());
}

void ObjectAIClass::GetRelativePositionOfObject(VectorClass* out, BaseObjectClass* object) {
  PositionClass p = object ? positionOf(MotionOf(object)) : OwnPosition();
  *out = offset(p, OwnPosition());
}

void ObjectAIClass::GetLeadAimPoint(VectorClass* out, BaseObjectClass* object, float k, float lead, float climb) {
  ObjectMotionClass* motion = MotionOf(object);
  if (!motion) {
    *out = {0.0f, 0.0f, 0.0f};
    return;
  }
  VectorClass r = offset(positionOf(motion), OwnPosition());
  float d = r.Length(), t = d * k;
  *out = r;
  out->z = r.z + d * climb + 0.5f * g_ObjWorld.gravity * t * t;
  // A lead of 1 allows for the target's full travel during the flight; zero or less aims at where
  // it is now.
  if (lead > 0.0f) *out = *out + velocityOf(motion) * (lead * t);
}

// Extends the straight-line lead for a turning target: the extra acceleration is taken along row 2
// of its orientation. A load factor of 1 adds nothing; 3 moves the aim by twice the fall distance
// along that axis.
void ObjectAIClass::GetManeuverLeadAimPoint(VectorClass* out, BaseObjectClass* object, float k, float loadFactor) {
  ObjectMotionClass* motion = MotionOf(object);
  if (!motion) {
    *out = {0.0f, 0.0f, 0.0f};
    return;
  }
  VectorClass r = offset(positionOf(motion), OwnPosition());
  float t = r.Length() * k;
  float fall = 0.5f * g_ObjWorld.gravity * t * t;
  // Starts as identity so that the matrix holds defined values before GetOrientation is asked to
  // fill it.
  MatrixClass m = MatrixClass::Identity();
  motion->GetOrientation(&m);
  *out = r + velocityOf(motion) * t;
  out->z += fall;
  *out = *out + m.row[2] * ((loadFactor - 1.0f) * fall);
}

float ObjectAIClass::GetBearingToPoint(const PositionClass* point) {
  VectorClass r = offset(*point, OwnPosition());
  // With x as the first argument the bearing is 0 along +y and grows toward +x, in radians from
  // -pi to pi. Equal positive x and y give pi/4.
  return std::atan2(r.x, r.y);
}

float ObjectAIClass::GetBearingToObject(BaseObjectClass* object) {
  ObjectMotionClass* motion = MotionOf(object);
  if (!motion) return 0.0f;
  PositionClass p = positionOf(motion);
  return GetBearingToPoint(&p);
}

// Finds the time t at which the owner, flying straight at its present forward speed, can meet the
// target, then returns the bearing to where the target will be. This means solving |r + v t| = s
// t, which becomes (s^2 - v^2) t^2 - 2 (r.v) t - r^2 = 0.
float ObjectAIClass::GetInterceptBearingWithOffset(BaseObjectClass* object, const float extra[2]) {
  ObjectMotionClass* motion = MotionOf(object);
  if (!motion) return 0.0f;
  PositionClass p = positionOf(motion);
  // The extra offset is in world axes and moves the point being intercepted, not the target's
  // velocity.
  if (extra) {
    p.x += extra[0];
    p.y += extra[1];
  }
  VectorClass r = offset(p, OwnPosition());
  r.z = 0.0f;
  VectorClass v = velocityOf(motion);
  float s = m_Owner->forwardSpeed;
  // The cap is roughly the time to fly to the target's present position. At speeds of 1 or less
  // the distance itself is used, which avoids dividing by a speed near zero.
  float tmax = fvecApproxLength2D(&r);
  if (s > 1.0f) tmax /= s;
  float a = s * s - v.Dot(v);
  // A target faster than the owner still gets a finite time, capped below.
  if (a <= 1.0f) a = 1.0f;
  float t1 = 0.0f, t2 = 0.0f;
  // Without a solution the bearing points at the target's present position.
  if (!mathSolveQuadratic(a, -2.0f * (r.x * v.x + r.y * v.y), -(r.x * r.x + r.y * r.y), &t1, &t2))
    return std::atan2(r.x, r.y);
  float t;
  // Takes the earlier of two positive meeting times, or the only positive one; a negative root
  // lies in the past.
  if (t1 > 0.0f)
    t = (t2 > 0.0f && t1 > t2) ? t2 : t1;
  else
    t = t2 > 0.0f ? t2 : tmax;
  // For a target 1000 ahead crossing at 30 and an owner speed of 50, a is 1600 and t is 25. The
  // cap is about 20, so the aim moves sideways by 600 instead of 750.
  if (t > tmax) t = tmax;
  r.x += t * v.x;
  r.y += t * v.y;
  return std::atan2(r.x, r.y);
}

float ObjectAIClass::GetInterceptBearing(BaseObjectClass* object) { return GetInterceptBearingWithOffset(object, nullptr); }

int ObjectAIClass::GetDataValue() { return m_DataValue; }

// Horizontal squared distance over squared range, with no square root: at half the range it
// returns 0.25, not 0.5. The 0 returned when there is no motion or no usable range looks the same
// as an object directly at the owner's position.
float ObjectAIClass::GetRangeFraction(BaseObjectClass* object) {
  ObjectMotionClass* motion = MotionOf(object);
  if (!motion || m_EngageRange <= 1.0f) return 0.0f;
  VectorClass r = offset(positionOf(motion), OwnPosition());
  return (r.x * r.x + r.y * r.y) * m_EngageRangeInverse;
}

// Clears each object pointer with its companion, the cached orders or the ID. The other methods
// use those companions without asking again whether the object is active.
void ObjectAIClass::CheckLinks() {
  if (m_Commander && !m_Commander->IsActive()) {
    m_Commander = nullptr;
    m_CommanderOrders = nullptr;
  }
  if (m_Linked && !m_Linked->IsActive()) {
    m_Linked = nullptr;
    m_LinkedOrders = nullptr;
  }
  if (m_Target && !m_Target->IsActive()) ClearTarget();
  if (m_Threat && !m_Threat->IsActive()) ClearThreat();
  if (m_ExtraTarget && !m_ExtraTarget->IsActive()) ClearExtraTarget();
}

void ObjectAIClass::Think() {}
void ObjectAIClass::AfterUpdate() {}

int ObjectAIClass::SetTarget(int id) {
  // The old target goes first, so a failed call leaves no target instead of the previous one.
  ClearTarget();
  if (id == -1) return 0;
  BaseObjectClass* o = FindObject(id);
  if (!isActiveObject(o)) return 0;
  m_Target = o;
  m_TargetID = id;
  int detected = g_ObjWorld.flags.detected;
  int flags = o->GetFlags();
  // Choosing a target also marks it as detected, and SetFlags is called only if some of those bits
  // are missing. SetThreat and SetExtraTarget do not mark their objects.
  if ((flags & detected) != detected) o->SetFlags(flags | detected);
  return 1;
}

int ObjectAIClass::SetThreat(int id) {
  ClearThreat();
  if (id == -1) return 0;
  BaseObjectClass* o = FindObject(id);
  if (!isActiveObject(o)) return 0;
  m_Threat = o;
  m_ThreatID = id;
  return 1;
}

int ObjectAIClass::SetExtraTarget(int id) {
  ClearExtraTarget();
  if (id == -1) return 0;
  BaseObjectClass* o = FindObject(id);
  if (!isActiveObject(o)) return 0;
  m_ExtraTarget = o;
  m_ExtraTargetID = id;
  return 1;
}

void ObjectAIClass::ClearTarget() {
  m_Target = nullptr;
  m_TargetID = -1;
}

void ObjectAIClass::ClearThreat() {
  m_Threat = nullptr;
  m_ThreatID = -1;
}

void ObjectAIClass::ClearExtraTarget() {
  m_ExtraTarget = nullptr;
  m_ExtraTargetID = -1;
}

int ObjectAIClass::EvaluateTarget(BaseObjectClass* object) {
  if (!isActiveObject(object)) return 0;
  int flags = object->GetFlags();
  // Air is tested first, so an object carrying both flags is scored as an air target. One with
  // neither flag scores 0.
  if (flags & g_ObjWorld.flags.air) return ScoreAirTarget(object);
  if (flags & g_ObjWorld.flags.ground) return ScoreGroundTarget(object);
  return 0;
}

int ObjectAIClass::EvaluateThreat(BaseObjectClass* object) {
  if (!isActiveObject(object)) return 0;
  int flags = object->GetFlags();
  if (flags & g_ObjWorld.flags.air) return ScoreAirThreat(object);
  if (flags & g_ObjWorld.flags.ground) return ScoreGroundThreat(object);
  return 0;
}

// Each term is truncated on its own; the sum saturates (callers only compare scores).
int ObjectAIClass::ScoreAirTarget(BaseObjectClass* object) {
  ObjectMotionClass* motion = MotionOf(object);
  // Points from the owner to the target. The squared distance has to be taken before Normalize
  // discards the length.
  VectorClass n = offset(positionOf(motion), OwnPosition());
  float d2 = n.Dot(n);
  n.Normalize();
  VectorClass forward{0.0f, 0.0f, 0.0f};
  if (motion) motion->GetForward(&forward);
  // Adds up to 100 for a target dead ahead and 50 for one flying away from the owner. At half the
  // range, dead ahead, a target flying away scores 75 + 100 + 50 = 225 and an oncoming one 75 +
  // 100 - 50 = 125. The sum is 64-bit because the range term may already be the lowest 32-bit
  // integer.
  int64_t score = int64_t{rangeTerm(d2, m_EngageRangeInverse)} + objTruncToInt(100.0f * n.Dot(OwnForward())) -
                  objTruncToInt(-50.0f * n.Dot(forward));
  return objSaturate(score);
}

int ObjectAIClass::ScoreGroundTarget(BaseObjectClass* object) {
  VectorClass n = offset(positionOf(MotionOf(object)), OwnPosition());
  float d2 = n.Dot(n);
  n.Normalize();
  // The target's heading plays no part here: at half the range it scores 175 dead ahead and -25
  // directly behind.
  int64_t score = int64_t{rangeTerm(d2, m_EngageRangeInverse)} + objTruncToInt(100.0f * n.Dot(OwnForward()));
  return objSaturate(score);
}

namespace {

// The threat's own engagement range: R^2 = 0 makes its range term the lowest integer.
int32_t threatRangeTerm(ObjectOrdersClass* orders, float d2) {
  // This is a squared range, like the one RaiseEngageRange stores, so it divides the squared
  // distance directly.
  float r2 = orders ? orders->GetEngageRange() : 0.0f;
  if (!(r2 > 0.0f)) return std::numeric_limits<int32_t>::min();
  return objTruncToInt(100.0f * (1.0f - d2 / r2));
}

}  // namespace

int ObjectAIClass::ScoreAirThreat(BaseObjectClass* object) {
  ObjectMotionClass* motion = MotionOf(object);
  // The direction is reversed from the target scores: it runs from the threat to the owner, so a
  // threat pointing at the owner gets the positive heading term.
  VectorClass n = offset(OwnPosition(), positionOf(motion));
  float d2 = n.Dot(n);
  n.Normalize();
  VectorClass forward{0.0f, 0.0f, 0.0f};
  if (motion) motion->GetForward(&forward);
  // A threat behind the owner and pointing at it, at half its own range, scores 75 + 50 + 100 =
  // 225. Meeting it head-on gives 75 - 50 + 100 = 125, so the one behind ranks higher.
  int64_t score = int64_t{threatRangeTerm(OrdersOf(object), d2)} + objTruncToInt(50.0f * n.Dot(OwnForward())) -
                  objTruncToInt(-100.0f * n.Dot(forward));
  return objSaturate(score);
}

int ObjectAIClass::ScoreGroundThreat(BaseObjectClass* object) {
  VectorClass n = offset(OwnPosition(), positionOf(MotionOf(object)));
  float d2 = n.Dot(n);
  n.Normalize();
  // Here, too, a threat behind the owner gains 50 and one ahead loses 50; where the threat points
  // is not counted.
  int64_t score = int64_t{threatRangeTerm(OrdersOf(object), d2)} + objTruncToInt(50.0f * n.Dot(OwnForward()));
  return objSaturate(score);
}

int ObjectAIClass::RollChance(int percent, int) { return rndPercentChance(percent); }
int ObjectAIClass::RollSecondChance(int percent, int) { return rndPercentChance(percent); }

// Puts the timer past the period so that the next Update of an active controller thinks, instead
// of calling Think here. One period is then subtracted, leaving a little over 1 on the timer, so
// with a period of 4 the following think comes about 3 seconds later.
void ObjectAIClass::ThinkNow() { m_ThinkTimer = m_ThinkPeriod + 1.0f; }
