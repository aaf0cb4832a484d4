/*
 * Turns a mission's group record into live objects and answers for the group afterwards.
 * DoInitialize copies the settings, has CreateMembers make and link the units, then builds the
 * route. CreateMembers writes names, flags and owner back into the record's entries, because those
 * entries are what the mission interface creates the objects from.
 */
#include "SurfaceFormation.h"

#include <cstdio>
#include <new>

#include "ObjectWorld.h"
#include "Shell.h"
#include "VectorClass.h"
#include "interfaces/groundunit.h"
#include "interfaces/msn.h"

namespace {

// Gives a zero offset when there is no mission interface or no formation.
VectorClass offsetOf(MSNInterface* msn, int formation, int index, const int16_t* choices) {
  float o[3] = {0.0f, 0.0f, 0.0f};
  if (msn && formation != -1) msn->msnGetFormationOffset(formation, index, choices, o);
  return {o[0], o[1], o[2]};
}

}  // namespace

// The const is cast away because CreateMembers edits the record. Its address is kept in m_Record,
// so it must outlive the group; a null or empty record leaves the group inactive.
void SurfaceFormationClass::DoInitialize(const void* record) {
  auto* r = static_cast<GroundMissionClass*>(const_cast<void*>(record));
  if (!r || r->m_Size < 1) return;
  const int size = r->m_Size < MISSION_UNITS ? r->m_Size : MISSION_UNITS;
  m_LiveCount = size;
  m_Name = r->m_Name;
  m_Static = !(r->m_Flags & (GROUP_MOBILE | GROUP_SHIP));
  m_Record = r;
  AllocateMembers(size);
  CreateMembers(r);
  m_Route = new (std::nothrow) RouteFollowerClass(this, 5);
  if (m_Route) {
    int count = r->m_WaypointCount < 0 ? 0 : (r->m_WaypointCount > MISSION_WAYPOINTS ? MISSION_WAYPOINTS : r->m_WaypointCount);
    m_Route->Init(count, r->m_Waypoints);
    m_Route->SetDesiredHeading(r->m_Heading);
  }
  m_LeadPosition = r->m_Position;
  m_StartTime = r->m_StartTime;
  SetAwake(0);
  m_Active = 1;
}

void SurfaceFormationClass::CreateMembers(GroundMissionClass* r) {
  MSNInterface* msn = g_ObjWorld.msn;
  OBJInterface* obj = g_ObjWorld.obj;
  const int size = MemberCount();
  const int formation = r->m_Formation;
  const bool tree = formation != -1 && size >= 2 && msn;
  const int classId = m_Static ? g_FormationIds.landunitClass
                      : (r->m_Flags & GROUP_SHIP) ? g_FormationIds.shipunitClass
                                                  : g_FormationIds.vehicleunitClass;
  // Ground groups keep no position-set choices: set 0 on every level.
  const int16_t* choices = nullptr;
  int first = -1, second = -1, position = 1;
  int groupLead = -1, unitLead = -1, subLead = -1;
  VectorClass unitOrigin{}, subOrigin{}, groupOrigin{};
  for (int i = 0; i < size; ++i) {
    MissionGroundEntry& e = r->m_Objects[i];
    // An empty slot is skipped, but i still counts it, so later units keep their own formation
    // places.
    if (e.typeIndex == -1) continue;
    // The group collects the entry's flags before the targetable bit is added, so that bit does
    // not come from this step.
    m_Flags |= e.flags;
    e.flags |= g_ObjWorld.flags.targetable;
    bool newUnit = false, newSub = false;
    if (!tree) {
      std::snprintf(e.typeName, sizeof e.typeName, "%s", r->m_Name);
    } else {
      const int16_t* entry = msn->msnGetFormationPosition(formation, i);
      const int u1 = entry ? entry[0] : 0, u2 = entry ? entry[1] : 0;
      // Table entries (0,0), (0,0), (0,1), (1,0) give the name endings 1-1-1, 1-1-2, 1-2-1 and
      // 2-1-1. Resetting second to -1 makes each new unit open a new sub-group too.
      if (u1 != first) {
        ++first;
        second = -1;
        newUnit = true;
      }
      if (u2 != second) {
        ++second;
        position = 1;
        newSub = true;
      }
      std::snprintf(e.typeName, sizeof e.typeName, "%s %d-%d-%d", r->m_Name, first + 1, second + 1, position);
      ++position;
    }
    e.creatorData = r->m_Pilots[i];
    e.ownerFormation = static_cast<BaseObjectClass*>(this);
    const int id = msn && classId != -1 ? msn->msnCreateObject(classId, g_FormationIds.landunitGroup, &e) : -1;
    m_Members[size_t(i)] = id;
    VectorClass offset = offsetOf(msn, formation, i, choices);
    int leader = -1;
    VectorClass sent = offset;
    if (tree) {
      // A failed creation has id -1, so the next unit takes the group lead instead. Offsets are
      // sent relative to the leader: with a unit lead at x = 50, a follower at 60 is sent 10.
      if (groupLead == -1) {
        groupLead = unitLead = subLead = id;
        groupOrigin = unitOrigin = subOrigin = offset;
      } else if (newUnit) {
        leader = groupLead;
        sent = offset - groupOrigin;
        unitLead = subLead = id;
        unitOrigin = subOrigin = offset;
      } else if (newSub) {
        leader = unitLead;
        sent = offset - unitOrigin;
        subLead = id;
        subOrigin = offset;
      } else {
        leader = subLead;
        sent = offset - subOrigin;
      }
    }
    BaseObjectClass* member = obj && id != -1 ? obj->objGetObject(id) : nullptr;
    if (ObjectOrdersClass* orders = OrdersOf(member)) {
      orders->SetLinkedObject(leader);
      orders->SetGoalPoint(&sent);
    }
  }
}

int SurfaceFormationClass::GetAction() { return m_Route && m_Route->Count() > 0 && !m_Route->IsFinished() ? 1 : 5; }

// The data is the address of a float. Adding 10 to a start time of 30 gives 40, while the other
// order replaces it.
int SurfaceFormationClass::HandleCommand(int code, int, intptr_t data) {
  if (code != FORMATION_CMD_START_TIME && code != FORMATION_CMD_ADD_START_TIME) return 0;
  if (!data) return 0;
  float t = *reinterpret_cast<const float*>(data);
  m_StartTime = code == FORMATION_CMD_START_TIME ? t : m_StartTime + t;
  return 1;
}

BaseObjectClass* MarchlineFactory::CreateObject(const void*) { return new (std::nothrow) SurfaceFormationClass; }
