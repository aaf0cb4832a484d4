// The whole route of a generated flight: take-off, climb-out, an offset leg, the initial point,
// the objective, egress, the way back and the landing, at the heights of its altitude band and
// the speeds of its type; every air height clears the ground and every point lies inside the
// terrain.
#include <algorithm>
#include <cmath>

#include "GenerationMath.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "interfaces/ter.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kGroundClearance = 100;  // m above the highest ground around an air waypoint

}  // namespace

void MissionGeneratorClass::KeepRoutePointInTerrain(PositionClass& p, bool air) {
  const TerrainInfo* info = g_Mission.ter ? g_Mission.ter->terGetTerrainInfo(nullptr) : nullptr;
  if (info && info->sizeX > 0 && info->sizeY > 0) {
    // A route laid past the terrain's edge comes back inside by a waypoint's size.
    double m = m_Settings.waypoint.aircraftWaypointSize;
    p.x = std::clamp(p.x, std::min(m, info->sizeX / 2.0), std::max(info->sizeX - m, info->sizeX / 2.0));
    p.y = std::clamp(p.y, std::min(m, info->sizeY / 2.0), std::max(info->sizeY - m, info->sizeY / 2.0));
  }
  if (air && g_Mission.ter) p.z = std::max(p.z, static_cast<double>(g_Mission.ter->terGetMaxHeight(p.x, p.y)) + kGroundClearance);
}

void MissionGeneratorClass::GenerateFlightRoute(int n) {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(n);
  if (!flight) return;
  flight->m_WaypointCount = 0;
  for (MissionWaypointClass& w : flight->m_Waypoints) {
    w = MissionWaypointClass{};
    w.m_Goto = -1;
  }
  AircraftTypeInfo* type = nullptr;
  if (!g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(flight->m_AircraftType, &type) || !type) return;
  const MissionWaypointSettings& s = m_Settings.waypoint;
  const FlightControlDataClass& fc = type->flightControl;
  const TargetAreaClass* homeArea = m_World.GetTargetArea(flight->m_HomeArea);
  const TargetAreaClass* targetArea = m_World.GetTargetArea(flight->m_TargetArea);
  const TargetAreaClass* landingArea = flight->m_LandingArea == -1 ? homeArea : m_World.GetTargetArea(flight->m_LandingArea);
  if (!homeArea || !targetArea || !landingArea) return;

  // 2. Course from home to the target; a target at home gets a random one.
  Position2Class h = homeArea->m_Position, t = targetArea->m_Position, l = landingArea->m_Position;
  Position2Class d = Position2Class::Subtract(t, h);
  double distance = d.Length();
  double c = kPi / 2 - std::atan2(d.y, d.x);
  if (flight->m_HomeArea == flight->m_TargetArea) c = mathRandomFloat(static_cast<float>(2 * kPi));
  else if (d.x == 0 && d.y == 0) c = kPi / 2;
  // Two areas at one place have no direction between them: the course's own stands in.
  Position2Class toward = distance > 1.1920929e-7 ? Position2Class::ScalarMul(1 / distance, d)
                                                  : Position2Class{std::sin(c), std::cos(c)};

  // 3. Cruise altitude and speeds.
  const int stack = m_GeneratedFlights++;
  double a = stack * s.stackAltDiff + m_Settings.altitude[std::clamp<int>(flight->m_AltitudeBand, 0, ALTITUDE_BANDS - 1)];
  if (fc.ceiling < a) a = fc.ceiling - s.stackAltDiff;
  auto speedAt = [&](double alt) { return static_cast<float>((1 + 0.02 * alt * 0.00328084) * fc.cruiseSpeed); };
  const float vc = speedAt(a), climb = std::min(fc.climbSpeed, fc.cruiseSpeed);
  const float lineup = 1.3f * fc.stallSpeed, touchdown = fc.stallSpeed;

  int count = 0;
  auto add = [&](int wpType, const Position2Class& p, double z, float size, float speed, int flags) {
    if (count >= MISSION_WAYPOINTS) return;
    MissionWaypointClass& w = flight->m_Waypoints[count++];
    w.m_Type = static_cast<int16_t>(wpType);
    w.m_Position = PositionClass(p.x, p.y, z);
    // A cruise height below the ground (a low band over hills, a ceiling below the stack) is
    // still an air waypoint.
    KeepRoutePointInTerrain(w.m_Position, wpType != WP_TAKEOFF && wpType != WP_LAND_TOUCHDOWN);
    w.m_Size = size;
    w.m_Speed = speed;
    w.m_Flags = flags;
    w.m_Goto = -1;
  };
  auto at = [](const Position2Class& p, double heading, double dist) {
    return Position2Class{p.x + dist * std::sin(heading), p.y + dist * std::cos(heading)};
  };
  const float size = s.aircraftWaypointSize;
  const int timed = WAYPOINT_TIMED, objective = WAYPOINT_OBJECTIVE | WAYPOINT_TIMED;

  // 4. Take-off.
  add(WP_TAKEOFF, h, 0, 100, climb, 0);
  auto landing = [&](const Position2Class& at, float approachSpeed, int lastFlags) {
    add(WP_APPROACH, at, s.landApproachAlt, size, approachSpeed, 0);
    add(WP_LAND_LINEUP, at, s.landLineupAlt, size, lineup, 0);
    add(WP_LAND_TOUCHDOWN, at, 0, 50, touchdown, lastFlags);
  };

  if (flight->m_MissionType == MISSION_INTERCEPT && flight->m_MissionSubType == SUBTYPE_SCRAMBLE) {
    // 5. A scramble flies straight out and back.
    add(WP_OBJECTIVE_POINT, t, a, size, vc, objective);
    landing(l, fc.cruiseSpeed, 0);
  } else {
    // 6a-b. Climb-out; the side of the offset leg; the attack height.
    add(WP_DEPART, h, std::min(a, static_cast<double>(s.initialClimbAlt)), size, climb, 0);
    const int side = mathRandomInt(2);
    const int mt = flight->m_MissionType;
    double a2 = mt == MISSION_CAS || mt == MISSION_ARMED_RECON || mt == MISSION_RECON ? s.attackAlt : a;
    const float va = speedAt(a2);
    // 6c-d. Initial-point geometry and the egress distance.
    const double ip = s.ipDist;
    double g = kPi / 2;
    Position2Class p;
    if (2 * ip < distance) {
      g = kPi - s.ipAngle;
      p = {(h.x + t.x) / 2, (h.y + t.y) / 2};
    } else {
      if (ip > 0 && distance > ip) g = (kPi / 2 - s.ipAngle) * (distance - ip) / ip + kPi / 2;
      p = Position2Class::Subtract(t, Position2Class::ScalarMul(ip, toward));
    }
    double egress = std::min(ip, static_cast<double>(va * s.ipTime));
    if (type->mission.aircraftRole == AIRCRAFT_BOMBER) egress *= 2;
    // 6e. The offset leg.
    double b = side == 1 ? c + kPi / 2 : c - kPi / 2;
    add(WP_WAYPOINT, at(p, b, ip), a, size, vc, timed);
    Position2Class land = l;
    if (mt == MISSION_TRANSFER) {
      p = {(p.x + t.x) / 2, (p.y + t.y) / 2};
      if (flight->m_LandingArea == -1) land = t;
    } else {
      add(WP_INITIAL_POINT, at(t, side == 1 ? c + g : c - g, egress), a, size, vc, timed);
      add(WP_OBJECTIVE_POINT, t, a2, size, va, objective);
      if (mt == MISSION_SPECIAL_ATTACK) {
        flight->m_WaypointCount = static_cast<int16_t>(count);
        SetGeneratedFlightStart(*flight, h, a, c, vc);
        return;
      }
      add(WP_WAYPOINT, at(t, side == 1 ? c - g : g + c, egress), a2, size, va, timed);
      b = side == 1 ? c - kPi / 2 : c + kPi / 2;
    }
    // 6g. The way back and the landing.
    add(WP_WAYPOINT, at(p, b, ip), a, size, vc, 0);
    landing(land, vc, mt == MISSION_TRANSFER ? objective : 0);
  }
  flight->m_WaypointCount = static_cast<int16_t>(count);
  SetGeneratedFlightStart(*flight, h, a, c, vc);
}

void MissionGeneratorClass::SetGeneratedFlightStart(AircraftMissionClass& flight, const Position2Class& h, double a,
                                                  double course, float speed) {
  flight.m_Position = PositionClass(h.x, h.y, a);
  KeepRoutePointInTerrain(flight.m_Position, true);
  flight.m_Heading = static_cast<float>(course);
  flight.m_Speed = speed;
}
