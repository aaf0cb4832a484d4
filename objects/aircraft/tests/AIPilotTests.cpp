// The AI pilots flying the sample jet through the real modules: routes, formations, the loiter,
// take-off and landing, each a scenario file of flights of the Testflight module. The measures
// are written to the results folder (ai-results/<scenario>.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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

// A scenario of the scenarios folder started through the real modules; a test that cannot start
// it stops there. Each runs with the file's seed (parameter 0) and with seeds 1 to 20, whose
// measures go to results files named by the seed.
class AIScenarioTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void Start(const std::string& name) {
    m_Scenario = load(name);
    if (GetParam() != 0) m_Scenario.seed = GetParam();
    m_Run = std::make_unique<ScenarioRun>(m_Scenario);
    ASSERT_TRUE(m_Run->Started()) << m_Run->Error();
    ASSERT_EQ("", m_Run->Error());
  }
  const Scenario& scenario() const { return m_Scenario; }
  std::string ResultsName(const std::string& name) const {
    return GetParam() == 0 ? name : name + "-seed" + std::to_string(GetParam());
  }
  ScenarioRun& run() { return *m_Run; }

 private:
  Scenario m_Scenario;
  std::unique_ptr<ScenarioRun> m_Run;
};
using AIRouteTest = AIScenarioTest;
using AILoiterTest = AIScenarioTest;
using AIFormationTest = AIScenarioTest;
using AITakeoffTest = AIScenarioTest;
using AILandingTest = AIScenarioTest;
using AICollisionTest = AIScenarioTest;

}  // namespace

// The route: every point confirmed by the flight inside its radius, the timed point on time,
// the altitudes held, the wings level on the straight parts of the legs.
TEST_P(AIRouteTest, ARouteWithAClimbADescentAndATimedPointIsFlownOnTime) {
  ASSERT_NO_FATAL_FAILURE(Start("route"));
  ScenarioRun& run = this->run();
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
  ResultsFile results(ResultsName("route"));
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

// The loiter: a circle round the flight's point at the height its distance gives, 75 m above
// the ground within 500 m, rising by a tenth of the distance beyond to 300 m from 2750 m on.
// The pilot holds the height above the ground, so where the ground rises or falls steeply
// under it the height lags; the figure that counts is over ground that has been level for
// the last ten seconds, the worst over the hills is reported beside it.
TEST_P(AILoiterTest, TheLoiterCirclesThePointAtTheHeightItsDistanceGives) {
  ASSERT_NO_FATAL_FAILURE(Start("loiter"));
  ScenarioRun& run = this->run();
  const Scenario& s = scenario();
  const int id = run.Member(0, 0);
  AircraftAIClass& ai = run.Aircraft(0, 0)->Pilot();
  const PositionClass point{24000, 20000, 55};
  double worstLevel = 0, worstAll = 0, radiusSum = 0, lowest = 1e9, levelSeconds = 0;
  double lastGround = 0, roughAt = 0;
  int radiusCount = 0;
  bool loitering = false;
  for (int n = 0; n < run.Steps(); ++n) {
    run.harness.Step(1);
    const AircraftSample a = run.harness.Sample(id);
    loitering = loitering || ai.State() == STATE_LOITER;
    const double d = std::hypot(a.position.x - point.x, a.position.y - point.y);
    const double goal = 75 + (d > 500 ? std::min(225.0, (d - 500) * 0.1) : 0.0);
    const double ground = a.position.z - a.heightAboveGround;
    if (n == 0 || std::fabs(ground - lastGround) > 1.0 * run.harness.StepTime()) roughAt = a.time;
    lastGround = ground;
    // Once the descent from the entry height is over.
    if (a.time > 120) {
      const double e = std::fabs(a.heightAboveGround - goal);
      worstAll = std::max(worstAll, e);
      if (a.time - roughAt > 10) {
        worstLevel = std::max(worstLevel, e);
        levelSeconds += run.harness.StepTime();
      }
      lowest = std::min(lowest, double(a.heightAboveGround));
    }
    if (a.time > s.time - 120) {
      radiusSum += d;
      ++radiusCount;
    }
  }
  ResultsFile results(ResultsName("loiter"));
  results.Add("height_error_worst_level_ground_m", worstLevel);
  results.Add("level_ground_seconds", levelSeconds);
  results.Add("height_error_worst_m", worstAll);
  results.Add("lowest_height_m", lowest);
  results.Add("mean_distance_m", radiusSum / std::max(1, radiusCount));
  EXPECT_TRUE(loitering);
  EXPECT_EQ(STATE_LOITER, ai.State());
  EXPECT_GT(levelSeconds, 60.0);
  EXPECT_LT(worstLevel, 30.0);
  EXPECT_GT(lowest, 40.0);
}

// The four-ship: three wingmen start some 2 km off their slots and join the leader, who flies a
// route with turns. Each wingman's slot error is measured against the slot turned by the
// leader's heading: on straight legs after the join it stays within a few metres; in turns it is
// reported. Within 2 km of its slot no wingman banks beyond the leader's bank plus
// MaxRollFormation, and no one comes close enough to another to need collision avoidance.
TEST_P(AIFormationTest, AFourShipJoinsAndKeepsItsSlotsStraightAndInTurns) {
  ASSERT_NO_FATAL_FAILURE(Start("fourship"));
  ScenarioRun& run = this->run();
  const Scenario& s = scenario();
  struct Slot {
    float x, y, z;
  };
  const Slot slots[3] = {{-40, -40, 0}, {40, -40, 0}, {80, -80, 0}};
  const int leader = run.Member(0, 0);
  ASSERT_NE(-1, leader);
  const float maxRollFormation = 45.0f * kDeg;
  const double turnBank = s.Value("turn_bank_deg", 30) * kDeg;
  double joinTime[3] = {-1, -1, -1}, straightSq = 0, straightWorst = 0, turnSq = 0, turnWorst = 0;
  double turnSlotSq = 0, turnSlotWorst = 0;
  double straightSeconds = 0, turnSeconds = 0, closest = 1e9, closestAt = 0, bankExcess = -1e9, lastTurn = 0;
  int straightCount = 0, turnCount = 0, closestPair = 0;
  bool avoided = false;
  for (int n = 0; n < run.Steps(); ++n) {
    run.harness.Step(1);
    const AircraftSample L = run.harness.Sample(leader);
    const float leaderBank = std::fabs(wrap(L.angles.z));
    if (leaderBank > 1.0f * kDeg) lastTurn = L.time;
    const double joined = std::max({joinTime[0], joinTime[1], joinTime[2]});
    const bool allJoined = joinTime[0] >= 0 && joinTime[1] >= 0 && joinTime[2] >= 0;
    // Level: 30 s after the last wingman joined and wings level for 20 s, so the wingmen have
    // settled from the join and from the last turn.
    const bool straight = allJoined && L.time - joined > 30 && L.time - lastTurn > 20;
    const bool inTurn = allJoined && std::fabs(leaderBank - turnBank) < 3.0f * kDeg;
    std::vector<PositionClass> at{L.position};
    for (int w = 0; w < 3; ++w) {
      const int id = run.Member(0, w + 1);
      const AircraftSample a = run.harness.Sample(id);
      at.push_back(a.position);
      const double sh = std::sin(L.angles.y), ch = std::cos(L.angles.y);
      const double sx = L.position.x + slots[w].x * ch + slots[w].y * sh;
      const double sy = L.position.y - slots[w].x * sh + slots[w].y * ch;
      const double sz = L.position.z + slots[w].z;
      const double e = std::sqrt((a.position.x - sx) * (a.position.x - sx) + (a.position.y - sy) * (a.position.y - sy) +
                                 (a.position.z - sz) * (a.position.z - sz));
      if (joinTime[w] < 0 && e < 10.0) joinTime[w] = a.time;
      if (straight) {
        straightSq += e * e;
        ++straightCount;
        straightWorst = std::max(straightWorst, e);
      }
      if (inTurn) {
        turnSq += e * e;
        ++turnCount;
        turnWorst = std::max(turnWorst, e);
        // The slot on the inside of the turn moves back and down by design.
        const float phi = wrap(L.angles.z);
        double tx = slots[w].x, ty = slots[w].y, tz = slots[w].z;
        if ((tx >= 0 && phi > 0) || (tx < 0 && phi < 0)) {
          const double l = std::min(50.0, double(std::fabs(phi) * L.speed()));
          ty += ty < 0 ? -l : l;
          tz -= l / 2;
        }
        const double ux = L.position.x + tx * ch + ty * sh - a.position.x, uy = L.position.y - tx * sh + ty * ch - a.position.y;
        const double uz = L.position.z + tz - a.position.z;
        const double u = std::sqrt(ux * ux + uy * uy + uz * uz);
        turnSlotSq += u * u;
        turnSlotWorst = std::max(turnSlotWorst, u);
      }
      if (e < 2000.0) bankExcess = std::max(bankExcess, double(std::fabs(wrap(a.angles.z)) - leaderBank - maxRollFormation));
      AircraftAIClass& ai = run.Aircraft(0, w + 1)->Pilot();
      avoided = avoided || ai.State() == STATE_COLLISION_AVOIDANCE;
      if (getenv("AI_TRACE") && n % 60 == 0)
        std::printf("F t %.0f w %d st %d e %.1f ex %.1f ey %.1f dz %.1f bank %.1f lbank %.1f v %.1f lv %.1f\n", a.time, w,
                    ai.State(), e, ai.SlotErrorX(), ai.SlotErrorY(), a.position.z - sz, a.angles.z / kDeg,
                    L.angles.z / kDeg, a.speed(), L.speed());
    }
    for (size_t i = 0; i < at.size(); ++i)
      for (size_t j = i + 1; j < at.size(); ++j)
      {
        const double gap = std::sqrt((at[i].x - at[j].x) * (at[i].x - at[j].x) + (at[i].y - at[j].y) * (at[i].y - at[j].y) +
                                     (at[i].z - at[j].z) * (at[i].z - at[j].z));
        if (gap < closest) {
          closest = gap;
          closestAt = L.time;
          closestPair = int(i * 10 + j);
        }
      }
    if (straight) straightSeconds += run.harness.StepTime();
    if (inTurn) turnSeconds += run.harness.StepTime();
  }
  ResultsFile results(ResultsName("fourship"));
  for (int w = 0; w < 3; ++w) results.Add("wingman" + std::to_string(w + 1) + "_join_s", joinTime[w]);
  const double straightRms = std::sqrt(straightSq / std::max(1, straightCount));
  const double turnRms = std::sqrt(turnSq / std::max(1, turnCount));
  results.Add("straight_seconds", straightSeconds);
  results.Add("straight_slot_error_rms_m", straightRms);
  results.Add("straight_slot_error_worst_m", straightWorst);
  results.Add("turn_seconds", turnSeconds);
  results.Add("turn_slot_error_rms_m", turnRms);
  results.Add("turn_slot_error_worst_m", turnWorst);
  results.Add("turn_slot_error_from_turn_slot_rms_m", std::sqrt(turnSlotSq / std::max(1, turnCount)));
  results.Add("turn_slot_error_from_turn_slot_worst_m", turnSlotWorst);
  results.Add("closest_pair_m", closest);
  results.Add("closest_pair_s", closestAt);
  results.Add("closest_pair_members", closestPair);  // tens: the one, units: the other (0 the leader)
  results.Add("bank_beyond_leader_plus_limit_deg", bankExcess / kDeg);
  for (int w = 0; w < 3; ++w) EXPECT_GE(joinTime[w], 0.0) << "wingman " << w + 1 << " joins";
  EXPECT_GT(straightSeconds, 60.0);
  EXPECT_LT(straightRms, 5.0);
  EXPECT_LT(straightWorst, 10.0);
  EXPECT_GT(turnSeconds, 10.0);
  EXPECT_LT(bankExcess, 0.5 * kDeg);
  EXPECT_GT(closest, 20.0);
  EXPECT_FALSE(avoided);
}

// The take-off from parked: the roll keeps the runway's centre line, the wheels leave the
// ground inside the runway, the pilot is on its route soon after, and nothing is damaged.
TEST_P(AITakeoffTest, FromParkedTheRollKeepsTheCentreLineAndLiftsOffInsideTheRunway) {
  ASSERT_NO_FATAL_FAILURE(Start("takeoff"));
  ScenarioRun& run = this->run();
  const int id = run.Member(0, 0);
  JetbodyClass* jet = run.Aircraft(0, 0);
  AircraftAIClass& ai = jet->Pilot();
  const HarnessMission::Runway rw = sampleRunway();
  EXPECT_NE(STATE_WAYPOINT, ai.State());
  double worstAcross = 0, liftOffAlong = 1e9, liftOffTime = -1, waypointTime = -1;
  bool rolled = false;
  int lastState = ai.State();
  for (int n = 0; n < run.Steps(); ++n) {
    lastState = ai.State();
    // The tower clears it after five seconds parked.
    if (n == int(5 / run.harness.StepTime())) {
      EXPECT_EQ(STATE_PARKED, ai.State());
      ai.HandleMessage(30, 0, 0);
    }
    run.harness.Step(1);
    const AircraftSample a = run.harness.Sample(id);
    const double dx = a.position.x - rw.x, dy = a.position.y - rw.y;
    const double along = dx * std::sin(rw.heading) + dy * std::cos(rw.heading);
    const double across = dx * std::cos(rw.heading) - dy * std::sin(rw.heading);
    const bool onGround = jet->Flight().wheelsOnGround > 0;
    rolled = rolled || ai.State() == STATE_TAKEOFF_ROLL;
    if (onGround && liftOffTime < 0) {
      worstAcross = std::max(worstAcross, std::fabs(across));
    }
    if (!onGround && liftOffTime < 0 && a.heightAboveGround > 1.0f) {
      liftOffTime = a.time;
      liftOffAlong = along;
    }
    if (waypointTime < 0 && ai.State() == STATE_WAYPOINT) waypointTime = a.time;
    if (getenv("AI_TRACE") && (n % 30 == 0 || ai.State() != lastState))
      std::printf("T t %.1f st %d along %.0f across %.2f h %.1f v %.1f pitch %.1f thr %.2f\n", a.time, ai.State(), along,
                  across, a.heightAboveGround, a.speed(), a.angles.x / kDeg, jet->Flight().controls[3]);
  }
  ResultsFile results(ResultsName("takeoff"));
  results.Add("centreline_deviation_worst_m", worstAcross);
  results.Add("lift_off_along_m", liftOffAlong);
  results.Add("runway_end_along_m", rw.length / 2);
  results.Add("lift_off_s", liftOffTime);
  results.Add("waypoint_state_s", waypointTime);
  results.Add("damage_state", jet->State().damageState);
  EXPECT_TRUE(rolled);
  EXPECT_GT(liftOffTime, 0.0);
  EXPECT_LT(liftOffAlong, rw.length / 2) << "the wheels leave inside the runway";
  EXPECT_LT(worstAcross, 5.0);
  EXPECT_GT(waypointTime, 0.0);
  EXPECT_EQ(0, jet->State().damageState);
}

// The approach and landing to a stop: the final's touchdown near the touchdown point and on
// the centre line, a sink rate a gear takes, the roll stopping on the runway, and the pilot
// asleep there.
TEST_P(AILandingTest, TheApproachAndFinalTouchDownOnThePointAndStopOnTheRunway) {
  ASSERT_NO_FATAL_FAILURE(Start("landing"));
  ScenarioRun& run = this->run();
  const int id = run.Member(0, 0);
  JetbodyClass* jet = run.Aircraft(0, 0);
  AircraftAIClass& ai = jet->Pilot();
  const HarnessMission::Runway rw = sampleRunway();
  const std::vector<MissionWaypointClass> route = routeOf(run, 0);
  ASSERT_EQ(4u, route.size());
  const PositionClass T = route[3].m_Position;
  double touchAlong = 1e9, touchAcross = 1e9, sink = 0, touchTime = -1, worstFinite = 0;
  bool approached = false, finalled = false;
  int lastState = ai.State();
  for (int n = 0; n < run.Steps(); ++n) {
    lastState = ai.State();
    run.harness.Step(1);
    const AircraftSample a = run.harness.Sample(id);
    approached = approached || ai.State() == STATE_APPROACH;
    finalled = finalled || ai.State() == STATE_FINAL;
    if (!std::isfinite(a.position.x) || !std::isfinite(a.position.z) || !std::isfinite(a.velocity.z)) worstFinite = 1;
    if (touchTime < 0 && jet->Flight().wheelsOnGround > 0) {
      touchTime = a.time;
      const double dx = a.position.x - T.x, dy = a.position.y - T.y;
      touchAlong = dx * std::sin(rw.heading) + dy * std::cos(rw.heading);
      touchAcross = dx * std::cos(rw.heading) - dy * std::sin(rw.heading);
      sink = -a.velocity.z;
    }
    if (getenv("AI_TRACE") && (n % 60 == 0 || ai.State() != lastState))
      std::printf("N t %.1f st %d ph %d x %.0f y %.0f z %.1f h %.1f v %.1f vz %.1f pitch %.1f thr %.2f\n", a.time, ai.State(),
                  ai.Phase(), a.position.x, a.position.y, a.position.z, a.heightAboveGround, a.speed(), a.velocity.z,
                  a.angles.x / kDeg, jet->Flight().controls[3]);
  }
  const AircraftSample end = run.harness.Sample(id);
  const Position2Class at{end.position.x, end.position.y};
  const bool onRunway = run.mission.RunwayAt(&at) != nullptr;
  BaseObjectClass* own = run.harness.Object(id);
  const int asleepFlag = run.harness.Obj()->objGetNamedValue("ASLEEP");
  const bool asleep = own && asleepFlag && (own->GetFlags() & asleepFlag);
  ResultsFile results(ResultsName("landing"));
  results.Add("touchdown_s", touchTime);
  results.Add("touchdown_along_m", touchAlong);
  results.Add("touchdown_across_m", touchAcross);
  results.Add("touchdown_sink_m_s", sink);
  results.Add("stop_speed_m_s", end.speed());
  results.Add("stop_x", end.position.x);
  results.Add("stop_y", end.position.y);
  results.Add("damage_state", jet->State().damageState);
  EXPECT_TRUE(approached);
  EXPECT_TRUE(finalled);
  EXPECT_EQ(0, worstFinite);
  ASSERT_GT(touchTime, 0.0);
  EXPECT_LT(std::fabs(touchAlong), 300.0);
  EXPECT_LT(std::fabs(touchAcross), 5.0);
  EXPECT_LT(sink, 3.0);
  EXPECT_LT(end.speed(), 1.0f);
  EXPECT_TRUE(onRunway);
  EXPECT_TRUE(asleep);
  EXPECT_EQ(0, jet->State().damageState);
}

// Head-on: two aircraft on one line at one height closing at 360 m/s pass clear of each other,
// the collision guard turning them away in time.
TEST_P(AICollisionTest, TwoAircraftClosingHeadOnPassClear) {
  ASSERT_NO_FATAL_FAILURE(Start("headon"));
  ScenarioRun& run = this->run();
  const int a = run.Member(0, 0), b = run.Member(1, 0);
  double gap = 1e9, gapTime = 0;
  bool avoided = false;
  for (int n = 0; n < run.Steps(); ++n) {
    run.harness.Step(1);
    const AircraftSample p = run.harness.Sample(a), q = run.harness.Sample(b);
    const double d = std::sqrt((p.position.x - q.position.x) * (p.position.x - q.position.x) +
                               (p.position.y - q.position.y) * (p.position.y - q.position.y) +
                               (p.position.z - q.position.z) * (p.position.z - q.position.z));
    if (d < gap) {
      gap = d;
      gapTime = p.time;
    }
    avoided = avoided || run.Aircraft(0, 0)->Pilot().State() == STATE_COLLISION_AVOIDANCE ||
              run.Aircraft(1, 0)->Pilot().State() == STATE_COLLISION_AVOIDANCE;
  }
  ResultsFile results(ResultsName("headon"));
  results.Add("closest_gap_m", gap);
  results.Add("closest_s", gapTime);
  results.Add("avoidance_entered", avoided);
  EXPECT_TRUE(avoided);
  EXPECT_GT(gap, 50.0);
  EXPECT_EQ(0, run.Aircraft(0, 0)->State().damageState);
  EXPECT_EQ(0, run.Aircraft(1, 0)->State().damageState);
}

// Seeds: every scenario run twice with one seed flies alike bit for bit, each member's position
// and velocity compared once a second (the take-off cleared as its test clears it). That the
// scenarios pass over twenty seeds is the Seeds instances of their own tests.
namespace {

std::vector<double> flyTrack(const std::string& name, uint32_t seed) {
  Scenario s = load(name);
  s.seed = seed;
  ScenarioRun run(s);
  std::vector<double> track;
  if (!run.Started()) return track;
  const int perSecond = static_cast<int>(std::lround(1.0 / run.harness.StepTime()));
  for (int n = 0; n < run.Steps(); ++n) {
    if (name == "takeoff" && n == 5 * perSecond) run.Aircraft(0, 0)->Pilot().HandleMessage(30, 0, 0);
    run.harness.Step(1);
    if (n % perSecond) continue;
    for (size_t f = 0; f < run.flights.size(); ++f)
      for (int m = 0; run.Member(static_cast<int>(f), m) != -1; ++m) {
        const AircraftSample a = run.harness.Sample(run.Member(static_cast<int>(f), m));
        track.insert(track.end(), {a.position.x, a.position.y, a.position.z, a.velocity.x, a.velocity.y, a.velocity.z});
      }
  }
  return track;
}

}  // namespace

TEST(AISeedTest, EveryScenarioFliesAlikeTwiceWithOneSeed) {
  for (const char* name : {"route", "fourship", "loiter", "takeoff", "landing", "holding", "headon"}) {
    const std::vector<double> first = flyTrack(name, 21), again = flyTrack(name, 21);
    ASSERT_FALSE(first.empty()) << name;
    ASSERT_EQ(first.size(), again.size()) << name;
    EXPECT_EQ(0, std::memcmp(first.data(), again.data(), first.size() * sizeof(double))) << name;
  }
}

// Landing in turn: the second of the flight takes its holding position 2000 m further out and
// higher on the approach, turns to final only once the first has left the approach (the flight
// names the aircraft ahead in the landing sequence, message 75), and both touch down on the
// point and stop on the runway one behind the other.
TEST_P(AILandingTest, TheSecondHoldsFurtherOutAndLandsAfterTheFirst) {
  ASSERT_NO_FATAL_FAILURE(Start("holding"));
  ScenarioRun& run = this->run();
  const std::vector<MissionWaypointClass> route = routeOf(run, 0);
  ASSERT_EQ(4u, route.size());
  const PositionClass T = route[3].m_Position, lineUp = route[2].m_Position;
  const HarnessMission::Runway rw = sampleRunway();
  struct Track {
    int id = -1;
    JetbodyClass* jet = nullptr;
    double finalAt = -1, touchAt = -1, along = 0, across = 0, sink = 0, holdOut = 0;
    float holdHeight = 0;
    int holding = -1;
  } a[2];
  for (int i = 0; i < 2; ++i) {
    a[i].id = run.Member(0, i);
    a[i].jet = run.Aircraft(0, i);
    ASSERT_NE(nullptr, a[i].jet);
  }
  double closest = 1e9;
  for (int n = 0; n < run.Steps(); ++n) {
    run.harness.Step(1);
    for (Track& t : a) {
      const AircraftAIClass& ai = t.jet->Pilot();
      const AircraftSample p = run.harness.Sample(t.id);
      if (ai.State() == STATE_APPROACH && t.holding < 0) {
        t.holding = ai.Phase();
        t.holdOut = std::hypot(ai.GoalPoint().x - lineUp.x, ai.GoalPoint().y - lineUp.y);
        t.holdHeight = static_cast<float>(ai.GoalPoint().z - lineUp.z);
      }
      if (ai.State() == STATE_FINAL && t.finalAt < 0) t.finalAt = p.time;
      if (getenv("AI_TRACE") && ai.State() == STATE_FINAL && n % 15 == 0 && t.touchAt < 0)
        std::printf("%d t %.2f ph %d x %.0f y %.0f z %.1f h %.1f v %.1f vz %.2f pitch %.1f thr %.2f flags %x\n",
                    int(&t - a), p.time, ai.Phase(), p.position.x, p.position.y, p.position.z, p.heightAboveGround,
                    p.speed(), p.velocity.z, p.angles.x / kDeg, t.jet->Flight().controls[3], t.jet->Flight().flags);
      if (t.touchAt < 0 && t.jet->Flight().wheelsOnGround > 0) {
        t.touchAt = p.time;
        const double dx = p.position.x - T.x, dy = p.position.y - T.y;
        t.along = dx * std::sin(rw.heading) + dy * std::cos(rw.heading);
        t.across = dx * std::cos(rw.heading) - dy * std::sin(rw.heading);
        t.sink = -p.velocity.z;
      }
    }
    const AircraftSample p0 = run.harness.Sample(a[0].id), p1 = run.harness.Sample(a[1].id);
    closest = std::min(closest, std::sqrt(std::pow(p0.position.x - p1.position.x, 2) +
                                          std::pow(p0.position.y - p1.position.y, 2) +
                                          std::pow(p0.position.z - p1.position.z, 2)));
  }
  ResultsFile results(ResultsName("holding"));
  const int asleepFlag = run.harness.Obj()->objGetNamedValue("ASLEEP");
  for (int i = 0; i < 2; ++i) {
    const Track& t = a[i];
    const std::string k = "aircraft" + std::to_string(i) + "_";
    results.Add(k + "holding_position", t.holding);
    results.Add(k + "holding_goal_out_m", t.holdOut);
    results.Add(k + "holding_goal_above_m", t.holdHeight);
    results.Add(k + "final_s", t.finalAt);
    results.Add(k + "touchdown_s", t.touchAt);
    results.Add(k + "touchdown_along_m", t.along);
    results.Add(k + "touchdown_across_m", t.across);
    results.Add(k + "touchdown_sink_m_s", t.sink);
    const AircraftSample end = run.harness.Sample(t.id);
    const Position2Class at{end.position.x, end.position.y};
    results.Add(k + "stop_speed_m_s", end.speed());
    EXPECT_EQ(i, t.holding) << "the holding position is the place in the flight, " << i;
    ASSERT_GT(t.touchAt, 0.0) << i;
    EXPECT_LT(std::fabs(t.along), 300.0) << i;
    EXPECT_LT(std::fabs(t.across), 5.0) << i;
    EXPECT_LT(t.sink, 3.0) << i;
    EXPECT_LT(end.speed(), 1.0f) << i;
    EXPECT_NE(nullptr, run.mission.RunwayAt(&at)) << "stopped on the runway, " << i;
    BaseObjectClass* own = run.harness.Object(t.id);
    EXPECT_TRUE(own && asleepFlag && (own->GetFlags() & asleepFlag)) << i;
    EXPECT_EQ(0, t.jet->State().damageState) << i;
  }
  results.Add("closest_m", closest);
  // The second's goal lies one holding step (2000 m) further out than the first's, a fifth of
  // that higher along the approach's slope.
  EXPECT_NEAR(a[0].holdOut + 2000.0, a[1].holdOut, 100.0);
  EXPECT_GT(a[1].holdHeight, a[0].holdHeight);
  EXPECT_GE(a[1].finalAt, a[0].finalAt) << "the second turns to final once the first has left the approach";
  EXPECT_GT(a[1].touchAt, a[0].touchAt);
  EXPECT_GT(closest, 50.0);
}

namespace {

std::string seedName(const ::testing::TestParamInfo<uint32_t>& info) {
  return info.param == 0 ? "FileSeed" : "Seed" + std::to_string(info.param);
}

}  // namespace

// Seeds 1 to 20 show the flying holds whatever the draws. The sanitizer build (unoptimised, some
// 25 times slower here) looks for memory faults, which do not depend on the draws: two seeds there.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kAIEndSeed = 3u;
#else
constexpr uint32_t kAIEndSeed = 21u;
#endif
#define KESH_AI_SEEDS(suite)                                                              \
  INSTANTIATE_TEST_SUITE_P(File, suite, ::testing::Values(0u), seedName);                \
  INSTANTIATE_TEST_SUITE_P(Seeds, suite, ::testing::Range(1u, kAIEndSeed), seedName)
KESH_AI_SEEDS(AIRouteTest);
KESH_AI_SEEDS(AILoiterTest);
KESH_AI_SEEDS(AIFormationTest);
KESH_AI_SEEDS(AITakeoffTest);
KESH_AI_SEEDS(AILandingTest);
KESH_AI_SEEDS(AICollisionTest);
