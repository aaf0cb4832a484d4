// Waypoint timing around the objective, the take-off and landing waypoints fitted to the runway
// or carrier a flight uses, escorts joining the flight they escort, and distances to the
// player's route.
#include <algorithm>
#include <cmath>

#include "GenerationMath.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "ObjectVectorMath.h"
#include "Shell.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The stored count is clamped to the array size, so loops bounded by this function stay inside
// m_Waypoints even when a record holds a negative or oversized count.
int waypointCount(const UnitMissionClass& u) { return std::clamp<int>(u.m_WaypointCount, 0, MISSION_WAYPOINTS); }

// Looks at the flag and not at the waypoint type, so an objective point without the flag is passed
// over. Returns -1 when none is flagged.
int firstObjective(const UnitMissionClass& u) {
  for (int i = 0; i < waypointCount(u); ++i)
    if (u.m_Waypoints[i].m_Flags & WAYPOINT_OBJECTIVE) return i;
  return -1;
}

bool isGroundStartType(int type) { return type == WP_TAXI || type == WP_TAKEOFF; }

// Map heading (from +y toward +x) from a to b.
double headingTo(const Position2Class& a, const Position2Class& b) { return std::atan2(b.x - a.x, b.y - a.y); }

// Uses the same convention as headingTo: heading 0 moves toward +y and a quarter turn moves toward
// +x. A negative distance moves backward.
Position2Class along(const Position2Class& p, double heading, double distance) {
  return {p.x + distance * std::sin(heading), p.y + distance * std::cos(heading)};
}

// Type, flags and arrival time are left as they were, so a fitted waypoint keeps its part in the
// route.
void place(MissionWaypointClass& w, const Position2Class& p, double z, float size, float speed) {
  w.m_Position = PositionClass(p.x, p.y, z);
  w.m_Size = size;
  w.m_Speed = speed;
}

Position2Class mapOf(const PositionClass& p) { return {p.x, p.y}; }

}  // namespace

// ---- speeds and headings --------------------------------------------------------------------

MissionGeneratorClass::BaseSpeeds MissionGeneratorClass::GetBaseSpeeds(const AircraftTypeInfo& type) {
  const FlightControlDataClass& f = type.flightControl;
  BaseSpeeds s;
  // Climb and line-up speeds are capped at cruise speed, which matters for slow types whose stall
  // speed is close to it. With a stall speed of 60 the line-up floor is 108, unless cruise is
  // lower.
  s.climb = std::min(f.climbSpeed, f.cruiseSpeed);
  s.lineupFloor = std::min(1.8f * f.stallSpeed, f.cruiseSpeed);
  s.final = 1.3f * f.stallSpeed * f.landingSpeedFactor;
  s.touchdown = f.stallSpeed;
  return s;
}

// Turns halfway from base to target, but by no more than limit, all in radians. With base 0 and
// target at 90 degrees, a limit of 60 gives 45 and a limit of 30 gives 30. Wrapping the difference
// first makes the turn go the shorter way round.
double MissionGeneratorClass::LimitedHeading(double base, double target, double limit) {
  double half = mathWrapAnglePi(static_cast<float>(target - base)) / 2.0;
  if (std::fabs(half) < limit) return base + half;
  return half > 0 ? base + limit : base - limit;
}

double MissionGeneratorClass::HeadingToTargetArea(const AircraftMissionClass& flight, int fromArea,
                                                const Position2Class& from) {
  const TargetAreaClass* target = m_World.GetTargetArea(flight.m_TargetArea);
  // There is no direction from an area to itself or to a missing one, so a random heading stands
  // in and the caller still gets a usable value.
  if (fromArea == flight.m_TargetArea || !target) return mathRandomFloat(static_cast<float>(2 * kPi));
  return headingTo(from, target->m_Position);
}

// ---- timing --------------------------------------------------------------------------------------

void MissionGeneratorClass::SetAircraftMissionSchedule(int n, float t) {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(n);
  if (!flight) return;
  MissionWaypointClass* w = flight->m_Waypoints;
  int count = waypointCount(*flight);
  // An intercept is timed to reach its objective earlier than the given time by ipTime.
  if (flight->m_MissionType == MISSION_INTERCEPT) t -= m_Settings.waypoint.ipTime;
  int i = firstObjective(*flight);
  // Times spread outward from the objective, so each pass relies on the neighbour it has just set.
  // With the objective at 600 and legs of 100 and 200 before it, the earlier waypoints get 500 and
  // 300. Without an objective the existing times stay, and only the start time is worked out from
  // them.
  if (i >= 0) {
    w[i].m_ArrivalTime = t;
    for (int k = i - 1; k >= 0; --k) w[k].m_ArrivalTime = w[k + 1].m_ArrivalTime - m_Core.GetLegTime(w[k + 1], w[k].m_Position);
    for (int k = i + 1; k < count; ++k) w[k].m_ArrivalTime = w[k - 1].m_ArrivalTime + m_Core.GetLegTime(w[k], w[k - 1].m_Position);
  }
  if (count == 0) return;
  float start = w[0].m_ArrivalTime;
  // A flight that does not begin on the ground must first fly from its position to waypoint 0, so
  // that leg comes off the start time.
  if (!isGroundStartType(w[0].m_Type)) start -= m_Core.GetLegTime(w[0], flight->m_Position);
  // Only the start time is held at zero; the waypoint times are not shifted with it.
  flight->m_StartTime = std::max(start, 0.0f);
}

float MissionGeneratorClass::GetAircraftMissionObjectiveTime(int n) {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(n);
  int i = flight ? firstObjective(*flight) : -1;
  // Zero also stands for a missing flight or one without an objective, so callers cannot tell
  // those from a real time of 0.
  return i >= 0 ? flight->m_Waypoints[i].m_ArrivalTime : 0.0f;
}

void MissionGeneratorClass::SetAircraftMissionObjectiveWaypoint(int n) {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(n);
  if (!flight) return;
  int i = firstObjective(*flight);
  // Without a flagged objective the last waypoint takes its place, and an empty route gives -1.
  flight->m_Objective = i >= 0 ? i : waypointCount(*flight) - 1;
}

void MissionGeneratorClass::SetAircraftMissionObjectiveID(int n, int value) {
  if (AircraftMissionClass* flight = m_Core.GetAircraftMission(n)) flight->m_Objective = value;
}

void MissionGeneratorClass::SetAircraftMissionRandomChance(int n, int value) {
  if (AircraftMissionClass* flight = m_Core.GetAircraftMission(n)) flight->m_RandomChance = static_cast<int16_t>(value);
}

void MissionGeneratorClass::MoveAircraftMissionObjective(int n, double x, double y) {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(n);
  int i = flight ? firstObjective(*flight) : -1;
  if (i < 0) return;
  MissionWaypointClass* w = flight->m_Waypoints;
  // The offset must be taken before the objective moves, since the same one is then applied to its
  // neighbours to keep the shape of the attack run.
  double dx = x - w[i].m_Position.x, dy = y - w[i].m_Position.y;
  // A waypoint moved over higher ground is raised to clear it, as the route builder's were.
  auto shift = [&](MissionWaypointClass& p) {
    p.m_Position.x += dx;
    p.m_Position.y += dy;
    KeepRoutePointInTerrain(p.m_Position, true);
  };
  shift(w[i]);
  if (i > 0) shift(w[i - 1]);
  // The final waypoint never moves with the objective. In a route of five with the objective at
  // index 2, waypoints 1 to 3 move; with the objective at index 3, waypoint 4 stays.
  if (i + 1 < waypointCount(*flight) - 1) shift(w[i + 1]);
}

// ---- base waypoints ------------------------------------------------------------------------------

int MissionGeneratorClass::FindCarrierForFlight(const AircraftMissionClass& flight) {
  const MissionWaypointClass* w = flight.m_Waypoints;
  int count = waypointCount(flight);
  // The search starts from the flight's own position unless a waypoint below gives a better
  // reference.
  PositionClass at = flight.m_Position;
  int reference = -1;
  // A ground start is matched by its first taxi or take-off waypoint. Other flights, and ground
  // starts lacking such a waypoint, are matched by their last touchdown.
  if (flight.m_Flags & FLIGHT_START_ON_GROUND)
    for (int i = 0; i < count && reference < 0; ++i)
      if (isGroundStartType(w[i].m_Type)) reference = i;
  for (int i = count - 1; i >= 0 && reference < 0; --i)
    if (w[i].m_Type == WP_LAND_TOUCHDOWN) reference = i;
  if (reference >= 0) at = w[reference].m_Position;

  int best = -1;
  double bestDistance = 0;
  // The list ends at the first null group, so group indices are taken to have no gaps.
  for (int g = 0; GroundMissionClass* group = m_Core.GetGroundMission(g); ++g) {
    if (!(group->m_Flags & GROUP_CARRIER)) continue;
    const PositionClass& p = group->m_Position;
    double d = std::sqrt((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z));
    // On equal distances the group with the lower index is kept. With no carrier at all the result
    // stays -1.
    if (best < 0 || d < bestDistance) best = g, bestDistance = d;
  }
  return best;
}

// The take-off end of a flight's route from a point of origin along the base heading F: the
// taxi and roll points come from the caller, the climb-out turns toward E.
void MissionGeneratorClass::FitTakeoffWaypoints(AircraftMissionClass& flight, const BaseSpeeds& speeds,
                                              const TakeoffPoints& t) {
  const MissionWaypointSettings& s = m_Settings.waypoint;
  MissionWaypointClass* w = flight.m_Waypoints;
  int count = waypointCount(flight), i = 0;
  Position2Class previous = t.origin;
  // Waypoints are fitted only while they follow the order taxi, take-off, depart from the start of
  // the route. A route that begins in the air is therefore left untouched.
  if (i < count && w[i].m_Type == WP_TAXI) {
    // Only the map position changes here; the waypoint keeps its altitude and speed.
    w[i].m_Position = PositionClass(t.taxi.x, t.taxi.y, w[i].m_Position.z);
    // A size of 0 means the waypoint keeps its own, which is what the runway caller asks for.
    if (t.taxiSize > 0) w[i].m_Size = t.taxiSize;
    previous = t.taxi;
    ++i;
  }
  if (i < count && w[i].m_Type == WP_TAKEOFF) {
    place(w[i], t.roll, 0, t.rollSize, speeds.climb);
    previous = t.roll;
    ++i;
    // A departure point is fitted only directly after the take-off, because the climb-out is
    // measured from the roll point.
    if (i < count && w[i].m_Type == WP_DEPART) {
      double climb = LimitedHeading(t.heading, t.targetHeading, s.maxInitialClimbAngle);
      place(w[i], along(previous, climb, s.initialClimbDist), s.initialClimbAlt, s.aircraftWaypointSize, speeds.climb);
    }
  }
}

// Works backward from the end of the route through touchdown, line-up and approach. A stage
// missing from the route is skipped without stopping the ones before it.
void MissionGeneratorClass::FitLandingWaypoints(AircraftMissionClass& flight, const BaseSpeeds& speeds,
                                              const LandingPoints& l) {
  const MissionWaypointSettings& s = m_Settings.waypoint;
  MissionWaypointClass* w = flight.m_Waypoints;
  int last = waypointCount(flight) - 1;
  if (last < 0) return;
  if (w[last].m_Type == WP_LAND_TOUCHDOWN) {
    place(w[last], l.touchdown, 0, l.touchdownSize, speeds.touchdown);
    --last;
  }
  // The aircraft comes in against the landing heading, so points before touchdown lie half a turn
  // from it.
  double approach = l.heading + kPi;
  // Worked out even when the route has no line-up waypoint, since the approach point is measured
  // from it.
  Position2Class lineup = along(l.origin, approach, s.landLineupDist * l.lineupScale);
  if (last >= 0 && w[last].m_Type == WP_LAND_LINEUP) {
    // The scale multiplies distance and altitude alike, so a doubled line-up keeps the same
    // descent angle.
    place(w[last], lineup, s.landLineupAlt * l.lineupScale, s.aircraftWaypointSize, speeds.final);
    --last;
  }
  if (last >= 0 && w[last].m_Type == WP_APPROACH) {
    double out = LimitedHeading(approach, l.targetHeading, s.maxApproachAngle);
    // An approach already faster than the line-up floor keeps its speed; a slower one is raised to
    // it.
    place(w[last], along(lineup, out, s.landApproachDist), s.landApproachAlt, s.aircraftWaypointSize,
          std::max(speeds.lineupFloor, w[last].m_Speed));
  }
}

void MissionGeneratorClass::AdjustAircraftMissionBaseWaypoints(int n) {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(n);
  AircraftTypeInfo* type = nullptr;
  if (!flight || waypointCount(*flight) < 1 || !g_Mission.aircraftTypes ||
      !g_Mission.aircraftTypes->GetType(flight->m_AircraftType, &type) || !type)
    return;
  // The speeds come from the aircraft type, so a flight without a valid type keeps its waypoints
  // unchanged.
  BaseSpeeds speeds = GetBaseSpeeds(*type);

  if (flight->m_Flags & FLIGHT_CARRIER_BASED) {
    GroundMissionClass* carrier = m_Core.GetGroundMission(FindCarrierForFlight(*flight));
    if (!carrier) return;  // no carrier in the mission: the waypoints stay as they are
    Position2Class c = mapOf(carrier->m_Position);
    double f = carrier->m_Heading;
    double e = HeadingToTargetArea(*flight, flight->m_HomeArea, c);
    if (flight->m_Flags & FLIGHT_START_ON_GROUND) {
      // The flight itself is moved onto the carrier as well, so its start position agrees with the
      // fitted taxi and roll points.
      flight->m_Position = PositionClass(c.x, c.y, carrier->m_Position.z);
      FitTakeoffWaypoints(*flight, speeds, {c, along(c, f, 50), along(c, f, 100), 25, 25, f, e});
    }
    // Landing waypoints are fitted for air starts too. The touchdown lies 50 behind the carrier's
    // position along its heading.
    FitLandingWaypoints(*flight, speeds, {c, along(c, f, -50), 25, f, e, 1.0});
    return;
  }

  // Home and landing areas are handled separately, so a flight may leave from one airfield and
  // land at another, and either half is skipped when its area has no runway. A non-null runway
  // also guarantees the field and target area used below.
  if (const RunwayClass* r = GetHomeRunway(flight->m_HomeArea)) {
    const AirfieldClass* field = m_World.GetAirfield(m_Core.Targets().FindAirfieldIndex(flight->m_HomeArea));
    Position2Class h = RunwayOrigin(flight->m_HomeArea, *r);
    double heading = field->GetRunwayHeading();
    if (r->m_LaunchAll) flight->m_Flags |= FLIGHT_LAUNCH_ALL;
    // On a reversed field the aircraft uses the other end of the runway, so the taxi and roll
    // points swap ends with it.
    const Point2f& taxi = field->m_Reversed ? r->m_TakeOffHead : r->m_TakeOffTail;
    const Point2f& roll = field->m_Reversed ? r->m_TouchDownTail : r->m_TouchDownHead;
    double e = HeadingToTargetArea(*flight, flight->m_HomeArea, m_World.GetTargetArea(flight->m_HomeArea)->m_Position);
    FitTakeoffWaypoints(*flight, speeds,
                        {h, {h.x + taxi.x, h.y + taxi.y}, {h.x + roll.x, h.y + roll.y}, 0, 100, heading, e});
  }
  if (const RunwayClass* r = GetHomeRunway(flight->m_LandingArea)) {
    const AirfieldClass* field = m_World.GetAirfield(m_Core.Targets().FindAirfieldIndex(flight->m_LandingArea));
    Position2Class h = RunwayOrigin(flight->m_LandingArea, *r);
    double heading = field->GetRunwayHeading();
    const Point2f& down = field->m_Reversed ? r->m_TouchDownHead : r->m_TouchDownTail;
    double e =
        HeadingToTargetArea(*flight, flight->m_LandingArea, m_World.GetTargetArea(flight->m_LandingArea)->m_Position);
    // Bombers line up twice as far out and twice as high as other roles.
    double scale = type->mission.aircraftRole == AIRCRAFT_BOMBER ? 2.0 : 1.0;
    FitLandingWaypoints(*flight, speeds, {h, {h.x + down.x, h.y + down.y}, 50, heading, e, scale});
  }
}

// Returns null unless the airfield, at least one runway and the target area all exist. Callers
// rely on this and use the field and the area without checking them again.
const RunwayClass* MissionGeneratorClass::GetHomeRunway(int area) {
  const AirfieldClass* field = m_World.GetAirfield(m_Core.Targets().FindAirfieldIndex(area));
  if (!field || field->m_RunwayCount <= 0 || !m_World.GetTargetArea(area)) return nullptr;
  // The runway in use is clamped to those that exist: with two runways, a stored 5 picks index 1.
  return &field->m_Runways[std::clamp<int>(field->m_RunwayInUse, 0, std::min<int>(field->m_RunwayCount, AIRFIELD_RUNWAYS) - 1)];
}

// The runway's points are given from its offset within the area, as the ground start places them.
Position2Class MissionGeneratorClass::RunwayOrigin(int area, const RunwayClass& r) {
  // The area must exist, which holds when the runway came from GetHomeRunway for the same area.
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  return {a->m_Position.x + r.m_Offset.x, a->m_Position.y + r.m_Offset.y};
}

// ---- escorts --------------------------------------------------------------------------------------

namespace {

// The first WAYPOINT, or the waypoint before a MARSHAL_POINT, whichever comes first; -1 none.
int marshalWaypoint(const UnitMissionClass& u) {
  // A marshal point at index 0 has nothing before it and so also gives -1.
  for (int i = 0; i < waypointCount(u); ++i) {
    if (u.m_Waypoints[i].m_Type == WP_WAYPOINT) return i;
    if (u.m_Waypoints[i].m_Type == WP_MARSHAL_POINT) return i - 1;
  }
  return -1;
}

// Only these types are copied from the escorted flight, so the escort keeps its own landing
// waypoints.
bool isRouteType(int type) { return type == WP_WAYPOINT || type == WP_INITIAL_POINT || type == WP_OBJECTIVE_POINT; }

}  // namespace

void MissionGeneratorClass::JoinEscortAtMarshal(AircraftMissionClass* escort, const AircraftMissionClass* escorted) {
  if (!escort || !escorted) return;
  int i = marshalWaypoint(*escorted), j = marshalWaypoint(*escort);
  if (i < 0 || j < 0) return;
  // The escort flies half a stack step above the flight it protects along the whole shared part of
  // the route.
  const float raise = m_Settings.waypoint.stackAltDiff / 2;
  MissionWaypointClass& joined = escort->m_Waypoints[j];
  joined.m_Position = escorted->m_Waypoints[i].m_Position;
  joined.m_Position.z += raise;
  joined.m_Type = WP_MARSHAL_POINT;
  joined.m_Flags |= WAYPOINT_TIMED;
  // The escorted flight is changed too, although it is passed as const: its meeting point becomes
  // a marshal point.
  const_cast<AircraftMissionClass*>(escorted)->m_Waypoints[i].m_Type = WP_MARSHAL_POINT;
  int escortCount = waypointCount(*escort), escortedCount = waypointCount(*escorted);
  // Both routes advance in step, and copying stops at the first waypoint on either side that is
  // not a route type, or when either route ends. The escort never gains waypoints.
  while (i + 1 < escortedCount && j + 1 < escortCount && isRouteType(escorted->m_Waypoints[i + 1].m_Type) &&
         isRouteType(escort->m_Waypoints[j + 1].m_Type)) {
    ++i, ++j;
    // The copy replaces the whole waypoint, so the height and the timed flag have to be applied
    // after it.
    escort->m_Waypoints[j] = escorted->m_Waypoints[i];
    escort->m_Waypoints[j].m_Position.z += raise;
    escort->m_Waypoints[j].m_Flags |= WAYPOINT_TIMED;
  }
  // Past the shared part the escort flies its own route, so those waypoints are no longer held to
  // a time.
  for (int k = j + 1; k < escortCount; ++k) escort->m_Waypoints[k].m_Flags &= ~WAYPOINT_TIMED;
}

// Moves the escort's objective point to the escorted flight's initial point. Only map positions
// are taken over, so the escort keeps its own altitudes except where terrain forces a change.
void MissionGeneratorClass::JoinEscortAtIP(AircraftMissionClass* escort, const AircraftMissionClass* escorted) {
  if (!escort || !escorted) return;
  int k = -1;
  for (int i = 0; i < waypointCount(*escorted) && k < 0; ++i) {
    if (escorted->m_Waypoints[i].m_Type == WP_INITIAL_POINT) k = i;
    else if (escorted->m_Waypoints[i].m_Type == WP_OBJECTIVE_POINT) {
      // Without an initial point the waypoint before the objective serves instead, and an
      // objective at index 0 has none before it.
      if (i == 0) return;
      k = i - 1;
    }
  }
  int q = -1;
  for (int i = 0; i < waypointCount(*escort) && q < 0; ++i)
    if (escort->m_Waypoints[i].m_Type == WP_OBJECTIVE_POINT) q = i;
  if (k < 0 || q < 0) return;
  MissionWaypointClass* w = escort->m_Waypoints;
  const PositionClass& to = escorted->m_Waypoints[k].m_Position;
  // The offset must be taken before the objective point is overwritten, or it would come out as
  // zero.
  double dx = to.x - w[q].m_Position.x, dy = to.y - w[q].m_Position.y;
  w[q].m_Position.x = to.x;
  w[q].m_Position.y = to.y;
  if (q > 0 && w[q - 1].m_Type == WP_INITIAL_POINT) {
    w[q - 1].m_Position.x += dx;
    w[q - 1].m_Position.y += dy;
    // Moved by the offset, the initial point may leave the terrain.
    KeepRoutePointInTerrain(w[q - 1].m_Position, true);
  }
  // The escort's next waypoint follows the escorted flight's next one, so the two go on together
  // past the meeting point.
  if (q + 1 < waypointCount(*escort) && w[q + 1].m_Type == WP_WAYPOINT && k + 1 < waypointCount(*escorted)) {
    w[q + 1].m_Position.x = escorted->m_Waypoints[k + 1].m_Position.x;
    w[q + 1].m_Position.y = escorted->m_Waypoints[k + 1].m_Position.y;
  }
}

// ---- distances -------------------------------------------------------------------------------------

double MissionGeneratorClass::GetDistanceToPlayerRoute(const Position2Class& position) {
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  if (!player) return 0.0;
  double best = -1;
  auto consider = [&](const Position2Class& from, const Position2Class& to) {
    // Both the leg and the position are taken relative to the leg's start before they are
    // compared.
    double d = Position2Class::Subtract(to, from).LineDistance(Position2Class::Subtract(position, from));
    if (best < 0 || d < best) best = d;
  };
  const TargetAreaClass* home = m_World.GetTargetArea(player->m_HomeArea);
  const TargetAreaClass* target = m_World.GetTargetArea(player->m_TargetArea);
  // The direct line from home to target counts even when the planned route bends away from it.
  if (home && target) consider(home->m_Position, target->m_Position);
  const MissionWaypointClass* w = player->m_Waypoints;
  for (int i = 1; i < waypointCount(*player); ++i) {
    int t = w[i].m_Type;
    // A leg is measured only when it ends in one of these types, so legs into a take-off,
    // objective or touchdown waypoint are left out.
    if (t == WP_WAYPOINT || t == WP_INITIAL_POINT || t == WP_MARSHAL_POINT || t == WP_APPROACH)
      consider(mapOf(w[i - 1].m_Position), mapOf(w[i].m_Position));
  }
  // A flight of no areas and no legs is measured from where it starts.
  return best < 0 ? m_Core.GetDistanceFromPlayerStart(position) : best;
}
