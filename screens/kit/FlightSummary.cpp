/*
 * Writes the mission text and then two blocks of label and value columns into a text area:
 * callsign with aircraft by type, then the times. Labels and values are gathered in two vectors
 * and handed to columns(), which lays them side by side and leaves the cursor below both, so the
 * next block starts clear of them. Without a text interface the labels and times come out empty,
 * while names and counts still appear.
 */
#include "FlightSummary.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Text.h"
#include "common/TimeClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/missiondata.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kTable = "MissionSummary.str";
constexpr int kLeft = 2;  // left-aligned

std::string text(TXTInterface* txt, const char* define) {
  char out[512] = "";
  if (txt) txt->txtCopyText(kTable, define, out, sizeof out);
  return out;
}

std::string timeAfter(TXTInterface* txt, const TimeClass& start, float seconds) {
  TimeClass at;
  start.AddSecondsTo(at, static_cast<int>(seconds >= 0 ? std::floor(seconds + 0.5f) : std::ceil(seconds - 0.5f)));
  char out[64] = "";
  if (txt) txt->txtFormatTime(&at, out, sizeof out, 2);
  return out;
}

// Two columns from the same line; the cursor ends below the longer one.
void columns(TextAreaItemClass* area, int right, const std::vector<std::string>& left,
             const std::vector<std::string>& values) {
  int xy[2] = {};
  area->GetCursor(xy);
  const int top = xy[1];
  area->SetCursor(0, top);
  for (const std::string& t : left) area->AddText(t.c_str(), kLeft);
  area->GetCursor(xy);
  const int leftEnd = xy[1];
  // Back to the line where the left column began; its end is already kept in leftEnd. If the
  // labels end at 40 and the values at 60, the cursor finally goes to 60.
  area->SetCursor(right, top);
  for (const std::string& t : values) area->AddText(t.c_str(), kLeft);
  area->GetCursor(xy);
  area->SetCursor(0, xy[1] > leftEnd ? xy[1] : leftEnd);
}

}  // namespace

void kitWriteFlightSummary(TextAreaItemClass* area, int right, const MissionDataClass& data,
                           const AircraftMissionClass& flight, TXTInterface* txt, JetbodyTypeListClass* types) {
  if (!area) return;
  area->SetCursor(0, 0);
  area->AddText(text(txt, "TXT_MENU_MISSION_OBJECTIVE").c_str(), kLeft);
  area->AddText(data.m_Summary, kLeft);
  area->NewLine();

  std::vector<std::string> labels, values;
  if (!(flight.m_Flags & FLIGHT_NO_CALLSIGN)) {
    labels.push_back(text(txt, "TXT_MENU_CALLSIGN"));
    values.emplace_back(flight.m_Name);
  }
  // One label may face several values, one line for each type flown, so the two vectors can differ
  // in length.
  labels.push_back(text(txt, "TXT_MENU_AIRCRAFT"));
  // Every type of the list the members fly, in list order.
  const int size = flight.m_Size < 0 ? 0 : (flight.m_Size > MISSION_UNITS ? MISSION_UNITS : flight.m_Size);
  for (int type = 0, n = types ? types->GetCount() : 0; type < n; ++type) {
    int count = 0;
    // The comparison adds 0 or 1; a member whose typeIndex is not in the list is counted nowhere.
    for (int i = 0; i < size; ++i) count += flight.m_Aircraft[i].typeIndex == type;
    if (!count) continue;
    char line[256];
    const char* full = types->GetFullName(type);
    snprintf(line, sizeof line, "%d %s", count, full ? full : "");
    values.emplace_back(line);
  }
  columns(area, right, labels, values);
  area->NewLine();

  labels.clear();
  values.clear();
  const int count =
      flight.m_WaypointCount < 0 ? 0 : (flight.m_WaypointCount > MISSION_WAYPOINTS ? MISSION_WAYPOINTS : flight.m_WaypointCount);
  // The first objective waypoint wins; later ones are not looked at.
  const MissionWaypointClass* target = nullptr;
  for (int i = 0; i < count && !target; ++i)
    if (flight.m_Waypoints[i].m_Flags & WAYPOINT_OBJECTIVE) target = &flight.m_Waypoints[i];
  labels.push_back(text(txt, "TXT_MENU_TAKE_OFF"));
  values.push_back(timeAfter(txt, data.m_Header.m_StartTime, 0));
  if (target) {
    labels.push_back(text(txt, "TXT_MENU_TIME_ON_TARGET"));
    values.push_back(timeAfter(txt, data.m_Header.m_StartTime, target->m_ArrivalTime));
  }
  if (count > 0) {
    labels.push_back(text(txt, "TXT_MENU_LANDING"));
    values.push_back(timeAfter(txt, data.m_Header.m_StartTime, flight.m_Waypoints[count - 1].m_ArrivalTime));
  }
  columns(area, right, labels, values);
}
