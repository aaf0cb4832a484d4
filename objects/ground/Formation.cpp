/*
 * Runs a group of objects held as a list of ids. Each step Update compares the start time with the
 * shared mission time, wakes or sleeps the members, drops those that are gone and mirrors the
 * first live one as the lead. The lead's position then drives the route follower, and progress
 * along the route is logged. The four interface tables keep only a pointer back to the formation
 * and answer from its fields, its route or its members. The factory's BeginSession and BeginFrame
 * supply the ids and the time, so they come before the first Update.
 */
#include "Formation.h"

#include <cmath>
#include <cstring>

#include "ObjectWorld.h"
#include "Shell.h"
#include "interfaces/msn.h"

float g_FormationMissionTime = 0.0f;
FormationIds g_FormationIds = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ObjectDLLClass* g_FormationClassObject = nullptr;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kRouteTurnRate = 1.0471976f;  // 60 degrees per second

}  // namespace

// Adds or takes off one whole turn at a time, so it suits angles a few turns out at most. A
// difference of 3.5 becomes 3.5 - 6.2832 = -2.7832, the shorter way round. Exactly -pi and exactly
// pi are both left as they are.
float formationWrapPi(float a) {
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

PositionClass formationPositionOf(BaseObjectClass* object) {
  PositionClass p{0.0, 0.0, 0.0};
  void* m = nullptr;
  if (object && object->GetInterface(OBJECT_KIND_MOTION, &m) && m) static_cast<ObjectMotionClass*>(m)->GetPosition(&p);
  return p;
}

// ---- route follower -------------------------------------------------------------------------------

void RouteFollowerClass::Init(int count, MissionWaypointClass* waypoints) {
  m_Tracked = m_SecondTracked = -1;
  // A null route or a count of 0 or less gives m_Count 0. Valid then refuses any index, which is
  // what keeps the other methods from reading a null array.
  m_Count = waypoints && count > 0 ? count : 0;
  m_Waypoints = waypoints;
  m_Index = 0;
  m_Finished = 0;
  m_Heading = m_Desired = 0.0f;
  m_OverrideFlag = m_OverrideType = 0;
}

int RouteFollowerClass::Reset() {
  m_Tracked = m_SecondTracked = -1;
  return -1;
}

int RouteFollowerClass::GetCurrentWaypointType() const {
  if (m_OverrideFlag) return m_OverrideType;
  if (Valid(m_Index)) return m_Waypoints[m_Index].m_Type;
  return m_DefaultType;
}

namespace {
int trackable(int id) {
  BaseObjectClass* o = id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
  return o && o->IsActive();
}
}  // namespace

int RouteFollowerClass::SetTrackedObject(int id) {
  // A refused id also drops the object tracked before; the old one is not kept.
  m_Tracked = trackable(id) ? id : -1;
  return m_Tracked != -1;
}

int RouteFollowerClass::SetSecondTrackedObject(int id) {
  m_SecondTracked = trackable(id) ? id : -1;
  return m_SecondTracked != -1;
}

void RouteFollowerClass::AimAtLeg() {
  // A leg needs a waypoint behind it, so at index 0 the desired heading stays what it was.
  if (m_Index <= 0 || !Valid(m_Index)) return;
  const PositionClass& a = m_Waypoints[m_Index - 1].m_Position;
  const PositionClass& b = m_Waypoints[m_Index].m_Position;
  // x goes first, so heading 0 points along +y and grows towards +x. A leg from (0, 0) to (100, 0)
  // gives atan2(100, 0) = 1.5708.
  m_Desired = static_cast<float>(std::atan2(b.x - a.x, b.y - a.y));
}

void RouteFollowerClass::SetCurrentWaypoint(int n) {
  // Clamps to the route: with 5 waypoints, 7 becomes 4 and -2 becomes 0. An empty route also gives
  // 0, which Valid still refuses.
  m_Index = n <= 0 ? 0 : (n < m_Count - 1 ? n : (m_Count > 0 ? m_Count - 1 : 0));
  AimAtLeg();
}

int RouteFollowerClass::IsInsideWaypoint(int n, const PositionClass* p) const {
  if (!Valid(n) || !p) return 0;
  const MissionWaypointClass& w = m_Waypoints[n];
  double dx = p->x - w.m_Position.x, dy = p->y - w.m_Position.y;
  // Compares squares to spare the root, and the edge itself is outside: with a size of 100, a
  // point 60 and 80 away gives 10000 > 10000, which is false.
  return double(w.m_Size) * double(w.m_Size) > dx * dx + dy * dy;
}

int RouteFollowerClass::GetWaypointPosition(int n, PositionClass* out) const {
  if (!Valid(n) || !out) return 0;
  *out = m_Waypoints[n].m_Position;
  return 1;
}

int RouteFollowerClass::GetWaypoint(int n, void** out) const {
  if (!Valid(n)) return -1;
  // Points into the owner's array, so the pointer lasts only as long as the owner leaves that
  // array in place. Outside the route *out is not written.
  if (out) *out = &m_Waypoints[n];
  return m_Waypoints[n].m_Type;
}

float RouteFollowerClass::GetWaypointTime(int n) const { return Valid(n) ? m_Waypoints[n].m_ArrivalTime : 0.0f; }

// Moves at most one waypoint a step, even when the lead already stands inside the next one. The
// heading also turns here, on a finished route too, so this has to run each step and not only near
// a waypoint.
int RouteFollowerClass::Advance(const PositionClass* position, float dt) {
  if (m_Tracked != -1 && !trackable(m_Tracked)) m_Tracked = -1;
  if (m_SecondTracked != -1 && !trackable(m_SecondTracked)) m_SecondTracked = -1;
  const int before = m_Index;
  // The owner may answer the test for its members (a flight's objective points).
  const int inside = m_Owner ? m_Owner->IsInsideWaypoint(m_Index, position) : IsInsideWaypoint(m_Index, position);
  if (!m_Finished && inside) {
    // A jump inside the route wins over the next index, also on the last waypoint, so such a route
    // repeats and does not finish. With 5 waypoints and a goto of 1 on index 3, the lead goes
    // round 1, 2, 3. Any value outside 0 to m_Count - 1 means no jump.
    const int jump = Valid(m_Index) ? m_Waypoints[m_Index].m_Goto : -1;
    if (jump >= 0 && jump < m_Count)
      m_Index = jump;
    else if (m_Index < m_Count - 1)
      ++m_Index;
    else
      m_Finished = 1;
  }
  if (m_Index != before) AimAtLeg();
  // Wrapping picks the shorter turn. From heading 3.0 to -3.0 the raw difference of -6.0 becomes
  // 0.2832, so the heading rises through pi; it is not wrapped itself and may pass pi until the
  // last step sets it to m_Desired.
  float d = formationWrapPi(m_Desired - m_Heading);
  if (std::fabs(d) > kEpsilon) {
    float step = dt * kRouteTurnRate;
    // Lands exactly on the goal once the rest fits in one step, or the heading would swing about
    // it. At dt 0.1 a step is 0.1047 radians.
    m_Heading = std::fabs(d) <= step ? m_Desired : m_Heading + (d > 0.0f ? step : -step);
  }
  return m_Index != before;
}

// ---- the formation object ----------------------------------------------------------------------------

FormationObjectClass::FormationObjectClass() = default;
// Inside a destructor the call cannot reach a derived override, so a derived class has to free its
// own resources.
FormationObjectClass::~FormationObjectClass() { FormationObjectClass::ReleaseResources(); }

// Each case casts to the exact interface type before the pointer turns into void*, because callers
// cast it back to that type. An unknown kind stores null and returns 0, as does the factory kind
// while no factory is registered.
int FormationObjectClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  void* p = nullptr;
  switch (kind) {
    case OBJECT_KIND_OBJECT:
    case OBJECT_KIND_BASE: p = static_cast<BaseObjectClass*>(this); break;
    case OBJECT_KIND_FACTORY: p = g_FormationClassObject; break;
    case OBJECT_KIND_INFO: p = static_cast<ObjectInfoClass*>(&m_Info); break;
    case OBJECT_KIND_MOTION: p = static_cast<ObjectMotionClass*>(&m_Motion); break;
    case OBJECT_KIND_ORDERS: p = static_cast<ObjectOrdersClass*>(&m_Orders); break;
    case OBJECT_KIND_FORMATION: p = static_cast<FormationGroupClass*>(&m_Group); break;
    default: break;
  }
  *out = p;
  return p != nullptr;
}

void FormationObjectClass::ReleaseResources() {
  // The formation owns the follower but not the waypoints it reads. Clearing the pointer lets the
  // destructor run this again after an earlier release.
  if (m_Route) {
    m_Route->Reset();
    delete m_Route;
    m_Route = nullptr;
  }
  m_Members.clear();
  m_Name.clear();
  m_Active = 0;
}

void FormationObjectClass::AllocateMembers(int count) {
  m_Members.clear();
  if (count <= 0) {
    shellPrintf("Block memory of size %d not allocated...", count);
    return;
  }
  m_Members.assign(size_t(count), -1);
}

BaseObjectClass* FormationObjectClass::Member(int index) const {
  int id = MemberID(index);
  return id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr;
}

ObjectOrdersClass* FormationObjectClass::OrdersOf(BaseObjectClass* o) {
  void* p = nullptr;
  return o && o->GetInterface(OBJECT_KIND_ORDERS, &p) ? static_cast<ObjectOrdersClass*>(p) : nullptr;
}

int FormationObjectClass::FindMember(int id) const {
  // -1 marks an empty slot, so searching for it would otherwise find the first gap.
  if (id == -1) return -1;
  for (int i = 0; i < MemberCount(); ++i)
    if (m_Members[size_t(i)] == id) return i;
  return -1;
}

// Returns the id that was there, so -1 can mean a bad index or an empty slot. Filling an empty
// slot raises m_LiveCount, which gets Update past its early return; clearing a slot leaves the
// count until Update recounts.
int FormationObjectClass::SetMemberID(int index, int id) {
  if (index < 0 || index >= MemberCount()) return -1;
  int old = m_Members[size_t(index)];
  if (old == -1 && id != -1) ++m_LiveCount;
  m_Members[size_t(index)] = id;
  return old;
}

// Counts the filled slots ahead of the member, so gaps do not add to the rank: in {12, -1, 40}, id
// 40 has index 2 but rank 1.
int FormationObjectClass::MemberRank(int id) const {
  int i = FindMember(id);
  if (i < 0) return -1;
  int rank = 0;
  for (int k = 0; k < i; ++k) rank += m_Members[size_t(k)] != -1;
  return rank;
}

void FormationObjectClass::SetMemberAwake(BaseObjectClass* member, int awake) {
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  int flags = member->GetFlags();
  flags = awake ? ((flags & ~f.asleep) | f.awake) : ((flags | f.asleep) & ~f.awake);
  member->SetFlags(flags);
}

void FormationObjectClass::SetAwake(int flag) {
  // Takes members from Member without the IsPresent test, since a sleeping member is inactive and
  // could then not be woken.
  for (int i = 0; i < MemberCount(); ++i)
    if (BaseObjectClass* m = Member(i)) SetMemberAwake(m, flag);
  m_Awake = flag;
}

int FormationObjectClass::SendMemberCommand(int index, int code, int argument, intptr_t data) {
  BaseObjectClass* m = Member(index);
  ObjectOrdersClass* orders = IsPresent(m) ? OrdersOf(m) : nullptr;
  return orders ? orders->GiveOrder(code, argument, data) : 0;
}

// exceptId is also handed to the members as the order's argument. With -1 only the empty slots are
// skipped, so the order goes to the whole group.
int FormationObjectClass::BroadcastCommand(int code, int exceptId, intptr_t data) {
  int result = 0;
  for (int i = 0; i < MemberCount(); ++i) {
    if (m_Members[size_t(i)] == exceptId) continue;
    BaseObjectClass* m = Member(i);
    if (ObjectOrdersClass* orders = IsPresent(m) ? OrdersOf(m) : nullptr)
      result |= orders->GiveOrder(code, exceptId, data);
  }
  return result;
}

int FormationObjectClass::GetAction() { return m_Route ? m_Route->GetCurrentWaypointType() : 0; }

// The follower's Advance asks this method, which by default hands the question back to the
// follower's plain radius test. That test must not ask the owner in turn, or the two would call
// each other without end.
int FormationObjectClass::IsInsideWaypoint(int n, const PositionClass* position) {
  return m_Route ? m_Route->IsInsideWaypoint(n, position) : 0;
}

// A start time of 0 counts as already passed, and -1 keeps Update from waking the group. The base
// SetAwake sets m_Awake at once, so Update then skips its own wake step and the started event with
// it.
void FormationObjectClass::ActivateGroup(int flag) {
  SetAwake(flag);
  m_StartTime = flag ? 0.0f : -1.0f;
}

const MissionWaypointClass* FormationObjectClass::CurrentWaypoint() const {
  void* p = nullptr;
  return m_Route && m_Route->GetWaypoint(m_Route->Index(), &p) != -1 ? static_cast<MissionWaypointClass*>(p) : nullptr;
}

void FormationObjectClass::LogEvent(int kind, int value, int objectId, double x, double y) {
  if (!g_ObjWorld.msn) return;
  MissionEventRecord e = {};
  e.kind = static_cast<int16_t>(kind);
  e.count = 1;
  e.actorId = m_ID;
  e.objectId = objectId;
  e.value = value;
  e.further[0] = e.further[1] = -1;
  e.x = x;
  e.y = y;
  g_ObjWorld.msn->msnAddEventLogEntry(&e);
}

void FormationObjectClass::Update(float dt) {
  // A start equal to the mission time counts as reached. If the start is moved later while the
  // group is awake, the group goes back to sleep.
  if (m_StartTime < 0.0f || m_StartTime > g_FormationMissionTime) {
    if (m_Awake) SetAwake(0);
    return;
  }
  if (!m_Awake) {
    SetAwake(1);
    LogEvent(MISSION_EVENT_FORMATION_STARTED, -1, -1, 0.0, 0.0);
  }
  if (m_LiveCount < 1) return;
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  BaseObjectClass* lead = nullptr;
  int live = 0, seen = 0;
  for (int i = 0; i < MemberCount(); ++i) {
    if (m_Members[size_t(i)] == -1) continue;
    BaseObjectClass* m = Member(i);
    // A sleeping member is inactive to the object manager but still one of the group.
    if (!m || !(m->IsActive() || (m->GetFlags() & f.asleep))) {
      // Empties the slot but keeps it in the list, so the other members keep their indexes.
      m_Members[size_t(i)] = -1;
      continue;
    }
    ++live;
    // The first live member in list order leads. When it is lost the next one takes over, and the
    // mirrored position jumps to that member.
    if (!lead) lead = m;
    int flags = m->GetFlags();
    if (flags & f.detected) seen |= f.detected;
    if (flags & f.identified) seen |= f.detected | f.identified;
  }
  m_LiveCount = live;
  if (!lead) {
    if (m_Route) m_Route->Reset();
    m_LiveCount = 0;
    return;
  }
  void* p = nullptr;
  if (lead->GetInterface(OBJECT_KIND_MOTION, &p) && p) static_cast<ObjectMotionClass*>(p)->GetPosition(&m_LeadPosition);
  // Cleared so that a motion pointer left from the call above cannot be taken for an info pointer.
  p = nullptr;
  if (lead->GetInterface(OBJECT_KIND_INFO, &p) && p) {
    auto* info = static_cast<ObjectInfoClass*>(p);
    m_LeadHeading = info->GetHeading();
    m_LeadSpeed = info->GetSpeed();
  }
  // Only adds bits: a group once detected stays so here, even after the member that was seen is
  // gone.
  m_Flags |= seen;
  // Advance stands before the index test because it must run each step. Going from 2 to 3 reports
  // waypoint 2. After a jump back from 4 to 1, 0 is not above the last reported 3, so a repeated
  // stretch is not logged again.
  if (m_Route && m_Route->Advance(&m_LeadPosition, dt) && m_Route->Index() - 1 > m_LastReported) {
    m_LastReported = m_Route->Index() - 1;
    LogEvent(MISSION_EVENT_WAYPOINT_REACHED, m_LastReported, -1, m_LeadPosition.x, m_LeadPosition.y);
  }
}

// ---- the tables -------------------------------------------------------------------------------------

#define FORMATION_TABLE_GET_INTERFACE(Name) \
  int Name::GetInterface(int kind, void** out) { return m_O->GetInterface(kind, out); }
// The tables pass the question to the formation, so a caller holding one interface can get the
// others from it.
FORMATION_TABLE_GET_INTERFACE(FormationInfoTable)
FORMATION_TABLE_GET_INTERFACE(FormationMotionTable)
FORMATION_TABLE_GET_INTERFACE(FormationOrdersTable)
FORMATION_TABLE_GET_INTERFACE(FormationGroupTable)

const char* FormationInfoTable::GetTypeName() { return m_O->Name(); }
const char* FormationInfoTable::GetFullName() { return m_O->GetFullName(); }
float FormationInfoTable::GetSpeed() { return m_O->m_LeadSpeed; }
float FormationInfoTable::GetHeading() { return m_O->m_LeadHeading; }

void FormationMotionTable::GetPosition(PositionClass* out) {
  if (out) *out = m_O->m_LeadPosition;
}
void FormationMotionTable::GetAngles(VectorClass* out) {
  if (out) *out = {0.0f, m_O->m_LeadHeading, 0.0f};
}
// Holds only until the next Update that finds a lead, which writes the lead's own position over
// it.
void FormationMotionTable::SetPosition(const PositionClass* p) {
  if (p) m_O->m_LeadPosition = *p;
}

int FormationOrdersTable::OrdersReserved1() { return m_O->GetMissionType(); }
// With a route this only gets the follower's fixed answer of 1 and changes nothing. The overload
// with three arguments is the one that reaches HandleCommand.
int FormationOrdersTable::GiveOrder(int type, int value) { return m_O->m_Route ? m_O->m_Route->AcceptAction(type, value) : 0; }
int FormationOrdersTable::GetOrder() { return m_O->GetAction(); }
int FormationOrdersTable::GiveOrder(int code, int argument, intptr_t data) { return m_O->HandleCommand(code, argument, data); }
int FormationOrdersTable::AssignTarget(int id) { return m_O->m_Route ? m_O->m_Route->SetTrackedObject(id) : 0; }
int FormationOrdersTable::ChangeThreat(int id, int) { return m_O->m_Route ? m_O->m_Route->SetSecondTrackedObject(id) : 0; }
int FormationOrdersTable::GetTargetID() { return m_O->m_Route ? m_O->m_Route->TrackedID() : -1; }
int FormationOrdersTable::GetThreatID() { return m_O->m_Route ? m_O->m_Route->SecondTrackedID() : -1; }
int FormationOrdersTable::OrdersReserved13() { return m_O->GetObjectiveID(); }
int FormationOrdersTable::GetWaypointCount() { return m_O->m_Route ? m_O->m_Route->Count() : 0; }
void FormationOrdersTable::SetCurrentWaypoint(int index) {
  if (m_O->m_Route) m_O->m_Route->SetCurrentWaypoint(index);
}
int FormationOrdersTable::GetCurrentWaypoint() { return m_O->m_Route ? m_O->m_Route->Index() : -1; }
int FormationOrdersTable::IsAtWaypoint(int index, const PositionClass* p) { return m_O->IsInsideWaypoint(index, p); }
int FormationOrdersTable::GetWaypointPosition(int index, PositionClass* out) {
  return m_O->m_Route ? m_O->m_Route->GetWaypointPosition(index, out) : 0;
}
int FormationOrdersTable::GetWaypoint(int index, void** out) { return m_O->m_Route ? m_O->m_Route->GetWaypoint(index, out) : -1; }
float FormationOrdersTable::GetWaypointValue(int index) { return m_O->m_Route ? m_O->m_Route->GetWaypointTime(index) : 0.0f; }
int FormationOrdersTable::GetCurrentWaypointPosition(PositionClass* out) {
  return m_O->m_Route ? m_O->m_Route->GetWaypointPosition(m_O->m_Route->Index(), out) : 0;
}
int FormationOrdersTable::GetCurrentWaypointRecord(void** out) {
  return m_O->m_Route ? m_O->m_Route->GetWaypoint(m_O->m_Route->Index(), out) : -1;
}
float FormationOrdersTable::GetRouteFloat() { return m_O->m_Route ? m_O->m_Route->Heading() : 0.0f; }
float FormationOrdersTable::GetCurrentWaypointValue() {
  return m_O->m_Route ? m_O->m_Route->GetWaypointTime(m_O->m_Route->Index()) : 0.0f;
}

namespace {
// Starts from 0, so a group without members, or with negative answers only, gives 0; answers of
// -5, 20 and 12 give 20. Sleeping members are asked too, as there is no IsPresent test.
template <class T, class F>
T largestOfMembers(FormationObjectClass* o, F ask) {
  T best = 0;
  for (int i = 0; i < o->MemberCount(); ++i) {
    BaseObjectClass* m = o->Member(i);
    if (ObjectOrdersClass* orders = m ? FormationObjectClass::OrdersOf(m) : nullptr) {
      T v = ask(orders);
      if (v > best) best = v;
    }
  }
  return best;
}
}  // namespace

float FormationOrdersTable::GetEngageRange() {
  return largestOfMembers<float>(m_O, [](ObjectOrdersClass* o) { return o->GetEngageRange(); });
}
float FormationOrdersTable::GetSecondRange() {
  return largestOfMembers<float>(m_O, [](ObjectOrdersClass* o) { return o->GetSecondRange(); });
}
int FormationOrdersTable::GetTargetScoreByID(int a) {
  if (a == -1) return 0;
  return largestOfMembers<int>(m_O, [a](ObjectOrdersClass* o) { return o->GetTargetScoreByID(a); });
}
int FormationOrdersTable::GetThreatScoreByID(int a) {
  if (a == -1) return 0;
  return largestOfMembers<int>(m_O, [a](ObjectOrdersClass* o) { return o->GetThreatScoreByID(a); });
}

int FormationGroupTable::GetLiveCount() { return m_O->m_LiveCount; }
int FormationGroupTable::GetMemberCount() { return m_O->MemberCount(); }
// The buffer needs room for MemberCount ids, and empty slots are copied as -1. The result is in
// bytes, not ids: 4 slots return 16.
int FormationGroupTable::CopyMemberIDs(int32_t* buffer) {
  if (!buffer) return 0;
  for (int i = 0; i < m_O->MemberCount(); ++i) buffer[i] = m_O->m_Members[size_t(i)];
  return m_O->MemberCount() * int(sizeof(int32_t));
}
int FormationGroupTable::GetMemberID(int index) { return m_O->MemberID(index); }
// Answers only when asked with -1; any other argument gives -1, the same as an empty group.
int FormationGroupTable::GetFirstMemberID(int any) {
  if (any != -1) return -1;
  for (int id : m_O->m_Members)
    if (id != -1) return id;
  return -1;
}
int FormationGroupTable::SetMemberID(int index, int objectId) { return m_O->SetMemberID(index, objectId); }
int FormationGroupTable::GetFlightIndex() { return m_O->GetFlightIndex(); }
int FormationGroupTable::FindMember(int objectId) { return m_O->FindMember(objectId); }
int FormationGroupTable::GetMemberRank(int objectId) { return m_O->MemberRank(objectId); }
void FormationGroupTable::Activate(int flag) { m_O->ActivateGroup(flag); }
int FormationGroupTable::IsAwake() { return m_O->m_Awake; }

// ---- factory --------------------------------------------------------------------------------------

void FormationFactoryClass::Initialize() { g_FormationClassObject = this; }
void FormationFactoryClass::Terminate() { g_FormationClassObject = nullptr; }

void FormationFactoryClass::BeginSession() {
  objWorldBeginSession();
  FormationIds& ids = g_FormationIds;
  // Cleared before the manager is tested, so a session without one holds -1 and not the ids of the
  // session before.
  ids = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  OBJInterface* obj = g_ObjWorld.obj;
  if (!obj) return;
  ids.jetbodyClass = obj->objGetClassID("Jetbody");
  ids.aircraftGroup = obj->objGetGroupID("AircraftGroup");
  ids.landunitClass = obj->objGetClassID("Landunit");
  ids.vehicleunitClass = obj->objGetClassID("Vehicleunit");
  ids.shipunitClass = obj->objGetClassID("Shipunit");
  ids.landunitGroup = obj->objGetGroupID("LandunitGroup");
  ids.echelonClass = obj->objGetClassID("Echelon");
  ids.echelonGroup = obj->objGetGroupID("EchelonGroup");
  ids.marchlineClass = obj->objGetClassID("Marchline");
  ids.marchlineGroup = obj->objGetGroupID("MarchlineGroup");
  g_FormationMissionTime = g_ObjWorld.msn ? g_ObjWorld.msn->msnGetMissionTime() : 0.0f;
}

void FormationFactoryClass::EndSession() { objWorldEndSession(); }

int FormationFactoryClass::DeleteObject(BaseObjectClass** object) {
  int result = object && *object ? (*object)->Release() : 0;
  if (object) *object = nullptr;
  return result;
}

void FormationFactoryClass::BeginFrame() {
  // Without a mission interface the time stands still at its last value, whereas BeginSession
  // falls back to 0.
  g_FormationMissionTime = g_ObjWorld.msn ? g_ObjWorld.msn->msnGetMissionTime() : g_FormationMissionTime;
}
