#include "SortieControl.h"

#include <cmath>
#include <limits>

#include "MissionGlobals.h"
#include "MissionWords.h"
#include "PilotRecord.h"
#include "Shell.h"
#include "interfaces/aircraft.h"
#include "interfaces/msg.h"
#include "interfaces/obj.h"
#include "interfaces/txt.h"

namespace {

constexpr double kSkipFloor = 152.40001;  // m, 500 ft above the ground

bool livePosition(int id, PositionClass* at) {
  BaseObjectClass* o = id != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(id) : nullptr;
  if (!o || !o->IsActive()) return false;
  auto* motion = msnObjectInterface<ObjectMotionClass>(id, OBJECT_KIND_MOTION);
  if (!motion) return false;
  motion->GetPosition(at);
  return std::isfinite(at->x) && std::isfinite(at->y) && std::isfinite(at->z);
}

}  // namespace

void SortieControlClass::msnUpdate(float seconds) {
  MissionControlClass::msnUpdate(seconds);
  Radio().UpdateRadioChatter(seconds);
}

void SortieControlClass::PaintCareerAirKills() {
  PilotRecordClass record;
  pltReadRecordHeader(&record);
  if (AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
      player && m_Data.m_PlayerPosition >= 0 && m_Data.m_PlayerPosition < MISSION_UNITS)
    player->m_Aircraft[m_Data.m_PlayerPosition].textureKey[3] = record.m_AirKills;
}

void SortieControlClass::ShowSkipRefusal(const char* define) {
  const char* text = g_Mission.txt ? g_Mission.txt->txtGetText("FlightText.str", define) : nullptr;
  if (g_Mission.msg) g_Mission.msg->msgAddMessage("%s", text ? text : define);
  shellPrintf("...no skip to the next waypoint: %s.", define);
}

int SortieControlClass::FindNearestHostileFlight(const PositionClass& from, double stopBelow, double* distance) {
  int nearest = -1;
  double best = std::numeric_limits<double>::max();
  const int side = m_PlayerSide;
  for (int e = 0; e < m_Status.m_EntryCount && m_Status.m_Entries; ++e) {
    AircraftMissionClass* flight = GetAircraftMission(e);
    if (!flight || e == m_Data.m_PlayerFlight || msnCompareSides(flight->m_Alignment, side) != 0) continue;
    const MissionStatusEntry& entry = m_Status.m_Entries[e];
    for (int i = 0; i < entry.m_StartMembers && i < MISSION_ENTRY_MEMBERS; ++i) {
      PositionClass at{};
      if (!livePosition(entry.m_MemberIds[i], &at)) continue;
      const double d = std::sqrt((at.x - from.x) * (at.x - from.x) + (at.y - from.y) * (at.y - from.y) +
                                 (at.z - from.z) * (at.z - from.z));
      if (d < best) best = d, nearest = e;
      if (d < stopBelow) {
        if (distance) *distance = best;
        return nearest;
      }
    }
  }
  if (distance) *distance = best;
  return nearest;
}

int SortieControlClass::msnCanSkipToNext() {
  // 1. The player's aircraft, alive.
  AircraftMissionClass* flight = GetAircraftMission(m_Data.m_PlayerFlight);
  MissionStatusEntry* entry = GetEntry(m_Data.m_PlayerFlight);
  const int p = m_Data.m_PlayerPosition;
  if (!flight || !entry || p < 0 || p >= MISSION_ENTRY_MEMBERS) return 0;
  const int playerId = entry->m_MemberIds[p];
  PositionClass at{};
  if (!livePosition(playerId, &at)) return 0;
  // 2. No enemy near.
  double distance = 0;
  const double near = m_Settings.distance.minEnemySkipDist;
  if (FindNearestHostileFlight(at, near, &distance) != -1 && distance < near) {
    ShowSkipRefusal("TXT_FLT_NS_ENEMY_NEAR");
    return 0;
  }
  // 3. Not close to the ground.
  if (auto* info = msnObjectInterface<ObjectInfoClass>(playerId, OBJECT_KIND_INFO);
      info && info->GetValue(ACFT_VALUE_HEIGHT_ABOVE_GROUND) < kSkipFloor) {
    ShowSkipRefusal("TXT_FLT_NS_CLOSE_GROUND");
    return 0;
  }
  // 4. Not at an open objective, nor on the way down to land.
  auto* orders = msnObjectInterface<ObjectOrdersClass>(entry->m_GroupId, OBJECT_KIND_ORDERS);
  const int w = orders ? orders->GetCurrentWaypoint() : -1;
  if (w < 0 || w >= flight->m_WaypointCount) return 0;
  const MissionWaypointClass& waypoint = flight->m_Waypoints[w];
  if (entry->m_Status == 0 && (waypoint.m_Flags & WAYPOINT_OBJECTIVE)) {
    ShowSkipRefusal("TXT_FLT_NS_OBJECTIVE");
    return 0;
  }
  if (waypoint.m_Type == WP_LAND_LINEUP || waypoint.m_Type == WP_LAND_TOUCHDOWN) {
    ShowSkipRefusal("TXT_FLT_NS_HOME");
    return 0;
  }
  return 1;
}
