// The AI pilots flying the sample jet through the real modules: routes, formations, the loiter,
// take-off and landing, each a scenario file of flights of the Testflight module. The measures
// are written to the results folder (ai-results/<scenario>.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AIScenario.h"
#include "interfaces/missiondata.h"

namespace {

constexpr float kDeg = 0.017453292f;

Scenario load(const std::string& name) {
  Scenario s = Scenario::Load(std::string(KESH_AI_SCENARIO_DIR) + "/" + name + ".txt");
  EXPECT_EQ("", s.error);
  return s;
}

std::vector<MissionWaypointClass> routeOf(ScenarioRun& run, int flight) {
  std::vector<MissionWaypointClass> route;
  void* p = nullptr;
  BaseObjectClass* f = run.harness.Object(run.flights.at(flight));
  if (!f || !f->GetInterface(OBJECT_KIND_ORDERS, &p) || !p) return route;
  auto* orders = static_cast<ObjectOrdersClass*>(p);
  for (int i = 0; i < orders->GetWaypointCount(); ++i) {
    void* record = nullptr;
    orders->GetWaypoint(i, &record);
    route.push_back(*static_cast<MissionWaypointClass*>(record));
  }
  return route;
}

bool recorded(const std::vector<std::string>& records, const std::string& head) {
  for (const std::string& r : records)
    if (r.rfind(head, 0) == 0) return true;
  return false;
}

float wrap(float a) {
  while (a > 3.14159265f) a -= 6.2831853f;
  while (a < -3.14159265f) a += 6.2831853f;
  return a;
}

}  // namespace

// The route: every point confirmed by the flight inside its radius, the timed point on time,
// the altitudes held, the wings level on the straight parts of the legs.
TEST(AIRouteTest, ARouteWithAClimbADescentAndATimedPointIsFlownOnTime) {
  const Scenario s = load("route");
  ScenarioRun run(s);
  ASSERT_TRUE(run.Started()) << run.Error();
  ASSERT_EQ("", run.Error());
  const int id = run.Member(0, 0);
  ASSERT_NE(-1, id);
  const std::vector<MissionWaypointClass> route = routeOf(run, 0);
  ASSERT_EQ(6u, route.size());
  AircraftAIClass& ai = run.Aircraft(0, 0)->Pilot();
  ASSERT_EQ(STATE_STRAIGHT, ai.State()) << "an aircraft made in the air starts straight";

  std::vector<double> closest(route.size(), 1e9), closestTime(route.size(), 0), closestHeightError(route.size(), 0);
  float worstStraightBank = 0, straightSeconds = 0;
  for (int n = 0; n < run.Steps(); ++n) {
    run.harness.Step(1);
    const AircraftSample a = run.harness.Sample(id);
    for (size_t i = 1; i < route.size(); ++i) {
      const double d = std::hypot(a.position.x - route[i].m_Position.x, a.position.y - route[i].m_Position.y);
      if (d < closest[i]) {
        closest[i] = d;
        closestTime[i] = a.time;
        closestHeightError[i] = a.position.z - route[i].m_Position.z;
      }
    }
    // Straight: the heading on the goal and the climb or descent settled.
    if (ai.State() == STATE_WAYPOINT && std::fabs(wrap(ai.GoalHeading() - a.angles.y)) < 0.5f * kDeg &&
        std::fabs(a.rates.z) < 0.5f * kDeg) {
      worstStraightBank = std::max(worstStraightBank, std::fabs(a.angles.z));
      straightSeconds += run.harness.StepTime();
    }
    ASSERT_TRUE(std::isfinite(a.position.z));
    if (getenv("AI_TRACE") && n % 30 == 0)
      std::printf("T %.1f st %d wp %d hdgerr %.2f bank %.2f z %.0f goalz %.0f v %.1f goalv %.1f thr %.2f el %.2f ail %.2f pitch %.2f trim %.2f alpha %.1f\n",
                  a.time, ai.State(), ai.WaypointIndex(), wrap(ai.GoalHeading() - a.angles.y) / kDeg, a.angles.z / kDeg,
                  a.position.z, ai.GoalAltitude(), a.speed(), ai.GoalSpeed(), run.Aircraft(0, 0)->Flight().controls[3],
                  run.Aircraft(0, 0)->Flight().controls[0], run.Aircraft(0, 0)->Flight().controls[1], a.angles.x / kDeg, run.Aircraft(0, 0)->Control().m_Trim, a.alpha / kDeg);
  }
  const std::vector<std::string> records = run.Records(0);
  ResultsFile results("route");
  for (size_t i = 1; i + 1 < route.size(); ++i) {
    EXPECT_TRUE(recorded(records, "reached " + std::to_string(i))) << "point " << i;
    EXPECT_LT(closest[i], route[i].m_Size) << "point " << i;
    EXPECT_LT(std::fabs(closestHeightError[i]), 50.0) << "point " << i;
    results.Add("point" + std::to_string(i) + "_closest_m", closest[i]);
    results.Add("point" + std::to_string(i) + "_height_error_m", closestHeightError[i]);
    results.Add("point" + std::to_string(i) + "_time_s", closestTime[i]);
  }
  const double late = closestTime[3] - route[3].m_ArrivalTime;
  EXPECT_LT(std::fabs(late), 5.0) << "the timed point";
  results.Add("timed_point_late_s", late);
  EXPECT_GT(straightSeconds, 30.0f);
  EXPECT_LT(worstStraightBank, 2.0f * kDeg);
  results.Add("straight_seconds", straightSeconds);
  results.Add("straight_worst_bank_deg", worstStraightBank / kDeg);
}
