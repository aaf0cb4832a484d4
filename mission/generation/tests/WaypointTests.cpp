// Waypoint timing, the schedule around the objective, base waypoints at runways and carriers,
// escort joins and the distance to the player's route.
#include <gtest/gtest.h>

#include <cmath>

#include "GenerationTestSupport.h"

namespace {

using namespace missiontest;

constexpr double kDeg = M_PI / 180;

// Starts generation without building a world. Tests that need areas or an airfield call MakeWorld
// themselves.
class WaypointTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    StartGeneration();
  }
  // There is no check against the waypoint count, which lets a test place and read data in a slot
  // beyond the route's end.
  MissionWaypointClass& W(AircraftMissionClass* f, int i) { return f->m_Waypoints[i]; }
};

// The distance is taken on the map, hypot(3000, 4000) = 5000 m, and the 2000 m of height does not
// count. Taxi, take-off, line-up and touchdown have fixed times: a touchdown at speed 80 takes 50
// s, not 5000 / 80 = 62.5. Other legs divide by a speed raised to at least 1, so 0.5 and -3 both
// give 5000 s and neither a zero nor a negative speed can spoil the schedule.
TEST_F(WaypointTest, LegTimesFollowTheWaypointTypeAndASpeedOfAtLeastOne) {
  struct Case {
    int type;
    float speed;
    float expected;
  } cases[] = {
      {WP_TAXI, 200, 60},           {WP_TAKEOFF, 200, 90},      {WP_DEPART, 250, 20},
      {WP_LAND_LINEUP, 100, 60},    {WP_LAND_TOUCHDOWN, 80, 50}, {WP_WAYPOINT, 250, 20},
      {WP_APPROACH, 0.5f, 5000},    {WP_WAYPOINT, 1, 5000},     {WP_OBJECTIVE_POINT, -3, 5000},
  };
  for (const Case& c : cases) {
    MissionWaypointClass w{};
    w.m_Type = static_cast<int16_t>(c.type);
    w.m_Speed = c.speed;
    w.m_Position = PositionClass(3000, 4000, 2000);
    EXPECT_FLOAT_EQ(c.expected, manager->GetLegTime(w, PositionClass(0, 0, 0))) << c.type << " at " << c.speed;
  }
}

// The 10, 20 and 10 km legs take 50, 100 and 50 s, so the objective comes 150 s after the first
// waypoint and a time of 1000 means a start at 850. An intercept aims 60 s earlier, 940 and 790.
// An air start adds 50 s for the leg from the flight's position, giving 800. For a time of 10 the
// start would be -140 and is raised to 0.
TEST_F(WaypointTest, TheScheduleTimesTheRouteAroundTheObjectiveAndStartsNeverBeforeZero) {
  struct Case {
    const char* what;
    int missionType;
    int firstType;
    bool objective;
    float t;
    float expectedStart;
    float expectedObjective;
  } cases[] = {
      {"take-off first: no leg from the position", MISSION_STRIKE, WP_TAKEOFF, true, 1000, 850, 1000},
      {"an intercept arrives IPTime early", MISSION_INTERCEPT, WP_TAKEOFF, true, 1000, 790, 940},
      {"an air start flies its first leg", MISSION_STRIKE, WP_WAYPOINT, true, 1000, 800, 1000},
      {"never before zero", MISSION_STRIKE, WP_TAKEOFF, true, 10, 0, 10},
      {"no objective: the times stay", MISSION_STRIKE, WP_WAYPOINT, false, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    AircraftMissionClass* f = nullptr;
    int n = AddFlight(&f);
    f->m_MissionType = static_cast<int16_t>(c.missionType);
    // 10 km south of the first waypoint, so that an air start has a first leg to fly. A route that
    // begins with take-off must ignore this distance.
    f->m_Position = PositionClass(0, -10000, 0);
    SetRoute(f, {{c.firstType, {0, 0, 0}},
                 {WP_WAYPOINT, {10000, 0, 3000}},
                 {WP_OBJECTIVE_POINT, {10000, 20000, 3000}},
                 {WP_WAYPOINT, {10000, 30000, 3000}}});
    if (c.objective) W(f, 2).m_Flags = WAYPOINT_OBJECTIVE;
    // The schedule shifts times that already exist, so the leg times have to be computed first.
    // The copy below is taken between the two calls to show whether the schedule changed anything.
    manager->ComputeAircraftMissionWaypointTimes(f);
    float before[4];
    for (int i = 0; i < 4; ++i) before[i] = W(f, i).m_ArrivalTime;
    manager->Generator().SetAircraftMissionSchedule(n, c.t);
    EXPECT_FLOAT_EQ(c.expectedStart, f->m_StartTime) << c.what;
    EXPECT_FLOAT_EQ(c.expectedObjective, manager->Generator().GetAircraftMissionObjectiveTime(n)) << c.what;
    if (c.objective) {
      // The whole route moves as one block, so the 100 s before the objective and the 50 s after
      // it survive the shift, even where the start was raised to 0.
      EXPECT_FLOAT_EQ(W(f, 2).m_ArrivalTime - 100, W(f, 1).m_ArrivalTime) << c.what;
      EXPECT_FLOAT_EQ(W(f, 2).m_ArrivalTime + 50, W(f, 3).m_ArrivalTime) << c.what;
    } else {
      for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(before[i], W(f, i).m_ArrivalTime) << c.what;
      EXPECT_FLOAT_EQ(0, f->m_StartTime) << "the first leg from the position is 50 s, the arrival 50 s";
    }
  }
}

TEST_F(WaypointTest, MovingTheObjectiveTakesItsNeighboursButNotTheLastWaypoint) {
  AircraftMissionClass* f = nullptr;
  int n = AddFlight(&f);
  SetRoute(f, {{WP_WAYPOINT, {0, 0, 100}}, {WP_OBJECTIVE_POINT, {100, 0, 200}}, {WP_WAYPOINT, {200, 0, 300}}});
  W(f, 1).m_Flags = WAYPOINT_OBJECTIVE;
  // The objective goes from (100, 0) to (150, 50), an offset of 50 on both axes. The waypoint
  // before it takes the same offset, from x = 0 to 50. The one after it would too if it were not
  // the last of the route.
  manager->Generator().MoveAircraftMissionObjective(n, 150, 50);
  EXPECT_DOUBLE_EQ(50, W(f, 0).m_Position.x);
  EXPECT_DOUBLE_EQ(150, W(f, 1).m_Position.x);
  EXPECT_DOUBLE_EQ(200, W(f, 1).m_Position.z) << "height kept";
  EXPECT_DOUBLE_EQ(200, W(f, 2).m_Position.x) << "the last waypoint stays";
  manager->Generator().SetAircraftMissionObjectiveWaypoint(n);
  EXPECT_EQ(1, f->m_Objective);
  W(f, 1).m_Flags = 0;
  manager->Generator().SetAircraftMissionObjectiveWaypoint(n);
  EXPECT_EQ(2, f->m_Objective) << "without a flagged waypoint: the last";
  // An index beyond the flights must return without touching anything. The test passes by getting
  // past this call.
  manager->Generator().SetAircraftMissionObjectiveWaypoint(7);  // no such flight
}

// A route from the home airfield at (10 km, 10 km) toward a target to the north-north-east.
class BaseWaypointTest : public WaypointTest {
 protected:
  // Lays the base waypoints at the origin, far from the airfield, so a waypoint that was not
  // adjusted shows up at once as (0, 0, 0). Each call builds the world anew and adds another
  // flight, so changes to the airfield must come after it.
  AircraftMissionClass* Flight(int* index) {
    MakeWorld({{10000, 10000, true}, {20000, 60000, false}});
    AircraftMissionClass* f = nullptr;
    *index = AddFlight(&f);
    f->m_HomeArea = f->m_LandingArea = 0;
    f->m_TargetArea = 1;
    f->m_Flags |= FLIGHT_START_ON_GROUND;
    SetRoute(f, {{WP_TAXI, {0, 0, 0}},
                 {WP_TAKEOFF, {0, 0, 0}},
                 {WP_DEPART, {0, 0, 0}},
                 {WP_WAYPOINT, {15000, 30000, 3000}},
                 {WP_OBJECTIVE_POINT, {20000, 60000, 3000}},
                 {WP_APPROACH, {0, 0, 0}},
                 {WP_LAND_LINEUP, {0, 0, 0}},
                 {WP_LAND_TOUCHDOWN, {0, 0, 0}}});
    return f;
  }
  void ExpectAt(const MissionWaypointClass& w, double x, double y, double z, const char* what) {
    EXPECT_NEAR(x, w.m_Position.x, 0.05) << what;
    EXPECT_NEAR(y, w.m_Position.y, 0.05) << what;
    EXPECT_NEAR(z, w.m_Position.z, 0.05) << what;
  }
};

// The runway runs north from y = 9100 to 10900 around the field's centre at 10000. Points on the
// way out are measured from the end the flight rolls to, while the line-up lies 4000 m behind the
// centre, at y = 6000.
TEST_F(BaseWaypointTest, TakeOffAndLandingFitTheRunwayEndsAndTurnTowardTheTarget) {
  int n = 0;
  AircraftMissionClass* f = Flight(&n);
  manager->Generator().AdjustAircraftMissionBaseWaypoints(n);
  // Bearing from the field to the target, about 11.3 degrees east of north. The climb-out takes
  // half of the turn from the runway's heading, about 5.7 degrees.
  const double e = std::atan2(10000.0, 50000.0);
  ExpectAt(W(f, 0), 10000, 9100, 0, "taxi at the take-off tail");
  ExpectAt(W(f, 1), 10000, 10900, 0, "roll to the touch-down head");
  EXPECT_FLOAT_EQ(100, W(f, 1).m_Size);
  EXPECT_FLOAT_EQ(150, W(f, 1).m_Speed) << "climb speed: the smaller of climb and cruise";
  ExpectAt(W(f, 2), 10000 + 5000 * std::sin(e / 2), 10900 + 5000 * std::cos(e / 2), 1000, "half the turn");
  EXPECT_FLOAT_EQ(500, W(f, 2).m_Size);
  ExpectAt(W(f, 7), 10000, 9100, 0, "touchdown at the touch-down tail");
  EXPECT_FLOAT_EQ(50, W(f, 7).m_Size);
  EXPECT_FLOAT_EQ(60, W(f, 7).m_Speed);
  ExpectAt(W(f, 6), 10000, 6000, 300, "line-up behind the runway");
  // The floor is 1.3 x 60 x 1.2 = 93.6, built on the touchdown speed of 60.
  EXPECT_FLOAT_EQ(1.3f * 60 * 1.2f, W(f, 6).m_Speed);
  // Straight back from the runway is 180 degrees. Half the turn toward the target would be about
  // 84 degrees, so the limit of 30 applies and the approach lies at 150 degrees, 10 km from the
  // line-up.
  ExpectAt(W(f, 5), 10000 + 10000 * std::sin(150 * kDeg), 6000 + 10000 * std::cos(150 * kDeg), 600,
           "the approach turns at most MaxApproachAngle toward the target");
  EXPECT_FLOAT_EQ(200, W(f, 5).m_Speed) << "its own speed above the line-up floor";
  ExpectAt(W(f, 3), 15000, 30000, 3000, "the route between stays");
  EXPECT_EQ(0, f->m_Flags & FLIGHT_LAUNCH_ALL);
}

TEST_F(BaseWaypointTest, AReversedRunwayUsesItsOtherEndsAndABomberLinesUpTwiceAsFar) {
  int n = 0;
  AircraftMissionClass* f = Flight(&n);
  AirfieldClass* field = manager->World().GetAirfield(0);
  // Swaps the ends, so that the flight takes off and lands southward and each expected y is
  // mirrored about the field's centre.
  field->m_Reversed = 1;
  // The runway's setting has to reach the flight as FLIGHT_LAUNCH_ALL, which the previous test
  // expects to be clear without it.
  field->m_Runways[0].m_LaunchAll = 1;
  aircraftTypes.types[0]->mission.aircraftRole = AIRCRAFT_BOMBER;
  manager->Generator().AdjustAircraftMissionBaseWaypoints(n);
  const double e = std::atan2(10000.0, 50000.0);
  ExpectAt(W(f, 0), 10000, 10900, 0, "taxi at the take-off head");
  ExpectAt(W(f, 1), 10000, 9100, 0, "roll to the touch-down tail");
  // The target lies about 169 degrees from the southbound heading. Half of that, about 84, is over
  // the limit, so the climb-out goes to 180 - 45 = 135 degrees.
  ExpectAt(W(f, 2), 10000 + 5000 * std::sin(135 * kDeg), 9100 + 5000 * std::cos(135 * kDeg), 1000,
           "the climb-out turns at most 45 degrees from the southbound runway");
  ExpectAt(W(f, 7), 10000, 10900, 0, "touchdown at the touch-down head");
  // 2 x 4000 m north of the centre at 10000 gives y = 18000, and 2 x 300 m gives the height of
  // 600.
  ExpectAt(W(f, 6), 10000, 18000, 600, "twice LandLineupDist and LandLineupAlt");
  ExpectAt(W(f, 5), 10000 + 10000 * std::sin(e / 2), 18000 + 10000 * std::cos(e / 2), 600, "half the turn");
  EXPECT_NE(0, f->m_Flags & FLIGHT_LAUNCH_ALL);
}

// Base waypoints are placed with the help of their neighbours, so each must check the count before
// it looks at the next or the previous one. A route of one waypoint has neither.
TEST_F(BaseWaypointTest, ShortRoutesAndFieldsWithoutRunwaysStayInsideWhatExists) {
  struct Case {
    const char* what;
    std::vector<int> types;
  } cases[] = {
      {"take-off alone", {WP_TAKEOFF}},
      {"taxi alone", {WP_TAXI}},
      {"touchdown alone", {WP_LAND_TOUCHDOWN}},
      {"line-up alone", {WP_LAND_LINEUP}},
      {"approach alone", {WP_APPROACH}},
  };
  for (const Case& c : cases) {
    int n = 0;
    AircraftMissionClass* f = Flight(&n);
    std::vector<std::pair<int, PositionClass>> route;
    for (int t : c.types) route.push_back({t, {1, 2, 3}});
    SetRoute(f, route);
    // The longer route laid by Flight still has data in this slot. Known values replace it, so
    // that any write past the count shows.
    W(f, 1) = MissionWaypointClass{};  // what lies beyond the count must not be touched
    W(f, 1).m_Position = PositionClass(7, 7, 7);
    manager->Generator().AdjustAircraftMissionBaseWaypoints(n);
    EXPECT_EQ(1, f->m_WaypointCount) << c.what;
    ExpectAt(W(f, 1), 7, 7, 7, c.what);
  }
  int n = 0;
  AircraftMissionClass* f = Flight(&n);
  // The area still has an airfield, yet with a count of 0 there is no runway whose ends could be
  // used. The waypoints must then stay at the origin.
  manager->World().GetAirfield(0)->m_RunwayCount = 0;
  manager->Generator().AdjustAircraftMissionBaseWaypoints(n);
  ExpectAt(W(f, 1), 0, 0, 0, "an airfield without runways counts as none");
}

TEST_F(BaseWaypointTest, ACarrierFlightStartsFromTheNearestCarrierAndWithoutOneKeepsItsWaypoints) {
  int n = 0;
  AircraftMissionClass* f = Flight(&n);
  // The home area still has an airfield with a runway, but a carrier flight must not fall back to
  // it.
  f->m_Flags |= FLIGHT_CARRIER_BASED;
  manager->Generator().AdjustAircraftMissionBaseWaypoints(n);
  ExpectAt(W(f, 1), 0, 0, 0, "no carrier group: unchanged");

  // The farther carrier is appended first, so taking the first match would give index 0 and fail.
  // From the origin the distances are about 103 km and 71 km.
  for (double x : {90000.0, 50000.0}) {
    auto* g = new GroundMissionClass();
    g->m_Flags = GROUP_CARRIER;
    g->m_Position = PositionClass(x, 50000, 0);
    // Headings count from north, so pi / 2 points east and ahead on the deck means a larger x.
    g->m_Heading = static_cast<float>(M_PI / 2);
    manager->Data().m_GroundGroups.Append(g);
  }
  // This group stands at the origin itself, nearer than both carriers. It lacks the carrier flag
  // and must be passed over.
  auto* plain = new GroundMissionClass();
  plain->m_Position = PositionClass(0, 0, 0);
  manager->Data().m_GroundGroups.Append(plain);
  // Asked before the adjustment, because that moves the taxi waypoint from which the search
  // measures.
  EXPECT_EQ(1, manager->Generator().FindCarrierForFlight(*f)) << "nearest carrier to the first taxi waypoint at the origin";
  manager->Generator().AdjustAircraftMissionBaseWaypoints(n);
  ExpectAt(W(f, 0), 50050, 50000, 0, "50 m ahead on the deck");
  EXPECT_FLOAT_EQ(25, W(f, 0).m_Size);
  ExpectAt(W(f, 1), 50100, 50000, 0, "the catapult end");
  EXPECT_DOUBLE_EQ(50000, f->m_Position.x);
  ExpectAt(W(f, 7), 49950, 50000, 0, "touchdown 50 m astern");
  // The same 4000 m and 300 m as at an airfield, measured here from the ship's position: 50000 -
  // 4000 = 46000.
  ExpectAt(W(f, 6), 46000, 50000, 300, "line-up astern");
}

// The waypoint after the departure, index 2, becomes the marshal point of both flights. From there
// to index 5 the escort takes over the strike's positions 150 m higher, and from the approach on
// it follows its own way home.
TEST_F(WaypointTest, AnEscortJoinsAtTheMarshalPointAndFliesTheEscortedRouteAbove) {
  AircraftMissionClass *strike = nullptr, *escort = nullptr;
  AddFlight(&strike);
  AddFlight(&escort);
  std::vector<std::pair<int, PositionClass>> route = {{WP_TAKEOFF, {0, 0, 0}},
                                                     {WP_DEPART, {0, 5000, 1000}},
                                                     {WP_WAYPOINT, {1000, 20000, 3000}},
                                                     {WP_INITIAL_POINT, {2000, 40000, 3000}},
                                                     {WP_OBJECTIVE_POINT, {3000, 50000, 300}},
                                                     {WP_WAYPOINT, {4000, 40000, 3000}},
                                                     {WP_APPROACH, {0, 10000, 600}}};
  SetRoute(strike, route);
  // Shifting the escort's route by 500 m makes it distinguishable from the strike's, so a position
  // that was not copied fails the comparison. The touchdown is added afterwards and stays at the
  // origin.
  for (auto& r : route) r.second.x += 500;
  route.push_back({WP_LAND_TOUCHDOWN, {0, 0, 0}});
  SetRoute(escort, route);
  // Every waypoint starts out timed, so the checks can tell the joined part, which keeps the flag,
  // from the approach and touchdown, where it must be cleared.
  for (int i = 0; i < 8; ++i) escort->m_Waypoints[i].m_Flags = WAYPOINT_TIMED;
  manager->Generator().JoinEscortAtMarshal(escort, strike);
  EXPECT_EQ(WP_MARSHAL_POINT, strike->m_Waypoints[2].m_Type);
  EXPECT_EQ(WP_MARSHAL_POINT, escort->m_Waypoints[2].m_Type);
  for (int i = 2; i <= 5; ++i) {
    EXPECT_DOUBLE_EQ(strike->m_Waypoints[i].m_Position.x, escort->m_Waypoints[i].m_Position.x) << i;
    EXPECT_DOUBLE_EQ(strike->m_Waypoints[i].m_Position.z + 150, escort->m_Waypoints[i].m_Position.z) << i;
    EXPECT_TRUE(escort->m_Waypoints[i].m_Flags & WAYPOINT_TIMED) << i;
  }
  EXPECT_DOUBLE_EQ(500, escort->m_Waypoints[6].m_Position.x) << "the approach is the escort's own";
  EXPECT_FALSE(escort->m_Waypoints[6].m_Flags & WAYPOINT_TIMED);
  EXPECT_FALSE(escort->m_Waypoints[7].m_Flags & WAYPOINT_TIMED);
}

// The escort's objective moves from (1000, 1000) to the strike's initial point at (2000, 40000)
// and keeps its height of 5000. That is an offset of (1000, 39000), which takes the lead-in from
// (100, 100) to (1100, 39100).
TEST_F(WaypointTest, AnEscortJoinsAtTheInitialPointWithItsLeadInMovedAlong) {
  AircraftMissionClass *strike = nullptr, *escort = nullptr;
  AddFlight(&strike);
  AddFlight(&escort);
  SetRoute(strike, {{WP_TAKEOFF, {0, 0, 0}},
                    {WP_INITIAL_POINT, {2000, 40000, 3000}},
                    {WP_OBJECTIVE_POINT, {3000, 50000, 300}},
                    {WP_WAYPOINT, {4000, 40000, 3000}}});
  SetRoute(escort, {{WP_TAKEOFF, {0, 0, 0}},
                    {WP_INITIAL_POINT, {100, 100, 5000}},
                    {WP_OBJECTIVE_POINT, {1000, 1000, 5000}},
                    {WP_WAYPOINT, {9, 9, 5000}}});
  manager->Generator().JoinEscortAtIP(escort, strike);
  EXPECT_DOUBLE_EQ(2000, escort->m_Waypoints[2].m_Position.x);
  EXPECT_DOUBLE_EQ(5000, escort->m_Waypoints[2].m_Position.z);
  EXPECT_DOUBLE_EQ(1100, escort->m_Waypoints[1].m_Position.x) << "moved by the same offset";
  EXPECT_DOUBLE_EQ(39100, escort->m_Waypoints[1].m_Position.y);
  // The waypoint after the join goes to the one that follows the strike's initial point, here its
  // objective at x = 3000.
  EXPECT_DOUBLE_EQ(3000, escort->m_Waypoints[3].m_Position.x) << "the escorted flight's next waypoint";

  SetRoute(strike, {{WP_OBJECTIVE_POINT, {3000, 50000, 300}}});
  SetRoute(escort, {{WP_OBJECTIVE_POINT, {1, 1, 1}}});
  manager->Generator().JoinEscortAtIP(escort, strike);
  EXPECT_DOUBLE_EQ(1, escort->m_Waypoints[0].m_Position.x) << "an objective first has no waypoint before it";

  // Near the terrain's southern edge the offset would carry the lead-in off the terrain.
  ter.info.sizeX = ter.info.sizeY = 64000;
  // The escort's objective moves by (1000, -4000), which would take the lead-in from (500, 3000)
  // to (1500, -1000). The x stays as moved and y has to be brought back to 0 or more.
  SetRoute(strike, {{WP_TAKEOFF, {0, 0, 0}}, {WP_INITIAL_POINT, {2000, 1000, 3000}}, {WP_OBJECTIVE_POINT, {3000, 9000, 300}}});
  SetRoute(escort, {{WP_TAKEOFF, {0, 0, 0}}, {WP_INITIAL_POINT, {500, 3000, 5000}}, {WP_OBJECTIVE_POINT, {1000, 5000, 5000}}});
  manager->Generator().JoinEscortAtIP(escort, strike);
  EXPECT_DOUBLE_EQ(1500, escort->m_Waypoints[1].m_Position.x);
  EXPECT_GE(escort->m_Waypoints[1].m_Position.y, 0) << "kept on the terrain";
}

// The lines are the one from home to target, the leg into the first waypoint and the leg into the
// initial point: y = 0, x = 0 and x = 10000. They count as endless, so (-2000, 40000) is 2000 from
// x = 0 although that leg ends at y = 5000. The leg into the objective lies on y = 5000 and is
// left out, otherwise (5000, 3000) would give 2000 and (5000, 5000) would give 0.
TEST_F(WaypointTest, TheDistanceToThePlayersRouteIsTheNearestOfItsLines) {
  EXPECT_DOUBLE_EQ(0, manager->Generator().GetDistanceToPlayerRoute({5, 5})) << "no player flight";
  MakeWorld({{0, 0, false}, {10000, 0, false}});
  AircraftMissionClass* f = nullptr;
  // The player's flight is stored as an index. The call above ran before it was set and expects 0
  // instead of a distance.
  manager->Data().m_PlayerFlight = AddFlight(&f);
  f->m_HomeArea = 0;
  f->m_TargetArea = 1;
  SetRoute(f, {{WP_TAKEOFF, {0, 0, 0}},
               {WP_WAYPOINT, {0, 5000, 3000}},
               {WP_OBJECTIVE_POINT, {10000, 5000, 3000}},
               {WP_INITIAL_POINT, {10000, 9000, 3000}}});
  struct Case {
    Position2Class p;
    double expected;
  } cases[] = {
      {{5000, 3000}, 3000},    // the home-target line
      {{-2000, 40000}, 2000},  // the line of the leg to the first waypoint, far past its end
      {{9000, 7000}, 1000},    // the leg into the initial point
      {{5000, 5000}, 5000},    // the leg into the objective does not count
  };
  for (const Case& c : cases) EXPECT_NEAR(c.expected, manager->Generator().GetDistanceToPlayerRoute(c.p), 1e-6) << c.p.x << "," << c.p.y;
}

}  // namespace
