// Flight and ground-group set-up: areas, placement, callsigns, bands, sizes, air starts.
#include <gtest/gtest.h>

#include "GenerationTestSupport.h"

namespace {

using namespace missiontest;

class FlightSetupTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    StartGeneration();
    // Two friendly airfields west and east, a town in the middle, an enemy airfield far north.
    MakeWorld({{0, 0, true}, {40000, 0, true}, {20000, 1000, false}, {20000, 80000, true}});
    manager->World().GetTargetArea(3)->m_Alignment = kEnemy;
  }
};

TEST_F(FlightSetupTest, TargetAreasComeFromTheObjectiveWaypointElseThePosition) {
  AircraftMissionClass* f = nullptr;
  AddFlight(&f);
  f->m_Position = PositionClass(39000, 0, 0);
  SetRoute(f, {{WP_WAYPOINT, {1000, 0, 0}}, {WP_OBJECTIVE_POINT, {21000, 2000, 0}}});
  f->m_Waypoints[1].m_Flags = WAYPOINT_OBJECTIVE;
  manager->FindAircraftMissionTargetArea(f);
  EXPECT_EQ(2, f->m_TargetArea);
  f->m_TargetArea = -1;
  f->m_Waypoints[1].m_Flags = 0;
  manager->FindAircraftMissionTargetArea(f);
  EXPECT_EQ(1, f->m_TargetArea) << "nearest the position, of any kind";
  f->m_TargetArea = 3;
  manager->FindAircraftMissionTargetArea(f);
  EXPECT_EQ(3, f->m_TargetArea) << "a given area stays";
}

TEST_F(FlightSetupTest, BasesAreTheFlightsOwnAirfieldsNearestItsStartAndItsLanding) {
  struct Case {
    const char* what;
    int flags;
    std::vector<std::pair<int, PositionClass>> route;
    int home, landing;
  } cases[] = {
      {"ground start: home by the position, landing by the last waypoint", FLIGHT_START_ON_GROUND,
       {{WP_TAKEOFF, {0, 0, 0}}, {WP_LAND_TOUCHDOWN, {39000, 0, 0}}}, 0, 1},
      {"air start from a take-off waypoint", 0, {{WP_TAKEOFF, {38000, 0, 0}}, {WP_WAYPOINT, {0, 0, 0}}}, 1, 1},
      {"neither: both by the position", 0, {{WP_WAYPOINT, {0, 0, 0}}}, 0, 0},
      {"only a landing", 0, {{WP_WAYPOINT, {0, 0, 0}}, {WP_APPROACH, {41000, 0, 0}}}, 1, 1},
      {"the enemy airfield is not ours", 0, {{WP_TAKEOFF, {20000, 79000, 0}}}, 0, 0},
  };
  for (const Case& c : cases) {
    AircraftMissionClass* f = nullptr;
    AddFlight(&f);
    f->m_Flags = c.flags;
    f->m_Position = PositionClass(2000, 0, 0);
    SetRoute(f, c.route);
    manager->FindAircraftMissionBases(f);
    EXPECT_EQ(c.home, f->m_HomeArea) << c.what;
    EXPECT_EQ(c.landing, f->m_LandingArea) << c.what;
  }
  AircraftMissionClass* carrier = nullptr;
  AddFlight(&carrier);
  carrier->m_Flags = FLIGHT_CARRIER_BASED;
  manager->FindAircraftMissionBases(carrier);
  EXPECT_EQ(-1, carrier->m_HomeArea) << "carrier flights keep no airfield";
}

}  // namespace
