// Mission start: the mission data becomes a running world. The player is fixed, weather and
// wind are set, every flight and ground group is placed and created as a formation object
// through the object manager, and each gets its status entry with its objective evaluator.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Objectives.h"
#include "Path.h"
#include "PathExtras.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/env.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "interfaces/snd.h"
#include "interfaces/ter.h"
#include "interfaces/weapons.h"
#include "IniFile.h"

namespace {

// Reads 0 when the key is absent and also while the option file hasn't been fetched, so
// msnStartMission fetches it before the first use.
int optionInt(const char* section, const char* key) {
  return g_Mission.options ? g_Mission.options->GetInt(section, key, 0) : 0;
}

// Negative sizes become 0 and 31 is the ceiling: -3 gives 0, 12 stays 12, 40 gives 31.
int clampSize(int size) { return size < 1 ? 0 : size > 30 ? 31 : size; }

// The first objective-flagged waypoint; -1 none.
int firstObjectiveWaypoint(const UnitMissionClass& u) {
  // The stored count may be larger than the array, so the loop is bounded by both.
  for (int i = 0; i < std::min<int>(u.m_WaypointCount, MISSION_WAYPOINTS); ++i)
    if (u.m_Waypoints[i].m_Flags & WAYPOINT_OBJECTIVE) return i;
  return -1;
}

// The formation's station of element i turned to heading h and added to the origin.
PositionClass stationAt(const FormationListClass& formations, int formation, int i, const PositionClass& origin,
                        float h) {
  float o[3];
  formations.GetFormationOffset(formation, i, nullptr, o);
  // Heading 0 points along +y and grows towards +x, so o[1] is the distance ahead and o[0] the
  // distance to the right. An offset of (0, -50) at heading pi/2 becomes x -50, y 0: 50 behind a
  // leader flying along +x. Height isn't turned.
  float c = std::cos(h), s = std::sin(h);
  return PositionClass(origin.x + o[0] * c + o[1] * s, origin.y + o[1] * c - o[0] * s, origin.z + o[2]);
}

}  // namespace

// ---- placements --------------------------------------------------------------------------------

void MissionControlClass::PlaceAircraftInFormation(AircraftMissionClass* flight) {
  // The clamped size is written back for the later loops. The loop below still fills all
  // MISSION_UNITS entries, whatever the size.
  flight->m_Size = static_cast<int16_t>(clampSize(flight->m_Size));
  for (int i = 0; i < MISSION_UNITS; ++i) {
    MissionAircraftEntry& a = flight->m_Aircraft[i];
    PositionClass p = stationAt(m_Formations, flight->m_Formation, i, flight->m_Position, flight->m_Heading);
    a.position[0] = p.x;
    a.position[1] = p.y;
    a.position[2] = p.z;
    a.heading = flight->m_Heading;
    a.forwardSpeed = flight->m_Speed;
    a.groundStart = (flight->m_Flags & FLIGHT_START_ON_GROUND) ? 1 : 0;
  }
}

// Overrides the formation stations with standing places on the ground. It picks one of three
// cases: the start point for a carrier flight, the points of the runway in use at the home
// airfield, or the flight's own position when neither applies.
void MissionControlClass::PlaceAircraftOnGround(AircraftMissionClass* flight) {
  auto park = [](MissionAircraftEntry& a, double x, double y, float heading) {
    a.position[0] = x;
    a.position[1] = y;
    a.position[2] = 0;
    a.heading = heading;
    a.forwardSpeed = 0;
    a.groundStart = 1;
  };
  int size = std::min<int>(flight->m_Size, MISSION_UNITS);
  // Each aircraft of a carrier flight gets the same start point, at height 0.
  if (flight->m_Flags & FLIGHT_CARRIER_BASED) {
    for (int i = 0; i < size; ++i) park(flight->m_Aircraft[i], flight->m_Position.x, flight->m_Position.y, flight->m_Heading);
    return;
  }
  int field = m_Targets.FindAirfieldIndex(flight->m_HomeArea);
  const AirfieldClass* airfield = field >= 0 ? m_World.GetAirfield(field) : nullptr;
  const TargetAreaClass* area = m_World.GetTargetArea(flight->m_HomeArea);
  // A lone aircraft uses the runway points only in a generated mission; otherwise it stands where
  // the mission data puts its flight. The airfield, its target area and at least one runway are
  // needed as well.
  if ((flight->m_Size > 1 || m_Data.m_Generated) && airfield && area && airfield->m_RunwayCount > 0) {
    const RunwayClass& r = airfield->m_Runways[std::clamp<int>(airfield->m_RunwayInUse, 0, AIRFIELD_RUNWAYS - 1)];
    // Runway offsets are relative to the target area, and the points are relative to the runway,
    // so both are added when an aircraft is parked.
    double ox = area->m_Position.x + r.m_Offset.x, oy = area->m_Position.y + r.m_Offset.y;
    const bool parked = flight->m_Flags & FLIGHT_START_PARKED;
    // The direction in use selects the taxi list, while parking points serve both directions.
    const RunwayPointClass* points = parked ? r.m_Parking : airfield->m_Reversed ? r.m_TaxiHead : r.m_TaxiTail;
    int listed = std::clamp<int>(parked ? r.m_ParkingCount : airfield->m_Reversed ? r.m_TaxiHeadCount : r.m_TaxiTailCount,
                                 0, RUNWAY_POINTS);
    // In reversed use the take-off starts at the head end and the runway heading is turned by half
    // a circle.
    RunwayPointClass head = airfield->m_Reversed
                                ? RunwayPointClass{r.m_Heading + static_cast<float>(M_PI), r.m_TakeOffHead.x, r.m_TakeOffHead.y}
                                : RunwayPointClass{r.m_Heading, r.m_TakeOffTail.x, r.m_TakeOffTail.y};
    const int first = parked ? 0 : 1;  // aircraft 0 of a runway start stands on the runway itself
    if (size - first > listed)
      shellPrintf("...airfield %s has %d %s points for %d aircraft: the rest line up 20 m apart behind the last.",
                  area->m_Name, listed, parked ? "parking" : "taxi", size);
    for (int i = 0; i < size; ++i) {
      RunwayPointClass at = head;
      // n is the index into the point list and is -1 for the leader of a runway start, who keeps
      // head. With 4 aircraft and 2 taxi points, aircraft 1 and 2 take points 0 and 1, and
      // aircraft 3 has n 2 and falls through to the line behind.
      int n = i - first;
      if (n >= 0 && n < listed) {
        at = points[n];
      } else if (n >= listed) {
        // More aircraft than points: a line behind the last point listed (or the runway start).
        const RunwayPointClass& last = listed > 0 ? points[listed - 1] : head;
        // The first aircraft without a point has n equal to listed and stands 20 behind the last
        // one, the next 40, so no one shares the last point's place.
        float behind = 20.0f * static_cast<float>(n - listed + 1);
        at = {last.heading, last.x - behind * std::sin(last.heading), last.y - behind * std::cos(last.heading)};
      }
      park(flight->m_Aircraft[i], ox + at.x, oy + at.y, at.heading);
    }
    return;
  }
  park(flight->m_Aircraft[0], flight->m_Position.x, flight->m_Position.y, flight->m_Heading);
}

// Fills one entry per member from the group's common data, so it has to run again whenever the
// group's position, heading or speed changes. The size is clamped and stored first, because it
// bounds the loop.
void MissionControlClass::SetEchelonPositions(GroundMissionClass* group) {
  group->m_Size = static_cast<int16_t>(clampSize(group->m_Size));
  for (int i = 0; i < group->m_Size; ++i) {
    MissionGroundEntry& g = group->m_Objects[i];
    PositionClass p = stationAt(m_Formations, group->m_Formation, i, group->m_Position, group->m_Heading);
    // The formation makes a member only of an entry that names its type.
    g.typeIndex = group->m_GroundType;
    std::snprintf(g.typeName, sizeof g.typeName, "%s", group->m_Name);
    g.textureKey = group->m_NationalMarking;
    g.groupValue = group->m_GroupValue;
    // Members are numbered in sequence from the group's own number: 40 gives 40, 41, 42.
    g.objectNumber = static_cast<int16_t>(group->m_ObjectNumber + i);
    g.unused = -1;
    g.position[0] = p.x;
    g.position[1] = p.y;
    g.position[2] = p.z;
    g.heading = group->m_Heading;
    g.forwardSpeed = group->m_Speed;
    g.flags = group->m_Alignment | g_Mission.flags.ground;
  }
}

// The formation pass comes first even for a ground start: it clamps the size the ground pass reads
// and fills all entries, and the ground pass then overwrites the ones it parks. In the other order
// the formation stations would replace the parking places.
void MissionControlClass::PlaceFlight(AircraftMissionClass* flight) {
  if (flight->m_Flags & FLIGHT_START_ON_GROUND) {
    PlaceAircraftInFormation(flight);
    PlaceAircraftOnGround(flight);
  } else {
    PlaceAircraftInFormation(flight);
  }
}

// ---- start offset and route position -----------------------------------------------------------

float MissionControlClass::ComputeStartOffset() {
  // Chooses the mission time at which the flights are picked up along their routes. It also sets
  // m_StartMode, which MoveToStartOffset and msnStartMission read afterwards, so it has to run
  // before the flights are placed. Without adjustment or a player flight both stay 0.
  m_StartMode = 0;
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  if (!m_Data.m_AdjustStartPosition || !player) return 0;
  // A scramble is mode 2 whatever the option says, and modes 2 and 3 start at time 0.
  m_StartMode = player->m_MissionSubType == SUBTYPE_SCRAMBLE ? 2 : optionInt("GameplayOptions", "MissionStart");
  if (m_StartMode == 2 || m_StartMode == 3) return 0;
  AircraftMissionClass* reference = player;
  if (m_StartMode == 1) {
    // Mode 1 starts as the player reaches the first waypoint that isn't taxi, take-off or depart.
    // A route with none of those left starts at 0.
    for (int i = 0; i < std::min<int>(reference->m_WaypointCount, MISSION_WAYPOINTS); ++i) {
      int type = reference->m_Waypoints[i].m_Type;
      if (type != WP_TAXI && type != WP_TAKEOFF && type != WP_DEPART) return reference->m_Waypoints[i].m_ArrivalTime;
    }
    return 0;
  }
  // Here m_Objective is a flight index: the escorted or intercepted flight's route sets the time,
  // and the player's own route serves if that flight isn't found.
  if (player->m_MissionType == MISSION_ESCORT || player->m_MissionType == MISSION_INTERCEPT)
    if (AircraftMissionClass* objective = GetAircraftMission(player->m_Objective)) reference = objective;
  int w = firstObjectiveWaypoint(*reference);
  // Both no objective waypoint (-1) and an objective at waypoint 0 mean there is no route to skip.
  if (w < 1) return 0;
  float offset = reference->m_Waypoints[w].m_ArrivalTime;
  int type = player->m_MissionType;
  // These missions begin a little before the objective is reached. With an arrival at 1800 and a
  // difference of 120, the offset is 1680.
  if (type == MISSION_INTERCEPT || type == MISSION_ESCORT || type == MISSION_STRIKE || type == MISSION_SEAD ||
      type == MISSION_RECON)
    offset -= m_Settings.waypoint.arrivalTimeDiff;
  return offset;
}

// Puts a flight where its route has it at m_StartOffset, then derives its speed and ground flags
// from the waypoint it is heading for. It changes only the flight's own values; PlaceFlight must
// follow to carry them into the aircraft entries.
void MissionControlClass::MoveToStartOffset(AircraftMissionClass* flight) {
  int count = std::min<int>(flight->m_WaypointCount, MISSION_WAYPOINTS);
  // Finds the first waypoint not yet reached at the offset. With arrivals of 0, 600 and 1200 and
  // an offset of 900, i is 2 and k is 0.5: the flight starts halfway between waypoints 1 and 2,
  // bound for 2.
  int i = 0;
  while (i < count && flight->m_Waypoints[i].m_ArrivalTime < m_StartOffset) ++i;
  const MissionWaypointClass* w = flight->m_Waypoints;
  int reached = 0;
  if (i >= 1 && i < count) {
    float span = w[i].m_ArrivalTime - w[i - 1].m_ArrivalTime;
    // Two waypoints of one arrival time: the flight stands at the earlier one.
    double k = span > 0 ? (m_StartOffset - w[i - 1].m_ArrivalTime) / span : 0.0;
    const PositionClass& a = w[i - 1].m_Position;
    const PositionClass& b = w[i].m_Position;
    flight->m_Position = PositionClass(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k);
    // atan2 measures from +x towards +y, while headings run from +y towards +x; subtracting from
    // pi/2 converts. A leg along +x has atan2 0 and heading pi/2.
    flight->m_Heading = static_cast<float>(M_PI / 2 - std::atan2(b.y - a.y, b.x - a.x));
    flight->m_StartWaypoint = static_cast<int16_t>(i);
    reached = i;
  } else {
    // Reached when the flight hasn't left waypoint 0 by the offset or has passed its last
    // waypoint. The position is left as it was, and only the heading is taken from the first leg,
    // if there is one.
    if (count >= 2)
      flight->m_Heading = static_cast<float>(M_PI / 2 - std::atan2(w[1].m_Position.y - w[0].m_Position.y,
                                                                   w[1].m_Position.x - w[0].m_Position.x));
    flight->m_StartWaypoint = 0;
    reached = 0;
  }
  // The ground flags of the mission data no longer fit the new position, so they are cleared and
  // set again from the waypoint's type: taxi means parked, take-off means on the runway, and the
  // rest start in the air.
  flight->m_Flags &= ~(FLIGHT_START_ON_GROUND | FLIGHT_START_PARKED);
  if (count > 0) {
    flight->m_Speed = w[reached].m_Speed;
    if (w[reached].m_Type == WP_TAXI || w[reached].m_Type == WP_TAKEOFF) {
      flight->m_Flags |= FLIGHT_START_ON_GROUND | (w[reached].m_Type == WP_TAXI ? FLIGHT_START_PARKED : 0);
      flight->m_Position.z = 0;
      flight->m_Speed = 0;
    }
  }
  bool player = flight == GetAircraftMission(m_Data.m_PlayerFlight);
  // In mode 0 an airborne player goes straight for the objective: intermediate waypoints are
  // skipped, and the heading is aimed from the interpolated position computed above.
  if (player && !(flight->m_Flags & FLIGHT_START_ON_GROUND) && m_StartMode == 0 && count > 0) {
    int objective = firstObjectiveWaypoint(*flight);
    if (objective >= 0) {
      flight->m_StartWaypoint = static_cast<int16_t>(objective);
      const PositionClass& t = w[objective].m_Position;
      flight->m_Heading = static_cast<float>(M_PI / 2 - std::atan2(t.y - flight->m_Position.y, t.x - flight->m_Position.x));
    }
  }
}

// Pushes airborne flights that start too close to the player outwards along the line between them.
// A flight 3000 away with a minimum of 8000 ends 8000 away in the same direction. It needs final
// positions for all flights, so it runs after the placement loop.
void MissionControlClass::KeepFlightsAway() {
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  if (!player) return;
  for (int f = 0; f < m_Data.m_Flights.GetCount(); ++f) {
    AircraftMissionClass* flight = GetAircraftMission(f);
    if (!flight || f == m_Data.m_PlayerFlight || (flight->m_Flags & FLIGHT_START_ON_GROUND)) continue;
    // A result of 0 is hostile; same side and neutral both take the friendly minimum.
    double minimum = msnCompareSides(flight->m_Alignment, player->m_Alignment) != 0 ? m_Settings.distance.minFriendlyStartDist
                                                                                    : m_Settings.distance.minEnemyStartDist;
    double dx = flight->m_Position.x - player->m_Position.x, dy = flight->m_Position.y - player->m_Position.y,
           dz = flight->m_Position.z - player->m_Position.z;
    double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d >= minimum) continue;
    // Scales the difference to unit length. At a distance of 1 or less there is no usable
    // direction, and 0 would be divided by, so a random one near the horizontal is made instead;
    // without a random source it is azimuth 0, 5 degrees up.
    if (d > 1) {
      dx /= d, dy /= d, dz /= d;
    } else {
      double azimuth = g_Shell.rnd ? g_Shell.rnd->rndGetFloat(static_cast<float>(2 * M_PI)) : 0;
      double elevation = (5 - (g_Shell.rnd ? g_Shell.rnd->rndGetFloat(10) : 0)) * M_PI / 180;
      dx = std::sin(azimuth) * std::cos(elevation);
      dy = std::cos(azimuth) * std::cos(elevation);
      dz = std::sin(elevation);
    }
    flight->m_Position = PositionClass(player->m_Position.x + dx * minimum, player->m_Position.y + dy * minimum,
                                       player->m_Position.z + dz * minimum);
    // A push downwards could end below the lowest flying altitude, so height is raised to it even
    // if the distance then differs from the minimum.
    flight->m_Position.z = std::max(flight->m_Position.z, m_Settings.altitude[ALTITUDE_VERY_LOW]);
    // The aircraft entries hold absolute positions and have to be computed again from the moved
    // flight.
    PlaceFlight(flight);
  }
}

// ---- carrier racetrack and pilots ----------------------------------------------------------------

void MissionControlClass::SetCarrierRacetrack(GroundMissionClass* group) {
  // A group with its own route keeps it.
  if (group->m_WaypointCount > 0) return;
  LandunitTypeClass* type = nullptr;
  if (!g_Mission.groundTypes || !g_Mission.groundTypes->GetType(group->m_GroundType, &type) || !type) return;
  float s = type->movement.maxRoadSpeed, c = type->movement.turnRate;
  // The turn rate is a divisor below. Written as a negated test, the check rejects zero, negative
  // values and NaN alike.
  if (!(c > 0)) {
    shellPrintf("...carrier group %s has a turn value of %g; it gets no racetrack.", group->m_Name, c);
    return;
  }
  float h = m_Data.m_StartWindDirection + static_cast<float>(M_PI);
  group->m_Speed = s;
  // Half a long side is 600 times the speed, so it takes the same time to sail for a slow ship as
  // for a fast one.
  double L = 600.0 * s;
  // Four quarter turns at rate c give the circumference, and dividing by 2 pi gives the radius; it
  // all reduces to s / c. A speed of 15 and a rate of 0.02 give 750.
  double r = s * (M_PI / 2 / c) * 4 / (2 * M_PI);
  const PositionClass P = group->m_Position;
  double ax = L * std::sin(h), ay = L * std::cos(h), bx = 2 * r * std::cos(h), by = 2 * r * std::sin(h);
  const double points[4][2] = {{P.x + ax, P.y + ay}, {P.x + ax + bx, P.y + ay + by}, {P.x - ax + bx, P.y - ay + by},
                               {P.x - ax, P.y - ay}};
  group->m_WaypointCount = 4;
  for (int i = 0; i < 4; ++i) {
    MissionWaypointClass& w = group->m_Waypoints[i];
    w = MissionWaypointClass{};
    w.m_Type = 1;
    // The last waypoint leads back to waypoint 0, which closes the circuit; the others carry no
    // jump.
    w.m_Goto = static_cast<int16_t>(i == 3 ? 0 : -1);
    w.m_Position = PositionClass(points[i][0], points[i][1], 0);
    w.m_Size = static_cast<float>(r);
    w.m_Speed = s;
  }
  // The speed was changed above and each entry holds its own copy, so the entries are filled
  // again.
  SetEchelonPositions(group);
}

// The player's flight takes its pilots from the roster by position; other units get generated
// skills in the places still empty. m_PlayerSide has to be known by then, because it decides who
// is hostile.
void MissionControlClass::CreatePilots(UnitMissionClass* unit, int isPlayerFlight, int size) {
  size = std::min(size, MISSION_UNITS);
  if (isPlayerFlight) {
    for (int i = 0; i < size; ++i) {
      PilotClass* pilot = nullptr;
      m_Roster.FindByPosition(i, &pilot);
      // A position the roster doesn't fill keeps the pilot it already has.
      if (pilot) unit->m_Pilots[i] = pilot;
    }
  } else {
    int f = m_Formations.GetFormationSize(unit->m_Formation, 1);
    int e = optionInt("GameplayOptions", "EnemySkill");
    bool hostile = msnCompareSides(unit->m_Alignment, m_PlayerSide) == 0;
    for (int i = 0; i < size; ++i) {
      if (unit->m_Pilots[i]) continue;
      auto* skill = new PilotSkillClass();
      // The leader has rank 2, the first of each further element 1, the others 0. With f 4 and 8
      // members this gives 2 0 0 0 1 0 0 0. The f > 0 test guards the modulo.
      int rank = i == 0 ? 2 : (f > 0 && i % f == 0) ? 1 : 0;
      skill->Initialize(unit->m_TrainingStandard, rank, 1);
      // The enemy skill option shifts only units hostile to the player, after Initialize has set
      // the base level.
      if (hostile) skill->ChangeSkillLevel(e);
      unit->m_Pilots[i] = skill;
    }
  }
  unit->m_Flags |= FLIGHT_PILOTS_CREATED;
}

// ---- entries ---------------------------------------------------------------------------------------

void MissionControlClass::SetUpFlightEntry(int f) {
  AircraftMissionClass* flight = GetAircraftMission(f);
  MissionStatusEntry* e = GetEntry(f);
  if (!flight || !e) return;
  // The starting strength is what was really created, so the groups must exist before this runs.
  // An entry without a live group keeps its counts.
  if (FormationGroupClass* group = msnObjectInterface<FormationGroupClass>(e->m_GroupId, OBJECT_KIND_FORMATION))
    e->m_LiveMembers = e->m_StartMembers = static_cast<int16_t>(group->GetLiveCount());
  e->m_TargetIndex = flight->m_Objective;
  e->m_TargetCount = 0;
  e->m_Threshold = flight->m_RatingForSuccess;
  e->m_Status = 0;
  int type = flight->m_MissionType;
  bool player = f == m_Data.m_PlayerFlight;
  int first = m_Status.m_FirstGroundEntry;
  // For these types the objective is a ground group's index. The status list holds the flights
  // first, so the offset turns it into an entry index: with 12 flights, ground group 3 is entry
  // 15.
  if (type == MISSION_CAS || type == MISSION_ARMED_RECON || type == MISSION_ANTI_SHIP || type == MISSION_ANTI_SUB ||
      type == MISSION_FAC)
    e->m_TargetIndex += first;
  if (type == MISSION_STRIKE) e->m_TargetCount = 1;
  // These missions are judged by a target area instead: the index becomes that area's, and the
  // mask picks which of its targets count.
  if (type == MISSION_SEAD || type == MISSION_BALLOON_BUSTING) {
    e->m_TargetIndex = flight->m_TargetArea;
    e->m_TargetTypeMask = type == MISSION_SEAD ? 0xF0 : 0x100;
    e->m_TargetCount = static_cast<int16_t>(m_World.CountTargetsOfType(e->m_TargetIndex, e->m_TargetTypeMask));
    // Half the targets, rounded up, caps the threshold but doesn't raise it. With 5 targets half
    // is 3, so a threshold of 4 drops to 3 and one of 2 stays.
    int half = (e->m_TargetCount + 1) / 2;
    if (half < e->m_Threshold) e->m_Threshold = static_cast<int16_t>(half);
  }
  e->m_Objective = msnCreateFlightObjective(type, player);
  if (e->m_Objective) e->m_Objective->Attach(&m_Status, e);
  e->m_ObjectiveWaypoint = static_cast<int16_t>(firstObjectiveWaypoint(*flight));
}

void MissionControlClass::SetUpGroundEntry(int g) {
  GroundMissionClass* group = GetGroundMission(g);
  MissionStatusEntry* e = GetEntry(m_Status.m_FirstGroundEntry + g);
  if (!group || !e) return;
  if (FormationGroupClass* fg = msnObjectInterface<FormationGroupClass>(e->m_GroupId, OBJECT_KIND_FORMATION))
    e->m_LiveMembers = e->m_StartMembers = static_cast<int16_t>(fg->GetLiveCount());
  e->m_Threshold = group->m_RatingForSuccess;
  // Only a mobile group with a route can be judged by arrival. Its goal is the last waypoint,
  // index 4 of a route of 5, and the same test selects the evaluator.
  bool reach = (group->m_Flags & GROUP_MOBILE) && group->m_WaypointCount > 0;
  if (reach) e->m_ObjectiveWaypoint = static_cast<int16_t>(group->m_WaypointCount - 1);
  if (reach) e->m_TargetIndex = group->m_WaypointCount - 1;
  e->m_Objective = msnCreateGroundObjective(reach);
  if (e->m_Objective) e->m_Objective->Attach(&m_Status, e);
}

// Creates the object and links it to its status entry. A failed creation stores -1 in the entry,
// so later lookups see that there is no group, and member ids are copied only on success. The
// entry may be null.
int MissionControlClass::CreateGroup(int classId, int groupId, void* record, MissionStatusEntry* e) {
  int id = msnCreateObject(classId, groupId, record);
  if (e) {
    e->m_GroupId = id;
    if (id != -1) CopyMemberIds(*e);
  }
  return id;
}

// ---- msnStartMission -----------------------------------------------------------------------------

int MissionControlClass::msnStartMission() {
  // The objects of the mission come with the mission's start; a mission without a flight and
  // player position to fly has nothing to start.
  if (!HasValidMission()) {
    shellPrintf("...no mission to start: none is loaded, or it has no player flight.");
    return 0;
  }
  // 1. The flight's interfaces and the options.
  shellGetInterface("MSG", &g_Mission.msg);
  shellGetInterface("GFX", &g_Mission.gfx);
  shellGetInterface("PTS", &g_Mission.pts);
  shellGetInterface("SPC", &g_Mission.spc);
  shellGetInterface("ENV", &g_Mission.env);
  shellGetInterface("OPT", &g_Mission.opt);
  shellGetInterface("VMG", &g_Mission.vmg);
  shellGetInterface("CTL", &g_Mission.ctl);
  shellGetInterface("WLD", &g_Mission.wld);
  // The file is fetched only once and kept; the options read below and in ComputeStartOffset
  // depend on it.
  if (g_Mission.opt && !g_Mission.options) g_Mission.opt->optGetOptionIniFile(&g_Mission.options);
  g_Mission.shadows = optionInt("GraphicsOptions", "Shadow") > 1;
  // -1 means no density has been chosen yet; a value set beforehand wins over the option.
  if (g_Mission.groundDensity == -1) g_Mission.groundDensity = optionInt("GraphicsOptions", "LandunitDensity");

  // 2. The map's icons and font.
  if (g_Mission.gfx) {
    for (int i = 0; i < MAP_ICONS; ++i) {
      int32_t& texture = m_Settings.map.iconTextures[i];
      // A texture left from an earlier start is released before its handle is overwritten, or the
      // handle would be lost.
      if (texture != -1) g_Mission.gfx->gfxReleaseTexture(texture);
      texture = m_Settings.map.icons[i] ? g_Mission.gfx->gfxLoadTexture(m_Settings.map.icons[i], 1, 1, 1) : -1;
    }
    m_Settings.map.fontHandle = g_Mission.gfx->gfxCreateFont(&m_Settings.map.textStyle);
  }

  // 3.-4. The player.
  m_PlayerObjectId = -1;
  m_PlayerAircraftType = -1;
  int interceptTarget = -1;
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  if (player) {
    m_PlayerSide = player->m_Alignment;
    int root = m_Nations.GetRootNationID(player->m_NationalMarking);
    // The previous nation stays if the flight has no marking or the root nation isn't in the list.
    if (player->m_NationalMarking != -1 && m_Nations.GetNation(root)) m_PlayerNation = m_Nations.GetNation(root);
    // The player's flight, and below it the flight or ground group its mission is about, get a
    // chance of 100 so the random rolls in the creation steps don't leave them out.
    player->m_RandomChance = 100;
    int type = player->m_MissionType;
    if (type == MISSION_INTERCEPT) interceptTarget = player->m_Objective;
    if (type == MISSION_SWEEP || type == MISSION_CAP || type == MISSION_INTERCEPT || type == MISSION_ESCORT) {
      if (AircraftMissionClass* target = GetAircraftMission(player->m_Objective)) target->m_RandomChance = 100;
    } else if (type == MISSION_CAS || type == MISSION_ARMED_RECON) {
      if (GroundMissionClass* target = GetGroundMission(player->m_Objective)) target->m_RandomChance = 100;
    }
  }

  // 5. The start offset and the status.
  m_StartOffset = ComputeStartOffset();
  ResetStatus();

  // 6. Weather and wind.
  if (g_Mission.env) {
    // Value-initialised, so fields not assigned here are 0.
    WeatherParams weather{};
    weather.cover = m_Data.m_WeatherType;
    weather.highLayer = m_Data.m_HasHighLayer;
    weather.cloudAltitude = m_Data.m_WeatherAlt;
    weather.cloudThickness = m_Data.m_WeatherThickness;
    weather.highLayerAltitude = m_Data.m_HighLayerAlt;
    weather.fog = m_Data.m_FogAmount;
    g_Mission.env->envSetWeather(&weather);
    g_Mission.env->envSetWind(m_Data.m_StartWindDirection, m_Data.m_StartWindSpeed, m_Data.m_WindGustingAmount);
    g_Mission.env->envSetContrailAltitude(m_Data.m_ContrailAlt);
  }

  // 7. Carriers without a route sail a racetrack into the wind.
  for (int g = 0; g < m_Data.m_GroundGroups.GetCount(); ++g)
    if (GroundMissionClass* group = GetGroundMission(g); group && (group->m_Flags & GROUP_CARRIER))
      SetCarrierRacetrack(group);

  // 8. Flights: placed and given their pilots; their types marked for loading.
  auto* missiles = static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes);
  for (int f = 0; f < m_Data.m_Flights.GetCount(); ++f) {
    AircraftMissionClass* flight = GetAircraftMission(f);
    // Flights occupy the status entries from 0 on, so entry index and flight index are the same.
    flight->m_StatusIndex = static_cast<int16_t>(f);
    // Parked flights keep the positions of the mission data and get no pilots, but their types are
    // still marked below.
    if (!(flight->m_Flags & FLIGHT_PARKED)) {
      // Base waypoints are adjusted by the waypoint timing (AdjustBaseWaypoint), not built yet.
      if (m_Data.m_AdjustStartPosition) MoveToStartOffset(flight);
      PlaceFlight(flight);
      CreatePilots(flight, f == m_Data.m_PlayerFlight, flight->m_Size);
    }
    for (int i = 0; i < std::min<int>(flight->m_Size, MISSION_UNITS); ++i) {
      const MissionAircraftEntry& a = flight->m_Aircraft[i];
      // Types are only marked here and loaded together in step 12, so one used by many aircraft is
      // requested once.
      if (g_Mission.aircraftTypes && a.typeIndex >= 0) g_Mission.aircraftTypes->MarkUsed(a.typeIndex);
      for (int n = 0; missiles && n < MISSION_STATIONS; ++n) {
        LoadoutStationClass s = a.GetStation(n);
        if (s.m_WeaponType != -1 && s.m_Quantity > 0) missiles->MarkUsed(s.m_WeaponType);
      }
    }
  }
  // 9. A generated mission starting at its objective keeps other flights off the player.
  if (m_Data.m_Generated && m_StartMode == 0) KeepFlightsAway();
  // 10.-11. Ground groups.
  m_Status.m_FirstGroundEntry = static_cast<int16_t>(m_Data.m_Flights.GetCount());
  for (int g = 0; g < m_Data.m_GroundGroups.GetCount(); ++g) {
    GroundMissionClass* group = GetGroundMission(g);
    group->m_StatusIndex = static_cast<int16_t>(m_Status.m_FirstGroundEntry + g);
    if (g_Mission.groundTypes) g_Mission.groundTypes->MarkUsed(group->m_GroundType);
    CreatePilots(group, 0, group->m_Size);
  }
  // 12. The marked types are loaded.
  if (g_Mission.aircraftTypes) g_Mission.aircraftTypes->LoadMarked();
  if (g_Mission.groundTypes) g_Mission.groundTypes->LoadMarked();
  if (missiles) missiles->LoadMarked();

  // 13. Ground groups made before the flights. Carriers too: a deck start finds its carrier
  // under its start point as it is made, and the deck is the ground it stands on.
  const ObjectClassIds& ids = g_Mission.ids;
  // Step 15 uses this to pass over the groups handled here. A carrier that failed its roll in step
  // 13 is therefore not rolled a second time.
  auto beforeFlights = [](const GroundMissionClass* group) {
    return (group->m_Flags & (GROUP_BEFORE_FLIGHTS | GROUP_CARRIER)) != 0;
  };
  for (int g = 0; g < m_Data.m_GroundGroups.GetCount(); ++g) {
    GroundMissionClass* group = GetGroundMission(g);
    // A group flagged GROUP_BEFORE_FLIGHTS is created without a roll; a carrier lacking that flag
    // has to pass its random chance.
    if ((group->m_Flags & GROUP_BEFORE_FLIGHTS) ||
        ((group->m_Flags & GROUP_CARRIER) && rndPercentChance(group->m_RandomChance)))
      CreateGroup(ids.marchline, ids.marchlineGroup, group, GetEntry(m_Status.m_FirstGroundEntry + g));
  }
  // 14. Flights, parked ones by the ground object density.
  for (int f = 0; f < m_Data.m_Flights.GetCount(); ++f) {
    AircraftMissionClass* flight = GetAircraftMission(f);
    MissionStatusEntry* e = GetEntry(f);
    bool parked = (flight->m_Flags & FLIGHT_PARKED) != 0;
    bool considered = !parked || (flight->m_Flags & FLIGHT_ALWAYS_CREATED);
    if (!considered) {
      int density = g_Mission.groundDensity;
      // Density 3 considers all parked flights, 2 half of them, 1 a quarter, other values none.
      // The flight's own chance is rolled on top: density 2 with a chance of 50 leaves about one
      // in four.
      considered = density == 3 || (density == 1 && rndPercentChance(25)) || (density == 2 && rndPercentChance(50));
    }
    if (!considered || !rndPercentChance(flight->m_RandomChance)) continue;
    if (parked) {
      flight->m_StartTime = -1.0f;
      if (e) e->m_Parked = 1;
    }
    int id = CreateGroup(ids.echelon, ids.echelonGroup, flight, e);
    if (id == -1) continue;
    if (f == m_Data.m_PlayerFlight) {
      // The player's aircraft is a member of the new formation, so its id can be asked for only
      // after the group exists.
      if (auto* group = msnObjectInterface<FormationGroupClass>(id, OBJECT_KIND_FORMATION))
        m_PlayerObjectId = group->GetMemberID(m_Data.m_PlayerPosition);
      int p = std::clamp(m_Data.m_PlayerPosition, 0, MISSION_UNITS - 1);
      m_PlayerAircraftType = flight->m_Aircraft[p].typeIndex;
    }
    // interceptTarget is -1 for other missions and matches no flight. The target of an intercept
    // is marked detected and identified from the start, without clearing its other flags.
    if (f == interceptTarget && g_Mission.obj) {
      if (BaseObjectClass* object = g_Mission.obj->objGetObject(id))
        object->SetFlags(object->GetFlags() | g_Mission.flags.detected | g_Mission.flags.identified);
    }
  }
  // 15. The other ground groups.
  for (int g = 0; g < m_Data.m_GroundGroups.GetCount(); ++g) {
    GroundMissionClass* group = GetGroundMission(g);
    if (!beforeFlights(group) && rndPercentChance(group->m_RandomChance))
      CreateGroup(ids.marchline, ids.marchlineGroup, group, GetEntry(m_Status.m_FirstGroundEntry + g));
  }
  // 16. Entries and evaluators.
  for (int f = 0; f < m_Data.m_Flights.GetCount(); ++f) SetUpFlightEntry(f);
  for (int g = 0; g < m_Data.m_GroundGroups.GetCount(); ++g) SetUpGroundEntry(g);
  // 17. The radio's per-mission state belongs to the radio.
  // 18. The target areas' objects, with the season's textures on the path while they load;
  // the world's snapshot.
  if (g_Mission.ter && g_Mission.gfx) {
    const TerrainInfo* info = g_Mission.ter->terGetTerrainInfo(nullptr);
    const TerrainSeason* season = g_Mission.ter->terGetSeasonRecord(&m_Data.m_Header.m_StartDate);
    // The path is added only when both folder names are present; it is searched just while the
    // target areas load and cleared right after, so later loads don't pick up these textures.
    if (info && season && !strIsEmpty(info->targetTextureFolder) && !strIsEmpty(season->textureFolder)) {
      char path[KESH_MAX_PATH];
      pathJoin(season->textureFolder, info->targetTextureFolder, path, sizeof path);
      g_Mission.gfx->gfxAddTexturePath(path);
    }
  }
  m_World.LoadTargetAreaObjects();
  if (g_Mission.gfx) g_Mission.gfx->gfxClearTexturePaths();
  // The snapshot of an earlier start is deleted first, and the pointer is null when TakeSnapshot
  // receives its address. It follows the loading, so the new one shows the target areas with their
  // objects.
  delete m_Snapshot;
  m_Snapshot = nullptr;
  m_World.TakeSnapshot(&m_Snapshot);
  // 19. The generated mission's triggers.
  m_CasTrigger = m_ArmedReconTrigger = 0;
  if (m_Data.m_Generated && player) {
    int type = player->m_MissionType;
    if (type == MISSION_CAS) m_CasTrigger = 1;
    // Anti-ship and anti-submarine missions share the armed reconnaissance trigger; both triggers
    // stay 0 in a mission that isn't generated.
    if (type == MISSION_ARMED_RECON || type == MISSION_ANTI_SHIP || type == MISSION_ANTI_SUB) m_ArmedReconTrigger = 1;
  }
  // 20. The ambient sound.
  m_AmbientHandle = m_AmbientChannel = -1;
  if (g_Mission.snd && !strIsEmpty(m_AmbientSound)) {
    // The sound loaded as AmbientSound serves as the pattern for the mission's own one, so it has
    // to be loaded first.
    int like = -1;
    g_Mission.snd->sndLoadSound(&like, "AmbientSound", 0);
    g_Mission.snd->sndLoadSoundLike(&m_AmbientHandle, m_AmbientSound, like);
  }
  // 21. The player's aircraft is awake.
  if (g_Mission.obj && m_PlayerObjectId != -1) {
    // Awake is set and asleep cleared in a single SetFlags call, so the object isn't seen with
    // both bits.
    if (BaseObjectClass* object = g_Mission.obj->objGetObject(m_PlayerObjectId))
      object->SetFlags((object->GetFlags() | g_Mission.flags.awake) & ~g_Mission.flags.asleep);
  }
  m_MissionRadio.ResetRadioState();
  return 1;
}
