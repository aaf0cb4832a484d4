// Generated flight routes: their shape by mission type, the initial-point turn, stacking,
// heights above the ground and points inside the terrain.
#include <gtest/gtest.h>

#include <cmath>

#include "GenerationTestSupport.h"

namespace {

using namespace missiontest;

constexpr double kDeg = M_PI / 180;

// Hills of 2500 m more than 5 km east or west of the line x = 10 km.
class HillyTER : public FakeTER {
 public:
  // The flat strip runs from x = 5 km to 15 km. A route kept at x = 10 km stays over it, while one
  // laid 10 km aside ends up over the hills.
  float terGetMaxHeight(double x, double) override { return std::fabs(x - 10000) > 5000 ? 2500.0f : 0.0f; }
};

class RouteTest : public GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    StartGeneration();
    // Areas are addressed by their index here: 0 is home, 1 lies 50 km north, 2 lies 15 km north,
    // and 3 shares home's position while being a different area.
    MakeWorld({{10000, 10000, true}, {10000, 60000, false}, {10000, 25000, false}, {10000, 10000, false}});
  }
  // Adds a new flight and generates its route. The mission type, subtype and both areas have to be
  // set before GenerateFlightRoute, which shapes the route from them. A test that needs another
  // field set beforehand, such as the altitude band, must build its flight by hand.
  AircraftMissionClass* Flight(int mission, int target, int* index, int subType = SUBTYPE_NORMAL) {
    AircraftMissionClass* f = nullptr;
    *index = AddFlight(&f);
    f->m_MissionType = static_cast<int16_t>(mission);
    f->m_MissionSubType = static_cast<int16_t>(subType);
    f->m_HomeArea = 0;
    f->m_TargetArea = target;
    manager->Generator().GenerateFlightRoute(*index);
    return f;
  }
  static std::vector<int> Types(const AircraftMissionClass* f) {
    std::vector<int> t;
    for (int i = 0; i < f->m_WaypointCount; ++i) t.push_back(f->m_Waypoints[i].m_Type);
    return t;
  }
  // A course between two identical points has zero length, and dividing by it would spread NaN or
  // infinity through the positions. This check catches that in each coordinate.
  static void ExpectFinite(const AircraftMissionClass* f, const char* what) {
    for (int i = 0; i < f->m_WaypointCount; ++i) {
      const PositionClass& p = f->m_Waypoints[i].m_Position;
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what << " waypoint " << i;
    }
  }
};

TEST_F(RouteTest, AStrikeFliesOutOffsetTurnsInAtTheInitialPointAndComesHome) {
  int n = 0;
  AircraftMissionClass* f = Flight(MISSION_STRIKE, 1, &n);
  std::vector<int> expected = {WP_TAKEOFF,  WP_DEPART,   WP_WAYPOINT,    WP_INITIAL_POINT, WP_OBJECTIVE_POINT,
                               WP_WAYPOINT, WP_WAYPOINT, WP_APPROACH,    WP_LAND_LINEUP,   WP_LAND_TOUCHDOWN};
  EXPECT_EQ(expected, Types(f));
  const MissionWaypointClass* w = f->m_Waypoints;
  EXPECT_EQ(WAYPOINT_OBJECTIVE | WAYPOINT_TIMED, w[4].m_Flags);
  EXPECT_DOUBLE_EQ(10000, w[4].m_Position.x);
  EXPECT_DOUBLE_EQ(60000, w[4].m_Position.y);
  EXPECT_DOUBLE_EQ(3000, w[2].m_Position.z) << "the Normal band";
  EXPECT_DOUBLE_EQ(1000, w[1].m_Position.z) << "the climb-out stops at InitialClimbAlt";
  // The target lies beyond twice IPDist: the offset leg leaves the midpoint by IPDist aside and
  // the initial point is IPDist... turned pi - IPAngle from the course.
  EXPECT_NEAR(10000, std::fabs(w[2].m_Position.x - 10000), 1e-6);
  // Halfway between home at y = 10000 and the target at y = 60000.
  EXPECT_NEAR(35000, w[2].m_Position.y, 1e-6);
  // Bearing from the target to the initial point, clockwise from north. The route may pass on
  // either side, so the absolute value is compared: 180 - 45 = 135 degrees.
  double ip = std::atan2(w[3].m_Position.x - 10000, w[3].m_Position.y - 60000);
  EXPECT_NEAR(135 * kDeg, std::fabs(ip), 1e-6);
  // 3000 m is about 9.84 thousand feet, so the speed is 200 x (1 + 0.02 x 9.84), about 239.4.
  EXPECT_FLOAT_EQ(float((1 + 0.02 * 3000 * 0.00328084) * 200), w[2].m_Speed) << "2 percent per 1000 ft";
  EXPECT_DOUBLE_EQ(3000, f->m_Position.z);
  EXPECT_NEAR(0, f->m_Heading, 1e-6) << "due north";
  EXPECT_FLOAT_EQ(60, w[9].m_Speed);
  EXPECT_FLOAT_EQ(50, w[9].m_Size);
  // The next flight cruises a stack above.
  int m = 0;
  AircraftMissionClass* g = Flight(MISSION_STRIKE, 1, &m);
  EXPECT_DOUBLE_EQ(3300, g->m_Waypoints[2].m_Position.z);
}

// A special attack ends at its objective and has no way home, which makes its route 5 waypoints
// long. A transfer goes one way and lands at the target, so the objective flag sits on its last
// waypoint, index 6.
TEST_F(RouteTest, TheShapeFollowsTheMissionType) {
  struct Case {
    int mission, subType;
    size_t count;
    int last;
  } cases[] = {
      {MISSION_SPECIAL_ATTACK, SUBTYPE_NORMAL, 5, WP_OBJECTIVE_POINT},
      {MISSION_INTERCEPT, SUBTYPE_SCRAMBLE, 5, WP_LAND_TOUCHDOWN},
      {MISSION_TRANSFER, SUBTYPE_NORMAL, 7, WP_LAND_TOUCHDOWN},
      {MISSION_CAS, SUBTYPE_NORMAL, 10, WP_LAND_TOUCHDOWN},
  };
  for (const Case& c : cases) {
    int n = 0;
    AircraftMissionClass* f = Flight(c.mission, 1, &n, c.subType);
    std::vector<int> t = Types(f);
    EXPECT_EQ(c.count, t.size()) << c.mission;
    EXPECT_EQ(c.last, t.back()) << c.mission;
    if (c.mission == MISSION_TRANSFER) {
      EXPECT_TRUE(f->m_Waypoints[6].m_Flags & WAYPOINT_OBJECTIVE) << "a transfer's objective is its touchdown";
      EXPECT_DOUBLE_EQ(60000, f->m_Waypoints[6].m_Position.y) << "it lands at the target";
    }
    if (c.mission == MISSION_CAS) {
      EXPECT_DOUBLE_EQ(300, f->m_Waypoints[4].m_Position.z) << "AttackAlt";
    }
  }
}

// 15 km is 1.5 times the IPDist of 10 km. The turn grows from 90 degrees at one IPDist to 135 at
// two, so halfway it is 90 + 0.5 x 45 = 112.5 degrees.
TEST_F(RouteTest, ATargetOneAndAHalfIPDistAwayTurnsHalfwayBetweenARightAngleAndPiLessIPAngle) {
  int n = 0;
  AircraftMissionClass* f = Flight(MISSION_STRIKE, 2, &n);  // 15 km north
  const MissionWaypointClass* w = f->m_Waypoints;
  double turn = std::fabs(std::atan2(w[3].m_Position.x - 10000, w[3].m_Position.y - 25000));
  EXPECT_NEAR(112.5 * kDeg, turn, 1e-6);
  EXPECT_NEAR(15000, w[2].m_Position.y, 1e-6) << "the reference point IPDist short of the target";
}

TEST_F(RouteTest, ATargetAtHomeOrAtTheSamePlaceGivesARouteOfNumbers) {
  int n = 0;
  // With home as the target there is no direction to fly, so the course is drawn at random. The
  // seed makes the draw repeatable.
  g_Shell.rnd->rndSetSeed(5);
  AircraftMissionClass* f = Flight(MISSION_STRIKE, 0, &n);
  ExpectFinite(f, "home is the target");
  EXPECT_EQ(10, f->m_WaypointCount);
  // 10 km along the drawn course and 10 km aside give 14142 m from the area. The distance is
  // checked and not the coordinates, because they depend on the draw.
  EXPECT_NEAR(10000 * std::sqrt(2.0),
              std::hypot(f->m_Waypoints[2].m_Position.x - 10000, f->m_Waypoints[2].m_Position.y - 10000), 1e-3)
      << "the offset leg laid around the area on the drawn course";
  f = Flight(MISSION_STRIKE, 3, &n);  // another area at the very same point
  ExpectFinite(f, "two areas at one place");
  EXPECT_NEAR(M_PI / 2, f->m_Heading, 1e-6);
}

TEST_F(RouteTest, AirWaypointsClearTheHillsAndStayInsideTheTerrain) {
  HillyTER hills;
  hills.info.sizeX = 30000;
  hills.info.sizeY = 100000;
  // The global now points at a local object, so it has to be set back to the fixture's terrain
  // before hills goes out of scope.
  g_Mission.ter = &hills;
  // Stacks are 300 m apart, so 200 - 300 = -100. A cruise height limited by that value alone would
  // lie below the ground.
  aircraftTypes.types[0]->flightControl.ceiling = 200;  // Ceiling - StackAltDiff is below 0
  for (int band : {ALTITUDE_VERY_LOW, ALTITUDE_NORMAL}) {
    int n = 0;
    AircraftMissionClass* f = nullptr;
    n = AddFlight(&f);
    f->m_HomeArea = 0;
    f->m_TargetArea = 1;
    f->m_MissionType = MISSION_STRIKE;
    f->m_AltitudeBand = static_cast<int16_t>(band);
    manager->Generator().GenerateFlightRoute(n);
    for (int i = 0; i < f->m_WaypointCount; ++i) {
      const PositionClass& p = f->m_Waypoints[i].m_Position;
      // The offset leg lies 10 km to one side of x = 10000, at 0 or at 20000. The first is on the
      // terrain's edge and must move in to the 500 m margin, the second is over the 2500 m hills
      // and must be at 2600 m or higher.
      EXPECT_GE(p.x, 500) << i;
      EXPECT_LE(p.x, 29500) << i;
      int t = f->m_Waypoints[i].m_Type;
      // Take-off and touchdown are on the ground, so the 100 m clearance does not apply to them.
      if (t != WP_TAKEOFF && t != WP_LAND_TOUCHDOWN) {
        EXPECT_GE(p.z, hills.terGetMaxHeight(p.x, p.y) + 100) << "band " << band << " waypoint " << i;
      }
    }
    EXPECT_GE(f->m_Position.z, 100);
  }
  // Later code must not reach the local terrain through the global.
  g_Mission.ter = &ter;
}

}  // namespace
