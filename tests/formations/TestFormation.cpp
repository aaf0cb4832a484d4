/*
 * Stands in for a mission formation: it creates member objects from a mission record, keeps them
 * asleep until the start time, then follows the lead member along the waypoints. Info, motion,
 * orders and group are separate small objects that hold no position or route of their own; they
 * read and write the owner's fields. DoInitialize has to run first, as it fills the member and
 * waypoint lists. After that each Update settles sleep or waking, recounts the living, takes the
 * lead's position and only then tests the current waypoint.
 */
#include "TestFormation.h"

#include <cmath>

#include "common/VectorClass.h"

TestFormationClass::TestFormationClass(const TestFormationWorld& world, UnitMissionClass* record, bool flight,
                                       MemberMaker makeMember)
    : m_World(world), m_Record(record), m_Flight(flight), m_MakeMember(makeMember) {
  // These back pointers hold this object's address, so it must stay where it was built.
  m_Info.owner = this;
  m_Motion.owner = this;
  m_OrdersTable.owner = this;
  m_OrdersTable.base = this;
  m_Group.owner = this;
}

// The casts before the store to void** matter: each base can sit at a different address, and the
// caller casts back to exactly the type named here. The four parts forward to this method, so from
// one interface a caller can reach the others.
int TestFormationClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  switch (kind) {
    case OBJECT_KIND_BASE: *out = static_cast<BaseObjectClass*>(this); break;
    case OBJECT_KIND_INFO: *out = static_cast<ObjectInfoClass*>(&m_Info); break;
    case OBJECT_KIND_MOTION: *out = static_cast<ObjectMotionClass*>(&m_Motion); break;
    case OBJECT_KIND_ORDERS: *out = static_cast<ObjectOrdersClass*>(&m_OrdersTable); break;
    case OBJECT_KIND_FORMATION: *out = static_cast<FormationGroupClass*>(&m_Group); break;
    default: *out = nullptr; break;
  }
  return *out != nullptr;
}

// Sizes and counts from the record are clamped to its fixed arrays, so a negative size gives an
// empty formation. The waypoints are copied, but the record itself stays in use for its name and
// must outlive the formation.
void TestFormationClass::DoInitialize(const void*) {
  UnitMissionClass* r = m_Record;
  int size = r->m_Size < 0 ? 0 : r->m_Size > MISSION_UNITS ? MISSION_UNITS : r->m_Size;
  m_Members.assign(static_cast<size_t>(size), -1);
  for (int i = 0; i < size; ++i) {
    // m_Flight alone decides the downcast, so it must match the record's real type.
    ObjectCreationRecord* entry = m_Flight ? static_cast<ObjectCreationRecord*>(&static_cast<AircraftMissionClass*>(r)->m_Aircraft[i])
                                           : static_cast<ObjectCreationRecord*>(&static_cast<GroundMissionClass*>(r)->m_Objects[i]);
    entry->flags |= m_World.targetable;
    // A slot whose object could not be made keeps -1, so later indexes still match the record's
    // order.
    int id = -1;
    if (m_World.msn)
      id = m_MakeMember ? m_MakeMember(m_World, entry) : m_World.msn->msnCreateObject(m_World.memberClass, m_World.memberGroup, entry);
    m_Members[static_cast<size_t>(i)] = id;
  }
  m_Live = 0;
  for (int32_t id : m_Members) m_Live += id != -1;
  int count = r->m_WaypointCount < 0 ? 0 : r->m_WaypointCount > MISSION_WAYPOINTS ? MISSION_WAYPOINTS : r->m_WaypointCount;
  m_Waypoints.assign(r->m_Waypoints, r->m_Waypoints + count);
  m_Current = r->m_StartWaypoint >= 0 && r->m_StartWaypoint < count ? r->m_StartWaypoint : 0;
  m_Lead = r->m_Position;
  m_Heading = r->m_Heading;
  m_Speed = r->m_Speed;
  m_StartTime = r->m_StartTime;
  // Comes after the members exist, since it sets the sleep flag on each of them.
  SetAwake(0);
  m_Active = 1;
}

void TestFormationClass::SetAwake(int flag) {
  for (int32_t id : m_Members) {
    BaseObjectClass* member = id != -1 && m_World.obj ? m_World.obj->objGetObject(id) : nullptr;
    if (!member) continue;
    int flags = member->GetFlags();
    member->SetFlags(flag ? (flags & ~m_World.asleep) | m_World.awake : (flags | m_World.asleep) & ~m_World.awake);
  }
  m_Awake = flag;
}

void TestFormationClass::Log(int kind, int value, double x, double y) {
  if (!m_World.msn) return;
  MissionEventRecord r{};
  r.kind = static_cast<int16_t>(kind);
  r.count = 1;
  r.actorId = GetID();
  r.objectId = -1;
  r.value = value;
  r.further[0] = r.further[1] = -1;
  r.x = x;
  r.y = y;
  m_World.msn->msnAddEventLogEntry(&r);
}

// Sleeping members count as living even when inactive; otherwise a formation waiting for its start
// would lose them all. The first living member is the lead, so when it is lost the next one in
// slot order takes over m_Lead.
int TestFormationClass::CountLive() {
  int live = 0;
  bool lead = false;
  for (int32_t& id : m_Members) {
    if (id == -1) continue;
    BaseObjectClass* member = m_World.obj ? m_World.obj->objGetObject(id) : nullptr;
    if (!member || !(member->IsActive() || (member->GetFlags() & m_World.asleep))) {
      id = -1;  // lost for good
      continue;
    }
    ++live;
    if (lead) continue;
    lead = true;
    void* motion = nullptr;
    if (member->GetInterface(OBJECT_KIND_MOTION, &motion) && motion)
      static_cast<ObjectMotionClass*>(motion)->GetPosition(&m_Lead);
  }
  return m_Live = live;
}

void TestFormationClass::Update(float) {
  float now = m_World.msn ? m_World.msn->msnGetMissionTime() : 0;
  // A negative start time holds the formation asleep until Activate changes it.
  if (m_StartTime < 0 || m_StartTime > now) {
    if (m_Awake) SetAwake(0);
    return;
  }
  if (!m_Awake) {
    SetAwake(1);
    Log(13, -1, 0, 0);
  }
  // CountLive stands before the m_Finished test so that the count and lead position stay fresh
  // after the route ends. Once m_Live is 0 there is no recount until SetMemberID fills an empty
  // slot.
  if (m_Live < 1 || CountLive() < 1 || m_Finished) return;
  int count = static_cast<int>(m_Waypoints.size());
  if (m_Current >= count) return;
  const MissionWaypointClass& w = m_Waypoints[static_cast<size_t>(m_Current)];
  double dx = m_Lead.x - w.m_Position.x, dy = m_Lead.y - w.m_Position.y;
  // Squared distances in x and y only, and the edge is outside: with size 100, an offset of 60 and
  // 80 gives 10000 <= 10000, not yet reached.
  if (w.m_Size * w.m_Size <= dx * dx + dy * dy) return;
  int reached = m_Current;
  if (w.m_Goto >= 0 && w.m_Goto < count) {
    m_Current = w.m_Goto;
  } else if (m_Current < count - 1) {
    ++m_Current;
  } else {
    m_Finished = 1;
  }
  // A route that loops back reports no waypoint twice: after 2 is logged, a goto to 0 passes 0, 1
  // and 2 again in silence.
  if (reached > m_LastReported) {
    Log(14, reached, m_Lead.x, m_Lead.y);
    m_LastReported = reached;
  }
}

// ---- interfaces ----------------------------------------------------------------------------------

int TestFormationInfo::GetInterface(int kind, void** out) { return owner->GetInterface(kind, out); }
const char* TestFormationInfo::GetTypeName() { return owner->m_Record->m_Name; }
float TestFormationInfo::GetSpeed() { return owner->m_Speed; }
float TestFormationInfo::GetHeading() { return owner->m_Heading; }

int TestFormationMotion::GetInterface(int kind, void** out) { return owner->GetInterface(kind, out); }
void TestFormationMotion::GetPosition(PositionClass* out) {
  if (out) *out = owner->m_Lead;
}
void TestFormationMotion::GetAngles(VectorClass* out) {
  if (!out) return;
  out->x = 0;
  out->y = owner->m_Heading;
  out->z = 0;
}
// Lasts only until the next CountLive that finds a living lead with a motion interface.
void TestFormationMotion::SetPosition(const PositionClass* position) {
  if (position) owner->m_Lead = *position;
}

int TestFormationOrders::GetWaypointCount() { return static_cast<int>(owner->m_Waypoints.size()); }
void TestFormationOrders::SetCurrentWaypoint(int index) {
  int count = GetWaypointCount();
  // Clamps to the route: of 4 waypoints, 7 becomes 3 and -2 becomes 0; an empty route gives 0.
  owner->m_Current = index <= 0 ? 0 : index < count - 1 ? index : count > 0 ? count - 1 : 0;
  owner->m_Finished = 0;
}
int TestFormationOrders::GetCurrentWaypoint() { return owner->m_Current; }
int TestFormationOrders::IsAtWaypoint(int index, const PositionClass* position) {
  if (index < 0 || index >= GetWaypointCount() || !position) return 0;
  const MissionWaypointClass& w = owner->m_Waypoints[static_cast<size_t>(index)];
  double dx = position->x - w.m_Position.x, dy = position->y - w.m_Position.y;
  return w.m_Size * w.m_Size > dx * dx + dy * dy;
}
int TestFormationOrders::GetWaypointPosition(int index, PositionClass* out) {
  if (index < 0 || index >= GetWaypointCount() || !out) return 0;
  *out = owner->m_Waypoints[static_cast<size_t>(index)].m_Position;
  return 1;
}
// The pointer leads into the owner's own list, so writes change the route, and another
// DoInitialize can leave it dangling.
int TestFormationOrders::GetWaypoint(int index, void** out) {
  if (index < 0 || index >= GetWaypointCount()) return -1;
  if (out) *out = &owner->m_Waypoints[static_cast<size_t>(index)];
  return owner->m_Waypoints[static_cast<size_t>(index)].m_Type;
}
float TestFormationOrders::GetWaypointValue(int index) {
  return index >= 0 && index < GetWaypointCount() ? owner->m_Waypoints[static_cast<size_t>(index)].m_ArrivalTime : 0;
}

int TestFormationGroup::GetInterface(int kind, void** out) { return owner->GetInterface(kind, out); }
int TestFormationGroup::GetLiveCount() { return owner->m_Live; }
int TestFormationGroup::GetMemberCount() { return static_cast<int>(owner->m_Members.size()); }
// Returns bytes, not members: 4 slots give 16. Lost slots are copied as -1, and the buffer must
// hold GetMemberCount() entries.
int TestFormationGroup::CopyMemberIDs(int32_t* buffer) {
  if (!buffer) return 0;
  for (size_t i = 0; i < owner->m_Members.size(); ++i) buffer[i] = owner->m_Members[i];
  return static_cast<int>(owner->m_Members.size() * sizeof(int32_t));
}
int TestFormationGroup::GetMemberID(int index) {
  return index >= 0 && index < GetMemberCount() ? owner->m_Members[static_cast<size_t>(index)] : -1;
}
int TestFormationGroup::GetFirstMemberID(int any) {
  if (any != -1) return -1;
  for (int32_t id : owner->m_Members)
    if (id != -1) return id;
  return -1;
}
int TestFormationGroup::SetMemberID(int index, int objectId) {
  if (index < 0 || index >= GetMemberCount()) return -1;
  int32_t& slot = owner->m_Members[static_cast<size_t>(index)];
  int old = slot;
  if (old == -1 && objectId != -1) ++owner->m_Live;
  slot = objectId;
  return old;
}
int TestFormationGroup::FindMember(int objectId) {
  for (int i = 0; i < GetMemberCount(); ++i)
    if (objectId != -1 && owner->m_Members[static_cast<size_t>(i)] == objectId) return i;
  return -1;
}
// Rank skips empty slots, unlike FindMember: in {5, -1, 9}, object 9 has rank 1 but index 2.
int TestFormationGroup::GetMemberRank(int objectId) {
  int rank = 0;
  for (int32_t id : owner->m_Members) {
    if (id == objectId) return rank;
    rank += id != -1;
  }
  return -1;
}
void TestFormationGroup::Activate(int flag) {
  owner->SetAwake(flag);
  // Without this the next Update could undo the call: 0 counts as already started, -1 as never. As
  // m_Awake is set already, waking this way skips Update's log entry 13.
  owner->m_StartTime = flag ? 0.0f : -1.0f;
}
int TestFormationGroup::IsAwake() { return owner->m_Awake; }
