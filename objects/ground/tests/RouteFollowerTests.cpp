// The route follower on a bare formation: waypoints reached by radius, goto jumps, the end of
// the route, and the leg heading turned at 60 degrees per second.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Formation.h"

namespace {

// Fields not set here are zeroed by the braces. A jump of -1 means the waypoint has no goto.
MissionWaypointClass waypoint(double x, double y, float radius, int16_t jump = -1) {
  MissionWaypointClass w{};
  w.m_Goto = jump;
  w.m_Position = {x, y, 0.0};
  w.m_Size = radius;
  return w;
}

}  // namespace

// The cases differ only in the goto of waypoint 1, the current one. A goto outside the three
// waypoints, such as 9, counts as no goto.
TEST(RouteFollower, WaypointsAreReachedByRadiusAndGotoJumpsOrFallsBack) {
  struct Case {
    const char* what;
    int16_t jump;  // of waypoint 1
    int expectIndex;
    int expectChanged;
  } cases[] = {
      {"no goto: the next waypoint", -1, 2, 1},
      {"goto itself: reached again, never advances", 1, 1, 0},
      {"goto back to the start", 0, 0, 1},
      {"goto past the end: the next waypoint", 9, 2, 1},
  };
  for (const Case& c : cases) {
    std::vector<MissionWaypointClass> w = {waypoint(0, 0, 50), waypoint(0, 1000, 50, c.jump), waypoint(500, 1000, 50)};
    RouteFollowerClass route(nullptr, 5);
    route.Init(3, w.data());
    route.SetCurrentWaypoint(1);
    // 10 m off on each axis is about 14.1 m from waypoint 1, inside its radius of 50. Counting the
    // 300 m of height would put it outside.
    PositionClass near1{10.0, 990.0, 300.0};  // height does not count
    EXPECT_EQ(c.expectChanged, route.Advance(&near1, 0.0f)) << c.what;
    EXPECT_EQ(c.expectIndex, route.Index()) << c.what;
  }
}

TEST(RouteFollower, TheLastWaypointFinishesTheRouteAndARadiusOfZeroIsNeverReached) {
  std::vector<MissionWaypointClass> w = {waypoint(0, 0, 0), waypoint(0, 100, 20)};
  RouteFollowerClass route(nullptr, 5);
  route.Init(2, w.data());
  PositionClass at0{0.0, 0.0, 0.0};
  // Standing exactly on waypoint 0 is a distance of 0, yet a radius of 0 is still not reached.
  EXPECT_EQ(0, route.Advance(&at0, 0.1f));
  EXPECT_EQ(0, route.Index());
  route.SetCurrentWaypoint(5);  // clamped to the last
  EXPECT_EQ(1, route.Index());
  PositionClass at1{0.0, 95.0, 0.0};
  // 5 m from the last waypoint is inside its radius of 20. Advance returns 0 because the index
  // cannot move on; only IsFinished tells that the route has ended.
  EXPECT_EQ(0, route.Advance(&at1, 0.1f));
  EXPECT_EQ(1, route.IsFinished());
  EXPECT_EQ(1, route.Index());
  EXPECT_EQ(-1, route.GetWaypoint(2, nullptr));
  EXPECT_EQ(0.0f, route.GetWaypointTime(-1));
  EXPECT_EQ(5, RouteFollowerClass(nullptr, 5).GetCurrentWaypointType());
}

TEST(RouteFollower, TheHeadingTurnsAtSixtyDegreesPerSecondTowardTheLeg) {
  // The leg from waypoint 0 to 1 points east (pi/2).
  std::vector<MissionWaypointClass> w = {waypoint(0, 0, 10), waypoint(1000, 0, 10)};
  RouteFollowerClass route(nullptr, 1);
  route.Init(2, w.data());
  route.SetCurrentWaypoint(1);
  EXPECT_NEAR(1.5707964f, route.DesiredHeading(), 1e-6f);
  // About 707 m from waypoint 1 with a radius of 10, so the steps below change the heading and
  // never the index.
  PositionClass far{500.0, 500.0, 0.0};
  struct Step {
    float dt, heading;
  } steps[] = {{0.5f, 0.5235988f}, {0.5f, 1.0471976f}, {0.25f, 1.3089969f}, {1.0f, 1.5707964f}};
  // 60 degrees is 1.0472 rad, so 0.5 s turns 0.5236 and 0.25 s turns 0.2618. The last step has
  // time for 1.0472 but only 0.2618 is left, and the heading stops at the leg instead of swinging
  // past it.
  for (const Step& s : steps) {
    route.Advance(&far, s.dt);
    EXPECT_NEAR(s.heading, route.Heading(), 1e-5f);
  }
}
