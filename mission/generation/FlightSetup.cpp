// The set-up of flights and ground groups: target, home and landing areas.
#include <algorithm>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"

namespace {

constexpr int kAnyAreaType = 0x3FFFFFFF;
constexpr int kAirfieldAreaTypes = 15;

int waypointCount(const UnitMissionClass& u) { return std::clamp<int>(u.m_WaypointCount, 0, MISSION_WAYPOINTS); }

Position2Class mapOf(const PositionClass& p) { return {p.x, p.y}; }

}  // namespace

void MissionControlClass::FindAircraftMissionTargetArea(AircraftMissionClass* flight) {
  if (!flight || flight->m_TargetArea != -1) return;
  int area = -1;
  for (int i = 0; i < waypointCount(*flight) && area < 0; ++i)
    if (flight->m_Waypoints[i].m_Flags & WAYPOINT_OBJECTIVE) {
      area = m_World.FindNearestTargetAreaToPosition(kAnyAreaType, -1, mapOf(flight->m_Waypoints[i].m_Position));
      break;
    }
  if (area < 0) area = m_World.FindNearestTargetAreaToPosition(kAnyAreaType, -1, mapOf(flight->m_Position));
  flight->m_TargetArea = area;
}

void MissionControlClass::FindAircraftMissionBases(AircraftMissionClass* flight) {
  if (!flight || (flight->m_Flags & FLIGHT_CARRIER_BASED)) return;
  auto nearest = [&](const PositionClass& p) {
    return m_World.FindNearestTargetAreaToPosition(kAirfieldAreaTypes, flight->m_Alignment, mapOf(p));
  };
  const MissionWaypointClass* w = flight->m_Waypoints;
  int count = waypointCount(*flight);
  if (flight->m_HomeArea == -1) {
    if (flight->m_Flags & FLIGHT_START_ON_GROUND)
      flight->m_HomeArea = nearest(flight->m_Position);
    else if (count > 0 && (w[0].m_Type == WP_TAXI || w[0].m_Type == WP_TAKEOFF))
      flight->m_HomeArea = nearest(w[0].m_Position);
  }
  if (flight->m_LandingArea == -1 && count > 0) {
    int t = w[count - 1].m_Type;
    if (t == WP_APPROACH || t == WP_LAND_LINEUP || t == WP_LAND_TOUCHDOWN) flight->m_LandingArea = nearest(w[count - 1].m_Position);
  }
  if (flight->m_HomeArea >= 0 && flight->m_LandingArea < 0) flight->m_LandingArea = flight->m_HomeArea;
  if (flight->m_LandingArea >= 0 && flight->m_HomeArea < 0) flight->m_HomeArea = flight->m_LandingArea;
  if (flight->m_HomeArea < 0 && flight->m_LandingArea < 0)
    flight->m_HomeArea = flight->m_LandingArea = nearest(flight->m_Position);
}
