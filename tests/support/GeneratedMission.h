// A mission composed from the generation routines as a generator will compose them, on the
// sample terrain's areas and nations (a loaded mission of that terrain brings them): the
// player's flight and a second one from Harjuranta Field, two RED patrols over the depot (one
// from RED's Itaranta Field, one aloft), a ground group by the depot; the record, type, areas,
// band, route and callsign of each flight, then schedule, base waypoints, placement, shared
// bases, loadouts and weather. Every draw is the manager's RND: the caller seeds it first.
#pragma once
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWorld.h"
#include "MissionWords.h"
#include "generation/GenerationMath.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/missiondata.h"

namespace missiongen {

// One flight as a generator makes it: record, type, areas, band, route, callsign, supplies.
inline int addFlight(MissionControlClass& m, int missionType, int subType, int home, int target, int alignment,
                     int nation, bool ground) {
  auto* f = new AircraftMissionClass;
  m.InitAircraftMission(f);
  f->m_MissionType = static_cast<int16_t>(missionType);
  f->m_MissionSubType = static_cast<int16_t>(subType);
  f->m_Alignment = alignment;
  f->m_Nation = static_cast<int16_t>(nation);
  int type = m.Generator().SelectAircraftType(AIRCRAFT_FIGHTER, 0, 1900, 1972, 0, nation);
  f->m_AircraftType = type >= 0 ? type : m.Data().m_AircraftType;
  f->m_Size = static_cast<int16_t>(1 + mathRandomInt(4));
  f->m_HomeArea = home;
  f->m_TargetArea = target;
  if (ground) f->m_Flags |= FLIGHT_START_ON_GROUND;
  m.Data().m_Flights.Append(f);
  int n = m.Data().m_Flights.GetCount() - 1;
  m.Generator().SetDefaultAircraftMissionSupplies(f);
  m.Generator().SetAircraftMissionFormation(f);
  m.Generator().SetDefaultRatingForSuccess(f);
  m.Generator().ChooseAltitudeBand(f);
  m.Generator().GenerateFlightRoute(n);
  m.Generator().AssignAircraftMissionCallsign(f);
  return n;
}

// The player's flight flies the mission type against the target area (-1: one drawn).
inline void compose(MissionControlClass& m, int missionType, int subType, int targetArea) {
  m.Data().m_Header.m_StartDate.m_Year = 1972;
  m.Data().m_Header.m_StartDate.m_Month = 6;
  m.Data().m_Header.m_StartDate.m_Day = 15;
  m.Generator().PickRandomCallsignSet();
  const int blue = m.msnFindNationId("BLUE"), red = m.msnFindNationId("RED");
  const int field = m.Targets().FindTargetAreaByName("Harjuranta Field");
  const int depot = m.Targets().FindTargetAreaByName("Eastern Depot");
  const int redField = m.Targets().FindTargetAreaByName("Itaranta Field");
  const int target = targetArea >= 0 ? targetArea : mathRandomInt(m.World().GetTargetAreaCount());
  m.Data().m_PlayerFlight = addFlight(m, missionType, subType, field, target, g_Mission.friendly, blue, true);
  m.Data().m_PlayerPosition = 0;
  addFlight(m, MISSION_ESCORT, SUBTYPE_NORMAL, field, target, g_Mission.friendly, blue, true);
  addFlight(m, MISSION_CAP, SUBTYPE_NORMAL, redField, depot, g_Mission.enemy, red, true);
  addFlight(m, MISSION_CAP, SUBTYPE_NORMAL, depot, depot, g_Mission.enemy, red, false);
  const float t = 600 + mathRandomFloat(600);
  for (int n = 0; n < m.Data().m_Flights.GetCount(); ++n) {
    m.Generator().SetAircraftMissionSchedule(n, t);
    m.Generator().AdjustAircraftMissionBaseWaypoints(n);
    AircraftMissionClass* f = m.GetAircraftMission(n);
    m.InitAircraftMissionAircraft(f);
    m.PlaceFlight(f);
  }
  m.Generator().SeparateSharedBases();
  m.Generator().AssignAllAircraftMissionLoadouts();
  m.Generator().GenerateWeather(m.Data().m_AircraftType, WEATHER_RANDOM);
  GroundMissionClass group{};
  group.m_GroundType = m.Generator().SelectLandunitType(LANDUNIT_TANK, 0, red, 1);
  group.m_Nation = static_cast<int16_t>(red);
  group.m_Alignment = g_Mission.enemy;
  if (const TargetAreaClass* d = m.World().GetTargetArea(depot)) {
    group.m_Position = PositionClass(d->m_Position.x + 3000, d->m_Position.y, 0);
    if (group.m_GroundType >= 0) m.Generator().AddGroundMission(group, target, 4, 1);
  }
}

}  // namespace missiongen
