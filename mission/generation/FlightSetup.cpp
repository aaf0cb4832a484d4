// The set-up of flights and ground groups: target, home and landing areas.
#include <algorithm>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"
#include "Dir.h"
#include "GenerationMath.h"
#include "interfaces/aircraft.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kAnyAreaType = 0x3FFFFFFF;
constexpr int kAirfieldAreaTypes = 15;

// Holds the stored count to 0..MISSION_WAYPOINTS, so a loop over m_Waypoints stays inside the
// array.
int waypointCount(const UnitMissionClass& u) { return std::clamp<int>(u.m_WaypointCount, 0, MISSION_WAYPOINTS); }

Position2Class mapOf(const PositionClass& p) { return {p.x, p.y}; }

}  // namespace

// The first waypoint flagged as objective decides; later ones are not tried. Without one, or when
// its search gives a negative area, the flight's own position is used.
void MissionGeneratorClass::FindAircraftMissionTargetArea(AircraftMissionClass* flight) {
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

void MissionGeneratorClass::ComputeTargetValueTotals(int minValue, uint32_t mask) {
  for (int i = 0; i < m_World.GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = m_World.GetTargetArea(i);
    int total = 0;
    for (int n = 0; n < a->GetTargetCount(); ++n) {
      const TargetClass* t = a->GetTarget(n);
      if (!t || !t->m_Present || t->m_Damage >= 100 || !t->m_Type) continue;
      const uint32_t bits = static_cast<uint32_t>(t->m_Type->m_TypeBit);
      // A type with a bit in 0xF0 counts only when the mask is exactly 0xF0. With mask 0xFF a
      // target of bit 0x10 is passed over, though bits & mask is not zero; with mask 0xF0 it
      // counts.
      if ((bits & 0xF0) && mask != 0xF0) continue;
      if (t->m_Type->m_TargetValue >= minValue && (bits & mask)) total += t->m_Type->m_TargetValue;
    }
    a->m_AttackValue = total;
  }
}

int MissionGeneratorClass::SelectHomeBase(int targetArea, int side, const AircraftTypeInfo& type, int minKm) {
  const TypeMissionDataClass& m = type.mission;
  return m_World.PickTargetAreaAround(static_cast<int>(MissionWorldClass::GetTypeClassMask(m.minBaseSize)), side,
                                      targetArea, minKm, m.normalMissionRadius, m.maxMissionRadius, 0, 1, 0, 1, 0);
}

// Fills the ends that are still -1, each from its own end of the route, before one is copied to
// the other. Carrier flights are left alone.
void MissionGeneratorClass::FindAircraftMissionBases(AircraftMissionClass* flight) {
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
  // One known end serves for both. This follows both searches, so a flight that takes off from one
  // field and lands at another keeps the two apart.
  if (flight->m_HomeArea >= 0 && flight->m_LandingArea < 0) flight->m_LandingArea = flight->m_HomeArea;
  if (flight->m_LandingArea >= 0 && flight->m_HomeArea < 0) flight->m_HomeArea = flight->m_LandingArea;
  if (flight->m_HomeArea < 0 && flight->m_LandingArea < 0)
    flight->m_HomeArea = flight->m_LandingArea = nearest(flight->m_Position);
}

// ---- records ---------------------------------------------------------------------------------------

void MissionGeneratorClass::SetDefaultAircraftMissionSupplies(AircraftMissionClass* flight) {
  if (!flight) return;
  // Type -1 with no quantity is the empty station. The clearing and the full supplies come before
  // SetDefaultLoadout, since after it they would wipe what it sets.
  for (LoadoutStationClass& st : flight->m_Stations) st = LoadoutStationClass{-1, -1, 0, 0};
  flight->m_AmmoPercent = 100;
  flight->m_FuelPercent = 100;
  flight->m_TracerMixRatio = 6;
  flight->m_LoadoutSection = -1;
  m_Core.SetDefaultLoadout(flight);
}

void MissionGeneratorClass::SetAircraftMissionFormation(AircraftMissionClass* flight) {
  AircraftTypeInfo* type = nullptr;
  NationClass* nation = flight ? m_Nations.GetNation(flight->m_Nation) : nullptr;
  if (!nation || !g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(flight->m_AircraftType, &type) || !type)
    return;
  // The role indexes the nation's formation table, so a role above transport uses the transport
  // entry. A negative entry leaves the flight's formation as it was.
  int role = std::clamp<int>(type->mission.aircraftRole, 0, NATION_ROLE_TRANSPORT);
  if (nation->m_Formations[role] >= 0) flight->m_Formation = static_cast<int16_t>(nation->m_Formations[role]);
}

void MissionGeneratorClass::SetDefaultRatingForSuccess(AircraftMissionClass* flight) {
  if (!flight) return;
  int r = 50;
  switch (flight->m_MissionType) {
    case MISSION_STRIKE:
    case MISSION_FAC: r = 100; break;
    case MISSION_CAS: r = flight->m_MissionSubType == SUBTYPE_CAS_DEFENSIVE ? 25 : 40; break;
    case MISSION_SEAD: r = 2 * flight->m_Size; break;
    case MISSION_ANTI_SHIP:
    case MISSION_BALLOON_BUSTING: r = 1; break;
    case MISSION_TRAINING: r = 0; break;
    default: break;
  }
  flight->m_RatingForSuccess = static_cast<int16_t>(r);
}

// With 4 positions, sizes up to 4 make one element, 5 to 11 make two, and 12 or more make three,
// which is the most.
int MissionGeneratorClass::FormationElementCount(int size, int positions) {
  if (size <= positions) return 1;
  return size >= 3 * positions ? 3 : 2;
}

int MissionGeneratorClass::GetAircraftMissionElementCount(int n) {
  AircraftMissionClass* flight = m_Core.GetAircraftMission(n);
  return flight ? FormationElementCount(flight->m_Size, m_Formations.GetFormationSize(flight->m_Formation, 1)) : 0;
}

// The second draw is made only when the first fails, so for n above 2 the chances are 50 percent
// for 2a, 30 for 3a (60 percent of the remaining 50) and 20 for 4a.
int MissionGeneratorClass::RandomGroupMultiple(int n, int a, int b) {
  if (n > 2) return a * (rndPercentChance(50) ? 2 : rndPercentChance(60) ? 3 : 4);
  if (n == 2) return rndPercentChance(60) ? a : 2 * a;
  return rndPercentChance(50) ? b : 2 * b;
}

// ---- callsigns -------------------------------------------------------------------------------------

void MissionGeneratorClass::PickRandomCallsignSet() {
  m_Settings.callsignSet = m_Settings.useCallsign ? mathRandomInt(m_Settings.numCallsignSet) : -1;
}

void MissionGeneratorClass::AssignAircraftMissionCallsign(AircraftMissionClass* flight) {
  if (!flight) return;
  if (!m_Settings.useCallsign || (flight->m_Flags & FLIGHT_NO_CALLSIGN)) {
    flight->m_Flags |= FLIGHT_NO_CALLSIGN;
    flight->m_CallsignNumber = -1;
    if (!flight->m_Name[0] && g_Mission.aircraftTypes)
      if (const char* name = g_Mission.aircraftTypes->GetFullName(flight->m_AircraftType))
        strCopy(flight->m_Name, name, sizeof flight->m_Name);
    return;
  }
  NationClass* nation = m_Nations.GetNation(flight->m_Nation);
  if (!nation || flight->m_MissionType == MISSION_FAC) return;
  // The push and pop bracket the read from the data folder. A return added between them would
  // leave the caller's current folder changed.
  dirPush();
  m_Core.EnterDataFolder();
  if (m_Settings.callsignSet < 0) PickRandomCallsignSet();
  int set = m_Settings.callsignSet;
  int entry = nation->GetCallsign(set, flight->m_Name, sizeof flight->m_Name);
  dirPop();
  strUpper(flight->m_Name);
  // Sets are spaced callsignPerSet apart, starting one block up: with 20 per set, entry 3 of set 1
  // becomes 3 + 2 * 20 = 43. A negative entry leaves the number as it was.
  if (entry >= 0) flight->m_CallsignNumber = static_cast<int16_t>(entry + (set + 1) * m_Settings.callsignPerSet);
  // The next flight takes the next set and the last wraps to 0, so with 3 sets the order may run
  // 2, 0, 1.
  if (m_Settings.numCallsignSet > 0) m_Settings.callsignSet = (set + 1) % m_Settings.numCallsignSet;
}

// ---- altitude bands --------------------------------------------------------------------------------

void MissionGeneratorClass::ChooseAltitudeBand(AircraftMissionClass* flight) {
  AircraftTypeInfo* type = nullptr;
  if (!flight) return;
  // Set before the type is looked up, so a flight of unknown type stays at normal altitude.
  flight->m_AltitudeBand = ALTITUDE_NORMAL;
  if (!g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(flight->m_AircraftType, &type) || !type) return;
  const double c = type->flightControl.ceiling, high = m_Settings.altitude[ALTITUDE_HIGH],
               veryHigh = m_Settings.altitude[ALTITUDE_VERY_HIGH];
  const bool bomber = type->mission.aircraftRole == AIRCRAFT_BOMBER;
  auto chance = [](double p) { return rndPercentChance(static_cast<int>(p)); };
  auto band = [&](int b) { flight->m_AltitudeBand = static_cast<int16_t>(b); };
  // Anything but a bomber goes low. A bomber rolls first for very high, at one percent per 500 of
  // ceiling above that band, then for high at one per 250, at most 40: a ceiling 5000 above the
  // high band gives 20 percent. When both fail the band stays as it was.
  auto attackRule = [&] {
    if (!bomber) return band(ALTITUDE_LOW);
    if (chance((c - veryHigh) / 500)) band(ALTITUDE_VERY_HIGH);
    else if (chance(std::min((c - high) / 250, 40.0))) band(ALTITUDE_HIGH);
  };
  switch (flight->m_MissionType) {
    case MISSION_SWEEP:
    case MISSION_CAP:
      if (chance(std::min((c - high) / 250, 40.0))) band(ALTITUDE_HIGH);
      break;
    case MISSION_STRIKE:
      if (bomber) {
        if (chance((c - veryHigh) / 500)) band(ALTITUDE_VERY_HIGH);
        else if (chance((c - high) / 250)) band(ALTITUDE_HIGH);
      } else if ((flight->m_Size <= 3 && rndPercentChance(50)) ||
                 !g_Mission.aircraftTypes->TestTypeFlag(flight->m_AircraftType, flight->m_MissionType, 1)) {
        band(ALTITUDE_LOW);
      }
      attackRule();
      break;
    case MISSION_CAS:
    case MISSION_ARMED_RECON:
    case MISSION_ANTI_SHIP:
    case MISSION_FAC:
    case MISSION_RECON: attackRule(); break;
    default: break;
  }
}

// ---- air starts and shared bases -------------------------------------------------------------------

void MissionGeneratorClass::ConvertToAirStart(AircraftMissionClass* flight, int stack) {
  if (!flight || waypointCount(*flight) < 1) return;
  MissionWaypointClass* w = flight->m_Waypoints;
  auto ground = [&](int i) { return w[i].m_Type == WP_TAXI || w[i].m_Type == WP_TAKEOFF; };
  if (!ground(0)) return;
  // Each stack number lifts the start by one stackAltDiff above the low altitude: with 500 and
  // 300, stack 2 starts at 500 + 2 * 300 = 1100.
  const double x = stack * m_Settings.waypoint.stackAltDiff + m_Settings.altitude[ALTITUDE_LOW];
  int count = waypointCount(*flight), last = 0;
  while (last < count && ground(last)) ++last;
  // last is now the first waypoint off the ground, which is converted and levelled with those
  // before it. A route of ground points alone has none: last falls back to the final index, and
  // the speeds stay because there is no airborne one to copy.
  const bool allGround = last == count;
  if (allGround) last = count - 1;
  for (int i = 0; i <= last; ++i) {
    if (!allGround) w[i].m_Speed = w[last].m_Speed;
    w[i].m_Type = WP_WAYPOINT;
    w[i].m_Position.z = x;
    KeepRoutePointInTerrain(w[i].m_Position, true);
  }
  flight->m_Flags &= ~FLIGHT_START_ON_GROUND;
  flight->m_Position.z = std::max(flight->m_Position.z, w[0].m_Position.z);
  m_Core.PlaceAircraftInFormation(flight);
}

// The player's base comes first: other flights that share it are turned into air starts. The
// second pass takes each flight in turn and lifts the later ones that still start on the ground at
// the same home. The player's own flight is left out of both.
void MissionGeneratorClass::SeparateSharedBases() {
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  const int count = m_Data.m_Flights.GetCount();
  if (player) {
    int home = player->m_HomeArea, stack = 0;
    for (int n = 0; n < count; ++n) {
      AircraftMissionClass* f = m_Core.GetAircraftMission(n);
      if (n != m_Data.m_PlayerFlight && home >= 0 && f->m_HomeArea == home) ConvertToAirStart(f, stack++);
    }
  }
  for (int j = 0; j < count; ++j) {
    int home = m_Core.GetAircraftMission(j)->m_HomeArea, stack = 0;
    if (home < 0) continue;
    for (int n = j + 1; n < count; ++n) {
      AircraftMissionClass* f = m_Core.GetAircraftMission(n);
      // Conversion clears FLIGHT_START_ON_GROUND, so a flight lifted in the first pass or for an
      // earlier j is passed over here and takes no second level.
      if (n != m_Data.m_PlayerFlight && f->m_HomeArea == home && (f->m_Flags & FLIGHT_START_ON_GROUND))
        ConvertToAirStart(f, stack++);
    }
  }
}

// ---- ground groups ---------------------------------------------------------------------------------

void MissionGeneratorClass::SizeGroupForKind(GroundMissionClass* group, int kind, int percent) {
  if (!group) return;
  // b is the smallest and c the largest size for the kind; a kind that reaches no branch below
  // leaves both at 1 and yields a single unit.
  int b = 1, c = 1;
  if (kind == 1) {
    group->m_Formation = static_cast<int16_t>(std::max(m_Settings.shipConvoyFormation, 0));
    group->m_Flags |= GROUP_SHIP;
    c = m_Formations.GetFormationSize(group->m_Formation, 1);
  } else if (kind == 2) {
    group->m_Formation = static_cast<int16_t>(std::max(m_Settings.truckConvoyFormation, 0));
    c = m_Formations.GetFormationSize(group->m_Formation, 1);
  } else if (kind == 4 && group->m_Formation < 0) {
    NationClass* nation = m_Nations.GetNation(group->m_Nation);
    group->m_Formation = static_cast<int16_t>(nation && nation->m_Formations[NATION_ROLE_TANK] >= 0
                                                  ? nation->m_Formations[NATION_ROLE_TANK]
                                                  : 0);
    c = m_Formations.GetFormationSize(group->m_Formation, 1);
    b = m_Formations.GetFormationDefaultSize(group->m_Formation);
  }
  // The percentage runs between the two bounds: b = 2, c = 10 and 50 percent give 6. With -1 the
  // size the group brought is kept and only bounded below.
  if (percent != -1) group->m_Size = static_cast<int16_t>(b + percent * (c - b) / 100);
  c = std::min(c, MISSION_UNITS);
  group->m_Size = static_cast<int16_t>(std::max(std::min<int>(group->m_Size, c), b));
}

void MissionGeneratorClass::SetUpGroundAttack(GroundMissionClass* group, int area) {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  LandunitTypeClass* type = nullptr;
  if (!group || !a) return;
  // The starting position is kept because it becomes the place of both waypoints, while the group
  // itself is moved back from it.
  PositionClass p = group->m_Position;
  // Turns atan2's angle from the x axis into a heading from +y towards +x, hence sin for x and cos
  // for y below. An area due +x gives heading pi/2, and the group moves back along -x.
  double heading = kPi / 2 - std::atan2(a->m_Position.y - p.y, a->m_Position.x - p.x);
  double back = m_Settings.waypoint.groundAttackDist;
  group->m_Position = PositionClass(p.x - back * std::sin(heading), p.y - back * std::cos(heading), 0);
  group->m_Heading = static_cast<float>(heading);
  if (g_Mission.groundTypes && g_Mission.groundTypes->GetType(group->m_GroundType, &type) && type)
    group->m_Speed = type->movement.maxRoadSpeed;
  group->m_Flags |= GROUP_MOBILE;
  group->m_WaypointCount = 2;
  for (int i = 0; i < 2; ++i) {
    MissionWaypointClass& w = group->m_Waypoints[i];
    w = MissionWaypointClass{};
    w.m_Flags = WAYPOINT_OBJECTIVE;
    w.m_Type = 3;
    w.m_Goto = -1;
    w.m_Position = p;
    w.m_Size = m_Settings.waypoint.landunitWaypointSize;
    w.m_Speed = group->m_Speed;
  }
  group->m_Objective = 1;
}

void MissionGeneratorClass::FaceGroundMissionToTargetArea(GroundMissionClass* group, int area) {
  const TargetAreaClass* a = m_World.GetTargetArea(area);
  LandunitTypeClass* type = nullptr;
  if (!group || !a) return;
  group->m_Heading =
      static_cast<float>(kPi / 2 - std::atan2(a->m_Position.y - group->m_Position.y, a->m_Position.x - group->m_Position.x));
  group->m_Position.z = 0;
  group->m_Speed = 0;
  if (g_Mission.groundTypes && g_Mission.groundTypes->GetType(group->m_GroundType, &type) && type &&
      (type->movement.maxRoadSpeed > 0 || type->movement.maxOffRoadSpeed > 0))
    group->m_Flags |= GROUP_MOBILE;
  group->m_WaypointCount = 0;
  group->m_Objective = -1;
}

// Returns the new group's index, or -1 when the type is unknown or the list refuses the group.
// routeOrArea is an area for kind 4 and a route for the others; flag matters only to kind 4, where
// it chooses attack over standing.
int MissionGeneratorClass::AddGroundMission(const GroundMissionClass& record, int routeOrArea, int kind, int flag) {
  LandunitTypeClass* type = nullptr;
  if (record.m_GroundType < 0 || !g_Mission.groundTypes || !g_Mission.groundTypes->GetType(record.m_GroundType, &type) ||
      !type) {
    shellPrintf("Unable to create GroundMission: Invalid LandunitType!");
    return -1;
  }
  auto* group = new GroundMissionClass(record);
  group->m_RandomChance = 100;
  group->m_RatingForSuccess = 50;
  group->m_StatusIndex = static_cast<int16_t>(m_Data.m_GroundGroups.GetCount());
  if (kind == 4) {
    if (flag) SetUpGroundAttack(group, routeOrArea);
    else FaceGroundMissionToTargetArea(group, routeOrArea);
  } else {
    m_World.ApplyRoute(group, kind, routeOrArea);
    group->m_Speed = type->movement.maxRoadSpeed;
    for (int i = 0; i < waypointCount(*group); ++i) {
      group->m_Waypoints[i].m_Speed = group->m_Speed;
      group->m_Waypoints[i].m_Size = m_Settings.waypoint.landunitWaypointSize;
    }
  }
  // The list takes over the group on success; a refused one is still this method's to delete.
  if (!m_Data.m_GroundGroups.Append(group)) {
    shellPrintf("...error appending new ground mission!, list size %d", m_Data.m_GroundGroups.GetCount());
    delete group;
    return -1;
  }
  // Drops the record's formation so that SizeGroupForKind picks the nation's tank formation for
  // kind 4. With one left in place, that kind would be bounded to a single unit.
  group->m_Formation = -1;
  SizeGroupForKind(group, kind, -1);
  m_Core.SetEchelonPositions(group);
  return m_Data.m_GroundGroups.GetCount() - 1;
}

void MissionGeneratorClass::SetGroundMissionStartTimes() {
  AircraftMissionClass* player = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  float b = 0;
  if (player) {
    int i = -1;
    for (int k = 0; k < waypointCount(*player) && i < 0; ++k)
      if (player->m_Waypoints[k].m_Flags & WAYPOINT_OBJECTIVE) i = k;
    if (i >= 1) b = player->m_Waypoints[i].m_ArrivalTime;
  }
  for (int n = 0; GroundMissionClass* g = m_Core.GetGroundMission(n); ++n) {
    // An objective arrival at 600 starts the groups of the player's side at 615 and the others at
    // 630. Without a player the base is 0 and the unflagged groups start at 30.
    if (g->m_Flags & (GROUP_START_AT_ZERO | GROUP_CARRIER)) g->m_StartTime = 0;
    else g->m_StartTime = b + (player && g->m_Alignment == player->m_Alignment ? 15 : 30);
  }
}
