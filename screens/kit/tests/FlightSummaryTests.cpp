// The hangar's flight summary: labels on the left, values from the same line in the right
// column; a flight without a callsign shows neither, one without an objective waypoint no
// time on target; times rounded half away from zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlightSummary.h"
#include "ManagerTestSupport.h"
#include "interfaces/menuitems.h"
#include "interfaces/missiondata.h"

using namespace missiontest;

namespace {

// Keeps each text with the cursor it was added at; a line is 10 high.
class CursorArea : public TextAreaItemClass {
 public:
  struct Line {
    std::string text;
    int x, y;
    bool operator==(const Line& o) const { return text == o.text && x == o.x && y == o.y; }
  };
  int GetInterface(int, void**) override { return 0; }
  int IsActive() override { return 1; }
  int SetActive(int f) override { return f; }
  int GetVisibleLines() override { return 20; }
  int GetLineHeight() override { return 10; }
  void GetCursor(int* xy) override { xy[0] = x, xy[1] = y; }
  void SetCursor(int nx, int ny) override { x = nx, y = ny; }
  void GetSize(int* w, int* h) override { *w = 400, *h = 300; }
  void Clear() override { lines.clear(); }
  void SetClearBeforeDraw(int) override {}
  int AddColorText(const char* t, int f, uint32_t) override { return AddText(t, f); }
  // Empty text is refused without moving the cursor; other text moves it down one line but leaves
  // x alone, so a column is kept until the cursor is set again.
  int AddText(const char* t, int) override {
    if (!t || !*t) return 0;
    lines.push_back({t, x, y});
    y += 10;
    return 1;
  }
  int AddTextAt(const char* t, int nx, int ny, int f) override {
    x = nx, y = ny;
    return AddText(t, f);
  }
  int CountTextLines(const char*, int) override { return 1; }
  // Moves down without recording anything, so blank lines show up only as gaps in the y values.
  int NewLine() override { return y += 10; }
  void LoadTextFile(const char*) override {}
  void SetScrollPosition(int) override {}
  std::vector<Line> lines;
  int x = 0, y = 0;
};

class LabelTXT : public NullTXT {
 public:
  int txtCopyText(const char*, const char* define, char* b, int n) override {
    // The label is the define's own name, so the expected texts do not depend on a string table.
    strCopy(b, define + 9, n);  // past "TXT_MENU_"
    return 1;
  }
  void txtFormatTime(const TimeClass* t, char* b, int n, int) override {
    snprintf(b, size_t(n), "%02d:%02d:%02d", t->m_Hour, t->m_Minute, t->m_Second);
  }
};

// A flight of three aircraft and three waypoints starting at 09:00:00, with the middle waypoint as
// objective. Tests change single fields and then call Write.
class FlightSummaryTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    strCopy(data.m_Summary, "Sweep the lakes.", sizeof data.m_Summary);
    data.m_Header.m_StartTime.m_Hour = 9;
    strCopy(flight.m_Name, "HAUKKA", sizeof flight.m_Name);
    flight.m_Size = 3;
    // The aircraft have types 1, 0, 1, so equal types are not neighbours and must be counted
    // together: one of type 0 and two of type 1.
    for (int i = 0; i < 3; ++i) flight.m_Aircraft[i].typeIndex = i == 1 ? 0 : 1;
    flight.m_WaypointCount = 3;
    flight.m_Waypoints[1].m_Flags = WAYPOINT_OBJECTIVE;
    // Seconds after the start. 600.5 rounds up to 601, shown as 09:10:01, and 1799.4 rounds down
    // to 1799, shown as 09:29:59.
    flight.m_Waypoints[1].m_ArrivalTime = 600.5f;
    flight.m_Waypoints[2].m_ArrivalTime = 1799.4f;
  }
  std::vector<CursorArea::Line> Write() {
    // A fresh area for each call, so a second Write in one test starts at the top with no earlier
    // lines. The value column begins at x = 200.
    CursorArea area;
    kitWriteFlightSummary(&area, 200, data, flight, &labels, &aircraftTypes);
    return area.lines;
  }
  MissionDataClass data{};
  AircraftMissionClass flight{};
  LabelTXT labels;
};

TEST_F(FlightSummaryTest, TwoColumnsFromTheSameLineAndTimesAfterTheStart) {
  using L = CursorArea::Line;
  // Each block writes its labels first and then goes back up for the values: AIRCRAFT ends at y =
  // 40, yet HAUKKA starts again at 30. The second aircraft line makes the right column longer, and
  // the next block begins below it at 70, after a blank line.
  EXPECT_EQ((std::vector<L>{{"MISSION_OBJECTIVE", 0, 0},
                            {"Sweep the lakes.", 0, 10},
                            {"CALLSIGN", 0, 30},
                            {"AIRCRAFT", 0, 40},
                            {"HAUKKA", 200, 30},
                            {"1 Tiira full", 200, 40},
                            {"2 Kestrel full", 200, 50},
                            {"TAKE_OFF", 0, 70},
                            {"TIME_ON_TARGET", 0, 80},
                            {"LANDING", 0, 90},
                            {"09:00:00", 200, 70},
                            {"09:10:01", 200, 80},
                            {"09:29:59", 200, 90}}),
            Write());
}

TEST_F(FlightSummaryTest, NoCallsignShowsNeitherAndNoObjectiveWaypointNoTimeOnTarget) {
  flight.m_Flags = FLIGHT_NO_CALLSIGN;
  flight.m_Waypoints[1].m_Flags = 0;
  std::vector<std::string> texts;
  for (const auto& l : Write()) texts.push_back(l.text);
  // Label and value must vanish together; a value left without its label would shift the column
  // against its lines.
  EXPECT_EQ((std::vector<std::string>{"MISSION_OBJECTIVE", "Sweep the lakes.", "AIRCRAFT", "1 Tiira full",
                                      "2 Kestrel full", "TAKE_OFF", "LANDING", "09:00:00", "09:29:59"}),
            texts);
  // Without waypoints there is no landing time, so the take-off pair comes last and still shows
  // the mission's start.
  flight.m_WaypointCount = 0;
  texts.clear();
  for (const auto& l : Write()) texts.push_back(l.text);
  EXPECT_EQ("TAKE_OFF", texts[texts.size() - 2]);
  EXPECT_EQ("09:00:00", texts.back());
}

}  // namespace
