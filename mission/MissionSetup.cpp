// The flight records' defaults, their per-aircraft entries and the waypoint arrival times.
#include <cmath>

#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Nations.h"
#include "Dir.h"
#include "Text.h"

namespace {

// Resets the whole array, not just the slots in use. m_Goto is set after the assignment, which
// would otherwise overwrite it.
void clearWaypoints(UnitMissionClass* unit) {
  unit->m_WaypointCount = 0;
  for (MissionWaypointClass& w : unit->m_Waypoints) {
    w = MissionWaypointClass{};
    w.m_Goto = -1;
  }
}

const LoadoutStationClass kEmptyStation = {-1, -1, 0, 0};

}  // namespace

// Brings a record to its defaults, whatever it held. The blanket reset comes first and the fields
// whose default is not the reset value follow, so a new default belongs below it.
void MissionControlClass::InitAircraftMission(AircraftMissionClass* flight) {
  if (!flight) return;
  *flight = AircraftMissionClass{};
  flight->m_AircraftType = -1;
  flight->m_Nation = -1;
  flight->m_RandomChance = 100;
  flight->m_TargetArea = flight->m_HomeArea = flight->m_LandingArea = -1;
  flight->m_LoadoutSection = -1;
  flight->m_CallsignNumber = -1;
  flight->m_Objective = -1;
  // The flight's stations must be emptied before the loop below, which hands them to each aircraft
  // entry.
  for (LoadoutStationClass& station : flight->m_Stations) station = kEmptyStation;
  for (int i = 0; i < MISSION_UNITS; ++i) {
    MissionAircraftEntry& entry = flight->m_Aircraft[i];
    entry.typeIndex = -1;
    entry.m_LoadoutSection = flight->m_LoadoutSection;
    entry.SetStations(flight->m_Stations);
    // The slot number is written here and left alone by InitAircraftMissionAircraft, which relies
    // on this method having run.
    entry.m_OwnIndex = static_cast<int16_t>(i);
  }
  flight->m_TrainingStandard = SKILL_NORMAL;
  clearWaypoints(flight);
}

// Copies the flight's shared values into its aircraft entries, so it belongs after the flight's
// own fields are filled. It overwrites these values in every slot, also those beyond m_Size.
void MissionControlClass::InitAircraftMissionAircraft(AircraftMissionClass* flight) {
  if (!flight) return;
  // Holds the size to 0..31: -2 becomes 0, 40 becomes 31, and 30 stays 30.
  if (flight->m_Size < 1) flight->m_Size = 0;
  if (flight->m_Size > 30) flight->m_Size = 31;
  for (int i = 0; i < MISSION_UNITS; ++i) {
    MissionAircraftEntry& entry = flight->m_Aircraft[i];
    entry.typeIndex = flight->m_AircraftType;
    entry.typeName[0] = 0;
    entry.position[0] = flight->m_Position.x;
    entry.position[1] = flight->m_Position.y;
    entry.position[2] = flight->m_Position.z;
    entry.flags = flight->m_Alignment | g_Mission.flags.air;
    entry.textureSet = flight->m_TextureSet;
    entry.textureKey[0] = flight->m_NationalMarking;
    entry.textureKey[1] = flight->m_Squadron;
    // Numbers count up through the flight and wrap at 100: starting from 98 they run 98, 99, 0, 1.
    entry.textureKey[2] = static_cast<int16_t>((flight->m_AircraftNumber + i) % 100);
    entry.textureKey[3] = 0;
    entry.fuelPercent = flight->m_FuelPercent;
    entry.ammoPercent = flight->m_AmmoPercent;
    entry.m_TracerMixRatio = flight->m_TracerMixRatio;
    entry.SetStations(flight->m_Stations);
  }
}

// Gives the time for the leg that ends at w, coming from p. Taxi, takeoff, departure and landing
// legs use the settings and ignore both positions.
float MissionControlClass::GetLegTime(const MissionWaypointClass& w, const PositionClass& p) const {
  const MissionWaypointSettings& s = m_Settings.waypoint;
  // f is the time per unit of distance. Speeds of 1 or less, zero included, count as 1, which
  // avoids a division by zero.
  float f = w.m_Speed > 1.0f ? 1.0f / w.m_Speed : 1.0f;
  switch (w.m_Type) {
    case WP_TAXI: return s.taxiTime;
    case WP_TAKEOFF: return s.taxiTime + s.takeoffTime;
    case WP_DEPART: return f * s.initialClimbDist;
    // The two landing legs split the approach: with 5000 for the approach and 2000 for the line-up
    // they cover 3000 and 2000.
    case WP_LAND_LINEUP: return f * (s.landApproachDist - s.landLineupDist);
    case WP_LAND_TOUCHDOWN: return f * s.landLineupDist;
    // The distance is horizontal; height is left out. Offsets of 300 and 400 at speed 50 give 500
    // / 50 = 10.
    default: return f * static_cast<float>(std::hypot(w.m_Position.x - p.x, w.m_Position.y - p.y));
  }
}

// Arrival times add up along the route: legs of 10 and 5 from start time 0 give 10 and 15. The
// caller must keep count within the array.
void MissionControlClass::ComputeWaypointTimes(int count, MissionWaypointClass* waypoints, const PositionClass& start,
                                               float startTime) const {
  if (!waypoints) return;
  float t = startTime;
  PositionClass p = start;
  for (int i = 0; i < count; ++i) {
    t += GetLegTime(waypoints[i], p);
    waypoints[i].m_ArrivalTime = t;
    p = waypoints[i].m_Position;
  }
}

void MissionControlClass::ComputeAircraftMissionWaypointTimes(AircraftMissionClass* flight) {
  if (!flight) return;
  // The stored count is capped so that the loop cannot run past m_Waypoints.
  int count = flight->m_WaypointCount < MISSION_WAYPOINTS ? flight->m_WaypointCount : MISSION_WAYPOINTS;
  ComputeWaypointTimes(count, flight->m_Waypoints, flight->m_Position, 0.0f);
}

// ---- the player squadron's roster -------------------------------------------------------------

void MissionControlClass::CreatePlayerSquadronRoster() {
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  int size = player ? player->m_Size : 0;
  // Asks for at least 23 pilots, and for one less than the flight's size above 24: sizes 0 and 24
  // give 23, size 30 gives 29.
  m_Roster.CreateRandomPilots(m_PlayerNation, size > 24 ? size - 1 : 23, 0);
}

void MissionControlClass::AssignPlayerFlightPositions() {
  AircraftMissionClass* player = GetAircraftMission(m_Data.m_PlayerFlight);
  if (!player) return;
  m_Roster.AssignFlightPositions(player, m_Data.m_PlayerPosition, msnGetFormationSize(player->m_Formation, 1),
                                 msnGetFormationSize(player->m_Formation, 2));
}

void MissionControlClass::AssignSupportCallsigns() {
  // Cleared before the early returns, so no text from before survives them.
  m_Data.m_TaccCallsignText[0] = 0;
  if (!m_Settings.useCallsign) {
    // The ground callsign too: a number left from the mission before would speak for this one.
    m_Data.m_GroundCallsign = m_Data.m_FacCallsign = m_Data.m_TaccCallsign = -1;
    return;
  }
  NationClass* nation = m_PlayerNation;
  if (!nation) return;
  // The lookups run in the data folder. dirPop at the end restores the folder, so a return added
  // in between would have to call it too.
  dirPush();
  EnterDataFolder();
  char text[MISSION_NAME_SIZE] = "";
  m_Data.m_GroundCallsign = nation->GetGroundCallsign(text, sizeof text);
  // A negative number means no callsign was found, and the groups then keep their names. Ships
  // keep theirs in either case.
  if (m_Data.m_GroundCallsign >= 0)
    for (int n = 0; GroundMissionClass* g = GetGroundMission(n); ++n)
      if (!(g->m_Flags & GROUP_SHIP)) strCopy(g->m_Name, text, sizeof g->m_Name);
  // The buffer is shared, so the ground callsign is wiped before the next lookup.
  text[0] = 0;
  m_Data.m_FacCallsign = nation->GetFACCallsign(text, sizeof text);
  strUpper(text);
  if (m_Data.m_FacCallsign >= 0)
    for (int n = 0; AircraftMissionClass* f = GetAircraftMission(n); ++n)
      if (f->m_MissionType == MISSION_FAC) {
        strCopy(f->m_Name, text, sizeof f->m_Name);
        f->m_CallsignNumber = static_cast<int16_t>(m_Data.m_FacCallsign);
      }
  m_Data.m_TaccCallsign = nation->GetTACCCallsign(m_Data.m_TaccCallsignText, sizeof m_Data.m_TaccCallsignText);
  // Drops whatever a failed lookup may have left in the text.
  if (m_Data.m_TaccCallsign < 0) m_Data.m_TaccCallsignText[0] = 0;
  dirPop();
}
