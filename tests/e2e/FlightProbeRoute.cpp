// The flight probe's mission log: at the flight's start, the mission the mode prepared as the
// mission interface hands it out, flight by flight and waypoint by waypoint, so that two runs
// of one seed can be compared line for line and a route checked against the map's picture.
#include "FlightProbeRoute.h"

#include "FlightProbeWrite.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"

namespace {

// The area's display name, "-" for none.
void areaName(MSNInterface* msn, int area, char* out, int size) {
  // Emptied first, so that an area outside the list, or a name call that writes nothing, still
  // leaves a string the last line can test and turn into "-".
  out[0] = 0;
  if (area >= 0 && area < msn->msnGetTargetAreaCount()) msn->msnGetTargetAreaDisplayName(area, out, size, 0);
  if (!out[0]) strCopy(out, "-", size);
}

}  // namespace

// Writes one "mission" record, then for each flight a "mission-flight" record followed by its
// aircraft and its waypoints. The sub-records carry the same flight number, n + 1, which ties them
// to their flight.
void e2eLogMissionRoutes() {
  MSNInterface* msn = nullptr;
  if (!shellGetInterface("MSN", &msn) || !msn) return;
  MissionDataClass* data = nullptr;
  msn->msnGetMissionData(&data);
  if (data) {
    // Indices are logged counting from 1: a stored player flight of 0 reads 1, the number its
    // "mission-flight" record carries, and a stored -1 would read 0.
    e2eProbeWrite(ProbeLine("mission")
                      .add("name", data->m_Name)
                      .add("flights", data->m_Flights.GetCount())
                      .add("ground_groups", data->m_GroundGroups.GetCount())
                      .add("player_flight", data->m_PlayerFlight + 1)
                      .add("player_position", data->m_PlayerPosition + 1)
                      .add("generated", bool(data->m_Generated)));
    // SeekIndex moves the list's own current entry, which GetCurrent then reads, so nothing in the
    // body may seek this list. A null entry is skipped but keeps its number: with index 1 null,
    // the log goes from flight 1 to flight 3.
    for (int n = 0; data->m_Flights.SeekIndex(n); ++n) {
      const auto* f = static_cast<const AircraftMissionClass*>(data->m_Flights.GetCurrent());
      if (!f) continue;
      char home[128], target[128];
      areaName(msn, f->m_HomeArea, home, sizeof home);
      areaName(msn, f->m_TargetArea, target, sizeof target);
      PositionClass from{}, to{};
      // A negative area is not looked up at all. Coordinates count only when the lookup returns
      // nonzero; otherwise the record shows 0, which alone does not tell an unplaced area from one
      // at the origin.
      const int homePlaced = f->m_HomeArea >= 0 && msn->msnGetTargetAreaPosition(f->m_HomeArea, &from);
      const int targetPlaced = f->m_TargetArea >= 0 && msn->msnGetTargetAreaPosition(f->m_TargetArea, &to);
      e2eProbeWrite(ProbeLine("mission-flight")
                        .add("flight", n + 1)
                        .add("name", f->m_Name)
                        .add("mission_type", f->m_MissionType)
                        .add("type", f->m_AircraftType)
                        .add("size", f->m_Size)
                        .add("side_bits", long(f->m_Alignment))
                        .add("start_s", f->m_StartTime, 0)
                        .add("home", home)
                        .add("home_x_m", homePlaced ? from.x : 0.0, 0)
                        .add("home_y_m", homePlaced ? from.y : 0.0, 0)
                        .add("target", target)
                        .add("target_x_m", targetPlaced ? to.x : 0.0, 0)
                        .add("target_y_m", targetPlaced ? to.y : 0.0, 0));
      // The smaller of the two limits ends the loop, while the "size" field above shows the
      // flight's own figure uncapped.
      for (int a = 0; a < f->m_Size && a < MISSION_UNITS; ++a) {
        e2eProbeWrite(ProbeLine("mission-aircraft")
                          .add("flight", n + 1)
                          .add("aircraft", a + 1)
                          .add("x_m", f->m_Aircraft[a].position[0], 1)
                          .add("y_m", f->m_Aircraft[a].position[1], 1)
                          .add("z_m", f->m_Aircraft[a].position[2], 1)
                          .add("on_ground", bool(f->m_Aircraft[a].groundStart)));
      }
      for (int w = 0; w < f->m_WaypointCount && w < MISSION_WAYPOINTS; ++w) {
        const MissionWaypointClass& p = f->m_Waypoints[w];
        e2eProbeWrite(ProbeLine("mission-waypoint")
                          .add("flight", n + 1)
                          .add("waypoint", w + 1)
                          .add("type", p.m_Type)
                          .add("x_m", p.m_Position.x, 1)
                          .add("y_m", p.m_Position.y, 1)
                          .add("z_m", p.m_Position.z, 1)
                          .add("time_s", p.m_ArrivalTime, 1));
      }
    }
  }
  // Reached with null mission data too, so a successful get is matched by one release; the reads
  // through data come before it.
  shellReleaseInterface("MSN", &msn);
}
